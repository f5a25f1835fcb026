/*
 * Tests the structure table on its own, with rows made by hand. The table has four columns, for
 * documents, score parts, parts and voices; a row names its parent in the column before it by id,
 * and its vertical place is a slot. Small helpers build rows and read slots, names, sources and
 * selection back as plain vectors. TwoDocumentStructure gives a sound table, which tests edit or
 * damage before they call the operation in question. Its ids equal the list indexes at first, so a
 * plain number can serve as either until rows are removed.
 */
#include "UI/ScrStrucTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

using Table = CScrStrucTable;

// A row as the structure model makes it: one line standing for itself.
CScrStrucRow& AddStrucRow(Table& table, int nColumn, const char* lpszName, int nParent, int nSlot, int nLines = 1)
{
    auto& column = table.columns[nColumn];
    CScrStrucRow row;
    // Ids come from the column's counter, so in a table grown only by this helper the id equals
    // the row's index.
    row.id = static_cast<short>(column.nextId++);
    for (int i = 0; i < nLines; ++i) {
        row.sources.push_back(row.id);
        row.names.emplace_back(lpszName);
    }
    row.parent = static_cast<short>(nParent);
    row.slot = static_cast<short>(nSlot);
    column.rows.push_back(row);
    // Callers use the reference at once, since adding another row to the column may move the rows.
    return column.rows.back();
}

std::vector<int> StrucSlots(const Table& table, int nColumn)
{
    // Slots come in list order, not in screen order, so a move shows as changed numbers at
    // unchanged positions.
    std::vector<int> slots;
    for (const CScrStrucRow& row : table.columns[nColumn].rows)
        slots.push_back(row.slot);
    return slots;
}

std::vector<std::string> StrucNames(const CScrStrucRow& row)
{
    std::vector<std::string> names;
    for (const CString& name : row.names)
        names.emplace_back(name.GetString());
    return names;
}

std::vector<int> StrucSources(const CScrStrucRow& row)
{
    // Two iterators in braces select the range constructor, which also widens the short ids to int
    // for comparison with plain lists.
    return {row.sources.begin(), row.sources.end()};
}

void SelectStrucRows(Table& table, int nColumn, const std::vector<int>& indexes)
{
    // Adds to the selection already there; rows that are not named keep their state.
    for (int i : indexes)
        Table::SetSelected(table.columns[nColumn].rows[i], true);
}

std::vector<int> SelectedStrucIndexes(const Table& table, int nColumn)
{
    std::vector<int> indexes;
    for (int i = 0; i < table.GetRowCount(nColumn); ++i) {
        if (table.columns[nColumn].rows[i].IsSelected())
            indexes.push_back(i);
    }
    return indexes;
}

// Two documents: document 0 with score parts 0 and 1, document 1 with score
// part 2; score part 0 holds parts "Violin" and "Cello", part 1 "Violin",
// part 2 "Flute"; each part has voice 1, Cello also voice 2.
Table TwoDocumentStructure()
{
    Table table;
    // Shows all four columns. Moving, counting the selection and counting slots pass over the
    // columns from columnCount on.
    table.columnCount = 4;
    AddStrucRow(table, 0, "Doc A", -1, 0);
    AddStrucRow(table, 0, "Doc B", -1, 4);
    AddStrucRow(table, 1, "Score A1", 0, 0);
    AddStrucRow(table, 1, "Score A2", 0, 2);
    AddStrucRow(table, 1, "Score B1", 1, 4);
    AddStrucRow(table, 2, "Violin", 0, 0);
    AddStrucRow(table, 2, "Cello", 0, 1);
    AddStrucRow(table, 2, "Violin", 1, 2);
    AddStrucRow(table, 2, "Flute", 2, 4);
    // Merging by colour tells voices apart by this value: 0 for a part's first voice, 0xCC for its
    // second.
    AddStrucRow(table, 3, "V1", 0, 0).textColour = 0;
    AddStrucRow(table, 3, "C1", 1, 1).textColour = 0;
    AddStrucRow(table, 3, "C2", 1, 2).textColour = 0xCC;
    AddStrucRow(table, 3, "V1b", 2, 3).textColour = 0;
    AddStrucRow(table, 3, "F1", 3, 4).textColour = 0;
    table.RecountSlots();
    return table;
}

// Rows make room only if one of them covers the new slot. With rows at 0, 1 and 2, inserting at 1
// moves the last two to 2 and 3; with rows at 0 and 3, slot 1 is free and nothing moves.
TEST(ScrStrucTable, InsertRowMakesRoomOnlyWhereRowsCoverTheSlot)
{
    struct Case {
        const char* lpszWhat;
        std::vector<std::pair<int, int>> rows;   // slot, lines
        int nInsertAt;
        std::vector<int> slotsAfter;             // the old rows, then the new one
    };
    const Case cases[] = {
        {"beyond the last slot nothing moves", {{0, 1}, {1, 1}}, 5, {0, 1, 5}},
        {"a free slot inside leaves the rows", {{0, 1}, {3, 1}}, 1, {0, 3, 1}},
        {"a block below moves down one", {{0, 1}, {1, 1}, {2, 1}}, 1, {0, 2, 3, 1}},
        {"the top of a two-line row pushes it down", {{0, 1}, {1, 2}}, 1, {0, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszWhat);
        Table table;
        for (const auto& [nSlot, nLines] : c.rows)
            AddStrucRow(table, 2, "p", -1, nSlot, nLines);
        table.RecountSlots();
        const int n = table.InsertRow(2, c.nInsertAt);
        // The new row goes to the end of the list whatever its slot, so its index is the old row
        // count.
        ASSERT_EQ(n, static_cast<int>(c.rows.size()));
        EXPECT_EQ(StrucSlots(table, 2), c.slotsAfter);
        const CScrStrucRow& added = table.columns[2].rows[n];
        // A row made by hand has one line, and the source -1 says that no initial row stands
        // behind it.
        EXPECT_EQ(StrucSources(added), std::vector<int>{-1});
        EXPECT_EQ(StrucNames(added), std::vector<std::string>{""});
        EXPECT_EQ(added.parent, -1);
    }
}

TEST(ScrStrucTable, IdsComeFromTheCounterAndAreNeverReused)
{
    Table table;
    EXPECT_EQ(table.InsertRow(1, 0), 0);
    EXPECT_EQ(table.InsertRow(1, 1), 1);
    EXPECT_EQ(table.RemoveSubtree({1, 1}), 1);
    EXPECT_EQ(table.InsertRow(1, 1), 1);
    // Index 1 was free again after the removal, but id 1 was not: the counter had gone on to 2.
    EXPECT_EQ(table.columns[1].rows[1].id, 2);
    // A refused slot still uses up an id.
    EXPECT_EQ(table.InsertRow(1, Table::MAX_SLOT + 1), -1);
    // The refused slot above took id 3. Column 4 does not exist, and asking for it leaves column
    // 1's counter alone, so the next row gets id 4.
    EXPECT_EQ(table.InsertRow(4, 0), -1);
    EXPECT_EQ(table.InsertRow(1, Table::MAX_SLOT), 2);
    EXPECT_EQ(table.columns[1].rows[2].id, 4);
}

TEST(ScrStrucTable, CopySubtreeCopiesDescendantsButLeavesTheTopWithoutParent)
{
    Table table = TwoDocumentStructure();
    const int n = table.CopySubtree({2, 1}, 2);   // Cello
    ASSERT_GE(n, 0);
    const CScrStrucRow& copy = table.columns[2].rows[n];
    EXPECT_EQ(copy.parent, -1);
    EXPECT_EQ(StrucNames(copy), std::vector<std::string>{"Cello"});
    EXPECT_EQ(StrucSources(copy), std::vector<int>{1});
    std::vector<std::string> copiedVoices;
    for (const CScrStrucRow& voice : table.columns[3].rows) {
        // Matching on the copy's own id finds the new voices and not those of the original Cello.
        if (voice.parent == copy.id)
            copiedVoices.push_back(voice.names.front().GetString());
    }
    EXPECT_EQ(copiedVoices, (std::vector<std::string>{"C1", "C2"}));
    EXPECT_EQ(table.columns[3].rows.back().textColour, 0xCCu);
    // The copy's voices are new rows: the originals keep their parent.
    EXPECT_EQ(table.columns[3].rows[1].parent, 1);
    EXPECT_EQ(table.Validate(), Table::validNoParent);
    // Validate selects the row at fault, which is the copy without a parent.
    EXPECT_EQ(SelectedStrucIndexes(table, 2), std::vector<int>{n});
}

TEST(ScrStrucTable, RemoveSubtreeTakesEveryDescendant)
{
    Table table = TwoDocumentStructure();
    // The document, its 2 score parts, their 3 parts and the 4 voices V1, C1, C2 and V1b.
    EXPECT_EQ(table.RemoveSubtree({0, 0}), 1 + 2 + 3 + 4);
    EXPECT_EQ(table.GetRowCount(0), 1);
    EXPECT_EQ(table.GetRowCount(1), 1);
    EXPECT_EQ(table.GetRowCount(2), 1);
    EXPECT_EQ(StrucNames(table.columns[3].rows[0]), std::vector<std::string>{"F1"});
    EXPECT_EQ(table.RemoveSubtree({0, 5}), 0);
    EXPECT_EQ(table.RemoveSubtree({-1, -1}), 0);
}

// A block changes places with the rows it passes. Moving slots 0 and 1 down three puts them at 3
// and 4, and the passed rows go from 2, 3 and 4 to 0, 1 and 2. An upward move is cut to the room
// above the block: rows 2 and 3 asked to go up five go up two. With a selected row already at slot
// 0, no row moves.
TEST(ScrStrucTable, MoveSelectedShiftsTheBlockAndTheRowsItPasses)
{
    struct Case {
        const char* lpszWhat;
        std::vector<int> selected;
        int nDelta;
        bool bResult;
        std::vector<int> slotsAfter;
    };
    // Five rows at slots 0 to 4, in that list order.
    const Case cases[] = {
        {"a block of two down three", {0, 1}, 3, true, {3, 4, 0, 1, 2}},
        {"one row down past the end", {4}, 2, true, {0, 1, 2, 3, 6}},
        {"up from slot 0 does nothing", {0, 2}, -1, false, {0, 1, 2, 3, 4}},
        {"up further than the top row is limited", {2, 3}, -5, true, {2, 3, 0, 1, 4}},
        {"up one", {3}, -1, true, {0, 1, 3, 2, 4}},
        {"zero delta is refused", {1}, 0, false, {0, 1, 2, 3, 4}},
        {"a delta of 0x4000 is refused", {1}, Table::MAX_MOVE, false, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszWhat);
        Table table;
        for (int s = 0; s < 5; ++s)
            AddStrucRow(table, 1, "sp", 0, s);
        table.RecountSlots();
        SelectStrucRows(table, 1, c.selected);
        EXPECT_EQ(table.MoveSelected(1, c.nDelta), c.bResult);
        EXPECT_EQ(StrucSlots(table, 1), c.slotsAfter);
    }
}

TEST(ScrStrucTable, MoveSelectedOnlyInShownColumns)
{
    Table table = TwoDocumentStructure();
    table.columnCount = 3;
    SelectStrucRows(table, 3, {0});
    EXPECT_FALSE(table.MoveSelected(3, 1));
    EXPECT_EQ(table.columns[3].rows[0].slot, 0);
}

TEST(ScrStrucTable, SortIsStableByTopSlot)
{
    Table table;
    AddStrucRow(table, 2, "c", -1, 2);
    AddStrucRow(table, 2, "a", -1, 0);
    AddStrucRow(table, 2, "b1", -1, 1);
    // Shares slot 1 with b1, so their list order has to survive the sort.
    AddStrucRow(table, 2, "b2", -1, 1);
    EXPECT_EQ(table.SortColumn(2), 4);
    std::vector<std::string> order;
    for (const CScrStrucRow& row : table.columns[2].rows)
        order.emplace_back(row.names.front().GetString());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b1", "b2", "c"}));
}

// The three children take slots 0 to 2 and their parent sits on the mean, (0 + 1 + 2) / 3 = 1. The
// childless row started on top, but it is stacked below, at 2.
TEST(ScrStrucTable, ArrangeCentresParentsAndStacksChildlessRows)
{
    Table table;
    table.columnCount = 3;
    AddStrucRow(table, 1, "with three", -1, 7);
    AddStrucRow(table, 1, "childless", -1, 0);
    AddStrucRow(table, 2, "p0", 0, 9);
    AddStrucRow(table, 2, "p1", 0, 3);
    AddStrucRow(table, 2, "p2", 0, 5);
    table.Arrange();
    EXPECT_EQ(StrucSlots(table, 2), (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(table.GetRowCount(1), 2);
    EXPECT_EQ(table.FindRowById(1, 0)->slot, 1);
    EXPECT_EQ(table.FindRowById(1, 1)->slot, 2);
}

TEST(ScrStrucTable, ArrangePacksChildrenByParentOrderAndLinesAndCentresByIntegerMean)
{
    Table table = TwoDocumentStructure();
    // Score part A2 above A1, and a two-line Cello.
    table.columns[1].rows[1].slot = 0;
    table.columns[1].rows[0].slot = 1;
    // A second line makes Cello two slots high, so what follows is packed one slot lower: Flute
    // lands on 4 instead of 3.
    table.columns[2].rows[1].sources.push_back(-1);
    table.columns[2].rows[1].names.emplace_back("---");
    AddStrucRow(table, 2, "orphan", -1, 0);
    table.Arrange();
    // Rows are looked up by id, so the checks do not depend on the list order after Arrange.
    const auto slotOf = [&table](int nColumn, int nId) { return table.FindRowById(nColumn, nId)->slot; };
    EXPECT_EQ(slotOf(2, 2), 0);   // A2's Violin first
    EXPECT_EQ(slotOf(2, 0), 1);
    EXPECT_EQ(slotOf(2, 1), 2);   // Cello covers 2 and 3
    EXPECT_EQ(slotOf(2, 3), 4);
    EXPECT_EQ(slotOf(2, 4), 5);   // the orphan last
    // Voices follow the parts; parents sit on the integer mean.
    EXPECT_EQ(slotOf(3, 3), 0);
    EXPECT_EQ(slotOf(3, 0), 1);
    EXPECT_EQ(slotOf(3, 1), 2);
    EXPECT_EQ(slotOf(3, 2), 3);
    // Integer division rounds down: 5 / 2 = 2 for Cello, 3 / 2 = 1 for Score A1 and 1 / 2 = 0 for
    // Doc A.
    EXPECT_EQ(slotOf(2, 1), (2 + 3) / 2);
    EXPECT_EQ(slotOf(1, 0), (1 + 2) / 2);
    EXPECT_EQ(slotOf(0, 0), (0 + 1) / 2);
}

TEST(ScrStrucTable, SelectionQueries)
{
    Table table = TwoDocumentStructure();
    EXPECT_EQ(table.CountSelected(), 0);
    EXPECT_EQ(table.FirstSelected(), tagScrStrucPos{});
    SelectStrucRows(table, 2, {1, 3});
    SelectStrucRows(table, 3, {0, 1, 2});
    // Five rows are selected, but only the first column with a selection counts, which gives the 2
    // rows of column 2.
    EXPECT_EQ(table.CountSelected(), 2);
    EXPECT_EQ(table.FirstSelected(), (tagScrStrucPos{2, 1}));
    tagScrStrucPos pos{2, 2};
    EXPECT_TRUE(table.NextSelected(pos));
    EXPECT_EQ(pos.nIndex, 3);
    pos = {2, 1};
    EXPECT_TRUE(table.NextUnselected(pos));
    EXPECT_EQ(pos.nIndex, 2);
    pos = {2, 4};
    // The search stays in its column, so the selected voices do not count, and a search that finds
    // nothing resets the position to the empty one.
    EXPECT_FALSE(table.NextSelected(pos));
    EXPECT_EQ(pos, tagScrStrucPos{});
    // The argument names the column to keep: column 2 is cleared and column 3 stays selected. With
    // -1 no column is kept.
    table.ClearSelection(3);
    EXPECT_TRUE(SelectedStrucIndexes(table, 2).empty());
    EXPECT_EQ(SelectedStrucIndexes(table, 3), (std::vector<int>{0, 1, 2}));
    // Voices are hidden: nothing counts as selected.
    table.columnCount = 3;
    EXPECT_EQ(table.CountSelected(), 0);
}

TEST(ScrStrucTable, SelectRangeTakesEveryRowBetweenTheTwoSlots)
{
    Table table = TwoDocumentStructure();
    // The ends may come in either order. Both must exist and lie in the same shown column,
    // otherwise the call returns false.
    EXPECT_TRUE(table.SelectRange({2, 3}, {2, 1}));
    EXPECT_EQ(SelectedStrucIndexes(table, 2), (std::vector<int>{1, 2, 3}));
    table.ClearSelection(-1);
    EXPECT_TRUE(table.SelectRange({2, 2}, {2, 2}));
    EXPECT_EQ(SelectedStrucIndexes(table, 2), std::vector<int>{2});
    EXPECT_FALSE(table.SelectRange({2, 0}, {1, 0}));
    EXPECT_FALSE(table.SelectRange({2, 0}, {2, 9}));
    table.columnCount = 3;
    EXPECT_FALSE(table.SelectRange({3, 0}, {3, 1}));
}

TEST(ScrStrucTable, HitTestsUseSpansAndParentsAreFoundById)
{
    Table table = TwoDocumentStructure();
    // Cello now covers slots 1 and 2 and overlaps the second Violin at slot 2. With the span flag
    // the hit is Cello, which covers the slot; without it only a row whose top is at 2 counts, and
    // that is the Violin.
    table.columns[2].rows[1].names.emplace_back("---");
    table.columns[2].rows[1].sources.push_back(-1);
    tagScrStrucPos pos;
    EXPECT_TRUE(table.RowAtSlot(2, 2, true, pos));
    EXPECT_EQ(pos, (tagScrStrucPos{2, 1}));
    EXPECT_TRUE(table.RowAtSlot(2, 2, false, pos));
    EXPECT_EQ(pos, (tagScrStrucPos{2, 2}));
    EXPECT_FALSE(table.RowAtSlot(2, 3, false, pos));
    tagScrStrucPos parent;
    // Voice C2 stores parent id 1, which is resolved to index 1 in the parts column. A document
    // has no parent, so the same call fails for it.
    EXPECT_TRUE(table.FindParent({3, 2}, parent));
    EXPECT_EQ(parent, (tagScrStrucPos{2, 1}));
    EXPECT_FALSE(table.FindParent({0, 0}, parent));
    EXPECT_TRUE(table.HasChildren({1, 0}));
    EXPECT_FALSE(table.HasChildren({3, 0}));
    int nSlot = -1;
    EXPECT_TRUE(table.GetRowSlot({0, 1}, nSlot));
    EXPECT_EQ(nSlot, 4);
    EXPECT_FALSE(table.GetRowSlot({4, 0}, nSlot));
    EXPECT_FALSE(table.GetRowSlot({0, 2}, nSlot));
}

TEST(ScrStrucTable, RecountSlotsCountsOnlyShownColumnsAndTopSlots)
{
    Table table;
    // The comma operator makes the recount run before the total is read.
    EXPECT_EQ((table.RecountSlots(), table.totalSlots), 0);
    AddStrucRow(table, 0, "d", -1, 2, 3);
    AddStrucRow(table, 3, "v", -1, 9);
    table.RecountSlots();
    // The three-line document at slot 2 gives 2 + 1 = 3, as only its top slot counts. The voice at
    // slot 9 joins in once four columns are shown, and the total becomes 9 + 1 = 10.
    EXPECT_EQ(table.totalSlots, 3);
    table.columnCount = 4;
    table.RecountSlots();
    EXPECT_EQ(table.totalSlots, 10);
}

// A missing parent is reported before a count that is too high, even if it is further right.
// Within one kind of fault the columns are checked from left to right.
TEST(ScrStrucTable, ValidateReportsTheFirstFaultAndSelectsItsRow)
{
    struct Case {
        const char* lpszWhat;
        std::function<void(Table&)> damage;
        int nCode;
        tagScrStrucPos selected;
    };
    // Parts and voices need no children of their own, so bare rows are enough to reach their
    // limits.
    const auto addChildren = [](Table& table, int nColumn, int nParent, int nCount) {
        for (int i = 0; i < nCount; ++i)
            AddStrucRow(table, nColumn, "x", nParent, 20 + i);
    };
    // A score part without a part would be a fault in itself, so each new one gets a child.
    const auto addChildrenWithChild = [](Table& table, int nColumn, int nParent, int nCount) {
        for (int i = 0; i < nCount; ++i) {
            const short nId = AddStrucRow(table, nColumn, "x", nParent, 20 + i).id;
            AddStrucRow(table, nColumn + 1, "y", nId, 20 + i);
        }
    };
    // Limits apply to the children of one parent, with the child already there included: 1 + 31
    // score parts pass and 1 + 32 do not, while 1 + 100 parts and 1 + 4 voices are too many.
    const Case cases[] = {
        {"a sound structure", [](Table&) {}, Table::validOk, {}},
        {"a voice without parent", [](Table& t) { t.columns[3].rows[4].parent = -1; }, Table::validNoParent, {3, 4}},
        {"a parentless voice before 40 score parts",
         [&](Table& t) {
             addChildrenWithChild(t, 1, 0, 40);
             t.columns[3].rows[0].parent = -1;
         },
         Table::validNoParent, {3, 0}},
        {"a score part is checked before a part",
         [](Table& t) {
             t.columns[2].rows[0].parent = -1;
             t.columns[1].rows[2].parent = -1;
         },
         Table::validNoParent, {1, 2}},
        {"a childless score part", [](Table& t) { t.RemoveSubtree({2, 3}); }, Table::validNoChild, {1, 2}},
        {"a document before a score part",
         [](Table& t) {
             t.RemoveSubtree({2, 3});
             // Index 0 is removed twice because Score A2 moves up to it after the first call. Doc
             // A is then childless, as is Score B1, and the document is the one reported.
             t.RemoveSubtree({1, 0});
             t.RemoveSubtree({1, 0});
         },
         Table::validNoChild, {0, 0}},
        {"32 score parts pass", [&](Table& t) { addChildrenWithChild(t, 1, 1, 31); }, Table::validOk, {}},
        {"33 score parts", [&](Table& t) { addChildrenWithChild(t, 1, 1, 32); }, Table::validTooManyScoreParts,
         {0, 1}},
        {"101 parts", [&](Table& t) { addChildren(t, 2, 2, 100); }, Table::validTooManyParts, {1, 2}},
        {"5 voices", [&](Table& t) { addChildren(t, 3, 3, 4); }, Table::validTooManyVoices, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszWhat);
        Table table = TwoDocumentStructure();
        c.damage(table);
        // This selection must be gone after Validate: a sound table ends with no row selected, a
        // faulty one with just the row at fault.
        Table::SetSelected(table.columns[0].rows[0], true);
        EXPECT_EQ(table.Validate(), c.nCode);
        EXPECT_EQ(table.FirstSelected(), c.selected);
        EXPECT_EQ(table.CountSelected(), c.nCode == Table::validOk ? 0 : 1);
    }
}

TEST(ScrStrucTable, CheckVoiceSourcesRefusesVoicesOfTwoStaves)
{
    // The untouched table tells which part a source voice came from. Voice C2 has source 2, whose
    // parent here is Cello; placed beside V1, which came from Violin, it makes a part of two
    // staves, and that part gets selected.
    const Table initial = TwoDocumentStructure();
    struct Case {
        const char* lpszWhat;
        std::function<void(Table&)> edit;
        int nCode;
        tagScrStrucPos selected;
    };
    const Case cases[] = {
        {"as built", [](Table&) {}, Table::validOk, {}},
        {"a voice of the cello under the violin",
         [](Table& t) { t.columns[3].rows[2].parent = 0; }, Table::validMixedVoices, {2, 0}},
        {"a voice made by hand is passed over",
         [](Table& t) {
             const int n = t.InsertRow(3, 9);
             t.columns[3].rows[n].parent = 0;
         },
         Table::validOk, {}},
        {"only the first line counts",
         [](Table& t) {
             CScrStrucRow& v = t.columns[3].rows[0];
             v.sources.push_back(2);
             v.names.emplace_back("C2");
         },
         Table::validOk, {}},
        {"a dash-led voice is passed over, the flute's voice is not",
         [](Table& t) {
             // The leading -1 takes C1 out of the check, but C2 from Cello and F1 from Flute still
             // meet under one part.
             CScrStrucRow& v = t.columns[3].rows[1];
             v.sources.insert(v.sources.begin(), -1);
             v.names.insert(v.names.begin(), CString("---"));
             t.columns[3].rows[4].parent = 1;
         },
         Table::validMixedVoices, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszWhat);
        Table table = TwoDocumentStructure();
        c.edit(table);
        EXPECT_EQ(table.CheckVoiceSources(initial), c.nCode);
        EXPECT_EQ(table.FirstSelected(), c.selected);
    }
}

TEST(ScrStrucTable, PruningDropsChildlessScorePartsThenDocuments)
{
    Table table = TwoDocumentStructure();
    table.RemoveSubtree({2, 3});   // Flute: score part B1 and then Doc B are empty
    table.RemoveSubtree({2, 2});   // A2's Violin
    // Score A2 and Score B1 are both childless by now and go together. That leaves Doc B without a
    // score part, for PruneDocuments to drop.
    table.PruneScoreParts();
    ASSERT_EQ(table.GetRowCount(1), 1);
    EXPECT_EQ(StrucNames(table.columns[1].rows[0]), std::vector<std::string>{"Score A1"});
    table.PruneDocuments();
    ASSERT_EQ(table.GetRowCount(0), 1);
    EXPECT_EQ(StrucNames(table.columns[0].rows[0]), std::vector<std::string>{"Doc A"});
    EXPECT_EQ(table.Validate(), Table::validOk);
}

TEST(ScrStrucTable, PaddingFillsWithDashLines)
{
    Table table = TwoDocumentStructure();
    // Padding goes down the subtree to parts and voices alike, and adds lines with source -1 at
    // the end. The part of another score part keeps its single line.
    table.PadChildren({1, 0}, 3);
    for (int i : {0, 1}) {
        EXPECT_EQ(StrucSources(table.columns[2].rows[i]), (std::vector<int>{i, -1, -1}));
        EXPECT_EQ(table.columns[2].rows[i].names.back(), "---");
    }
    EXPECT_EQ(StrucNames(table.columns[3].rows[2]), (std::vector<std::string>{"C2", "---", "---"}));
    EXPECT_EQ(table.columns[2].rows[2].GetLineCount(), 1);
    // A copy made as a child is padded in front instead, so with 3 lines Flute stands on the last
    // one.
    const int n = table.CopyAsChild({2, 3}, 8, 3);
    EXPECT_EQ(StrucSources(table.columns[2].rows[n]), (std::vector<int>{-1, -1, 3}));
    EXPECT_EQ(StrucNames(table.columns[2].rows[n]), (std::vector<std::string>{"---", "---", "Flute"}));
}

// Joins score parts into the first one through MergeInto, as the editor's
// Join does, and answers the target's parts as (names, sources).
std::vector<std::pair<std::vector<std::string>, std::vector<int>>> JoinStrucScoreParts(Table& table,
                                                                                       std::vector<int> others)
{
    // The target is held by id and looked up anew for each use, so merges that add rows cannot
    // leave a stale index or reference.
    const short nTargetId = table.columns[1].rows[0].id;
    for (int nOther : others) {
        const short nOtherId = static_cast<short>(nOther);
        // Line counts add up from join to join: 1 + 1 = 2 for the first, then 2 + 1 = 3 for the
        // second.
        const int nLines =
            table.FindRowById(1, nTargetId)->GetLineCount() + table.FindRowById(1, nOtherId)->GetLineCount();
        const int nPartsBefore = table.GetRowCount(2);
        for (int i = 0; i < nPartsBefore; ++i) {
            // Not read again after MergeInto, which may append to this very column.
            const CScrStrucRow& part = table.columns[2].rows[i];
            if (part.parent != nOtherId)
                continue;
            const int k =
                table.MergeInto({2, i}, part.slot, {1, table.IndexOfRowId(1, nTargetId)}, nLines, Table::mergeByName);
            if (k >= 0)
                table.columns[2].rows[k].parent = nTargetId;
        }
        CScrStrucRow& target = *table.FindRowById(1, nTargetId);
        const CScrStrucRow& other = *table.FindRowById(1, nOtherId);
        target.sources.insert(target.sources.end(), other.sources.begin(), other.sources.end());
        target.names.insert(target.names.end(), other.names.begin(), other.names.end());
        // Parts that received nothing from the other score part are filled up here, so that they
        // reach nLines as well.
        table.PadChildren({1, table.IndexOfRowId(1, nTargetId)}, nLines);
    }
    std::vector<std::pair<std::vector<std::string>, std::vector<int>>> parts;
    // The joined score parts and their rows stay in the table, so the target's parts are picked
    // out by parent id.
    for (const CScrStrucRow& part : table.columns[2].rows) {
        if (part.parent == nTargetId)
            parts.emplace_back(StrucNames(part), StrucSources(part));
    }
    return parts;
}

TEST(ScrStrucTable, JoiningMatchesTheKthArrivalOfANameWithTheKthChild)
{
    Table table;
    table.columnCount = 4;
    AddStrucRow(table, 0, "Doc", -1, 0);
    for (int sp = 0; sp < 3; ++sp) {
        AddStrucRow(table, 1, "SP", 0, sp * 2);
        AddStrucRow(table, 2, "Horn", sp, sp * 2);
        AddStrucRow(table, 2, "Horn", sp, sp * 2 + 1);
    }
    const auto parts = JoinStrucScoreParts(table, {1, 2});
    using Part = std::pair<std::vector<std::string>, std::vector<int>>;
    // The second score part's horns arrive with k = 0 and 1 and merge; the
    // third's arrive with k = 2 and 3 and become new rows.
    const std::vector<Part> expected = {
        {{"Horn", "Horn", "---"}, {0, 2, -1}},
        {{"Horn", "Horn", "---"}, {1, 3, -1}},
        {{"---", "---", "Horn"}, {-1, -1, 4}},
        {{"---", "---", "Horn"}, {-1, -1, 5}},
    };
    EXPECT_EQ(parts, expected);
    // Both joins count into the same entry: two horns from each of the two score parts make 4.
    ASSERT_EQ(table.nameCounts.size(), 1u);
    EXPECT_EQ(table.nameCounts[0].count, 4);
}

TEST(ScrStrucTable, NameCountsCarryOverBetweenJoins)
{
    Table table;
    AddStrucRow(table, 0, "Doc", -1, 0);
    for (int sp = 0; sp < 3; ++sp) {
        AddStrucRow(table, 1, "SP", 0, sp);
        AddStrucRow(table, 2, "Oboe", sp, sp);
    }
    // This oboe is arrival 0 of its name and merges with the target's only oboe. The count is kept
    // in the table, so the next call starts from 1.
    JoinStrucScoreParts(table, {1});
    // The second join's oboe arrives as the second of its name and finds
    // no second oboe to merge with.
    const auto parts = JoinStrucScoreParts(table, {2});
    using Part = std::pair<std::vector<std::string>, std::vector<int>>;
    const std::vector<Part> expected = {{{"Oboe", "Oboe", "---"}, {0, 1, -1}}, {{"---", "---", "Oboe"}, {-1, -1, 2}}};
    EXPECT_EQ(parts, expected);
}

TEST(ScrStrucTable, MergingPartsMergesTheirVoicesByColour)
{
    Table table = TwoDocumentStructure();
    // Join score part A2 (Violin with a black voice) into A1, then bring
    // Flute's black voice under Cello by colour: C1 is black as well.
    const auto parts = JoinStrucScoreParts(table, {1});
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].second, (std::vector<int>{0, 2}));
    // Merging Violin into Violin went on to their voices: both have colour 0, so V1 and V1b become
    // two lines of one row.
    EXPECT_EQ(StrucNames(table.columns[3].rows[0]), (std::vector<std::string>{"V1", "V1b"}));
    EXPECT_EQ(StrucSources(table.columns[3].rows[0]), (std::vector<int>{0, 3}));
    // Score A1 has no Flute to match, so a row is added, and MergeInto itself gives it the parent.
    const int k = table.MergeInto({2, 3}, 9, {1, 0}, 2, Table::mergeByName);
    EXPECT_EQ(table.columns[2].rows[k].parent, 0);
    const int nVoice = table.MergeInto({3, 4}, 9, {2, 1}, 2, Table::mergeByColour);
    EXPECT_EQ(nVoice, 1);
    // The join had padded C1 to two lines, so Flute's voice becomes its third line although a
    // count of 2 was passed.
    EXPECT_EQ(StrucSources(table.columns[3].rows[1]), (std::vector<int>{1, -1, 4}));
    // A colour no voice has gives a copy padded in front.
    table.columns[3].rows[4].textColour = 0xCC0000;
    const int nNew = table.MergeInto({3, 4}, 9, {2, 1}, 2, Table::mergeByColour);
    // Rows 0 to 4 are the original voices, so a larger index shows that a row was added.
    ASSERT_GT(nNew, 4);
    EXPECT_EQ(table.columns[3].rows[nNew].parent, 1);
    EXPECT_EQ(StrucSources(table.columns[3].rows[nNew]), (std::vector<int>{-1, 4}));
}

} // namespace
} // namespace tv
