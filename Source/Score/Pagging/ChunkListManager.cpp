/*
 * Implements the list managers on a few shared templates: one collects chunks by tag, one drops
 * those of other staves, one sorts by a key, and two find the extreme heights. The managers differ
 * only in how they get from an item to its measure and its vertical event: a duration chunk knows
 * both, a note goes through its stem, an event stands for itself. The lists hold plain pointers,
 * so the chunks must outlive the manager.
 */
#include "Score/Pagging/ChunkListManager.h"

#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <climits>
#include <tuple>

namespace tv {
namespace {

// Appends the chunks of the class's kinds; the number appended.
template <class T>
int CollectListItems(std::vector<T*>& items, const std::vector<CChunk*>& chunks)
{
    // The list may already hold items from an earlier call; the size before is subtracted so that
    // only this call's additions are counted.
    const size_t nBefore = items.size();
    for (CChunk* pChunk : chunks) {
        if (T* pItem = TagCast<T>(pChunk))
            items.push_back(pItem);
    }
    return static_cast<int>(items.size() - nBefore);
}

// Keeps the items whose measure (from measureOf) belongs to the staff.
template <class T, class MeasureOf>
int KeepListItemsOfStaff(std::vector<T*>& items, const CStaff* pStaff, MeasureOf measureOf)
{
    // The removal keeps the remaining items in order, so KeepStaff can run before or after Sort.
    std::erase_if(items, [&](T* pItem) {
        const CMeasure* pMeasure = measureOf(pItem);
        return pMeasure == nullptr || pMeasure->GetStaff() != pStaff;
    });
    return static_cast<int>(items.size());
}

// Bar index (the index of the measure's system) and position in the bar of
// an event; -1 for both without one.
std::tuple<int, int> ListEventKey(const CVerticalEventChunk* pEvent)
{
    if (pEvent == nullptr)
        return {-1, -1};
    const CMeasure* pMeasure = pEvent->GetMeasure();
    const CSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    // The pair compares bar first, then position, so (2, 30000) comes before (3, 0). An event with
    // no measure or system gets bar -1 but keeps its position, and so sorts ahead of the bars.
    return {pSystem != nullptr ? pSystem->GetIndex() : -1, pEvent->GetPosition()};
}

template <class T, class Key>
void SortListItems(std::vector<T*>& items, Key key)
{
    // The key is computed afresh at each comparison, so it must depend only on state that does not
    // change during the sort. Items with equal keys keep the order they were collected in.
    std::stable_sort(items.begin(), items.end(), [&](T* pA, T* pB) { return key(pA) < key(pB); });
}

const CMeasure* MeasureOfDuration(const CDurationChunk* pChunk) { return pChunk->GetMeasure(); }

std::tuple<int, int> DurationListKey(const CDurationChunk* pChunk)
{
    return ListEventKey(pChunk->GetVerticalEvent());
}

const CVerticalEventChunk* EventOfNote(const CNoteChunk* pNote)
{
    return pNote->GetStem() != nullptr ? pNote->GetStem()->GetVerticalEvent() : nullptr;
}

// Lowest bottom (highest top) over the events of the items.
template <class T, class EventOf>
int LowestOfListEvents(const std::vector<T*>& items, EventOf eventOf)
{
    // Stays INT_MAX when no item has an event, not only for an empty list, so callers must test
    // for it before calculating with the result.
    int nLowest = INT_MAX;
    for (const T* pItem : items) {
        if (const CVerticalEventChunk* pEvent = eventOf(pItem))
            nLowest = std::min(nLowest, pEvent->GetBottomY());
    }
    return nLowest;
}

template <class T, class EventOf>
int HighestOfListEvents(const std::vector<T*>& items, EventOf eventOf)
{
    // The search starts at 0, so the result is never negative: tops of -512 and -256 still give 0.
    int nHighest = 0;
    for (const T* pItem : items) {
        if (const CVerticalEventChunk* pEvent = eventOf(pItem))
            nHighest = std::max(nHighest, pEvent->GetTopY());
    }
    return nHighest;
}

} // namespace

int CDurationChunkListManager::Collect(const std::vector<CChunk*>& chunks)
{
    return CollectListItems(m_items, chunks);
}

int CDurationChunkListManager::KeepStaff(const CStaff* pStaff)
{
    // The staff is judged by the chunk's own measure, while Sort uses the measure of its vertical
    // event.
    return KeepListItemsOfStaff(m_items, pStaff, MeasureOfDuration);
}

void CDurationChunkListManager::Sort()
{
    SortListItems(m_items, DurationListKey);
}

int CStemListManager::Collect(const std::vector<CChunk*>& chunks)
{
    return CollectListItems(m_items, chunks);
}

int CStemListManager::KeepStaff(const CStaff* pStaff)
{
    return KeepListItemsOfStaff(m_items, pStaff, MeasureOfDuration);
}

void CStemListManager::Sort()
{
    SortListItems(m_items, DurationListKey);
}

int CStemListManager::GetLowest() const
{
    return LowestOfListEvents(m_items, [](const CStemChunk* pStem) { return pStem->GetVerticalEvent(); });
}

int CStemListManager::GetHighest() const
{
    return HighestOfListEvents(m_items, [](const CStemChunk* pStem) { return pStem->GetVerticalEvent(); });
}

int CNoteChunkListManager::Collect(const std::vector<CChunk*>& chunks)
{
    return CollectListItems(m_items, chunks);
}

int CNoteChunkListManager::KeepStaff(const CStaff* pStaff)
{
    return KeepListItemsOfStaff(m_items, pStaff, [](const CNoteChunk* pNote) {
        // A note without a stem has no measure to judge by here and is removed whatever the staff.
        return pNote->GetStem() != nullptr ? pNote->GetStem()->GetMeasure() : nullptr;
    });
}

void CNoteChunkListManager::Sort()
{
    SortListItems(m_items, [](const CNoteChunk* pNote) {
        // Notes of one chord share bar and position, so the position word orders them from low to
        // high: (3, 8192, 10) comes before (3, 8192, 12). Notes without a stem get -1 for bar and
        // position and come first.
        return std::tuple_cat(ListEventKey(EventOfNote(pNote)), std::make_tuple(pNote->GetPitchPosition()));
    });
}

int CNoteChunkListManager::KeepVerticalEvent(const CVerticalEventChunk* pEvent)
{
    // Events are compared by identity, not by position. A null event keeps just the notes that
    // have no stem or whose stem has no event.
    std::erase_if(m_items, [pEvent](const CNoteChunk* pNote) { return EventOfNote(pNote) != pEvent; });
    return GetCount();
}

void CNoteChunkListManager::GetPositionRange(int& nLowest, int& nHighest) const
{
    // Starting from the opposite extremes lets the first note set both ends. On an empty list the
    // lowest therefore exceeds the highest, which callers can use as a test.
    nLowest = INT_MAX;
    nHighest = 0;
    for (const CNoteChunk* pNote : m_items) {
        nLowest = std::min(nLowest, pNote->GetPitchPosition());
        nHighest = std::max(nHighest, pNote->GetPitchPosition());
    }
}

int CVeListManager::Collect(const std::vector<CChunk*>& chunks)
{
    return CollectListItems(m_items, chunks);
}

int CVeListManager::KeepStaff(const CStaff* pStaff)
{
    return KeepListItemsOfStaff(m_items, pStaff, [](const CVerticalEventChunk* pEvent) { return pEvent->GetMeasure(); });
}

void CVeListManager::Sort()
{
    SortListItems(m_items, [](const CVerticalEventChunk* pEvent) { return ListEventKey(pEvent); });
}

int CVeListManager::GetLowest() const
{
    return LowestOfListEvents(m_items, [](const CVerticalEventChunk* pEvent) { return pEvent; });
}

int CVeListManager::GetHighest() const
{
    return HighestOfListEvents(m_items, [](const CVerticalEventChunk* pEvent) { return pEvent; });
}

} // namespace tv
