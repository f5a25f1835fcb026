#pragma once
// The stand-in of a vertical event on the staff above or below its own, for
// heads that cross over: it sits in the neighbouring measure at its host's
// position, so that measure's passes give it the clef and accidentals in
// force there. Made at run time only: never written, read, drawn or ranked.

#include "Score/ObjectTags.h"
#include "Score/VerticalEventChunk.h"

namespace tv {

class CVisitingVe : public CVeBaseChunk {
public:
    static constexpr LONG TAG = TAG_VISITING_EVENT;

    // dwStaffReference: PITCH_SELECTOR_ABOVE or PITCH_SELECTOR_BELOW.
    CVisitingVe(int nId, CVerticalEventChunk* pHost, DWORD dwStaffReference);
    // The host forgets it.
    ~CVisitingVe() override;

    void WriteRecord(CZuzWriter& writer, BOOL bCopy) override;
    BOOL IsCompanion() const override;
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
    int GetToolId() const override;
    // Leaves its measure at once, without undo.
    BOOL Delete(COperationManager* pRecorder) override;
    // Directly, without undo: the measure re-sorts and resolves its clefs.
    void MoveTo(COperationManager* pRecorder, int nPosition) override;
    // The accidentals of the host's heads on this staff; without a host the
    // state passes unchanged.
    void UpdateAccidentalState(CAccidentalState& state) override;
    // The host's heads of this staff draw their ledger lines here; nothing
    // without a host.
    void DrawLedgerLines(CPaintContext& context, int nStaffOffset) const override;
    // The host's pairs; none without a host.
    void CollectHeadKeyPairs(HeadKeyPairs& pairs) const override;

    CVerticalEventChunk* GetHost() const { return m_pHost; }
    DWORD GetStaffReference() const { return m_dwStaffReference; }
    // The host's side of its destruction: the pointer alone.
    void ForgetHost() { m_pHost = nullptr; }
    // A stand-in whose host is gone stands in for nothing.
    BOOL IsValid() const override { return m_pHost != nullptr; }

private:
    CVerticalEventChunk* m_pHost;
    DWORD m_dwStaffReference;
};

} // namespace tv
