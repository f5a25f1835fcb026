/*
 * Runs a form with two percentage rows and multiplies the velocities and played durations of
 * marked notes. The constructor registers the form builder and routes both scroll bars into
 * OnHScroll, while the builder sends the edits' focus and text events to the handlers. Each
 * percentage lives in one member, which Velocity() and Duration() bind to its edit and bar so that
 * both rows share the same code. Typing only checks the text, leaving the edit reads it into the
 * member, and scrolling changes the member directly. The static scaling functions use no dialog
 * state and descend from part to track to measure to note.
 */
#include "MIDI/Editor/MidiVelocityDurationDialog.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/String.h"
#include "MIDI/Editor/MidiDialogControls.h"
#include "MIDI/Editor/MidiDialogForm.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace tv {

namespace {

// The scale labels above a percentage's scroll bar, 50 and 150 hidden.
void AddVelocityDurationScale(QWidget* pForm, QGridLayout* pGrid, int nRow, int nFirstLabel)
{
    struct Mark {
        const char* pszText;
        Qt::Alignment alignment;
        bool bShown;
    };
    // The five marks take grid columns 3 to 7, the span of the scroll bar in the row below; the
    // hidden ones still exist as named labels.
    const Mark marks[] = {{"1", Qt::AlignLeft, true},
                          {"50", Qt::AlignHCenter, false},
                          {"100", Qt::AlignHCenter, true},
                          {"150", Qt::AlignHCenter, false},
                          {"200", Qt::AlignRight, true}};
    for (int i = 0; i < 5; ++i) {
        const QByteArray name = "static" + QByteArray::number(nFirstLabel + i);
        auto* pLabel = static_cast<QLabel*>(MakeMidiDialogLabel(pForm, name.constData(), marks[i].pszText));
        pLabel->setAlignment(marks[i].alignment | Qt::AlignVCenter);
        pLabel->setVisible(marks[i].bShown);
        pGrid->addWidget(pLabel, nRow, 3 + i);
    }
}

TVQtDialog* BuildVelocityDurationForm(CMidiVelocityDurationDialog* pDlg)
{
    using Dlg = CMidiVelocityDurationDialog;
    const tagMidiDialogShell shell =
        BuildMidiDialogShell(pDlg, "CMidiVelocityDurationDialog", "Velocity and Duration", 358, 151);
    QWidget* pForm = shell.pForm;
    QGridLayout* pGrid = shell.pGrid;
    struct Row {
        const char* pszTitle;
        const char* pszTitleName;
        const char* pszPercentName;
        int nFirstLabel;
        const char* pszEdit;
        int nEditId;
        const char* pszScroll;
        int nScrollId;
    };
    // Five scale labels are numbered on from nFirstLabel, so velocity uses static2 to static6 and
    // duration static9 to static13. A new row needs a start that keeps clear of these names.
    const Row rows[] = {
        {"Velocity", "static0", "static1", 2, "editVelocity", Dlg::IDC_VELOCITY, "scrollVelocity",
         Dlg::IDC_VELOCITY_SCROLL},
        {"Duration", "static7", "static8", 9, "editDuration", Dlg::IDC_DURATION, "scrollDuration",
         Dlg::IDC_DURATION_SCROLL},
    };
    QLineEdit* edits[2] = {};
    for (int i = 0; i < 2; ++i) {
        const Row& row = rows[i];
        // Each entry fills two grid rows, title and scale above edit and bar: velocity has rows 0
        // and 1, duration rows 2 and 3.
        pGrid->addWidget(MakeMidiDialogLabel(pForm, row.pszTitleName, row.pszTitle), 2 * i, 0, 1, 2);
        pGrid->addWidget(MakeMidiDialogLabel(pForm, row.pszPercentName, "%"), 2 * i, 2);
        AddVelocityDurationScale(pForm, pGrid, 2 * i, row.nFirstLabel);
        edits[i] = MakeMidiDialogEdit(pForm, row.pszEdit, row.nEditId);
        pGrid->addWidget(edits[i], 2 * i + 1, 0, 1, 2);
        QScrollBar* pBar = MakeMidiDialogScrollBar(pForm, row.pszScroll, row.nScrollId, Qt::Horizontal);
        // Wide enough that the scale above it reads.
        pBar->setMinimumWidth(160);
        pGrid->addWidget(pBar, 2 * i + 1, 3, 1, 5);
    }
    pGrid->addWidget(shell.pButtons, 0, 8, 5, 1);
    InstallEditFocusHandlers(
        edits[0], [pDlg] { pDlg->OnSetFocusVelocity(); }, [pDlg] { pDlg->OnKillFocusVelocity(); });
    InstallEditFocusHandlers(
        edits[1], [pDlg] { pDlg->OnSetFocusDuration(); }, [pDlg] { pDlg->OnKillFocusDuration(); });
    // textEdited fires for the user's typing but not for text set by the program, so showing a
    // scrolled value doesn't come back through these checks.
    QObject::connect(edits[0], &QLineEdit::textEdited, pForm, [pDlg] { pDlg->OnChangeVelocity(); });
    QObject::connect(edits[1], &QLineEdit::textEdited, pForm, [pDlg] { pDlg->OnChangeDuration(); });
    return shell.pForm;
}

} // namespace

CMidiVelocityDurationDialog::CMidiVelocityDurationDialog(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildVelocityDurationForm(this); });
    // The bar passes itself along, by which OnHScroll tells the two rows apart. It is also the
    // connection's context object, so the connection ends with this member.
    for (CScrollBar* pBar : {&m_scrollVelocity, &m_scrollDuration}) {
        QObject::connect(pBar, &CScrollBar::scrollActionTriggered, pBar,
                         [this](UINT nSBCode, UINT nPos, CScrollBar* pBy) { OnHScroll(nSBCode, nPos, pBy); });
    }
}

CMidiVelocityDurationDialog::~CMidiVelocityDurationDialog() = default;

BOOL CMidiVelocityDurationDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Percent holds references, so even a const temporary reaches the real members and controls.
    for (const Percent& percent : {Velocity(), Duration()}) {
        percent.bar.SetScrollRange(0, PERCENT_SCROLL_MAX);
        percent.bar.SetScrollPos(static_cast<int>(percent.nValue));
        percent.edit.EmptyUndoBuffer();
    }
    return TRUE;
}

void CMidiVelocityDurationDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VELOCITY_SCROLL, m_scrollVelocity);
    DDX_Control(pDX, IDC_DURATION_SCROLL, m_scrollDuration);
    DDX_Control(pDX, IDC_VELOCITY, m_editVelocity);
    DDX_Control(pDX, IDC_DURATION, m_editDuration);
    DDX_TextUInt(pDX, IDC_DURATION, m_nDurationPercent);
    // The check takes an int, so a larger unsigned value is capped first instead of turning
    // negative in the cast; the cap is still far above PERCENT_MAX and gets refused. Each check
    // directly follows its own text exchange because MFC's range checks act on the control
    // exchanged last.
    DDV_MinMaxInt(pDX, static_cast<int>(std::min<UINT>(m_nDurationPercent, INT32_MAX)), PERCENT_MIN, PERCENT_MAX);
    DDX_TextUInt(pDX, IDC_VELOCITY, m_nVelocityPercent);
    DDV_MinMaxInt(pDX, static_cast<int>(std::min<UINT>(m_nVelocityPercent, INT32_MAX)), PERCENT_MIN, PERCENT_MAX);
}

void CMidiVelocityDurationDialog::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    if (pScrollBar == nullptr) {
        CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    const int nId = ScrollBarId(pScrollBar);
    if (nId != IDC_VELOCITY_SCROLL && nId != IDC_DURATION_SCROLL)
        return;
    const Percent percent = nId == IDC_VELOCITY_SCROLL ? Velocity() : Duration();
    const int nValue = static_cast<int>(std::min<UINT>(percent.nValue, INT32_MAX));
    // Scrolling starts from the stored value, not from text still being typed. No result means
    // nothing changes.
    if (const std::optional<int> nNew = ScrolledValue(percent.bar, nSBCode, nPos, nValue)) {
        percent.nValue = static_cast<UINT>(*nNew);
        Show(percent);
    }
}

void CMidiVelocityDurationDialog::Show(const Percent& percent)
{
    // The helper's result is stored back, so the member agrees with what the helper settled on.
    percent.nValue = static_cast<UINT>(
        ShowScrollEditValue(percent.bar, percent.edit, static_cast<int>(std::min<UINT>(percent.nValue, INT32_MAX))));
}

void CMidiVelocityDurationDialog::CheckTyped(const Percent& percent)
{
    const CString strText = GetEditText(percent.edit);
    // Empty text passes, so the field can be cleared before a new number is typed. The member
    // stays unchanged until the edit loses the focus.
    if (strText.IsEmpty())
        return;
    if (IsPositiveDigitText(strText.ToQString()))
        percent.edit.EmptyUndoBuffer();
    else
        RefuseEditText(percent.edit);
}

void CMidiVelocityDurationDialog::ReadTyped(const Percent& percent)
{
    // Text without a leading number is refused and the old percentage stays. The limits 1 to 10000
    // are applied in DoDataExchange, not here.
    const std::optional<int> nValue = LeadingNumberOf(percent.edit);
    if (!nValue) {
        RefuseEditText(percent.edit);
        return;
    }
    percent.nValue = static_cast<UINT>(*nValue);
    Show(percent);
}

void CMidiVelocityDurationDialog::OnSetFocusDuration()
{
    SelectAllLater(m_editDuration);
}

void CMidiVelocityDurationDialog::OnKillFocusDuration()
{
    ReadTyped(Duration());
}

void CMidiVelocityDurationDialog::OnChangeDuration()
{
    CheckTyped(Duration());
}

void CMidiVelocityDurationDialog::OnSetFocusVelocity()
{
    SelectAllLater(m_editVelocity);
}

void CMidiVelocityDurationDialog::OnKillFocusVelocity()
{
    ReadTyped(Velocity());
}

void CMidiVelocityDurationDialog::OnChangeVelocity()
{
    CheckTyped(Velocity());
}

BOOL CMidiVelocityDurationDialog::ScaleVelocitiesDurations(COperationManager* pManager, CMidiMeasure* pMeasure,
                                                           double dVelocity, double dDuration)
{
    // Comparing exactly works because 100 percent arrives as 100 / 100.0, which is exactly 1.0.
    if (dVelocity == 1.0 && dDuration == 1.0)
        return TRUE;
    // A copy: a longer note may add bars and measures, a change may resort.
    std::vector<CMidiNote*> notes;
    for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
        auto* pNote = EventCast<CMidiNote>(pMeasure->GetEvent(i));
        // The first piece stands for the whole note, so a note split over several measures is
        // scaled once, by the measure it starts in, and only that piece's mark counts.
        if (pNote != nullptr && pNote->GetPrevPiece() == nullptr && pNote->IsMarked())
            notes.push_back(pNote);
    }
    for (CMidiNote* pNote : notes) {
        // Adding 0.5 before the cast rounds to the nearest value: 45 at 0.5 gives 23. 90 at 1.5
        // gives 135, which the clamp lowers to 127.
        if (dVelocity != 1.0)
            pNote->ChangeVelocity(pManager, ClampMidiData(static_cast<int>(pNote->GetVelocity() * dVelocity + 0.5)));
        if (dDuration != 1.0) {
            // 10 ticks at 0.01 round to 0, which the maximum below raises to 1 so that the note
            // keeps a length.
            const int nLength = static_cast<int>(pNote->GetTotalDuration(CMidiTrackEvent::timePlayed) * dDuration + 0.5);
            pNote->SetTotalDuration(pManager, std::max(1, nLength));
        }
    }
    return TRUE;
}

BOOL CMidiVelocityDurationDialog::ScaleVelocitiesDurations(COperationManager* pManager, CMidiPart* pPart,
                                                           double dVelocity, double dDuration)
{
    for (int i = 0; i < pPart->GetTrackCount(FALSE); ++i) {
        CMidiTrack* pTrack = pPart->GetTrack(i);
        // A FALSE would end the walk at once and leave earlier changes in the open step, for the
        // caller to cancel.
        if (pTrack->IsDeletable() && !ScaleVelocitiesDurations(pManager, pTrack, dVelocity, dDuration))
            return FALSE;
    }
    return TRUE;
}

BOOL CMidiVelocityDurationDialog::ScaleVelocitiesDurations(COperationManager* pManager, CMidiTrack* pTrack,
                                                           double dVelocity, double dDuration)
{
    if (!pTrack->IsDeletable())
        return TRUE;
    // The next measure is fetched after scaling, so measures appended by a longer note are walked
    // too. The pieces continuing that note there have a previous piece and are not scaled again.
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        if (!ScaleVelocitiesDurations(pManager, pMeasure, dVelocity, dDuration))
            return FALSE;
    }
    return TRUE;
}

} // namespace tv
