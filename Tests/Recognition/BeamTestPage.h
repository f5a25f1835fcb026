#pragma once
// A drawn page with one or two level staves set up for the beam and note
// passes: the staves drawn and their records filled (spacing 20, lines 2
// pixels thick), each staff's parameters initialised (beam thickness BEAM), and a note group
// added per stem the test asks for.

#include "DrawnPage.h"
#include "Recognition/LocMgrSet.h"

#include <functional>
#include <memory>

namespace tv::test {

class BeamTestPage {
public:
    // Staff tops of the staves drawn; draw adds the rest of the ink.
    BeamTestPage(std::initializer_list<int> staffTops, const std::function<void(StaffPage&)>& draw,
                 int spacing = 20, int width = 1200, int height = 900)
        : page(width, height)
    {
        auto scratch = std::make_unique<TStaffTable>();
        int i = 0;
        for (int top : staffTops)
            page.StraightStaff(scratch->records[i++], 50, width - 50, top, spacing);
        if (draw)
            draw(page);
        run = std::make_unique<DrawnPageRun>(page);
        TStaffTable& table = *run->table;
        table = *scratch;
        table.staffCount() = i;
        for (int s = 0; s < i; ++s) {
            Set().InitStaveParams(s, &table.records[s], &run->recognizer.GetBitmap(), 20, 22, 30);
            Params(s).SetBeamThickness(BEAM);
        }
    }

    CLocMgrSet& Set() { return run->Set(); }
    TStaveParams& Params(int s) { return Set().GetStaveData(s)->params; }
    // A note group with the stem's box, appended to the staff's table.
    CLocStem& AddGroup(int nStaff, const CRect& box)
    {
        CLocStaveData* pData = Set().GetStaveData(nStaff);
        CLocStem stem(&Set(), true);
        stem.stemRect = stem.box = box;
        stem.located = 1;
        pData->InsertStem(pData->stemCount, stem);
        return pData->stems[pData->stemCount - 1];
    }

    // The beam thickness the staves start from.
    static constexpr int BEAM = 8;

    StaffPage page;
    std::unique_ptr<DrawnPageRun> run;
};

} // namespace tv::test
