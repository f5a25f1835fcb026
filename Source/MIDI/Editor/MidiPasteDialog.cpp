/*
 * Builds and runs a dialog that settles where, how often, in which mode and into which tracks
 * events are to be pasted; it only records the answers for its caller. The constructor registers
 * the form builder, whose signals lead back into the dialog's handlers. OnInitDialog proposes a
 * start time and lists the part's tracks, and DoDataExchange moves the plain fields both ways. The
 * start is kept as a tick in m_nStartTick, which the typing, arrow and focus handlers update,
 * while the edit shows it in the part's time format. OnOK reads the chosen track before the base
 * class ends the dialog.
 */
#include "MIDI/Editor/MidiPasteDialog.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "MIDI/Editor/MidiDialogControls.h"
#include "MIDI/Editor/MidiDialogForm.h"
#include "MIDI/Editor/MidiView.h"
#include "MIDI/Editor/MidiViewHelpers.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace tv {

namespace {

// The style of the arrows beside an edit: a scroll bar without a handle.
constexpr const char* PASTE_ARROWS_STYLE = "QScrollBar::handle { border: none; background: none; }";

// A group box holding an edit with its up and down arrows.
QGroupBox* MakePasteArrowEdit(QWidget* pForm, const char* pszGroup, const char* pszTitle, const char* pszLayout,
                              const char* pszHolder, const char* pszHolderLayout, const char* pszEdit, int nEditId,
                              const char* pszArrows, int nArrowsId)
{
    // The object names given here matter: BuildPasteForm finds the two edits again by theirs.
    auto* pGroup = new QGroupBox(MidiDialogText(pForm, pszTitle), pForm);
    pGroup->setObjectName(pszGroup);
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    pGroupLayout->setObjectName(pszLayout);
    auto* pHolder = new QWidget(pGroup);
    pHolder->setObjectName(pszHolder);
    // Set on the holder, the style reaches just the scroll bar inside it and no other in the form.
    pHolder->setStyleSheet(PASTE_ARROWS_STYLE);
    auto* pRow = new QHBoxLayout(pHolder);
    pRow->setObjectName(pszHolderLayout);
    pRow->setSpacing(0);
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->addWidget(MakeMidiDialogEdit(pHolder, pszEdit, nEditId));
    QScrollBar* pArrows = MakeMidiDialogScrollBar(pHolder, pszArrows, nArrowsId, Qt::Vertical);
    // Only the arrows count; a position between the ends keeps both usable.
    pArrows->setRange(0, 2);
    pArrows->setValue(1);
    pRow->addWidget(pArrows);
    pGroupLayout->addWidget(pHolder);
    return pGroup;
}

TVQtDialog* BuildPasteForm(CMidiPasteDialog* pDlg)
{
    using Dlg = CMidiPasteDialog;
    const tagMidiDialogShell shell = BuildMidiDialogShell(pDlg, "CMidiPasteDialog", "Paste Special", 377, 284);
    QWidget* pForm = shell.pForm;
    QGridLayout* pGrid = shell.pGrid;
    // The four radios are added in the order of the Mode values, 0 to 3, because DDX_Radio
    // exchanges a button's position in its group. Their IDs are no guide to it: they run 21007,
    // 20997, 20998, 20999.
    auto* pModes = new QButtonGroup(pForm);
    pModes->setObjectName("buttonGroup");
    pGrid->addWidget(MakeMidiDialogRadio(pForm, pModes, "radioButtonNew", Dlg::IDC_MODE_NEW_TRACK,
                                         "Create New Track and Paste"),
                     1, 0);
    pGrid->addWidget(MakeMidiDialogRadio(pForm, pModes, "radioButtonAdd", Dlg::IDC_MODE_ADD, "Add to existing events"),
                     2, 0);
    pGrid->addWidget(MakeMidiDialogRadio(pForm, pModes, "radioButtonReplace", Dlg::IDC_MODE_REPLACE,
                                         "Replace existing events"),
                     3, 0);
    pGrid->addWidget(MakeMidiDialogRadio(pForm, pModes, "radioButtonMove", Dlg::IDC_MODE_MOVE, "Move to make room"), 4,
                     0);
    pGrid->addItem(new QSpacerItem(43, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1);

    auto* pTracks = new QGroupBox(pForm);
    pTracks->setObjectName("groupBox");
    auto* pTracksLayout = new QVBoxLayout(pTracks);
    pTracksLayout->setObjectName("verticalLayout_2");
    auto* pChoice = new QButtonGroup(pForm);
    pChoice->setObjectName("buttonGroup_2");
    // Plain radio buttons: disabling "Start from track:" leaves the other.
    const auto makeChoice = [pTracks, pChoice](const char* pszName, int nID, const char* pszText) {
        auto* pRadio = new QRadioButton(MidiDialogText(pTracks, pszText), pTracks);
        pRadio->setObjectName(pszName);
        pChoice->addButton(pRadio);
        // These buttons are made by hand, so their IDs have to be registered here for
        // CheckDlgButton and IsDlgButtonChecked to find them.
        RegisterDialogItem(pRadio, nID, CONTROL_KIND_RADIO);
        return pRadio;
    };
    QAbstractButton* pStartFrom = makeChoice("radioButtonStartFrom", Dlg::IDC_START_FROM_TRACK, "Start from track:");
    QAbstractButton* pAllTo = makeChoice("radioButtonAllToTrack", Dlg::IDC_ALL_TO_TRACK, "All to track:");
    pTracksLayout->addWidget(pStartFrom);
    pTracksLayout->addWidget(pAllTo);
    // The list starts empty; OnInitDialog fills it from the part.
    pTracksLayout->addWidget(MakeMidiDialogCombo(pTracks, "comboBoxTrack", Dlg::IDC_TRACK, {}));
    pGrid->addWidget(pTracks, 7, 0, 2, 1);
    pGrid->addWidget(MakePasteArrowEdit(pForm, "groupBox_2", "Repetitions:", "verticalLayout", "widget",
                                        "horizontalLayout", "lineEditRepetitions", Dlg::IDC_REPETITIONS,
                                        "scrollBarRepetitions", Dlg::IDC_REPETITIONS_ARROWS),
                     7, 1, 1, 3);
    pGrid->addWidget(MakePasteArrowEdit(pForm, "groupBox_3", "Start from time:", "verticalLayout_3", "widget_2",
                                        "horizontalLayout_2", "lineEditStartTime", Dlg::IDC_START_TIME,
                                        "scrollBarStartTime", Dlg::IDC_START_TIME_ARROWS),
                     8, 1, 1, 3);
    pGrid->addWidget(shell.pButtons, 1, 3, 4, 1);

    QObject::connect(pStartFrom, &QAbstractButton::clicked, pForm,
                     [pDlg] { pDlg->OnTrackChoice(Dlg::IDC_START_FROM_TRACK); });
    QObject::connect(pAllTo, &QAbstractButton::clicked, pForm, [pDlg] { pDlg->OnTrackChoice(Dlg::IDC_ALL_TO_TRACK); });
    // These names must match the ones passed to MakePasteArrowEdit above, or findChild returns
    // null and the edit loses its handlers.
    auto* pRepetitions = pForm->findChild<QLineEdit*>("lineEditRepetitions");
    auto* pStartTime = pForm->findChild<QLineEdit*>("lineEditStartTime");
    // Qt sends textEdited for the user's typing only, not for text set by the program.
    // ShowStartTick and the arrows can therefore rewrite an edit without re-entering these
    // handlers.
    QObject::connect(pRepetitions, &QLineEdit::textEdited, pForm, [pDlg] { pDlg->OnChangeRepetitions(); });
    QObject::connect(pStartTime, &QLineEdit::textEdited, pForm, [pDlg] { pDlg->OnChangeStartTime(); });
    InstallEditFocusHandlers(pRepetitions, [pDlg] { pDlg->OnSetFocusRepetitions(); }, {});
    // Only the start time needs work when focus leaves it: the typed time is then snapped and
    // shown afresh.
    InstallEditFocusHandlers(
        pStartTime, [pDlg] { pDlg->OnSetFocusStartTime(); }, [pDlg] { pDlg->OnKillFocusStartTime(); });
    return shell.pForm;
}

} // namespace

CMidiPasteDialog::CMidiPasteDialog(CMidiPart* pPart, CWnd* pParent) : CDialog(IDD, pParent), m_pPart(pPart)
{
    // The form is built from this callback, not in the constructor, so the setters can still
    // change the proposed values before the dialog is run.
    RegisterDialogFactory(this, [this] { return BuildPasteForm(this); });
    for (CScrollBar* pBar : {&m_scrollStartTime, &m_scrollRepetitions}) {
        QObject::connect(pBar, &CScrollBar::scrollActionTriggered, pBar,
                         [this](UINT nSBCode, UINT nPos, CScrollBar* pBy) { OnVScroll(nSBCode, nPos, pBy); });
    }
}

CMidiPasteDialog::~CMidiPasteDialog() = default;

BOOL CMidiPasteDialog::OnInitDialog()
{
    // Start tick and text are set before the base call, since CDialog::OnInitDialog runs the
    // exchange that copies the members into the controls. The track list has to wait until after
    // it, when DDX_Control has attached m_comboTrack.
    m_nStartTick = m_nInitialTick;
    if (m_pPart != nullptr)
        m_strStartTime = m_pPart->FormatTime(m_nStartTick);
    CDialog::OnInitDialog();
    m_comboTrack.ResetContent();
    // Stays -1, meaning no selection, when m_pTrack is null or is not a track of this part.
    int nPreset = -1;
    const int nTracks = m_pPart != nullptr ? m_pPart->GetTrackCount(FALSE) : 0;
    for (int i = 0; i < nTracks; ++i) {
        CMidiTrack* pTrack = m_pPart->GetTrack(i);
        const int nItem = m_comboTrack.AddString(pTrack->GetTitle(FALSE));
        // Each entry carries its track's pointer, so OnOK needs no mapping from list position to
        // track index. The tracks stay owned elsewhere and must outlive the dialog.
        m_comboTrack.SetItemDataPtr(nItem, pTrack);
        if (pTrack == m_pTrack)
            nPreset = nItem;
    }
    // The list would otherwise keep its first entry.
    m_comboTrack.SetCurSel(nPreset);
    m_editStartTime.EmptyUndoBuffer();
    m_editRepetitions.EmptyUndoBuffer();
    // Only the list and "Start from track:" follow the flag; "All to track:" stays usable.
    for (const int nID : {IDC_TRACK, IDC_START_FROM_TRACK}) {
        if (QWidget* pControl = tv::GetDlgItem(m_hWnd, nID))
            pControl->setEnabled(m_byTrackControlsEnabled != 0);
    }
    return TRUE;
}

void CMidiPasteDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_START_TIME_ARROWS, m_scrollStartTime);
    DDX_Control(pDX, IDC_REPETITIONS_ARROWS, m_scrollRepetitions);
    DDX_Control(pDX, IDC_START_TIME, m_editStartTime);
    DDX_Control(pDX, IDC_REPETITIONS, m_editRepetitions);
    DDX_Control(pDX, IDC_TRACK, m_comboTrack);
    DDX_TextUInt(pDX, IDC_REPETITIONS, m_nRepetitions);
    // The unsigned count is capped at 101 before the cast, so it fits an int yet still fails the
    // check. A typed 250 is tested as 101 and refused, as is 0.
    DDV_MinMaxInt(pDX, static_cast<int>(std::min<UINT>(m_nRepetitions, REPETITIONS_MAX + 1)), REPETITIONS_MIN,
                  REPETITIONS_MAX);
    // Only the text is exchanged here. The tick that GetStartTick returns comes from the edit and
    // arrow handlers, not from parsing this string.
    DDX_Text(pDX, IDC_START_TIME, m_strStartTime);
    DDX_Radio(pDX, IDC_MODE_NEW_TRACK, m_nMode);
    // This pair is exchanged by hand, by ID. When saving, anything but a checked "Start from
    // track:" counts as choiceAllToTrack.
    if (pDX->m_bSaveAndValidate) {
        m_nTrackChoice = IsDlgButtonChecked(IDC_START_FROM_TRACK) != 0 ? choiceStartFromTrack : choiceAllToTrack;
    } else {
        CheckDlgButton(IDC_START_FROM_TRACK, m_nTrackChoice == choiceStartFromTrack ? 1 : 0);
        CheckDlgButton(IDC_ALL_TO_TRACK, m_nTrackChoice == choiceAllToTrack ? 1 : 0);
    }
}

void CMidiPasteDialog::OnOK()
{
    // The selection must be read while the dialog is still up. With nothing selected GetCurSel is
    // negative and m_pTrack becomes null, so a caller has to allow for that. If the exchange then
    // refuses the form, m_pTrack has already changed.
    const int nItem = m_comboTrack.GetCurSel();
    m_pTrack =
        nItem >= 0 ? static_cast<CMidiTrack*>(reinterpret_cast<void*>(m_comboTrack.GetItemData(nItem))) : nullptr;
    CDialog::OnOK();
}

void CMidiPasteDialog::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    const auto* pView = dynamic_cast<const CMidiView*>(m_pParentWnd);
    if (pScrollBar == &m_scrollRepetitions) {
        // An edit without a leading number counts as 0, and either arrow then gives 1. Up stops at
        // 100 and down at 1.
        int nValue = LeadingNumberOf(m_editRepetitions).value_or(0);
        if (nSBCode == SB_LINEUP)
            nValue = std::min(nValue + 1, REPETITIONS_MAX);
        else if (nSBCode == SB_LINEDOWN)
            nValue = std::max(nValue - 1, REPETITIONS_MIN);
        CString strText;
        strText.Format("%u", static_cast<unsigned>(nValue));
        m_editRepetitions.SetWindowText(strText);
        m_editRepetitions.EmptyUndoBuffer();
    } else if (pScrollBar == &m_scrollStartTime) {
        const CMidi* pMidi = m_pPart != nullptr ? m_pPart->GetMidi() : nullptr;
        // One arrow step is the view's snap distance; without a view it is the file's division,
        // and without a file a single tick.
        const int nStep = pView != nullptr ? SnapTicks(pView) : pMidi != nullptr ? pMidi->GetDivision() : 1;
        int nTick = m_nStartTick;
        // Up means later. Down stops at 0: from tick 100 with a step of 240 the result is 0, not
        // -140.
        if (nSBCode == SB_LINEUP)
            nTick += nStep;
        else if (nSBCode == SB_LINEDOWN)
            nTick = std::max(nTick - nStep, 0);
        if (pView != nullptr)
            nTick = SnapTime(pView, nTick, m_nInitialTick);
        ShowStartTick(nTick);
    } else {
        CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
    }
}

void CMidiPasteDialog::OnSetFocusRepetitions()
{
    SelectAllLater(m_editRepetitions);
}

void CMidiPasteDialog::OnSetFocusStartTime()
{
    SelectAllLater(m_editStartTime);
}

void CMidiPasteDialog::OnChangeRepetitions()
{
    // The undo buffer is emptied after a refused edit as well as an accepted one, so the next edit
    // starts with a fresh one.
    if (!IsPositiveDigitText(GetEditText(m_editRepetitions).ToQString()))
        RefuseEditText(m_editRepetitions);
    m_editRepetitions.EmptyUndoBuffer();
}

void CMidiPasteDialog::OnChangeStartTime()
{
    // A negative result means the text is no time, and m_nStartTick then keeps its last good
    // value. Without a part every edit is refused. The tick is stored unsnapped, as rewriting the
    // text here would disturb the typing.
    const int nTick = m_pPart != nullptr ? m_pPart->ParseTime(GetEditText(m_editStartTime)) : -1;
    if (nTick < 0)
        RefuseEditText(m_editStartTime);
    else
        m_nStartTick = nTick;
    m_editStartTime.EmptyUndoBuffer();
}

void CMidiPasteDialog::OnKillFocusStartTime()
{
    // Text that does not parse is left alone along with the stored tick. Otherwise the time is
    // snapped if the parent is a CMidiView, and rewritten in the part's format either way.
    int nTick = m_pPart != nullptr ? m_pPart->ParseTime(GetEditText(m_editStartTime)) : -1;
    if (nTick < 0)
        return;
    if (const auto* pView = dynamic_cast<const CMidiView*>(m_pParentWnd))
        nTick = SnapTime(pView, nTick, m_nInitialTick);
    ShowStartTick(nTick);
}

void CMidiPasteDialog::OnTrackChoice(int nID)
{
    if (nID != IDC_START_FROM_TRACK && nID != IDC_ALL_TO_TRACK)
        return;
    // Both buttons are set explicitly, so exactly one is checked after a valid ID.
    CheckDlgButton(IDC_ALL_TO_TRACK, nID == IDC_ALL_TO_TRACK ? 1 : 0);
    CheckDlgButton(IDC_START_FROM_TRACK, nID == IDC_START_FROM_TRACK ? 1 : 0);
}

void CMidiPasteDialog::ShowStartTick(int nTick)
{
    // Tick and text are changed together here so that they agree. Without a part there is no time
    // format, and just the tick changes.
    m_nStartTick = nTick;
    if (m_pPart != nullptr)
        m_editStartTime.SetWindowText(m_pPart->FormatTime(nTick));
    m_editStartTime.EmptyUndoBuffer();
}

} // namespace tv
