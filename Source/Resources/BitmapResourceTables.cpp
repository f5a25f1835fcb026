/*
 * Maps bitmap ids to the paths of icon and cursor files in the Qt resource bundles. Compact lists
 * describe the icons by folder and the cursors by runs of tool ids; BuildBitmapResourceTables
 * expands both into two maps from id to path, one for images and one for cursors.
 * GetBitmapResourceTables registers the bundles and does that expansion once, on first use, and
 * LookUpBitmapResourcePath then only searches the finished maps. Nothing here opens a file, so a
 * misspelt name shows up only when the path is used.
 */
#include "Resources/BitmapResourceTables.h"

#include "Mac/MacMFC/GDI/Bitmap.h"

#include <vector>

// The bundles live in a static library: registering them here links them in
// wherever the tables are used.
static void RegisterIconAndCursorResources()
{
    // Q_INIT_RESOURCE declares the bundle's initialiser where it is expanded, so this function has
    // to stay outside every namespace: inside tv the declaration would name a tv function that the
    // bundle does not define. The arguments are the base names of the bundles' .qrc files.
    Q_INIT_RESOURCE(Icons);
    Q_INIT_RESOURCE(Cursors);
}

namespace tv {

namespace {

// A glyph drawn in each of its folder's variants, at consecutive ids.
struct IconGlyph {
    const char* lpszStem;
    // The id of the folder's first variant; the others follow it by their place in the folder's
    // list. Console at 500 takes 500 for white, 501 for color and 502 for grey.
    int nFirstId;
    const char* lpszExtension = nullptr;   // the folder's when null
};

// One drawing: stem + "_" + variant, or, without a variant, a whole file name.
struct IconDrawing {
    const char* lpszStem;
    // Null marks lpszStem as a whole file name, which IconPath then uses without adding a variant
    // or an extension.
    const char* lpszVariant;
    int nId;
    // Null takes the folder's extension; it is not read when there is no variant.
    const char* lpszExtension = nullptr;
};

// One resource folder with two ways to list its files: glyphs for ids that follow the variant
// order, drawings for files placed one by one. The expansion multiplies glyphs by variants, while
// each drawing stands for one id. The rows are filled by position, so an unused glyph list is
// still written as {} to keep the drawings in their place.
struct IconFolder {
    const char* lpszFolder;
    const char* lpszExtension;
    // The index of a variant is its offset from a glyph's first id, so reordering the list swaps
    // the drawings behind existing ids. Folders that have only drawings leave it empty.
    std::vector<const char*> variants;
    std::vector<IconGlyph> glyphs;
    std::vector<IconDrawing> drawings;
};

// The order is part of the id scheme and not interchangeable: with this list Copy at 504 is white,
// and with the next one nuta01 at 41000 is color. The lists are filled by dynamic initialisation,
// so the tables must not be asked for from another file's static initialiser, which may run before
// these lists exist.
const std::vector<const char*> kWhiteColorGrey = {"white", "color", "grey"};
const std::vector<const char*> kColorWhiteGrey = {"color", "white", "grey"};
// Four states take four ids: close_window at 64741 gives up 64741, down 64742, grey 64743 and over
// 64744.
const std::vector<const char*> kUpDownGreyOver = {"up", "down", "grey", "over"};
// Here the pressed drawing comes first: play at 652 is play_down, and 653 is play_up.
const std::vector<const char*> kDownUpGreyOver = {"down", "up", "grey", "over"};
// Here over comes before grey, the reverse of the two lists above: arrow has over at 64264 and
// grey at 64265.
const std::vector<const char*> kUpDownOverGrey = {"up", "down", "over", "grey"};
const std::vector<const char*> kUpOverDownGrey = {"up", "over", "down", "grey"};

// Expands one stem into drawings with an id written out for each variant, for ids that have gaps
// or another order than the folder's. The miniconsole's faderKnob has up, over and grey at 670 to
// 672 but down at 64249. A variant may appear twice, which gives two ids the same file.
// lpszExtension, when given, holds for the whole group: NewPage_grey at 40903 is a png, while the
// group at 647896 names NewPage_grey.svg.
std::vector<IconDrawing> Variants(const char* lpszStem, std::initializer_list<std::pair<const char*, int>> rows,
                                  const char* lpszExtension = nullptr)
{
    // The drawings store the pointers and copy no text, so the names passed in must outlive them;
    // string literals do.
    std::vector<IconDrawing> drawings;
    for (const auto& [lpszVariant, nId] : rows)
        drawings.push_back({lpszStem, lpszVariant, nId, lpszExtension});
    return drawings;
}

// Puts several groups into the one drawings list that a folder has. The parts are copied, since
// the elements of an initializer_list are const and cannot be moved from. Order matters only if an
// id occurs twice, when the earlier part keeps it.
std::vector<IconDrawing> Joined(std::initializer_list<std::vector<IconDrawing>> parts)
{
    std::vector<IconDrawing> drawings;
    for (const std::vector<IconDrawing>& part : parts)
        drawings.insert(drawings.end(), part.begin(), part.end());
    return drawings;
}

// One whole file name under each of the given ids. faderBar.svg with {668, 669} makes two drawings
// with the same path. The extension belongs to lpszFile, so it need not be the folder's:
// empty_small.png sits in a folder whose extension is svg.
std::vector<IconDrawing> File(const char* lpszFile, std::initializer_list<int> ids)
{
    std::vector<IconDrawing> drawings;
    for (int nId : ids)
        drawings.push_back({lpszFile, nullptr, nId});
    return drawings;
}

// The icon catalogue, put together anew at each call and needed only while the maps are being
// built. An id must stand in it once: the maps keep the first path given for an id and drop a
// later one without notice, and within a folder the glyphs go in before the drawings. A new glyph
// therefore needs a free run of ids as long as its folder's variant list, so three for Copy (504
// to 506) and four for play (652 to 655).
std::vector<IconFolder> IconFolders()
{
    // Members of a row are folder, extension, variants, glyphs and drawings. The midiconsole
    // folder has two rows because its glyphs use two variant orders, down first in one and up
    // first in the other. Undo is divided between folders, white at 564 under tools, color and
    // grey at 565 and 566 under note_editor. Some files serve more than one id: Voice 1
    // Overide_up_over_LM.svg is both 629 and 631, and Page Setup_white.svg is both 749 and 64221.
    return {
        {":/icons/sub_window/", "svg", kUpDownGreyOver,
         {{"minimize_window", 64733}, {"maximize_window", 64737}, {"close_window", 64741}, {"restore_window", 64745}},
         {}},
        {":/icons/toolbars/", "png", kWhiteColorGrey,
         {{"Console", 500},        {"Copy", 504, "svg"},  {"Cut", 508, "svg"},   {"Paste", 524, "svg"},
          {"Tempo", 580},          {"Velocity", 588},     {"RecordDrumTrack", 701}, {"RecordNewZUZ", 705},
          {"RecordNewTrack", 709}, {"ShuttleToggle", 713}, {"Nav_Karaoke", 721}, {"Nav_MIDI", 725},
          {"Nav_Open", 729},       {"Nav_Recognize", 733}, {"Nav_Record", 737}, {"Nav_Scan", 741},
          {"Nav_Score", 745},      {"Nav_Tile", 753},     {"pp_printer", 817},  {"pp_hand", 821},
          {"pp_zoom", 825},        {"pp_pagesetup", 829}},
         Variants("MIDIView", {{"color", 874}, {"white", 875}, {"grey", 876}})},
        {":/icons/toolbars/input_output/", "svg", kWhiteColorGrey,
         {{"New", 512}, {"Open", 520}, {"Recognize", 536}, {"Save", 548}, {"Scan", 552}, {"Burn to CD", 717},
          {"Print Preview", 813}},
         Joined({Variants("Export to MP3", {{"color", 64720}, {"white", 64721}, {"grey", 64722}}),
                 Variants("Send to Notation App", {{"color", 64725}, {"white", 64726}, {"grey", 64727}}),
                 Variants("XML_Save", {{"color", 64729}, {"white", 64730}, {"grey", 64731}}),
                 Variants("Notation App", {{"color", 856}, {"white", 857}, {"grey", 858}})})},
        {":/icons/toolbars/note_editor/", "svg", kWhiteColorGrey,
         {{"Next Page", 516}, {"Back Page", 528}, {"Chord Symbols", 568}, {"Lyric Edit", 576}, {"Text Edit", 584},
          {"Delete", 600}, {"Reposition", 608}, {"Insert", 612}, {"Properties", 620}, {"Selector", 624},
          {"Transpose", 677}, {"DeleteTrack", 681, "png"}},
         Variants("Undo", {{"color", 565}, {"grey", 566}})},
        {":/icons/toolbars/tools/", "svg", kWhiteColorGrey,
         {{"Redo", 540}, {"Reset Workspace", 544}, {"Tile Windows", 556}, {"Auto Beam", 592}, {"Auto Space", 596},
          {"All Voices Black", 648}, {"NarrowButton", 673}, {"Unify Key Time", 757}, {"Score Structure", 866},
          {"System Manager", 870}, {"NarrowButtonLeft", 64333}, {"NarrowButtonRight", 64337}},
         Joined({Variants("Undo", {{"white", 564}}),
                 Variants("Hidden Objects", {{"white", 572}, {"color", 573}, {"grey", 574}, {"hidden_white", 886},
                                             {"hidden_color", 887}, {"hidden_grey", 888}}),
                 Variants("Voice 1 Overide", {{"down_LM", 628}, {"up_over_LM", 629}, {"grey_LM", 630},
                                              {"up_over_LM", 631}, {"down_DM", 64781}, {"up_over_DM", 64782},
                                              {"grey_DM", 64783}}),
                 Variants("Voice 2 Overide", {{"down_LM", 632}, {"up_over_LM", 633}, {"grey_LM", 634},
                                              {"up_over_LM", 635}, {"down_DM", 64784}, {"up_over_DM", 64785},
                                              {"grey_DM", 64786}}),
                 Variants("Voice 3 Overide", {{"down_LM", 636}, {"up_over_LM", 637}, {"grey_LM", 638},
                                              {"up_over_LM", 639}, {"down_DM", 64787}, {"up_over_DM", 64788},
                                              {"grey_DM", 64789}}),
                 Variants("Voice 4 Overide", {{"down_LM", 640}, {"up_over_LM", 641}, {"grey_LM", 642},
                                              {"up_over_LM", 643}, {"down_DM", 64790}, {"up_over_DM", 64791},
                                              {"grey_DM", 64792}}),
                 Variants("Show Voices", {{"down_LM", 644}, {"up_over_LM", 645}, {"grey_LM", 646},
                                          {"up_over_LM", 647}, {"down_DM", 64793}, {"up_over_DM", 64794},
                                          {"grey_DM", 647895}}),
                 Variants("Page Setup", {{"white", 749}, {"color", 750}, {"grey", 751}, {"color", 64220},
                                         {"white", 64221}, {"grey", 64222}})})},
        {":/icons/toolbars/playback/", "svg", kWhiteColorGrey,
         {{"Drum Pattern", 604}, {"Playback Console", 616}, {"Karaoke", 685}, {"Event_List", 689},
          {"View MIDI", 693}, {"Piano_Roll", 697}, {"VST Sounds", 848}, {"Instrument Change", 852}},
         {}},
        {":/icons/toolbars/image_editor/", "svg", kWhiteColorGrey,
         {{"Print", 532}, {"Zoom", 560}, {"Adjust Gray", 765}, {"Delete Page", 769}, {"Deskew", 773},
          {"Line Width", 777}, {"Erase", 781}, {"Free Draw", 785}, {"Invert Color", 789}, {"Line Draw", 793},
          {"Select Region", 797}, {"Rotate Left", 801}, {"Rotate Right", 805}, {"Crop Region", 809}},
         {}},
        {":/icons/toolbars/print_preview/", "svg", kWhiteColorGrey, {{"ClosePrintPreview", 833}}, {}},
        {":/icons/miniconsole/", "svg", kDownUpGreyOver,
         {{"play", 652}, {"rewind", 660}, {"stop", 664}, {"playDM", 647909}, {"rewindDM", 647913}, {"stopDM", 647917}},
         Joined({File("faderBar.svg", {668, 669}),
                 Variants("faderKnob", {{"up", 670}, {"over", 671}, {"grey", 672}, {"down", 64249}}),
                 Variants("MiniConsole", {{"color", 64708}, {"white", 64709}, {"grey", 64710}}),
                 Variants("roundKnob", {{"up", 64713}, {"over", 64714}, {"grey", 64715}, {"down", 64716}}),
                 File("faderBarMeasure.svg", {64717, 64718}),
                 Variants("faderKnobDM", {{"up", 647942}, {"down", 647943}, {"over", 647944}, {"grey", 647945}}),
                 Variants("roundKnobDM", {{"up", 647946}, {"down", 647947}, {"grey", 647948}, {"over", 647949}}),
                 File("faderBarMeasureDM.svg", {647950, 647951}), File("faderBarDM.svg", {647952, 647953})})},
        {":/icons/midiconsole/", "svg", kDownUpGreyOver,
         {{"play", 64276}, {"rewind", 64280}, {"stop", 64284}, {"playDM", 647921}, {"rewindDM", 647925},
          {"stopDM", 647929}},
         Joined({File("faderBar.svg", {761}),
                 Variants("option", {{"on", 20814}, {"off", 20815}, {"over", 64266}, {"grey", 64267},
                                     {"onDM", 647954}, {"offDM", 647955}, {"overDM", 647956}, {"greyDM", 647957}}),
                 File("faderBarDM.svg", {647941}),
                 Variants("faderKnob", {{"up", 647989}, {"down", 647990}, {"grey", 647991}, {"over", 647992}}),
                 Variants("faderKnobDM", {{"up", 647993}, {"down", 647994}, {"grey", 647995}, {"over", 647996}}),
                 Variants("faderKnob_ChannelSlot",
                          {{"up", 647998}, {"down", 647999}, {"grey", 648000}, {"over", 648001}}),
                 Variants("faderKnob_ChannelSlotDM",
                          {{"up", 648002}, {"down", 648003}, {"grey", 648004}, {"over", 648005}})})},
        // Stored without the slash: the bundle resolves them from its root all the same.
        {":icons/midiconsole/", "svg", kUpDownOverGrey,
         {{"btnDefaultTempo", 64250}, {"btnRestoreDefaults", 64254}, {"btnSettings", 64258}, {"arrow", 64262},
          {"btnLock", 647980}},
         Joined({Variants("btnSettingsDM", {{"up", 647933}, {"down", 647934}, {"grey", 647935}, {"over", 647936}}),
                 Variants("arrowDM", {{"up", 647937}, {"down", 647938}, {"grey", 647939}, {"over", 647940}}),
                 Variants("btnLockDM", {{"up", 647984}, {"down", 647985}, {"grey", 647986}, {"over", 647987}})})},
        {":/icons/palettes/", "svg", kColorWhiteGrey, {{"openSelector", 64350}, {"LastSelected", 64704}},
         Joined({File("empty_small.png", {41096}), File("empty_large.png", {41744})})},
        {":/icons/palettes/Notes/", "svg", kColorWhiteGrey,
         {{"nuta01", 41000}, {"nuta02", 41004}, {"nuta03", 41008}, {"nuta04", 41012}, {"nuta05", 41016},
          {"nuta06", 41020}, {"nuta07", 41024}, {"nuta09", 41028}, {"nuta10", 41032}, {"nuta11", 41036},
          {"nuta13", 41040}, {"nuta12", 41044}, {"nuta14", 41048}, {"nuta15", 41052}, {"nuta16", 41056},
          {"nuta17", 41060}, {"nuta18", 41064}, {"nuta19", 41068}, {"nuta25", 41092}, {"acciaccatura", 64341},
          {"appoggiatura", 64345}},
         {}},
        {":/icons/palettes/Accidentals/", "svg", kColorWhiteGrey,
         {{"nuta20", 41072}, {"nuta21", 41076}, {"nuta22", 41080}, {"nuta23", 41084}, {"nuta24", 41088}},
         {}},
        {":/icons/palettes/Articulations/", "svg", kColorWhiteGrey,
         {{"n01", 41097}, {"n02", 41101}, {"n03", 41105}, {"n04", 41109}, {"n05", 41113}, {"n06", 41117},
          {"n07", 41121}, {"n08", 41125}, {"n12", 41129}, {"n13", 41133}, {"n14", 41137}, {"n16", 41141},
          {"n17", 41145}, {"n18", 41149}, {"n19", 41153}, {"n20", 41157}, {"n22", 41728}, {"n23", 41732},
          {"n24", 41736}, {"n25", 41740}},
         {}},
        {":/icons/palettes/Expressions/", "svg", kColorWhiteGrey,
         {{"tt28", 41657}, {"tt29", 41661}, {"tt30", 41665}, {"tt33", 41677}, {"tt35", 41685}, {"tt37", 41689},
          {"n21", 41724}},
         {}},
        {":/icons/palettes/Tuplets/", "svg", kColorWhiteGrey,
         {{"rytm01", 41161}, {"rytm02", 41165}, {"rytm03", 41169}, {"rytm04", 41173}, {"rytm05", 41177},
          {"rytm07", 41181}, {"rytm08", 41185}},
         {}},
        {":/icons/palettes/Rests/", "svg", kColorWhiteGrey,
         {{"r01", 41189}, {"r02", 41193}, {"r03", 41197}, {"r04", 41201}, {"r05", 41205}, {"r06", 41209},
          {"r07", 41213}, {"r08", 41217}, {"r09", 41221}, {"r10", 41225}},
         {}},
        {":/icons/palettes/Clefs/", "svg", kColorWhiteGrey,
         {{"c01", 41229}, {"c02", 41233}, {"c03", 41237}, {"c04", 41241}, {"c05", 41245}, {"c06", 41249},
          {"c07", 41253}, {"c08", 41257}, {"c11", 41269}, {"c12", 41273}, {"c01_ls", 64559}, {"c02_ls", 64563},
          {"c03_ls", 64567}, {"c04_ls", 64571}, {"c05_ls", 64575}, {"c06_ls", 64579}, {"c07_ls", 64583},
          {"c08_ls", 64587}, {"c11_ls", 64591}, {"c12_ls", 64595}, {"c13", 647974}, {"c13_ls", 647977}},
         {}},
        {":/icons/palettes/Ottavas/", "svg", kColorWhiteGrey,
         {{"c09", 41261}, {"c10", 41265}, {"c09_ls", 64659}, {"c10_ls", 64663}},
         {}},
        {":/icons/palettes/TimeSignatures/", "svg", kColorWhiteGrey,
         {{"s01", 41277}, {"s02", 41281}, {"s03", 41285}, {"s04", 41289}, {"s05", 41293}, {"s06", 41297},
          {"s07", 41301}, {"s08", 41305}, {"s09", 41309}, {"s01_ls", 64667}, {"s02_ls", 64671}, {"s03_ls", 64675},
          {"s04_ls", 64679}, {"s05_ls", 64683}, {"s06_ls", 64687}, {"s07_ls", 64691}, {"s08_ls", 64695},
          {"s09_ls", 64699}},
         {}},
        {":/icons/palettes/KeySignatures/", "svg", kColorWhiteGrey,
         {{"s10", 41313}, {"s11", 41317}, {"s12", 41321}, {"s13", 41325}, {"s14", 41329}, {"s15", 41333},
          {"s16", 41337}, {"s17", 41341}, {"s18", 41345}, {"s19", 41349}, {"s20", 41353}, {"s21", 41357},
          {"s22", 41361}, {"s23", 41365}, {"s24", 41369}, {"s10_ls", 64599}, {"s11_ls", 64603},
          {"s12_ls", 64607}, {"s13_ls", 64611}, {"s14_ls", 64615}, {"s15_ls", 64619}, {"s16_ls", 64623},
          {"s17_ls", 64627}, {"s18_ls", 64631}, {"s19_ls", 64635}, {"s20_ls", 64639}, {"s21_ls", 64643},
          {"s22_ls", 64647}, {"s23_ls", 64651}, {"s24_ls", 64655}},
         {}},
        {":/icons/palettes/BarlinesRepeats/", "svg", kColorWhiteGrey,
         {{"b02", 41373}, {"b03", 41377}, {"b04", 41381}, {"b05", 41385}, {"b06", 41389}, {"b07", 41393},
          {"b08", 41397}, {"b09", 41401}, {"b12", 41405}, {"b10", 41409}, {"b11", 41413}, {"b13", 41417},
          {"b14", 41421}, {"b16", 41425}, {"b17", 41429}, {"b18", 41433}, {"b19", 41437}, {"b20", 41441},
          {"b15", 41445}, {"b01", 41449}, {"b08_ls", 64354}, {"b09_ls", 64358}, {"b12_ls", 64362},
          {"b10_ls", 64366}, {"b11_ls", 64370}, {"b13_ls", 64374}, {"b14_ls", 64378}, {"b15_ls", 64382},
          {"b16_ls", 64386}, {"b17_ls", 64390}, {"b18_ls", 64394}, {"b19_ls", 64398}, {"b01_ls", 64527},
          {"b02_ls", 64531}, {"b03_ls", 64535}, {"b04_ls", 64539}, {"b05_ls", 64543}, {"b06_ls", 64547},
          {"b07_ls", 64551}, {"b20_ls", 64555}},
         {}},
        {":/icons/palettes/Tempo/", "svg", kColorWhiteGrey,
         {{"t01", 41453}, {"t02", 41457}, {"t03", 41461}, {"t04", 41465}, {"t05", 41469}, {"t06", 41473},
          {"t07", 41477}, {"t08", 41481}, {"t09", 41485}, {"t10", 41489}, {"t11", 41493}, {"t12", 41497},
          {"t13", 41693}, {"t01_ls", 64470}, {"t02_ls", 64474}, {"t03_ls", 64478}, {"t04_ls", 64482},
          {"t05_ls", 64486}, {"t06_ls", 64490}, {"t07_ls", 64494}, {"t08_ls", 64498}, {"t09_ls", 64502},
          {"t10_ls", 64506}, {"t11_ls", 64510}, {"t12_ls", 64514}, {"t13_ls", 64518}},
         {}},
        {":/icons/palettes/Dynamics/", "svg", kColorWhiteGrey,
         {{"d01", 41501}, {"d02", 41505}, {"d03", 41509}, {"d04", 41513}, {"d05", 41517}, {"d06", 41521},
          {"d07", 41525}, {"d08", 41529}, {"d09", 41533}, {"d10", 41537}, {"d11", 41541}, {"d12", 41545},
          {"d13", 41549}, {"d14", 41553}, {"d15", 41557}, {"d16", 41561}, {"d17", 41565}, {"d01_ls", 64402},
          {"d02_ls", 64406}, {"d03_ls", 64410}, {"d04_ls", 64414}, {"d05_ls", 64418}, {"d06_ls", 64422},
          {"d07_ls", 64426}, {"d08_ls", 64430}, {"d09_ls", 64434}, {"d10_ls", 64438}, {"d11_ls", 64442},
          {"d12_ls", 64446}, {"d13_ls", 64450}, {"d14_ls", 64454}, {"d15_ls", 64458}, {"d16_ls", 64462},
          {"d17_ls", 64466}},
         {}},
        {":/icons/palettes/TextTools/", "svg", kColorWhiteGrey,
         {{"tt01", 41569}, {"tt02", 41573}, {"tt04", 41577}, {"tt05", 41581}, {"tt06", 41585}, {"tt07", 41589},
          {"tt08", 41593}, {"tt09", 41597}, {"tt10", 41601}, {"tt11", 41605}, {"tt12", 41609}, {"tt15", 41613},
          {"tt16", 41617}, {"tt18", 41621}, {"tt19", 41625}, {"tt20", 41629}, {"tt21", 41633}, {"tt22", 41637},
          {"tt23", 41641}, {"tt24", 41645}, {"tt26", 41649}, {"tt27", 41653}, {"tt31", 41669}, {"tt32", 41673},
          {"tt34", 41681}, {"Rehearsal_Mark", 64522}},
         {}},
        {":/icons/task_window/", "svg", {}, {},
         Joined({Variants("Task_BrowseFiles", {{"color", 41697}, {"white", 41698}, {"grey", 64238}}),
                 Variants("Task_ImageEdit", {{"color", 41700}, {"white", 41701}, {"grey", 64240}}),
                 Variants("Task_ImportMidiFile", {{"color", 41703}, {"white", 41704}, {"grey", 64244}}),
                 Variants("Task_MidiScore", {{"color", 41706}, {"white", 41707}, {"grey", 64243}}),
                 Variants("Task_New", {{"color", 41709}, {"white", 41710}, {"grey", 64242}}),
                 Variants("Task_OpenRecent", {{"color", 41712}, {"white", 41713}, {"grey", 64237}}),
                 Variants("Task_Recog", {{"color", 41718}, {"white", 41719}, {"grey", 64239}}),
                 Variants("Task_Scan", {{"color", 41721}, {"white", 41722}, {"grey", 64241}}),
                 Variants("Task_CloseWindow", {{"up", 64245}, {"down", 64246}, {"over", 64247}, {"grey", 64248}}),
                 Variants("Task_Help", {{"color", 64305}, {"white", 64306}, {"grey", 64308}})})},
        {":/icons/statusbar/", "png", kUpOverDownGrey,
         {{"NewPage", 40900}, {"Horizontal", 40904}, {"Vertical", 40908}, {"FacingDouble", 40912}, {"Long", 40916}},
         Joined({Variants("NewPage", {{"grey", 647896}, {"up_over", 647897}}, "svg"),
                 Variants("Horizontal", {{"grey", 647898}, {"up_over", 647899}}, "svg"),
                 Variants("Vertical", {{"grey", 647900}, {"up_over", 647901}}, "svg"),
                 Variants("FacingDouble", {{"grey", 647902}, {"up_over", 647903}}, "svg"),
                 Variants("Long", {{"grey", 647904}, {"up_over", 647905}}, "svg")})},
        {":/icons/guch/", "svg", {}, {},
         Joined({File("MOUSE.PNG", {132}),
                 Variants("guch_dot", {{"color", 1024}, {"white", 1025}, {"grey", 64294}}),
                 Variants("guch_x", {{"color", 1028}, {"white", 1029}, {"grey", 64300}}),
                 Variants("guch_arc", {{"color", 1032}, {"white", 1033}, {"grey", 64298}}),
                 Variants("guch_fret", {{"color", 1036}, {"white", 1037}, {"grey", 64290}}),
                 Variants("guch_copy", {{"color", 1040}, {"white", 1041}, {"grey", 64292}}),
                 Variants("guch_paste", {{"color", 1044}, {"white", 1045}, {"grey", 64296}})})},
        {":/icons/other/", "png", {}, {},
         Joined({File("BRIGHTNS.PNG", {175}), File("StepRec.png", {259}), File("kara_ball.svg", {267}),
                 File("arrow.png", {334}), File("kara_ball2.png", {366}), File("TIFF.png", {860}),
                 File("ZUZ.png", {861}), Variants("macclose", {{"color", 862}, {"white", 863}}),
                 File("DARKNESS.PNG", {20754}), File("PBScVTr.png", {20817}), File("PBScVTh.png", {20819})})},
        {":/icons/", "png", {}, {},
         Joined({File("PBComBtU.png", {148}), File("PBComBtM.png", {149}), File("PBComBtD.png", {150})})},
    };
}

// Tools whose cursors come in pairs: the name + "_ins.cur" at the tool id and
// the name + "_del.cur" 512 above it, one name per consecutive id.
struct CursorRun {
    // Insert id of the first name; the name at index i has its insert cursor at nFirstTool + i and
    // its delete cursor at nFirstTool + i + 512.
    int nFirstTool;
    // The place in the list decides the id, so a name added or removed in the middle moves all
    // names after it.
    std::vector<const char*> names;
};

// The cursor pairs, divided into runs wherever the ids are not consecutive. The long run from
// 16422 has 107 names and ends at 16528; 16529 is listed in SingleCursors, and the next run starts
// at 16530. The runs up to 16578 have their delete ids between 16912 and 17090, clear of the
// insert ids from 17172 on. A run that grows must find both of its ranges free.
const std::vector<CursorRun>& CursorPairRuns()
{
    static const std::vector<CursorRun> runs = {
        {16400, {"1NN000", "1NN001", "1NN002", "1NN004", "1NN008", "1NN016", "1NN032", "1NN064", "1NN128", "1NCLUST"}},
        {16414, {"1NTIE", "1NTIEMU", "1NACCS", "1NACCSD", "1NACCF", "1NACCFD", "1NACCN"}},
        {16422, {"1RR000",   "1RR001",   "1RR002",   "1RR004",   "1RR008",   "1RR016",   "1RR032",   "1RR064",
                 "1RR128",   "1RCUSTM",  "1NDOT",    "1NDotDbl", "1AStacc",  "1APortat", "1ALegato", "1AAccent",
                 "1AAccInv", "1AFermat", "1ATrill",  "1AMorden", "1AMorInv", "1ATrem1",  "1ATrem2",  "1ATrem3",
                 "1ATrem4",  "1CTREBL",  "1CBASS",   "1CMEZZO",  "1CALTO",   "1CTENOR",  "1CTREBLA", "1CTREBLB",
                 "1CBASSA",  "1CBASSB",  "1BSIMPL",  "1BDBL",    "1BEND",    "1BRLEFT",  "1BRRGHT",  "1BRDBL",
                 "1BRDC",    "1BRDCAF",  "1BRDS",    "1BRDCAS",  "1BRFine",  "1BRSegno", "1BAREPB",  "1BAREPE",
                 "1ERdsaf",  "1ERCoda",  "1ERToCod", "1ERMea",   "1SC",      "1SCX",     "1S22",     "1S24",
                 "1S34",     "1S44",     "1S38",     "1S68",     "1SSharp0", "1SSharp1", "1SSharp2", "1SSharp3",
                 "1SSharp4", "1SSharp5", "1SSharp6", "1SSharp7", "1SFlat1",  "1SFlat2",  "1SFlat3",  "1SFlat4",
                 "1SFlat5",  "1SFlat6",  "1SFlat7",  "1SCUSTM",  "1G23",     "1G32",     "1G43",     "1G54",
                 "1G64",     "1GMN",     "1DHarLft", "1DHarRgt", "1DCresc",  "1DDecres", "1Dppp",    "1Dpp",
                 "1Dp",      "1Dmp",     "1Dmf",     "1Df",      "1Dff",     "1Dfff",    "1EDsfp",   "1EDsfz",
                 "1TLento",  "1TLargo",  "1TAdagio", "1TAndant", "1TAllegr", "1TAllegt", "1TPresto", "1TPresti",
                 "1ETRIT",   "1ETACCEL", "1ETMARK"}},
        {16530, {"1ELyric",  "1EGuch",   "1EPEDP",   "1EPEDA",   "1EPEDV",   "1EPEDN",   "1ECIRC01",
                 "1ECIRC02", "1ECIRC03", "1ECIRC04", "1ECIRC05", "1ECIRC06", "1ECIRC07", "1ECIRC08",
                 "1ECIRC09", "1ECIRC10", "1EALT8A",  "1EALT8B",  "1EGRUPP",  "1EBOWGUP", "1EBOWGDN",
                 "1EBREATH", "1ETDECEL", "1ECPERC",  "1Dpppp",   "1Dffff",   "1AArpgio", "1AGlissndo"}},
        {16559, {"1br_dc", "1br_ds", "1G72", "1TATempo", "1AExpression", "1AaTrem1", "1AaTrem2", "1AaTrem3",
                 "1AaTrem4"}},
        {16578, {"1CSOPRANO"}},
        {17172, {"2NN008", "2NN016", "2NN032", "2NN064", "2NN128"}},
        {17236, {"3NN008", "3NN016", "3NN032", "3NN064", "3NN128"}},
        {17300, {"4NN008", "4NN016", "4NN032", "4NN064", "4NN128"}},
    };
    return runs;
}

// Cursor files at ids of their own.
const std::vector<std::pair<int, const char*>>& SingleCursors()
{
    // Each name carries its own suffix, if it has one, and only .cur is added to it. Some rows are
    // 512 apart like the pairs of a run but cannot be written as one: 16558 and 17070 have
    // different stems, and ProgramChange_insUP at 16576 and ProgramChange_delUP at 17088 do not
    // end in _ins and _del. 1EText_ins serves three ids: 16529, 16577 and 16833.
    static const std::vector<std::pair<int, const char*>> cursors = [] {
        std::vector<std::pair<int, const char*>> rows = {
            {16529, "1EText_ins"},
            {16577, "1EText_ins"},
            {16833, "1EText_ins"},
            {17041, "1EText_del"},
            {17089, "1EText_del"},
            {16558, "id_ins1__ins"},
            {17070, "1Dfp_del"},
            {16576, "ProgramChange_insUP"},
            {17088, "ProgramChange_delUP"},
            {20021, "ProgramChange_insDOWN"},
            {20022, "ProgramChange_delDOWN"},
            {165, "Paste"},
            {212, "Shape"},
            {219, "PBSelect"},
            {221, "GRCT"},
            {248, "MidiShuttle"},
            {292, "cursor1"},
            {342, "hand1"},
            {343, "hand2"},
            {1024, "BUT_D"},
            {1025, "BUT_X"},
            {1026, "BUT_T1"},
            {1039, "BUT_T2"},
            {19353, "SelBmp"},
            {20601, "SArrows"},
            {20602, "DelAny"},
            {20603, "Zoom"},
            {20604, "SHIF"},
            {20605, "ZoomVert"},
            {20606, "ZoomHorz"},
            {20607, "HidSym"},
        };
        // The array index is the id offset: 5NN002_ins is at 18450 and 5NN128_ins at 18456. The
        // loop limit repeats the array's length and has to change with it.
        static const char* const kRestInsert[] = {"5NN002_ins", "5NN004_ins", "5NN008_ins", "5NN016_ins",
                                                  "5NN032_ins", "5NN064_ins", "5NN128_ins"};
        for (int i = 0; i < 7; ++i)
            rows.emplace_back(18450 + i, kRestInsert[i]);
        static const char* const kModifierInsert[3][5] = {
            {"6NN008_ins", "6NN016_ins", "6NN032_ins", "6NN064_ins", "6NN128_ins"},
            {"7NN008_ins", "7NN016_ins", "7NN032_ins", "7NN064_ins", "7NN128_ins"},
            {"8NN008_ins", "8NN016_ins", "8NN032_ins", "8NN064_ins", "8NN128_ins"}};
        // Each row starts 64 ids after the one before: 19220, 19284 and 19348. 8NN128_ins is row
        // 2, column 4, so 19220 + 128 + 4 = 19352, just below SelBmp at 19353. A sixth column
        // would run into that id.
        for (int nMode = 0; nMode < 3; ++nMode) {
            for (int i = 0; i < 5; ++i)
                rows.emplace_back(19220 + 64 * nMode + i, kModifierInsert[nMode][i]);
        }
        static const char* const kCircleDelete[] = {"1ECIRC_A_del", "1ECIRC_B_del", "1ECIRC_C_del", "1ECIRC_D_del",
                                                    "1ECIRC_E_del", "1ECIRC_F_del", "1ECIRC_G_del", "1ECIRC_H_del",
                                                    "1ECIRC_I_del", "1ECIRC_J_del"};
        static const char* const kCircleInsert[] = {"1ecirc_a_ins", "1ecirc_b_ins", "1ecirc_c_ins", "1ecirc_d_ins",
                                                    "1ecirc_e_ins", "1ecirc_f_ins", "1ecirc_g_ins", "1ecirc_h_ins",
                                                    "1ecirc_i_ins", "1ecirc_j_ins"};
        // Two blocks of ten side by side: the delete cursors take 20001 to 20010 and the insert
        // cursors 20011 to 20020, so 1ECIRC_A_del is 20001 and 1ecirc_a_ins is 20011. The
        // ProgramChange rows above hold the next ids, 20021 and 20022. The pairs here are 10 apart
        // and not 512, with the delete id first, so a CursorRun cannot describe them.
        for (int i = 0; i < 10; ++i) {
            rows.emplace_back(20001 + i, kCircleDelete[i]);
            rows.emplace_back(20011 + i, kCircleInsert[i]);
        }
        return rows;
    }();
    return cursors;
}

// Joins folder, stem, "_", variant, "." and extension, where the entry's own extension goes before
// the folder's: Copy with white and svg in the png folder toolbars becomes
// :/icons/toolbars/Copy_white.svg.
std::string IconPath(const IconFolder& folder, const char* lpszStem, const char* lpszVariant,
                     const char* lpszExtension)
{
    std::string path = std::string(folder.lpszFolder) + lpszStem;
    // A whole file name already has its extension, so nothing may be added:
    // :/icons/miniconsole/faderBar.svg.
    if (lpszVariant == nullptr)
        return path;
    return path + "_" + lpszVariant + "." + (lpszExtension ? lpszExtension : folder.lpszExtension);
}

// The cursors share one folder and one extension, so a name is enough: 1NN000_ins becomes
// :/cursors/palettes/1NN000_ins.cur.
std::string CursorPath(const std::string& strName)
{
    return ":/cursors/palettes/" + strName + ".cur";
}

} // namespace

// Refills the caller's tables and returns the same object. The paths are built as std::string, so
// the result does not depend on the lists it was made from. It registers no bundle; that is left
// to GetBitmapResourceTables.
BitmapResourceTables& BuildBitmapResourceTables(BitmapResourceTables& tables)
{
    // emplace does not replace an existing entry, so without clearing, paths from an earlier fill
    // would survive.
    tables.iconPaths.clear();
    tables.cursorPaths.clear();
    for (const IconFolder& folder : IconFolders()) {
        for (const IconGlyph& glyph : folder.glyphs) {
            // Copy, first id 504, gets Copy_white, Copy_color and Copy_grey at 504, 505 and 506. A
            // folder without variants adds nothing here.
            for (size_t i = 0; i < folder.variants.size(); ++i) {
                tables.iconPaths.emplace(glyph.nFirstId + static_cast<int>(i),
                                         IconPath(folder, glyph.lpszStem, folder.variants[i], glyph.lpszExtension));
            }
        }
        for (const IconDrawing& drawing : folder.drawings)
            tables.iconPaths.emplace(drawing.nId,
                                     IconPath(folder, drawing.lpszStem, drawing.lpszVariant, drawing.lpszExtension));
    }
    for (const CursorRun& run : CursorPairRuns()) {
        for (size_t i = 0; i < run.names.size(); ++i) {
            const int nTool = run.nFirstTool + static_cast<int>(i);
            // 1NN001 is the second name of the run from 16400: 16401 gets 1NN001_ins.cur and 16913
            // gets 1NN001_del.cur.
            tables.cursorPaths.emplace(nTool, CursorPath(std::string(run.names[i]) + "_ins"));
            tables.cursorPaths.emplace(nTool + 512, CursorPath(std::string(run.names[i]) + "_del"));
        }
    }
    // These come after the runs, so a single cursor given an id that a run already covers would
    // have no effect.
    for (const auto& [nId, lpszName] : SingleCursors())
        tables.cursorPaths.emplace(nId, CursorPath(lpszName));
    return tables;
}

const BitmapResourceTables& GetBitmapResourceTables()
{
    // A local static is initialised once, even when several threads arrive together, and the maps
    // are only read afterwards, so lookups need no lock. Registering in the same initialiser means
    // that whoever gets a path from here finds the bundles already registered.
    static const BitmapResourceTables tables = [] {
        RegisterIconAndCursorResources();
        BitmapResourceTables built;
        return BuildBitmapResourceTables(built);
    }();
    return tables;
}

// Finds the path for an id among the images or the cursors, as nKind says. An unknown kind and an
// id without an entry both give an empty string, so the caller has to test for that before
// loading.
CString LookUpBitmapResourcePath(int nID, int nKind)
{
    const BitmapResourceTables& tables = GetBitmapResourceTables();
    // The kinds need separate maps because an id can occur in both: 1024 is guch_dot_color.svg as
    // an image and BUT_D.cur as a cursor.
    const std::map<int, std::string>* pPaths = nKind == BITMAP_KIND_IMAGE    ? &tables.iconPaths
                                               : nKind == BITMAP_KIND_CURSOR ? &tables.cursorPaths
                                                                             : nullptr;
    if (pPaths == nullptr)
        return CString();
    const auto it = pPaths->find(nID);
    return it == pPaths->end() ? CString() : CString(it->second.c_str());
}

} // namespace tv
