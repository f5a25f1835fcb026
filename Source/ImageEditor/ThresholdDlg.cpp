/*
 * Builds the threshold form from Qt widgets and runs it through MFC-style dialog calls. The
 * constructor registers a factory for the form and routes slider actions to OnHScroll.
 * OnInitDialog places the window, sets the slider range and copies the members into the controls,
 * and from then on the slider drives the percent label. Preview does not keep the dialog open: it
 * ends the run with its own result code, and Ask answers that code by opening a new dialog with
 * the level and rectangle of the last one.
 */
#include "ImageEditor/ThresholdDlg.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

// The text itself is the lookup key, under the context "CThresholdDlg". A changed wording or
// context no longer finds its translation, and the English text is shown instead.
QString ThresholdText(const char* pszText)
{
    return QCoreApplication::translate("CThresholdDlg", pszText);
}

QLabel* ThresholdLabel(QWidget* pForm, const char* pszName, const char* pszText, Qt::Alignment alignment)
{
    auto* pLabel = new QLabel(ThresholdText(pszText), pForm);
    pLabel->setObjectName(pszName);
    pLabel->setAlignment(alignment | Qt::AlignVCenter);
    return pLabel;
}

// Returns a form that the caller owns. The widgets are children of the form and are deleted with
// it, so only the form needs the unique_ptr, which frees it if building stops halfway. The
// controls that the dialog class reaches by ID must be registered here under the same IDs that
// DoDataExchange and ShowPercent use.
TVQtDialog* BuildThresholdForm(CThresholdDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CThresholdDlg");
    pDialog->setWindowTitle(ThresholdText("Thresholding"));
    pDialog->resize(450, 300);
    pDialog->setMinimumSize(450, 300);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout_2");

    QLabel* pDescription = ThresholdLabel(
        pForm, "descriptionLabel",
        "This image was scanned and saved as a gray image and need to be converted to black and white.",
        Qt::AlignHCenter);
    pDescription->setWordWrap(true);
    RegisterDialogItem(pDescription, CThresholdDlg::IDC_DESCRIPTION, CONTROL_KIND_STATIC);
    pGrid->addWidget(pDescription, 0, 0, 1, 3);
    // This spacer and the one in row 6 take up the extra height when the window grows, so the
    // slider block stays between them.
    pGrid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0, 1, 3);
    pGrid->addWidget(ThresholdLabel(pForm, "label", "Please select threshold level:", Qt::AlignHCenter), 2, 0, 1, 3);

    auto* pSliderBox = new QVBoxLayout;
    pSliderBox->setContentsMargins(0, 10, 0, 10);
    auto* pSlider = new QSlider(Qt::Horizontal, pForm);
    pSlider->setObjectName("slider");
    pSlider->setRange(0, CThresholdDlg::MAX_THRESHOLD);
    RegisterDialogItem(pSlider, CThresholdDlg::IDC_SLIDER, CONTROL_KIND_SLIDER);
    pSliderBox->addWidget(pSlider);
    pGrid->addLayout(pSliderBox, 3, 0, 1, 3);

    pGrid->addWidget(ThresholdLabel(pForm, "label_2", "Lightest", Qt::AlignLeft), 5, 0);
    QLabel* pPercent = ThresholdLabel(pForm, "percentLabel", "0%", Qt::AlignHCenter);
    RegisterDialogItem(pPercent, CThresholdDlg::IDC_PERCENT, CONTROL_KIND_STATIC);
    pGrid->addWidget(pPercent, 5, 1);
    pGrid->addWidget(ThresholdLabel(pForm, "label_4", "Darkest", Qt::AlignRight), 5, 2);
    pGrid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0, 1, 3);

    auto* pApplyToAll = new QCheckBox(ThresholdText("Apply to all pages"), pForm);
    pApplyToAll->setObjectName("applyToAllCheckBox");
    RegisterDialogItem(pApplyToAll, CThresholdDlg::IDC_APPLY_TO_ALL, CONTROL_KIND_CHECK_BOX);
    pGrid->addWidget(pApplyToAll, 7, 0, 1, 3);

    auto* pButtons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, pForm);
    pButtons->setObjectName("buttonBox");
    // The Apply button serves as Preview because its role neither accepts nor rejects a button
    // box. The dialog therefore ends through OnPreview alone when it is clicked. With pForm as the
    // context object, the connection goes when the form does, but pDlg must live as long as the
    // form.
    QPushButton* pPreview = pButtons->button(QDialogButtonBox::Apply);
    pPreview->setText(ThresholdText("Preview"));
    QObject::connect(pPreview, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnPreview(); });
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 8, 0, 1, 3);
    return pDialog.release();
}

} // namespace

CThresholdDlg::CThresholdDlg(int nThreshold, CWnd* pParent) : CDialog(IDD, pParent), m_nThreshold(nThreshold)
{
    m_applyToAllBox.m_nKindTag = CONTROL_KIND_CHECK_BOX;
    // The form is made when the callback runs, so it takes the parent window and members as they
    // are then, not as they are here.
    RegisterDialogFactory(this, [this] { return BuildThresholdForm(this); });
    // The slider is a member and is also the receiver, so the connection cannot outlive the dialog
    // that the lambda points to.
    QObject::connect(&m_slider, &CSliderCtrl::sliderActionTriggered, &m_slider,
                     [this](UINT nSBCode, UINT nPos, CSliderCtrl* pSlider) { OnHScroll(nSBCode, nPos, pSlider); });
}

CThresholdDlg::~CThresholdDlg() = default;

int CThresholdDlg::Ask(int nProposed)
{
    if (!IsGuiThread())
        return nProposed;
    // Only the value shown is clamped. Ask(300) opens the slider at 255, yet Cancel still returns
    // 300.
    int nThreshold = std::clamp(nProposed, 0, MAX_THRESHOLD);
    RECT windowRect = {0, 0, 0, 0};
    for (;;) {
        // Each pass uses a new dialog object, so whatever has to survive a preview is carried in
        // nThreshold and windowRect. The members are set before DoModal because OnInitDialog reads
        // them.
        CThresholdDlg dialog(nThreshold);
        dialog.m_nShowApplyToAll = 0;
        dialog.m_windowRect = windowRect;
        const int nResult = dialog.DoModal();
        if (nResult == IDOK)
            return dialog.m_nThreshold;
        // Cancel also drops the levels tried in previews: with 100 proposed and 140 previewed, a
        // Cancel in the second dialog returns 100.
        if (nResult != ID_PREVIEW)
            return nProposed;
        nThreshold = dialog.m_nThreshold;
        windowRect = dialog.m_windowRect;
    }
}

// The level 128 gives 50.19 and so 50, and 254 gives 99. Within the slider's range, 100 appears at
// 255 alone.
int CThresholdDlg::PercentOf(int nThreshold)
{
    return static_cast<int>(nThreshold * 100.0 / MAX_THRESHOLD);
}

BOOL CThresholdDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A rectangle without width, as in the initial zeros, means there is no earlier placement, and
    // the window stays where it opened.
    if (m_windowRect.right != m_windowRect.left)
        MoveWindowRect(m_windowRect);
    if (m_nShowDescription == 0)
        m_description.ShowWindow(SW_HIDE);
    if (m_nShowApplyToAll == 0)
        m_applyToAllBox.ShowWindow(SW_HIDE);
    // The range comes before UpdateData, since a slider holds its position within its range.
    m_slider.SetRange(0, MAX_THRESHOLD);
    UpdateData(FALSE);
    // The label takes no part in the data exchange, so its first text has to be written here.
    ShowPercent(m_nThreshold);
    return TRUE;
}

void CThresholdDlg::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    if (pScrollBar != &m_slider)
        return;
    // The position argument carries a value only for the two thumb codes. For line, page and end
    // steps the slider itself is asked.
    const bool bThumb = nSBCode == SB_THUMBPOSITION || nSBCode == SB_THUMBTRACK;
    ShowPercent(bThumb ? static_cast<int>(nPos) : m_slider.GetPos());
}

void CThresholdDlg::OnPreview()
{
    // The controls are read while the window still exists, because Ask takes the level from the
    // member after DoModal returns. If the exchange fails, the dialog stays open.
    if (!UpdateData(TRUE))
        return;
    GetWindowRect(&m_windowRect);
    EndDialog(ID_PREVIEW);
}

void CThresholdDlg::ShowPercent(int nThreshold)
{
    SetDlgItemText(IDC_PERCENT, QString::asprintf("%d%%", PercentOf(nThreshold)).toUtf8().constData());
}

// Serves both directions: UpdateData(FALSE) fills the controls from the members and
// UpdateData(TRUE) reads them back. The controls are bound to their members before the values are
// exchanged.
void CThresholdDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SLIDER, m_slider);
    DDX_Control(pDX, IDC_DESCRIPTION, m_description);
    DDX_Control(pDX, IDC_APPLY_TO_ALL, m_applyToAllBox);
    DDX_Slider(pDX, IDC_SLIDER, m_nThreshold);
    DDX_Check(pDX, IDC_APPLY_TO_ALL, m_nApplyToAllPages);
}

} // namespace tv
