/*
 * Checks how MIDI numbers turn into display names: fixed lists looked up by number, lists chosen
 * by a naming scheme, and the user's own lists read from a text file. The custom lists and the
 * current settings are global, so the tests that change them use a fixture that swaps in its own
 * settings and clears the lists before and after. The remaining tests cover a combo box filled
 * from these names and the SoundFont list shared between threads.
 */
#include "Resources/MidiNames.h"

#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <QFile>
#include <QWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace tv {
namespace {

TEST(MidiNames, ByNumber)
{
    struct Case {
        std::function<CString(int)> name;
        int number;
        const char* text;
    };
    // What a number outside a list gives depends on the lookup: controllers clamp, so 200 reads as
    // 127; meta types and system statuses have a fallback text; the others here give an empty
    // string. Controller choices below 100 get one leading space, so 24 gives " 24" while 100
    // stays "100".
    const Case cases[] = {
        // Controllers: numbers outside 0 to 127 read as the nearest.
        {MidiControllerName, 0, "@ Bank"},
        {MidiControllerName, 7, "@ Volume"},
        {MidiControllerName, 101, "@ Pegistered MSB"},
        {MidiControllerName, 127, "~ Poly Mode On"},
        {MidiControllerName, 200, "~ Poly Mode On"},
        {MidiControllerName, -5, "@ Bank"},
        // Meta types: 0x08 and 0x09 have rows after the block's fallback.
        {MidiMetaTypeName, 0x00, "# Number"},
        {MidiMetaTypeName, 0x08, "# Program"},
        {MidiMetaTypeName, 0x09, "# Device"},
        {MidiMetaTypeName, 0x10, "# Undefined"},
        {MidiMetaTypeName, 0x7F, "# Sequencer Specyfic"},
        // Event statuses: no fallback.
        {MidiStatusName, 0x80, "Note Off"},
        {MidiStatusName, 0x90, "Note On"},
        {MidiStatusName, 0xF7, "System Exclusive"},
        {MidiStatusName, 0xFF, "Meta Event"},
        {MidiStatusName, 0xF8, ""},
        {MidiStatusName, 0x00, ""},
        // System statuses: 0xF9 and 0xFD have rows but take the fallback.
        {MidiSystemStatusName, 0xF0, "System Exclusive"},
        {MidiSystemStatusName, 0xF7, "End of System Exclusive"},
        {MidiSystemStatusName, 0xF9, "Simple"},
        {MidiSystemStatusName, 0xFD, "Simple"},
        {MidiSystemStatusName, 0xFF, "Real Time Reset"},
        // Key signatures.
        {MidiKeySignatureName, -7, "7 b"},
        {MidiKeySignatureName, 0, "C "},
        {MidiKeySignatureName, 7, "7 #"},
        {MidiKeySignatureName, 8, ""},
        // Programs and percussion keys.
        {GeneralMidiProgramName, 0, "Grand Piano"},
        {GeneralMidiProgramName, 15, "Dulcimer"},
        {GeneralMidiProgramName, 127, "Gun Shot"},
        {GeneralMidiProgramName, 128, ""},
        {GeneralMidiProgramName, -1, ""},
        {Mt32ProgramName, 0, "Acou Piano 1"},
        {Mt32ProgramName, 127, "Jungle Tune"},
        {Mt32ProgramName, 128, ""},
        {PercussionKeyName, 35, "Acou Bass Drum"},
        {PercussionKeyName, 81, "Open Triangle"},
        {PercussionKeyName, 34, ""},
        {PercussionKeyName, 82, ""},
        // The graphical controllers' choices.
        {ControllerChoiceName, 1, " 1 - Modulation"},
        {ControllerChoiceName, 3, " 3"},
        {ControllerChoiceName, 24, " 24"},
        {ControllerChoiceName, 97, " 97 - Data dec"},
        {ControllerChoiceName, 100, "100"},
        {ControllerChoiceName, 127, "127"},
        {ControllerChoiceName, 0, ""},
        {ControllerChoiceName, 128, ""},
        {ControllerChoiceName, 254, "TEMPO"},
        {ControllerChoiceName, 255, "VELOCITY"},
        // Naming schemes: the SoundFont's row lies outside the block.
        {GetNamingSchemeName, 0, "General Midi"},
        {GetNamingSchemeName, 4, "Numeric"},
        {GetNamingSchemeName, 5, "GeneralUser GS"},
        {GetNamingSchemeName, 6, "Custom"},
        {GetNamingSchemeName, 8, "General Midi Drums"},
        {GetNamingSchemeName, 12, "Custom"},
        {GetNamingSchemeName, 13, ""},
        {GetNamingSchemeName, -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.name(c.number), c.text) << c.number << " -> " << c.text;
}

TEST(MidiNames, UnnamedNumbersCountFromOne)
{
    EXPECT_EQ(UnnamedNumberText(0), " - 1 - ");
    EXPECT_EQ(UnnamedNumberText(127), " - 128 - ");
    EXPECT_EQ(UnnamedNumberText(34), " - 35 - ");
}

// Names by scheme; the user's lists come from a names file, or, without
// one, from the General MIDI lists.
class MidiNamesScheme : public testing::Test {
protected:
    // The previous settings are saved before they are replaced. The internal set must exist before
    // the item is added to it, and the names are cleared last so nothing read by an earlier test
    // is left.
    MidiNamesScheme() : m_pPrevious(GetSettings())
    {
        settings.CreateInternalSet(false);
        auto pItem = std::make_unique<CPropertyItem_string>(PROPERTY_INSTRUMENT_NAME_FILE);
        pItem->Init(CString(), false);
        settings.GetInternalSet()->AddItem(std::move(pItem));
        SetSettings(&settings);
        ClearCustomNames();
    }
    // Runs before the members are destroyed, so the global pointer leaves this fixture's settings
    // while they still exist.
    ~MidiNamesScheme() override
    {
        ClearCustomNames();
        SetSettings(m_pPrevious);
    }
    // Overwrites the same names.txt at each call, so a test has one names file at a time. The
    // QFile closes on return, which flushes the text before the path is used.
    CString WriteNames(const QByteArray& text)
    {
        const QString strPath = dir.filePath("names.txt");
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return CString(strPath);
    }

    QTemporaryDir dir;
    IPropertiesOwner settings;
    IPropertiesOwner* m_pPrevious;
};

TEST_F(MidiNamesScheme, NamesFollowTheScheme)
{
    // The scheme picks the list, not the function, so both functions must agree on every row.
    // Schemes 0, 2 and 3 give the General MIDI programs, 1 the MT-32 ones, 8 to 10 the percussion
    // keys, and 4, 7 and 11 plain numbers. A number missing from a built-in list shows as number +
    // 1, so 128 gives " - 129 - "; the custom schemes 6 and 12 give an empty string while nothing
    // is loaded.
    const struct {
        int nNumber;
        int nScheme;
        const char* pszName;
    } cases[] = {
        {0, 0, "Grand Piano"},   {0, 2, "Grand Piano"},    {0, 3, "Grand Piano"},     {127, 2, "Gun Shot"},
        {0, 1, "Acou Piano 1"},  {0, 4, " - 1 - "},        {127, 4, " - 128 - "},     {0, 11, " - 1 - "},
        {127, 11, " - 128 - "},  {5, 7, " - 6 - "},        {35, 8, "Acou Bass Drum"}, {34, 8, " - 35 - "},
        {81, 10, "Open Triangle"}, {82, 9, " - 83 - "},    {0, 5, "Stereo Grand"},    {5, 5, "FM Electric  Piano"},
        {128, 0, " - 129 - "},   {9, 6, ""},               {38, 12, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetInstrumentName(c.nNumber, c.nScheme), c.pszName) << c.nNumber << " " << c.nScheme;
        EXPECT_EQ(GetDrumName(c.nNumber, c.nScheme), c.pszName) << c.nNumber << " " << c.nScheme;
    }
}

TEST_F(MidiNamesScheme, WithoutANamesFileTheCustomSchemesTakeTheGeneralMidiLists)
{
    settings.SetString(PROPERTY_INSTRUMENT_NAME_FILE, CString(dir.filePath("missing.txt")));
    // A missing file still fills the lists, and drum keys outside 35 to 81 then read as number +
    // 1.
    LoadCustomNames();
    EXPECT_EQ(GetInstrumentName(0, 6), "Grand Piano");
    EXPECT_EQ(GetInstrumentName(127, 6), "Gun Shot");
    EXPECT_EQ(GetDrumName(38, 12), "Acou Snare");
    EXPECT_EQ(GetDrumName(34, 12), " - 35 - ");
    EXPECT_EQ(GetDrumName(82, 12), " - 83 - ");
    // The path is kept only after a good read.
    EXPECT_EQ(settings.GetString(PROPERTY_INSTRUMENT_NAME_FILE), CString(dir.filePath("missing.txt")));
    EXPECT_FALSE(ReadCustomNamesFile(CString(dir.filePath("missing.txt"))));
}

TEST_F(MidiNamesScheme, NamesFileLines)
{
    const QByteArray longLine = "7=" + QByteArray(5000, 'x') + "\n";
    // Spaces around number and name are trimmed, a repeated number takes its last name, and 00
    // doesn't replace 0. Lines before a section header name programs, and the last line needs no
    // newline. The unusable lines stand in the middle to show that reading goes on after them.
    const CString strPath = WriteNames(" 5 = Strings \n0=Piano\n00=Organ\n128=X\n-1=Y\nx=Z\nno equals sign\n" + longLine
                                       + "6=Six\n6=Sixth\n[DrumNames]\n38 = Snare\n[InstrumentNames]\n9=Nine");
    settings.SetString(PROPERTY_INSTRUMENT_NAME_FILE, strPath);
    LoadCustomNames();
    EXPECT_EQ(GetInstrumentName(5, 6), "Strings");
    EXPECT_EQ(GetInstrumentName(0, 6), "Piano");
    EXPECT_EQ(GetInstrumentName(7, 6), "");   // the over-long line is skipped
    EXPECT_EQ(GetInstrumentName(6, 6), "Sixth");
    EXPECT_EQ(GetInstrumentName(9, 6), "Nine");
    EXPECT_EQ(GetInstrumentName(3, 6), "");
    EXPECT_EQ(GetInstrumentName(38, 6), "");
    EXPECT_EQ(GetDrumName(38, 12), "Snare");
    EXPECT_EQ(GetDrumName(5, 12), "");

    // Without sections the lines name programs; the path is stored on a good read.
    ClearCustomNames();
    // With the setting empty, the path found in it afterwards can only come from
    // ReadCustomNamesFile.
    settings.SetString(PROPERTY_INSTRUMENT_NAME_FILE, CString());
    const CString strOnly = WriteNames("3=Honky");
    ASSERT_TRUE(ReadCustomNamesFile(strOnly));
    EXPECT_EQ(settings.GetString(PROPERTY_INSTRUMENT_NAME_FILE), strOnly);
    EXPECT_EQ(GetInstrumentName(3, 6), "Honky");
    // A number the file leaves out stays empty: General MIDI names don't fill the gaps of a file
    // that was read.
    EXPECT_EQ(GetInstrumentName(0, 6), "");
    EXPECT_EQ(GetDrumName(3, 12), "");
}

TEST_F(MidiNamesScheme, KeyNameComboListsTheNumbersFromTheTop)
{
    ClearCustomNames();
    ASSERT_TRUE(ReadCustomNamesFile(WriteNames("[DrumNames]\n38=My Snare")));
    // Without names the rows show notes, with key / 12 as the octave: 38 = 3 * 12 + 2 is D-3 and
    // 127 = 10 * 12 + 7 is G-10. With names the text follows the scheme.
    const struct {
        bool bNames;
        int nScheme;
        const char* pszRow38;
        const char* pszRow0;
    } cases[] = {
        {false, 8, "D-3", "G-10"},
        {true, 8, "Acou Snare", " - 128 - "},
        {true, 12, "My Snare", ""},
        {true, 0, "Synth Bass 1", "Gun Shot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszRow38);
        // These locals are destroyed in reverse order, so the combo goes before its parent and the
        // parent before the widget it points to.
        QWidget top;
        CWnd parent;
        parent.m_hWnd = &top;
        parent.AttachWidget();
        CComboBox combo;
        ASSERT_TRUE(combo.Create(0, CRect(0, 0, 100, 200), &parent, 1));
        FillKeyNameCombo(combo, c.bNames, c.nScheme);
        ASSERT_EQ(combo.GetCount(), 128);
        EXPECT_EQ(combo.GetCurSel(), 0);
        EXPECT_EQ(combo.GetItemData(0), 127u);
        // Row r holds key 127 - r, so key 38 is row 89; the item data carries the key whatever
        // text is shown.
        EXPECT_EQ(combo.GetItemData(127 - 38), 38u);
        CString strText;
        combo.GetLBText(127 - 38, strText);
        EXPECT_EQ(strText, c.pszRow38);
        combo.GetLBText(0, strText);
        EXPECT_EQ(strText, c.pszRow0);
    }
}

// The SoundFont's list is built once, whichever thread asks first.
TEST(MidiNames, SoundFontPresetsAreOneListForEveryThread)
{
    // Sized up front and written one element per thread, so the threads need no lock and the
    // vector never moves under them.
    std::vector<const std::vector<CString>*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &GetSoundFontPresetNames(); });
    for (std::thread& thread : threads)
        thread.join();
    // Compares addresses, not contents: equal copies would fail.
    for (const auto* pList : seen)
        EXPECT_EQ(pList, seen[0]);
    ASSERT_EQ(seen[0]->size(), 128u);
    EXPECT_EQ((*seen[0])[127], "Gun Shot");
}

} // namespace
} // namespace tv
