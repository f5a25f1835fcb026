/*
 * Checks the list of system presets, the reading of its text format and the layout filled from a
 * preset. A new list already holds the built-in presets, and ReadFile replaces them with what the
 * file gives. FillSystemLayout then turns a list index and a paper into a layout.
 */
#include "Score/SystemTemplateList.h"

#include "Score/NewRirSettings.h"
#include "Score/ScorePage.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include <string>

namespace tv {
namespace {

TEST(SystemTemplateList, BuiltInListHoldsTheEighteenPresets)
{
    const CSystemTemplateList list;
    ASSERT_EQ(list.GetCount(), 18);
    EXPECT_EQ(list.Find("IDR_ST_SYSTEM_SOLO_PART"), 0);
    EXPECT_EQ(list.Find("IDR_ST_SYSTEM_PIANO"), 1);
    EXPECT_EQ(list.Find("IDR_ST_SYSTEM_DRUM"), 16);
    EXPECT_EQ(list.Find("IDR_ST_SYSTEM_CUSTOM"), CUSTOM_SYSTEM_TEMPLATE);
    // Names are matched with regard to case; an unknown one gives -1.
    EXPECT_EQ(list.Find("IDR_ST_SYSTEM_piano"), -1);

    const CSystemTemplate& piano = *list.GetTemplate(1);
    EXPECT_EQ(piano.file, "Piano.tpl");
    EXPECT_EQ(piano.systems[0], 4);
    EXPECT_EQ(piano.systems[1], 5);
    ASSERT_EQ(piano.staffCount, 2);
    EXPECT_EQ(piano.measures, 4);
    EXPECT_EQ(piano.staves[1].lineSpacing[1], 43);
    EXPECT_EQ(piano.staves[1].templateIndex, 1);
    EXPECT_EQ(piano.staves[1].staffSpacing[0], 392);
    EXPECT_EQ(piano.staves[1].brackets, 0x0505);
    EXPECT_EQ(piano.staves[1].clef, 2);

    const CSystemTemplate& orchestra = *list.GetTemplate(15);
    EXPECT_EQ(orchestra.staffCount, 16);
    EXPECT_EQ(orchestra.measures, 6);
    EXPECT_EQ(orchestra.staves[3].keyOffset, 1);
    EXPECT_EQ(orchestra.staves[9].brackets, 0x0331);
    EXPECT_TRUE(list.GetTemplate(4)->tablature);
    EXPECT_FALSE(list.GetTemplate(4)->percussion);
    EXPECT_TRUE(list.GetTemplate(16)->percussion);
    EXPECT_EQ(list.GetTemplate(18), nullptr);
}

// The list from a file of its own words.
CSystemTemplateList ListFrom(const std::string& text)
{
    // Closing the file before ReadFile opens it by name makes sure the text has been written out.
    // The file is deleted on return, so the list must not need it any more.
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    file.write(text.c_str());
    file.close();
    CSystemTemplateList list;
    list.ReadFile(file.fileName().toUtf8().constData());
    return list;
}

TEST(SystemTemplateList, ReadingKeepsCompletePresetsAndParsesBracketWords)
{
    // Two presets announced, the second cut short; a bracket word with a
    // stray character and one of the wrong length.
    const CSystemTemplateList list = ListFrom("2\n A a.tpl 1 2 2 3 T -\n 1 2 3 4 5 0xZ1f3 6 7\n 1 2 3 4 5 0x12 6 7\n"
                                              " B b.tpl 1 1 1 4 - P\n 1 2 3");
    // The second preset ends in the middle of its staff row and is dropped whole, whatever count
    // the file announced.
    ASSERT_EQ(list.GetCount(), 1);
    const CSystemTemplate& preset = *list.GetTemplate(0);
    EXPECT_EQ(preset.name, "A");
    EXPECT_TRUE(preset.tablature);
    // The stray Z counts as a zero digit, so 0xZ1f3 gives 0x01f3. The word 0x12 is too short and
    // gives 0.
    EXPECT_EQ(preset.staves[0].brackets, 0x01f3);
    EXPECT_EQ(preset.staves[0].keyOffset, 7);
    EXPECT_EQ(preset.staves[1].brackets, 0);
}

TEST(SystemTemplateList, BadCountsAndMissingFilesGiveAnEmptyOrClampedList)
{
    EXPECT_EQ(ListFrom("0").GetCount(), 0);
    EXPECT_EQ(ListFrom("-3 A a 1 1 1 1 - -").GetCount(), 0);
    // A staff count beyond what a preset holds stops the read.
    EXPECT_EQ(ListFrom("1 A a 1 1 40 1 - -").GetCount(), 0);
    // The list starts with the built-in presets, so a count of 0 shows that a failed read discards
    // them too.
    CSystemTemplateList list;
    list.ReadFile("/nonexistent/SysTempl.dat");
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(NewRirSettings, DefaultsAndStaffTables)
{
    CNewRirSettings settings;
    EXPECT_EQ(settings.title, "Untitled");
    EXPECT_EQ(settings.tempo, 120);
    EXPECT_EQ(settings.staffClefs[63], 1);
    settings.staffKeys[5] = -3;
    settings.staffClefs[5] = 2;
    // Both tables go back to their defaults, key 0 and clef 1.
    settings.ResetStaffTables();
    EXPECT_EQ(settings.staffKeys[5], 0);
    EXPECT_EQ(settings.staffClefs[5], 1);
}

TEST(SystemTemplateLayout, FillsThePapersVariantAndDefaultEntries)
{
    const CSystemTemplateList list;
    CSystemTemplate layout;
    // Preset 1 stores 4 and 5 systems; A4 picks the 5 and Letter below the 4. The preset has two
    // staves, so the entry at index 2 shows the defaults beyond them.
    FillSystemLayout(layout, list, 1, PAPER_A4);
    EXPECT_EQ(layout.systems[0], 5);
    EXPECT_EQ(layout.staffCount, 2);
    EXPECT_EQ(layout.measures, 4);
    EXPECT_EQ(layout.staves[2].lineSpacing[0], 100);
    EXPECT_EQ(layout.staves[2].staffSpacing[0], 200);
    EXPECT_EQ(layout.staves[2].brackets, 0);
    FillSystemLayout(layout, list, 1, PAPER_LETTER);
    EXPECT_EQ(layout.systems[0], 4);
    // An index of -1 names no preset and gives a layout of one staff and three measures, even
    // though the layout was filled before.
    FillSystemLayout(layout, list, -1, PAPER_LETTER);
    EXPECT_EQ(layout.staffCount, 1);
    EXPECT_EQ(layout.measures, 3);
}

} // namespace
} // namespace tv
