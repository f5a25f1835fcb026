#pragma once
// "Set Playback Range": the run of measures a document plays, and whether
// it loops. A modeless tool window of which at most one exists; it edits
// the range stored in one MIDI document and follows the active document.
// Changing the range is not an undo step.

#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CMidi;

class CMidiPlayRangeDialog : public CDialog {
public:
    static constexpr UINT IDD = 168;
    static constexpr int IDC_FIRST_MEASURE = 1024;
    static constexpr int IDC_LAST_MEASURE = 1025;
    static constexpr int IDC_CLOSE_RANGE = 1026;
    static constexpr int IDC_CANCEL_RANGE = 1027;
    static constexpr int IDC_LOOP = 1040;
    static constexpr int IDC_FROM = 1152;
    static constexpr int IDC_TO = 1153;
    static constexpr int IDC_FROM_SPIN = 1168;
    static constexpr int IDC_TO_SPIN = 1169;

    // Becomes the open dialog.
    CMidiPlayRangeDialog(CMidi* pMidi, CWnd* pParent);
    ~CMidiPlayRangeDialog() override;

    // The open dialog, or null.
    static CMidiPlayRangeDialog* GetOpen();
    // The document's "Measure range" command: the open dialog pointed at
    // the MIDI document and raised, else a new one shown for it.
    static void Open(CMidi* pMidi, CWnd* pParent);
    // Points the open dialog at the MIDI document and reloads it; a null
    // document closes it. Nothing without an open dialog.
    static void EditPlaybackRange(CMidi* pMidi);

    CMidi* GetMidi() const { return m_pMidi; }
    // Reads the values and stores them as the document's range, then
    // rewinds the document; FALSE, storing nothing, when a value is refused.
    BOOL ApplyRange();

    // A tool window; closes at once without a MIDI document.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Cancels, destroys the window and lets the dialog go.
    void OnClose() override;
    virtual void OnPlay();
    virtual void OnCloseButton();
    // The whole piece without looping, whatever was typed; then closes.
    virtual void OnCancelRange();
    virtual void OnFirstMeasure();
    virtual void OnLastMeasure();

    // 1-based measures, the loop check and the limits.
    int m_nFrom = 1;
    int m_nTo = 1;
    int m_nLoop = 0;
    int m_nMinimum = 1;
    int m_nMaximum = 1;

private:
    void LoadRange();
    // The measure written into the from or to edit.
    void ShowMeasure(int nEditId, int nMeasure);

    CMidi* m_pMidi;   // not owned
    CSpinButtonCtrl m_spinTo;
    CSpinButtonCtrl m_spinFrom;
};

} // namespace tv
