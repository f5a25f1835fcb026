/*
 * Edits the tempo, meter and key of one bar and writes them back as a single undoable operation.
 * EditBar runs the whole sequence: the constructor reads the bar's present values, the modal
 * dialog changes them, and Apply stores them after OK. The meter and key are held as list indices,
 * which m_barSignature translates to real values. The tempo is held in m_nTempo, which the edit
 * and the scroll bar both change and ShowTempo shows in both.
 */
#include "MIDI/Editor/MidiSystemDialog.h"
#include "MIDI/Editor/MidiViewHelpers.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "MIDI/Editor/MidiDialogControls.h"
#include "MIDI/Editor/MidiDialogForm.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "Resources/ResourceIds.h"
#include "Score/ScoreDocument.h"
#include "Undo/OperationManager.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QScrollBar>

namespace tv {

namespace {

// Builds the widgets on a three-row grid, with the buttons spanning all rows in the last column.
// The handlers capture pDlg as a plain pointer, so the dialog has to outlive the form.
TVQtDialog* BuildMidiSystemForm(CMidiSystemDialog* pDlg)
{
    const tagMidiDialogShell shell = BuildMidiDialogShell(pDlg, "CMidiSystemDialog", "Measure Properties", 400, 107);
    QWidget* pForm = shell.pForm;
    QGridLayout* pGrid = shell.pGrid;
    pGrid->addWidget(MakeMidiDialogLabel(pForm, "label", "Tempo:"), 0, 0);
    QLineEdit* pTempo = MakeMidiTempoEdit(pForm);
    pGrid->addWidget(pTempo, 0, 1);
    pGrid->addWidget(MakeMidiTempoScrollBar(pForm), 0, 2);
    pGrid->addWidget(shell.pButtons, 0, 4, 3, 1);
    pGrid->addWidget(MakeMidiDialogLabel(pForm, "label_2", "Time Sign.:"), 1, 0);
    pGrid->addLayout(MakeMidiMeterRow(pForm), 1, 1, 1, 2);
    pGrid->addWidget(MakeMidiDialogLabel(pForm, "label_3", "Key Sign.:"), 2, 0);
    pGrid->addWidget(MakeMidiKeyCombo(pForm), 2, 1, 1, 2);
    pGrid->addLayout(MakeMidiModeRow(pForm), 2, 3);
    pForm->setMinimumWidth(400);
    InstallEditFocusHandlers(
        pTempo, [pDlg] { pDlg->OnTempoFocusIn(); }, [pDlg] { pDlg->OnTempoFocusOut(); });
    // Qt emits textEdited for the user's typing only, so text set by the program does not come
    // back into the handler.
    QObject::connect(pTempo, &QLineEdit::textEdited, pForm, [pDlg] { pDlg->OnTempoTextEdited(); });
    return shell.pForm;
}

} // namespace

CMidiSystemDialog::CMidiSystemDialog(CMidiSystem* pBar, CWnd* pParent) : CDialog(IDD, pParent), m_pBar(pBar)
{
    // The form is built on demand by this factory, not in the constructor.
    RegisterDialogFactory(this, [this] { return BuildMidiSystemForm(this); });
    QObject::connect(&m_scrollTempo, &CScrollBar::scrollActionTriggered, &m_scrollTempo,
                     [this](UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) { OnHScroll(nSBCode, nPos, pScrollBar); });
    m_barSignature = tagMidiBarSignature::Of(pBar);
    // These starting values are set even for a null bar; only the tempo lookup below needs the bar
    // itself.
    m_nKeyIndex = m_barSignature.KeyIndex();
    m_nMode = m_barSignature.nMode;
    if (pBar == nullptr)
        return;
    CMidi* pMidi = pBar->GetPart() != nullptr ? pBar->GetPart()->GetMidi() : nullptr;
    if (pMidi == nullptr)
        return;
    // The lookup is made one tick past the bar's start, so a bar starting at 1920 asks for tick
    // 1921. If no tempo is found there the first one of the MIDI model is taken, and without that
    // m_nTempo keeps its initial value.
    const auto* pTempo = EventCast<CMidiTempo>(pMidi->FindTempoAt(pBar->GetStartTick() + 1));
    if (pTempo == nullptr)
        pTempo = pMidi->GetFirstTempo();
    if (pTempo != nullptr)
        m_nTempo = pTempo->GetBpm();
}

CMidiSystemDialog::~CMidiSystemDialog() = default;

int CMidiSystemDialog::GetNumerator() const
{
    // The index is meaningful only to the signature object that also filled the list, so both go
    // through m_barSignature.
    return m_barSignature.NumeratorOf(m_nNumeratorIndex);
}

int CMidiSystemDialog::GetDenominator() const
{
    return m_barSignature.DenominatorOf(m_nDenominatorIndex);
}

int CMidiSystemDialog::GetKeyFifths() const
{
    return m_barSignature.FifthsOf(m_nKeyIndex);
}

int CMidiSystemDialog::GetMode() const
{
    return m_barSignature.ModeOf(m_nMode);
}

BOOL CMidiSystemDialog::OnInitDialog()
{
    // The base call runs the data exchange that binds the controls, so the lists and the scroll
    // bar can be filled only after it.
    CDialog::OnInitDialog();
    FillMidiMeterLists(*this, m_barSignature, m_nNumeratorIndex, m_nDenominatorIndex);
    m_scrollTempo.SetScrollRange(MIDI_TEMPO_SCROLL_MIN, MIDI_TEMPO_SCROLL_MAX);
    m_scrollTempo.SetScrollPos(m_nTempo);
    ShowTempo();
    SetWidthConstraint(constraintFixed);
    return TRUE;
}

void CMidiSystemDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MIDI_TEMPO, m_editTempo);
    DDX_Control(pDX, IDC_MIDI_TEMPO_SCROLL, m_scrollTempo);
    DDX_CBIndex(pDX, IDC_MIDI_KEY, m_nKeyIndex);
    DDX_CBIndex(pDX, IDC_MIDI_DENOMINATOR, m_nDenominatorIndex);
    DDX_CBIndex(pDX, IDC_MIDI_NUMERATOR, m_nNumeratorIndex);
    DDX_TextInt(pDX, IDC_MIDI_TEMPO, m_nTempo);
    // m_nMode is the zero-based position in the radio group that begins with IDC_MIDI_MAJOR, so 0
    // selects that button.
    DDX_Radio(pDX, IDC_MIDI_MAJOR, m_nMode);
}

void CMidiSystemDialog::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    if (pScrollBar == nullptr) {
        CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    if (ScrollBarId(pScrollBar) != IDC_MIDI_TEMPO_SCROLL)
        return;
    // An empty result means there is no new value, and the tempo and the edit stay as they are.
    if (const std::optional<int> nTempo = ScrolledValue(m_scrollTempo, nSBCode, nPos, m_nTempo)) {
        m_nTempo = *nTempo;
        ShowTempo();
    }
}

void CMidiSystemDialog::OnTempoFocusIn()
{
    SelectAllLater(m_editTempo);
}

void CMidiSystemDialog::OnTempoFocusOut()
{
    if (const std::optional<int> nTempo = LeadingNumberOf(m_editTempo)) {
        m_nTempo = *nTempo;
        // Once a number is accepted, undo in the edit can no longer go back to the text before it.
        m_editTempo.EmptyUndoBuffer();
    } else {
        RefuseEditText(m_editTempo);
    }
    // Runs after both outcomes, so the edit ends up showing the stored tempo even when the typed
    // text was refused.
    ShowTempo();
}

void CMidiSystemDialog::OnTempoTextEdited()
{
    const CString strText = GetEditText(m_editTempo);
    // Empty text is let through so that the user can clear the edit before typing a new number.
    if (!strText.IsEmpty() && !IsPositiveDigitText(strText.ToQString()))
        RefuseEditText(m_editTempo);
}

void CMidiSystemDialog::ShowTempo()
{
    // The helper's result is stored back, so m_nTempo agrees with what the controls were given.
    m_nTempo = ShowScrollEditValue(m_scrollTempo, m_editTempo, m_nTempo);
}

void CMidiSystemDialog::Apply(CMidiMeasure* pRowMeasure, CMidiPart* pViewPart) const
{
    CMidi* pMidi = m_pBar != nullptr && m_pBar->GetPart() != nullptr ? m_pBar->GetPart()->GetMidi() : nullptr;
    COperationManager* pManager = pMidi != nullptr ? pMidi->GetOperationManager() : nullptr;
    if (pManager == nullptr)
        return;
    pManager->BeginOperation(IDS_CHANGE_KEY_SIGNATURE);
    // An OK on an emptied tempo edit reads 0, which writes no tempo.
    SetMidiBarSignatures(pManager, m_pBar, pRowMeasure, GetNumerator(), GetDenominator(), GetKeyFifths(), GetMode(),
                         m_nTempo);
    // Done before EndOperation, so the program changes belong to the same undo step as the
    // signatures. The layout and the views are refreshed only after the operation is closed.
    if (pViewPart != nullptr)
        pViewPart->ApplyProgramChanges(pManager);
    pManager->EndOperation();
    if (pViewPart != nullptr)
        pViewPart->InvalidateScoreLayout();
    if (CScoreDocument* pDocument = pMidi->GetDocument())
        pDocument->UpdateAllDocumentViews(0, nullptr);
}

int CMidiSystemDialog::EditBar(CMidiSystem* pBar, CMidiMeasure* pRowMeasure, CMidiPart* pViewPart, CWnd* pParent)
{
    if (pBar == nullptr)
        return IDCANCEL;
    CMidiSystemDialog dlg(pBar, pParent);
    const int nResult = dlg.DoModal();
    // Apply works from the members that the exchange filled on OK, not from the controls, so it
    // can run after the window has closed.
    if (nResult == IDOK)
        dlg.Apply(pRowMeasure, pViewPart);
    return nResult;
}

} // namespace tv
