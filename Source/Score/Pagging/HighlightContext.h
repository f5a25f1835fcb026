#pragma once
// What a selection needs of the editing context that shows it: marking a
// display item's chunk or a measure as highlighted and redrawing it at
// once. The editing context implements it.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CDisplayItem;
class CMeasure;

class IHighlightContext {
public:
    // Marks (on) or unmarks the item's chunk and redraws it.
    virtual void HighlightObject(CDisplayItem* pItem, BOOL bOn) = 0;
    // Sets or clears the measure's highlight flag and redraws it.
    virtual void HighlightMeasure(CMeasure* pMeasure, BOOL bOn) = 0;

protected:
    ~IHighlightContext() = default;
};

} // namespace tv
