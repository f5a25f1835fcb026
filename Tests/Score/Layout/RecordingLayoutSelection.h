#pragma once
// A rubber-band selection for layout tests: it lists what the layout adds,
// in order.

#include "Score/Layout/LayoutSelection.h"

#include <vector>

namespace tv::layouttest {

class RecordingLayoutSelection : public ILayoutSelection {
public:
    void AddChunk(CChunk* pChunk) override { chunks.push_back(pChunk); }
    void AddMeasure(CMeasure* pMeasure) override { measures.push_back(pMeasure); }
    void AddLayoutItem(CDisplayItem* pItem) override { items.push_back(pItem); }

    std::vector<CChunk*> chunks;
    std::vector<CMeasure*> measures;
    std::vector<CDisplayItem*> items;
};

} // namespace tv::layouttest
