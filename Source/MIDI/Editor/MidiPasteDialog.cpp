#include "MIDI/Editor/MidiPasteDialog.h"

#include "MIDI/Editor/MidiDialogForm.h"

namespace tv {

CMidiPasteDialog::CMidiPasteDialog(CMidiPart* pPart, CWnd* pParent) : CDialog(IDD, pParent), m_pPart(pPart)
{
    RegisterDialogFactory(this, [this] { return BuildMidiDialogForm(this, "CMidiPasteDialog", "Paste Special", 377, 284); });
}

CMidiPasteDialog::~CMidiPasteDialog() = default;

BOOL CMidiPasteDialog::OnInitDialog()
{
    m_nStartTick = m_nInitialTick;
    return CDialog::OnInitDialog();
}

} // namespace tv
