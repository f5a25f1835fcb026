/*
 * Bounds an ink object: the column span comes from the map's ordered keys, the row span from a
 * scan over its runs. Without columns the box is a default one.
 */
#include "Recognition/Ordivo/VerObject.h"

#include <algorithm>
#include <climits>

namespace ordivo {

tv::TBox VerObject::GetBox() const
{
    if (columns.empty())
        return tv::TBox{};
    int top = INT_MAX;
    int bottom = INT_MIN;
    for (const auto& [x, runs] : columns) {
        for (const VerRun& run : runs) {
            top = std::min(top, run.first);
            bottom = std::max(bottom, run.last);
        }
    }
    const int left = columns.begin()->first;
    const int right = columns.rbegin()->first;
    return tv::TBox{left, top, right - left + 1, bottom - top + 1};
}

} // namespace ordivo
