/*
 * Lets the user pick a part, page or measure by number and returns the choice in a tagGoToDialog.
 * The remembered kind is a file-wide variable that outlives the dialog and also serves as the
 * index into the minimum, maximum and value arrays; it equals the radio button's ID minus
 * IDC_PART. ShowRange, ShowValue and StoreValue all work on that kind, so a change of kind has to
 * store the old number before the variable moves on. m_nChosenKind holds the kind separately for
 * drawing the connector line.
 */
#include "UI/GotoDlg.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApp.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Score/Pagging/EditDialogHooks.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

using G = CGotoDlg;

// The kind the next dialog opens with, for the whole run.
int g_nGoToRememberedKind = tagGoToDialog::KIND_BAR;

QString GotoText(const char* pszText)
{
    return QCoreApplication::translate("CGotoDlg", pszText);
}

// Connects clicked and not toggled, so that CheckRadioButton calls made by the code do not lead
// back into OnKindClicked.
QRadioButton* AddGotoRadio(CGotoDlg* pDlg, QWidget* pParent, QButtonGroup* pGroup, const char* pszName,
                           const char* pszText, int nID)
{
    auto* pRadio = new QRadioButton(GotoText(pszText), pParent);
    pRadio->setObjectName(pszName);
    RegisterDialogItem(pRadio, nID, CONTROL_KIND_RADIO);
    pGroup->addButton(pRadio, nID);
    QObject::connect(pRadio, &QRadioButton::clicked, pParent, [pDlg, nID] { pDlg->OnKindClicked(nID); });
    return pRadio;
}

// The radio buttons take rows 0 to 2 in the order of their IDs, and the connector frame spans the
// same three rows. GetLineEnds relies on this layout to point at the right button.
TVQtDialog* BuildGotoForm(CGotoDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CGotoDlg");
    pDialog->setWindowTitle(GotoText("Go To ..."));
    pDialog->resize(362, 208);
    auto* pOuter = new QGridLayout(pForm);
    pOuter->setObjectName("gridLayout_2");

    auto* pLocation = new QGroupBox(GotoText("Location"), pForm);
    pLocation->setObjectName("static0");
    auto* pInner = new QGridLayout(pLocation);
    pInner->setObjectName("gridLayout");
    auto* pGroup = new QButtonGroup(pForm);
    pGroup->setObjectName("buttonGroup");
    pInner->addWidget(AddGotoRadio(pDlg, pLocation, pGroup, "radioButton1", "Score Part", G::IDC_PART), 0, 0);
    pInner->addWidget(AddGotoRadio(pDlg, pLocation, pGroup, "radioButton2", "Page", G::IDC_PAGE), 1, 0);
    pInner->addWidget(AddGotoRadio(pDlg, pLocation, pGroup, "radioButton3", "Measure", G::IDC_MEASURE), 2, 0);

    auto* pFrameColumn = new QVBoxLayout;
    pFrameColumn->setObjectName("verticalLayout");
    // The fixed gaps above and below pull the frame's edges inward, towards the middles of the
    // first and last radio buttons, where the line ends for kinds 0 and 2.
    pFrameColumn->addItem(new QSpacerItem(20, 15, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* pFrame = new TVQtPaintFrame(pLocation);
    pFrame->setObjectName("frame");
    pFrame->setFrameShape(QFrame::NoFrame);
    pFrame->setMinimumWidth(100);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setVerticalStretch(4);
    pFrame->setSizePolicy(policy);
    RegisterDialogItem(pFrame, G::IDC_CONNECTOR, CONTROL_KIND_STATIC);
    pFrameColumn->addWidget(pFrame);
    pFrameColumn->addItem(new QSpacerItem(20, 15, QSizePolicy::Minimum, QSizePolicy::Fixed));
    pInner->addLayout(pFrameColumn, 0, 1, 3, 1);

    // Only a first text; ShowRange replaces it while the dialog is being initialised.
    auto* pRange = new QLabel("1 ... 1", pLocation);
    pRange->setObjectName("label2");
    RegisterDialogItem(pRange, G::IDC_RANGE, CONTROL_KIND_STATIC);
    pInner->addWidget(pRange, 0, 3);
    auto* pNumberLabel = new QLabel(GotoText("number:"), pLocation);
    pNumberLabel->setObjectName("label1");
    RegisterDialogItem(pNumberLabel, G::IDC_NUMBER_LABEL, CONTROL_KIND_STATIC);
    pInner->addWidget(pNumberLabel, 1, 2);
    auto* pSpin = new TVQtSpinBox(pLocation);
    pSpin->setObjectName("scrollBar1");
    RegisterDialogItem(pSpin, G::IDC_NUMBER_SPIN, CONTROL_KIND_SPIN);
    RegisterDialogItem(pSpin->GetLineEdit(), G::IDC_NUMBER, CONTROL_KIND_EDIT);
    pInner->addWidget(pSpin, 1, 3);
    pOuter->addWidget(pLocation, 0, 0, 1, 2);

    auto* pNewView = new QCheckBox(GotoText("Open target in new view"), pForm);
    pNewView->setObjectName("checkBox1");
    RegisterDialogItem(pNewView, G::IDC_NEW_VIEW, CONTROL_KIND_CHECK_BOX);
    pOuter->addWidget(pNewView, 1, 0);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setOrientation(Qt::Vertical);
    pDialog->setButtonBox(pButtons);
    pOuter->addWidget(pButtons, 1, 1);
    return pDialog.release();
}

} // namespace

void CGoToCtrl::GetLineEnds(const CRect& rect, int nKind, CPoint& ptFrom, CPoint& ptTo)
{
    ptFrom = CPoint(rect.right, (rect.top + rect.bottom) / 2);
    // Halving after the multiplication gives top, middle and bottom. For a client rectangle from 0
    // to 100, kinds 0, 1 and 2 give 0, 50 and 100. This counts on rect.top being 0, as it is in
    // client coordinates.
    ptTo = CPoint(rect.left, ((rect.top + rect.bottom) * nKind) >> 1);
}

void CGoToCtrl::OnDraw(CDC* pDC)
{
    if (m_hWnd == nullptr)
        return;
    CRect rect;
    GetClientRect(&rect);
    CPoint ptFrom;
    CPoint ptTo;
    GetLineEnds(rect, m_dialog.GetChosenKind(), ptFrom, ptTo);
    pDC->MoveTo(ptFrom.x, ptFrom.y);
    pDC->LineTo(ptTo.x, ptTo.y);
}

CGotoDlg::CGotoDlg(CWnd* pParent) : CDialog(IDD, pParent), m_connector(*this)
{
    RegisterDialogFactory(this, [this] { return BuildGotoForm(this); });
}

CGotoDlg::~CGotoDlg() = default;

// On OK the numbers of all three kinds go back, not just that of the chosen one. On Cancel the
// target is left alone, but a kind clicked meanwhile stays remembered, because OnKindClicked has
// already stored it.
int CGotoDlg::Run(tagGoToDialog& target)
{
    CGotoDlg dlg;
    std::copy(std::begin(target.minimum), std::end(target.minimum), dlg.m_nMinimum);
    std::copy(std::begin(target.maximum), std::end(target.maximum), dlg.m_nMaximum);
    std::copy(std::begin(target.value), std::end(target.value), dlg.m_nValue);
    dlg.m_nNewView = target.bNewView ? 1 : 0;
    const int nResult = dlg.DoModal();
    if (nResult == IDOK) {
        std::copy(std::begin(dlg.m_nValue), std::end(dlg.m_nValue), target.value);
        target.kind = g_nGoToRememberedKind;
        target.bNewView = dlg.m_nNewView != 0 ? TRUE : FALSE;
    }
    return nResult;
}

int CGotoDlg::GetRememberedKind()
{
    return g_nGoToRememberedKind;
}

// The clamp keeps the array index within 0 to 2. If no radio button is checked,
// GetCheckedRadioButton gives 0, the difference is -1056, and the kind becomes 0.
void CGotoDlg::SetRememberedKind(int nKind)
{
    g_nGoToRememberedKind = std::clamp(nKind, 0, KIND_COUNT - 1);
}

// Binds the two controls only. The numbers travel through ShowValue and StoreValue instead,
// because one field serves three values.
void CGotoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CONNECTOR, m_connector);
    DDX_Control(pDX, IDC_NUMBER_SPIN, m_spin);
}

BOOL CGotoDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    if (auto* pFrame = dynamic_cast<TVQtPaintFrame*>(tv::GetDlgItem(m_hWnd, IDC_CONNECTOR)))
        pFrame->SetOwner(&m_connector);
    // A click on a status-bar pane (part 0x100, page 0x200) asks for its
    // kind once.
    if (CWinApp* pApp = AfxGetApp(); pApp != nullptr && (pApp->m_nAppFlags & APP_FLAGS_GOTO_PANES) != 0) {
        // The shift turns the pane flag into a kind: 0x100 gives 1 - 1 = 0 for part, and 0x200
        // gives 2 - 1 = 1 for page. Clearing the flags afterwards lets the next opening use the
        // remembered kind again.
        SetRememberedKind(static_cast<int>((pApp->m_nAppFlags & APP_FLAGS_GOTO_PANES) >> 8) - 1);
        pApp->m_nAppFlags &= ~APP_FLAGS_GOTO_PANES;
    }
    // A nonzero value coming in only permits a new view; the box still starts unticked. StoreValue
    // later overwrites the member with the state of the box.
    if (m_nNewView == 0)
        GetDlgItem(IDC_NEW_VIEW)->EnableWindow(FALSE);
    m_spin.SetBuddy(GetDlgItem(IDC_NUMBER));
    // Has to follow the pane flags above, which may have changed the remembered kind.
    m_nChosenKind = g_nGoToRememberedKind;
    CheckRadioButton(IDC_PART, IDC_MEASURE, IDC_PART + m_nChosenKind);
    ShowRange();
    ShowValue();
    return TRUE;
}

void CGotoDlg::ShowRange()
{
    const int k = g_nGoToRememberedKind;
    CString strRange;
    strRange.Format("%d ... %d", m_nMinimum[k], m_nMaximum[k]);
    SetDlgItemText(IDC_RANGE, strRange);
    m_spin.SetRange(m_nMinimum[k], m_nMaximum[k]);
}

void CGotoDlg::ShowValue()
{
    const int k = g_nGoToRememberedKind;
    SetDlgItemInt(IDC_NUMBER, static_cast<UINT>(m_nValue[k]), TRUE);
    m_spin.SetPos(m_nValue[k]);
}

// Numbers outside the range are pulled to its nearest end: with 1 to 40, a typed 75 becomes 40,
// and an empty field, read as 0, becomes 1. The inner max keeps the upper bound from falling below
// the lower one, which std::clamp does not allow; a range of 1 to 0 yields 1.
void CGotoDlg::StoreValue()
{
    const int k = g_nGoToRememberedKind;
    m_nValue[k] = std::clamp(GetDlgItemInt(IDC_NUMBER), m_nMinimum[k], std::max(m_nMinimum[k], m_nMaximum[k]));
    m_nNewView = IsDlgButtonChecked(IDC_NEW_VIEW) != 0 ? 1 : 0;
}

// The connector uses m_nChosenKind and can be redrawn at once, while the remembered kind must wait
// until StoreValue has run.
void CGotoDlg::OnKindClicked(int nID)
{
    CheckRadioButton(IDC_PART, IDC_MEASURE, nID);
    m_nChosenKind = nID - IDC_PART;
    m_connector.Invalidate();
    // The number typed belongs to the kind chosen before.
    StoreValue();
    // From here on the new kind is the index. Its range is set before its value, since measure 120
    // would not fit a spin control still limited to pages 1 to 4.
    SetRememberedKind(GetCheckedRadioButton(IDC_PART, IDC_MEASURE) - IDC_PART);
    ShowRange();
    ShowValue();
    m_spin.Invalidate();
}

// The kind is settled first so that the number is stored under the checked button. Both steps come
// before the base call, which closes the dialog.
void CGotoDlg::OnOK()
{
    SetRememberedKind(GetCheckedRadioButton(IDC_PART, IDC_MEASURE) - IDC_PART);
    StoreValue();
    CDialog::OnOK();
}

} // namespace tv
