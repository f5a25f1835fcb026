/*
 * Checks how synthesizer settings and sound font lists are turned into strings and back, and how
 * they are stored per slot. Both managers take a property number, parse a semicolon-separated
 * string into entries and serialize them again; Load and Save do the same through the
 * application's settings. SoundFontSettings provides that store and has to exist before either is
 * called. Tests that only parse pass 0 and never touch the store.
 */
#include "SoundFontTestSupport.h"

#include <QCoreApplication>

#include "Mac/MacMFC/Paths.h"

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::playback_test;

// The whole string is compared, so order and number format count as well: switches and counts are
// plain integers, levels have six decimals.
TEST(FluidSynthSettings, TheDefaultStringHoldsSevenPairsInNameOrder)
{
    EXPECT_EQ(CFluidSynthSettingsManager::BuildDefaultSettings(),
              "synth.chorus.active:1;synth.chorus.depth:8.000000;synth.chorus.level:2.000000;synth.chorus.nr:3;"
              "synth.chorus.speed:0.300000;synth.gain:1.000000;synth.midi-bank-select:gs");
}

TEST(FluidSynthSettings, ParsingKeepsPairsTakesTwoPartsOfLongerPiecesAndSkipsLoneNames)
{
    // Each text is parsed and written back. The results come out sorted by name, a repeated name
    // keeps its last value, and an empty name is accepted as long as it has a value.
    const struct {
        const char* lpszText;
        const char* lpszSerialized;
    } CASES[] = {
        {"", ""},
        {"a:1", "a:1"},
        {"lone;b:2;c:3:4", "b:2;c:3"},
        {"z:1;a:2", "a:2;z:1"},
        {"a:1;a:2", "a:2"},
        // "a:" has no second part: a lone name.
        {"a:;:b", ":b"},
        {";;a:1;", "a:1"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.lpszText);
        CFluidSynthSettingsManager settings(0);
        settings.Parse(c.lpszText);
        // Starts with other text so that the empty cases show that Serialize replaces the string
        // and does not append to it.
        std::string text = "stale";
        settings.Serialize(text);
        EXPECT_EQ(text, c.lpszSerialized);
    }
}

TEST(FluidSynthSettings, ValuesAreWrittenAsTextIntegersOrSixDecimals)
{
    CFluidSynthSettingsManager settings(0);
    // Gives x a value beforehand, so that SetText is seen to overwrite it.
    settings.Parse("x:old");
    settings.SetInt("i", -42);
    settings.SetNumber("synth.chorus.speed", 0.3);
    settings.SetNumber("big", 1e7);
    settings.SetText("x", "new");
    EXPECT_EQ(settings.Get("i"), "-42");
    EXPECT_EQ(settings.Get("synth.chorus.speed"), "0.300000");
    // A large number is written out in full and not as 1e+07.
    EXPECT_EQ(settings.Get("big"), "10000000.000000");
    EXPECT_EQ(settings.Get("x"), "new");
    EXPECT_TRUE(settings.Contains("i"));
    EXPECT_FALSE(settings.Contains("missing"));
    // A missing name reads as an empty string, so Contains is the way to tell whether it is there.
    EXPECT_EQ(settings.Get("missing"), "");
}

TEST(FluidSynthSettings, LoadAndSaveGoThroughTheApplicationsStringSetting)
{
    SoundFontSettings owner;
    CFluidSynthSettingsManager settings(8380);
    // Nothing has been saved for this slot yet, so Load brings in the defaults.
    settings.Load();
    EXPECT_EQ(settings.Get("synth.midi-bank-select"), "gs");
    settings.SetText("audio.driver", "file");
    settings.Save();
    // rfind with position 0 can match only at the start, which makes this a prefix test. The new
    // name comes first because the string is sorted.
    EXPECT_EQ(owner.Get(8380).rfind("audio.driver:file;synth.chorus.active:1", 0), 0u);
    // Other slots keep their own string.
    EXPECT_EQ(owner.Get(8382), CFluidSynthSettingsManager::BuildDefaultSettings());
}

TEST(SoundFontList, BuiltInNamesResolveIntoTheResourcesFolderAndPathsStayAsTheyAre)
{
    CFluidSynthSoundfontsManager list(0);
    list.Parse("FluidR3_GM.sf2;/data/My.sf2;/x/FluidR3_GM.sf2;GeneralUser_GS_v1.442.sf2");
    ASSERT_EQ(list.GetCount(), 4);
    const std::string resources = GetResourcesDir().ToStdString();
    // Indexes 4 and -1 lie outside the four entries: they answer false and an empty path and do
    // not fail.
    const struct {
        int i;
        bool bBuiltIn;
        std::string path;
    } CASES[] = {
        {0, true, resources + "/FluidR3_GM.sf2"},
        {1, false, "/data/My.sf2"},
        // Only the bare name is built in.
        {2, false, "/x/FluidR3_GM.sf2"},
        {3, true, resources + "/GeneralUser_GS_v1.442.sf2"},
        {4, false, ""},
        {-1, false, ""},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.i);
        EXPECT_EQ(list.IsBuiltIn(c.i), c.bBuiltIn);
        EXPECT_EQ(list.GetPath(c.i), c.path);
    }
    EXPECT_EQ(resources, QCoreApplication::applicationDirPath().toStdString() + "/resources");
}

TEST(SoundFontList, AddingStoresBuiltInFilesByNameWhereverTheyLie)
{
    CFluidSynthSoundfontsManager list(0);
    // Only the last part of the path is compared with the built-in names. A match drops the
    // folder, which is why the first two calls store the same entry; duplicates are kept.
    list.Add("/usr/share/sounds/sf2/FluidR3_GM.sf2");
    list.Add("/elsewhere/FluidR3_GM.sf2");
    list.Add("/usr/share/sounds/sf2/TimGM6mb.sf2");
    // The whole file name has to match, so a built-in name with something after it is stored as
    // given.
    list.Add("FluidR3_GM.sf2.bak");
    std::string text;
    list.Serialize(text);
    EXPECT_EQ(text, "FluidR3_GM.sf2;FluidR3_GM.sf2;/usr/share/sounds/sf2/TimGM6mb.sf2;FluidR3_GM.sf2.bak");
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    list.ResetToDefaults();
    EXPECT_EQ(list.GetEntries(), (std::vector<std::string>{"FluidR3_GM.sf2", "SGM-v2.01-YamahaGrand-Guit-Bass-v2.7.sf2",
                                                           "GeneralUser_GS_v1.442.sf2"}));
}

TEST(SoundFontList, EachSlotStartsWithItsBuiltInSoundFontAndTheLibraryWithAllThree)
{
    SoundFontSettings owner;
    const std::string resources = GetResourcesDir().ToStdString() + "/";
    // The slots hold full paths, while the library at 8392 holds bare names. That difference
    // decides what IsBuiltIn answers after loading.
    EXPECT_EQ(owner.Get(8363), resources + "FluidR3_GM.sf2");
    EXPECT_EQ(owner.Get(8379), resources + "SGM-v2.01-YamahaGrand-Guit-Bass-v2.7.sf2");
    EXPECT_EQ(owner.Get(8381), resources + "GeneralUser_GS_v1.442.sf2");
    EXPECT_EQ(owner.Get(8383), resources + "FluidR3_GM.sf2");
    EXPECT_EQ(owner.Get(8392), "FluidR3_GM.sf2;SGM-v2.01-YamahaGrand-Guit-Bass-v2.7.sf2;GeneralUser_GS_v1.442.sf2");
    CFluidSynthSoundfontsManager library(8392);
    library.Load();
    EXPECT_EQ(library.GetCount(), 3);
    EXPECT_TRUE(library.IsBuiltIn(2));
    // A stored path to a built-in file is a path, not a name.
    CFluidSynthSoundfontsManager slotA(8363);
    slotA.Load();
    EXPECT_FALSE(slotA.IsBuiltIn(0));
    EXPECT_EQ(slotA.GetPath(0), resources + "FluidR3_GM.sf2");
}
