/*
 * Checks the application's settings: their defaults, how they survive registration, how other
 * modules read them, and how the preference pages group and present them. Checks that need
 * untouched defaults go through ExpectInFreshStore, which runs them in a child process and passes
 * the verdict back as an exit code. The remaining tests share one process and one prepared
 * application, so those that change a setting put it back before they end. FindSetting and
 * Describe serve the table checks by turning a numeric id into an item and the item into
 * comparable text.
 */
#include "AppTestSupport.h"

#include "ImageEditor/RecognitionDlg.h"
#include "MIDI/MetronomeSettings.h"
#include "MIDI/MidiPart.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RecogList.h"
#include "Recognition/ocr/TextOcr.h"
#include "Resources/ResourceIds.h"
#include "Resources/StartupTables.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/InstrumentTemplateSet.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace tv {
namespace {

using apptest::PreparedApp;

// Looks in the visible set first, so an id present in both sets resolves to the visible item. The
// internal set's answer is returned as it is, so callers must be ready for null when neither set
// knows the id.
CPropertyItem* FindSetting(const IPropertiesOwner& owner, UINT nId)
{
    if (CPropertyItem* pItem = owner.GetVisibleSet()->FindItem(nId))
        return pItem;
    return owner.GetInternalSet()->FindItem(nId);
}

// The item's kind and current value in one line ("int 70", "dword 0xccffff").
std::string Describe(const CPropertyItem* pItem)
{
    // A missing setting becomes ordinary text, so a table check reports it as a mismatch instead
    // of dereferencing null.
    if (pItem == nullptr)
        return "missing";
    // Used by the hexadecimal and floating-point cases only; the other cases build their text
    // directly.
    char buffer[64];
    // The type tag decides which derived class the item is cast to. The casts are unchecked, so a
    // new kind needs a case whose class really matches its tag.
    switch (pItem->GetType()) {
    case PROPERTY_TYPE_BOOL:
        return static_cast<const CPropertyItem_bool*>(pItem)->m_current ? "bool true" : "bool false";
    case PROPERTY_TYPE_INT:
        return "int " + std::to_string(static_cast<const CPropertyItem_int*>(pItem)->m_current);
    case PROPERTY_TYPE_DWORD:
        // Hexadecimal without padding: leading zeros are dropped, so a value of 0x0badbf is
        // written as "dword 0xbadbf" in an expected table.
        std::snprintf(buffer, sizeof buffer, "dword 0x%x",
                      static_cast<unsigned>(static_cast<const CPropertyItem_dword*>(pItem)->m_current));
        return buffer;
    case PROPERTY_TYPE_DOUBLE:
        // %g keeps six significant digits and drops trailing zeros, so 4.3 reads "double 4.3" and
        // not "double 4.300000".
        std::snprintf(buffer, sizeof buffer, "double %g", static_cast<const CPropertyItem_double*>(pItem)->m_current);
        return buffer;
    case PROPERTY_TYPE_STRING:
        return "string " + std::string(static_cast<const CPropertyItem_string*>(pItem)->m_current);
    // Only the byte count is shown, so two binary values of equal length compare as equal here.
    case PROPERTY_TYPE_BINARY:
        return "binary " + std::to_string(static_cast<const CPropertyItem_binary*>(pItem)->m_current.size());
    case PROPERTY_TYPE_COMMAND:
        return "command";
    default:
        // An unlisted kind shows its number, which keeps the text from matching the expectation
        // for a known kind.
        return "type " + std::to_string(pItem->GetType());
    }
}

// Runs the check in a child process whose settings store starts empty and
// whose application registers its settings afresh: the re-registration and
// the emptied store must not reach the other tests.
void ExpectInFreshStore(const std::function<bool(CTonvia4App&)>& check)
{
    // In this style the child runs the test binary again from its start up to the statement below,
    // instead of carrying on from a forked copy of a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement must end the child itself, since a death test whose statement simply returns
    // counts as failed. A GoogleTest failure recorded inside the child would not reach the parent;
    // only the exit code does, which is why checks return bool and print their details to stderr.
    EXPECT_EXIT(
        {
            QSettings().clear();
            CTonvia4App& app = PreparedApp();
            app.RegisterProperties();
            app.RegisterMoreProperties();
            std::exit(check(app) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Compares a table of ids with the text Describe gives for each setting. Mismatches are printed
// and counted instead of ending the check, so one run lists them all. Afterwards the dynamics
// velocities are compared with the function that playback uses.
TEST(Tonvia4PropertiesDeathTest, AFreshStoreGivesEverySettingItsDefault)
{
    ExpectInFreshStore([](CTonvia4App& app) {
        // Folder defaults depend on the machine, so the expected paths are put together at run
        // time from the same Qt locations. value(0) yields an empty string instead of failing when
        // the platform reports no documents folder.
        const std::string strDocuments =
            QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0).toStdString();
        const std::string strResources = QCoreApplication::applicationDirPath().toStdString() + "/resources/";
        // One expected text shared by four synthesizer settings. It is compared character by
        // character, so the order of the keys, the semicolons between them and the six decimals
        // all matter.
        const std::string strSynthSettings =
            "synth.chorus.active:1;synth.chorus.depth:8.000000;synth.chorus.level:2.000000;synth.chorus.nr:3;"
            "synth.chorus.speed:0.300000;synth.gain:1.000000;synth.midi-bank-select:gs";
        // Each entry pairs an id with kind and value together, so a setting registered with the
        // wrong kind fails even if its number fits: "int 1" does not equal "bool true".
        const std::pair<UINT, std::string> cases[] = {
            // visible: user interface, page type, units, tabulature
            {83, "bool false"}, {8366, "bool false"}, {8372, "int 1"}, {8373, "int 0"}, {65, "bool false"},
            {66, "bool false"}, {73, "bool true"}, {8377, "bool false"}, {67, "bool true"}, {69, "bool true"},
            {8249, "bool true"}, {8250, "bool true"}, {530, "bool true"}, {8393, "bool false"},
            {532, "bool false"}, {50, "int 0"}, {51, "int 0"}, {52, "bool true"}, {48, "int 0"},
            {49, "double 4.3"}, {72, "bool true"}, {70, "int 4"},
            // colours, MIDI page, karaoke
            {1552, "dword 0x0"}, {1553, "dword 0xccffff"}, {1564, "dword 0xbadbf"}, {1561, "dword 0xc0ffff"},
            {1570, "dword 0xa44142"}, {1539, "bool false"}, {1872, "int 9"}, {1873, "int 0"}, {1874, "int 1"},
            {1875, "int 24"}, {1878, "int 66"}, {1879, "int 67"}, {1881, "int 1"}, {1284, "dword 0x0"},
            {1291, "dword 0x80ff"}, {1299, "dword 0xc0c0c0"}, {1445, "dword 0xffffff"}, {1446, "dword 0x8000ff"},
            {1447, "dword 0x800040"}, {8385, "dword 0x0"}, {8386, "dword 0xffff"}, {8387, "dword 0xffffff"},
            {1448, "bool false"}, {1449, "int 0"}, {1451, "int 0"}, {1452, "int 2"},
            // autosave, notifications, scanning, MP3, dynamics
            {112, "int 0"}, {116, "int 5"}, {118, "int 30"}, {769, "int 0"}, {770, "bool true"},
            {539, "bool true"}, {80, "bool true"}, {1061, "bool true"}, {1063, "bool true"}, {1442, "int 1"},
            {1443, "bool true"}, {81, "bool true"}, {217, "command"}, {8368, "int 2"}, {8369, "int 1"},
            {8370, "int 1"}, {8371, "double 0.4"}, {1031, "int 0"}, {1034, "int 40"}, {1044, "int 30"}, {1045, "int 120"},
            {1046, "int 75"}, {1028, "int 70"}, {1029, "int 130"}, {1023, "int 70"}, {1024, "int 130"},
            // the shared document block
            {8240, "int 5"}, {8244, "int 2"},
            // internal
            {144, "int 0"}, {146, "int 0"}, {147, "string "}, {160, "dword 0x1"}, {177, "int 0"},
            {178, "dword 0x0"}, {96, "bool true"}, {225, "int 2"}, {230, "int 4"}, {227, "int 317"},
            {229, "int 50"}, {193, "int 0"}, {195, "int 1"}, {196, "dword 0xcc0020"}, {208, "dword 0x196"},
            {8344, "string "}, {8390, "string "}, {209, "int 300"}, {210, "int -25"}, {214, "bool true"},
            {215, "bool true"}, {216, "int 8"}, {513, "int 6"}, {525, "int 1"}, {526, "int 0"}, {8359, "int 0"},
            {515, "bool true"}, {535, "bool false"}, {544, "bool false"}, {545, "bool true"}, {82, "bool true"},
            {517, "bool true"}, {533, "bool true"}, {547, "bool false"}, {522, "bool false"}, {519, "bool false"},
            {520, "bool false"}, {523, "bool false"}, {524, "int 0"}, {529, "bool false"}, {531, "bool false"},
            {1027, "int 25"}, {1030, "int 8"}, {1052, "int 50"}, {1053, "int 60"}, {1060, "int 210"},
            {1067, "int 0"}, {1062, "int 32"}, {1066, "int 50"}, {1280, "int 100"}, {1282, "int 0"},
            {1283, "int 1"}, {1429, "bool true"}, {1430, "bool false"}, {1434, "int 42"}, {1436, "int 120"},
            {1439, "int 9"}, {1440, "bool false"}, {1441, "int 2"}, {1444, "bool false"}, {784, "int 6"},
            {786, "int 2"}, {789, "int 0"}, {1536, "int 0"}, {1537, "int 0"}, {265, "string "},
            {266, "string " + strDocuments}, {267, "string " + strDocuments}, {268, "string " + strDocuments},
            {269, "string " + strDocuments + "/Tonvia Sample Files"}, {1809, "bool true"}, {8345, "bool true"},
            {8346, "binary 0"}, {8347, "bool true"}, {8348, "bool true"}, {8349, "binary 48"},
            {8350, "bool false"}, {8376, "int 0"}, {8360, "bool true"}, {8361, "binary 0"}, {8362, "bool false"},
            {8365, "bool true"}, {8378, "binary 0"}, {1824, "string "}, {8374, "string "},
            {1825, "bool false"}, {1827, "bool true"},
            // the SoundFont synthesizers: settings, lists and the library
            {8364, "string " + strSynthSettings}, {8380, "string " + strSynthSettings},
            {8382, "string " + strSynthSettings}, {8384, "string " + strSynthSettings},
            {8363, "string " + strResources + "FluidR3_GM.sf2"},
            {8379, "string " + strResources + "SGM-v2.01-YamahaGrand-Guit-Bass-v2.7.sf2"},
            {8381, "string " + strResources + "GeneralUser_GS_v1.442.sf2"},
            {8383, "string " + strResources + "FluidR3_GM.sf2"},
            {8392, "string FluidR3_GM.sf2;SGM-v2.01-YamahaGrand-Guit-Bass-v2.7.sf2;GeneralUser_GS_v1.442.sf2"},
        };
        int nWrong = 0;
        for (const auto& [nId, strExpected] : cases) {
            // The lookup covers both sets, so the table can mix visible and internal ids without
            // saying which set holds them.
            const std::string strActual = Describe(FindSetting(app, nId));
            if (strActual != strExpected) {
                std::fprintf(stderr, "%u: %s, expected %s\n", nId, strActual.c_str(), strExpected.c_str());
                ++nWrong;
            }
        }
        // Every dynamics velocity is the playback velocity of its code.
        for (int nCode = 0; nCode < 16; ++nCode) {
            // The sixteen codes map onto the consecutive ids 1031 to 1046, of which the table
            // above spells out only some. Code 3, for example, is id 1034, which the table expects
            // to be 40, so GetDynamicsVelocity(3) has to return 40 too.
            if (app.GetVisibleInt(1031 + nCode) != GetDynamicsVelocity(nCode)) {
                std::fprintf(stderr, "%d: velocity %d\n", 1031 + nCode, app.GetVisibleInt(1031 + nCode));
                ++nWrong;
            }
        }
        // The single verdict that becomes exit code 0 or 1 in the child.
        return nWrong == 0;
    });
}

// Changes settings, registers everything again in the same process, and checks which values
// survive. Both registration calls are repeated in the order ExpectInFreshStore uses.
TEST(Tonvia4PropertiesDeathTest, SettingsNotLoadedStartAgainAtTheirDefault)
{
    ExpectInFreshStore([](CTonvia4App& app) {
        // Both numbers default to 0, so setting them to 1 makes the difference visible: after
        // registration one is back at 0 while the other still reads 1.
        app.SetInt(SETTING_OCR_DICTIONARY, 1);
        app.SetInt(PROPERTY_MIDI_TIME_FORMAT, 1);
        app.SetVisibleBool(SETTING_NONSTANDARD_STAVES_DEFAULT, true);
        // Set to the opposite of the visible switch, so that reading true after registration can
        // only come from the switch and not from a leftover value.
        app.SetBool(SETTING_NONSTANDARD_STAVES, false);
        app.RegisterProperties();
        app.RegisterMoreProperties();
        // 526 is not loaded, 1282 is; 531 starts from the visible switch.
        const bool bFirst = app.GetInt(SETTING_OCR_DICTIONARY) == 0 && app.GetInt(PROPERTY_MIDI_TIME_FORMAT) == 1
                            && app.GetBool(SETTING_NONSTANDARD_STAVES);
        // The second round turns the switch the other way. Without it, a setting that registration
        // simply forced to true would pass the first round.
        app.SetVisibleBool(SETTING_NONSTANDARD_STAVES_DEFAULT, false);
        app.RegisterProperties();
        app.RegisterMoreProperties();
        return bFirst && !app.GetBool(SETTING_NONSTANDARD_STAVES);
    });
}

// Recognition reads the switches the recognition dialog and the preferences
// write: each starts at the program's default and follows a change.
TEST(Tonvia4PropertiesDeathTest, MetronomeAndRecordingSettingsStartAtTheirDefaults)
{
    // Needs the fresh store because the getters return current values, which tests in the shared
    // process may change. The application parameter is unnamed since these are free functions. All
    // conditions are joined into one result, so a failure does not tell which getter was wrong.
    ExpectInFreshStore([](CTonvia4App&) {
        return IsEchoOn() && !IsExternalTimerOn() && IsMetronomeOn() && IsPrimaryBeatOn() && IsSecondaryBeatOn()
            && GetPrimaryBeatPitch() == 42 && GetSecondaryBeatPitch() == 42 && GetPrimaryBeatVolume() == 120
            && GetSecondaryBeatVolume() == 90 && GetMetronomePort() == 0 && GetMetronomeChannel() == 9
            && !IsSynchroStartOn() && GetLeadInMeasures(0) == 2;
    });
}

// Shows that the lead-in of zero is worked out when it is read. The stored count of 3 is hidden by
// the mode argument or by synchro start, and it returns once neither applies.
TEST(Tonvia4Properties, LeadInIsNoneForModeTwoOrSynchroStartAndKeepsItsStoredValue)
{
    // Called for its effect of having the application ready; the returned reference is not needed
    // because the functions below are free functions.
    PreparedApp();
    SetLeadInMeasures(3);
    EXPECT_EQ(GetLeadInMeasures(0), 3);
    EXPECT_EQ(GetLeadInMeasures(LEAD_IN_MODE_NONE), 0);
    SetSynchroStartOn(true);
    EXPECT_TRUE(IsSynchroStartOn());
    EXPECT_EQ(GetLeadInMeasures(0), 0);
    SetSynchroStartOn(false);
    // Reading 3 again proves that switching synchro start on did not overwrite the stored count.
    EXPECT_EQ(GetLeadInMeasures(0), 3);
    // Restores the default of 2. The checks above are EXPECT and not ASSERT, so this line is still
    // reached after one of them fails.
    SetLeadInMeasures(2);

    // Each setter reaches its getter.
    SetMetronomeChannel(3);
    SetPrimaryBeatVolume(77);
    SetEchoOn(false);
    EXPECT_EQ(GetMetronomeChannel(), 3);
    EXPECT_EQ(GetPrimaryBeatVolume(), 77);
    EXPECT_FALSE(IsEchoOn());
    // These three values are the defaults that the metronome test expects; they are put back for
    // whatever runs later in this process.
    SetMetronomeChannel(9);
    SetPrimaryBeatVolume(120);
    SetEchoOn(true);
}

// Writes through the application's setters and reads through the recognition module's accessors,
// which proves that both sides use the same setting under the same id.
TEST(Tonvia4Properties, RecognitionReadsTheSwitchesTheDialogWrites)
{
    CTonvia4App& app = PreparedApp();
    const struct {
        UINT nId;
        bool bDefault;
    } switches[] = {
        {SETTING_RECOGNIZE_TEXT, true},       {SETTING_RECOGNIZE_TUPLETS, true},
        {SETTING_LIMIT_TO_TRIPLETS, true},    {SETTING_RECOGNIZE_PEDALS, false},
        {SETTING_RECOGNIZE_OSSIAS, false},    {SETTING_NONSTANDARD_STAVES, false},
        {SETTING_RECOGNIZE_BOWINGS, false},   {SETTING_HYMNAL_FONTS, false},
        {SETTING_SUPPRESS_FINGERINGS, false}, {SETTING_SUPPRESS_CHORD_SYMBOLS, false},
        {SETTING_SUPPRESS_LYRICS, false},     {SETTING_LYRICS_OUTSIDE_SYSTEMS, false},
    };
    // Each switch is read at its default, inverted, read again and restored. The first read relies
    // on earlier tests in this process having left the switch at its default.
    for (const auto& c : switches) {
        // Adds the id to failure messages, which would otherwise not say which pass of the loop
        // failed.
        SCOPED_TRACE(c.nId);
        EXPECT_EQ(RecogSettingBool(c.nId), c.bDefault);
        app.SetBool(c.nId, !c.bDefault);
        EXPECT_EQ(RecogSettingBool(c.nId), !c.bDefault);
        app.SetBool(c.nId, c.bDefault);
    }
    EXPECT_FALSE(RecogSettingBool(SETTING_CHORD_NAMES_ONLY));
    // This switch lives in the visible set, unlike those in the table above, so it needs the
    // visible setter. The same accessor has to find it there as well.
    app.SetVisibleBool(SETTING_CHORD_NAMES_ONLY, true);
    EXPECT_TRUE(RecogSettingBool(SETTING_CHORD_NAMES_ONLY));
    app.SetVisibleBool(SETTING_CHORD_NAMES_ONLY, false);
    const struct {
        UINT nId;
        int nDefault;
    } numbers[] = {{SETTING_FRETBOARD_STRINGS, 6}, {SETTING_PART_LINKING, 0}, {PROPERTY_OCR_ENGINE, 0}};
    for (const auto& c : numbers) {
        SCOPED_TRACE(c.nId);
        EXPECT_EQ(RecogSettingInt(c.nId), c.nDefault);
        // 4 differs from all the defaults in the table (6, 0 and 0), so reading it back cannot be
        // mistaken for an unchanged value.
        app.SetInt(c.nId, 4);
        EXPECT_EQ(RecogSettingInt(c.nId), 4);
        app.SetInt(c.nId, c.nDefault);
    }
}

// Collects the page name ids in iteration order and compares the whole list, so a missing,
// additional or moved page fails.
TEST(Tonvia4Properties, VisibleSetIsNamedAndKeepsItsPagesInOrder)
{
    CTonvia4App& app = PreparedApp();
    EXPECT_EQ(app.GetVisibleSet()->GetCaption(), CString("Program Preferences"));
    std::vector<UINT> pages;
    for (const auto& [nKey, pPage] : app.GetVisibleSet()->GetPages())
        pages.push_back(pPage->GetNameId());
    const std::vector<UINT> expected = {
        IDS_PAGE_USER_INTERFACE, IDS_PAGE_TYPE_AND_PRINTING, IDS_PAGE_UNITS_AND_ZOOM, IDS_PAGE_TABULATURE,
        IDS_PAGE_COLOR_SETTINGS,  IDS_PAGE_MIDI,              IDS_PAGE_KARAOKE,        IDS_PAGE_AUTOSAVE,
        IDS_PAGE_NOTIFICATIONS,   IDS_PAGE_SCANNING,          IDS_PAGE_MP3_EXPORT,     IDS_TEXT_KIND_DYNAMICS,
        IDS_PAGE_SYSTEMS,         IDS_PAGE_SCORE_SYMBOLS,     IDS_PAGE_NUMBERS,
    };
    EXPECT_EQ(pages, expected);
}

// Rebuilds the nesting of pages, groups and ids from the visible set and compares it with the
// table. Sets and maps are used, so membership counts but the order of settings inside a group
// does not.
TEST(Tonvia4Properties, EveryPageHoldsItsGroupsAndTheirSettings)
{
    CTonvia4App& app = PreparedApp();
    // Page name -> group title -> the ids of the group.
    using Groups = std::map<UINT, std::set<UINT>>;
    const std::map<UINT, Groups> expected = {
        {IDS_PAGE_USER_INTERFACE,
         {{IDS_PAGE_PLAYBACK, {83, 8366}},
          {IDS_SCORE_EDITING_GROUP, {8372, 8373, 65, 66, 73, 8377}},
          {IDS_STARTING_PROGRAM, {67, 69}},
          {IDS_RECOGNITION_GROUP, {8249, 8250, 530, 8393, 532}}}},
        {IDS_PAGE_TYPE_AND_PRINTING, {{IDS_PAGE_TYPE_DEFAULTS, {50, 51}}, {IDS_PRINTING_AND_MUSICXML, {52}}}},
        {IDS_PAGE_UNITS_AND_ZOOM, {{IDS_DISPLAY_UNITS, {48}}, {IDS_ZOOM_CALIBRATION, {49}}}},
        {IDS_PAGE_TABULATURE, {{IDS_PAGE_TABULATURE, {72, 70}}}},
        {IDS_PAGE_COLOR_SETTINGS,
         {{IDS_SCORE_COLORS, {1552, 1553, 1554, 1555, 1556, 1557, 1558, 1559, 1560, 1561, 1562, 1563, 1564, 1565,
                              1566, 1567, 1568, 1569, 1570}},
          {IDS_PRINTING, {1539}}}},
        {IDS_PAGE_MIDI,
         {{IDS_MIDI_INSTRUMENT_DEFAULTS, {1872, 1873, 1874, 1875, 1876, 1877, 1878, 1879, 1880, 1881}},
          {IDS_CHANNEL_COLORS, {1284, 1285, 1286, 1287, 1288, 1289, 1290, 1291, 1292, 1293, 1294, 1295, 1296, 1297,
                                1298, 1299}}}},
        {IDS_PAGE_KARAOKE,
         {{IDS_KARAOKE_COLORS, {1445, 1446, 1447, 8385, 8386, 8387}},
          {IDS_KARAOKE_OPTIONS, {1448, 1449, 1451, 1452}}}},
        {IDS_PAGE_AUTOSAVE, {{IDS_SAVE_RULE, {112, 116, 118}}}},
        {IDS_PAGE_NOTIFICATIONS,
         {{IDS_SYSTEM_MANAGER_AND_LINKING, {769, 770, 539}},
          {IDS_SCORE_EDITING_NOTIFICATIONS, {80, 1061, 1063}},
          {IDS_MIDI_WRITING, {1442, 1443}},
          {IDS_SCORE_STRUCTURE, {81}}}},
        {IDS_PAGE_SCANNING, {{IDS_PAGE_SCANNING, {217}}}},
        {IDS_PAGE_MP3_EXPORT, {{IDS_PAGE_MP3_EXPORT, {8368, 8369, 8370, 8371}}}},
        {IDS_TEXT_KIND_DYNAMICS,
         {{IDS_TEXT_KIND_DYNAMICS, {1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039, 1040, 1041, 1042, 1043,
                                    1044, 1045, 1046, 1028, 1029, 1023, 1024}}}},
    };
    for (const auto& [nKey, pPage] : app.GetVisibleSet()->GetPages()) {
        // Pages without an entry are skipped; these are the systems, score symbols and numbers
        // pages. The walk starts from the pages that exist, so whether a page is there at all is
        // left to the page order test.
        const auto itPage = expected.find(pPage->GetNameId());
        if (itPage == expected.end())
            continue;
        SCOPED_TRACE(pPage->GetNameId());
        Groups actual;
        // Ids are gathered under the group's title, so groups of one page that share a title would
        // be merged, and a group without settings leaves no trace in the result.
        for (const auto& [nGroupKey, pGroup] : pPage->GetGroups())
            for (const auto& [nId, pItem] : pGroup->GetItems())
                actual[pGroup->GetTitleId()].insert(nId);
        EXPECT_EQ(actual, itPage->second);
    }
}

// Checks which controls a setting is shown with, and in which order, on one or more samples of
// each kind; then the limits and captions of selected controls.
TEST(Tonvia4Properties, ControlsFollowTheirKindOfSetting)
{
    CTonvia4App& app = PreparedApp();
    // An id found in neither set gives an empty list, just like a setting that has no control of
    // its own. For 539, where the empty list is expected, the group test shows that the setting
    // exists.
    const auto kinds = [&](UINT nId) {
        std::vector<int> result;
        if (const CPropertyItem* pItem = FindSetting(app, nId))
            for (const CPropertyControlDesc& desc : pItem->GetControlDescs())
                result.push_back(desc.nKind);
        return result;
    };
    const int L = PROPERTY_CONTROL_LABEL;
    struct Case {
        UINT nId;
        std::vector<int> kinds;
    };
    // Lists are compared in full, so the number of radio buttons counts too: 112 needs exactly
    // four and 1449 exactly two.
    const Case cases[] = {
        {83, {PROPERTY_CONTROL_CHECK_BOX}},
        {8372, {PROPERTY_CONTROL_COMBO}},
        {50, {L, PROPERTY_CONTROL_COMBO}},
        {49, {L, PROPERTY_CONTROL_EDIT}},
        {70, {L, PROPERTY_CONTROL_EDIT}},   // the field its spin box at 71 steps
        {8371, {PROPERTY_CONTROL_SPIN_DOUBLE}},
        {1552, {L, PROPERTY_CONTROL_BUTTON, L}},   // label, "Change", swatch
        {8385, {L}},                               // swatch only
        {1449, {PROPERTY_CONTROL_RADIO, PROPERTY_CONTROL_RADIO}},
        {112, {PROPERTY_CONTROL_RADIO, PROPERTY_CONTROL_RADIO, PROPERTY_CONTROL_RADIO, PROPERTY_CONTROL_RADIO}},
        {116, {L, PROPERTY_CONTROL_EDIT}},   // "mins", the field its spin box steps
        {217, {PROPERTY_CONTROL_BUTTON}},
        {539, {}},
        {1031, {PROPERTY_CONTROL_SPIN}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kinds(c.nId), c.kinds) << c.nId;
    }

    const CPropertyItem* pZoom = FindSetting(app, 49);
    // ASSERT stops the test here, since the next lines dereference the pointer and would crash on
    // null.
    ASSERT_NE(pZoom, nullptr);
    // Index 1 is the edit field, because the label comes first in the list. The access needs at
    // least two descriptors, and the case for 49 above expects exactly that many.
    EXPECT_EQ(pZoom->GetControlDescs()[1].nMin, 0);
    EXPECT_EQ(pZoom->GetControlDescs()[1].nMax, 100);
    const CPropertyItem* pMinutes = FindSetting(app, 116);
    ASSERT_NE(pMinutes, nullptr);
    EXPECT_EQ(pMinutes->GetControlDescs()[1].nOption, PROPERTY_EDIT_WITH_SPIN);
    EXPECT_EQ(pMinutes->GetControlDescs()[1].nMin, 1);
    EXPECT_EQ(pMinutes->GetControlDescs()[1].nMax, 100);
    const CPropertyItem* pVelocity = FindSetting(app, 1040);
    ASSERT_NE(pVelocity, nullptr);
    // A dynamics setting has the spin box as its only control, so its limits are at index 0. Id
    // 1040 is the velocity of code 9, since 1031 + 9 = 1040.
    EXPECT_EQ(pVelocity->GetControlDescs()[0].nMin, 10);
    EXPECT_EQ(pVelocity->GetControlDescs()[0].nMax, 200);
    const CPropertyItem* pScanner = FindSetting(app, 217);
    ASSERT_NE(pScanner, nullptr);
    EXPECT_EQ(pScanner->GetControlDescs()[0].texts.at(0), CString("Select Scanner Driver"));
    const CPropertyItem* pChannel = FindSetting(app, 1284);
    ASSERT_NE(pChannel, nullptr);
    // The two spaces before the digit are part of the expected caption; the comparison is exact.
    EXPECT_EQ(pChannel->GetControlDescs()[0].texts.at(0), CString("Channel  1"));
    const CPropertyItem* pColor = FindSetting(app, 1570);
    ASSERT_NE(pColor, nullptr);
    EXPECT_EQ(pColor->GetControlDescs()[0].texts.at(0), CString("Slurs (Legatos)"));
}

// Loads the built-in instrument templates independently and checks that the name list, and every
// combo box fed from it, agree with them.
TEST(Tonvia4Properties, InstrumentDefaultsChooseFromTheBuiltInList)
{
    CTonvia4App& app = PreparedApp();
    std::vector<CString> names;
    FillInstrumentNames(names);
    CInstrumentTemplateSet builtIn;
    // The set has to be loaded before its count and templates are used below.
    builtIn.LoadBuiltIn();
    // A fatal check, because the next line indexes both lists and they must have the same length
    // for positions to correspond.
    ASSERT_EQ(names.size(), static_cast<size_t>(builtIn.count));
    // A spot check that names keep the order of the templates, so that a position in the list
    // refers to the same instrument in both.
    EXPECT_EQ(names[9], CString(builtIn.templates[9].name));
    for (UINT nId = 1872; nId <= 1881; ++nId) {
        const CPropertyItem* pItem = FindSetting(app, nId);
        ASSERT_NE(pItem, nullptr) << nId;
        const auto& descs = pItem->GetControlDescs();
        ASSERT_FALSE(descs.empty()) << nId;
        // The combo box is expected as the last control, whatever comes before it, so the check
        // uses the end of the list and not a fixed index. The emptiness check above makes back()
        // valid.
        EXPECT_EQ(descs.back().nKind, PROPERTY_CONTROL_COMBO) << nId;
        // Compares the complete list, so a combo box with a missing, additional or reordered name
        // fails.
        EXPECT_EQ(descs.back().texts, names) << nId;
    }
}

} // namespace
} // namespace tv
