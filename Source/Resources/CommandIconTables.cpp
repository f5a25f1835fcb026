#include "Resources/CommandIconTables.h"

#include "Resources/BitmapResourceTables.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tv {

namespace {

// How a row's eight ids follow from the drawings of one base name X.
enum class IconRowKind {
    ColorSet,      // X_color, X_color, X_white, X_grey, X_white, X_white, X_white, X_grey (".svg")
    ColorSetPng,   // the same with ".png" files
    FourState,     // X_up, X_over, X_down, X_grey, then the same of XDM
    Voice,         // X_up_over_LM twice, X_down_LM, X_grey_LM, then the same with _DM
    PageView,      // light X_up/over/down/grey.png; dark X_up_over.svg three times, X_grey.svg
    Given,         // the ids as listed
};

struct IconRowSource {
    int nKey;
    IconRowKind kind;
    const char* lpszBase;   // under ":/icons/" unless it names its own root
    CommandIconRow ids = {};
};

constexpr IconRowKind kColor = IconRowKind::ColorSet;
constexpr IconRowKind kColorPng = IconRowKind::ColorSetPng;
constexpr IconRowKind kFourState = IconRowKind::FourState;
constexpr IconRowKind kVoice = IconRowKind::Voice;
constexpr IconRowKind kPageView = IconRowKind::PageView;
constexpr IconRowKind kGiven = IconRowKind::Given;

CommandIconRow EveryColumn(int nId)
{
    CommandIconRow row;
    row.fill(nId);
    return row;
}

// Every row of the main table in its order; a key's rows are its variants.
const std::vector<IconRowSource>& MainRowSources()
{
    static const std::vector<IconRowSource> sources = {
        {57601, kColor, "toolbars/input_output/Open"},
        {57603, kColor, "toolbars/input_output/Save"},
        {32867, kColor, "toolbars/input_output/Scan"},
        {32863, kColor, "toolbars/input_output/Recognize"},
        {57600, kColor, "toolbars/input_output/New"},
        {34109, kColor, "toolbars/input_output/Print Preview"},
        {32925, kColor, "toolbars/input_output/XML_Save"},
        {34103, kColor, "toolbars/input_output/Burn to CD"},
        {64719, kColor, "toolbars/input_output/Export to MP3"},

        {32818, kColor, "toolbars/tools/Page Setup"},
        {34110, kColor, "toolbars/tools/NarrowButton"},
        {57644, kColor, "toolbars/tools/Redo"},
        {34111, kColor, "toolbars/tools/NarrowButton"},
        {32877, kColor, "toolbars/tools/Reset Workspace"},
        {57651, kColor, "toolbars/tools/Tile Windows"},
        {33189, kVoice, "toolbars/tools/Show Voices"},
        {647958, kColor, "toolbars/tools/All Voices Black"},
        {32819, kColor, "toolbars/tools/System Manager"},
        {32820, kColor, "toolbars/tools/Score Structure"},
        // The hover column names the second copy of the up drawing.
        {32839, kGiven, nullptr, {629, 631, 628, 630, 64782, 64782, 64781, 64783}},
        {647906, kVoice, "toolbars/tools/Voice 2 Overide"},
        {647907, kVoice, "toolbars/tools/Voice 3 Overide"},
        {647908, kVoice, "toolbars/tools/Voice 4 Overide"},
        // Pressed shows the crossed-out drawing.
        {33159, kGiven, nullptr, {573, 573, 572, 574, 572, 572, 572, 574}},
        {33162, kColor, "toolbars/tools/Hidden Objects_hidden"},
        {32853, kColor, "toolbars/tools/Unify Key Time"},
        {63505, kColor, "toolbars/tools/Auto Space"},
        {63506, kColor, "toolbars/tools/Auto Beam"},
        {647965, kColor, "toolbars/tools/NarrowButtonLeft"},
        {647966, kColor, "toolbars/tools/NarrowButtonRight"},

        {57607, kColor, "toolbars/image_editor/Print"},
        {375, kColor, "toolbars/image_editor/Zoom"},
        {32805, kColor, "toolbars/image_editor/Crop Region"},
        {374, kColor, "toolbars/image_editor/Deskew"},
        {371, kColor, "toolbars/image_editor/Select Region"},
        {32771, kColor, "toolbars/image_editor/Invert Color"},
        {365, kColor, "toolbars/image_editor/Delete Page"},
        {373, kColor, "toolbars/image_editor/Free Draw"},
        {372, kColor, "toolbars/image_editor/Line Draw"},
        {33194, kColor, "toolbars/image_editor/Line Width"},
        {33173, kColor, "toolbars/image_editor/Erase"},
        {142, kColor, "toolbars/image_editor/Rotate Left"},
        {143, kColor, "toolbars/image_editor/Rotate Right"},
        {34107, kColor, "toolbars/image_editor/Adjust Gray"},

        {57635, kColor, "toolbars/Cut"},
        {57634, kColor, "toolbars/Copy"},
        {57637, kColor, "toolbars/Paste"},
        {32988, kColorPng, "toolbars/Velocity"},
        {32989, kColorPng, "toolbars/Tempo"},
        {22411, kColorPng, "toolbars/MIDIView"},
        {32924, kColorPng, "toolbars/ShuttleToggle"},
        {22442, kColorPng, "toolbars/RecordNewZUZ"},
        {33176, kColorPng, "toolbars/RecordNewTrack"},

        // Pressed and the dark theme take the white drawing of the tools folder.
        {57643, kGiven, nullptr, {565, 565, 564, 566, 564, 564, 564, 566}},
        {33207, kColor, "toolbars/note_editor/Reposition"},
        {32855, kColor, "toolbars/note_editor/Selector"},
        {32807, kColor, "toolbars/note_editor/Back Page"},
        {32808, kColor, "toolbars/note_editor/Next Page"},
        {33186, kColor, "toolbars/note_editor/Properties"},
        {32834, kColor, "toolbars/note_editor/Insert"},
        {32836, kColor, "toolbars/note_editor/Delete"},
        {32851, kColor, "toolbars/note_editor/Transpose"},
        {16529, kColor, "toolbars/note_editor/Text Edit"},
        {16530, kColor, "toolbars/note_editor/Lyric Edit"},
        {16531, kColor, "toolbars/note_editor/Chord Symbols"},
        {22460, kColorPng, "toolbars/note_editor/DeleteTrack"},

        {33174, kColor, "toolbars/playback/Drum Pattern"},
        {32872, kColor, "toolbars/playback/Playback Console"},
        {32809, kColor, "toolbars/playback/VST Sounds"},
        {33134, kColor, "toolbars/playback/Karaoke"},
        {22464, kColor, "toolbars/playback/Instrument Change"},
        {33133, kColor, "toolbars/playback/View MIDI"},
        {33131, kColor, "toolbars/playback/Piano_Roll"},
        {33132, kColor, "toolbars/playback/Event_List"},

        {33199, kColor, "toolbars/print_preview/ClosePrintPreview"},

        // Ids the icon table does not hold: these commands show no picture.
        {64271, kGiven, nullptr, {878, 878, 879, 880, 879, 879, 879, 880}},
        {64275, kGiven, nullptr, {882, 882, 883, 884, 883, 883, 883, 884}},

        {32935, kColor, "miniconsole/MiniConsole"},
        {1173, kFourState, "miniconsole/play"},
        {1172, kFourState, "miniconsole/stop"},
        {1171, kFourState, "miniconsole/rewind"},

        {647959, kColor, "guch/guch_dot"},
        {647960, kColor, "guch/guch_x"},
        {647961, kColor, "guch/guch_arc"},
        {647962, kColor, "guch/guch_fret"},
        {647963, kColor, "guch/guch_copy"},
        {647964, kColor, "guch/guch_paste"},

        {647967, kFourState, ":icons/midiconsole/arrow"},
        // The dark theme reuses the light hover and disabled drawings.
        {647968, kGiven, nullptr, {20815, 64266, 20814, 64267, 647955, 64266, 647954, 64267}},
        {647970, kFourState, ":icons/midiconsole/btnSettings"},
        {647988, kFourState, ":icons/midiconsole/btnLock"},
        {647971, kFourState, "midiconsole/rewind"},
        {647972, kFourState, "midiconsole/stop"},
        {647973, kFourState, "midiconsole/play"},

        {64703, kColor, "palettes/LastSelected"},
        {64349, kColor, "palettes/openSelector"},
        {41744, kGiven, nullptr, EveryColumn(41744)},
        {41096, kGiven, nullptr, EveryColumn(41096)},

        {16447, kColor, "palettes/Clefs/c01"},
        {16452, kColor, "palettes/Clefs/c05"},
        {16453, kColor, "palettes/Clefs/c06"},
        {16448, kColor, "palettes/Clefs/c02"},
        {16454, kColor, "palettes/Clefs/c07"},
        {16455, kColor, "palettes/Clefs/c08"},
        {16450, kColor, "palettes/Clefs/c03"},
        {16451, kColor, "palettes/Clefs/c11"},
        {16449, kColor, "palettes/Clefs/c12"},
        {16578, kColor, "palettes/Clefs/c13"},

        {16546, kColor, "palettes/Ottavas/c09"},
        {16547, kColor, "palettes/Ottavas/c10"},

        {16479, kColor, "palettes/TimeSignatures/s06"},
        {16474, kColor, "palettes/TimeSignatures/s01"},
        {16475, kColor, "palettes/TimeSignatures/s02"},
        {16476, kColor, "palettes/TimeSignatures/s03"},
        {16477, kColor, "palettes/TimeSignatures/s04"},
        {16478, kColor, "palettes/TimeSignatures/s05"},
        {16480, kColor, "palettes/TimeSignatures/s07"},
        {16481, kColor, "palettes/TimeSignatures/s08"},
        {16497, kColor, "palettes/TimeSignatures/s09"},

        {16490, kColor, "palettes/KeySignatures/s11"},
        {16482, kColor, "palettes/KeySignatures/s10"},
        {16483, kColor, "palettes/KeySignatures/s12"},
        {16484, kColor, "palettes/KeySignatures/s14"},
        {16485, kColor, "palettes/KeySignatures/s16"},
        {16486, kColor, "palettes/KeySignatures/s18"},
        {16487, kColor, "palettes/KeySignatures/s20"},
        {16488, kColor, "palettes/KeySignatures/s22"},
        {16489, kColor, "palettes/KeySignatures/s24"},
        {16491, kColor, "palettes/KeySignatures/s13"},
        {16492, kColor, "palettes/KeySignatures/s15"},
        {16493, kColor, "palettes/KeySignatures/s17"},
        {16494, kColor, "palettes/KeySignatures/s19"},
        {16495, kColor, "palettes/KeySignatures/s21"},
        {16496, kColor, "palettes/KeySignatures/s23"},

        {16456, kColor, "palettes/BarlinesRepeats/b20"},
        {16457, kColor, "palettes/BarlinesRepeats/b01"},
        {16459, kColor, "palettes/BarlinesRepeats/b02"},
        {16460, kColor, "palettes/BarlinesRepeats/b03"},
        {16461, kColor, "palettes/BarlinesRepeats/b04"},
        {16458, kColor, "palettes/BarlinesRepeats/b05"},
        {16468, kColor, "palettes/BarlinesRepeats/b06"},
        {16469, kColor, "palettes/BarlinesRepeats/b07"},
        {16473, kColor, "palettes/BarlinesRepeats/b08"},
        {16467, kColor, "palettes/BarlinesRepeats/b16"},
        {16465, kColor, "palettes/BarlinesRepeats/b09"},
        {16463, kColor, "palettes/BarlinesRepeats/b10"},
        {16470, kColor, "palettes/BarlinesRepeats/b11"},
        {16462, kColor, "palettes/BarlinesRepeats/b12"},
        {16464, kColor, "palettes/BarlinesRepeats/b13"},
        {16559, kColor, "palettes/BarlinesRepeats/b14"},
        {16560, kColor, "palettes/BarlinesRepeats/b15"},
        {16466, kColor, "palettes/BarlinesRepeats/b17"},
        {16471, kColor, "palettes/BarlinesRepeats/b18"},
        {16472, kColor, "palettes/BarlinesRepeats/b19"},

        {16403, kColor, "palettes/Notes/nuta04"},
        {16400, kColor, "palettes/Notes/nuta01"},
        {16401, kColor, "palettes/Notes/nuta02"},
        {16402, kColor, "palettes/Notes/nuta03"},
        {16404, kColor, "palettes/Notes/nuta05"},
        {16405, kColor, "palettes/Notes/nuta06"},
        {16406, kColor, "palettes/Notes/nuta07"},
        {16407, kColor, "palettes/Notes/nuta09"},
        {16408, kColor, "palettes/Notes/nuta10"},
        {16409, kColor, "palettes/Notes/nuta11"},
        {16410, kColor, "palettes/Notes/nuta12"},
        {16412, kColor, "palettes/Notes/nuta13"},
        {16411, kColor, "palettes/Notes/nuta14"},
        {16413, kColor, "palettes/Notes/nuta15"},
        {16574, kColor, "palettes/Notes/acciaccatura"},
        {16575, kColor, "palettes/Notes/appoggiatura"},
        {16432, kColor, "palettes/Notes/nuta16"},
        {16433, kColor, "palettes/Notes/nuta17"},
        {16415, kColor, "palettes/Notes/nuta19"},
        {16414, kColor, "palettes/Notes/nuta18"},
        {16421, kColor, "palettes/Notes/nuta25"},

        {16425, kColor, "palettes/Rests/r05"},
        {16431, kColor, "palettes/Rests/r01"},
        {16422, kColor, "palettes/Rests/r02"},
        {16423, kColor, "palettes/Rests/r03"},
        {16424, kColor, "palettes/Rests/r04"},
        {16426, kColor, "palettes/Rests/r06"},
        {16427, kColor, "palettes/Rests/r07"},
        {16428, kColor, "palettes/Rests/r08"},
        {16429, kColor, "palettes/Rests/r09"},
        {16430, kColor, "palettes/Rests/r10"},

        {16499, kColor, "palettes/Tuplets/rytm02"},
        {16498, kColor, "palettes/Tuplets/rytm01"},
        {16500, kColor, "palettes/Tuplets/rytm03"},
        {16501, kColor, "palettes/Tuplets/rytm04"},
        {16502, kColor, "palettes/Tuplets/rytm05"},
        {16561, kColor, "palettes/Tuplets/rytm07"},
        {16503, kColor, "palettes/Tuplets/rytm08"},

        {16416, kColor, "palettes/Accidentals/nuta20"},
        {16417, kColor, "palettes/Accidentals/nuta21"},
        {16418, kColor, "palettes/Accidentals/nuta22"},
        {16419, kColor, "palettes/Accidentals/nuta23"},
        {16420, kColor, "palettes/Accidentals/nuta24"},

        {16436, kColor, "palettes/Articulations/n01"},
        {16548, kColor, "palettes/Articulations/n02"},
        {16439, kColor, "palettes/Articulations/n03"},
        {16434, kColor, "palettes/Articulations/n04"},
        {16435, kColor, "palettes/Articulations/n05"},
        {16437, kColor, "palettes/Articulations/n06"},
        {16438, kColor, "palettes/Articulations/n07"},
        {16440, kColor, "palettes/Articulations/n08"},
        {16441, kColor, "palettes/Articulations/n12"},
        {16442, kColor, "palettes/Articulations/n13"},
        {16443, kColor, "palettes/Articulations/n14"},
        {16444, kColor, "palettes/Articulations/n16"},
        {16445, kColor, "palettes/Articulations/n17"},
        {16446, kColor, "palettes/Articulations/n18"},
        {16564, kColor, "palettes/Articulations/n22"},
        {16565, kColor, "palettes/Articulations/n23"},
        {16566, kColor, "palettes/Articulations/n24"},
        {16567, kColor, "palettes/Articulations/n25"},
        {16556, kColor, "palettes/Articulations/n19"},
        {16557, kColor, "palettes/Articulations/n20"},

        {16563, kColor, "palettes/Expressions/n21"},
        {16534, kColor, "palettes/Expressions/tt28"},
        {16535, kColor, "palettes/Expressions/tt37"},
        {16532, kColor, "palettes/Expressions/tt35"},
        {16533, kColor, "palettes/Expressions/tt33"},
        {16549, kColor, "palettes/Expressions/tt29"},
        {16550, kColor, "palettes/Expressions/tt30"},

        {16528, kColor, "palettes/Tempo/t12"},
        {16522, kColor, "palettes/Tempo/t05"},
        {16518, kColor, "palettes/Tempo/t01"},
        {16519, kColor, "palettes/Tempo/t02"},
        {16520, kColor, "palettes/Tempo/t03"},
        {16521, kColor, "palettes/Tempo/t04"},
        {16523, kColor, "palettes/Tempo/t06"},
        {16524, kColor, "palettes/Tempo/t07"},
        {16525, kColor, "palettes/Tempo/t08"},
        {16562, kColor, "palettes/Tempo/t13"},
        {16527, kColor, "palettes/Tempo/t10"},
        {16552, kColor, "palettes/Tempo/t11"},
        {16526, kColor, "palettes/Tempo/t09"},

        {16504, kColor, "palettes/Dynamics/d16"},
        {16505, kColor, "palettes/Dynamics/d17"},
        {16506, kColor, "palettes/Dynamics/d01"},
        {16507, kColor, "palettes/Dynamics/d02"},
        {16513, kColor, "palettes/Dynamics/d10"},
        {16555, kColor, "palettes/Dynamics/d13"},
        {16515, kColor, "palettes/Dynamics/d12"},
        {16514, kColor, "palettes/Dynamics/d11"},
        {16512, kColor, "palettes/Dynamics/d09"},
        {16558, kColor, "palettes/Dynamics/d08"},
        {16511, kColor, "palettes/Dynamics/d07"},
        {16510, kColor, "palettes/Dynamics/d06"},
        {16509, kColor, "palettes/Dynamics/d05"},
        {16508, kColor, "palettes/Dynamics/d04"},
        {16554, kColor, "palettes/Dynamics/d03"},
        {16516, kColor, "palettes/Dynamics/d14"},
        {16517, kColor, "palettes/Dynamics/d15"},

        {16529, kColor, "palettes/TextTools/tt01"},
        {16530, kColor, "palettes/TextTools/tt02"},
        {16531, kColor, "palettes/TextTools/tt31"},
        {32957, kColor, "palettes/TextTools/tt32"},
        {16577, kColor, "palettes/TextTools/Rehearsal_Mark"},
        {16536, kColor, "palettes/TextTools/tt04"},
        {16537, kColor, "palettes/TextTools/tt06"},
        {16538, kColor, "palettes/TextTools/tt08"},
        {16539, kColor, "palettes/TextTools/tt10"},
        {16540, kColor, "palettes/TextTools/tt12"},
        {16541, kColor, "palettes/TextTools/tt16"},
        {16542, kColor, "palettes/TextTools/tt19"},
        {16543, kColor, "palettes/TextTools/tt21"},
        {16544, kColor, "palettes/TextTools/tt23"},
        {16545, kColor, "palettes/TextTools/tt26"},
        {16551, kColor, "palettes/TextTools/tt34"},

        {906, kPageView, "statusbar/NewPage"},
        {904, kPageView, "statusbar/Horizontal"},
        {905, kPageView, "statusbar/Vertical"},
        {903, kPageView, "statusbar/FacingDouble"},
        {902, kPageView, "statusbar/Long"},

        {63529, kColor, "task_window/Task_OpenRecent"},
        {32867, kColor, "task_window/Task_Scan"},
        {32914, kColor, "task_window/Task_BrowseFiles"},
        {32863, kColor, "task_window/Task_Recog"},
        {63528, kColor, "task_window/Task_ImageEdit"},
        {57600, kColor, "task_window/Task_New"},
        {648007, kColor, "task_window/Task_Help"},
        {63530, kColor, "task_window/Task_ImportMidiFile"},
    };
    return sources;
}

// Palette tools that the palette pages list a second time (the sharp a third
// time), with the row of their first listing.
const std::vector<int>& RepeatedPaletteTools()
{
    static const std::vector<int> tools = {16403, 16410, 16415, 16416, 16416, 16418, 16420, 16425, 16432,
                                           16441, 16443, 16447, 16467, 16479, 16490, 16499, 16513, 16522,
                                           16527, 16536, 16546};
    return tools;
}

// The keys of the wide pictures, in list order; the four keys listed twice
// keep their first entry.
const std::vector<int>& WideKeys()
{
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
    static const std::map<std::string, int> ids = [] {
        std::map<std::string, int> built;
        for (const auto& [nId, path] : GetBitmapResourceTables().iconPaths)
            built.emplace(path, nId);
        return built;
    }();
    return ids;
}

// 0 for a drawing the icon table lacks, so that the button shows nothing.
int IconId(const std::string& strBase, const char* lpszSuffix)
{
    const std::string path = (strBase[0] == ':' ? strBase : ":/icons/" + strBase) + lpszSuffix;
    const auto it = IconIdsByPath().find(path);
    return it == IconIdsByPath().end() ? 0 : it->second;
}

CommandIconRow ColorSetRow(const std::string& strBase, const char* lpszExtension)
{
    const std::string strExtension = std::string(".") + lpszExtension;
    const int nColor = IconId(strBase, ("_color" + strExtension).c_str());
    const int nWhite = IconId(strBase, ("_white" + strExtension).c_str());
    const int nGrey = IconId(strBase, ("_grey" + strExtension).c_str());
    return {nColor, nColor, nWhite, nGrey, nWhite, nWhite, nWhite, nGrey};
}

CommandIconRow BuildRow(const IconRowSource& source)
{
    const std::string strBase = source.lpszBase != nullptr ? source.lpszBase : "";
    switch (source.kind) {
    case IconRowKind::ColorSet:
        return ColorSetRow(strBase, "svg");
    case IconRowKind::ColorSetPng:
        return ColorSetRow(strBase, "png");
    case IconRowKind::FourState: {
        const std::string strDark = strBase + "DM";
        return {IconId(strBase, "_up.svg"),  IconId(strBase, "_over.svg"), IconId(strBase, "_down.svg"),
                IconId(strBase, "_grey.svg"), IconId(strDark, "_up.svg"),  IconId(strDark, "_over.svg"),
                IconId(strDark, "_down.svg"), IconId(strDark, "_grey.svg")};
    }
    case IconRowKind::Voice: {
        const int nUpLight = IconId(strBase, "_up_over_LM.svg");
        const int nUpDark = IconId(strBase, "_up_over_DM.svg");
        return {nUpLight, nUpLight, IconId(strBase, "_down_LM.svg"), IconId(strBase, "_grey_LM.svg"),
                nUpDark,  nUpDark,  IconId(strBase, "_down_DM.svg"), IconId(strBase, "_grey_DM.svg")};
    }
    case IconRowKind::PageView: {
        const int nUpDark = IconId(strBase, "_up_over.svg");
        return {IconId(strBase, "_up.png"),   IconId(strBase, "_over.png"), IconId(strBase, "_down.png"),
                IconId(strBase, "_grey.png"), nUpDark, nUpDark, nUpDark, IconId(strBase, "_grey.svg")};
    }
    case IconRowKind::Given:
        break;
    }
    return source.ids;
}

const IconRowSource& FirstSourceOf(int nKey)
{
    const std::vector<IconRowSource>& sources = MainRowSources();
    return *std::find_if(sources.begin(), sources.end(),
                         [nKey](const IconRowSource& source) { return source.nKey == nKey; });
}

} // namespace

const std::multimap<int, CommandIconRow>& GetCommandIconTable()
{
    static const std::multimap<int, CommandIconRow> table = [] {
        std::multimap<int, CommandIconRow> built;
        for (const IconRowSource& source : MainRowSources())
            built.emplace(source.nKey, BuildRow(source));
        for (int nTool : RepeatedPaletteTools())
            built.emplace(nTool, BuildRow(FirstSourceOf(nTool)));
        return built;
    }();
    return table;
}

const std::map<int, CommandIconRow>& GetWideCommandIconTable()
{
    static const std::map<int, CommandIconRow> table = [] {
        std::map<int, CommandIconRow> built;
        for (int nKey : WideKeys()) {
            if (!built.contains(nKey))
                built.emplace(nKey, ColorSetRow(std::string(FirstSourceOf(nKey).lpszBase) + "_ls", "svg"));
        }
        return built;
    }();
    return table;
}

int LookUpCommandIcon(const CTheme& /*theme*/, int nKey, int nColumn, int nVariant, bool bWide)
{
    if (bWide) {
        const std::map<int, CommandIconRow>& wide = GetWideCommandIconTable();
        if (const auto it = wide.find(nKey); it != wide.end())
            return it->second.at(nColumn);
    }
    const std::multimap<int, CommandIconRow>& table = GetCommandIconTable();
    const auto [first, last] = table.equal_range(nKey);
    const int nCount = static_cast<int>(std::distance(first, last));
    if (nCount == 0)
        return 0;
    // A negative variant would step before the key's rows: it means the first.
    return std::next(first, std::clamp(nVariant, 0, nCount - 1))->second.at(nColumn);
}

} // namespace tv
