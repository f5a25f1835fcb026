#pragma once
// "Select": marks events of the MIDI model by time range, tracks and
// voices. The MIDI views run it modally for their model.

#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CMidi;
class CMidiView;

class CMidiSelectionDialog : public CDialog {
public:
    static constexpr UINT IDD = 20611;

    // The view is the parent window when it is one.
    CMidiSelectionDialog(CMidi* pMidi, CMidiView* pView);
    ~CMidiSelectionDialog() override;

    CMidi* GetMidi() const { return m_pMidi; }
    CMidiView* GetView() const { return m_pView; }

private:
    CMidi* m_pMidi;        // not owned
    CMidiView* m_pView;    // not owned
};

} // namespace tv
