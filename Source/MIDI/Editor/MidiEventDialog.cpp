/*
 * Builds the modal form for one MIDI event and ends the dialog with a result code. A Delete click
 * runs OnDelete, whose code the caller can tell apart from OK and Cancel.
 */
#include "MIDI/Editor/MidiEventDialog.h"

#include "Mac/MacMFC/QtDialog.h"
#include "MIDI/Editor/MidiDialogForm.h"
#include "Resources/ResourceIds.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPushButton>

namespace tv {

namespace {

TVQtDialog* BuildMidiEventDialogForm(CMidiEventDialog* pDlg)
{
    TVQtDialog* pForm = BuildMidiDialogForm(pDlg, "CMidiEventDialog", "Note On", 413, 390);
    auto* pDelete = new QPushButton(QCoreApplication::translate("CMidiEventDialog", "Delete"), pForm);
    pDelete->setObjectName("deleteBtn");
    // Created even when not offered, so the form's layout code stays the same.
    pDelete->setVisible(pDlg->IsDeleteShown() != FALSE);
    // OnDelete is virtual, so the click reaches a derived dialog's override.
    QObject::connect(pDelete, &QPushButton::clicked, pDlg, [pDlg] { pDlg->OnDelete(); });
    GetMidiDialogGrid(pForm)->addWidget(pDelete, 0, 0);
    return pForm;
}

} // namespace

CMidiEventDialog::CMidiEventDialog(CMidiTrackEvent* pEvent, CWnd* pParent, BOOL bShowDelete)
    : CDialog(pParent), m_pEvent(pEvent), m_bShowDelete(bShowDelete)
{
    RegisterDialogFactory(this, [this] { return BuildMidiEventDialogForm(this); });
}

CMidiEventDialog::~CMidiEventDialog() = default;

void CMidiEventDialog::OnDelete()
{
    EndDialog(IDC_MIDI_EVENT_DELETE);
}

} // namespace tv
