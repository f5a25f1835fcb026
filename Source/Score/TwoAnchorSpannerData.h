#pragma once
// Spanner kinds whose two ends are chunks of the notation (note heads or
// stems) rather than markers: the two anchors, their ids in the record
// and in pending list 2, and the views from the first anchor's measure to
// the second's. The kind links the anchors in their roles.

#include "Score/ArcChunk.h"
#include "Score/ViewedSpannerData.h"

#include <functional>

namespace tv {

class CNoteChunk;
class CStemChunk;

template <class Base, class Anchor>
class CTwoAnchorSpannerData : public CViewedSpannerData<Base> {
public:
    // Pending list 2: first anchor id, second anchor id.
    static constexpr size_t ANCHOR_ID_LIST = CLongChunkData::EXTRA_ID_LIST;

    using CViewedSpannerData<Base>::CViewedSpannerData;

    // Both anchors present and copy-marked.
    BOOL IsCopyMarked() const override;
    // The base part, then the two anchor ids into list 2.
    void Read(CZuzReader& reader) override;
    // Both anchors present.
    BOOL IsComplete() const override;
    // List 2 holds two entries.
    void PrepareReferenceLists() override;
    // The base part, then the two anchor ids.
    void WriteBody(CZuzWriter& writer) override;
    // Follows its anchors: one whose anchors lie in two staves goes, one
    // whose anchors moved to another staff moves there.
    void MoveToMarkersStaff(COperationManager* pRecorder) override;

protected:
    // The measure the anchor stands in; null for none.
    static CMeasure* MeasureOf(const Anchor* pAnchor);
    // Views made by make from the first anchor's measure to the second's;
    // without both measures none, and FALSE.
    BOOL RebuildViewsBetweenAnchors(const CSpannerViews::Factory& make);
    // Calls link with each role (0 first, 1 second) in which list 2 names
    // the loaded anchor and the anchor names this spanner back, at
    // nFirstSlot or nSecondSlot of its pending list nLinkList. A damaged
    // file may name an anchor that names another spanner: linking it would
    // leave that one's pointer to the anchor dangling.
    void LinkAnchorInRoles(const Anchor* pAnchor, size_t nLinkList, size_t nFirstSlot, size_t nSecondSlot,
                           const std::function<void(int)>& link) const;

    Anchor* m_pFirst = nullptr;
    Anchor* m_pSecond = nullptr;
};

extern template class CTwoAnchorSpannerData<CLongChunkData, CNoteChunk>;
extern template class CTwoAnchorSpannerData<CLongChunkData, CStemChunk>;
extern template class CTwoAnchorSpannerData<CArcChunkData, CNoteChunk>;

} // namespace tv
