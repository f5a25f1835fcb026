#include "Recognition/ChordDiagramLocator.h"
#include "Recognition/ChordDiagramReader.h"

#include "BuilderPage.h"
#include "DrawnPage.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/MeasureAreas.h"
#include "Recognition/RecogThread.h"
#include "../Score/ScorePageTestSupport.h"
#include "Score/GuitarChunkData.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace tv {
namespace {

using test::DrawnPageRun;
using test::StaffPage;

constexpr int GRID_TEST_STAFF_TOP = 600;
constexpr int GRID_TEST_GAP = 16;

// A grid drawn in code: strings 2 wide, gap apart, from the nut's top
// row down to the last fret line; fret lines 2 thick, one spacing apart
// below the nut; dots of radius 5 in the middle of their fret space,
// rings of radius 5 above the nut.
struct GridDrawing {
    int left = 1000;
    int nutTop = 460;
    int strings = 6;
    int fretLines = 6;   // the nut included
    int spacing = 20;
    int nutThickness = 6;
    std::vector<std::pair<int, int>> dots;   // string, fret space from 1
    std::vector<int> rings;
    bool bRingsTouchNut = false;
    int overshoot = 0;   // rows the strings run on below the last fret line
    // A bracket over the strings first .. last, with or without legs.
    int barreFirst = -1;
    int barreLast = -1;
    bool bBarreLegs = true;

    int StringX(int i) const { return left + i * GRID_TEST_GAP; }
    int FretTop(int k) const { return k == 0 ? nutTop : nutTop + k * spacing; }
    int Bottom() const { return FretTop(fretLines - 1) + 2; }

    void Draw(StaffPage& page) const
    {
        const int right = StringX(strings - 1) + 2;
        page.Fill(CRect(left, nutTop, right, nutTop + nutThickness));
        for (int k = 1; k < fretLines; ++k)
            page.Fill(CRect(left, FretTop(k), right, FretTop(k) + 2));
        for (int i = 0; i < strings; ++i)
            page.Fill(CRect(StringX(i), nutTop, StringX(i) + 2, Bottom() + overshoot));
        for (const auto& [string, space] : dots)
            page.Dot(StringX(string) + 1, (FretTop(space - 1) + (space == 1 ? nutThickness : 2) + FretTop(space)) / 2, 5);
        for (int string : rings)
            page.Oval(StringX(string) + 1, nutTop - (bRingsTouchNut ? 6 : 11), 5, 5, false);
        if (barreFirst >= 0) {
            const int x0 = StringX(barreFirst) - 2;
            const int x1 = StringX(barreLast) + 4;
            const int y = nutTop - 18;
            page.Fill(CRect(x0, y, x1, y + 2));
            if (bBarreLegs) {
                page.Fill(CRect(x0, y + 2, x0 + 2, y + 8));
                page.Fill(CRect(x1 - 2, y + 2, x1, y + 8));
            }
        }
    }
};

// One staff of spacing 20 at row 600 under the grids, in the table of a
// recogniser whose builder cursor 0 stands on it; settings 513 and 535 as
// given.
class GridPage {
public:
    explicit GridPage(int nStrings = 6, int nSuppress = 0) : page(2550, 1000)
    {
        builder.AddStaff(300, 2300, GRID_TEST_STAFF_TOP);
        builder.BuildPage(nullptr, false);
        m_settings.SetInternalInt(SETTING_FRETBOARD_STRINGS, nStrings);
        m_settings.SetInternalBool(SETTING_SUPPRESS_CHORD_SYMBOLS, nSuppress != 0);
        page.Staff(300, 2300, GRID_TEST_STAFF_TOP, 20, 2);
    }

    // The page run: staff tables set, buffers made.
    void Run()
    {
        context.pBuilder = &builder.Builder();
        pRun = std::make_unique<DrawnPageRun>(page, 300, &context);
        CPageRecognizer& recognizer = pRun->recognizer;
        recognizer.FindStaves(pRun->PageBits());
        TStaffTable& table = *recognizer.GetStaffTable();
        table = TStaffTable{};
        FillStraightStaff(table.records[0], 300, 2300, GRID_TEST_STAFF_TOP, 0, 20);
        table.staffCount() = 1;
        table.SetCurrent(0);
        table.previousIndex() = -1;
        table.nextIndex() = -1;
        builder.Builder().SelectStaffByIndex(0, 0);
        for (auto& buffer : m_buffers)
            buffer.assign(2 * 2550 + 8, 0);
        for (size_t b = 0; b < m_buffers.size(); ++b)
            m_pointers[b] = reinterpret_cast<BYTE*>(m_buffers[b].data());
        TShortBoxList{m_buffers[6].data()}.Clear();
    }

    // FindChordDiagrams over the staff; the chords read.
    const CLocMgrGuitarChord& Find()
    {
        Run();
        TMeasureAreas areas{};
        FindChordDiagrams(pRun->recognizer, 0, TStaffNeighbours{-1, 0, -1}, m_pointers.data(), areas);
        return pRun->Set().m_guitarChord;
    }

    static const CGuitarChunkData& Chord(const CLocMgrGuitarChord& chords, int i)
    {
        return static_cast<const CLocMgrGuitarChord::TGuitarChordData&>(chords.GetAt(i)).m_chord;
    }

    BYTE* const* Buffers() const { return m_pointers.data(); }

    test::BuilderPage builder;
    StaffPage page;
    TRecogWorkerContext context;
    std::unique_ptr<DrawnPageRun> pRun;

private:
    page_test::SettingsScope m_settings;
    std::array<std::vector<int16_t>, 10> m_buffers;
    std::array<BYTE*, 10> m_pointers{};
};

} // namespace

// The grid's dots, open-string rings and barre read into the shape: a
// stopped string 0x10 | its fret space, an open one 0x10, the others 0,
// the barre's first string 0x80 | (its last string, counted from 1, less
// one) << 12; byte 22 the strings over the fret lines.
TEST(ChordDiagram, AGridReadsIntoItsShape)
{
    struct Case {
        const char* pszName;
        GridDrawing grid;
        BYTE shape;
        std::array<WORD, 6> states;
    };
    GridDrawing plain;
    plain.dots = {{1, 2}, {3, 1}};
    plain.rings = {0, 5};
    GridDrawing thickNut = plain;
    thickNut.nutThickness = 8;
    GridDrawing touching = plain;
    touching.bRingsTouchNut = true;
    GridDrawing overshoot;
    overshoot.fretLines = 4;
    overshoot.overshoot = 20;
    overshoot.dots = {{2, 3}};
    GridDrawing barre;
    barre.dots = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};
    barre.barreFirst = 1;
    barre.barreLast = 4;
    GridDrawing plainBar = barre;
    plainBar.bBarreLegs = false;
    const Case cases[] = {
        {"plain", plain, 0x66, {0x10, 0x12, 0, 0x11, 0, 0x10}},
        {"thick nut", thickNut, 0x66, {0x10, 0x12, 0, 0x11, 0, 0x10}},
        {"rings touching the nut", touching, 0x66, {0x10, 0x12, 0, 0x11, 0, 0x10}},
        {"strings running on: a fret line added", overshoot, 0x65, {0, 0, 0x13, 0, 0, 0}},
        {"barre", barre, 0x66, {0x11, 0x11 | 0x80 | (4 << 12), 0x11, 0x11, 0x11, 0x11}},
        {"bar without legs", plainBar, 0x66, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        GridPage page;
        c.grid.Draw(page.page);
        const CLocMgrGuitarChord& chords = page.Find();
        ASSERT_EQ(chords.GetCount(), 1);
        const CGuitarChunkData& chord = GridPage::Chord(chords, 0);
        EXPECT_EQ(chord.shape, c.shape);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(chord.strings[i], c.states[static_cast<size_t>(i)]) << "string " << i;
        // The grid's box is offered to the grid manager too.
        EXPECT_EQ(page.pRun->Set().m_guitar.GetCount(), 1);
    }
}

// Grids that are not read: too few fret lines or strings for the setting,
// and nothing at all with chord symbols suppressed.
TEST(ChordDiagram, GridsOfTheWrongSizeOrSuppressedAreNotRead)
{
    struct Case {
        const char* pszName;
        int nStrings;
        int nFretLines;
        int nSetting;
        int nSuppress;
    };
    const Case cases[] = {
        {"three fret lines", 6, 3, 6, 0},
        {"one string too few", 5, 6, 6, 0},
        {"chord symbols suppressed", 6, 6, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        GridPage page(c.nSetting, c.nSuppress);
        GridDrawing grid;
        grid.strings = c.nStrings;
        grid.fretLines = c.nFretLines;
        grid.spacing = c.nFretLines == 3 ? 30 : 20;
        grid.Draw(page.page);
        EXPECT_EQ(page.Find().GetCount(), 0);
        EXPECT_EQ(page.pRun->Set().m_guitar.GetCount(), 0);
    }
    // The same grid with the setting's string count is read.
    GridPage page(5);
    GridDrawing grid;
    grid.strings = 5;
    grid.Draw(page.page);
    EXPECT_EQ(page.Find().GetCount(), 1);
}

// The shape counts fret lines in four bits: fifteen are read, sixteen are
// refused rather than spill into the string count.
TEST(ChordDiagram, SixteenFretLinesAreRefused)
{
    for (const int nFretLines : {15, 16}) {
        SCOPED_TRACE(nFretLines);
        GridPage page;
        GridDrawing grid;
        grid.nutTop = 350;
        grid.spacing = 16;
        grid.fretLines = nFretLines;
        grid.Draw(page.page);
        page.Run();
        TShortRect rect{static_cast<int16_t>(grid.left), static_cast<int16_t>(grid.nutTop),
                        static_cast<int16_t>(grid.StringX(5) + 2), static_cast<int16_t>(grid.Bottom())};
        const int nRead = ReadChordDiagram(page.pRun->recognizer, 0, rect, GRID_TEST_GAP, page.Buffers());
        const CLocMgrGuitarChord& chords = page.pRun->Set().m_guitarChord;
        if (nFretLines == 15) {
            EXPECT_NE(nRead, 0);
            ASSERT_EQ(chords.GetCount(), 1);
            EXPECT_EQ(GridPage::Chord(chords, 0).shape, 0x6F);
        } else {
            EXPECT_EQ(nRead, 0);
            EXPECT_EQ(chords.GetCount(), 0);
        }
    }
}

} // namespace tv
