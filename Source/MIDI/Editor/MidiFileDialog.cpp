/*
 * Lets the user edit the tempo, division, first bar's signature and naming scheme of one part's
 * MIDI document, working on copies. The constructor reads the start values, DoDataExchange moves
 * them between members and controls, and the getters turn list indexes back into musical values.
 * The tempo has two controls, and UpdateTempo keeps its edit and scroll bar on the one value in
 * m_nTempo.
 */
#include "MIDI/Editor/MidiFileDialog.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "MIDI/Editor/MidiDialogControls.h"
#include "MIDI/Editor/MidiDialogForm.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "Resources/MidiNames.h"
#include "Score/Score.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpacerItem>

#include <cstdlib>

namespace tv {

namespace {

// Both the number of rows in the scheme list and the upper bound GetIdentificationSystem checks
// against.
constexpr int MIDI_NAMING_SCHEME_COUNT = 7;

TVQtDialog* BuildMidiFileForm(CMidiFileDialog* pDlg)
{
    using Dlg = CMidiFileDialog;
    const tagMidiDialogShell shell = BuildMidiDialogShell(pDlg, "CMidiFileDialog", "File Settings", 505, 175);
    QWidget* pForm = shell.pForm;
    QGridLayout* pGrid = shell.pGrid;
    pGrid->addWidget(MakeMidiDialogLabel(pForm, "label", "Tempo:"), 0, 0);
    QLineEdit* pTempo = MakeMidiTempoEdit(pForm);
    pGrid->addWidget(pTempo, 0, 1);
    pGrid->addWidget(MakeMidiTempoScrollBar(pForm), 0, 2, 1, 3);
    pGrid->addWidget(shell.pButtons, 0, 5, 4, 1);
    pGrid->addWidget(MakeMidiDialogLabel(pForm, "label_8", "Time Base:"), 1, 0);
    QComboBox* pDivision =
        MakeMidiDialogCombo(pForm, "comboBoxTimeBase", Dlg::IDC_DIVISION,
                            {"48", "72", "96", "120", "144", "168", "192", "216", "240", "360", "480"});
    pDivision->setEditable(true);
    // Without this, Return on a typed division would add it to the list as a new row.
    pDivision->setInsertPolicy(QComboBox::NoInsert);
    // Registered as an editable combo because DoDataExchange reads its text, not its index: any
    // typed number counts, not just the listed ones.
    RegisterDialogItem(pDivision, Dlg::IDC_DIVISION, CONTROL_KIND_COMBO_EDIT);
    pGrid->addWidget(pDivision, 1, 1, 1, 2);
    pGrid->addWidget(MakeMidiDialogLabel(pForm, "label_9", "ticks / quarter note"), 1, 3, 1, 2);
    pGrid->addItem(new QSpacerItem(116, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 4, 3, 1);
    pGrid->addWidget(MakeMidiDialogLabel(pForm, "label_2", "Time Sign.:"), 3, 0);
    pGrid->addLayout(MakeMidiMeterRow(pForm), 3, 1, 1, 2);
    pGrid->addWidget(MakeMidiDialogLabel(pForm, "label_3", "Key Sign.:"), 5, 0);
    pGrid->addWidget(MakeMidiKeyCombo(pForm), 5, 1, 1, 2);
    pGrid->addLayout(MakeMidiModeRow(pForm), 5, 3, 1, 3);
    pGrid->addWidget(MakeMidiDialogLabel(pForm, "label_4", "Instruments identification system:"), 6, 0, 1, 3);
    QComboBox* pIdSystem = MakeMidiDialogCombo(pForm, "comboBoxIdSystem", Dlg::IDC_ID_SYSTEM, {});
    // Rows are added in scheme order, so the row index is the scheme number and DDX_CBIndex can
    // exchange m_nIdSystem directly.
    for (int i = 0; i < MIDI_NAMING_SCHEME_COUNT; ++i)
        pIdSystem->addItem(GetNamingSchemeName(i).ToQString());
    pGrid->addWidget(pIdSystem, 6, 3, 1, 3);
    InstallEditFocusHandlers(
        pTempo, [pDlg] { pDlg->OnTempoFocusIn(); }, [pDlg] { pDlg->OnTempoFocusOut(); });
    // Qt emits textEdited for the user's edits but not for setText.
    QObject::connect(pTempo, &QLineEdit::textEdited, pForm, [pDlg] { pDlg->OnTempoEdited(); });
    return shell.pForm;
}

} // namespace

// Each early return leaves the later members at their defaults. Without a document the tempo stays
// 0 and the division text empty; without a first bar the four signature indexes stay -1.
CMidiFileDialog::CMidiFileDialog(CMidiPart* pPart, CWnd* pParent) : CDialog(pParent), m_pPart(pPart)
{
    RegisterDialogFactory(this, [this] { return BuildMidiFileForm(this); });
    QObject::connect(&m_scrollTempo, &CScrollBar::scrollActionTriggered, &m_scrollTempo,
                     [this](UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) { OnHScroll(nSBCode, nPos, pScrollBar); });
    CMidi* pMidi = pPart != nullptr ? pPart->GetMidi() : nullptr;
    if (pMidi == nullptr)
        return;
    if (const CMidiTempo* pTempo = pMidi->GetFirstTempo())
        m_nTempo = pTempo->GetBpm();
    m_strDivision.Format("%d", pMidi->GetDivision());
    if (const CScore* pScore = pMidi->GetScore())
        m_nIdSystem = m_nScoreIdSystem = pScore->GetInstrumentTemplates().instrumentScheme;
    // The part cannot be null here, since pMidi was obtained through it.
    const CMidiSystem* pBar = pPart->GetFirstSystem();
    if (pBar == nullptr)
        return;
    // A first bar in 6/8 with one flat gives numerator index 5, denominator index 3 and key index
    // 6.
    m_firstBar = tagMidiBarSignature::Of(pBar);
    // Indexes until the lists are filled; see OnInitDialog.
    m_nNumeratorIndex = m_firstBar.NumeratorIndex();
    m_nDenominatorIndex = m_firstBar.DenominatorIndex();
    m_nKeyIndex = m_firstBar.KeyIndex();
    m_nMode = m_firstBar.nMode;
}

CMidiFileDialog::~CMidiFileDialog() = default;

// Index 5 gives 6. For a first bar in 33/8 the list has no entry, the index is -1 and the result
// is the bar's own 33.
int CMidiFileDialog::GetNumerator() const
{
    return m_firstBar.NumeratorOf(m_nNumeratorIndex);
}

int CMidiFileDialog::GetDenominator() const
{
    return m_firstBar.DenominatorOf(m_nDenominatorIndex);
}

// Index 4 gives -3, three flats; index 7 gives 0.
int CMidiFileDialog::GetKeySignature() const
{
    return m_firstBar.FifthsOf(m_nKeyIndex);
}

int CMidiFileDialog::GetMode() const
{
    return m_firstBar.ModeOf(m_nMode);
}

// Scheme numbers run from 0 to 6; an index outside that range, such as -1 for no selection, falls
// back to the scheme read from the score.
int CMidiFileDialog::GetIdentificationSystem() const
{
    return m_nIdSystem >= 0 && m_nIdSystem < MIDI_NAMING_SCHEME_COUNT ? m_nIdSystem : m_nScoreIdSystem;
}

// The text "480" gives 480 and text with no leading digits gives 0, which the range check in
// DoDataExchange then refuses.
int CMidiFileDialog::GetDivision() const
{
    return std::atoi(m_strDivision.GetString());
}

BOOL CMidiFileDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Runs after the base class has exchanged the data, because the meter lists are empty until
    // now. The call also replaces both indexes with those of the selected rows.
    FillMidiMeterLists(*this, m_firstBar, m_nNumeratorIndex, m_nDenominatorIndex);
    // The range goes first, because a position is held to the range in force when it is set.
    m_scrollTempo.SetScrollRange(MIDI_TEMPO_SCROLL_MIN, MIDI_TEMPO_SCROLL_MAX);
    m_scrollTempo.SetScrollPos(static_cast<int>(m_nTempo));
    // Undo must not take the edit back to what it held before the start value was shown.
    m_editTempo.EmptyUndoBuffer();
    SetHeightConstraint(constraintFixed);
    return TRUE;
}

void CMidiFileDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MIDI_TEMPO, m_editTempo);
    DDX_Control(pDX, IDC_MIDI_TEMPO_SCROLL, m_scrollTempo);
    DDX_CBIndex(pDX, IDC_MIDI_KEY, m_nKeyIndex);
    DDX_CBIndex(pDX, IDC_ID_SYSTEM, m_nIdSystem);
    // Must stay ahead of the range check below: GetDivision parses m_strDivision, which holds the
    // new text only once this line has run.
    DDX_CBString(pDX, IDC_DIVISION, m_strDivision);
    // A division of 0 or less, or one no file can hold, would reach every
    // bar and grid computation.
    DDV_MinMaxInt(pDX, GetDivision(), DIVISION_MIN, DIVISION_MAX);
    DDX_CBIndex(pDX, IDC_MIDI_DENOMINATOR, m_nDenominatorIndex);
    DDX_CBIndex(pDX, IDC_MIDI_NUMERATOR, m_nNumeratorIndex);
    DDX_TextLong(pDX, IDC_MIDI_TEMPO, m_nTempo);
    DDX_Radio(pDX, IDC_MIDI_MAJOR, m_nMode);
}

void CMidiFileDialog::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    // A null scroll bar means the window's own bar, which the base class handles.
    if (pScrollBar == nullptr) {
        CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    if (ScrollBarId(pScrollBar) != IDC_MIDI_TEMPO_SCROLL)
        return;
    // An empty result means the action changes nothing, so the tempo and both controls are left
    // alone.
    if (const std::optional<int> nTempo = ScrolledValue(m_scrollTempo, nSBCode, nPos, static_cast<int>(m_nTempo))) {
        m_nTempo = *nTempo;
        UpdateTempo();
    }
}

void CMidiFileDialog::OnTempoFocusIn()
{
    SelectAllLater(m_editTempo);
}

// Commits the typed tempo. Text without a number is refused and m_nTempo keeps its last value;
// otherwise UpdateTempo brings the scroll bar into line.
void CMidiFileDialog::OnTempoFocusOut()
{
    const std::optional<int> nTempo = LeadingNumberOf(m_editTempo);
    if (!nTempo) {
        RefuseEditText(m_editTempo);
        return;
    }
    m_nTempo = *nTempo;
    UpdateTempo();
}

// Checks the text after each edit but leaves m_nTempo alone until the focus leaves or the form is
// read.
void CMidiFileDialog::OnTempoEdited()
{
    const CString strText = GetEditText(m_editTempo);
    // Empty text is let through so that the user can clear the field before typing a new number.
    if (strText.IsEmpty())
        return;
    if (IsPositiveDigitText(strText.ToQString())) {
        // Dropping the undo history makes this accepted text the earliest state an undo can return
        // to.
        m_editTempo.EmptyUndoBuffer();
        return;
    }
    RefuseEditText(m_editTempo);
    if (!GetEditText(m_editTempo).IsEmpty())
        m_editTempo.EmptyUndoBuffer();
}

void CMidiFileDialog::UpdateTempo()
{
    // The shown value is stored back because it can differ from the one passed in: a tempo of 0
    // becomes 1.
    m_nTempo = ShowScrollEditValue(m_scrollTempo, m_editTempo, static_cast<int>(m_nTempo));
}

} // namespace tv
