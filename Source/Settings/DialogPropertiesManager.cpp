#include "Settings/DialogPropertiesManager.h"

#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Controls/StaticColor.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>

#include <memory>

namespace tv {

namespace {

constexpr const char* kHeaderStyle = "QLabel { background-color : rgb(0,0,168); color: rgb(255,255,255); "
                                     "border: 2px solid rgb(0,0,0); padding-top: 8px; padding-bottom: 8px; "
                                     "padding-left: 9px;}";

QRect ToQRect(const CRect& rect)
{
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

// A control id the dialog finds: bound with 1 or 2.
bool IsBoundId(UINT nId)
{
    return nId != 0 && nId != PROPERTY_UNBOUND_CONTROL;
}

template <class Widget>
Widget* PlaceWidget(QWidget* pPage, const CRect& rect, UINT nId)
{
    auto* pWidget = new Widget(pPage);
    pWidget->setGeometry(ToQRect(rect));
    if (IsBoundId(nId))
        RegisterDialogItem(pWidget, static_cast<int>(nId));
    return pWidget;
}

QLabel* PlaceLabel(QWidget* pPage, const CRect& rect, UINT nId, const CString& strText)
{
    QLabel* pLabel = PlaceWidget<QLabel>(pPage, rect, nId);
    pLabel->setText(strText.ToQString());
    return pLabel;
}

CString FirstText(const CPropertyControlDesc& desc)
{
    return desc.texts.empty() ? CString() : desc.texts.front();
}

// The widget of one declared control on its page; a radio button joins the
// item's group, so that the buttons of one property exclude each other.
void PlaceControl(QWidget* pPage, const CPropertyItem& item, const CPropertyControlDesc& desc,
                  QButtonGroup*& pRadioGroup)
{
    const UINT nId = desc.nControlId;
    switch (desc.nKind) {
    case PROPERTY_CONTROL_LABEL:
        if ((nId & PROPERTY_SECONDARY_CONTROL) != 0 && IsBoundId(nId) && item.GetType() == PROPERTY_TYPE_DWORD)
            PlaceWidget<TVQtStaticColor>(pPage, desc.rect, nId);
        else
            PlaceLabel(pPage, desc.rect, nId, FirstText(desc));
        break;
    case PROPERTY_CONTROL_BUTTON:
        PlaceWidget<QPushButton>(pPage, desc.rect, nId)->setText(FirstText(desc).ToQString());
        break;
    case PROPERTY_CONTROL_CHECK_BOX:
        PlaceWidget<QCheckBox>(pPage, desc.rect, nId)->setText(FirstText(desc).ToQString());
        break;
    case PROPERTY_CONTROL_RADIO: {
        auto* pButton = PlaceWidget<QRadioButton>(pPage, desc.rect, nId);
        pButton->setText(FirstText(desc).ToQString());
        if (pRadioGroup == nullptr)
            pRadioGroup = new QButtonGroup(pPage);
        pRadioGroup->addButton(pButton);
        break;
    }
    case PROPERTY_CONTROL_EDIT:
        PlaceWidget<QLineEdit>(pPage, desc.rect, nId);
        if (!desc.labelRect.IsRectEmpty())
            PlaceLabel(pPage, desc.labelRect, 0, FirstText(desc));
        break;
    case PROPERTY_CONTROL_SPIN:
        PlaceWidget<QSpinBox>(pPage, desc.rect, nId);
        break;
    case PROPERTY_CONTROL_SPIN_DOUBLE:
        PlaceWidget<QDoubleSpinBox>(pPage, desc.rect, nId);
        break;
    case PROPERTY_CONTROL_COMBO:
        PlaceWidget<QComboBox>(pPage, desc.rect, nId);
        break;
    case PROPERTY_CONTROL_SLIDER:
        PlaceWidget<QSlider>(pPage, desc.rect, nId)->setOrientation(Qt::Horizontal);
        if (desc.nOption == PROPERTY_SLIDER_WITH_LABEL && IsBoundId(nId))
            PlaceLabel(pPage, desc.labelRect, nId + 1, CString());
        break;
    default:
        break;
    }
}

// A page's groups as group boxes, with the controls of their items.
QWidget* BuildPage(const CPropertyPageNode& node)
{
    auto* pPage = new QWidget;
    for (const auto& [nKey, pGroup] : node.GetGroups()) {
        CString strTitle = pGroup->GetTitle();
        if (pGroup->GetTitleId() != 0)
            strTitle.LoadString(pGroup->GetTitleId());
        auto* pBox = new QGroupBox(strTitle.ToQString(), pPage);
        pBox->setGeometry(ToQRect(pGroup->GetRect()));
        pBox->lower();
        for (const auto& [nId, pItem] : pGroup->GetItems()) {
            QButtonGroup* pRadioGroup = nullptr;
            for (const CPropertyControlDesc& desc : pItem->GetControlDescs())
                PlaceControl(pPage, *pItem, desc, pRadioGroup);
        }
    }
    // Controls sit at their declared places: the page is as large as they
    // reach, with the same margin beyond.
    const QRect used = pPage->childrenRect();
    pPage->setMinimumSize(used.right() + used.left(), used.bottom() + used.top());
    return pPage;
}

TVQtDialog* BuildPropertiesForm(CDialogPropertiesManager* pDlg)
{
    QWidget* pParentWidget = GetDialogParentWidget(pDlg->m_pParentWnd);
    auto pDialog = std::make_unique<TVQtDialog>(pParentWidget, pDlg);
    pDialog->setObjectName("CPropertiesManagerDlg");
    pDialog->setWindowTitle(pDlg->m_strTitle.ToQString());
    pDialog->resize(860, 554);

    auto* pGrid = new QGridLayout(pDialog.get());
    auto* pList = new QListWidget(pDialog.get());
    pList->setObjectName("listWidget");
    pList->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    pGrid->addWidget(pList, 0, 0, 3, 1);
    auto* pHeader = new QLabel(pDialog.get());
    pHeader->setObjectName("label");
    pHeader->setStyleSheet(kHeaderStyle);
    pGrid->addWidget(pHeader, 0, 1);
    auto* pStack = new QStackedWidget(pDialog.get());
    pStack->setObjectName("stackedWidget");
    pGrid->addWidget(pStack, 1, 1);
    auto* pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog.get());
    pButtonBox->setObjectName("buttonBox");
    pGrid->addWidget(pButtonBox, 2, 1);
    pDialog->setButtonBox(pButtonBox);

    if (pDlg->m_pSet != nullptr) {
        std::map<UINT, QWidget*> pages;
        for (const auto& [nKey, pNode] : pDlg->m_pSet->GetPages())
            pages.emplace(pNode->GetNameId(), BuildPage(*pNode));
        pDlg->m_pSet->BuildPageList(pList, pStack, pages);
    }
    QObject::connect(pList, &QListWidget::currentRowChanged, pStack, [pList, pStack, pHeader](int nRow) {
        pStack->setCurrentIndex(nRow);
        pHeader->setText(nRow >= 0 ? pList->item(nRow)->text() : QString());
    });
    RegisterDialogItem(pList, CDialogPropertiesManager::IDC_PAGE_LIST);
    RegisterDialogItem(pHeader, CDialogPropertiesManager::IDC_PAGE_HEADER);
    return pDialog.release();
}

// The control as its class, or null when it is missing or of another.
template <class Control>
Control* DialogControl(CWnd* pDialog, int nId)
{
    return dynamic_cast<Control*>(pDialog->GetDlgItem(nId));
}

} // namespace

CDialogPropertiesManager::CDialogPropertiesManager(int nMode, int nInitialPage, CWnd* pParent)
    : CDialog(pParent)
    , m_nMode(nMode)
    , m_nInitialPage(nInitialPage)
{
    RegisterDialogFactory(this, [this] { return BuildPropertiesForm(this); });
}

CDialogPropertiesManager::~CDialogPropertiesManager() = default;

BOOL CDialogPropertiesManager::OnInitDialog()
{
    if (m_pSet != nullptr) {
        for (const auto& [nId, pItem] : m_pSet->GetItems())
            pItem->InitControls(this);
    }
    int nRow = 0;
    if (m_pSet != nullptr && m_nInitialPage > 0) {
        int nPosition = 0;
        for (const auto& [nKey, pNode] : m_pSet->GetPages()) {
            if (pNode->GetNameId() == static_cast<UINT>(m_nInitialPage))
                nRow = nPosition;
            ++nPosition;
        }
    }
    if (auto* pList = qobject_cast<QListWidget*>(::tv::GetDlgItem(m_hWnd, IDC_PAGE_LIST)))
        pList->setCurrentRow(pList->count() > 0 ? nRow : -1);
    if (m_pSet != nullptr)
        m_pSet->OfferSecondaryControls(this);
    return CDialog::OnInitDialog();
}

void CDialogPropertiesManager::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_pSet != nullptr) {
        m_pSet->ExchangeAll(true);
        m_pSet->SaveAll();
    }
    EndDialog(IDOK);
}

BOOL CDialogPropertiesManager::DestroyWindow()
{
    if (m_pSet != nullptr)
        m_pSet->ReleaseControls();
    return CDialog::DestroyWindow();
}

void CDialogPropertiesManager::OnSecondaryControl(const CPropertyItem& item, const CPropertyControlDesc& desc)
{
    const auto* pDword = dynamic_cast<const CPropertyItem_dword*>(&item);
    if (pDword == nullptr || desc.nKind != PROPERTY_CONTROL_LABEL)
        return;
    if (auto* pSwatch = DialogControl<CStaticColor>(this, static_cast<int>(desc.nControlId)))
        pSwatch->SetColor(static_cast<COLORREF>(pDword->m_working));
}

void CDialogPropertiesManager::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    if (m_pItems == nullptr)
        return;
    for (const auto& [nId, pItem] : *m_pItems)
        ExchangeItem(pDX, *pItem);
}

void CDialogPropertiesManager::ExchangeItem(CDataExchange* pDX, CPropertyItem& item)
{
    const int nId = static_cast<int>(item.GetId());
    const bool bSave = pDX->m_bSaveAndValidate != FALSE;
    // The working value in the form of its kind; null for other kinds.
    int* pInt = nullptr;
    if (auto* pBool = dynamic_cast<CPropertyItem_bool*>(&item))
        pInt = &pBool->m_working;
    else if (auto* pIntItem = dynamic_cast<CPropertyItem_int*>(&item))
        pInt = &pIntItem->m_working;
    auto* pDouble = dynamic_cast<CPropertyItem_double*>(&item);
    auto* pString = dynamic_cast<CPropertyItem_string*>(&item);

    switch (item.GetPrimaryKind()) {
    case PROPERTY_CONTROL_CHECK_BOX:
        if (pInt != nullptr)
            DDX_Check(pDX, nId, *pInt);
        break;
    case PROPERTY_CONTROL_RADIO:
        if (pInt != nullptr) {
            if (bSave)
                *pInt = item.GetRadioIndex();
            else
                item.SetRadioIndex(*pInt);
        }
        break;
    case PROPERTY_CONTROL_EDIT:
        if (pDouble != nullptr) {
            DDX_TextDouble(pDX, nId, pDouble->m_working);
        } else if (pString != nullptr) {
            DDX_Text(pDX, nId, pString->m_working);
        } else if (pInt != nullptr) {
            DDX_TextInt(pDX, nId, *pInt);
            auto* pSpin = DialogControl<CSpinButtonCtrl>(this, nId + 1);
            if (!bSave && pSpin != nullptr && pSpin->GetPos() != *pInt)
                pSpin->SetPos(*pInt);
        }
        break;
    case PROPERTY_CONTROL_SPIN:
        if (auto* pSpin = DialogControl<CSpinButtonCtrl>(this, nId); pSpin != nullptr && pInt != nullptr) {
            if (bSave)
                *pInt = pSpin->GetPos();
            else
                pSpin->SetPos(*pInt);
        }
        break;
    case PROPERTY_CONTROL_SPIN_DOUBLE:
        if (auto* pSpin = DialogControl<CDoubleSpinButtonCtrl>(this, nId); pSpin != nullptr && pDouble != nullptr) {
            if (bSave)
                pDouble->m_working = pSpin->GetPos();
            else
                pSpin->SetPos(pDouble->m_working);
        }
        break;
    case PROPERTY_CONTROL_COMBO:
        if (pInt != nullptr) {
            DDX_CBIndex(pDX, nId, *pInt);
        } else if (pString != nullptr) {
            auto* pCombo = DialogControl<CComboBox>(this, nId);
            if (bSave)
                DDX_CBString(pDX, nId, pString->m_working);
            else if (pCombo != nullptr)
                pCombo->SetCurSel(pCombo->FindStringExact(-1, pString->m_working));
        }
        break;
    case PROPERTY_CONTROL_SLIDER:
        if (pInt != nullptr) {
            DDX_Slider(pDX, nId, *pInt);
            if (bSave)
                break;
            for (const CPropertyControlDesc& desc : item.GetControlDescs()) {
                if (desc.nKind == PROPERTY_CONTROL_SLIDER && desc.nOption == PROPERTY_SLIDER_WITH_LABEL) {
                    CString strValue;
                    strValue.Format(FirstText(desc), *pInt);
                    SetDlgItemText(nId + 1, strValue);
                }
            }
        }
        break;
    default:
        break;
    }
}

} // namespace tv
