#include "MIDI/Editor/MidiSelectionDialog.h"

#include "MIDI/Editor/MidiDialogForm.h"
#include "MIDI/Editor/MidiView.h"

namespace tv {

CMidiSelectionDialog::CMidiSelectionDialog(CMidi* pMidi, CMidiView* pView)
    : CDialog(IDD, dynamic_cast<CWnd*>(pView)), m_pMidi(pMidi), m_pView(pView)
{
    RegisterDialogFactory(this, [this] { return BuildMidiDialogForm(this, "CMidiSelectionDialog", "Select", 400, 300); });
}

CMidiSelectionDialog::~CMidiSelectionDialog() = default;

} // namespace tv
