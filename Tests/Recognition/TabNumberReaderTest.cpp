#include "Recognition/TabNumberReader.h"

#include "BuilderPage.h"
#include "DrawnPage.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "ScriptedTextOcr.h"
#include "Score/Measure.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/VerticalEventChunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

namespace tv {
namespace {

using test::DrawnPageRun;
using test::ScriptedTextOcrScope;
using test::StaffPage;

constexpr int TAB_TEST_TOP = 600;
constexpr int TAB_TEST_SPACING = 24;

// A staff of the given line count at row 600, spacing 24, from column 300
// to 2300, with barlines at the x given; fret numbers are drawn as ink 16
// rows high across a gap cut into their line and scripted to read as the
// digit given.
class TabPage {
public:
    TabPage(int nLines, std::vector<int> barlines) : page(2550, 1000), m_nLines(nLines), m_barlines(std::move(barlines))
    {
        for (int j = 0; j < nLines; ++j)
            page.Line(300, 2300, LineY(j), 2);
    }

    static int LineY(int j) { return TAB_TEST_TOP + j * TAB_TEST_SPACING; }

    void DrawDigit(int x, int j, int nWidth, int nDigit)
    {
        const int y = LineY(j);
        for (int row = y; row < y + 2; ++row)
            for (int column = x - 3; column < x + nWidth + 3; ++column)
                page.Clear(column, row);
        page.Fill(CRect(x, y - 8, x + nWidth, y + 8));
        m_digits.emplace_back(CRect(x - 2, y - 12, x + nWidth + 2, y + 12), nDigit);
    }

    CTabNumberReader& Read()
    {
        pRun = std::make_unique<DrawnPageRun>(page);
        TStaffRecord& record = pRun->table->records[0];
        FillStraightStaff(record, 300, 2300, TAB_TEST_TOP, 0, TAB_TEST_SPACING);
        for (int k = 0; k < record.knotCount(); ++k) {
            TStaffKnot& knot = record.knots[k];
            knot.lineCount() = m_nLines;
            for (int j = 0; j < m_nLines; ++j)
                knot.lineY(j) = LineY(j);
            knot.spacingHint() = TAB_TEST_SPACING;
        }
        pRun->table->staffCount() = 1;
        if (bLocatedNote) {
            CLocStaveData& block = *pRun->Set().GetOrCreateStaveData(0);
            block.params.pStaff = &record;
            block.stems[0].stemRect = CRect(700, LineY(0) - 60, 703, LineY(0));
            block.stems[0].noteCount = 1;
            block.stemCount = 1;
        }
        m_barlineTable.assign(STAFF_BARLINE_TABLE_BYTES, 0);
        TBarlineEntry* pBlock = GetBarlineBlock(m_barlineTable.data(), 0);
        pBlock[0].left() = static_cast<int16_t>(m_barlines.size() + 1);
        for (size_t i = 0; i < m_barlines.size(); ++i)
            pBlock[i + 1] = TBarlineEntry{{static_cast<int16_t>(m_barlines[i]), TAB_TEST_TOP,
                                           static_cast<int16_t>(m_barlines[i] + 3),
                                           static_cast<int16_t>(LineY(m_nLines - 1)), 1}};
        ScriptedTextOcrScope scope([this](test::ScriptedTextOcr& ocr) {
            for (const auto& [box, nDigit] : m_digits)
                ocr.ScriptDigit(box, nDigit);
        });
        CTabNumberReader& reader = pRun->Set().m_tabFrets;
        reader.Read(&pRun->info, *pRun->table, m_barlineTable.data(), nullptr);
        nEngines = scope.nMade;
        return reader;
    }

    // Each chord's (line, fret) members, left to right as read.
    static std::vector<std::vector<std::pair<int, int>>> Chords(const CTabNumberReader& reader)
    {
        std::vector<std::vector<std::pair<int, int>>> chords;
        for (const TTabChord& chord : reader.m_chords) {
            chords.emplace_back();
            for (const TTabNumber& member : chord.members)
                chords.back().emplace_back(member.line, member.value);
        }
        return chords;
    }

    StaffPage page;
    std::unique_ptr<DrawnPageRun> pRun;
    int nEngines = 0;
    // The note passes located a note with a head on the staff.
    bool bLocatedNote = false;

private:
    int m_nLines;
    std::vector<int> m_barlines;
    std::vector<BYTE> m_barlineTable;
    std::vector<std::pair<CRect, int>> m_digits;
};

using TabChords = std::vector<std::vector<std::pair<int, int>>>;

} // namespace

// A leading 1 close before a digit makes one fret (12); 2 before 1 stays
// two; numbers stacked on different lines are one chord; a number
// crossing the measure's right end and one in a measure narrower than two
// line margins are not read.
TEST(TabNumberReader, DigitsJoinIntoFretsAndStackIntoChords)
{
    TabPage page(6, {300, 1000, 1700, 1740});
    page.DrawDigit(400, 0, 4, 1);
    page.DrawDigit(411, 0, 12, 2);
    page.DrawDigit(600, 0, 12, 2);
    page.DrawDigit(619, 0, 4, 1);
    page.DrawDigit(800, 2, 12, 3);
    page.DrawDigit(801, 4, 12, 5);
    page.DrawDigit(990, 1, 12, 7);
    page.DrawDigit(1710, 1, 12, 9);
    const CTabNumberReader& reader = page.Read();
    EXPECT_EQ(TabPage::Chords(reader), (TabChords{{{0, 12}}, {{0, 2}}, {{0, 1}}, {{2, 3}, {4, 5}}}));
    // One engine reads the page's numbers.
    EXPECT_EQ(page.nEngines, 1);
    ASSERT_EQ(reader.m_chords.size(), 4u);
    EXPECT_EQ(reader.m_chords[0].rect.left, 400);
    EXPECT_EQ(reader.m_chords[0].rect.right, 423);
    EXPECT_TRUE(reader.OverlapsNumber(CRect(802, TabPage::LineY(2) - 6, 810, TabPage::LineY(2) + 6)));
    EXPECT_FALSE(reader.OverlapsNumber(CRect(700, TabPage::LineY(2) - 6, 710, TabPage::LineY(2) + 6)));
}

// Four- and six-line staves are read, five-line staves never; nor a staff
// on which the note passes located notes, whatever its line count (a staff
// of notes with a line missed or a ledger line taken for one).
TEST(TabNumberReader, OnlyFourAndSixLineStavesWithoutNotesAreRead)
{
    struct Case {
        int nLines;
        bool bLocatedNote;
        size_t nChords;
    };
    const Case cases[] = {{4, false, 1u}, {5, false, 0u}, {6, false, 1u}, {4, true, 0u}, {6, true, 0u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nLines << " lines, located note " << c.bLocatedNote);
        TabPage page(c.nLines, {300, 1000});
        page.bLocatedNote = c.bLocatedNote;
        page.DrawDigit(500, 1, 12, 4);
        EXPECT_EQ(page.Read().m_chords.size(), c.nChords);
    }
}

// A chord becomes a tablature stem with a note per number, the string
// counted from the bottom line; a chord no measure takes (its staff's
// measure hidden) is dropped with its notes.
TEST(TabNumberReader, TransferAddsStemsAndNotesOnTheirStrings)
{
    for (const int nLines : {6, 4}) {
        SCOPED_TRACE(nLines);
        test::BuilderPage builder;
        builder.AddStaff(300, 2300, TAB_TEST_TOP, true, TAB_TEST_SPACING, nLines);
        builder.AddStaff(300, 2300, TAB_TEST_TOP + 300, false, TAB_TEST_SPACING, nLines);
        builder.BuildPage(nullptr, false);
        builder.Systems().GetSystem(0)->GetMeasure(1)->SetShown(nullptr, FALSE);
        TabPage page(nLines, {300, 1000});
        CTabNumberReader& reader = page.Read();
        const CRect top(800, 590, 812, 606);
        const CRect third(800, 638, 812, 654);
        const CRect hidden(800, 890, 812, 906);
        ASSERT_TRUE(builder.Builder().SelectStaffByIndex(0, 1));
        ASSERT_EQ(builder.Builder().AddTabStem(0, hidden, 9, 0), nullptr);
        reader.m_chords = {TTabChord{hidden, 1, {TTabNumber{hidden, 1, 0, 3}}},
                           TTabChord{CRect(800, 590, 812, 654), 0,
                                     {TTabNumber{top, 0, 0, 12}, TTabNumber{third, 0, 2, 0}}}};
        reader.Transfer(&builder.Builder(), 0);
        std::vector<std::tuple<int, int>> notes;
        builder.Builder().SelectStaffByIndex(0, 0);
        for (CVerticalEventChunk* pEvent : builder.Builder().CollectVerticalEvents(0)) {
            std::vector<CTabulatureNoteChunk*> heads;
            pEvent->CollectTablatureHeads(heads);
            for (const CTabulatureNoteChunk* pHead : heads)
                notes.emplace_back(pHead->GetParam(CTabulatureNoteChunk::paramString),
                                   pHead->GetParam(CTabulatureNoteChunk::paramFret));
        }
        std::sort(notes.begin(), notes.end());
        const std::vector<std::tuple<int, int>> expected = {{nLines - 3, 0}, {nLines - 1, 12}};
        EXPECT_EQ(notes, expected);
    }
}

} // namespace tv
