/*
 * Expands a compact list of command keys and drawing names into two lookup tables that give a
 * command a row of eight icon ids. LookUpCommandIcon picks the wide or the main table; each is
 * built on first use from the rows of MainRowSources, through BuildRow or ColorSetRow. Those ask
 * IconId to turn a file path back into a numeric id, using a reversed copy of the bitmap resource
 * table. The tables are function-local statics, so each is built once, pulls in what it depends
 * on, and is not changed afterwards. List order matters, because a key's rows are numbered as its
 * variants.
 */
#include "Resources/CommandIconTables.h"

#include "Resources/BitmapResourceTables.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tv {

namespace {

// How a row's eight ids follow from the drawings of one base name X.
enum IconRowKind {
    // In each kind, columns 0 to 3 are the normal, hover, pressed and disabled pictures of the
    // light theme, and columns 4 to 7 the same four for the dark theme. Here three drawings fill
    // eight columns: the light theme shows colour until pressed, while the dark theme stays white
    // except when disabled.
    rowColorSet,      // X_color, X_color, X_white, X_grey, X_white, X_white, X_white, X_grey (".svg")
    rowColorSetPng,   // the same with ".png" files
    // The dark set has its own base name, made by adding "DM" before the suffix:
    // "miniconsole/play" gives play_up.svg for column 0 and playDM_up.svg for column 4.
    rowFourState,     // X_up, X_over, X_down, X_grey, then the same of XDM
    // The theme mark closes the file name here instead of extending the base, and normal and hover
    // share one drawing, so three files serve each theme.
    rowVoice,         // X_up_over_LM twice, X_down_LM, X_grey_LM, then the same with _DM
    // The themes differ in file type as well as name. The dark theme has a single drawing for
    // normal, hover and pressed, so a press is not visible there.
    rowPageView,      // light X_up/over/down/grey.png; dark X_up_over.svg three times, X_grey.svg
    // For rows that no naming pattern yields. The ids go into the table unchecked, without a path
    // lookup, so an id the icon table lacks stays as written instead of becoming 0.
    rowGiven,         // the ids as listed
};

// One line of the source list, before its drawings are resolved to ids. The kind decides which of
// the other two fields counts: rowGiven reads ids and ignores the base, the other kinds read the
// base and ignore ids.
struct IconRowSource {
    // Not unique across the list: 32867, for example, has a toolbar row and a task-window row.
    int nKey;
    IconRowKind kind;
    // Points at a string literal, so nothing has to free it. It is null in the rowGiven rows and
    // must be set for the other kinds, which build their file names from it.
    const char* lpszBase;   // under ":/icons/" unless it names its own root
    // The empty default lets rows of the other kinds leave this field out of their braces.
    CommandIconRow ids = {};
};

// Makes a row that shows the same picture in both themes and in each button state. The list uses
// it for 41744 and 41096, where the command key is itself the icon id.
CommandIconRow EveryColumn(int nId)
{
    CommandIconRow row;
    row.fill(nId);
    return row;
}

// Every row of the main table in its order; a key's rows are its variants.
const std::vector<IconRowSource>& MainRowSources()
{
    // Where a key occurs twice, the earlier row becomes variant 0 and the later one variant 1. So
    // 32867 gives the toolbar's Scan drawing as variant 0 and Task_Scan as variant 1, and 16529
    // gives Text Edit before tt01. Swapping such rows changes the picture a caller gets for the
    // same variant number; moving a row whose key occurs once does not. FirstSourceOf also relies
    // on this order.
    static const std::vector<IconRowSource> sources = {
        {57601, rowColorSet, "toolbars/input_output/Open"},
        {57603, rowColorSet, "toolbars/input_output/Save"},
        {32867, rowColorSet, "toolbars/input_output/Scan"},
        {32863, rowColorSet, "toolbars/input_output/Recognize"},
        {57600, rowColorSet, "toolbars/input_output/New"},
        {34109, rowColorSet, "toolbars/input_output/Print Preview"},
        {32925, rowColorSet, "toolbars/input_output/XML_Save"},
        {34103, rowColorSet, "toolbars/input_output/Burn to CD"},
        {64719, rowColorSet, "toolbars/input_output/Export to MP3"},

        {32818, rowColorSet, "toolbars/tools/Page Setup"},
        {34110, rowColorSet, "toolbars/tools/NarrowButton"},
        {57644, rowColorSet, "toolbars/tools/Redo"},
        {34111, rowColorSet, "toolbars/tools/NarrowButton"},
        {32877, rowColorSet, "toolbars/tools/Reset Workspace"},
        {57651, rowColorSet, "toolbars/tools/Tile Windows"},
        {33189, rowVoice, "toolbars/tools/Show Voices"},
        {647958, rowColorSet, "toolbars/tools/All Voices Black"},
        {32819, rowColorSet, "toolbars/tools/System Manager"},
        {32820, rowColorSet, "toolbars/tools/Score Structure"},
        // The hover column names the second copy of the up drawing.
        {32839, rowGiven, nullptr, {629, 631, 628, 630, 64782, 64782, 64781, 64783}},
        {647906, rowVoice, "toolbars/tools/Voice 2 Overide"},
        {647907, rowVoice, "toolbars/tools/Voice 3 Overide"},
        {647908, rowVoice, "toolbars/tools/Voice 4 Overide"},
        // Pressed shows the crossed-out drawing.
        {33159, rowGiven, nullptr, {573, 573, 572, 574, 572, 572, 572, 574}},
        {33162, rowColorSet, "toolbars/tools/Hidden Objects_hidden"},
        {32853, rowColorSet, "toolbars/tools/Unify Key Time"},
        {63505, rowColorSet, "toolbars/tools/Auto Space"},
        {63506, rowColorSet, "toolbars/tools/Auto Beam"},
        {647965, rowColorSet, "toolbars/tools/NarrowButtonLeft"},
        {647966, rowColorSet, "toolbars/tools/NarrowButtonRight"},

        {57607, rowColorSet, "toolbars/image_editor/Print"},
        {375, rowColorSet, "toolbars/image_editor/Zoom"},
        {32805, rowColorSet, "toolbars/image_editor/Crop Region"},
        {374, rowColorSet, "toolbars/image_editor/Deskew"},
        {371, rowColorSet, "toolbars/image_editor/Select Region"},
        {32771, rowColorSet, "toolbars/image_editor/Invert Color"},
        {365, rowColorSet, "toolbars/image_editor/Delete Page"},
        {373, rowColorSet, "toolbars/image_editor/Free Draw"},
        {372, rowColorSet, "toolbars/image_editor/Line Draw"},
        {33194, rowColorSet, "toolbars/image_editor/Line Width"},
        {33173, rowColorSet, "toolbars/image_editor/Erase"},
        {142, rowColorSet, "toolbars/image_editor/Rotate Left"},
        {143, rowColorSet, "toolbars/image_editor/Rotate Right"},
        {34107, rowColorSet, "toolbars/image_editor/Adjust Gray"},

        {57635, rowColorSet, "toolbars/Cut"},
        {57634, rowColorSet, "toolbars/Copy"},
        {57637, rowColorSet, "toolbars/Paste"},
        {32988, rowColorSetPng, "toolbars/Velocity"},
        {32989, rowColorSetPng, "toolbars/Tempo"},
        {22411, rowColorSetPng, "toolbars/MIDIView"},
        {32924, rowColorSetPng, "toolbars/ShuttleToggle"},
        {22442, rowColorSetPng, "toolbars/RecordNewZUZ"},
        {33176, rowColorSetPng, "toolbars/RecordNewTrack"},

        // Pressed and the dark theme take the white drawing of the tools folder.
        {57643, rowGiven, nullptr, {565, 565, 564, 566, 564, 564, 564, 566}},
        {33207, rowColorSet, "toolbars/note_editor/Reposition"},
        {32855, rowColorSet, "toolbars/note_editor/Selector"},
        {32807, rowColorSet, "toolbars/note_editor/Back Page"},
        {32808, rowColorSet, "toolbars/note_editor/Next Page"},
        {33186, rowColorSet, "toolbars/note_editor/Properties"},
        {32834, rowColorSet, "toolbars/note_editor/Insert"},
        {32836, rowColorSet, "toolbars/note_editor/Delete"},
        {32851, rowColorSet, "toolbars/note_editor/Transpose"},
        {16529, rowColorSet, "toolbars/note_editor/Text Edit"},
        {16530, rowColorSet, "toolbars/note_editor/Lyric Edit"},
        {16531, rowColorSet, "toolbars/note_editor/Chord Symbols"},
        {22460, rowColorSetPng, "toolbars/note_editor/DeleteTrack"},

        {33174, rowColorSet, "toolbars/playback/Drum Pattern"},
        {32872, rowColorSet, "toolbars/playback/Playback Console"},
        {32809, rowColorSet, "toolbars/playback/VST Sounds"},
        {33134, rowColorSet, "toolbars/playback/Karaoke"},
        {22464, rowColorSet, "toolbars/playback/Instrument Change"},
        {33133, rowColorSet, "toolbars/playback/View MIDI"},
        {33131, rowColorSet, "toolbars/playback/Piano_Roll"},
        {33132, rowColorSet, "toolbars/playback/Event_List"},

        {33199, rowColorSet, "toolbars/print_preview/ClosePrintPreview"},

        // Ids the icon table does not hold: these commands show no picture.
        {64271, rowGiven, nullptr, {878, 878, 879, 880, 879, 879, 879, 880}},
        {64275, rowGiven, nullptr, {882, 882, 883, 884, 883, 883, 883, 884}},

        {32935, rowColorSet, "miniconsole/MiniConsole"},
        {1173, rowFourState, "miniconsole/play"},
        {1172, rowFourState, "miniconsole/stop"},
        {1171, rowFourState, "miniconsole/rewind"},

        {647959, rowColorSet, "guch/guch_dot"},
        {647960, rowColorSet, "guch/guch_x"},
        {647961, rowColorSet, "guch/guch_arc"},
        {647962, rowColorSet, "guch/guch_fret"},
        {647963, rowColorSet, "guch/guch_copy"},
        {647964, rowColorSet, "guch/guch_paste"},

        {647967, rowFourState, ":icons/midiconsole/arrow"},
        // The dark theme reuses the light hover and disabled drawings.
        {647968, rowGiven, nullptr, {20815, 64266, 20814, 64267, 647955, 64266, 647954, 64267}},
        {647970, rowFourState, ":icons/midiconsole/btnSettings"},
        {647988, rowFourState, ":icons/midiconsole/btnLock"},
        {647971, rowFourState, "midiconsole/rewind"},
        {647972, rowFourState, "midiconsole/stop"},
        {647973, rowFourState, "midiconsole/play"},

        {64703, rowColorSet, "palettes/LastSelected"},
        {64349, rowColorSet, "palettes/openSelector"},
        {41744, rowGiven, nullptr, EveryColumn(41744)},
        {41096, rowGiven, nullptr, EveryColumn(41096)},

        {16447, rowColorSet, "palettes/Clefs/c01"},
        {16452, rowColorSet, "palettes/Clefs/c05"},
        {16453, rowColorSet, "palettes/Clefs/c06"},
        {16448, rowColorSet, "palettes/Clefs/c02"},
        {16454, rowColorSet, "palettes/Clefs/c07"},
        {16455, rowColorSet, "palettes/Clefs/c08"},
        {16450, rowColorSet, "palettes/Clefs/c03"},
        {16451, rowColorSet, "palettes/Clefs/c11"},
        {16449, rowColorSet, "palettes/Clefs/c12"},
        {16578, rowColorSet, "palettes/Clefs/c13"},

        {16546, rowColorSet, "palettes/Ottavas/c09"},
        {16547, rowColorSet, "palettes/Ottavas/c10"},

        {16479, rowColorSet, "palettes/TimeSignatures/s06"},
        {16474, rowColorSet, "palettes/TimeSignatures/s01"},
        {16475, rowColorSet, "palettes/TimeSignatures/s02"},
        {16476, rowColorSet, "palettes/TimeSignatures/s03"},
        {16477, rowColorSet, "palettes/TimeSignatures/s04"},
        {16478, rowColorSet, "palettes/TimeSignatures/s05"},
        {16480, rowColorSet, "palettes/TimeSignatures/s07"},
        {16481, rowColorSet, "palettes/TimeSignatures/s08"},
        {16497, rowColorSet, "palettes/TimeSignatures/s09"},

        {16490, rowColorSet, "palettes/KeySignatures/s11"},
        {16482, rowColorSet, "palettes/KeySignatures/s10"},
        {16483, rowColorSet, "palettes/KeySignatures/s12"},
        {16484, rowColorSet, "palettes/KeySignatures/s14"},
        {16485, rowColorSet, "palettes/KeySignatures/s16"},
        {16486, rowColorSet, "palettes/KeySignatures/s18"},
        {16487, rowColorSet, "palettes/KeySignatures/s20"},
        {16488, rowColorSet, "palettes/KeySignatures/s22"},
        {16489, rowColorSet, "palettes/KeySignatures/s24"},
        {16491, rowColorSet, "palettes/KeySignatures/s13"},
        {16492, rowColorSet, "palettes/KeySignatures/s15"},
        {16493, rowColorSet, "palettes/KeySignatures/s17"},
        {16494, rowColorSet, "palettes/KeySignatures/s19"},
        {16495, rowColorSet, "palettes/KeySignatures/s21"},
        {16496, rowColorSet, "palettes/KeySignatures/s23"},

        {16456, rowColorSet, "palettes/BarlinesRepeats/b20"},
        {16457, rowColorSet, "palettes/BarlinesRepeats/b01"},
        {16459, rowColorSet, "palettes/BarlinesRepeats/b02"},
        {16460, rowColorSet, "palettes/BarlinesRepeats/b03"},
        {16461, rowColorSet, "palettes/BarlinesRepeats/b04"},
        {16458, rowColorSet, "palettes/BarlinesRepeats/b05"},
        {16468, rowColorSet, "palettes/BarlinesRepeats/b06"},
        {16469, rowColorSet, "palettes/BarlinesRepeats/b07"},
        {16473, rowColorSet, "palettes/BarlinesRepeats/b08"},
        {16467, rowColorSet, "palettes/BarlinesRepeats/b16"},
        {16465, rowColorSet, "palettes/BarlinesRepeats/b09"},
        {16463, rowColorSet, "palettes/BarlinesRepeats/b10"},
        {16470, rowColorSet, "palettes/BarlinesRepeats/b11"},
        {16462, rowColorSet, "palettes/BarlinesRepeats/b12"},
        {16464, rowColorSet, "palettes/BarlinesRepeats/b13"},
        {16559, rowColorSet, "palettes/BarlinesRepeats/b14"},
        {16560, rowColorSet, "palettes/BarlinesRepeats/b15"},
        {16466, rowColorSet, "palettes/BarlinesRepeats/b17"},
        {16471, rowColorSet, "palettes/BarlinesRepeats/b18"},
        {16472, rowColorSet, "palettes/BarlinesRepeats/b19"},

        {16403, rowColorSet, "palettes/Notes/nuta04"},
        {16400, rowColorSet, "palettes/Notes/nuta01"},
        {16401, rowColorSet, "palettes/Notes/nuta02"},
        {16402, rowColorSet, "palettes/Notes/nuta03"},
        {16404, rowColorSet, "palettes/Notes/nuta05"},
        {16405, rowColorSet, "palettes/Notes/nuta06"},
        {16406, rowColorSet, "palettes/Notes/nuta07"},
        {16407, rowColorSet, "palettes/Notes/nuta09"},
        {16408, rowColorSet, "palettes/Notes/nuta10"},
        {16409, rowColorSet, "palettes/Notes/nuta11"},
        {16410, rowColorSet, "palettes/Notes/nuta12"},
        {16412, rowColorSet, "palettes/Notes/nuta13"},
        {16411, rowColorSet, "palettes/Notes/nuta14"},
        {16413, rowColorSet, "palettes/Notes/nuta15"},
        {16574, rowColorSet, "palettes/Notes/acciaccatura"},
        {16575, rowColorSet, "palettes/Notes/appoggiatura"},
        {16432, rowColorSet, "palettes/Notes/nuta16"},
        {16433, rowColorSet, "palettes/Notes/nuta17"},
        {16415, rowColorSet, "palettes/Notes/nuta19"},
        {16414, rowColorSet, "palettes/Notes/nuta18"},
        {16421, rowColorSet, "palettes/Notes/nuta25"},

        {16425, rowColorSet, "palettes/Rests/r05"},
        {16431, rowColorSet, "palettes/Rests/r01"},
        {16422, rowColorSet, "palettes/Rests/r02"},
        {16423, rowColorSet, "palettes/Rests/r03"},
        {16424, rowColorSet, "palettes/Rests/r04"},
        {16426, rowColorSet, "palettes/Rests/r06"},
        {16427, rowColorSet, "palettes/Rests/r07"},
        {16428, rowColorSet, "palettes/Rests/r08"},
        {16429, rowColorSet, "palettes/Rests/r09"},
        {16430, rowColorSet, "palettes/Rests/r10"},

        {16499, rowColorSet, "palettes/Tuplets/rytm02"},
        {16498, rowColorSet, "palettes/Tuplets/rytm01"},
        {16500, rowColorSet, "palettes/Tuplets/rytm03"},
        {16501, rowColorSet, "palettes/Tuplets/rytm04"},
        {16502, rowColorSet, "palettes/Tuplets/rytm05"},
        {16561, rowColorSet, "palettes/Tuplets/rytm07"},
        {16503, rowColorSet, "palettes/Tuplets/rytm08"},

        {16416, rowColorSet, "palettes/Accidentals/nuta20"},
        {16417, rowColorSet, "palettes/Accidentals/nuta21"},
        {16418, rowColorSet, "palettes/Accidentals/nuta22"},
        {16419, rowColorSet, "palettes/Accidentals/nuta23"},
        {16420, rowColorSet, "palettes/Accidentals/nuta24"},

        {16436, rowColorSet, "palettes/Articulations/n01"},
        {16548, rowColorSet, "palettes/Articulations/n02"},
        {16439, rowColorSet, "palettes/Articulations/n03"},
        {16434, rowColorSet, "palettes/Articulations/n04"},
        {16435, rowColorSet, "palettes/Articulations/n05"},
        {16437, rowColorSet, "palettes/Articulations/n06"},
        {16438, rowColorSet, "palettes/Articulations/n07"},
        {16440, rowColorSet, "palettes/Articulations/n08"},
        {16441, rowColorSet, "palettes/Articulations/n12"},
        {16442, rowColorSet, "palettes/Articulations/n13"},
        {16443, rowColorSet, "palettes/Articulations/n14"},
        {16444, rowColorSet, "palettes/Articulations/n16"},
        {16445, rowColorSet, "palettes/Articulations/n17"},
        {16446, rowColorSet, "palettes/Articulations/n18"},
        {16564, rowColorSet, "palettes/Articulations/n22"},
        {16565, rowColorSet, "palettes/Articulations/n23"},
        {16566, rowColorSet, "palettes/Articulations/n24"},
        {16567, rowColorSet, "palettes/Articulations/n25"},
        {16556, rowColorSet, "palettes/Articulations/n19"},
        {16557, rowColorSet, "palettes/Articulations/n20"},

        {16563, rowColorSet, "palettes/Expressions/n21"},
        {16534, rowColorSet, "palettes/Expressions/tt28"},
        {16535, rowColorSet, "palettes/Expressions/tt37"},
        {16532, rowColorSet, "palettes/Expressions/tt35"},
        {16533, rowColorSet, "palettes/Expressions/tt33"},
        {16549, rowColorSet, "palettes/Expressions/tt29"},
        {16550, rowColorSet, "palettes/Expressions/tt30"},

        {16528, rowColorSet, "palettes/Tempo/t12"},
        {16522, rowColorSet, "palettes/Tempo/t05"},
        {16518, rowColorSet, "palettes/Tempo/t01"},
        {16519, rowColorSet, "palettes/Tempo/t02"},
        {16520, rowColorSet, "palettes/Tempo/t03"},
        {16521, rowColorSet, "palettes/Tempo/t04"},
        {16523, rowColorSet, "palettes/Tempo/t06"},
        {16524, rowColorSet, "palettes/Tempo/t07"},
        {16525, rowColorSet, "palettes/Tempo/t08"},
        {16562, rowColorSet, "palettes/Tempo/t13"},
        {16527, rowColorSet, "palettes/Tempo/t10"},
        {16552, rowColorSet, "palettes/Tempo/t11"},
        {16526, rowColorSet, "palettes/Tempo/t09"},

        {16504, rowColorSet, "palettes/Dynamics/d16"},
        {16505, rowColorSet, "palettes/Dynamics/d17"},
        {16506, rowColorSet, "palettes/Dynamics/d01"},
        {16507, rowColorSet, "palettes/Dynamics/d02"},
        {16513, rowColorSet, "palettes/Dynamics/d10"},
        {16555, rowColorSet, "palettes/Dynamics/d13"},
        {16515, rowColorSet, "palettes/Dynamics/d12"},
        {16514, rowColorSet, "palettes/Dynamics/d11"},
        {16512, rowColorSet, "palettes/Dynamics/d09"},
        {16558, rowColorSet, "palettes/Dynamics/d08"},
        {16511, rowColorSet, "palettes/Dynamics/d07"},
        {16510, rowColorSet, "palettes/Dynamics/d06"},
        {16509, rowColorSet, "palettes/Dynamics/d05"},
        {16508, rowColorSet, "palettes/Dynamics/d04"},
        {16554, rowColorSet, "palettes/Dynamics/d03"},
        {16516, rowColorSet, "palettes/Dynamics/d14"},
        {16517, rowColorSet, "palettes/Dynamics/d15"},

        {16529, rowColorSet, "palettes/TextTools/tt01"},
        {16530, rowColorSet, "palettes/TextTools/tt02"},
        {16531, rowColorSet, "palettes/TextTools/tt31"},
        {32957, rowColorSet, "palettes/TextTools/tt32"},
        {16577, rowColorSet, "palettes/TextTools/Rehearsal_Mark"},
        {16536, rowColorSet, "palettes/TextTools/tt04"},
        {16537, rowColorSet, "palettes/TextTools/tt06"},
        {16538, rowColorSet, "palettes/TextTools/tt08"},
        {16539, rowColorSet, "palettes/TextTools/tt10"},
        {16540, rowColorSet, "palettes/TextTools/tt12"},
        {16541, rowColorSet, "palettes/TextTools/tt16"},
        {16542, rowColorSet, "palettes/TextTools/tt19"},
        {16543, rowColorSet, "palettes/TextTools/tt21"},
        {16544, rowColorSet, "palettes/TextTools/tt23"},
        {16545, rowColorSet, "palettes/TextTools/tt26"},
        {16551, rowColorSet, "palettes/TextTools/tt34"},

        {906, rowPageView, "statusbar/NewPage"},
        {904, rowPageView, "statusbar/Horizontal"},
        {905, rowPageView, "statusbar/Vertical"},
        {903, rowPageView, "statusbar/FacingDouble"},
        {902, rowPageView, "statusbar/Long"},

        {63529, rowColorSet, "task_window/Task_OpenRecent"},
        {32867, rowColorSet, "task_window/Task_Scan"},
        {32914, rowColorSet, "task_window/Task_BrowseFiles"},
        {32863, rowColorSet, "task_window/Task_Recog"},
        {63528, rowColorSet, "task_window/Task_ImageEdit"},
        {57600, rowColorSet, "task_window/Task_New"},
        {648007, rowColorSet, "task_window/Task_Help"},
        {63530, rowColorSet, "task_window/Task_ImportMidiFile"},
    };
    return sources;
}

// Palette tools that the palette pages list a second time (the sharp a third
// time), with the row of their first listing.
const std::vector<int>& RepeatedPaletteTools()
{
    // Each entry adds one more row to its key, so the duplicates in this list count. 16416 stands
    // here twice and once in the main list, which gives it variants 0, 1 and 2, while 16403 ends
    // up with variants 0 and 1. A key added here must also have a row in MainRowSources, because
    // its row is built from there.
    static const std::vector<int> tools = {16403, 16410, 16415, 16416, 16416, 16418, 16420, 16425, 16432,
                                           16441, 16443, 16447, 16467, 16479, 16490, 16499, 16513, 16522,
                                           16527, 16536, 16546};
    return tools;
}

// The keys of the wide pictures, in list order; the four keys listed twice
// keep their first entry.
const std::vector<int>& WideKeys()
{
    // A key listed here needs a row in MainRowSources with a base name that is not null, since the
    // wide file names are made from that base. The row's kind is not consulted: a wide row is
    // built as an SVG colour set in any case.
    static const std::vector<int> keys = {
        16473, 16467, 16465, 16463, 16470, 16462, 16464, 16559, 16560, 16466, 16471, 16472, 16456, 16457,
        16459, 16460, 16461, 16458, 16468, 16469, 16467,
        16504, 16505, 16506, 16507, 16513, 16555, 16515, 16514, 16512, 16558, 16511, 16510, 16509, 16508,
        16554, 16516, 16517, 16513,
        16528, 16522, 16518, 16519, 16520, 16521, 16523, 16524, 16525, 16562, 16527, 16552, 16526, 16522,
        16527,
        16447, 16452, 16453, 16448, 16454, 16455, 16450, 16451, 16449, 16578,
        16546, 16547,
        16474, 16475, 16476, 16477, 16478, 16479, 16480, 16481, 16497,
        16482, 16483, 16484, 16485, 16486, 16487, 16488, 16489, 16490, 16491, 16492, 16493, 16494, 16495, 16496,
    };
    return keys;
}

// Icon path -> the lowest id the icon table gives it.
const std::map<std::string, int>& IconIdsByPath()
{
    // Building this map is what first reads the bitmap resource table from here, and it takes a
    // snapshot: the paths are copied, and a row added to that table later would not be found. One
    // pass over the table replaces a linear search for each drawing name.
    static const std::map<std::string, int> ids = [] {
        std::map<std::string, int> built;
        // The source map is walked in ascending id order and emplace leaves an existing key alone,
        // so when several ids share a path the lowest one stays. A row that needs one of the
        // higher ids therefore can't be found by name and has to be written as rowGiven.
        for (const auto& [nId, path] : GetBitmapResourceTables().iconPaths)
            built.emplace(path, nId);
        return built;
    }();
    return ids;
}

// 0 for a drawing the icon table lacks, so that the button shows nothing.
int IconId(const std::string& strBase, const char* lpszSuffix)
{
    // A base that starts with a colon is taken as it stands, the others get the icon root in
    // front. "toolbars/input_output/Open" with "_color.svg" becomes
    // ":/icons/toolbars/input_output/Open_color.svg", while ":icons/midiconsole/arrow" keeps its
    // own spelling. The test is also valid for an empty base, where index 0 of a std::string reads
    // as the null character.
    const std::string path = (strBase[0] == ':' ? strBase : ":/icons/" + strBase) + lpszSuffix;
    // The match is on the exact text, including letter case, spaces and extension, so a name in
    // the lists must be spelled just as in the icon table.
    const auto it = IconIdsByPath().find(path);
    return it == IconIdsByPath().end() ? 0 : it->second;
}

// Resolves three drawings and spreads them over the eight columns, for main rows and wide rows
// alike. A drawing that is not found puts 0 into its own columns only: without the grey file,
// columns 3 and 7 are 0 and the other six keep their ids.
CommandIconRow ColorSetRow(const std::string& strBase, const char* lpszExtension)
{
    const std::string strExtension = std::string(".") + lpszExtension;
    // The joined suffix is a temporary string that lives until the end of the full statement, so
    // the pointer from c_str() stays valid during the call to IconId.
    const int nColor = IconId(strBase, ("_color" + strExtension).c_str());
    const int nWhite = IconId(strBase, ("_white" + strExtension).c_str());
    const int nGrey = IconId(strBase, ("_grey" + strExtension).c_str());
    return {nColor, nColor, nWhite, nGrey, nWhite, nWhite, nWhite, nGrey};
}

// Turns one source line into its finished row of ids. It depends only on the source line and the
// icon table, so building the same line again for a repeated palette tool gives an identical row.
CommandIconRow BuildRow(const IconRowSource& source)
{
    // Constructing a std::string from a null pointer is undefined behaviour, and rowGiven rows
    // have a null base, so null is mapped to an empty string before the kind is examined.
    const std::string strBase = source.lpszBase != nullptr ? source.lpszBase : "";
    switch (source.kind) {
    case rowColorSet:
        return ColorSetRow(strBase, "svg");
    case rowColorSetPng:
        return ColorSetRow(strBase, "png");
    case rowFourState: {
        // The mark goes between base and suffix, so the same four suffixes serve both themes.
        const std::string strDark = strBase + "DM";
        return {IconId(strBase, "_up.svg"),  IconId(strBase, "_over.svg"), IconId(strBase, "_down.svg"),
                IconId(strBase, "_grey.svg"), IconId(strDark, "_up.svg"),  IconId(strDark, "_over.svg"),
                IconId(strDark, "_down.svg"), IconId(strDark, "_grey.svg")};
    }
    case rowVoice: {
        // Looked up once and stored twice, because normal and hover use the same file; the pressed
        // and disabled files are each needed in one column.
        const int nUpLight = IconId(strBase, "_up_over_LM.svg");
        const int nUpDark = IconId(strBase, "_up_over_DM.svg");
        return {nUpLight, nUpLight, IconId(strBase, "_down_LM.svg"), IconId(strBase, "_grey_LM.svg"),
                nUpDark,  nUpDark,  IconId(strBase, "_down_DM.svg"), IconId(strBase, "_grey_DM.svg")};
    }
    case rowPageView: {
        // The dark drawings are SVG files and the light ones PNG files. For "statusbar/NewPage",
        // column 0 comes from NewPage_up.png, columns 4 to 6 from NewPage_up_over.svg and column 7
        // from NewPage_grey.svg.
        const int nUpDark = IconId(strBase, "_up_over.svg");
        return {IconId(strBase, "_up.png"),   IconId(strBase, "_over.png"), IconId(strBase, "_down.png"),
                IconId(strBase, "_grey.png"), nUpDark, nUpDark, nUpDark, IconId(strBase, "_grey.svg")};
    }
    case rowGiven:
        break;
    }
    // Reached by rowGiven through the break above; the other kinds have already returned.
    return source.ids;
}

// Finds the earliest row of a key by a linear search, which runs only while the two tables are
// being built. The key must occur in MainRowSources, because the search result is dereferenced
// without a comparison with the end. The reference stays valid, since the list is a static that is
// not modified.
const IconRowSource& FirstSourceOf(int nKey)
{
    const std::vector<IconRowSource>& sources = MainRowSources();
    return *std::find_if(sources.begin(), sources.end(),
                         [nKey](const IconRowSource& source) { return source.nKey == nKey; });
}

} // namespace

// Gives the main table, with one entry for each variant of a key. A multimap keeps entries of
// equal key in the order they were inserted, and this is what makes the variant number meaningful.
const std::multimap<int, CommandIconRow>& GetCommandIconTable()
{
    static const std::multimap<int, CommandIconRow> table = [] {
        std::multimap<int, CommandIconRow> built;
        // The main list goes in before the repeats, so a key's listed rows take the low variant
        // numbers and its repeats follow them.
        for (const IconRowSource& source : MainRowSources())
            built.emplace(source.nKey, BuildRow(source));
        // A repeat is a copy of the key's first row. It changes how many variants the key has, not
        // which picture is shown.
        for (int nTool : RepeatedPaletteTools())
            built.emplace(nTool, BuildRow(FirstSourceOf(nTool)));
        return built;
    }();
    return table;
}

// Gives the wide pictures, one row for each key and no variants. The drawings are found by adding
// "_ls" to the base of the key's first main row: 16447 has the base "palettes/Clefs/c01", so its
// normal picture is ":/icons/palettes/Clefs/c01_ls_color.svg".
const std::map<int, CommandIconRow>& GetWideCommandIconTable()
{
    static const std::map<int, CommandIconRow> table = [] {
        std::map<int, CommandIconRow> built;
        for (int nKey : WideKeys()) {
            // Skips the lookups for a key already done. The second row would be the same as the
            // first, as both come from the same source line.
            if (!built.contains(nKey))
                built.emplace(nKey, ColorSetRow(std::string(FirstSourceOf(nKey).lpszBase) + "_ls", "svg"));
        }
        return built;
    }();
    return table;
}

// Returns the icon id for one command, column and variant. The theme argument is not read: the
// caller chooses the theme through nColumn, 0 to 3 for light and 4 to 7 for dark, and must stay
// within 0 to 7. A result of 0 means either that the key has no row or that the row's drawing is
// not in the icon table.
int LookUpCommandIcon(const CTheme& /*theme*/, int nKey, int nColumn, int nVariant, bool bWide)
{
    // A wide request ignores nVariant when the key has a wide row. A key without one, such as
    // 57601, falls through to its ordinary picture. The fallback depends on the key alone: a wide
    // row whose drawing was not found returns 0 and does not try the main table.
    if (bWide) {
        const std::map<int, CommandIconRow>& wide = GetWideCommandIconTable();
        if (const auto it = wide.find(nKey); it != wide.end())
            return it->second.at(nColumn);
    }
    const std::multimap<int, CommandIconRow>& table = GetCommandIconTable();
    // The range covers the key's rows in variant order, and both ends are equal when the key is
    // unknown.
    const auto [first, last] = table.equal_range(nKey);
    const int nCount = static_cast<int>(std::distance(first, last));
    // This exit must come before the clamp, whose upper bound would otherwise be -1, below its
    // lower bound of 0, and std::clamp is undefined for such a range. With rows present, a variant
    // past the end means the last one: 16416 has three rows, so variant 5 is read as 2.
    if (nCount == 0)
        return 0;
    // A negative variant would step before the key's rows: it means the first.
    return std::next(first, std::clamp(nVariant, 0, nCount - 1))->second.at(nColumn);
}

} // namespace tv
