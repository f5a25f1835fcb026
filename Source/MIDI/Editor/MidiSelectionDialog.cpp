/*
 * Marks MIDI events by track, time range and voice or channel. OnInitDialog fills the lists, and
 * the handlers then keep m_nFrom, m_nTo, the track selection and the All and Full checks in step.
 * The guiding rule is that an empty time range goes with no selected track: ShowTime enforces it
 * from the time side and OnTracksSelChange from the track side. Typed times are taken in two
 * stages, read while typing and then snapped and clamped when the edit loses focus. Marks change
 * only in OnOK, which replaces the previous ones and updates the document's views.
 */
#include "MIDI/Editor/MidiSelectionDialog.h"

#include "MIDI/Editor/MidiView.h"
#include "MIDI/Editor/MidiViewHelpers.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiPortTable.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Resources/ResourceIds.h"
#include "Score/ScoreDocument.h"
#include "Settings/PropertiesOwner.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

// The voice colours of a score's voices 1 to 4.
constexpr UINT PROPERTY_SELECT_VOICE_COLORS = 1554;
// Number of rows in the voices list when the MIDI belongs to a score. The colour settings are read
// at consecutive numbers, so voice 3 uses 1554 + 2 = 1556.
constexpr int SELECT_SCORE_VOICES = 4;
// Number of rows without a score. Like the score voices it stays below 32, so every row has its
// own bit in the mask built by OnOK.
constexpr int SELECT_MIDI_CHANNELS = 16;
constexpr UINT SELECT_BEEP = 0x10;
constexpr int SELECT_HINT_MARKS = 10;

QString SelectText(const char* pszText)
{
    return QCoreApplication::translate("CMidiSelectionDialog", pszText);
}

// The bool from toggled is dropped because the handlers read the state from the control member.
// That also lets them be called directly, as OnInitDialog does.
QCheckBox* AddSelectCheck(QWidget* pParent, const char* pszName, UINT nID, void (CMidiSelectionDialog::*handler)(),
                          CMidiSelectionDialog* pDlg)
{
    auto* pBox = new QCheckBox(SelectText("All"), pParent);
    pBox->setObjectName(pszName);
    RegisterDialogItem(pBox, static_cast<int>(nID), CONTROL_KIND_CHECK_BOX);
    QObject::connect(pBox, &QCheckBox::toggled, pParent, [pDlg, handler](bool) { (pDlg->*handler)(); });
    return pBox;
}

// Extended selection allows several rows at once, so the handlers work with selection counts
// rather than a current row.
QListWidget* AddSelectList(QWidget* pParent, const char* pszName, UINT nID, void (CMidiSelectionDialog::*handler)(),
                           CMidiSelectionDialog* pDlg)
{
    auto* pList = new QListWidget(pParent);
    pList->setObjectName(pszName);
    pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    RegisterDialogItem(pList, static_cast<int>(nID), CONTROL_KIND_LIST_BOX);
    QObject::connect(pList, &QListWidget::itemSelectionChanged, pParent, [pDlg, handler] { (pDlg->*handler)(); });
    return pList;
}

// A time edit followed by its arrows, without spacing between them.
void AddSelectTimeRow(QGridLayout* pGrid, int nRow, const char* pszLabel, const char* pszLabelName,
                      const char* pszEditName, UINT nEditID, const char* pszBarName, UINT nBarID,
                      CMidiSelectionDialog* pDlg, BOOL bFrom)
{
    // The grid must already be installed on its group box, since the parent of the new widgets is
    // taken from it.
    QWidget* pParent = pGrid->parentWidget();
    auto* pLabel = new QLabel(SelectText(pszLabel), pParent);
    pLabel->setObjectName(pszLabelName);
    pGrid->addWidget(pLabel, nRow, 0);
    // Created without a parent; addLayout below gives it to the grid.
    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(0);
    auto* pEdit = new QLineEdit(pParent);
    pEdit->setObjectName(pszEditName);
    RegisterDialogItem(pEdit, static_cast<int>(nEditID), CONTROL_KIND_EDIT);
    pRow->addWidget(pEdit);
    auto* pBar = new QScrollBar(Qt::Vertical, pParent);
    pBar->setObjectName(pszBarName);
    // Held to the height of the edit so that the bar serves as a pair of arrows. Its line-up and
    // line-down actions are what OnVScroll turns into time steps.
    pBar->setFixedHeight(pEdit->sizeHint().height());
    RegisterDialogItem(pBar, static_cast<int>(nBarID), CONTROL_KIND_SCROLL_BAR);
    pRow->addWidget(pBar);
    pGrid->addLayout(pRow, nRow, 1);

    // textEdited reports typing by the user and not text set by code, so the times ShowTime writes
    // do not come back as input.
    QObject::connect(pEdit, &QLineEdit::textEdited, pParent, [pDlg, bFrom] {
        bFrom ? pDlg->OnFromTextChanged() : pDlg->OnToTextChanged();
    });
    // Owned by the edit as its child, so it lives just as long. The handlers return false so that
    // the edit still processes its own focus events.
    auto* pFilter = new LambdaEventFilter(pEdit);
    pFilter->AddHandler(QEvent::FocusIn, [pDlg, bFrom](QObject*, QEvent*) {
        bFrom ? pDlg->OnFromFocusIn() : pDlg->OnToFocusIn();
        return false;
    });
    pFilter->AddHandler(QEvent::FocusOut, [pDlg, bFrom](QObject*, QEvent*) {
        bFrom ? pDlg->OnFromFocusOut() : pDlg->OnToFocusOut();
        return false;
    });
    pEdit->installEventFilter(pFilter);
}

// Builds the widgets and registers them under the IDs that DoDataExchange binds. The unique_ptr
// covers an exception halfway; the finished form passes to the caller through release.
TVQtDialog* BuildSelectionForm(CMidiSelectionDialog* pDlg)
{
    using D = CMidiSelectionDialog;
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CMidiSelectionDialog");
    pDialog->setWindowTitle(SelectText("Select"));
    pDialog->resize(314, 344);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");

    auto* pTracks = new QGroupBox(SelectText("Tracks"), pForm);
    pTracks->setObjectName("groupBox");
    auto* pTracksColumn = new QVBoxLayout(pTracks);
    pTracksColumn->addWidget(
        AddSelectCheck(pTracks, "checkBoxTracksAll", IDC_SELECT_TRACKS_ALL, &D::OnTracksAllToggled, pDlg));
    pTracksColumn->addWidget(
        AddSelectList(pTracks, "listWidgetTracks", IDC_SELECT_TRACKS, &D::OnTracksSelChange, pDlg));
    pGrid->addWidget(pTracks, 0, 0, 10, 1);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setOrientation(Qt::Vertical);
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 5, 2);
    auto* pAll = new QPushButton(SelectText("All"), pForm);
    pAll->setObjectName("btnAll");
    RegisterDialogItem(pAll, static_cast<int>(IDC_SELECT_ALL_BUTTON), CONTROL_KIND_BUTTON);
    QObject::connect(pAll, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnAllButton(); });
    pGrid->addWidget(pAll, 7, 2);

    auto* pVoices = new QGroupBox(SelectText("Voices"), pForm);
    pVoices->setObjectName("groupBox_3");
    auto* pVoicesColumn = new QVBoxLayout(pVoices);
    pVoicesColumn->addWidget(
        AddSelectCheck(pVoices, "checkBoxVoicesAll", IDC_SELECT_VOICES_ALL, &D::OnVoicesAllToggled, pDlg));
    QListWidget* pVoiceList = AddSelectList(pVoices, "listWidgetVoices", IDC_SELECT_VOICES, &D::OnVoicesSelChange, pDlg);
    // OnVoicesAllToggled hides and shows this list. Keeping its room while hidden stops the rest
    // of the form from shifting each time.
    QSizePolicy keepRoom = pVoiceList->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    pVoiceList->setSizePolicy(keepRoom);
    pVoicesColumn->addWidget(pVoiceList);
    pGrid->addWidget(pVoices, 9, 1);

    auto* pTime = new QGroupBox(SelectText("Time"), pForm);
    pTime->setObjectName("groupBox_2");
    // Hides the scroll handles, as the bars have no position to show and only their arrows are of
    // use.
    pTime->setStyleSheet("QScrollBar::handle { border: none; background: none; }");
    auto* pTimeGrid = new QGridLayout(pTime);
    auto* pFull = new QCheckBox(SelectText("Full"), pTime);
    pFull->setObjectName("checkBoxFullTime");
    RegisterDialogItem(pFull, static_cast<int>(IDC_SELECT_FULL_TIME), CONTROL_KIND_CHECK_BOX);
    QObject::connect(pFull, &QCheckBox::toggled, pTime, [pDlg](bool) { pDlg->OnFullTimeToggled(); });
    pTimeGrid->addWidget(pFull, 0, 0, 1, 2);
    AddSelectTimeRow(pTimeGrid, 1, "From:", "label", "lineEditTimeFrom", IDC_SELECT_TIME_FROM, "scrollBarTimeFrom",
                     IDC_SELECT_FROM_ARROWS, pDlg, TRUE);
    AddSelectTimeRow(pTimeGrid, 2, "To:", "label_2", "lineEditTimeTo", IDC_SELECT_TIME_TO, "scrollBarTimeTo",
                     IDC_SELECT_TO_ARROWS, pDlg, FALSE);
    pGrid->addWidget(pTime, 10, 0, 1, 3);
    return pDialog.release();
}

// Whether a text that does not read yet may still become a time as the
// user goes on typing: digits, and in the measure:beat:tick form up to two
// colons.
bool IsTimeBeingTyped(const QString& text)
{
    // In the measure form "3:2:" passes, while "3:2:1:" has a colon too many and "3a" a wrong
    // character. When times are in ticks, no colon is accepted. An empty text passes as well, so
    // clearing the edit before typing a new time does not count as an error.
    const int nColons = static_cast<int>(text.count(':'));
    if (nColons > (IsMidiTimeInTicks() ? 0 : 2))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || c == ':'; });
}

// Gives null when the control has no window yet or is not a line edit, which is why every caller
// tests the result.
QLineEdit* SelectLineEdit(const CEdit& edit)
{
    return qobject_cast<QLineEdit*>(edit.m_hWnd);
}

} // namespace

// CMidiView is not itself a window class, so the parent is found with a cross cast; a null view or
// one that is no CWnd gives a null parent. The arrow bars are connected by signal to OnVScroll,
// which tells them apart by pointer.
CMidiSelectionDialog::CMidiSelectionDialog(CMidi* pMidi, CMidiView* pView)
    : CDialog(IDD, dynamic_cast<CWnd*>(pView)), m_pMidi(pMidi), m_pView(pView)
{
    RegisterDialogFactory(this, [this] { return BuildSelectionForm(this); });
    for (CButton* pBox : {&m_tracksAll, &m_fullTime, &m_voicesAll})
        pBox->m_nKindTag = CONTROL_KIND_CHECK_BOX;
    for (CScrollBar* pBar : {&m_arrowsFrom, &m_arrowsTo})
        QObject::connect(pBar, &CScrollBar::scrollActionTriggered, pBar,
                         [this](UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) { OnVScroll(nSBCode, nPos, pScrollBar); });
}

CMidiSelectionDialog::~CMidiSelectionDialog() = default;

// Attaches the control members to the registered items before text and check values are exchanged.
// m_strFrom and m_strTo mirror only the edit texts; the range that OnOK marks is held in m_nFrom
// and m_nTo.
void CMidiSelectionDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SELECT_TRACKS_ALL, m_tracksAll);
    DDX_Control(pDX, IDC_SELECT_FULL_TIME, m_fullTime);
    DDX_Control(pDX, IDC_SELECT_VOICES_ALL, m_voicesAll);
    DDX_Control(pDX, IDC_SELECT_VOICES, m_voices);
    DDX_Control(pDX, IDC_SELECT_TRACKS, m_tracks);
    DDX_Control(pDX, IDC_SELECT_TIME_FROM, m_editFrom);
    DDX_Control(pDX, IDC_SELECT_TIME_TO, m_editTo);
    DDX_Control(pDX, IDC_SELECT_FROM_ARROWS, m_arrowsFrom);
    DDX_Control(pDX, IDC_SELECT_TO_ARROWS, m_arrowsTo);
    DDX_Text(pDX, IDC_SELECT_TIME_FROM, m_strFrom);
    DDX_Text(pDX, IDC_SELECT_TIME_TO, m_strTo);
    DDX_Check(pDX, IDC_SELECT_TRACKS_ALL, m_nTracksAll);
    DDX_Check(pDX, IDC_SELECT_FULL_TIME, m_nFullTime);
    DDX_Check(pDX, IDC_SELECT_VOICES_ALL, m_nVoicesAll);
}

// The base call comes first because it attaches the controls through DoDataExchange, and the lists
// are filled through those members. Without a MIDI model or window the dialog stays empty.
BOOL CMidiSelectionDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_pMidi == nullptr || m_hWnd == nullptr)
        return TRUE;
    m_voices.EnableItemDelegate();
    m_voices.ResetContent();
    m_nMinimum = 0;
    m_nMaximum = m_pMidi->GetEndTick();
    for (CMidiTrack* pTrack = m_pMidi->GetNextTrack(nullptr); pTrack != nullptr;
         pTrack = m_pMidi->GetNextTrack(pTrack)) {
        const int nRow = m_tracks.AddString(pTrack->GetTitle(FALSE));
        // The row carries the bare track pointer, which OnOK reads back. The tracks must therefore
        // outlive the dialog.
        m_tracks.SetItemData(nRow, reinterpret_cast<DWORD_PTR>(pTrack));
        if (pTrack->IsMarked())
            m_tracks.SetSel(nRow, TRUE);
    }
    const IPropertiesOwner* pSettings = GetSettings();
    const bool bScore = m_pMidi->GetScore() != nullptr;
    const int nCount = bScore ? SELECT_SCORE_VOICES : SELECT_MIDI_CHANNELS;
    for (int i = 0; i < nCount; ++i) {
        CString text;
        // Padded to two places so that 1 to 9 line up with 10 to 16.
        text.Format("%2u", static_cast<unsigned>(i + 1));
        COLORREF color = 0;
        if (!bScore)
            color = CMidiPortTable::GetChannelColor(i);
        else if (pSettings != nullptr)
            color = pSettings->GetVisibleDword(PROPERTY_SELECT_VOICE_COLORS + static_cast<UINT>(i));
        m_voices.AddColorItem(color, text);
    }
    // Starts with all voices chosen. The handler is called explicitly so that the list is also
    // cleared and hidden to match.
    m_voicesAll.SetCheck(1);
    OnVoicesAllToggled();
    return TRUE;
}

// A negative limit means no limit on that side. With limits 0 and 3840, 5000 becomes 3840 and -5
// becomes 0.
int CMidiSelectionDialog::Clamp(int nTick) const
{
    if (m_nMinimum >= 0)
        nTick = std::max(nTick, m_nMinimum);
    if (m_nMaximum >= 0)
        nTick = std::min(nTick, m_nMaximum);
    return nTick;
}

// The range is inclusive, so an empty list has to be skipped: its last row would be -1.
void CMidiSelectionDialog::SelectAllTracks(BOOL bSelect)
{
    if (m_tracks.GetCount() > 0)
        m_tracks.SelItemRange(bSelect, 0, m_tracks.GetCount() - 1);
}

// Writes one end of the range to its edit and then brings the dependent controls in line. Both
// m_nFrom and m_nTo must be up to date before the call, since the Full check and the track
// selection depend on the pair.
void CMidiSelectionDialog::ShowTime(BOOL bFrom)
{
    QLineEdit* pEdit = SelectLineEdit(bFrom ? m_editFrom : m_editTo);
    if (pEdit != nullptr && m_pMidi != nullptr) {
        const CString text = m_pMidi->FormatTime(bFrom ? m_nFrom : m_nTo);
        const TVQtSignalBlocker blocker({pEdit});
        // Setting the text also empties the edit's undo history.
        pEdit->setText(text.ToQString());
        // Text written here counts as good, so a later keystroke that does not read falls back to
        // it. Index 0 is from, 1 is to.
        m_strLastGoodText[bFrom ? 0 : 1] = text;
    }
    m_fullTime.SetCheck(m_nFrom == m_nMinimum && m_nTo == m_nMaximum ? 1 : 0);
    // A range of 0 to 1920 with no track selected selects them all, while 960 to 960 clears the
    // selection. A partial selection with a non-empty range is left alone.
    if (m_nFrom < m_nTo && m_tracks.GetSelCount() == 0)
        SelectAllTracks(TRUE);
    else if (m_nFrom >= m_nTo && m_tracks.GetSelCount() > 0)
        SelectAllTracks(FALSE);
}

// Called on each edit by the user, with three outcomes. A readable time is stored as typed,
// without snapping or clamping, since changing the text now would disturb the typing. An
// unfinished one is only remembered, leaving the value as it was. Anything else is undone: after
// "3:", typing "3:x" brings back "3:", beeps and selects the text.
void CMidiSelectionDialog::TakeTypedTime(BOOL bFrom)
{
    QLineEdit* pEdit = SelectLineEdit(bFrom ? m_editFrom : m_editTo);
    if (pEdit == nullptr || m_pMidi == nullptr)
        return;
    const CString text(pEdit->text());
    const int nTick = m_pMidi->ParseTime(text);
    CString& lastGood = m_strLastGoodText[bFrom ? 0 : 1];
    if (nTick < 0 && IsTimeBeingTyped(pEdit->text())) {
        lastGood = text;
        return;
    }
    if (nTick < 0) {
        // The text before the change that did not read.
        const TVQtSignalBlocker blocker({pEdit});
        pEdit->setText(lastGood.ToQString());
        MessageBeep(SELECT_BEEP);
        pEdit->selectAll();
        return;
    }
    (bFrom ? m_nFrom : m_nTo) = nTick;
    lastGood = text;
}

// Finishes an entry when the edit loses focus. A text that still does not read leaves both the
// value and the edit unchanged.
void CMidiSelectionDialog::SettleTime(BOOL bFrom)
{
    QLineEdit* pEdit = SelectLineEdit(bFrom ? m_editFrom : m_editTo);
    if (pEdit == nullptr || m_pMidi == nullptr)
        return;
    int nTick = m_pMidi->ParseTime(CString(pEdit->text()));
    if (nTick < 0)
        return;
    if (m_pView != nullptr)
        nTick = SnapTime(m_pView, nTick, 0);
    // Clamping comes after snapping because a snapped time can land beyond the piece. If the end
    // is 1900 and the grid gives 1920, the result is 1900.
    nTick = Clamp(nTick);
    if (bFrom) {
        m_nFrom = nTick;
        ShowTime(TRUE);
        // The end just edited wins and the other follows: with to at 480, entering 960 for from
        // moves to up to 960. The range is then empty, so ShowTime clears the track selection.
        if (m_nTo < m_nFrom) {
            m_nTo = m_nFrom;
            ShowTime(FALSE);
        }
    } else {
        m_nTo = nTick;
        ShowTime(FALSE);
        if (m_nTo < m_nFrom) {
            m_nFrom = m_nTo;
            ShowTime(TRUE);
        }
    }
}

// Selects the whole text, so typing replaces the old time.
void CMidiSelectionDialog::OnFromFocusIn()
{
    if (QLineEdit* pEdit = SelectLineEdit(m_editFrom))
        pEdit->selectAll();
}

void CMidiSelectionDialog::OnToFocusIn()
{
    if (QLineEdit* pEdit = SelectLineEdit(m_editTo))
        pEdit->selectAll();
}

void CMidiSelectionDialog::OnFromTextChanged()
{
    TakeTypedTime(TRUE);
}

void CMidiSelectionDialog::OnToTextChanged()
{
    TakeTypedTime(FALSE);
}

void CMidiSelectionDialog::OnFromFocusOut()
{
    SettleTime(TRUE);
}

void CMidiSelectionDialog::OnToFocusOut()
{
    SettleTime(FALSE);
}

// Handles the two arrow bars and passes other bars to the base class. A bar is recognised by its
// object or by its window, so a different CWnd wrapping the same window also matches.
void CMidiSelectionDialog::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    const bool bFrom = pScrollBar == &m_arrowsFrom ||
                       (pScrollBar != nullptr && pScrollBar->m_hWnd == m_arrowsFrom.m_hWnd);
    const bool bTo = pScrollBar == &m_arrowsTo ||
                     (pScrollBar != nullptr && pScrollBar->m_hWnd == m_arrowsTo.m_hWnd);
    if (!bFrom && !bTo) {
        CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    if (m_pMidi == nullptr)
        return;
    int& nValue = bFrom ? m_nFrom : m_nTo;
    const int nPrevious = nValue;
    // One click moves by one snap step of the view, or by the MIDI division if there is no view.
    const int nStep = m_pView != nullptr ? SnapTicks(m_pView) : m_pMidi->GetDivision();
    int nTick = nValue;
    // The up arrow makes the time later, the opposite of scrolling up in a text. Other scroll
    // codes leave the tick as it is, so it is merely snapped and clamped again.
    if (nSBCode == SB_LINEUP)
        nTick += nStep;
    else if (nSBCode == SB_LINEDOWN)
        nTick = std::max(0, nTick - nStep);
    if (m_pView != nullptr)
        nTick = SnapTime(m_pView, nTick, nPrevious);
    nValue = Clamp(nTick);
    ShowTime(bFrom ? TRUE : FALSE);
    // Pushes the other end along instead of letting the range turn negative. Raising from to 1440
    // with to at 960 moves to up to 1440 as well.
    if (m_nTo < m_nFrom) {
        (bFrom ? m_nTo : m_nFrom) = nValue;
        ShowTime(bFrom ? FALSE : TRUE);
    }
}

// Switching Full off leaves an empty range at the start of the piece, which makes ShowTime
// deselect the tracks; switching it on selects them all if none was selected. Both ends are set
// before the first ShowTime, because that call sets the Full check again from the pair.
void CMidiSelectionDialog::OnFullTimeToggled()
{
    m_nFrom = m_nMinimum;
    m_nTo = m_fullTime.GetCheck() > 0 ? m_nMaximum : m_nMinimum;
    ShowTime(TRUE);
    ShowTime(FALSE);
}

// Runs the selection handler afterwards, so the time range follows the new track selection.
void CMidiSelectionDialog::OnTracksAllToggled()
{
    SelectAllTracks(m_tracksAll.GetCheck() > 0 ? TRUE : FALSE);
    OnTracksSelChange();
}

// The counterpart to ShowTime: selecting a track while the range is empty opens it to the whole
// piece, and deselecting the last one collapses it onto its start. Each side acts only on a
// mismatch, so calls between the two settle once range and selection agree.
void CMidiSelectionDialog::OnTracksSelChange()
{
    const int nSelected = m_tracks.GetSelCount();
    if (nSelected > 0 && m_nFrom >= m_nTo) {
        m_nFrom = m_nMinimum;
        m_nTo = m_nMaximum;
        ShowTime(TRUE);
        ShowTime(FALSE);
    } else if (nSelected == 0 && m_nFrom < m_nTo) {
        m_nTo = m_nFrom;
        ShowTime(FALSE);
    }
    // The counts are read again because ShowTime above can change the selection. The first test
    // keeps an empty list, where 0 equals 0, from counting as all selected.
    m_tracksAll.SetCheck(m_tracks.GetCount() > 0 && m_tracks.GetSelCount() == m_tracks.GetCount() ? 1 : 0);
}

// No selected voice is taken to mean all voices, so the All check returns and the list is hidden.
void CMidiSelectionDialog::OnVoicesSelChange()
{
    if (m_voices.GetSelCount() == 0) {
        m_voicesAll.SetCheck(1);
        OnVoicesAllToggled();
    }
}

// A row of -1 addresses the whole list. Unchecking All selects the first voice, since an empty
// selection would make OnVoicesSelChange switch All back on.
void CMidiSelectionDialog::OnVoicesAllToggled()
{
    if (m_voicesAll.GetCheck() > 0) {
        m_voices.SetSel(-1, FALSE);
        m_voices.ShowWindow(SW_HIDE);
    } else {
        m_voices.SetSel(-1, FALSE);
        if (m_voices.GetCount() > 0)
            m_voices.SetSel(0, TRUE);
        m_voices.ShowWindow(SW_SHOW);
    }
}

// Sets the two checks that OnOK reads and then accepts the dialog. The voice choice can stay as it
// is, because with Full on the tracks are marked through MarkAll, which is given no voice mask.
void CMidiSelectionDialog::OnAllButton()
{
    m_fullTime.SetCheck(1);
    m_tracksAll.SetCheck(1);
    OnOK();
}

// Order matters here: the checks are read, old marks are removed, new ones are set track by track,
// and the views are told once at the end. With no track chosen the result is simply that nothing
// is marked.
void CMidiSelectionDialog::OnOK()
{
    // Without a model there is nothing to mark.
    if (m_pMidi == nullptr) {
        CDialog::OnOK();
        return;
    }
    const bool bTracksAll = m_tracksAll.GetCheck() > 0;
    const bool bFull = m_fullTime.GetCheck() > 0;
    m_pMidi->UnmarkAll(TRUE);
    if (bFull) {
        m_nFrom = m_nMinimum;
        m_nTo = m_nMaximum;
    }
    // All bits set stands for every voice or channel, and is kept when All is checked or no row is
    // selected. Otherwise bit i stands for row i: voices 1 and 3 give 0x5. The limit of 32 keeps
    // the shift within the width of a DWORD.
    DWORD dwMask = 0xFFFFFFFF;
    if (m_voicesAll.GetCheck() <= 0 && m_voices.GetSelCount() > 0) {
        dwMask = 0;
        for (int i = 0; i < m_voices.GetCount() && i < 32; ++i) {
            if (m_voices.GetSel(i) > 0)
                dwMask |= DWORD{1} << i;
        }
    }
    m_dwVoiceMask = dwMask;
    for (int nRow = 0; nRow < m_tracks.GetCount(); ++nRow) {
        // The All check takes precedence over the row selection, so tracks are included even if
        // their rows are not selected.
        if (!bTracksAll && m_tracks.GetSel(nRow) <= 0)
            continue;
        auto* pTrack = static_cast<CMidiTrack*>(m_tracks.GetItemDataPtr(nRow));
        if (bFull)
            pTrack->MarkAll(TRUE);
        else
            pTrack->MarkRange(m_nFrom, m_nTo, static_cast<int>(m_dwVoiceMask));
    }
    if (CScoreDocument* pDocument = m_pMidi->GetDocument())
        pDocument->UpdateAllDocumentViews(SELECT_HINT_MARKS, nullptr);
    // Comes last because it ends the dialog, and the rows and their track pointers are read before
    // that.
    CDialog::OnOK();
}

} // namespace tv
