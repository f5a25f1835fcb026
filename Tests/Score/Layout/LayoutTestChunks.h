#pragma once
// Measure chunks for layout tests: each registers one item of a given size
// when its measure lays it out, one drag handle per item, and records how
// it was drawn and dragged.

#include "Score/Layout/ChunkHandle.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutCell.h"
#include "../ScoreTestModel.h"

#include <string>
#include <vector>

namespace tv::layouttest {

class ItemChunk : public scoretest::TestChunk {
public:
    // The item spans nWidth from the chunk's x, from step word nBottom to
    // nTop (1/256 steps with the flag).
    ItemChunk(int nId, LONG tag = MakeTag("text"), int nWidth = 100, int nBottom = 0x8800000,
              int nTop = 0x8800800)
        : TestChunk(nId, tag), m_nWidth(nWidth), m_nBottom(nBottom), m_nTop(nTop)
    {
    }

    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int, std::vector<int>& rowItems) override
    {
        const int x = nXOffset + GetPosition();
        rowItems.push_back(pool.NewItem(this, x, x + m_nWidth, m_nBottom, m_nTop, x));
    }
    void Draw(CPaintContext&, CDisplayItem* pItem, int nFlags, int nMode) override
    {
        draws.push_back({pItem != nullptr ? pItem->GetLeft() : -1, nFlags, nMode});
    }
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override
    {
        rowSlots.push_back(pool.NewHotSpot(this, pCell != nullptr ? pCell->GetX() : 0, 0x8804, 3, 1));
    }
    void MoveToX(const IHotSpot&, int x, int nValue, COperationManager*) override { moves.push_back({x, nValue, 0}); }
    BOOL AcceptsTool(CScoreContext*, DWORD, int nToolId, DWORD) override { return nToolId == nAcceptedTool; }

    struct Call {
        int a, b, c;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> draws;
    std::vector<Call> moves;
    int nAcceptedTool = 0;

private:
    int m_nWidth;
    int m_nBottom;
    int m_nTop;
};

// A vertical event with one quarter-note stem in slot 0 and one head per
// step that registers an ordinary item of its own, one unit wide at its x.
class ItemEvent : public CVerticalEventChunk {
public:
    explicit ItemEvent(int nId) : CVerticalEventChunk(nId) {}

    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int, std::vector<int>& rowItems) override
    {
        const int x = nXOffset + GetX();
        rowItems.push_back(pool.NewItem(this, x, x + 1, 0x8800000, 0x8800800, x));
    }
};

inline ItemEvent* PlaceItemEvent(CMeasure* pMeasure, int nPosition, int nId, std::initializer_list<int> steps)
{
    ItemEvent* pEvent = scoretest::Place<ItemEvent>(pMeasure, nPosition, nId);
    auto pStem = std::make_unique<CStemChunk>(nId * 10 + 1, scoretest::QUARTER);
    pStem->SetVoiceSlot(0);
    if (pStem->AttachToVerticalEvent(pEvent))
        pStem.release();
    int nHead = nId * 10 + 2;
    for (int nStep : steps)
        scoretest::AddHead(pEvent, 0, nHead++, nStep);
    return pEvent;
}

} // namespace tv::layouttest
