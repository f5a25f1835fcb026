#pragma once
// The properties of one MIDI event in a modal dialog, which records its own
// changes. Its result tells the caller what to do: IDOK keep them, IDCANCEL
// take them back, IDC_MIDI_EVENT_DELETE (offered only when asked) delete the
// event.

#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CMidiTrackEvent;

class CMidiEventDialog : public CDialog {
public:
    CMidiEventDialog(CMidiTrackEvent* pEvent, CWnd* pParent, BOOL bShowDelete);
    ~CMidiEventDialog() override;

    CMidiTrackEvent* GetEvent() const { return m_pEvent; }
    BOOL IsDeleteShown() const { return m_bShowDelete; }
    // Ends the dialog with IDC_MIDI_EVENT_DELETE.
    virtual void OnDelete();

private:
    CMidiTrackEvent* m_pEvent;   // not owned
    BOOL m_bShowDelete;
};

} // namespace tv
