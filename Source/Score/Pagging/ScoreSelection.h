#pragma once
// What the user has selected in the score view: the display items a
// rubber band hit, the chunks they stand for, and whole measures. The
// editing context owns the selections and fills them through the page
// layout; a selection owns nothing it lists.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/Layout/LayoutPool.h"
#include "Score/Layout/LayoutSelection.h"

#include <memory>
#include <vector>

namespace tv {

class CChunk;
class CDisplayItem;
class CMeasure;
class CSelectionRect;
class CSystemManager;
class CToolPaletteState;
class IHighlightContext;

class CScoreSelection final : public ILayoutSelection {
public:
    // The button whose rectangle made the selection.
    static constexpr int ORIGIN_NONE = 0;
    static constexpr int ORIGIN_LEFT_BUTTON = 1;
    static constexpr int ORIGIN_RIGHT_BUTTON = 2;

    // Empty lists, no rectangle.
    CScoreSelection() = default;

    // Kept as the item's pool and index, so that a grown pool or a freed
    // item never leaves a dangling pointer: a freed item reads as null.
    void AddLayoutItem(CDisplayItem* pItem) override;
    void AddChunk(CChunk* pChunk) override;
    // The page layout selects measures by rectangle directly.
    void AddMeasure(CMeasure* pMeasure) override;
    void ClearLayoutItems() { m_layoutItems.clear(); }
    void ClearChunks() { m_chunks.clear(); }
    // All three lists are empty.
    bool IsEmpty() const;

    int GetLayoutItemCount() const { return static_cast<int>(m_layoutItems.size()); }
    // The item at that place in the list; null for an item freed since.
    CDisplayItem* GetLayoutItem(int nIndex) const;
    const std::vector<CChunk*>& GetChunks() const { return m_chunks; }
    const std::vector<CMeasure*>& GetMeasures() const { return m_measures; }

    // Stores the rubber band (not owned) and, for one, copies its start and
    // corner in document pixels as the area.
    void SetRect(CSelectionRect* pRect);
    CSelectionRect* GetRect() const { return m_pRect; }
    // Start and corner, not normalised.
    const CRect& GetArea() const { return m_area; }
    void SetArea(const CRect& rect) { m_area = rect; }

    // The chunks become those of the listed items whose chunk accepts the
    // state's current tool, each once.
    void CollectChunks(const CToolPaletteState& state);
    // The measures become those that hold a listed measure chunk or stem;
    // when none does they stay as they were.
    void CollectMeasures();
    // The measures become the whole block of staves by systems that they
    // span, staff by staff, each highlighted.
    void FillMeasureBlock(const CSystemManager* pManager);
    // Selects every listed chunk and measure.
    void MarkSelected();
    // Asks the context to highlight (or unhighlight) every listed item and
    // measure.
    void Highlight(IHighlightContext* pContext, BOOL bOn);

    int GetOrigin() const { return m_nOrigin; }
    void SetOrigin(int nOrigin) { m_nOrigin = nOrigin; }

    // -2 without chunks; the chunks' voice when they share one; -1 when
    // they differ.
    int GetCommonVoice() const;
    // The listed measure of the lowest staff index (of that staff unless
    // nStaff is -1) and, among those, the lowest system index; null when
    // there is none.
    CMeasure* GetTopLeftMeasure(int nStaff) const;
    // The bar numbers of the listed measures' systems: the smallest (INT_MAX
    // without measures) and the largest (-1 without measures).
    int GetFirstBarNumber() const;
    int GetLastBarNumber() const;
    // A new selection with this one's items and measures that the other
    // lacks, in this one's order; no chunks, no rectangle.
    std::unique_ptr<CScoreSelection> Difference(const CScoreSelection* pOther) const;

private:
    std::vector<CLayoutRef<CDisplayItem>> m_layoutItems;
    std::vector<CChunk*> m_chunks;
    std::vector<CMeasure*> m_measures;
    CSelectionRect* m_pRect = nullptr;
    CRect m_area;
    int m_nOrigin = ORIGIN_NONE;
};

} // namespace tv
