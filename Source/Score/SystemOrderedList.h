#pragma once
// The lists of measures or systems that a clef, key signature or time
// signature keeps in the order of their systems. An item goes in where a
// stable sort by system index would put it, found from the end, and comes
// out without a sort: a staff that is read, chained or taken apart in order
// then costs nothing per item, where sorting the whole list at every change
// made opening and closing a long score quadratic.

#include "Score/Measure.h"
#include "Score/System.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace tv {

// The key of a measure in such a list: its system's index, 0 outside a
// system.
inline int SystemIndexOrZero(const CMeasure* pMeasure)
{
    const CSystem* pSystem = pMeasure->GetSystem();
    return pSystem != nullptr ? pSystem->GetIndex() : 0;
}

inline int SystemIndexOf(const CSystem* pSystem)
{
    return pSystem->GetIndex();
}

// After the last item whose key is not greater: where a stable sort puts
// it when the list is in order.
template <class T, class KeyOf>
void InsertInSystemOrder(std::vector<T*>& items, T* pItem, KeyOf keyOf)
{
    const auto key = keyOf(pItem);
    auto it = items.end();
    while (it != items.begin() && key < keyOf(*std::prev(it)))
        --it;
    items.insert(it, pItem);
}

// Takes out the last entry of the item, found from the end; FALSE when the
// list does not hold it.
template <class T>
bool EraseLastEntry(std::vector<T*>& items, const T* pItem)
{
    const auto it = std::find(items.rbegin(), items.rend(), pItem);
    if (it == items.rend())
        return false;
    items.erase(std::next(it).base());
    return true;
}

} // namespace tv
