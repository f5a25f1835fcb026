/*
 * Builds the tempo dialog and keeps its edit, slider, base-note list and metronome mark in step.
 * The edit is the hub: the slider and a new base note write a number into it, and OnTempoChanged
 * reads it back, clamps it, moves the slider and refreshes the mark. Handlers do nothing until
 * OnInitDialog has found the controls and set m_bReady. RunForMark copies a mark's values in
 * before the dialog runs and back out only on IDOK.
 */
#include "UI/TempoDlg.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Score/DurationChunk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace tv {

namespace {

// Item data of the base-note list: the dotted flag from bit 8 up, the
// duration code in the low four bits.
struct tagBaseNoteItem {
    const char* pszText;
    int nData;
};
// The order here is the order of the list's rows, since OnInitDialog attaches the data by row
// number. 0x104 reads as dotted flag 0x104 >> 8 = 1 and duration code 0x104 & 0xF = 4.
constexpr std::array<tagBaseNoteItem, 4> BASE_NOTE_ITEMS = {
    tagBaseNoteItem{"eighth", 5}, {"quarter", 4}, {"dotted quarter", 0x104}, {"half", 3}};
// Row of "quarter" in the table above, the fallback selection; it has to move with the table's
// order.
constexpr int QUARTER_BASE_NOTE_ITEM = 1;
constexpr int BASE_NOTE_DOTTED_SHIFT = 8;
constexpr int BASE_NOTE_DURATION_MASK = 0xF;

// The slider counts tens of beats per minute.
constexpr int TEMPO_SLIDER_MIN = 3;
// Times ten, positions 3 to 20 give 30 to 200, the same range as MIN_TEMPO to MAX_TEMPO; the two
// ranges have to change together.
constexpr int TEMPO_SLIDER_MAX = 20;
// Scale labels under the slider's 18 columns: column and text.
struct tagScaleLabel {
    int nColumn;
    const char* pszText;
};
// Column n lies under slider position n + 3, so column 7 is position 10 and carries "100". The
// columns must ascend with the entries, as the label names are numbered by entry.
constexpr std::array<tagScaleLabel, 5> TEMPO_SLIDER_SCALE = {
    tagScaleLabel{0, "30"}, {2, "50"}, {7, "100"}, {12, "150"}, {17, "200"}};
// One column for each position: 20 - 3 + 1 = 18.
constexpr int TEMPO_SLIDER_COLUMNS = 18;

// Looks the text up in the "CTempoDlg" translation context; a text without a translation comes
// back as it is.
QString TempoText(const char* pszText)
{
    return QCoreApplication::translate("CTempoDlg", pszText);
}

// Also settles text that is no number: atoi gives 0 for it, which becomes 30.
int ClampTempo(int nTempo)
{
    return std::clamp(nTempo, CTempoDlg::MIN_TEMPO, CTempoDlg::MAX_TEMPO);
}

// The widgets belong to pFrame through Qt's parent chain, so nothing is deleted by hand. The
// lambda keeps a bare pDlg, so the dialog object has to outlive the form.
QFrame* BuildSliderFrame(CTempoDlg* pDlg, QWidget* pParent)
{
    auto* pFrame = new QFrame(pParent);
    pFrame->setObjectName("frame_2");
    pFrame->setFrameShape(QFrame::Panel);
    pFrame->setFrameShadow(QFrame::Sunken);
    auto* pRow = new QHBoxLayout(pFrame);
    pRow->setObjectName("horizontalLayout");
    auto* pGrid = new QGridLayout;
    pGrid->setObjectName("gridLayout");
    pGrid->setVerticalSpacing(0);
    pRow->addLayout(pGrid);
    auto* pSlider = new QSlider(Qt::Horizontal, pFrame);
    pSlider->setObjectName("slider");
    pSlider->setRange(TEMPO_SLIDER_MIN, TEMPO_SLIDER_MAX);
    pSlider->setValue(12);
    pSlider->setSingleStep(1);
    pSlider->setPageStep(1);
    // With tracking off the slider's value changes only on release; sliderMoved still reports the
    // steps of a drag, which is why it is connected below.
    pSlider->setTracking(false);
    pSlider->setTickPosition(QSlider::TicksBelow);
    pSlider->setMinimumWidth(320);
    RegisterDialogItem(pSlider, CTempoDlg::IDC_SLIDER, CONTROL_KIND_SLIDER);
    // Dragged, the position as it moves (the bound slider reports clicks
    // and keys).
    QObject::connect(pSlider, &QSlider::sliderMoved, pFrame,
                     [pDlg](int nPosition) { pDlg->OnHScroll(0, static_cast<UINT>(nPosition), &pDlg->m_slider); });
    pGrid->addWidget(pSlider, 0, 0, 1, TEMPO_SLIDER_COLUMNS);
    // One label a column; the scale's texts in theirs, the rest empty.
    int nEmpty = 6;
    for (int nColumn = 0; nColumn < TEMPO_SLIDER_COLUMNS; ++nColumn) {
        const auto scale = std::find_if(TEMPO_SLIDER_SCALE.begin(), TEMPO_SLIDER_SCALE.end(),
                                        [nColumn](const tagScaleLabel& label) { return label.nColumn == nColumn; });
        auto* pLabel = new QLabel(pFrame);
        if (scale != TEMPO_SLIDER_SCALE.end()) {
            // The scale's labels are named "label" and "label_2" to "label_5" by their place in
            // the table. The 13 empty ones take "label_6" to "label_18", which leaves "label_19"
            // and "label_20" to the form.
            const auto nIndex = scale - TEMPO_SLIDER_SCALE.begin();
            pLabel->setObjectName(nIndex == 0 ? QString("label") : QString("label_%1").arg(nIndex + 1));
            pLabel->setText(scale->pszText);
        } else {
            pLabel->setObjectName(QString("label_%1").arg(nEmpty++));
        }
        pGrid->addWidget(pLabel, 1, nColumn);
    }
    return pFrame;
}

// The unique_ptr owns the form while it is being filled; release() hands the finished form to the
// caller. Start values are set before the signals are connected, so building the form doesn't run
// the handlers.
TVQtDialog* BuildTempoForm(CTempoDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CTempoDlg");
    pDialog->setWindowTitle(TempoText("Tempo"));
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout_2");
    pGrid->addWidget(BuildSliderFrame(pDlg, pForm), 0, 0, 1, 4);

    auto* pTempoLabel = new QLabel(TempoText("Tempo value"), pForm);
    pTempoLabel->setObjectName("label_19");
    pGrid->addWidget(pTempoLabel, 1, 0);
    auto* pSpin = new TVQtSpinBox(pForm);
    pSpin->setObjectName("spinBox");
    pSpin->setRange(CTempoDlg::MIN_TEMPO, CTempoDlg::MAX_TEMPO);
    pSpin->setValue(120);
    RegisterDialogItem(pSpin, CTempoDlg::IDC_TEMPO_SPIN, CONTROL_KIND_SPIN);
    // The spin box and its inner line edit have separate ids: m_spin is bound to the first, while
    // the tempo is read and written as text through the second.
    RegisterDialogItem(pSpin->GetLineEdit(), CTempoDlg::IDC_TEMPO_EDIT, CONTROL_KIND_EDIT);
    // Connected to the text rather than the spin value, so typing and the arrows take the same
    // path.
    QObject::connect(pSpin->GetLineEdit(), &QLineEdit::textChanged, pForm, [pDlg] { pDlg->OnTempoChanged(); });
    pGrid->addWidget(pSpin, 1, 1);

    auto* pBaseLabel = new QLabel(TempoText("Base note"), pForm);
    pBaseLabel->setObjectName("label_20");
    pGrid->addWidget(pBaseLabel, 2, 0);
    auto* pBase = new QComboBox(pForm);
    pBase->setObjectName("comboBox");
    // Only the texts go in here; OnInitDialog adds the data that the code looks rows up by.
    for (const tagBaseNoteItem& item : BASE_NOTE_ITEMS)
        pBase->addItem(TempoText(item.pszText));
    RegisterDialogItem(pBase, CTempoDlg::IDC_BASE_NOTE, CONTROL_KIND_COMBO);
    QObject::connect(pBase, &QComboBox::currentIndexChanged, pForm, [pDlg] { pDlg->OnBaseNoteChanged(); });
    pGrid->addWidget(pBase, 2, 1);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setOrientation(Qt::Vertical);
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 1, 2, 2, 1);

    auto* pPaint = new TVQtPaintFrame(pForm);
    pPaint->setObjectName("paintFrame");
    pPaint->setFrameShape(QFrame::Panel);
    pPaint->setFrameShadow(QFrame::Sunken);
    pPaint->setStyleSheet("background: rgb(238, 238, 236)");
    pPaint->setMinimumSize(160, 70);
    RegisterDialogItem(pPaint, CTempoDlg::IDC_DISPLAY, CONTROL_KIND_STATIC);
    pGrid->addWidget(pPaint, 0, 4, 2, 1);
    auto* pVisible = new QCheckBox(TempoText("Metronome Mark Visibility"), pForm);
    pVisible->setObjectName("checkBox");
    RegisterDialogItem(pVisible, CTempoDlg::IDC_MARK_VISIBLE, CONTROL_KIND_CHECK_BOX);
    QObject::connect(pVisible, &QCheckBox::clicked, pForm, [pDlg] { pDlg->OnMarkVisibilityClicked(); });
    pGrid->addWidget(pVisible, 2, 4);
    return pDialog.release();
}

} // namespace

// The factory only stores how to build the form; BuildTempoForm runs when the dialog asks for it.
// Clicks and keys on the slider arrive through m_slider's signal and join the drag reports in
// OnHScroll.
CTempoDlg::CTempoDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildTempoForm(this); });
    QObject::connect(&m_slider, &CSliderCtrl::sliderActionTriggered, &m_slider,
                     [this](UINT nSBCode, UINT nPos, CSliderCtrl* pSlider) { OnHScroll(nSBCode, nPos, pSlider); });
}

CTempoDlg::~CTempoDlg() = default;

void CTempoDlg::AttachControls()
{
    CDialog::AttachControls();
    if (auto* pFrame = dynamic_cast<TVQtPaintFrame*>(tv::GetDlgItem(m_hWnd, IDC_DISPLAY)))
        pFrame->SetOwner(&m_display);
}

// The order matters: the base class comes first, the item data has to be in place before findData,
// and m_bReady has to be set before the values are shown.
BOOL CTempoDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    auto* pBase = qobject_cast<QComboBox*>(tv::GetDlgItem(m_hWnd, IDC_BASE_NOTE));
    // Data goes to rows by position, so it is attached only if the list has as many rows as the
    // table.
    if (pBase != nullptr && pBase->count() == static_cast<int>(BASE_NOTE_ITEMS.size())) {
        for (int i = 0; i < pBase->count(); ++i)
            pBase->setItemData(i, BASE_NOTE_ITEMS[static_cast<size_t>(i)].nData);
    }
    m_spin.SetRange(MIN_TEMPO, MAX_TEMPO);
    m_spin.SetBuddy(GetDlgItem(IDC_TEMPO_EDIT));
    m_slider.SetRange(TEMPO_SLIDER_MIN, TEMPO_SLIDER_MAX, FALSE);
    // Set after the ranges, so that a text change they cause can't overwrite the caller's
    // m_nTempo.
    m_bReady = m_hWnd != nullptr && tv::GetDlgItem(m_hWnd, IDC_MARK_VISIBLE) != nullptr
               && tv::GetDlgItem(m_hWnd, IDC_TEMPO_EDIT) != nullptr && pBase != nullptr;

    if (pBase != nullptr) {
        // A dotted quarter gives (1 << 8) + 4 = 0x104 and finds row 2; a dotted half gives 0x103,
        // which no row has, so nIndex is -1.
        const int nIndex = pBase->findData((m_nDotted << BASE_NOTE_DOTTED_SHIFT) + m_nDuration);
        // Without the blocker the selection would reach OnBaseNoteChanged, which would convert the
        // tempo of a base note the list lacks.
        const TVQtSignalBlocker blocker({pBase});
        pBase->setCurrentIndex(nIndex >= 0 ? nIndex : QUARTER_BASE_NOTE_ITEM);
        // A base note the list lacks opens as the quarter it shows; the
        // tempo stays.
        if (nIndex < 0)
            TakeSelectedBaseNote();
    }
    if (m_bReady && GetDlgItemInt(IDC_TEMPO_EDIT) != m_nTempo)
        SetDlgItemInt(IDC_TEMPO_EDIT, static_cast<UINT>(m_nTempo));
    RefreshDisplay();
    // Called directly because an edit that already shows the tempo sends no change signal, and the
    // slider still has to be placed.
    OnTempoChanged();
    SetSizeConstraints(constraintFixed, constraintFixed);
    return TRUE;
}

// The edit itself is not rewritten, so typing isn't disturbed: on the way to "120" the text "1"
// makes m_nTempo 30 while the edit keeps "1".
void CTempoDlg::OnTempoChanged()
{
    if (!m_bReady)
        return;
    CString strText;
    GetDlgItemText(IDC_TEMPO_EDIT, strText);
    m_nTempo = ClampTempo(std::atoi(strText.GetString()));
    // Rounds to the nearest ten: 124 gives position 12, 125 gives 13. The clamped tempo keeps the
    // result within 3 to 20.
    const int nPosition = (m_nTempo + 5) / 10;
    if (m_slider.m_hWnd != nullptr && m_slider.GetPos() != nPosition)
        m_slider.SetPos(nPosition);
    RefreshDisplay();
}

void CTempoDlg::OnBaseNoteChanged()
{
    if (!m_bReady)
        return;
    // The old length has to be taken before TakeSelectedBaseNote overwrites the members.
    const DWORD dwOld = CDurationChunk::GetNoteValueLength(m_nDuration, m_nDotted);
    if (!TakeSelectedBaseNote())
        return;
    const DWORD dwNew = CDurationChunk::GetNoteValueLength(m_nDuration, m_nDotted);
    // Tempo times old length over new length: a quarter at 120 becomes a dotted quarter at 80.
    // Beyond the limits the speed is not kept: as eighths it would be 240, and the edit gets 200.
    m_nTempo = MulDiv(m_nTempo, static_cast<int>(dwOld), static_cast<int>(dwNew));
    SetDlgItemInt(IDC_TEMPO_EDIT, static_cast<UINT>(ClampTempo(m_nTempo)));
    // Reads the clamped number back into m_nTempo, even when the edit's text did not change.
    OnTempoChanged();
}

void CTempoDlg::OnMarkVisibilityClicked()
{
}

void CTempoDlg::OnHScroll(UINT, UINT nPos, CWnd* pScrollBar)
{
    if (pScrollBar == &m_slider)
        OnSliderMoved(static_cast<int>(nPos));
}

// Position 12 writes 120. The slider knows only tens, so moving it drops the last digit of a typed
// tempo.
void CTempoDlg::OnSliderMoved(int nPosition)
{
    if (!m_bReady)
        return;
    SetDlgItemInt(IDC_TEMPO_EDIT, static_cast<UINT>(nPosition * 10));
    OnTempoChanged();
}

// Takes both values from the controls once more, without converting the tempo. Until the dialog is
// ready, OK leaves it open.
void CTempoDlg::OnOK()
{
    if (!m_bReady)
        return;
    TakeSelectedBaseNote();
    CString strText;
    GetDlgItemText(IDC_TEMPO_EDIT, strText);
    m_nTempo = ClampTempo(std::atoi(strText.GetString()));
    CDialog::OnOK();
}

bool CTempoDlg::TakeSelectedBaseNote()
{
    auto* pBase = qobject_cast<QComboBox*>(tv::GetDlgItem(m_hWnd, IDC_BASE_NOTE));
    if (pBase == nullptr || pBase->currentIndex() < 0)
        return false;
    const int nData = pBase->currentData().toInt();
    m_nDuration = nData & BASE_NOTE_DURATION_MASK;
    m_nDotted = nData >> BASE_NOTE_DOTTED_SHIFT;
    return true;
}

// The display keeps its own copies of the three values, so a change to the members shows only
// after this call.
void CTempoDlg::RefreshDisplay()
{
    if (!m_bReady)
        return;
    m_display.m_nDuration = m_nDuration;
    m_display.m_nDotted = m_nDotted;
    m_display.m_nTempo = m_nTempo;
    if (m_display.m_hWnd != nullptr)
        m_display.Invalidate();
}

// Binds the three control members to their windows; the edit, the list and the check box have no
// member and are reached by id.
void CTempoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DISPLAY, m_display);
    DDX_Control(pDX, IDC_SLIDER, m_slider);
    DDX_Control(pDX, IDC_TEMPO_SPIN, m_spin);
}

int CTempoDlg::RunForMark(tagTempoMarkValues& values)
{
    CTempoDlg dialog;
    dialog.m_nDuration = values.nBeatUnit;
    dialog.m_nDotted = values.nDots;
    dialog.m_nTempo = values.nBeatsPerMinute;
    const int nResult = dialog.DoModal();
    // Any other result leaves the caller's values alone. After OK they can differ without an edit
    // by the user: an unlisted base note returns as a quarter, and the tempo returns clamped.
    if (nResult == IDOK) {
        values.nBeatUnit = dialog.m_nDuration;
        values.nDots = dialog.m_nDotted;
        values.nBeatsPerMinute = dialog.m_nTempo;
    }
    return nResult;
}

} // namespace tv
