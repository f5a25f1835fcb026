#pragma once
// What a rubber-band selection takes from the page layout: the display
// items under the band and whole measures. The view's selection
// implements it; the layout only adds to it.

#include "Score/SelectionCollector.h"

namespace tv {

class CDisplayItem;

class ILayoutSelection : public ISelectionCollector {
public:
    virtual void AddLayoutItem(CDisplayItem* pItem) = 0;

protected:
    ~ILayoutSelection() = default;
};

} // namespace tv
