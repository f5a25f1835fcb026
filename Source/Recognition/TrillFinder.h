#pragma once
// The trill mark "tr" in a box the symbol routing has left: the "t" and
// the "r" assembled from ink components, the group's proportions and ink
// distribution checked, groups inside a word of the text engine's lines
// refused, and the trill net's verdict on a square around the group. Only
// above or between staves that have per-staff data, never in a staff band.

#include "Mac/MacMFC/Box.h"
#include "Recognition/Ordivo/SymbolData.h"

namespace tv {

class CLocMgrSet;
class CTextOcr;
struct TStaveParams;

// The trill net's label for a trill mark.
constexpr int TRILL_NET_LABEL = 201;

class CTrillFinder {
public:
    // The words come from the text engine the page recogniser holds for the
    // symbol pipeline, or from the engine given (none: no word test).
    explicit CTrillFinder(CLocMgrSet* pSet);
    CTrillFinder(CLocMgrSet* pSet, const CTextOcr* pText);

    // The net's verdict with its box replaced by the group's; the label is
    // TRILL_NET_LABEL for a trill. All zero when a test gives up before the net.
    ordivo::SymbolData FindTrill(const TBox& candidate) const;
    // The component right of a narrow first letter that can be its second
    // letter; the empty box when there is none.
    TBox FindSecondLetter(const TBox& group, const TStaveParams& params) const;

private:
    // The staff whose spacing scales the tests: the first one whose top
    // line lies below the candidate, else the nearest; -1 when the
    // candidate is not looked at (off the page, in or below the staves).
    int ChooseStaff(const TBox& candidate) const;
    // The component seeded nearest the centre of the seed box, limited to
    // nLimit pixels each way; empty when there is none.
    TBox FindComponent(const TBox& seed, int nLimit) const;
    // The ink of the group's halves, bands and thirds as a "tr" has it.
    bool HasTrillInk(const TBox& group, int16_t* pCounts) const;
    // The group is read as part of a word: a word covers it and both its
    // neighbours are about as dark.
    bool IsInsideWord(const TBox& group, int16_t* pCounts) const;
    int CountInk(const TBox& box, int16_t* pCounts) const;

    CLocMgrSet* m_pSet;
    const CTextOcr* m_pText;
};

} // namespace tv
