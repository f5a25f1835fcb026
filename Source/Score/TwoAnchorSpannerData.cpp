/*
 * Ties a spanner to two chunks of the notation, the heads or stems at its ends. On loading, Read
 * puts two anchor ids into a pending list, and LinkAnchorInRoles later tells the derived kind
 * which role an arriving anchor fills. From then on the two pointers decide completeness, copy
 * marking, the written ids and the measures between which views are built.
 */
#include "Score/TwoAnchorSpannerData.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"

namespace tv {

namespace {

CMeasure* MeasureOfAnchor(const CStemChunk* pStem)
{
    return pStem != nullptr ? pStem->GetMeasure() : nullptr;
}

// A head reaches its measure through its stem, so a head without one counts as standing in no
// measure.
CMeasure* MeasureOfAnchor(const CNoteChunk* pHead)
{
    return pHead != nullptr && pHead->GetStem() != nullptr ? pHead->GetStem()->GetMeasure() : nullptr;
}

} // namespace

template <class Base, class Anchor>
BOOL CTwoAnchorSpannerData<Base, Anchor>::IsCopyMarked() const
{
    return m_pFirst != nullptr && m_pSecond != nullptr && m_pFirst->IsCopyMarked() && m_pSecond->IsCopyMarked();
}

template <class Base, class Anchor>
void CTwoAnchorSpannerData<Base, Anchor>::Read(CZuzReader& reader)
{
    Base::Read(reader);
    // The slots are written by index, so the list must already have the two entries
    // PrepareReferenceLists gives it.
    std::vector<int>& ids = this->GetReferenceList(ANCHOR_ID_LIST);
    ids[0] = reader.ReadInt();
    ids[1] = reader.ReadInt();
}

template <class Base, class Anchor>
BOOL CTwoAnchorSpannerData<Base, Anchor>::IsComplete() const
{
    return m_pFirst != nullptr && m_pSecond != nullptr;
}

template <class Base, class Anchor>
void CTwoAnchorSpannerData<Base, Anchor>::PrepareReferenceLists()
{
    Base::PrepareReferenceLists();
    this->GetReferenceList(ANCHOR_ID_LIST).assign(2, 0);
}

template <class Base, class Anchor>
void CTwoAnchorSpannerData<Base, Anchor>::WriteBody(CZuzWriter& writer)
{
    Base::WriteBody(writer);
    // First, then second, as in Read, which tells the roles apart by position alone.
    writer.WriteInt(ObjectIdOf(m_pFirst), 4);
    writer.WriteInt(ObjectIdOf(m_pSecond), 4);
}

template <class Base, class Anchor>
void CTwoAnchorSpannerData<Base, Anchor>::MoveToMarkersStaff(COperationManager* pRecorder)
{
    this->FollowAnchors(pRecorder, MeasureOf(m_pFirst), MeasureOf(m_pSecond));
}

template <class Base, class Anchor>
CMeasure* CTwoAnchorSpannerData<Base, Anchor>::MeasureOf(const Anchor* pAnchor)
{
    return MeasureOfAnchor(pAnchor);
}

template <class Base, class Anchor>
BOOL CTwoAnchorSpannerData<Base, Anchor>::RebuildViewsBetweenAnchors(const CSpannerViews::Factory& make)
{
    CMeasure* pFirst = MeasureOf(m_pFirst);
    const CMeasure* pLast = MeasureOf(m_pSecond);
    if (pFirst == nullptr || pLast == nullptr) {
        this->m_views.RemoveAll();
        return FALSE;
    }
    this->m_views.Rebuild(this->GetObjectIdCounter(), pFirst, pLast, make);
    return TRUE;
}

template <class Base, class Anchor>
void CTwoAnchorSpannerData<Base, Anchor>::LinkAnchorInRoles(const Anchor* pAnchor, size_t nLinkList,
                                                            size_t nFirstSlot, size_t nSecondSlot,
                                                            const std::function<void(int)>& link) const
{
    const auto& lists = this->GetReferenceLists();
    if (pAnchor == nullptr || lists.size() <= ANCHOR_ID_LIST || lists[ANCHOR_ID_LIST].size() < 2)
        return;
    const auto& anchorLists = pAnchor->GetReferenceLists();
    // Both roles are tried without stopping at a match: with ids {40, 40} and anchor 40, link gets
    // 0 and then 1, provided the anchor names this spanner back in both slots.
    for (int nRole = 0; nRole < 2; ++nRole) {
        if (lists[ANCHOR_ID_LIST][static_cast<size_t>(nRole)] != pAnchor->GetObjectId())
            continue;
        const size_t nSlot = nRole == 0 ? nFirstSlot : nSecondSlot;
        if (anchorLists.size() > nLinkList && anchorLists[nLinkList].size() > nSlot
            && anchorLists[nLinkList][nSlot] == this->GetObjectId())
            link(nRole);
    }
}

// The member bodies are in this source file, so each pair of base and anchor in use needs a line
// here and its extern twin in the header, or linking fails.
template class CTwoAnchorSpannerData<CLongChunkData, CNoteChunk>;
template class CTwoAnchorSpannerData<CLongChunkData, CStemChunk>;
template class CTwoAnchorSpannerData<CArcChunkData, CNoteChunk>;

} // namespace tv
