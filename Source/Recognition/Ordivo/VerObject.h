#pragma once
// One 8-connected ink object found by the vertical-object scanner: its
// vertical runs, column by column.

#include "Mac/MacMFC/Box.h"

#include <map>
#include <vector>

namespace ordivo {

// Rows first … last of one column, both inclusive.
struct VerRun {
    int first;
    int last;

    friend constexpr bool operator==(const VerRun&, const VerRun&) = default;
};

class VerObject {
public:
    // Each column's runs are sorted by first row.
    std::map<int, std::vector<VerRun>> columns;

    // {first column, top row, column span, row span}.
    tv::TBox GetBox() const;
};

} // namespace ordivo
