/*
 * Builds the trill dialog's form in Qt and drives it through MFC-style data exchange. Run copies
 * the caller's level into the members, DoModal shows the form, and the answer is copied back on
 * OK. The slider is the source of the level: a spin box change is first put on the slider, then
 * FollowSlider reads the controls, recomputes the example counts and writes them all back.
 * m_bReady is off during such writes, because they would otherwise come back in through the spin
 * box. The stored default level is handled apart from Run, by OnOK, OnBackToDefault and
 * OnResetDefaults.
 */
#include "UI/TrillPropDlg.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "Score/TrillChunk.h"
#include "Settings/PropertiesOwner.h"
#include "UI/DialogItem.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpacerItem>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tv {

namespace {

using TrillDlg = CTrillPropDlg;

QString TrillText(const char* pszText)
{
    return QCoreApplication::translate("CTrillPropDlg", pszText);
}

// An id of 0 leaves the label unregistered, so it is plain text that data exchange cannot reach.
// Labels whose text or control object the dialog uses later need an id.
QLabel* TrillLabel(QWidget* pParent, const char* pszName, const char* pszText, int nId = 0)
{
    auto* pLabel = new QLabel(TrillText(pszText), pParent);
    pLabel->setObjectName(pszName);
    if (nId != 0)
        RegisterDialogItem(pLabel, nId, CONTROL_KIND_STATIC);
    return pLabel;
}

// The scale under the slider, from the quarter's level to the 128th's.
QHBoxLayout* BuildTrillScale(QWidget* pForm)
{
    auto* pScale = new QHBoxLayout;
    pScale->setObjectName("horizontalLayout");
    struct ScaleLabel {
        const char* pszName;
        const char* pszText;
        Qt::Alignment alignment;
    };
    const ScaleLabel labels[] = {
        {"static8", "4th", Qt::AlignLeft},     {"static9", "8th", Qt::AlignLeft},
        {"static10", "16th", Qt::AlignHCenter}, {"static11", "32nd", Qt::AlignHCenter},
        {"static12", "64th", Qt::AlignHCenter}, {"static13", "128th", Qt::AlignRight},
    };
    for (const ScaleLabel& label : labels) {
        QLabel* pLabel = TrillLabel(pForm, label.pszName, label.pszText);
        pLabel->setAlignment(label.alignment | Qt::AlignVCenter);
        pScale->addWidget(pLabel);
    }
    return pScale;
}

QGroupBox* BuildTrillExamples(QWidget* pForm)
{
    auto* pGroup = new QGroupBox(TrillText("Examples:"), pForm);
    pGroup->setObjectName("static0");
    auto* pGrid = new QGridLayout(pGroup);
    pGrid->setObjectName("gridLayout");
    // "00" is a placeholder. The first exchange from the members replaces it, as the ids are the
    // ones DoDataExchange uses for the counts.
    const auto example = [pGroup](const char* pszName, int nId) { return TrillLabel(pGroup, pszName, "00", nId); };
    pGrid->addWidget(TrillLabel(pGroup, "static1", "Whole note"), 0, 0);
    pGrid->addWidget(example("example1", TrillDlg::IDC_WHOLE_COUNT), 0, 2);
    pGrid->addWidget(TrillLabel(pGroup, "static3", "Half note"), 1, 0);
    pGrid->addWidget(example("example2", TrillDlg::IDC_HALF_COUNT), 1, 2);
    pGrid->addWidget(TrillLabel(pGroup, "static2", "Quarter note"), 2, 0);
    pGrid->addWidget(TrillLabel(pGroup, "static6", "will create"), 2, 1);
    pGrid->addWidget(example("example3", TrillDlg::IDC_QUARTER_COUNT), 2, 2);
    pGrid->addWidget(TrillLabel(pGroup, "static7", "subnotes."), 2, 3);
    pGrid->addWidget(TrillLabel(pGroup, "static4", "Eighth note"), 3, 0);
    pGrid->addWidget(example("example4", TrillDlg::IDC_EIGHTH_COUNT), 3, 2);
    pGrid->addWidget(example("example5", TrillDlg::IDC_SIXTEENTH_COUNT), 4, 2);
    pGrid->addWidget(TrillLabel(pGroup, "static5", "16th"), 5, 0);
    return pGroup;
}

TVQtDialog* BuildTrillPropForm(CTrillPropDlg* pDlg)
{
    // The unique_ptr owns the form while it is being filled, so an exception on the way frees it
    // together with its child widgets.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CTrillPropDlg");
    pDialog->setWindowTitle(TrillText("Trill Properties"));
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout_2");

    pGrid->addWidget(TrillLabel(pForm, "staticText", "Permutation Level", TrillDlg::IDC_LEVEL_LABEL), 0, 0);
    pGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    auto* pSpin = new TVQtSpinBox(pForm);
    pSpin->setObjectName("spinBox");
    pSpin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    pSpin->setRange(TrillDlg::MIN_LEVEL, TrillDlg::MAX_LEVEL);
    // The id goes to the line edit inside the spin box, not to the spin box, so the exchange on
    // IDC_LEVEL_EDIT works on the text. OnInitDialog finds the spin box itself by its object name.
    RegisterDialogItem(pSpin->GetLineEdit(), TrillDlg::IDC_LEVEL_EDIT, CONTROL_KIND_EDIT);
    // pForm is the connection's context object, so the connection ends with the form and the
    // lambda is not called for a form that is gone.
    QObject::connect(pSpin, &QSpinBox::valueChanged, pForm, [pDlg](int nValue) { pDlg->OnSpinChanged(nValue); });
    pGrid->addWidget(pSpin, 0, 2);

    auto* pSlider =
        NamedDialogItem(new QSlider(Qt::Horizontal, pForm), "slider1", TrillDlg::IDC_SLIDER, CONTROL_KIND_SLIDER);
    pSlider->setRange(TrillDlg::MIN_LEVEL, TrillDlg::MAX_LEVEL);
    pSlider->setPageStep(1);
    pSlider->setTickPosition(QSlider::TicksBelow);
    pSlider->setTickInterval(1);
    pGrid->addWidget(pSlider, 1, 0, 1, 3);
    pGrid->addLayout(BuildTrillScale(pForm), 2, 0, 1, 3);
    pGrid->addWidget(BuildTrillExamples(pForm), 3, 0, 1, 3);

    auto* pDefault = NamedDialogItem(new QPushButton(TrillText("Back to default"), pForm), "btnDefault",
                                     TrillDlg::IDC_BACK_TO_DEFAULT, CONTROL_KIND_BUTTON);
    // An auto-default button in a QDialog takes over the Enter key when it has the focus. Turning
    // this off keeps Enter from resetting the level.
    pDefault->setAutoDefault(false);
    QObject::connect(pDefault, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnBackToDefault(); });
    pGrid->addWidget(pDefault, 4, 1);
    auto* pAll = new QCheckBox(TrillText("Apply this settings to all trills"), pForm);
    NamedDialogItem(pAll, "check2", TrillDlg::IDC_APPLY_TO_ALL, CONTROL_KIND_CHECK_BOX);
    pGrid->addWidget(pAll, 5, 0, 1, 3);
    auto* pFuture = new QCheckBox(TrillText("Apply these settings for all future files?"), pForm);
    NamedDialogItem(pFuture, "applyToLib", TrillDlg::IDC_APPLY_TO_FUTURE_FILES, CONTROL_KIND_CHECK_BOX);
    pGrid->addWidget(pFuture, 6, 0, 1, 2);
    auto* pReset = NamedDialogItem(new QPushButton(TrillText("Reset Defaults"), pForm), "btnResetDefaults",
                                   TrillDlg::IDC_RESET_DEFAULTS, CONTROL_KIND_BUTTON);
    pReset->setAutoDefault(false);
    QObject::connect(pReset, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnResetDefaults(); });
    pGrid->addWidget(pReset, 6, 2);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 7, 0, 1, 3);
    // Ownership passes to the caller of the dialog factory.
    return pDialog.release();
}

// Twice the level's share of a note a part of the whole note's length.
int TrillExampleCount(int nLevel, int nPart)
{
    // The division is done in double so that ceil sees the fraction. Level 5 with part 2 gives 2 *
    // ceil(2.5) = 6, where integer division would give 4. The result is even and, for levels from
    // 1 up, at least 2.
    return static_cast<int>(2 * std::ceil(static_cast<double>(nLevel) / nPart));
}

} // namespace

CTrillPropDlg::CTrillPropDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // The form is not built here. The factory runs when the dialog needs its window, and by then
    // Run has filled the members.
    RegisterDialogFactory(this, [this] { return BuildTrillPropForm(this); });
    QObject::connect(&m_slider, &CSliderCtrl::sliderActionTriggered, &m_slider,
                     [this](UINT nSBCode, UINT nPos, CSliderCtrl* pSlider) { OnHScroll(nSBCode, nPos, pSlider); });
}

CTrillPropDlg::~CTrillPropDlg() = default;

// The record is changed on OK alone. The choice for future files does not come back through it,
// since OnOK has already stored that.
int CTrillPropDlg::Run(tagTrillDialog& trill)
{
    CTrillPropDlg dlg;
    dlg.m_nLevel = trill.nLevel;
    // The edit and the slider exchange with separate members, so both must start at the same level
    // or the form would open with the two disagreeing.
    dlg.m_nField = trill.nLevel;
    const int nResult = dlg.DoModal();
    if (nResult == IDOK) {
        trill.nLevel = dlg.m_nLevel;
        trill.bApplyToAll = dlg.m_nApplyToAll != 0;
    }
    return nResult;
}

// Changes the members and leaves the labels alone, so an UpdateData(FALSE) must follow to show the
// result. Level 4 gives 16, 8, 4, 2 and 2 from the whole note down to the sixteenth. Level 3 gives
// 12, 6, 4, 2 and 2, because the three shorter notes round up to even counts.
void CTrillPropDlg::ComputeExamples()
{
    m_nWholeCount = 4 * m_nLevel;
    m_nHalfCount = 2 * m_nLevel;
    m_nQuarterCount = TrillExampleCount(m_nLevel, 2);
    m_nEighthCount = TrillExampleCount(m_nLevel, 4);
    m_nSixteenthCount = TrillExampleCount(m_nLevel, 8);
}

BOOL CTrillPropDlg::OnInitDialog()
{
    // The counts must be ready before the base class runs, because its OnInitDialog makes the
    // first transfer from the members to the controls.
    ComputeExamples();
    CDialog::OnInitDialog();
    m_slider.SetRange(MIN_LEVEL, MAX_LEVEL, TRUE);
    if (auto* pSpin = m_hWnd->findChild<TVQtSpinBox*>("spinBox")) {
        // Setting a range can move the value and emit valueChanged, which is held back here while
        // the form is still being set up.
        const QSignalBlocker blocker(pSpin);
        pSpin->setRange(m_slider.GetRangeMin(), m_slider.GetRangeMax());
    }
    // Set last, so that changes made by the setup above are ignored by OnSpinChanged and
    // FollowSlider.
    m_bReady = true;
    return TRUE;
}

void CTrillPropDlg::OnOK()
{
    // When a control's content cannot be read, the dialog stays open and nothing is stored.
    if (!UpdateData(TRUE))
        return;
    // The default is written before the base class ends the dialog. Without a settings object this
    // step is skipped and OK still goes through.
    if (m_nApplyToFutureFiles != 0) {
        if (IPropertiesOwner* pSettings = GetSettings())
            pSettings->SetInt(CTrillChunkData::SETTING_PERMUTATION_LEVEL,
                              m_nLevel & CTrillChunkData::PERMUTATION_LEVEL_MASK);
    }
    CDialog::OnOK();
}

void CTrillPropDlg::OnHScroll(UINT, UINT, CWnd* pScrollBar)
{
    if (pScrollBar == &m_slider)
        FollowSlider();
}

void CTrillPropDlg::OnSpinChanged(int nValue)
{
    if (!m_bReady)
        return;
    // The slider has to move first, as FollowSlider takes the level from it and not from the spin
    // box.
    m_slider.SetPos(nValue);
    FollowSlider();
}

void CTrillPropDlg::FollowSlider()
{
    // Reading all controls also refreshes the check box members, so the write-back below does not
    // undo a tick made since the last exchange.
    if (!m_bReady || !UpdateData(TRUE))
        return;
    // The read has just filled m_nField from the edit, which may still show the old level. With
    // the slider at 7 and the edit at 4, the field becomes 7 and the counts 28, 14, 8, 4 and 2.
    m_nField = m_nLevel;
    ComputeExamples();
    // Writing the spin box's text must not come back as a change.
    m_bReady = false;
    UpdateData(FALSE);
    m_bReady = true;
}

void CTrillPropDlg::OnBackToDefault()
{
    // The check boxes keep what the user ticked.
    if (!m_bReady || !UpdateData(TRUE))
        return;
    const int nStored = GetInternalSettingIntOr(CTrillChunkData::SETTING_PERMUTATION_LEVEL,
                                                CTrillChunkData::DEFAULT_PERMUTATION_LEVEL);
    // The mask drops bits outside the level and the clamp brings the rest into the slider's range,
    // so a stored 0 becomes 1.
    m_nLevel = std::clamp(nStored & CTrillChunkData::PERMUTATION_LEVEL_MASK, MIN_LEVEL, MAX_LEVEL);
    m_nField = m_nLevel;
    ComputeExamples();
    m_bReady = false;
    UpdateData(FALSE);
    m_bReady = true;
}

// Takes effect without waiting for OK, and Cancel does not undo it. If OK follows with the future
// files box ticked, OnOK overwrites this value with the level shown.
void CTrillPropDlg::OnResetDefaults()
{
    if (IPropertiesOwner* pSettings = GetSettings())
        pSettings->SetInt(CTrillChunkData::SETTING_PERMUTATION_LEVEL, CTrillChunkData::DEFAULT_PERMUTATION_LEVEL);
}

// Runs in both directions: UpdateData(TRUE) fills the members from the controls and
// UpdateData(FALSE) writes them out. The DDX_Control lines come first so that m_slider, m_edit and
// m_label are attached to their controls.
void CTrillPropDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SLIDER, m_slider);
    DDX_Control(pDX, IDC_LEVEL_EDIT, m_edit);
    DDX_Control(pDX, IDC_LEVEL_LABEL, m_label);
    DDX_TextInt(pDX, IDC_LEVEL_EDIT, m_nField);
    DDX_Slider(pDX, IDC_SLIDER, m_nLevel);
    // A read takes the counts back from the labels as well, so ComputeExamples has to be called
    // after UpdateData(TRUE), not before it.
    DDX_TextInt(pDX, IDC_WHOLE_COUNT, m_nWholeCount);
    DDX_TextInt(pDX, IDC_HALF_COUNT, m_nHalfCount);
    DDX_TextInt(pDX, IDC_QUARTER_COUNT, m_nQuarterCount);
    DDX_TextInt(pDX, IDC_EIGHTH_COUNT, m_nEighthCount);
    DDX_TextInt(pDX, IDC_SIXTEENTH_COUNT, m_nSixteenthCount);
    DDX_Check(pDX, IDC_APPLY_TO_ALL, m_nApplyToAll);
    DDX_Check(pDX, IDC_APPLY_TO_FUTURE_FILES, m_nApplyToFutureFiles);
}

} // namespace tv
