#pragma once
// The fixture of the layout editing tests: a grid of staves over systems
// with real barlines, its changes recorded into a history, and layout
// lines built over it.

#include "../../Undo/GridUndoTest.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPools.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv::layouttest {

class LayoutEditingTest : public undotest::GridUndoTest {
protected:
    LayoutEditingTest(int nStaves, int nSystems) : GridUndoTest(nStaves, nSystems) {}

    // A line of systems [nFrom, nTo) with its rows.
    CLayoutLine& Line(int nFrom, int nTo)
    {
        lines.push_back(std::make_unique<CLayoutLine>(pools));
        for (int k = nFrom; k < nTo; ++k)
            lines.back()->AddSystem(grid.System(k));
        lines.back()->BuildRows();
        return *lines.back();
    }
    // The change in a step of its own.
    void Step(const std::function<void()>& change)
    {
        recorder.BeginOperation(44100);
        change();
        recorder.EndOperation();
    }
    // Per staff, one letter per system: 'o' shown and empty, 'x' shown with
    // chunks, '-' hidden and empty, '+' hidden with chunks.
    std::string Cells() const
    {
        std::string s;
        for (int i = 0; i < grid.manager.GetStaffCount(); ++i) {
            if (i > 0)
                s += '|';
            for (int k = 0; k < grid.manager.GetSystemCount(); ++k) {
                const CMeasure* pMeasure = grid.Measure(i, k);
                const bool bFull = !pMeasure->GetChunks().empty();
                s += pMeasure->IsShown() ? (bFull ? 'x' : 'o') : (bFull ? '+' : '-');
            }
        }
        return s;
    }

    CLayoutPools pools;
    std::vector<std::unique_ptr<CLayoutLine>> lines;
};

} // namespace tv::layouttest
