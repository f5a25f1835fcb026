#include "Resources/MidiNames.h"

#include <gtest/gtest.h>

#include <functional>

namespace tv {
namespace {

TEST(MidiNames, ByNumber)
{
    struct Case {
        std::function<CString(int)> name;
        int number;
        const char* text;
    };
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
        {NamingSchemeName, 0, "General Midi"},
        {NamingSchemeName, 4, "Numeric"},
        {NamingSchemeName, 5, "GeneralUser GS"},
        {NamingSchemeName, 6, "Custom"},
        {NamingSchemeName, 8, "General Midi Drums"},
        {NamingSchemeName, 12, "Custom"},
        {NamingSchemeName, 13, ""},
        {NamingSchemeName, -1, ""},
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

TEST(MidiNames, InstrumentNamesFollowTheScheme)
{
    const struct {
        int nProgram;
        int nScheme;
        const char* pszName;
    } cases[] = {
        {0, 0, "Grand Piano"}, {127, 2, "Gun Shot"}, {40, 3, "Violin"}, {0, 1, "Acou Piano 1"},
        {0, 4, " - 1 - "},     {9, 6, " - 10 - "},   {128, 0, " - 129 - "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetInstrumentName(c.nProgram, c.nScheme), c.pszName) << c.nProgram << " " << c.nScheme;
}

} // namespace
} // namespace tv
