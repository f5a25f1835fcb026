#pragma once
// "Velocity and Duration": two percentages by which the MIDI views scale the
// velocities and played durations of the marked notes of a part or track,
// and the scaling itself. The scaling records into the step the caller has
// open and never opens or closes one.

#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CMidiMeasure;
class CMidiPart;
class CMidiTrack;
class COperationManager;

class CMidiVelocityDurationDialog : public CDialog {
public:
    static constexpr UINT IDD = 20613;

    explicit CMidiVelocityDurationDialog(CWnd* pParent);
    ~CMidiVelocityDurationDialog() override;

    UINT GetVelocityPercent() const { return m_nVelocityPercent; }
    UINT GetDurationPercent() const { return m_nDurationPercent; }

    // The marked notes of the measure, each from its first piece: the
    // velocity times v (rounded, 0 to 127), the total played duration
    // times d (rounded, at least 1 tick). Nothing when both are exactly 1.
    static BOOL ScaleVelocitiesDurations(COperationManager* pManager, CMidiMeasure* pMeasure, double dVelocity,
                                         double dDuration);
    // Every measure of every editable track of the part, tracks in order.
    static BOOL ScaleVelocitiesDurations(COperationManager* pManager, CMidiPart* pPart, double dVelocity,
                                         double dDuration);
    // The track's measures; true, changing nothing, for a track that
    // cannot be edited.
    static BOOL ScaleVelocitiesDurations(COperationManager* pManager, CMidiTrack* pTrack, double dVelocity,
                                         double dDuration);

    UINT m_nDurationPercent = 100;
    UINT m_nVelocityPercent = 100;
};

} // namespace tv
