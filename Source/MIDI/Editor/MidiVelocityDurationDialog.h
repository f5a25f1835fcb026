#pragma once
// "Velocity and Duration": two percentages by which the MIDI views scale the
// velocities and played durations of the marked notes of a part or track,
// and the scaling itself. The scaling records into the step the caller has
// open and never opens or closes one.

#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CMidiMeasure;
class CMidiPart;
class CMidiTrack;
class COperationManager;

class CMidiVelocityDurationDialog : public CDialog {
public:
    static constexpr UINT IDD = 20613;
    static constexpr int IDC_DURATION = 20903;
    static constexpr int IDC_VELOCITY = 21017;
    static constexpr int IDC_VELOCITY_SCROLL = 21018;
    static constexpr int IDC_DURATION_SCROLL = 21020;
    // The scroll bars' range before a value outside widens it.
    static constexpr int PERCENT_SCROLL_MAX = 200;
    // What OK accepts: larger factors would only append bars.
    static constexpr int PERCENT_MIN = 1;
    static constexpr int PERCENT_MAX = 10000;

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

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    virtual void OnSetFocusDuration();
    virtual void OnKillFocusDuration();
    virtual void OnChangeDuration();
    virtual void OnSetFocusVelocity();
    virtual void OnKillFocusVelocity();
    virtual void OnChangeVelocity();

    UINT m_nDurationPercent = 100;
    UINT m_nVelocityPercent = 100;

private:
    // One percentage with its edit and scroll bar.
    struct Percent {
        UINT& nValue;
        CEdit& edit;
        CScrollBar& bar;
    };
    Percent Velocity() { return {m_nVelocityPercent, m_editVelocity, m_scrollVelocity}; }
    Percent Duration() { return {m_nDurationPercent, m_editDuration, m_scrollDuration}; }
    static void Show(const Percent& percent);
    static void CheckTyped(const Percent& percent);
    static void ReadTyped(const Percent& percent);

    CScrollBar m_scrollVelocity;
    CScrollBar m_scrollDuration;
    CEdit m_editVelocity;
    CEdit m_editDuration;
};

} // namespace tv
