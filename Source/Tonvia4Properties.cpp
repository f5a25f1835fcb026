// The program's settings: the visible set with its pages in the settings
// dialog, and the internal set that other parts of the program keep there.
#include "Tonvia4.h"

#include "ImageEditor/RecognitionDlg.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/Rect.h"
#include "Recognition/RecogList.h"
#include "Resources/MidiNames.h"
#include "Resources/ResourceIds.h"
#include "Resources/StartupTables.h"
#include "Resources/StringTable.h"
#include "Score/NewRirSettings.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiPart.h"
#include "MIDI/NativeSounds/SoundFontSlots.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/InstrumentTemplateSet.h"
#include "Score/NoteChunk.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScorePage.h"
#include "Score/ToolPaletteState.h"
#include "Score/View/ScrollZoomView.h"
#include "Score/View/Tonvia4View.h"
#include "Settings/PropertyGrid.h"
#include "Settings/PropertySet.h"
#include "Tonvia4Doc.h"

#include <QCoreApplication>

#include <iterator>
#include <memory>
#include <utility>

namespace tv {
namespace {

constexpr UINT PROPERTY_SELECT_SCANNER_BUTTON = 217;
// The sixteen dynamics codes take ids 1031 to 1046, code n at 1031 + n. 1030 and 1047 belong to
// internal settings, so the run cannot grow in either direction without a clash.
constexpr UINT PROPERTY_FIRST_DYNAMICS_VELOCITY = 1031;
constexpr int DYNAMICS_CODES = 16;
// Channel n, counted from 0, has the id 1284 + n, so sixteen channels fill 1284 to 1299.
constexpr UINT PROPERTY_FIRST_CHANNEL_COLOR = 1284;
// The default instrument of each staff of new scores, by staves per system:
// one row per count, its first id and the defaults (indexes into the
// built-in instrument list).
struct tagInstrumentDefaultsRow {
    // Staff i of the row has the id nFirstId + i. A row with four defaults therefore claims four
    // consecutive ids, which must be free.
    UINT nFirstId;
    std::vector<int> defaults;
};

// Translates in the context CTonvia4App, which must match the context given to QT_TRANSLATE_NOOP
// where the text is written. That macro leaves the text as it is and only marks it for Qt's
// extraction tool; the lookup is made here and yields the source text when there is no
// translation.
CString AppText(const char* lpszText)
{
    return CString(QCoreApplication::translate("CTonvia4App", lpszText));
}

// The internal set's numbers and switches, in declaration order.
enum class SettingKind { settingBool, settingInt, settingDword };
// One row of the table that RegisterMoreProperties turns into declarations. A new row needs no
// other code as long as its kind is one of the three.
struct tagInternalSetting {
    UINT nId;
    SettingKind kind;
    // One int serves the three kinds: a switch is on for any value but 0, a number is taken as it
    // is, and a DWORD is cast, so 0x196 arrives as 406.
    int nDefault;
    bool bLoad;
};

constexpr SettingKind B = SettingKind::settingBool;
constexpr SettingKind I = SettingKind::settingInt;
constexpr SettingKind D = SettingKind::settingDword;
constexpr bool NOT_LOADED = false;

// Every internal number and switch but the staff-finding switch 531, whose
// default is read from the visible set.
constexpr tagInternalSetting INTERNAL_SETTINGS[] = {
    {PROPERTY_RECOGNITION_COUNT, I, 0, true}, {145, I, 0, true}, {PROPERTY_LAUNCH_COUNTER, I, 0, true}, {160, D, 1, true},
    {PROPERTY_OPEN_FILE_TYPE, I, 0, true}, {178, D, 0, true}, {96, B, 1, true},
    {PROPERTY_NEW_SCORE_SYSTEM_TYPE, I, 0, true}, {PROPERTY_NEW_SCORE_STAVES, I, 2, true},
    {PROPERTY_NEW_SCORE_LINES, I, 3, true}, {PROPERTY_NEW_SCORE_BARS_PER_LINE, I, 4, true},
    {PROPERTY_NEW_SCORE_LINE_SPACING, I, 317, true}, {PROPERTY_NEW_SCORE_STAFF_SPACING, I, 400, true},
    {PROPERTY_NEW_SCORE_SYSTEM_SPACING, I, 50, true},
    {193, I, 0, true}, {194, I, 1, true}, {195, I, 1, true}, {197, D, 0, true}, {196, D, 0xCC0020, true},
    {PROPERTY_SCANNING_FLAGS, D, 0x196, true},
    {209, I, 300, true}, {210, I, -25, true}, {213, I, 0, true}, {214, B, 1, true}, {PROPERTY_SELECT_SCANNER_FIRST, B, 1, true},
    {PROPERTY_SCAN_BIT_DEPTH, I, 8, true},
    {513, I, 6, NOT_LOADED}, {525, I, 1, NOT_LOADED}, {SETTING_OCR_DICTIONARY, I, 0, NOT_LOADED},
    {8359, I, 0, NOT_LOADED},
    {515, B, 1, NOT_LOADED}, {516, B, 0, NOT_LOADED}, {534, B, 0, NOT_LOADED}, {8391, B, 0, NOT_LOADED},
    {535, B, 0, NOT_LOADED},
    {544, B, 0, true}, {545, B, 1, true}, {82, B, 1, true},
    {517, B, 1, NOT_LOADED}, {533, B, 1, NOT_LOADED}, {547, B, 0, NOT_LOADED}, {522, B, 0, NOT_LOADED},
    {519, B, 0, true}, {520, B, 0, NOT_LOADED}, {523, B, 0, NOT_LOADED}, {524, I, 0, NOT_LOADED},
    {529, B, 0, NOT_LOADED},
    {1027, I, 25, true}, {1047, I, 100, true}, {1048, I, 150, true}, {1049, I, 100, true}, {1050, I, 35, true},
    {1030, I, 8, true}, {1051, I, 100, true}, {1052, I, 50, true},
    {1053, I, 60, true}, {1054, I, 70, true}, {1055, I, 80, true}, {1056, I, 90, true}, {1057, I, 120, true},
    {1058, I, 110, true}, {1059, I, 180, true}, {1060, I, 210, true},
    {1067, I, 0, true}, {1062, I, 32, true}, {1068, I, 50, true}, {1064, I, 30, true}, {1065, I, 15, true},
    {1066, I, 50, true},
    {1280, I, 100, true}, {1281, I, 100, true}, {PROPERTY_MIDI_TIME_FORMAT, I, 0, true},
    {PROPERTY_MIDI_VELOCITY_FORMAT, I, 1, true},
    {1429, B, 1, true}, {1430, B, 0, true}, {1431, B, 1, true}, {1432, B, 1, true}, {1433, B, 1, true},
    {1434, I, 42, true}, {1435, I, 42, true}, {1436, I, 120, true}, {1437, I, 90, true}, {1438, I, 0, true},
    {1439, I, 9, true}, {1440, B, 0, true}, {1441, I, 2, true}, {1444, B, 0, true},
    {784, I, 6, true}, {785, I, 1, true}, {786, I, 2, true}, {787, I, 0, true}, {788, I, 0, true},
    {789, I, 0, true},
    {1536, I, 0, true}, {PROPERTY_LAST_AUTOSAVE_NUMBER, I, 0, true},
    {1809, B, 1, true}, {8345, B, 1, true}, {8347, B, 1, true}, {8348, B, 1, true}, {8350, B, 0, true},
    {8376, I, 0, true}, {8360, B, 1, true}, {8362, B, 0, true}, {8365, B, 1, true},
    {1825, B, 0, true}, {1827, B, 1, true},
    {CNoteBaseChunk::PROPERTY_SOUND_TONE, B, 1, true},
};

// Strings and byte strings that start empty.
constexpr UINT INTERNAL_EMPTY_STRINGS[] = {PROPERTY_INSTRUMENT_NAME_FILE, 8344, 8389, 8390, PROPERTY_LAST_FILE};
constexpr UINT INTERNAL_EMPTY_BINARIES[] = {PROPERTY_MAIN_WINDOW_GEOMETRY, 8361, 8378};
// The VST plug-in lists, empty until the plug-in host supplies their
// defaults.
constexpr UINT PLAYBACK_STRINGS[] = {1824, 8374};

// Only declares: each control call adds a setting with its default, and nothing is read or applied
// here. The group numbers are row counts; the six score-editing rows, for example, are two choices
// and four switches.
void DeclareUserInterfacePage(IPropertiesOwner& owner)
{
    CPropertyGrid grid(owner, IDS_PAGE_USER_INTERFACE, true);
    grid.Group(IDS_PAGE_PLAYBACK, 2);
    grid.Check(83, false, IDS_KEEP_PLAYBACK_CONSOLE_OPEN);
    grid.Check(8366, false, CString());
    grid.Group(IDS_SCORE_EDITING_GROUP, 6);
    // Index 1, Vertical, is the default. The texts come partly from Qt's translations and partly
    // from the string table, but the setting holds only the position in the list, so the order of
    // the four must stay.
    grid.Choice(PROPERTY_LAYOUT_MODE, 1, CString(),
                {AppText(QT_TRANSLATE_NOOP("CTonvia4App", "Horizontal")),
                 AppText(QT_TRANSLATE_NOOP("CTonvia4App", "Vertical")), LoadStringResource(IDS_FACING_PAGES),
                 LoadStringResource(IDS_LONG_VIEW)});
    grid.Choice(CTonvia4View::PROPERTY_VIEW_PANES, 0, CString(),
                {AppText(QT_TRANSLATE_NOOP("CTonvia4App", "View TIFF and ZUZ")),
                 AppText(QT_TRANSLATE_NOOP("CTonvia4App", "View TIFF only")),
                 AppText(QT_TRANSLATE_NOOP("CTonvia4App", "View ZUZ only"))});
    grid.Check(65, false, IDS_SHOW_ACTIVE_STAFF);
    grid.Check(66, false, IDS_SHOW_MARGINS);
    grid.Check(73, true, IDS_ALWAYS_USE_OVERLAY);
    // Off: the main frame shows the palette selector.
    grid.Check(8377, false, CString());
    grid.Group(IDS_STARTING_PROGRAM, 2);
    grid.Check(PROPERTY_SHOW_TASK_WINDOW, true, IDS_SHOW_TASK_WINDOW_ON_START);
    grid.Check(PROPERTY_WRITE_PROGRAM_PATH, true,
               AppText(QT_TRANSLATE_NOOP("CTonvia4App", "Let notation programs find Tonvia 64")));
    grid.Group(IDS_RECOGNITION_GROUP, 5);
    grid.Check(8249, true, IDS_SHOW_SUMMARY_AFTER_RECOGNITION);
    grid.Check(8250, true, IDS_SHOW_SAVE_AS_AFTER_RECOGNITION);
    grid.Check(530, true, IDS_LAUNCH_IMAGE_EDITOR_AFTER_RECOGNITION);
    // RegisterMoreProperties reads this switch for the start value of SETTING_NONSTANDARD_STAVES,
    // so this page has to be declared before the internal set.
    grid.Check(SETTING_NONSTANDARD_STAVES_DEFAULT, false, CString());
    grid.Check(532, false, IDS_CHORD_NAMES_ONLY);
}

void DeclarePageTypePage(IPropertiesOwner& owner)
{
    CPropertyGrid grid(owner, IDS_PAGE_TYPE_AND_PRINTING, true);
    grid.Group(IDS_PAGE_TYPE_DEFAULTS, 2);
    grid.Choice(PROPERTY_DEFAULT_PAPER, 0, IDS_DEFAULT_PAGE_TYPE,
                {IDS_PAGE_TYPE_LETTER, IDS_PAGE_TYPE_A4, IDS_PAGE_TYPE_LEGAL});
    grid.Choice(PROPERTY_DEFAULT_ORIENTATION, 0, IDS_DEFAULT_PAGE_ORIENTATION, {IDS_PORTRAIT, IDS_LANDSCAPE});
    grid.Group(IDS_PRINTING_AND_MUSICXML, 1);
    grid.Check(PROPERTY_CENTER_MUSIC_ON_PAGE, true, IDS_CENTER_MUSIC_ON_PAGE);
}

void DeclareUnitsPage(IPropertiesOwner& owner)
{
    CPropertyGrid grid(owner, IDS_PAGE_UNITS_AND_ZOOM, true);
    grid.Group(IDS_DISPLAY_UNITS, 1);
    grid.Choice(PROPERTY_PAGE_UNITS, 0, IDS_PAGE_UNITS_LABEL, {IDS_PAGE_UNIT_INCHES, IDS_PAGE_UNIT_CM});
    grid.Group(IDS_ZOOM_CALIBRATION, 4);
    // Starts at 4.3 and takes values from 0.0 to 100.0. The group reserves four rows though this
    // is its one control.
    grid.DoubleField(CScrollZoomView::PROPERTY_ZOOM_CALIBRATION, 4.3, IDS_ZOOM_CALIBRATION_HELP, 3, 0.0, 100.0);
}

void DeclareTabulaturePage(IPropertiesOwner& owner)
{
    CPropertyGrid grid(owner, IDS_PAGE_TABULATURE, true);
    grid.Group(IDS_PAGE_TABULATURE, 2);
    grid.Check(CPaintContext::PROPERTY_PRINT_NOTE_VALUES, true, IDS_PRINT_NOTE_VALUES);
    grid.SpinField(70, 4, IDS_TAB_NUMBER_TIMER, 0, 60);
}

// Declares a table of screen colours and, in a group of its own, the switch for printing colours.
// The table order sets the place on the page, so the ids jump: 1569 and 1570 stand between 1558
// and 1559.
void DeclareColourPage(IPropertiesOwner& owner)
{
    // Left column top to bottom, then the right column.
    static constexpr struct {
        UINT nId;
        DWORD dwDefault;
        UINT nLabelId;
    } SCORE_COLORS[] = {
        {1552, 0x000000, IDS_COLOR_DEFAULT},        {1553, 0xCCFFFF, IDS_COLOR_ERROR},
        {1554, 0x000000, IDS_COLOR_VOICE_1},        {1555, 0x0000CC, IDS_COLOR_VOICE_2},
        {1556, 0x00CC00, IDS_COLOR_VOICE_3},        {1557, 0xCC0000, IDS_COLOR_VOICE_4},
        {1558, 0x999999, IDS_COLOR_HIDDEN_SYMBOL},  {1569, 0x86C888, IDS_COLOR_MARGINS},
        {1570, 0xA44142, IDS_COLOR_SLURS},          {1559, 0x999999, IDS_COLOR_HIDDEN_VOICE_1},
        {1560, 0x9999FF, IDS_COLOR_HIDDEN_VOICE_2}, {1562, 0x99FF99, IDS_COLOR_HIDDEN_VOICE_3},
        {1563, 0xFF9999, IDS_COLOR_HIDDEN_VOICE_4}, {1564, 0x0BADBF, IDS_COLOR_SELECTED},
        {1568, 0xF9EDD7, IDS_COLOR_SELECTED_MEASURE}, {1565, 0x6DA4F4, IDS_COLOR_HIGHLIGHTED},
        {1567, 0x0AD500, IDS_COLOR_HIGHLIGHTED_EVENT}, {1566, 0xFFFFFF, IDS_COLOR_ZUZ_BACKGROUND},
        {1561, 0xC0FFFF, IDS_COLOR_IMAGE_BACKGROUND},
    };
    CPropertyGrid grid(owner, IDS_PAGE_COLOR_SETTINGS, true);
    grid.Group(IDS_SCORE_COLORS, static_cast<int>(std::size(SCORE_COLORS)));
    for (const auto& color : SCORE_COLORS)
        grid.Colour(color.nId, color.dwDefault, color.nLabelId);
    grid.Group(IDS_PRINTING, 1);
    grid.Check(1539, false, IDS_PRINT_COLORS);
}

// Declares the default instruments and the channel colours. The instrument part is laid out by
// hand, since up to four combos share one grid row: it takes positions from the grid, but declares
// settings and adds controls on the owner directly.
void DeclareMidiPage(IPropertiesOwner& owner)
{
    // The numbers are positions in the list that FillInstrumentNames builds, so a change in the
    // built-in order changes the instruments meant here.
    static const tagInstrumentDefaultsRow INSTRUMENT_DEFAULTS[] = {
        {PROPERTY_RECOGNISED_SOLO_TEMPLATE, {9}},
        {PROPERTY_RECOGNISED_DUO_TEMPLATES, {0, 1}},
        {PROPERTY_RECOGNISED_TRIO_TEMPLATES, {24, 0, 1}},
        {PROPERTY_RECOGNISED_QUARTET_TEMPLATES, {66, 67, 0, 1}},
    };
    static constexpr DWORD CHANNEL_COLORS[] = {
        0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x0080FF,
        0x808080, 0x000080, 0x008000, 0x800000, 0x808000, 0x800080, 0x008080, 0xC0C0C0,
    };
    // Column i starts at 150 + 120 * i, which gives 150, 270, 390 and 510. Column heads and combos
    // are 110 wide, leaving a gap of 10 before the next column.
    static constexpr int COLUMN_LEFT = 150;
    static constexpr int COLUMN_WIDTH = 120;
    CPropertyGrid grid(owner, IDS_PAGE_MIDI, true);
    std::vector<CString> instruments;
    FillInstrumentNames(instruments);
    // Six rows: the heading, the column heads and one for each of the four staff counts.
    grid.Group(IDS_MIDI_INSTRUMENT_DEFAULTS, 6);
    // The heading and the column heads stand with the first combo: a
    // control needs an item to stand on the page.
    const int nHeadTop = grid.GetRowTop();
    grid.NextRow();
    const int nColumnTop = grid.GetRowTop();
    grid.NextRow();
    // Counts the finished rows, so it is one less than the number of staves: 0 while the solo row
    // is built, 3 for the quartet.
    int nStaves = 0;
    for (const tagInstrumentDefaultsRow& row : INSTRUMENT_DEFAULTS) {
        for (size_t i = 0; i < row.defaults.size(); ++i) {
            // The setting is declared first, and the labels and the combo added after it stand
            // with it. For the third staff of the trio row i is 2: the id is the first one plus 2,
            // the default 1 and the left edge 390.
            owner.DeclareInt(row.nFirstId + static_cast<UINT>(i), true, row.defaults[i]);
            const int nLeft = COLUMN_LEFT + static_cast<int>(i) * COLUMN_WIDTH;
            if (nStaves == 0 && i == 0) {
                owner.AddLabel(IDS_STAVES_PER_SYSTEM, CRect(CPropertyGrid::LABEL_LEFT, nHeadTop, 400, nHeadTop + 20),
                               0, 0, 0);
                // Four heads fit the longest row, the quartet. IDS_TOP_STAFF and the three ids
                // after it must be consecutive, in column order.
                for (UINT nColumn = 0; nColumn < 4; ++nColumn) {
                    const int nColumnLeft = COLUMN_LEFT + static_cast<int>(nColumn) * COLUMN_WIDTH;
                    owner.AddLabel(IDS_TOP_STAFF + nColumn,
                                   CRect(nColumnLeft, nColumnTop, nColumnLeft + COLUMN_WIDTH - 10, nColumnTop + 20), 0,
                                   0, 0);
                }
            }
            // Only the first combo of a row brings the row's label, whose id is likewise counted
            // up from IDS_PARTS_PER_SYSTEM_1.
            if (i == 0)
                owner.AddLabel(IDS_PARTS_PER_SYSTEM_1 + static_cast<UINT>(nStaves),
                               CRect(CPropertyGrid::LABEL_LEFT, grid.GetRowTop(), COLUMN_LEFT - 10,
                                     grid.GetRowTop() + 20),
                               0, 0, 0);
            owner.AddCombo(instruments, grid.ControlRect(nLeft, COLUMN_WIDTH - 10), 1, 0);
        }
        ++nStaves;
        grid.NextRow();
    }
    grid.Group(IDS_CHANNEL_COLORS, static_cast<int>(std::size(CHANNEL_COLORS)));
    for (UINT nChannel = 0; nChannel < std::size(CHANNEL_COLORS); ++nChannel) {
        CString strLabel;
        // The label counts channels from 1, the ids from 0: the last pass has nChannel 15, shows
        // 16 and declares id 1299. The resource text is a format string and must take one unsigned
        // number.
        strLabel.Format(LoadFormatStringResource(IDS_CHANNEL_NUMBER), nChannel + 1);
        grid.Colour(PROPERTY_FIRST_CHANNEL_COLOR + nChannel, CHANNEL_COLORS[nChannel], strLabel);
    }
}

void DeclareKaraokePage(IPropertiesOwner& owner)
{
    CPropertyGrid grid(owner, IDS_PAGE_KARAOKE, true);
    // Each light-theme colour with its dark-theme partner's swatch beside it.
    grid.Group(IDS_KARAOKE_COLORS, 3);
    grid.Colour(PROPERTY_KARAOKE_BACKGROUND_LIGHT, 0xFFFFFF, IDS_KARAOKE_BACKGROUND);
    // The swatch shares the row of the colour before it, so six settings need only the three rows
    // reserved above.
    grid.Swatch(PROPERTY_KARAOKE_BACKGROUND_DARK, 0x000000);
    grid.Colour(PROPERTY_KARAOKE_CURRENT_LYRIC_LIGHT, 0x8000FF, IDS_KARAOKE_CURRENT_LYRIC);
    grid.Swatch(PROPERTY_KARAOKE_CURRENT_LYRIC_DARK, 0x00FFFF);
    grid.Colour(PROPERTY_KARAOKE_LYRIC_TEXT_LIGHT, 0x800040, IDS_KARAOKE_LYRIC_TEXT);
    grid.Swatch(PROPERTY_KARAOKE_LYRIC_TEXT_DARK, 0xFFFFFF);
    // Five rows for four settings: the radio takes one for each of its two texts.
    grid.Group(IDS_KARAOKE_OPTIONS, 5);
    grid.Check(1448, false, IDS_SHOW_DASHES_AND_UNDERLINES);
    grid.Radio(1449, 0, {IDS_SCROLL_LYRICS, IDS_SCROLL_BALL});
    grid.Choice(1451, 0, IDS_BALL_FREQUENCY, {IDS_BALL_QUARTER, IDS_BALL_EIGHTH, IDS_BALL_SIXTEENTH});
    grid.Choice(1452, 2, IDS_TEXT_SIZE,
                {IDS_TEXT_SMALLEST, IDS_TEXT_SMALLER, IDS_TEXT_MEDIUM, IDS_TEXT_LARGER, IDS_TEXT_LARGEST});
}

void DeclareAutosavePage(IPropertiesOwner& owner)
{
    CPropertyGrid grid(owner, IDS_PAGE_AUTOSAVE, true);
    grid.Group(IDS_SAVE_RULE, 4);
    // The first two choices have the same words, so only the index, 0 or 1, tells them apart. The
    // limits in minutes and in edits are settings of their own, each from 1 to 100.
    grid.Radio(PROPERTY_AUTOSAVE_RULE, 0, {IDS_SAVE_EVERY, IDS_SAVE_EVERY, IDS_SAVE_WHAT_IS_FIRST, IDS_SAVE_NEVER});
    grid.SpinField(PROPERTY_AUTOSAVE_MINUTES, 5, IDS_SAVE_MINUTES, 1, 100);
    grid.SpinField(PROPERTY_AUTOSAVE_EDITS, 30, IDS_SAVE_ACTIONS, 1, 100);
}

void DeclareNotificationsPage(IPropertiesOwner& owner)
{
    CPropertyGrid grid(owner, IDS_PAGE_NOTIFICATIONS, true);
    grid.Group(IDS_SYSTEM_MANAGER_AND_LINKING, 3);
    grid.ChoiceUnderLabel(769, 0, IDS_PREV_NEXT_BUTTON, {IDS_ASK_FOR_APPLYING_CHANGES, IDS_APPLY_CHANGES, IDS_DISCARD_CHANGES});
    grid.Check(770, true, IDS_WARN_DATA_LOSS);
    grid.Hidden(539, true);
    grid.Group(IDS_SCORE_EDITING_NOTIFICATIONS, 3);
    grid.Check(80, true, IDS_SHOW_PASTE_OPTIONS);
    grid.Check(1061, true, IDS_NOTIFY_HIDDEN_SYMBOLS);
    grid.Check(1063, true, IDS_NOTIFY_STAFF_PROPERTIES);
    grid.Group(IDS_MIDI_WRITING, 2);
    grid.Choice(PROPERTY_MIDI_ARTICULATIONS, 1, IDS_WRITE_MIDI,
                {IDS_MIDI_WITHOUT_ARTICULATIONS, IDS_MIDI_WITH_ARTICULATIONS});
    grid.Check(PROPERTY_ASK_MIDI_ARTICULATIONS, true, IDS_ASK_MIDI_WRITING_FORMAT);
    grid.Group(IDS_SCORE_STRUCTURE, 1);
    grid.Check(81, true, IDS_WARN_MOVE_VOICE);
}

void DeclareScanningPage(IPropertiesOwner& owner)
{
    CPropertyGrid grid(owner, IDS_PAGE_SCANNING, true);
    grid.Group(IDS_PAGE_SCANNING, 1);
    grid.Command(PROPERTY_SELECT_SCANNER_BUTTON, ID_SELECT_SCANNER, IDS_SELECT_SCANNER_DRIVER);
}

void DeclareMp3Page(IPropertiesOwner& owner)
{
    CPropertyGrid grid(owner, IDS_PAGE_MP3_EXPORT, true);
    grid.Group(IDS_PAGE_MP3_EXPORT, 4);
    // Defaults are list positions: 2 is joint stereo here, and the 1 in each of the next two lists
    // means 224 kbit/s and good quality, fast.
    grid.Choice(8368, 2, CString(),
                {LoadStringResource(IDS_MP3_MONO), LoadStringResource(IDS_MP3_STEREO),
                 AppText(QT_TRANSLATE_NOOP("CTonvia4App", "Joint Stereo"))});
    grid.Choice(8369, 1, CString(),
                {AppText(QT_TRANSLATE_NOOP("CTonvia4App", "192 kbit/s (Common, high quality)")),
                 AppText(QT_TRANSLATE_NOOP("CTonvia4App", "224 kbit/s (High quality)")),
                 AppText(QT_TRANSLATE_NOOP("CTonvia4App", "256 kbit/s (Highest)"))});
    grid.Choice(8370, 1, CString(),
                {AppText(QT_TRANSLATE_NOOP("CTonvia4App", "OK quality, really fast")),
                 AppText(QT_TRANSLATE_NOOP("CTonvia4App", "Good quality, fast")),
                 AppText(QT_TRANSLATE_NOOP("CTonvia4App", "Near-best quality, not too slow"))});
    grid.DoubleSpin(8371, 0.4, CString(), 0.0, 10.0);
}

void DeclareDynamicsPage(IPropertiesOwner& owner)
{
    CPropertyGrid grid(owner, IDS_TEXT_KIND_DYNAMICS, true);
    // Sixteen codes plus the four hairpin ends make twenty rows. The code velocities default to
    // what GetDynamicsVelocity gives; the hairpin ends are percentages whose ids do not run on, so
    // they are listed one by one. All twenty accept 10 to 200.
    grid.Group(IDS_TEXT_KIND_DYNAMICS, DYNAMICS_CODES + 4);
    for (int nCode = 0; nCode < DYNAMICS_CODES; ++nCode)
        grid.Spin(PROPERTY_FIRST_DYNAMICS_VELOCITY + static_cast<UINT>(nCode), GetDynamicsVelocity(nCode), 0, 10,
                  200);
    // Start and end of a crescendo, end and start of a decrescendo, in %.
    for (const auto& [nId, nDefault] : {std::pair{1028u, 70}, std::pair{1029u, 130}, std::pair{1023u, 70},
                                        std::pair{1024u, 130}})
        grid.Spin(nId, nDefault, 0, 10, 200);
}

} // namespace

// Appends the built-in instruments' names in template order, so that the position of a name equals
// the template's index when the list passed in is empty. Nothing is cleared first: a list that
// already holds names would shift the positions.
void FillInstrumentNames(std::vector<CString>& names)
{
    auto pBuiltIn = std::make_unique<CInstrumentTemplateSet>();
    pBuiltIn->LoadBuiltIn();
    for (int i = 0; i < pBuiltIn->count; ++i)
        names.emplace_back(pBuiltIn->templates[i].name);
}

// Declares the program's visible set, one function for each page, with the pages shared with
// documents last. It has to run before RegisterMoreProperties, which reads a switch from this set.
void CTonvia4App::RegisterProperties()
{
    // True here where the document passes false: the program's settings are stored.
    CreateVisibleSet(true);
    SetVisibleSetCaption(LoadStringResource(IDS_PROGRAM_PREFERENCES));
    DeclareUserInterfacePage(*this);
    DeclarePageTypePage(*this);
    DeclareUnitsPage(*this);
    DeclareTabulaturePage(*this);
    DeclareColourPage(*this);
    DeclareMidiPage(*this);
    DeclareKaraokePage(*this);
    DeclareAutosavePage(*this);
    DeclareNotificationsPage(*this);
    DeclareScanningPage(*this);
    DeclareMp3Page(*this);
    DeclareDynamicsPage(*this);
    CTonvia4Doc::DeclareSharedProperties(*this);
}

// Declares the internal set: first the table of numbers and switches, then what does not fit a
// constant table, such as folders and values read at run time.
void CTonvia4App::RegisterMoreProperties()
{
    // The visible set is declared first: its switch is known here.
    const bool bStaffFinding = GetVisibleBool(SETTING_NONSTANDARD_STAVES_DEFAULT);
    // From here on the declarations go into the internal set, those made through CToolPaletteState
    // and DeclareSoundFontProperties included, so this call must stay ahead of them.
    CreateInternalSet(true);
    for (const tagInternalSetting& setting : INTERNAL_SETTINGS) {
        switch (setting.kind) {
        case SettingKind::settingBool:
            DeclareBool(setting.nId, setting.bLoad, setting.nDefault != 0);
            break;
        case SettingKind::settingInt:
            DeclareInt(setting.nId, setting.bLoad, setting.nDefault);
            break;
        case SettingKind::settingDword:
            DeclareDword(setting.nId, setting.bLoad, static_cast<DWORD>(setting.nDefault));
            break;
        }
    }
    // Kept out of the table because its default is not a constant: it defaults to on exactly when
    // the visible switch is on. The load flag is false, as in the NOT_LOADED rows.
    DeclareBool(SETTING_NONSTANDARD_STAVES, false, bStaffFinding);
    for (const UINT nId : INTERNAL_EMPTY_STRINGS)
        DeclareStringProperty(nId, true, CString(), false);
    // The three last-used folders start at this folder, and the recognition folder one level below
    // it, under a name taken from the string table.
    const CString strDocuments = GetUserFolder(0);
    for (const UINT nId : {PROPERTY_LAST_SCORE_FOLDER, PROPERTY_LAST_MIDI_FOLDER, PROPERTY_LAST_IMAGE_FOLDER})
        DeclareStringProperty(nId, true, strDocuments, false);
    DeclareStringProperty(SETTING_RECOGNITION_FOLDER, true,
                          strDocuments + "/" + LoadStringResource(IDS_SAMPLE_FILES_FOLDER), false);
    for (const UINT nId : INTERNAL_EMPTY_BINARIES)
        DeclareBinary(nId, true, std::vector<BYTE>());
    CToolPaletteState::DeclareRecentToolsProperty(*this);
    for (const UINT nId : PLAYBACK_STRINGS)
        DeclareStringProperty(nId, true, CString(), false);
    DeclareSoundFontProperties(*this, true);
}

} // namespace tv
