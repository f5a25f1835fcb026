#pragma once
// The MIDI partner of a staff: the track that plays it. For now it knows
// its place in its part and collects the measures whose playback a score
// change made stale, letting them go when asked to process them.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "MIDI/MidiRangeSelectionObject.h"

#include <vector>

namespace tv {

class CMidiPart;

class CMidiTrack : public CMidiRangeSelectionObject {
public:
    CMidiTrack() = default;
    // Track 0 of a part is its first track.
    CMidiTrack(int nId, BOOL bFirstTrack) : CMidiRangeSelectionObject(nId), m_bFirstTrack(bFirstTrack) {}

    CMidiPart* GetPart() const { return m_pPart; }
    void SetPart(CMidiPart* pPart) { m_pPart = pPart; }
    // The place in the part, -1 outside one; kept by the part.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }
    BOOL IsFirstTrack() const { return m_bFirstTrack; }
    const CString& GetName() const { return m_strName; }
    void SetName(const CString& strName) { m_strName = strName; }

    // A measure (by its id) whose events must be made again.
    void AddPendingUpdate(int nMeasureId);
    BOOL HasPendingUpdates() const { return !m_pendingMeasureIds.empty(); }
    // Processes the pending updates, which leaves none.
    void FlushPendingUpdates();

protected:
    int GetRangeChildCount() const override { return 0; }
    CMidiRangeSelectionObject* GetRangeChild(int) const override { return nullptr; }
    int GetRangeEndTick() const override;

private:
    CMidiPart* m_pPart = nullptr;
    int m_nIndex = -1;
    BOOL m_bFirstTrack = FALSE;
    CString m_strName;
    std::vector<int> m_pendingMeasureIds;
};

} // namespace tv
