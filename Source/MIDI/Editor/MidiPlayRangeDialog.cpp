/*
 * Lets the user choose which measures play and whether they loop, and writes the choice into a
 * CMidi. Open creates the single dialog or retargets the existing one, and LoadRange copies the
 * stored range into the members and from there to the controls. Play and Close go the other way
 * through ApplyRange, which validates, stores and rewinds. Measures are 1-based in the dialog and
 * 0-based in CMidi, so each crossing adds or subtracts one. Two globals track the dialog: one says
 * which is open, the other owns it, and OnClose releases both before the object itself is deleted.
 */
#include "MIDI/Editor/MidiPlayRangeDialog.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "MIDI/Editor/MidiDialogForm.h"
#include "MIDI/Midi.h"
#include "Score/ScoreDocument.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

// Set by the constructor and cleared by OnClose or the destructor, so it can already be null while
// the closed object still awaits deletion. It does not own the dialog.
CMidiPlayRangeDialog* g_pOpenPlayRange = nullptr;
// The open dialog made by Open, which owns it until it closes.
std::unique_ptr<CMidiPlayRangeDialog> g_pOwnedPlayRange;

// The spin box and the line edit inside it are registered as two separate items. That is what lets
// DoDataExchange bind the arrows by nSpinId and the number by nEditId, and lets ShowMeasure reach
// the edit alone.
TVQtSpinBox* MakePlayRangeSpin(QWidget* pParent, const char* pszName, int nSpinId, int nEditId)
{
    auto* pSpin = new TVQtSpinBox(pParent);
    pSpin->setObjectName(pszName);
    RegisterDialogItem(pSpin, nSpinId, CONTROL_KIND_SPIN);
    RegisterDialogItem(pSpin->GetLineEdit(), nEditId, CONTROL_KIND_EDIT);
    return pSpin;
}

// A template because the form mixes QToolButton and QPushButton. An nID of 0 leaves the button
// unregistered, as for Play, which is then reached only through its clicked connection.
template <typename Button>
Button* MakePlayRangeButton(QWidget* pParent, const char* pszName, int nID, const char* pszText)
{
    auto* pButton = new Button(pParent);
    pButton->setObjectName(pszName);
    pButton->setText(MidiDialogText(pParent, pszText));
    if (nID != 0)
        RegisterDialogItem(pButton, nID, CONTROL_KIND_BUTTON);
    return pButton;
}

// Builds the widgets when the factory registered in the constructor is run. The unique_ptr frees a
// half-built form if something throws, and release hands the finished one to the caller. Child
// widgets belong to their Qt parents, so the bare new calls need no matching delete.
TVQtDialog* BuildPlayRangeForm(CMidiPlayRangeDialog* pDlg)
{
    using Dlg = CMidiPlayRangeDialog;
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CMidiPlayRangeDialog");
    pDialog->setWindowTitle(MidiDialogText(pForm, "Set Playback Range"));
    pDialog->resize(419, 200);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    auto* pGroup = new QGroupBox(pForm);
    pGroup->setObjectName("static0");
    auto* pRow = new QHBoxLayout(pGroup);
    pRow->setObjectName("horizontalLayout");
    pRow->addWidget(MakeMidiDialogLabel(pGroup, "static1", "From"));
    pRow->addWidget(MakePlayRangeSpin(pGroup, "scrollBar1", Dlg::IDC_FROM_SPIN, Dlg::IDC_FROM));
    auto* pFirst = MakePlayRangeButton<QToolButton>(pGroup, "toolButton1", Dlg::IDC_FIRST_MEASURE, "|<");
    pRow->addWidget(pFirst);
    pRow->addWidget(MakeMidiDialogLabel(pGroup, "static2", "to"));
    pRow->addWidget(MakePlayRangeSpin(pGroup, "scrollBar2", Dlg::IDC_TO_SPIN, Dlg::IDC_TO));
    auto* pLast = MakePlayRangeButton<QToolButton>(pGroup, "toolButton2", Dlg::IDC_LAST_MEASURE, ">|");
    pRow->addWidget(pLast);
    pRow->addWidget(MakeMidiDialogLabel(pGroup, "static3", "measure"));
    pGrid->addWidget(pGroup, 0, 0, 1, 6);
    auto* pLoop = new QCheckBox(MidiDialogText(pForm, "Loop"), pForm);
    pLoop->setObjectName("checkBox1");
    RegisterDialogItem(pLoop, Dlg::IDC_LOOP, CONTROL_KIND_CHECK_BOX);
    pGrid->addWidget(pLoop, 1, 5, Qt::AlignRight);
    pGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 0);
    auto* pPlay = MakePlayRangeButton<QPushButton>(pForm, "pushButtonPlay", 0, "Play");
    pGrid->addWidget(pPlay, 2, 1);
    auto* pClose = MakePlayRangeButton<QPushButton>(pForm, "pushButton3", Dlg::IDC_CLOSE_RANGE, "Close");
    pGrid->addWidget(pClose, 2, 3);
    auto* pCancel = MakePlayRangeButton<QPushButton>(pForm, "pushButton4", Dlg::IDC_CANCEL_RANGE, "Cancel");
    pGrid->addWidget(pCancel, 2, 4);
    pGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 5);
    // pForm is the context object of these connections, so Qt drops them when the form is
    // destroyed. The lambdas hold pDlg as a bare pointer, which therefore has to live as long as
    // the form can emit clicks.
    QObject::connect(pFirst, &QAbstractButton::clicked, pForm, [pDlg] { pDlg->OnFirstMeasure(); });
    QObject::connect(pLast, &QAbstractButton::clicked, pForm, [pDlg] { pDlg->OnLastMeasure(); });
    QObject::connect(pPlay, &QAbstractButton::clicked, pForm, [pDlg] { pDlg->OnPlay(); });
    QObject::connect(pClose, &QAbstractButton::clicked, pForm, [pDlg] { pDlg->OnCloseButton(); });
    QObject::connect(pCancel, &QAbstractButton::clicked, pForm, [pDlg] { pDlg->OnCancelRange(); });
    return pDialog.release();
}

// The owning document's Rewind command.
void RewindPlayRangeDocument(CMidi* pMidi)
{
    if (CScoreDocument* pDocument = pMidi != nullptr ? pMidi->GetDocument() : nullptr)
        pDocument->Rewind();
}

} // namespace

// The window does not exist yet after construction; only the factory is registered, and the form
// is built from it later. GetOpen already returns this object from here on.
CMidiPlayRangeDialog::CMidiPlayRangeDialog(CMidi* pMidi, CWnd* pParent) : CDialog(IDD, pParent), m_pMidi(pMidi)
{
    g_pOpenPlayRange = this;
    RegisterDialogFactory(this, [this] { return BuildPlayRangeForm(this); });
}

// The comparison matters because a closed dialog is deleted by a posted task. By then Open may
// have made a new one, whose entry must not be wiped.
CMidiPlayRangeDialog::~CMidiPlayRangeDialog()
{
    if (g_pOpenPlayRange == this)
        g_pOpenPlayRange = nullptr;
}

CMidiPlayRangeDialog* CMidiPlayRangeDialog::GetOpen()
{
    return g_pOpenPlayRange;
}

void CMidiPlayRangeDialog::Open(CMidi* pMidi, CWnd* pParent)
{
    // With a null pMidi, EditPlaybackRange closes the open dialog. Hence GetOpen is asked again
    // afterwards, and pOpen is dereferenced only if it is still the current one.
    if (CMidiPlayRangeDialog* pOpen = GetOpen()) {
        EditPlaybackRange(pMidi);
        if (GetOpen() == pOpen && pOpen->m_hWnd != nullptr) {
            pOpen->m_hWnd->raise();
            pOpen->m_hWnd->activateWindow();
        }
        return;
    }
    g_pOwnedPlayRange = std::make_unique<CMidiPlayRangeDialog>(pMidi, pParent);
    CMidiPlayRangeDialog* pDialog = g_pOwnedPlayRange.get();
    // The dialog may have been closed while its window was being created, so it is shown only if
    // it is still the registered one and has a window.
    if (pDialog->CreateFromId(IDD, pParent) && GetOpen() == pDialog && pDialog->m_hWnd != nullptr)
        pDialog->m_hWnd->show();
}

// The new document simply replaces the old pointer. Values typed but not yet applied are lost,
// because LoadRange overwrites the controls with the range stored in pMidi.
void CMidiPlayRangeDialog::EditPlaybackRange(CMidi* pMidi)
{
    CMidiPlayRangeDialog* pOpen = GetOpen();
    if (pOpen == nullptr)
        return;
    if (pMidi == nullptr) {
        pOpen->OnClose();
        return;
    }
    pOpen->m_pMidi = pMidi;
    pOpen->LoadRange();
}

// LoadRange dereferences m_pMidi, so the null case has to leave before it. The posted call closes
// whichever dialog is open when the task runs.
BOOL CMidiPlayRangeDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_hWnd != nullptr)
        m_hWnd->setWindowFlag(Qt::Tool);
    if (m_pMidi == nullptr) {
        // Later: the creation is still under way.
        PostTask([] { EditPlaybackRange(nullptr); });
        return TRUE;
    }
    LoadRange();
    return TRUE;
}

// Needs a non-null m_pMidi, which both callers check. The members must be complete before
// UpdateData(FALSE), since that call writes them into the controls.
void CMidiPlayRangeDialog::LoadRange()
{
    m_nMinimum = 1;
    m_nMaximum = m_pMidi->GetMeasureCount();
    const BOOL bWhole = m_pMidi->IsWholePiece();
    // Stored indices are 0-based and may lie beyond a piece that has since become shorter, so both
    // ends are capped. A stored 3 to 7 reads as 4 to 8; with only 6 measures it shows as 4 to 6. A
    // whole piece ignores the stored indices and shows 1 to the last measure.
    m_nFrom = std::min(bWhole ? 1 : m_pMidi->GetPlayRangeFrom() + 1, m_nMaximum);
    m_nTo = std::min(bWhole ? m_nMaximum : m_pMidi->GetPlayRangeTo() + 1, m_nMaximum);
    m_nLoop = m_pMidi->IsLoop() ? 1 : 0;
    m_spinFrom.SetBuddy(GetDlgItem(IDC_FROM));
    m_spinTo.SetBuddy(GetDlgItem(IDC_TO));
    m_spinFrom.SetRange(m_nMinimum, m_nMaximum);
    m_spinTo.SetRange(m_nMinimum, m_nMaximum);
    UpdateData(FALSE);
}

// Runs in both directions: UpdateData(FALSE) fills the controls, UpdateData(TRUE) reads them. The
// from value is exchanged and checked first, because it then serves as the lower limit for the to
// value. With 10 measures, 5 to 3 is refused since 3 is below 5, while 5 to 5 passes as a single
// measure.
void CMidiPlayRangeDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TO_SPIN, m_spinTo);
    DDX_Control(pDX, IDC_FROM_SPIN, m_spinFrom);
    DDX_TextInt(pDX, IDC_FROM, m_nFrom);
    DDV_MinMaxInt(pDX, m_nFrom, m_nMinimum, m_nMaximum);
    DDX_TextInt(pDX, IDC_TO, m_nTo);
    DDV_MinMaxInt(pDX, m_nTo, m_nFrom, m_nMaximum);
    DDX_Check(pDX, IDC_LOOP, m_nLoop);
}

// Validation can fail after some members have already been overwritten, for example when from is
// valid and to is not. The copies taken beforehand put the members back, and the document is not
// touched until everything has passed.
BOOL CMidiPlayRangeDialog::ApplyRange()
{
    if (m_pMidi == nullptr)
        return FALSE;
    // The stored values stay as they are when the typed ones are refused.
    const int nFrom = m_nFrom;
    const int nTo = m_nTo;
    const int nLoop = m_nLoop;
    if (!UpdateData(TRUE)) {
        m_nFrom = nFrom;
        m_nTo = nTo;
        m_nLoop = nLoop;
        return FALSE;
    }
    // Back to 0-based indices: 3 to 5 is stored as 2 to 4. The piece counts as whole only when
    // both ends are at the limits, so 1 to 12 of 12 stores 0 to 11 and sets the flag. m_nMaximum
    // is the measure count as of the last LoadRange.
    m_pMidi->SetPlayRange(m_nFrom - 1, m_nTo - 1);
    m_pMidi->SetWholePiece(m_nFrom == 1 && m_nTo == m_nMaximum);
    m_pMidi->SetLoop(m_nLoop != 0);
    RewindPlayRangeDocument(m_pMidi);
    return TRUE;
}

// Runs from button handlers of this very object, so it must not delete it directly. Moving the
// owner into the task empties g_pOwnedPlayRange at once, which leaves room for a new dialog. The
// capture is a shared_ptr because a lambda holding a unique_ptr could not be copied.
void CMidiPlayRangeDialog::OnClose()
{
    CDialog::OnCancel();
    DestroyWindow();
    if (g_pOpenPlayRange == this)
        g_pOpenPlayRange = nullptr;
    // The object goes once the handler that closed it has returned.
    if (g_pOwnedPlayRange.get() == this)
        PostTask([pClosed = std::shared_ptr<CMidiPlayRangeDialog>(std::move(g_pOwnedPlayRange))] {});
}

// The playing state is read first because ApplyRange rewinds the document. If the piece was
// already playing, the new range is stored and PlayPause is not called. pMidi needs no further
// null check, as ApplyRange returns FALSE without a MIDI document.
void CMidiPlayRangeDialog::OnPlay()
{
    CMidi* pMidi = m_pMidi;
    const BOOL bWasPlaying = pMidi != nullptr && pMidi->IsPlaying();
    if (!ApplyRange() || bWasPlaying)
        return;
    if (CScoreDocument* pDocument = pMidi->GetDocument())
        pDocument->PlayPause();
}

// A refused value keeps the dialog open, so the user can correct it.
void CMidiPlayRangeDialog::OnCloseButton()
{
    if (ApplyRange())
        OnClose();
}

// Resets the range instead of bringing back the one the dialog started with. It does not call
// UpdateData, so an entry that would be refused cannot stop it. With 12 measures the stored
// indices become 0 to 11.
void CMidiPlayRangeDialog::OnCancelRange()
{
    if (m_pMidi != nullptr) {
        m_pMidi->SetPlayRange(0, m_nMaximum - 1);
        m_pMidi->SetWholePiece(TRUE);
        m_pMidi->SetLoop(FALSE);
        RewindPlayRangeDocument(m_pMidi);
    }
    OnClose();
}

// Changes the member and the edit only; the document keeps its range until ApplyRange.
void CMidiPlayRangeDialog::OnFirstMeasure()
{
    m_nFrom = m_nMinimum;
    ShowMeasure(IDC_FROM, m_nFrom);
}

void CMidiPlayRangeDialog::OnLastMeasure()
{
    m_nTo = m_nMaximum;
    ShowMeasure(IDC_TO, m_nTo);
}

// Writes one edit directly. UpdateData(FALSE) would refresh the other controls as well and discard
// a number or loop check the user has changed but not applied.
void CMidiPlayRangeDialog::ShowMeasure(int nEditId, int nMeasure)
{
    CString strText;
    strText.Format("%d", nMeasure);
    if (CWnd* pEdit = GetDlgItem(nEditId))
        pEdit->SetWindowText(strText);
}

} // namespace tv
