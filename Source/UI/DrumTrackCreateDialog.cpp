/*
 * Builds the form of the pattern generator, keeps its measure range valid and collects percussion
 * notes into a drum pattern. The constructor only registers a factory for the Qt form;
 * OnInitDialog later fills the combos and writes the caller's presets. A change of the track or of
 * a spin box leads to UpdateRanges, which reads, clamps and rewrites the fields with m_bWriting
 * set, so that its own writes do not call it again. OnOK checks the name, has GeneratePattern
 * collect the hits and closes the dialog only after the pattern is saved.
 */
#include "UI/DrumTrackCreateDialog.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiFlatIterator.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackIterator.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/DrumData.h"
#include "UI/SelectAutoDrumPtrn.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

using DrumCreateDlg = CDrumTrackCreateDialog;

// Free functions have no tr() of the dialog, so the translation context is spelled out here.
QString DrumTrackCreateText(const char* pszText)
{
    return QCoreApplication::translate("CDrumTrackCreateDialog", pszText);
}

QLabel* AddDrumTrackCreateLabel(QWidget* pParent, const char* pszName, const char* pszText)
{
    auto* pLabel = new QLabel(DrumTrackCreateText(pszText), pParent);
    pLabel->setObjectName(pszName);
    return pLabel;
}

QComboBox* AddDrumTrackCreateCombo(QWidget* pParent, const char* pszName, int nID)
{
    auto* pCombo = new QComboBox(pParent);
    pCombo->setObjectName(pszName);
    RegisterDialogItem(pCombo, nID, CONTROL_KIND_COMBO);
    return pCombo;
}

// One spin box takes two ids: the whole widget is the spin control, whose range UpdateRanges sets,
// and its line edit is the edit control through which the number is exchanged.
TVQtSpinBox* AddDrumTrackCreateSpin(QWidget* pParent, const char* pszName, int nSpinId, int nEditId, DrumCreateDlg* pDlg)
{
    auto* pSpin = new TVQtSpinBox(pParent);
    pSpin->setObjectName(pszName);
    RegisterDialogItem(pSpin, nSpinId, CONTROL_KIND_SPIN);
    RegisterDialogItem(pSpin->GetLineEdit(), nEditId, CONTROL_KIND_EDIT);
    // The signal also fires when code changes the value, so UpdateRanges relies on m_bWriting to
    // ignore its own writes.
    QObject::connect(pSpin, &QSpinBox::valueChanged, pParent, [pDlg](int) { pDlg->UpdateRanges(); });
    return pSpin;
}

// The caller owns the returned form; until release() the unique_ptr deletes it if building throws.
TVQtDialog* BuildDrumTrackCreateForm(CDrumTrackCreateDialog* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CDrumTrackCreateDialog");
    pDialog->setWindowTitle(DrumTrackCreateText("Generate Automatic Drumtrack Pattern"));
    pDialog->resize(380, 250);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    pGrid->addWidget(AddDrumTrackCreateLabel(pForm, "label", "Name:"), 0, 0);
    auto* pName = new QLineEdit(pForm);
    pName->setObjectName("lineEditName");
    RegisterDialogItem(pName, DrumCreateDlg::IDC_NAME, CONTROL_KIND_EDIT);
    pGrid->addWidget(pName, 0, 1);
    pGrid->addWidget(AddDrumTrackCreateLabel(pForm, "label_2", "Style:"), 1, 0);
    pGrid->addWidget(AddDrumTrackCreateCombo(pForm, "comboBoxStyle", DrumCreateDlg::IDC_STYLE), 1, 1);

    auto* pSource = new QGroupBox(DrumTrackCreateText("Definition source:"), pForm);
    pSource->setObjectName("groupBox");
    auto* pSourceForm = new QFormLayout(pSource);
    QComboBox* pTrack = AddDrumTrackCreateCombo(pSource, "comboBoxTrack", DrumCreateDlg::IDC_TRACK);
    QObject::connect(pTrack, &QComboBox::currentIndexChanged, pForm, [pDlg](int) { pDlg->UpdateRanges(); });
    pSourceForm->addRow(AddDrumTrackCreateLabel(pSource, "label_3", "Track:"), pTrack);
    pSourceForm->addRow(AddDrumTrackCreateLabel(pSource, "label_4", "Begining measure:"),
                        AddDrumTrackCreateSpin(pSource, "spinBoxBegMeasure", DrumCreateDlg::IDC_BEGIN_SPIN, DrumCreateDlg::IDC_BEGIN_EDIT, pDlg));
    pSourceForm->addRow(AddDrumTrackCreateLabel(pSource, "label_5", "Length (in measures):"),
                        AddDrumTrackCreateSpin(pSource, "spinBoxLength", DrumCreateDlg::IDC_LENGTH_SPIN, DrumCreateDlg::IDC_LENGTH_EDIT, pDlg));
    pGrid->addWidget(pSource, 2, 0, 1, 2);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    QPushButton* pGenerate = pButtons->addButton(DrumTrackCreateText("Generate >>>"), QDialogButtonBox::AcceptRole);
    pGenerate->setObjectName("btnGenerate");
    RegisterDialogItem(pGenerate, IDOK, CONTROL_KIND_BUTTON);
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 3, 0, 1, 2);
    return pDialog.release();
}

} // namespace

CDrumTrackCreateDialog::CDrumTrackCreateDialog(CMidi* pMidi, CWnd* pParent) : CDialog(IDD, pParent), m_pMidi(pMidi)
{
    // The lambda keeps this and runs later, so the form gets the parent window that is set at that
    // time.
    RegisterDialogFactory(this, [this] { return BuildDrumTrackCreateForm(this); });
}

CDrumTrackCreateDialog::~CDrumTrackCreateDialog() = default;

void CDrumTrackCreateDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TRACK, m_comboTrack);
    DDX_Control(pDX, IDC_STYLE, m_comboStyle);
    DDX_Control(pDX, IDC_BEGIN_SPIN, m_spinBegin);
    DDX_Control(pDX, IDC_LENGTH_SPIN, m_spinLength);
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_CBIndex(pDX, IDC_STYLE, m_nStyle);
    DDX_CBIndex(pDX, IDC_TRACK, m_nTrackIndex);
    DDX_TextInt(pDX, IDC_BEGIN_EDIT, m_nBegin);
    DDX_TextInt(pDX, IDC_LENGTH_EDIT, m_nLength);
}

BOOL CDrumTrackCreateDialog::OnInitDialog()
{
    // The base call already exchanges data, which can change the spin boxes and fire their signals
    // before the combos are filled.
    m_bWriting = true;
    CDialog::OnInitDialog();
    m_bWriting = false;
    if (m_pMidi == nullptr)
        return TRUE;
    m_bWriting = true;
    m_comboTrack.ResetContent();
    m_comboStyle.ResetContent();
    m_spinBegin.SetBuddy(GetDlgItem(IDC_BEGIN_EDIT));
    m_spinLength.SetBuddy(GetDlgItem(IDC_LENGTH_EDIT));
    for (CMidiTrack* pTrack = m_pMidi->GetFirstTrack(); pTrack != nullptr; pTrack = m_pMidi->GetNextTrack(pTrack)) {
        const int nIndex = m_comboTrack.AddString(pTrack->GetTitle(FALSE));
        m_comboTrack.SetItemDataPtr(nIndex, pTrack);
    }
    // The entry for all tracks follows the tracks and carries a null pointer. It is the initial
    // choice, whatever m_nTrackIndex was before.
    m_nTrackIndex = m_comboTrack.AddString(LoadStringResource(IDS_ALL_TRACKS));
    m_comboTrack.SetItemDataPtr(m_nTrackIndex, nullptr);
    m_comboTrack.SetCurSel(m_nTrackIndex);
    // The styles are added in order because the combo index serves as the style: DDX_CBIndex
    // stores it in m_nStyle, and GeneratePattern casts that to the style byte.
    for (int nStyle = 0; nStyle < DRUM_STYLE_COUNT; ++nStyle) {
        const int nIndex = m_comboStyle.AddString(GetDrumStyleName(static_cast<BYTE>(nStyle)));
        m_comboStyle.SetItemData(nIndex, static_cast<DWORD_PTR>(nStyle));
    }
    m_nStyle = std::clamp(m_nStyle, 0, DRUM_STYLE_COUNT - 1);
    m_comboStyle.SetCurSel(m_nStyle);
    UpdateData(FALSE);
    m_bWriting = false;
    // Has to come after m_bWriting is cleared, or it would return at once and leave the spin
    // ranges unset.
    UpdateRanges();
    m_bInitialized = true;
    return TRUE;
}

// Null stands both for the entry of all tracks and for no selection, so callers treat the two
// alike.
CMidiTrack* CDrumTrackCreateDialog::SelectedTrack() const
{
    const int nIndex = m_comboTrack.GetCurSel();
    return nIndex >= 0 ? reinterpret_cast<CMidiTrack*>(m_comboTrack.GetItemData(nIndex)) : nullptr;
}

// Begin is corrected before length, whose limit depends on it. With 10 measures, begin 8 and
// length 5, the sum 13 exceeds 10 and the length becomes 10 - 8 + 1 = 3. The other fields are
// written back just as they were read.
void CDrumTrackCreateDialog::UpdateRanges()
{
    if (m_bWriting || m_pMidi == nullptr)
        return;
    UpdateData(TRUE);
    const CMidiTrack* pTrack = SelectedTrack();
    const CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
    // A track is limited by the bars of its part, all tracks together by the measures of the
    // model. The minimum of 1 keeps the spin ranges valid for an empty source.
    const int nMeasures = std::max(pPart != nullptr ? pPart->GetBarCount() : m_pMidi->GetMeasureCount(), 1);
    m_nBegin = std::clamp(m_nBegin, 1, nMeasures);
    m_nLength = std::max(m_nLength, 1);
    if (m_nBegin + m_nLength > nMeasures)
        m_nLength = nMeasures - m_nBegin + 1;
    // A new range can itself change a spin value, so SetRange is covered by the flag as well as
    // the write.
    m_bWriting = true;
    m_spinBegin.SetRange(1, nMeasures);
    m_spinLength.SetRange(1, nMeasures - m_nBegin + 1);
    UpdateData(FALSE);
    m_bWriting = false;
}

// Walks the events by played time from the start of the first bar to the end of the last and turns
// each percussion note into a hit, numbered from the first bar. Bars and measure numbers come from
// the reference part: the track's own, or the first part of the model for all tracks. When begin
// lies outside that part, the result has a name and a style but no hits, which OnOK reports.
CDrumData CDrumTrackCreateDialog::GeneratePattern(CMidiTrack* pTrack) const
{
    CDrumData pattern;
    pattern.SetName(m_strName);
    pattern.SetStyle(static_cast<BYTE>(std::clamp(m_nStyle, 0, DRUM_STYLE_COUNT - 1)));
    CMidiPart* pReference = pTrack != nullptr                                   ? pTrack->GetPart()
                            : m_pMidi != nullptr && m_pMidi->GetPartCount() > 0 ? m_pMidi->GetPart(0)
                                                                                : nullptr;
    if (pReference == nullptr || m_nBegin < 1 || m_nBegin > pReference->GetBarCount())
        return pattern;
    // Begin counts from 1, bar indices from 0: begin 3 and length 4 give the indices 2 to 5. A
    // range that runs past the part ends at its last bar.
    CMidiSystem* pFirst = pReference->GetBarByIndex(m_nBegin - 1);
    CMidiSystem* pLast =
        pReference->GetBarByIndex(std::min(m_nBegin - 1 + std::max(m_nLength, 1) - 1, pReference->GetBarCount() - 1));
    const int nEndTick = pLast->GetEndTick();
    // Pattern measures count the repetitions of bars, as playback does.
    const int nBaseMeasure = pReference->GetMeasureNumberOfBar(pFirst);
    pattern.SetBeats(static_cast<WORD>(std::clamp(pFirst->GetNumerator(), 1, 0xFFFF)));

    std::unique_ptr<IMidiIterator> pEvents;
    if (pTrack != nullptr)
        pEvents = std::make_unique<CMidiTrackIterator>(TRUE, pTrack, nullptr, FALSE);
    else
        pEvents = std::make_unique<CMidiFlatIterator>(TRUE, m_pMidi, FALSE);
    pEvents->Seek(CMidiTrackEvent::timePlayed, pFirst->GetStartTick());
    while (pEvents->Next()) {
        // Bar markers carry no event.
        if (pEvents->GetEvent() == nullptr)
            continue;
        auto* pNote = EventCast<CMidiNote>(pEvents->GetEvent());
        const int nTick = pEvents->GetTime(CMidiTrackEvent::timePlayed);
        // An event of any kind past the range ends the walk, which rests on the events coming in
        // order of played time.
        if (nTick >= nEndTick)
            break;
        // The first piece of a tied note stands for all of them.
        if (pNote == nullptr || pNote->GetPrevPiece() != nullptr || pNote->GetInstrument() == nullptr
            || !pNote->GetInstrument()->IsPercussion())
            continue;
        // A note of another part has bars of its own, so the bar at its time is looked up in the
        // reference part instead.
        CMidiSystem* pBar = pNote->GetMeasure() != nullptr ? pNote->GetMeasure()->GetBar() : nullptr;
        if (pNote->GetTrack() == nullptr || pNote->GetTrack()->GetPart() != pReference)
            pBar = pReference->FindBarContaining(nTick, FALSE);
        if (pBar == nullptr)
            continue;
        // A bar played r times gives r pattern measures of one bar length,
        // so that the pattern plays like its source.
        const int nBarLength = pBar->GetBarLength();
        const int nInBar = nTick - pBar->GetStartTick();
        // In a bar of 1920 ticks played twice, a note 2400 ticks after the start falls in
        // repetition 2400 / 1920 = 1. The clamp keeps notes outside the bar within its first or
        // last repetition.
        const int nRepetition =
            nBarLength > 0 ? std::clamp(nInBar / nBarLength, 0, std::max(pBar->GetRepeatCount() - 1, 0)) : 0;
        // With measure number 5 for the first bar and 6 for this one, repetition 1 gives 6 - 5 + 1
        // = 2, the third pattern measure.
        const int nMeasure = pReference->GetMeasureNumberOfBar(pBar) - nBaseMeasure + nRepetition;
        // A hit before the range has no place in the pattern, and a number above 0xFFFF would wrap
        // in the WORD.
        if (nMeasure < 0 || nMeasure > 0xFFFF)
            continue;
        DrumHit hit;
        hit.measure = static_cast<WORD>(nMeasure);
        hit.note = static_cast<BYTE>(pNote->GetKey());
        hit.velocity = static_cast<BYTE>(pNote->GetVelocity());
        // The position counts from the start of the repetition, 2400 - 1 * 1920 = 480 in the
        // example above. The numerator is this bar's own and may differ from the beats taken from
        // the first bar.
        hit.SetFromTicks(nInBar - nRepetition * nBarLength, pNote->GetTotalDuration(CMidiTrackEvent::timePlayed),
                         nBarLength, pBar->GetNumerator());
        pattern.AddHit(hit);
    }
    // A range that ends in silent measures keeps its whole length.
    const int nMeasures = pReference->GetMeasureNumberOfBar(pLast) + pLast->GetRepeatCount() - nBaseMeasure;
    // If the first bar has number 5 and the last has number 8 and is played twice, this is 8 + 2 -
    // 5 = 5 measures.
    pattern.SetMinMeasures(static_cast<WORD>(std::clamp(nMeasures, 1, 0xFFFF)));
    return pattern;
}

// Each failed check returns with the dialog still open, so the user can correct the entry. The
// name is settled before any note is read, and nothing is written before Save.
void CDrumTrackCreateDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_strName.IsEmpty()) {
        AfxMessageBox(IDS_DRUM_PATTERN_NO_NAME, MB_ICONSTOP);
        return;
    }
    if (!IsDrumPatternFileName(m_strName)) {
        AfxMessageBox(DrumPatternNameRule(), MB_ICONSTOP);
        return;
    }
    // Holds only the name, for the path and existence queries below; it is neither loaded nor
    // saved.
    CDrumData existing;
    existing.SetName(m_strName);
    // The built-in pattern of the name would always be loaded in place of
    // the new file.
    if (QFile::exists(existing.GetFilePath(false, DRUM_FOLDER_BUILT_IN).ToQString())) {
        AfxMessageBox(CString(DrumTrackCreateText("\"%1\" is the name of a built-in pattern, which would always be "
                                                  "played in place of yours.\nPlease choose another name.")
                                  .arg(m_strName.ToQString())),
                      MB_ICONSTOP);
        return;
    }
    if (existing.ExistsInStyleFolders() && AfxMessageBox(IDS_DRUM_PATTERN_OVERWRITE, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const CDrumData pattern = GeneratePattern(SelectedTrack());
    if (!pattern.HasHits()) {
        AfxMessageBox(IDS_DRUM_PATTERN_NO_EVENTS, MB_ICONSTOP);
        return;
    }
    if (!pattern.Save()) {
        AfxMessageBox(CString(DrumTrackCreateText("The drum pattern could not be saved to \"%1\".")
                                  .arg(pattern.GetStylePath(false, true).ToQString())),
                      MB_ICONSTOP);
        return;
    }
    EndDialog(IDOK);
}

} // namespace tv
