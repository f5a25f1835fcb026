#pragma once
// The MIDI partner of a staff: the track that plays it. For now it only
// collects the measures whose playback a score change made stale and lets
// them go when asked to process them.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/MidiSyncObject.h"

#include <vector>

namespace tv {

class CMidiTrack : public CMidiSyncObject {
public:
    // A measure (by its id) whose events must be made again.
    void AddPendingUpdate(int nMeasureId);
    BOOL HasPendingUpdates() const { return !m_pendingMeasureIds.empty(); }
    // Processes the pending updates, which leaves none.
    void FlushPendingUpdates();

private:
    std::vector<int> m_pendingMeasureIds;
};

} // namespace tv
