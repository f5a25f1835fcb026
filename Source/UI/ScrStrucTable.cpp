/*
 * Finds, edits, arranges, checks and joins rows that callers address by column and list index but
 * that refer to one another by id. Insertion appends to a column's list, so list order and slot
 * order differ until a sort. Sorting and erasing make held indexes stale, while ids and parent
 * links survive both. Joining runs from MergeInto through CopyAsChild and CopySubtree to
 * InsertRow, and the parent of the new top row is left for the caller to set. Room-making and
 * upward moves stop at totalSlots, which RecountSlots derives from the rows, so it has to follow
 * changes that push rows further down.
 */
#include "UI/ScrStrucTable.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tv {

namespace {

// Shown on a line that only pads a row to a given line count; the matching source is -1.
constexpr const char* SCR_STRUC_FILLER_NAME = "---";

} // namespace

CString CScrStrucRow::JoinNames() const
{
    CString strJoined;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            strJoined += " / ";
        strJoined += names[i];
    }
    return strJoined;
}

void CScrStrucTable::CopyColumnsFrom(const CScrStrucTable& other)
{
    if (&other != this)
        columns = other.columns;
}

// as_const selects the const overload; without it this method would call itself without end.
CScrStrucRow* CScrStrucTable::GetRow(const tagScrStrucPos& pos)
{
    return const_cast<CScrStrucRow*>(std::as_const(*this).GetRow(pos));
}

// Null for a column or index out of range, which includes (-1, -1), so the result of a failed
// lookup can be passed straight in. The column is tested before it is used as an array index.
const CScrStrucRow* CScrStrucTable::GetRow(const tagScrStrucPos& pos) const
{
    if (pos.nColumn < 0 || pos.nColumn >= COLUMN_COUNT || pos.nIndex < 0 ||
        pos.nIndex >= GetRowCount(pos.nColumn))
        return nullptr;
    return &columns[pos.nColumn].rows[pos.nIndex];
}

int CScrStrucTable::GetRowCount(int nColumn) const
{
    if (nColumn < 0 || nColumn >= COLUMN_COUNT)
        return 0;
    return static_cast<int>(columns[nColumn].rows.size());
}

// Counts up to the largest top slot in the shown columns and ignores how many lines a row has: a
// last row at slot 5 with three names gives 6, not 8.
void CScrStrucTable::RecountSlots()
{
    int nTotal = 0;
    for (int c = 0; c < columnCount && c < COLUMN_COUNT; ++c) {
        for (const CScrStrucRow& row : columns[c].rows)
            nTotal = std::max(nTotal, row.slot + 1);
    }
    totalSlots = nTotal;
}

// The count comes from the leftmost shown column that has a selection; selected rows further right
// are not added.
int CScrStrucTable::CountSelected() const
{
    for (int c = 0; c < columnCount && c < COLUMN_COUNT; ++c) {
        const auto& rows = columns[c].rows;
        const int nCount =
            static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.IsSelected(); }));
        if (nCount > 0)
            return nCount;
    }
    return 0;
}

tagScrStrucPos CScrStrucTable::FirstSelected() const
{
    for (int c = 0; c < columnCount && c < COLUMN_COUNT; ++c) {
        tagScrStrucPos pos{c, 0};
        if (NextSelected(pos))
            return pos;
    }
    return {};
}

// The search includes pos.nIndex itself, so a caller that walks the selection must add 1 to the
// index before the next call. An invalid column has no rows and ends the search at once.
bool CScrStrucTable::NextSelected(tagScrStrucPos& pos) const
{
    for (int i = std::max(pos.nIndex, 0); i < GetRowCount(pos.nColumn); ++i) {
        if (columns[pos.nColumn].rows[i].IsSelected()) {
            pos.nIndex = i;
            return true;
        }
    }
    pos = {};
    return false;
}

bool CScrStrucTable::NextUnselected(tagScrStrucPos& pos) const
{
    for (int i = std::max(pos.nIndex, 0); i < GetRowCount(pos.nColumn); ++i) {
        if (!columns[pos.nColumn].rows[i].IsSelected()) {
            pos.nIndex = i;
            return true;
        }
    }
    pos = {};
    return false;
}

// Works on hidden columns too; -1 matches no column and so clears all of them.
void CScrStrucTable::ClearSelection(int nKeepColumn)
{
    for (int c = 0; c < COLUMN_COUNT; ++c) {
        if (c == nKeepColumn)
            continue;
        for (CScrStrucRow& row : columns[c].rows)
            SetSelected(row, false);
    }
}

// Adds to the selection between two rows of one shown column and leaves what is already selected.
// False when the columns differ or a row is missing.
bool CScrStrucTable::SelectRange(const tagScrStrucPos& a, const tagScrStrucPos& b)
{
    if (a.nColumn != b.nColumn || a.nColumn < 0 || a.nColumn >= columnCount)
        return false;
    CScrStrucRow* pFirst = GetRow(a);
    if (pFirst == nullptr)
        return false;
    if (a.nIndex == b.nIndex) {
        SetSelected(*pFirst, true);
        return true;
    }
    const CScrStrucRow* pSecond = GetRow(b);
    if (pSecond == nullptr)
        return false;
    // The range is taken in slots, not list indexes, because the list need not be in slot order.
    // Rows at slots 7 and 3 select those with a top slot from 3 to 7, whichever end was given
    // first.
    const int nLow = std::min(pFirst->slot, pSecond->slot);
    const int nHigh = std::max(pFirst->slot, pSecond->slot);
    for (CScrStrucRow& row : columns[a.nColumn].rows) {
        if (row.slot >= nLow && row.slot <= nHigh)
            SetSelected(row, true);
    }
    return true;
}

void CScrStrucTable::SetSelected(CScrStrucRow& row, bool bSelected)
{
    if (bSelected)
        row.flags |= CScrStrucRow::FLAG_SELECTED;
    else
        row.flags &= ~CScrStrucRow::FLAG_SELECTED;
}

bool CScrStrucTable::GetRowSlot(const tagScrStrucPos& pos, int& nSlot) const
{
    const CScrStrucRow* pRow = GetRow(pos);
    if (pRow == nullptr)
        return false;
    nSlot = pRow->slot;
    return true;
}

bool CScrStrucTable::RowAtSlot(int nColumn, int nSlot, bool bSpanning, tagScrStrucPos& pos) const
{
    for (int i = 0; i < GetRowCount(nColumn); ++i) {
        const CScrStrucRow& row = columns[nColumn].rows[i];
        // With bSpanning a row at slot 3 with two names is hit by 3 and 4, otherwise by 3 alone. A
        // row without names covers nothing when spanning.
        const bool bHit = bSpanning ? nSlot >= row.slot && nSlot < row.slot + row.GetSpan() : nSlot == row.slot;
        if (bHit) {
            pos = {nColumn, i};
            return true;
        }
    }
    pos = {};
    return false;
}

// The parent is looked up by id in the column to the left. A row whose parent is -1, or whose
// parent id is no longer there, gives (-1, -1) and false.
bool CScrStrucTable::FindParent(const tagScrStrucPos& pos, tagScrStrucPos& parent) const
{
    const CScrStrucRow* pRow = GetRow(pos);
    if (pRow == nullptr || pos.nColumn < 1) {
        parent = {};
        return false;
    }
    const int nIndex = IndexOfRowId(pos.nColumn - 1, pRow->parent);
    parent = nIndex >= 0 ? tagScrStrucPos{pos.nColumn - 1, nIndex} : tagScrStrucPos{};
    return nIndex >= 0;
}

bool CScrStrucTable::HasChildren(const tagScrStrucPos& pos) const
{
    return CountChildren(pos) > 0;
}

int CScrStrucTable::CountChildren(const tagScrStrucPos& pos) const
{
    return static_cast<int>(ChildIndexes(pos).size());
}

// The indexes come in ascending list order, which RemoveSubtree relies on to erase from the back.
// They stay usable while rows are only appended, but not after a sort or an erase in the child
// column.
std::vector<int> CScrStrucTable::ChildIndexes(const tagScrStrucPos& pos) const
{
    std::vector<int> children;
    const CScrStrucRow* pRow = GetRow(pos);
    if (pRow == nullptr || pos.nColumn >= COLUMN_COUNT - 1)
        return children;
    const auto& rows = columns[pos.nColumn + 1].rows;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (rows[i].parent == pRow->id)
            children.push_back(i);
    }
    return children;
}

CScrStrucRow* CScrStrucTable::FindRowById(int nColumn, int nId)
{
    // An unknown id yields index -1, which GetRow turns into null.
    return GetRow({nColumn, IndexOfRowId(nColumn, nId)});
}

const CScrStrucRow* CScrStrucTable::FindRowById(int nColumn, int nId) const
{
    return GetRow({nColumn, IndexOfRowId(nColumn, nId)});
}

int CScrStrucTable::IndexOfRowId(int nColumn, int nId) const
{
    // Keeps a parent of -1 from matching a blank row, whose id is -1 as well.
    if (nId < 0)
        return -1;
    for (int i = 0; i < GetRowCount(nColumn); ++i) {
        if (columns[nColumn].rows[i].id == nId)
            return i;
    }
    return -1;
}

// Appends a row of one empty line at the slot and returns its index, or -1 when the column or slot
// is out of range. The row has no parent yet and totalSlots is not updated. The append may
// reallocate the column, so row pointers and references into it must be fetched again.
int CScrStrucTable::InsertRow(int nColumn, int nSlot)
{
    if (nColumn < 0 || nColumn >= COLUMN_COUNT)
        return -1;
    CScrStrucRow row;
    row.id = static_cast<short>(columns[nColumn].nextId++);
    row.sources.push_back(-1);
    row.names.emplace_back();
    row.slot = static_cast<short>(nSlot);
    // Room is made before the row joins the list; otherwise the new row would cover the slot
    // itself and be pushed down with the others. On failure the id is already used up and stays a
    // gap.
    if (!MakeRoom(nColumn, nSlot))
        return -1;
    columns[nColumn].rows.push_back(std::move(row));
    return GetRowCount(nColumn) - 1;
}

// Frees a slot by closing the nearest gap below it rather than shifting the whole column. With
// one-line rows at slots 2, 3 and 5 and a request for slot 2, the gap is 4: row 3 goes to 4, row 2
// to 3, and row 5 stays.
bool CScrStrucTable::MakeRoom(int nColumn, int nSlot)
{
    if (nColumn < 0 || nColumn >= COLUMN_COUNT || nSlot < 0 || nSlot > MAX_SLOT)
        return false;
    auto& rows = columns[nColumn].rows;
    const auto covers = [](const CScrStrucRow& row, int s) { return s >= row.slot && s < row.slot + row.GetSpan(); };
    int nFree = nSlot;
    // A slot at or past totalSlots counts as free, so nothing moves.
    if (nSlot < totalSlots) {
        while (nFree < totalSlots &&
               std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return covers(r, nFree); }))
            ++nFree;
    }
    // Runs from the gap upward so that each row steps into space already vacated; the other way
    // round, a moved row would overlap the next one and the search could pick either.
    for (int s = nFree - 1; s >= nSlot; --s) {
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return covers(r, s); });
        if (it != rows.end())
            ++it->slot;
    }
    return true;
}

// Copies a row and its descendants under new ids and returns the index of the top copy, or -1. The
// top copy's parent stays -1 for the caller to set; the copies below are linked here.
int CScrStrucTable::CopySubtree(const tagScrStrucPos& source, int nSlot)
{
    const CScrStrucRow* pSource = GetRow(source);
    if (pSource == nullptr)
        return -1;
    // Taken before the insertion, which may move the rows.
    const CScrStrucRow original = *pSource;
    // Indexes rather than pointers, since the copies are appended to the child column and leave
    // these positions valid.
    const std::vector<int> children = ChildIndexes(source);
    const int n = InsertRow(source.nColumn, nSlot);
    if (n < 0)
        return n;
    CScrStrucRow& copy = columns[source.nColumn].rows[n];
    copy.sources = original.sources;
    copy.names = original.names;
    copy.textColour = original.textColour;
    const short nCopyId = copy.id;
    for (int nChild : children) {
        const tagScrStrucPos childPos{source.nColumn + 1, nChild};
        // The slot is read afresh for each child, because the copy made before may have pushed
        // this child down. The copy goes to the slot right after the top slot of its original.
        const int nChildCopy = CopySubtree(childPos, GetRow(childPos)->slot + 1);
        if (nChildCopy >= 0)
            columns[source.nColumn + 1].rows[nChildCopy].parent = nCopyId;
    }
    return n;
}

// Removes the descendants before the row itself and returns the number of rows erased, 0 when
// there is no such row.
int CScrStrucTable::RemoveSubtree(const tagScrStrucPos& pos)
{
    if (GetRow(pos) == nullptr)
        return 0;
    int nCount = 0;
    const std::vector<int> children = ChildIndexes(pos);
    // From the last child to the first, so that an erase does not shift the indexes still to be
    // visited.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        nCount += RemoveSubtree({pos.nColumn + 1, *it});
    EraseRow(pos.nColumn, pos.nIndex);
    return nCount + 1;
}

// Removes the row alone; children would keep a parent id that no longer resolves, which is why
// RemoveSubtree takes them out first. Later rows of the column move down one index.
void CScrStrucTable::EraseRow(int nColumn, int nIndex)
{
    if (GetRow({nColumn, nIndex}) != nullptr)
        columns[nColumn].rows.erase(columns[nColumn].rows.begin() + nIndex);
}

// Moves the selected rows one slot per round, swapping them with the neighbours they pass. False
// for a shift that is zero, too large or blocked at the top.
bool CScrStrucTable::MoveSelected(int nColumn, int nDelta)
{
    if (nColumn < 0 || nColumn >= columnCount || nDelta == 0 || std::abs(nDelta) >= MAX_MOVE)
        return false;
    const auto& rows = columns[nColumn].rows;
    // The largest or smallest top slot among the selected rows, or -1 when none is selected; a
    // negative nFound accepts the first candidate.
    const auto selectedSlots = [&rows](bool bLargest) {
        int nFound = -1;
        for (const CScrStrucRow& row : rows) {
            if (row.IsSelected() && (nFound < 0 || (bLargest ? row.slot > nFound : row.slot < nFound)))
                nFound = row.slot;
        }
        return nFound;
    };
    if (nDelta > 0) {
        for (int r = 0; r < nDelta; ++r) {
            // The lowest selected row steps first, so a selected block does not swap within
            // itself. With 3 and 4 selected and another row at 5, row 4 trades with 5, then row 3
            // with that same row: the block ends at 4 and 5, the other row at 3.
            for (int s = selectedSlots(true); s >= 0; --s)
                StepRow(nColumn, s, +1);
        }
        return true;
    }
    const int nSmallest = selectedSlots(false);
    // Covers both an empty selection (-1) and a selection that already touches slot 0.
    if (nSmallest <= 0)
        return false;
    // Stops the whole selection when its topmost row reaches slot 0, so the spacing is kept: a
    // move of -5 with the smallest slot at 2 makes two steps.
    const int nSteps = std::min(-nDelta, nSmallest);
    for (int r = 0; r < nSteps; ++r) {
        for (int s = selectedSlots(false); s < totalSlots; ++s)
            StepRow(nColumn, s, -1);
    }
    return true;
}

int CScrStrucTable::IndexAtTopSlot(int nColumn, int nSlot) const
{
    for (int i = 0; i < GetRowCount(nColumn); ++i) {
        if (columns[nColumn].rows[i].slot == nSlot)
            return i;
    }
    return -1;
}

// Moves a selected row by one slot and puts a row found at the destination into the slot it
// leaves. False means that no row starts at nSlot; an unselected row stays put and still gives
// true.
bool CScrStrucTable::StepRow(int nColumn, int nSlot, int nDirection)
{
    const int nIndex = IndexAtTopSlot(nColumn, nSlot);
    if (nIndex < 0)
        return false;
    auto& rows = columns[nColumn].rows;
    if (!rows[nIndex].IsSelected())
        return true;
    // Looked up before either slot changes, since afterwards both rows could answer to the same
    // slot.
    const int nOther = IndexAtTopSlot(nColumn, nSlot + nDirection);
    if (nOther >= 0)
        rows[nOther].slot = static_cast<short>(nSlot);
    rows[nIndex].slot = static_cast<short>(nSlot + nDirection);
    return true;
}

int CScrStrucTable::SortColumn(int nColumn)
{
    if (nColumn < 0 || nColumn >= COLUMN_COUNT)
        return 0;
    auto& rows = columns[nColumn].rows;
    // Stable, so rows sharing a slot keep their relative order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.slot < b.slot; });
    return static_cast<int>(rows.size());
}

void CScrStrucTable::SortAll()
{
    for (int c = 0; c < COLUMN_COUNT; ++c)
        SortColumn(c);
}

// Gives the children consecutive slots from 0, grouped in the order of their parents, with
// children of no listed parent last. If the first parent has children of two names and one name
// and the second has one child, they get slots 0, 2 and 3, and an orphan gets 4.
void CScrStrucTable::PackChildren(int nColumn)
{
    if (nColumn < 0 || nColumn >= COLUMN_COUNT - 1)
        return;
    SortColumn(nColumn);
    SortColumn(nColumn + 1);
    auto& children = columns[nColumn + 1].rows;
    unsigned short nSlot = 0;
    for (const CScrStrucRow& parent : columns[nColumn].rows) {
        for (CScrStrucRow& child : children) {
            if (child.parent != parent.id)
                continue;
            child.slot = static_cast<short>(nSlot);
            child.flags |= CScrStrucRow::FLAG_MARK;
            nSlot += static_cast<unsigned short>(child.GetSpan());
        }
    }
    for (CScrStrucRow& child : children) {
        // The mark tells placed children from orphans and is removed here, so none outlasts the
        // pass.
        if (child.flags & CScrStrucRow::FLAG_MARK) {
            child.flags &= ~CScrStrucRow::FLAG_MARK;
        } else {
            child.slot = static_cast<short>(nSlot);
            nSlot += static_cast<unsigned short>(child.GetSpan());
        }
    }
}

// Lays the table out in two sweeps: packing from left to right, so that each column follows the
// order of its parents, then centring each parent on its children from right to left.
void CScrStrucTable::Arrange()
{
    PackChildren(COLUMN_DOCUMENTS);
    PackChildren(COLUMN_SCORE_PARTS);
    PackChildren(COLUMN_PARTS);
    // Starts one column left of the last shown one, which keeps its packed slots. Going right to
    // left means the child slots are final before a parent is averaged from them.
    for (int c = std::min(columnCount, COLUMN_COUNT) - 2; c >= 0; --c) {
        int nHighest = 0;
        SortColumn(c);
        auto& rows = columns[c].rows;
        for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i) {
            const std::vector<int> children = ChildIndexes({c, i});
            if (children.empty())
                continue;
            int nSum = 0;
            for (int nChild : children)
                nSum += columns[c + 1].rows[nChild].slot;
            // The integer mean of the children's top slots: 0, 2 and 3 give 5 / 3 = 1.
            rows[i].slot = static_cast<short>(nSum / static_cast<int>(children.size()));
            rows[i].flags |= CScrStrucRow::FLAG_MARK;
            nHighest = std::max(nHighest, static_cast<int>(rows[i].slot));
        }
        for (CScrStrucRow& row : rows) {
            if (row.flags & CScrStrucRow::FLAG_MARK) {
                row.flags &= ~CScrStrucRow::FLAG_MARK;
            } else {
                // Childless rows line up below the lowest centred row: with centred rows at 1 and
                // 6 they get 7, 8 and so on.
                row.slot = static_cast<short>(nHighest + 1);
                nHighest = row.slot;
            }
        }
    }
}

// Returns the first problem found and leaves just the row at fault selected, so the previous
// selection is lost even when the result is validOk. Missing parents are looked for before child
// counts.
int CScrStrucTable::Validate()
{
    ClearSelection(-1);
    for (int c = COLUMN_SCORE_PARTS; c <= COLUMN_VOICES; ++c) {
        for (CScrStrucRow& row : columns[c].rows) {
            if (row.parent == -1) {
                SetSelected(row, true);
                return validNoParent;
            }
        }
    }
    for (int c = COLUMN_DOCUMENTS; c <= COLUMN_PARTS; ++c) {
        for (int i = 0; i < GetRowCount(c); ++i) {
            const int n = CountChildren({c, i});
            int nCode = validOk;
            // Only documents and score parts need a child; a part without voices passes, while one
            // with five gives validTooManyVoices.
            if (n == 0 && c <= COLUMN_SCORE_PARTS)
                nCode = validNoChild;
            else if (c == COLUMN_DOCUMENTS && n > MAX_SCORE_PARTS)
                nCode = validTooManyScoreParts;
            else if (c == COLUMN_SCORE_PARTS && n > MAX_PARTS)
                nCode = validTooManyParts;
            else if (c == COLUMN_PARTS && n > MAX_VOICES)
                nCode = validTooManyVoices;
            if (nCode != validOk) {
                SetSelected(columns[c].rows[i], true);
                return nCode;
            }
        }
    }
    return validOk;
}

// Checks that the voices of each part come from one staff, meaning that their first sources share
// a parent in the initial table. Voices without a source, or whose source is not found there, are
// skipped. The part at fault is selected in addition to what already is.
int CScrStrucTable::CheckVoiceSources(const CScrStrucTable& initial)
{
    for (CScrStrucRow& part : columns[COLUMN_PARTS].rows) {
        int nStaff = -1;
        // A separate flag, because -1 is also a possible parent value and could not mark "none
        // seen yet".
        bool bHaveStaff = false;
        for (const CScrStrucRow& voice : columns[COLUMN_VOICES].rows) {
            if (voice.parent != part.id || voice.sources.empty() || voice.sources.front() == -1)
                continue;
            const CScrStrucRow* pInitial = initial.FindRowById(COLUMN_VOICES, voice.sources.front());
            if (pInitial == nullptr)
                continue;
            if (bHaveStaff && pInitial->parent != nStaff) {
                SetSelected(part, true);
                return validMixedVoices;
            }
            nStaff = pInitial->parent;
            bHaveStaff = true;
        }
    }
    return validOk;
}

void CScrStrucTable::PruneChildless(int nColumn)
{
    // Backwards, because removing a row shifts those after it.
    for (int i = GetRowCount(nColumn) - 1; i >= 0; --i) {
        if (!HasChildren({nColumn, i}))
            RemoveSubtree({nColumn, i});
    }
}

void CScrStrucTable::PruneScoreParts()
{
    PruneChildless(COLUMN_SCORE_PARTS);
}

// Looks at direct children only, so documents emptied by PruneScoreParts go only if this runs
// after it.
void CScrStrucTable::PruneDocuments()
{
    PruneChildless(COLUMN_DOCUMENTS);
}

void CScrStrucTable::CountName(const CString& name)
{
    const auto it = std::find_if(nameCounts.begin(), nameCounts.end(),
                                 [&name](const NameCount& entry) { return entry.name == name; });
    if (it != nameCounts.end())
        ++it->count;
    else
        nameCounts.push_back({name, 1});
}

// Finds the child with the zero-based occurrence k of the name, comparing the first line's name
// only; k = 1 gives the second such child in list order.
tagScrStrucPos CScrStrucTable::FindNamedChild(const tagScrStrucPos& parent, const CString& name, int k) const
{
    int nSeen = 0;
    for (int nChild : ChildIndexes(parent)) {
        const CScrStrucRow& row = columns[parent.nColumn + 1].rows[nChild];
        // The counter advances only on a name match, as the tests before it cut the expression
        // short.
        if (!row.names.empty() && row.names.front() == name && nSeen++ == k)
            return {parent.nColumn + 1, nChild};
    }
    return {};
}

tagScrStrucPos CScrStrucTable::FindVoiceByColour(const tagScrStrucPos& parent, COLORREF colour) const
{
    for (int nChild : ChildIndexes(parent)) {
        if (columns[parent.nColumn + 1].rows[nChild].textColour == colour)
            return {parent.nColumn + 1, nChild};
    }
    return {};
}

// Copies the subtree and pads the top copy at the front, so its own lines stay last: one line with
// nLines 3 becomes filler, filler, line. Copied descendants keep their line counts.
int CScrStrucTable::CopyAsChild(const tagScrStrucPos& source, int nSlot, int nLines)
{
    const int n = CopySubtree(source, nSlot);
    if (n < 0)
        return -1;
    CScrStrucRow& copy = columns[source.nColumn].rows[n];
    while (copy.GetLineCount() < nLines) {
        copy.sources.insert(copy.sources.begin(), -1);
        copy.names.insert(copy.names.begin(), CString(SCR_STRUC_FILLER_NAME));
    }
    return n;
}

// Pads at the end, unlike CopyAsChild, so existing lines keep their positions. Sources and names
// grow together to stay parallel.
void CScrStrucTable::PadRow(const tagScrStrucPos& pos, int nLines)
{
    CScrStrucRow* pRow = GetRow(pos);
    if (pRow == nullptr)
        return;
    while (pRow->GetLineCount() < nLines) {
        pRow->sources.push_back(-1);
        pRow->names.emplace_back(SCR_STRUC_FILLER_NAME);
    }
}

// Pads all descendants but not the row at pos.
void CScrStrucTable::PadChildren(const tagScrStrucPos& pos, int nLines)
{
    if (pos.nColumn < 0 || pos.nColumn > COLUMN_PARTS)
        return;
    for (int nChild : ChildIndexes(pos)) {
        PadRow({pos.nColumn + 1, nChild}, nLines);
        PadChildren({pos.nColumn + 1, nChild}, nLines);
    }
}

// Joins a row into a parent one column to its left: a matching child takes over its lines,
// otherwise a copy becomes a new child. Returns the index of that child, or -1 when a row is
// missing or the columns do not fit. The source row stays in the table.
int CScrStrucTable::MergeInto(const tagScrStrucPos& source, int nSlot, const tagScrStrucPos& target, int nLines,
                              MergeMode mode)
{
    const CScrStrucRow* pSource = GetRow(source);
    const CScrStrucRow* pTarget = GetRow(target);
    if (pSource == nullptr || pTarget == nullptr || target.nColumn != source.nColumn - 1)
        return -1;
    tagScrStrucPos match;
    if (mode == mergeByName) {
        const CString name = pSource->names.empty() ? CString() : pSource->names.front();
        const auto it = std::find_if(nameCounts.begin(), nameCounts.end(),
                                     [&name](const NameCount& entry) { return entry.name == name; });
        // The count of earlier merges of this name picks the child, so equal names pair up in
        // order: with fresh counters, the first source named "Violin" joins the first such child
        // and the second joins the second. The count grows even when no child matches.
        const int k = it != nameCounts.end() ? it->count : 0;
        CountName(name);
        match = FindNamedChild(target, name, k);
    } else {
        match = FindVoiceByColour(target, pSource->textColour);
    }
    if (match.nIndex < 0) {
        const short nTargetId = pTarget->id;
        const int n = CopyAsChild(source, nSlot, nLines);
        if (n >= 0) {
            columns[source.nColumn].rows[n].parent = nTargetId;
            // Lets the next insertion see a copy that landed at or past the old total.
            RecountSlots();
        }
        return n;
    }
    CScrStrucRow& merged = columns[match.nColumn].rows[match.nIndex];
    const CScrStrucRow& from = columns[source.nColumn].rows[source.nIndex];
    merged.sources.insert(merged.sources.end(), from.sources.begin(), from.sources.end());
    merged.names.insert(merged.names.end(), from.names.begin(), from.names.end());
    // Children are matched by colour within the row just merged. Their slots are read one at a
    // time, since a child copied before may have pushed the next one down.
    for (int nChild : ChildIndexes(source)) {
        const tagScrStrucPos childPos{source.nColumn + 1, nChild};
        MergeInto(childPos, GetRow(childPos)->slot, match, nLines, mergeByColour);
    }
    return match.nIndex;
}

} // namespace tv
