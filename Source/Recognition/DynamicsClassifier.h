#pragma once
// One page's dynamics classifier: offers each candidate box to the dynamics
// and pedal managers of the location-manager set. Its own entries are the
// boxes already tried, so a region is classified once.

#include "Recognition/DynamicSymbol.h"

#include <array>

namespace tv {

class CPedalPed;
class CPedalStar;

class CDynamicsClassifier : public CSymbol {
public:
    // The best score of any kind must lie below this.
    static constexpr int COMMON_LIMIT = 80;

    CDynamicsClassifier(CRunLengthImage* pRunImage, const TStaffTable* pStaffTable, int16_t* pBuffer,
                        int nBufferValues, CLocMgrSet* pSet);

    // Stores the staff table and buffer and hands them to every dynamics
    // and pedal manager of the set.
    void Attach(const TStaffTable* pStaffTable, int16_t* pBuffer, int nBufferValues);

    // True when the box was taken as a dynamics or pedal mark; the box
    // then holds the fitted rectangle stored.
    bool Classify(CRect& box, int nStaff);
    // The six invariants (×1000, truncated) and the ink count of the box.
    void ComputeFeatures(const CRect& box);
    // Fits the box to its ink in place; false when it is to be given up.
    bool FitBox(CRect& box, int nStaff);
    // Whether an entry of a dynamics or pedal manager meets the box.
    bool IsTaken(const CRect& box) const;

    const int* GetFeatures() const { return m_features.data(); }
    int GetInkCount() const { return m_nInk; }
    // Features given directly, as ComputeFeatures would leave them.
    void SetFeatures(const std::array<int, 6>& features, int nInk)
    {
        m_features = features;
        m_nInk = nInk;
    }

private:
    // The p re-check: the box doubled to the left as pp, mp or fp; true
    // when one of them took it.
    bool RecheckAsLongerMark(CRect& box, int nStaff);
    // The pedals net must agree with the winning pedal manager.
    bool PedalNetAgrees(const CRect& box, const CSymbol* pBest) const;
    bool IsColumnWhite(int x, int top, int bottom) const;
    bool IsRowWhite(int y, int left, int right) const;
    // Row y above the box counts as white also when its first black run
    // from the left is a thin stroke ending before the box's right side.
    bool IsTopRowWhite(int y, int left, int right, int s) const;

    CRunLengthImage* m_pRunImage;
    std::array<CDynamicSymbol*, 13> m_dynamics{};
    CPedalPed* m_pPed = nullptr;
    CPedalStar* m_pStar = nullptr;
    std::array<int, 6> m_features{};
    int m_nInk = 0;
};

} // namespace tv
