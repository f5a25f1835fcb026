#pragma once
// The pedal-down (Ped.) and pedal-up (star) marks of a page: the dynamics
// classifier offers them its candidate boxes, and each kind answers with
// its feature distance after size, position and profile tests of its own.

#include "Recognition/DynamicSymbol.h"

namespace tv {

class CPedalSymbol : public CSymbol {
public:
    using CSymbol::CSymbol;

    // A pedal mark at the box, pedal down for the Ped. sign only.
    void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor) override;

protected:
    // The distance of the features from the kind's reference; -1 beyond
    // the kind's limit.
    double DistanceWithinLimit(const CDynamicsClassifier& classifier) const;
    // Whether the box's last row lies above the first line of the staff at
    // the box's centre column.
    bool EndsAboveStaff(const CRect& box, int nStaff) const;
};

class CPedalPed : public CPedalSymbol {
public:
    explicit CPedalPed(CLocMgrSet* pSet);

    int Recognize(const CRect& box, int nStaff, CDynamicsClassifier* pClassifier) override;

private:
    // The heaviest rows in the lowest quarter, the P's stem in the first
    // third, and past a gap only a dot.
    bool HasPedProfiles(const CRect& box, int s);
    // Whether the white run from the left edge first reaches past the
    // centre close to the bottom (under the P's bowl).
    bool OpensLowOnTheLeft(const CRect& box, int s) const;
};

class CPedalStar : public CPedalSymbol {
public:
    explicit CPedalStar(CLocMgrSet* pSet);

    int Recognize(const CRect& box, int nStaff, CDynamicsClassifier* pClassifier) override;

private:
    // Ink in every row, no row black across, and no stroke through the
    // centre row longer than two spacings.
    bool HasStarProfiles(const CRect& box, int s);
};

} // namespace tv
