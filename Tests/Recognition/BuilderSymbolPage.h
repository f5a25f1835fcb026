#pragma once
// A page of one five-line staff for the builder's symbol operations: 300 ..
// 2300 pixels wide at 300 dpi (one system of 60960 units whose left edge
// lies 9144 units from the page's), lines 600 .. 680, cursor 0 on it.

#include "BuilderPage.h"
#include "Score/Measure.h"
#include "Score/ObjectIdCounter.h"
#include "Score/System.h"

namespace tv::test {

class SymbolPage : public BuilderPage {
public:
    SymbolPage()
    {
        AddStaff(300, 2300, 600);
        BuildPage(nullptr, false);
        Builder().SelectStaffByIndex(0, 0);
    }

    CSystem* System(int k) { return Systems().GetSystem(k); }
    CMeasure* Measure(int k = 0) { return System(k)->GetMeasure(0); }
    int Counter() { return Document().GetObjectIdCounter().GetValue(); }
};

// The staff-relative position of page row y on the staff of cursor 0:
// (640 - y) x 25.6 steps from the middle.
inline int StaffPosition(SymbolPage& page, int y)
{
    return page.Builder().GetCursorStaff(0)->VerticalPosition(y);
}

} // namespace tv::test
