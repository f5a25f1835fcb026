/*
 * Builds a tabbed settings form at run time and moves values between its controls and the working
 * values of a property set. The constructor collects the factory's pages, the registered builder
 * lays out the form around them, and OnInitDialog binds the items, picks a page and loads the
 * controls through DoDataExchange. Handlers for buttons, spins, sliders and radio buttons then
 * change working values or dependent controls, and OK or Apply reads the controls back and hands
 * over to ApplyChanges. The set is borrowed, while the factory's pages belong to the dialog, so
 * teardown has to unbind the items and detach those pages before the form goes.
 */
#include "Settings/DialogPropertiesManager.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/ColorDialog.h"
#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Controls/StaticColor.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/FontDialog.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Settings/PropertyPageFactory.h"

#include <QButtonGroup>
#include <QCoreApplication>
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
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tv {

namespace {

constexpr const char* PROPERTIES_HEADER_STYLE = "QLabel { background-color : rgb(0,0,168); color: rgb(255,255,255); "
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

// The page becomes the Qt parent and so deletes the widget. Only a bound id is registered; a
// widget without one is placed and shown, but GetDlgItem has no id to find it by.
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

// Tolerates a descriptor without texts, so a caption left out of the declaration gives an empty
// string rather than a read past the end of an empty vector.
CString FirstText(const CPropertyControlDesc& desc)
{
    return desc.texts.empty() ? CString() : desc.texts.front();
}

// The widget of one declared control on its page; a radio button joins the
// item's group, so that the buttons of one property exclude each other, and
// a button runs the dialog's command of its property.
void PlaceControl(CDialogPropertiesManager* pDlg, QWidget* pPage, const CPropertyItem& item,
                  const CPropertyControlDesc& desc, QButtonGroup*& pRadioGroup)
{
    const UINT nId = desc.nControlId;
    switch (desc.nKind) {
    case PROPERTY_CONTROL_LABEL:
        // A colour swatch needs all three: the secondary flag, a bound id and a dword item.
        // OnSecondaryControl looks for the control as a CStaticColor, so a label placed as a plain
        // QLabel here takes no colour there.
        if ((nId & PROPERTY_SECONDARY_CONTROL) != 0 && IsBoundId(nId) && item.GetType() == PROPERTY_TYPE_DWORD)
            PlaceWidget<TVQtStaticColor>(pPage, desc.rect, nId);
        else
            PlaceLabel(pPage, desc.rect, nId, FirstText(desc));
        break;
    case PROPERTY_CONTROL_BUTTON: {
        auto* pButton = PlaceWidget<QPushButton>(pPage, desc.rect, nId);
        pButton->setText(FirstText(desc).ToQString());
        // The page is the context object, so the connection ends when the page is deleted. The
        // lambda holds a bare dialog pointer, which means the dialog has to outlive the page's
        // clicks.
        if (IsBoundId(nId))
            QObject::connect(pButton, &QPushButton::clicked, pPage, [pDlg, nId] { pDlg->OnControlCommand(nId); });
        break;
    }
    case PROPERTY_CONTROL_CHECK_BOX:
        PlaceWidget<QCheckBox>(pPage, desc.rect, nId)->setText(FirstText(desc).ToQString());
        break;
    case PROPERTY_CONTROL_RADIO: {
        auto* pButton = PlaceWidget<QRadioButton>(pPage, desc.rect, nId);
        pButton->setText(FirstText(desc).ToQString());
        // Qt makes radio buttons with the same parent exclude each other unless they are in a
        // group. All items of a page share the page as parent, so without a group per item,
        // checking a button of one property would clear another property's choice. The group is
        // made at the first radio button and reused for the rest of the item.
        if (pRadioGroup == nullptr)
            pRadioGroup = new QButtonGroup(pPage);
        pRadioGroup->addButton(pButton);
        break;
    }
    case PROPERTY_CONTROL_EDIT:
        PlaceWidget<QLineEdit>(pPage, desc.rect, nId);
        // An empty label rectangle means the edit has no caption. The caption is placed with id 0,
        // so it is not registered and cannot take an id that belongs to a property.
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
        // The value label takes the id one above the slider's, so a slider 60 has its label at 61.
        // UpdateSliderLabel relies on that offset. The label starts empty and gets its text when
        // the values are loaded.
        if (desc.nOption == PROPERTY_SLIDER_WITH_LABEL && IsBoundId(nId))
            PlaceLabel(pPage, desc.labelRect, nId + 1, CString());
        break;
    default:
        break;
    }
}

// A page's groups as group boxes, with the controls of their items.
QWidget* BuildPage(CDialogPropertiesManager* pDlg, const CPropertyPageNode& node)
{
    auto* pPage = new QWidget;
    for (const auto& [nKey, pGroup] : node.GetGroups()) {
        CString strTitle = pGroup->GetTitle();
        // A title id other than 0 takes precedence over the title text stored in the group.
        if (pGroup->GetTitleId() != 0)
            strTitle.LoadString(pGroup->GetTitleId());
        auto* pBox = new QGroupBox(strTitle.ToQString(), pPage);
        pBox->setGeometry(ToQRect(pGroup->GetRect()));
        // Boxes and controls are siblings on the page, not parent and child. A box created for a
        // later group would lie above the controls of earlier groups wherever they overlap, so
        // each box is sent to the bottom of the stacking order.
        pBox->lower();
        for (const auto& [nId, pItem] : pGroup->GetItems()) {
            // Starts at null again for each item, so that PlaceControl gives every property with
            // radio buttons a group of its own.
            QButtonGroup* pRadioGroup = nullptr;
            for (const CPropertyControlDesc& desc : pItem->GetControlDescs())
                PlaceControl(pDlg, pPage, *pItem, desc, pRadioGroup);
        }
    }
    // Controls sit at their declared places: the page is as large as they
    // reach, with the same margin beyond.
    const QRect used = pPage->childrenRect();
    // Children that span x from 10 to 409 give a minimum width of 419: the left margin of 10 is
    // added once more after the right edge.
    pPage->setMinimumSize(used.right() + used.left(), used.bottom() + used.top());
    return pPage;
}

// The frame: page list, header, page stack and the four buttons. The
// factory's pages for the listed names go into the stack; a listed page
// without one is laid out from the declarations.
TVQtDialog* BuildPropertiesForm(CDialogPropertiesManager* pDlg)
{
    QWidget* pParentWidget = GetDialogParentWidget(pDlg->m_pParentWnd);
    // Held by the unique_ptr until the final release(). The widgets below have the form as parent,
    // so they go with it if building stops early.
    auto pDialog = std::make_unique<TVQtDialog>(pParentWidget, pDlg);
    pDialog->setObjectName("CPropertiesManagerDlg");
    pDialog->setWindowTitle("Dialog");
    pDialog->resize(860, 554);

    auto* pGrid = new QGridLayout(pDialog.get());
    pGrid->setObjectName("gridLayout");
    auto* pList = new QListWidget(pDialog.get());
    pList->setObjectName("listWidget");
    pList->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The list fills column 0 over all three rows; header, page stack and button box share column
    // 1, one row each.
    pGrid->addWidget(pList, 0, 0, 3, 1);
    auto* pHeader = new QLabel("Page text", pDialog.get());
    pHeader->setObjectName("label");
    pHeader->setStyleSheet(PROPERTIES_HEADER_STYLE);
    pGrid->addWidget(pHeader, 0, 1);
    auto* pStack = new QStackedWidget(pDialog.get());
    // OnPageSelected finds the stack by this object name, so the two strings must stay equal.
    pStack->setObjectName("stackedWidget");
    pGrid->addWidget(pStack, 1, 1);
    auto* pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply |
                                                QDialogButtonBox::RestoreDefaults,
                                            pDialog.get());
    pButtonBox->setObjectName("buttonBox");
    pButtonBox->setCenterButtons(false);
    pButtonBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pGrid->addWidget(pButtonBox, 2, 1);
    // Apply and RestoreDefaults are connected further down. OK and Cancel are not connected here;
    // the form gets them with the button box.
    pDialog->setButtonBox(pButtonBox);

    // The set is read when the builder runs, not when it is registered, so m_pSet must be assigned
    // before the form is created. Without a set the frame comes up with an empty list.
    if (pDlg->m_pSet != nullptr) {
        std::map<UINT, QWidget*> pages;
        for (const auto& [nKey, pNode] : pDlg->m_pSet->GetPages()) {
            QWidget* pPage = pDlg->GetPage(pNode->GetNameId());
            pages.emplace(pNode->GetNameId(), pPage != nullptr ? pPage : BuildPage(pDlg, *pNode));
        }
        pDlg->m_pSet->BuildPageList(pList, pStack, pages);
    }
    // OnInitDialog and DoDataExchange look up the list and the header by these ids, which the form
    // has to register itself because the widgets are made in code.
    RegisterDialogItem(pList, CDialogPropertiesManager::IDC_PAGE_LIST);
    RegisterDialogItem(pHeader, CDialogPropertiesManager::IDC_PAGE_HEADER);
    // Connected after the list is filled, so rows added or made current by BuildPageList do not
    // call OnPageSelected. The form as context ends the connections when it is deleted.
    QObject::connect(pList, &QListWidget::currentRowChanged, pDialog.get(), [pDlg] { pDlg->OnPageSelected(); });
    QObject::connect(pButtonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, pDialog.get(),
                     [pDlg] { pDlg->OnApply(); });
    QObject::connect(pButtonBox->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, pDialog.get(),
                     [pDlg] { pDlg->OnRestoreDefaults(); });
    return pDialog.release();
}

// The control as its class, or null when it is missing or of another.
template <class Control>
Control* DialogControl(CWnd* pDialog, int nId)
{
    return dynamic_cast<Control*>(pDialog->GetDlgItem(nId));
}

// The descriptor of the item's control with that id, or null.
const CPropertyControlDesc* FindControlDesc(const CPropertyItem& item, UINT nId, int nKind)
{
    // Both id and kind have to match: a control with the right id but another kind is passed over,
    // and the caller gets null as if there were none.
    for (const CPropertyControlDesc& desc : item.GetControlDescs()) {
        if (desc.nControlId == nId && desc.nKind == nKind)
            return &desc;
    }
    return nullptr;
}

// The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the face name
// stays terminated. A negative lfHeight asks for a character height of 18 instead of a cell
// height.
LOGFONT PropertiesHeaderFont()
{
    LOGFONT font{};
    font.lfHeight = -18;
    font.lfWeight = 400;
    font.lfCharSet = 1;
    std::strncpy(font.lfFaceName, "Geneva", LF_FACESIZE - 1);
    return font;
}

// The list's current row: a click makes the row current before it selects
// it, so the selection would still name the page before.
int CurrentPageRow(const CListBox* pList)
{
    const auto* pWidget = pList != nullptr ? qobject_cast<const QListWidget*>(pList->m_hWnd) : nullptr;
    return pWidget != nullptr ? pWidget->currentRow() : -1;
}

// A COLORREF keeps red in its lowest byte and blue in its third, so 0x800000 is blue 128 with no
// red or green.
constexpr COLORREF PROPERTIES_HEADER_BACKGROUND = 0x800000;
constexpr COLORREF PROPERTIES_HEADER_TEXT = 0xFFFFFF;
constexpr int PROPERTIES_HEADER_TEXT_INDENT = 9;
// The file chooser of a path's browse button: every file.
constexpr int PROPERTIES_PATH_FILTER = 0x8001;
constexpr int PROPERTIES_PATH_SELECTED_FILTER = 0x8000;
constexpr double CENTIMETRES_PER_INCH = 2.54;
} // namespace

// CPropertiesManagerCtrl

IMPLEMENT_DYNAMIC(CPropertiesManagerCtrl, CStatic)

CPropertiesManagerCtrl::CPropertiesManagerCtrl() = default;

CPropertiesManagerCtrl::~CPropertiesManagerCtrl() = default;

// The text is read from the list at each paint, so a repaint is all it takes to follow a page
// change. CurrentPageRow gives -1 for a null list too, which is why m_pPageList can be used
// without a check once the row is 0 or more. The indent is added after filling and framing, so it
// moves only the text.
void CPropertiesManagerCtrl::OnDraw(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    pDC->FillSolidRect(&rect, PROPERTIES_HEADER_BACKGROUND);
    CBrush black(COLORREF{0});
    pDC->FrameRect(&rect, &black);
    CString strText;
    const int nRow = CurrentPageRow(m_pPageList);
    if (nRow >= 0)
        m_pPageList->GetText(nRow, strText);
    if (CFont* pFont = GetFont())
        pDC->SelectFont(pFont);
    pDC->SetTextColor(PROPERTIES_HEADER_TEXT);
    pDC->SetBkMode(TRANSPARENT);
    rect.left += PROPERTIES_HEADER_TEXT_INDENT;
    pDC->DrawTextString(strText, &rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SetQtEventHandled(TRUE);
}

// CDPMExceptionalBehavior

CDPMExceptionalBehavior::CDPMExceptionalBehavior(CDialogPropertiesManager* pDialog) : m_pDialog(pDialog)
{
}

CDPMExceptionalBehavior::~CDPMExceptionalBehavior() = default;

// The mode is the button's offset from the first id: with button 114 checked the result is 2.
// Buttons that do not exist are passed over.
int CDPMExceptionalBehavior::CheckedAutosaveMode() const
{
    int nMode = -1;
    for (int i = 0; i < CDialogPropertiesManager::AUTOSAVE_MODES; ++i) {
        auto* pButton = DialogControl<CButton>(m_pDialog, CDialogPropertiesManager::IDC_AUTOSAVE_FIRST_MODE + i);
        if (pButton != nullptr && pButton->GetCheck() != 0)
            nMode = i;
    }
    return nMode;
}

// Works by comparing the controls with the remembered state, so the caller must run Remember after
// it, not before; otherwise no change would be seen. The units step and the autosave step are
// independent, and either is skipped when its controls are missing.
void CDPMExceptionalBehavior::Update(bool bInitial)
{
    auto* pUnits = DialogControl<CComboBox>(m_pDialog, CDialogPropertiesManager::IDC_PAGE_UNITS);
    if (!bInitial && pUnits != nullptr && pUnits->GetCurSel() != m_nUnits &&
        m_pDialog->GetDlgItem(CDialogPropertiesManager::IDC_ZOOM_CALIBRATION) != nullptr) {
        const int nUnits = pUnits->GetCurSel();
        CString strLength;
        m_pDialog->GetDlgItemText(CDialogPropertiesManager::IDC_ZOOM_CALIBRATION, strLength);
        double dLength = std::atof(strLength.GetString());
        // Index 0 to 1 multiplies and 1 to 0 divides: "1.00" becomes "2.54", and back again
        // "1.00". Any other change of index only rewrites the number with two decimals. The
        // converted text stays in the control and reaches the working value at the next
        // UpdateData(TRUE).
        if (nUnits == 1 && m_nUnits == 0)
            dLength *= CENTIMETRES_PER_INCH;
        else if (nUnits == 0 && m_nUnits == 1)
            dLength /= CENTIMETRES_PER_INCH;
        strLength.Format("%.2lf", dLength);
        m_pDialog->SetDlgItemText(CDialogPropertiesManager::IDC_ZOOM_CALIBRATION, strLength);
    }

    const int nMode = CheckedAutosaveMode();
    // With no button checked the fields keep their state. At the start the comparison is skipped,
    // because the remembered mode 0 is then just the initial value and says nothing about how the
    // fields are enabled.
    if (nMode < 0 || (!bInitial && nMode == m_nAutosaveMode))
        return;
    // Mode 0 enables the minutes, mode 1 the actions, mode 2 both and mode 3 neither.
    const bool bMinutes = nMode == 0 || nMode == 2;
    const bool bActions = nMode == 1 || nMode == 2;
    for (const auto& [nId, bEnable] : {std::pair{CDialogPropertiesManager::IDC_AUTOSAVE_MINUTES, bMinutes},
                                       std::pair{CDialogPropertiesManager::IDC_AUTOSAVE_ACTIONS, bActions}}) {
        // Each field is a pair of ids, 116 with 117 and 118 with 119. The upper one is where
        // ExchangeItem looks for the spin control of an edit, so both halves are enabled or
        // disabled together.
        for (const int nControl : {nId, nId + 1}) {
            if (CWnd* pControl = m_pDialog->GetDlgItem(nControl))
                pControl->EnableWindow(bEnable ? TRUE : FALSE);
        }
    }
}

// A missing units box or an autosave group with nothing checked leaves the earlier value in place,
// so the next Update still compares with the last real choice.
void CDPMExceptionalBehavior::Remember()
{
    if (auto* pUnits = DialogControl<CComboBox>(m_pDialog, CDialogPropertiesManager::IDC_PAGE_UNITS))
        m_nUnits = pUnits->GetCurSel();
    if (const int nMode = CheckedAutosaveMode(); nMode >= 0)
        m_nAutosaveMode = nMode;
}

// CDialogPropertiesManager

CDialogPropertiesManager::CDialogPropertiesManager(int nMode, int nInitialPage, CWnd* pParent)
    : CDialog(pParent)
    , m_nMode(nMode)
    , m_nInitialPage(nInitialPage)
    , m_behavior(this)
{
    const LOGFONT font = PropertiesHeaderFont();
    m_headerFont.CreateFontIndirect(&font);
    // The builder is only registered here and runs later, when m_pSet has been filled in.
    RegisterDialogFactory(this, [this] { return BuildPropertiesForm(this); });
    // The makers run inside the constructor, while m_pSet, m_pItems and the title are still unset,
    // so a page must not read them while it is being made. A maker that returns null leaves no
    // entry, and a listed page of that id is then laid out by BuildPage.
    for (const auto& [nTitleId, maker] : CPropertyPageFactory::GetMakers()) {
        if (QWidget* pPage = maker(this))
            m_pages[nTitleId].reset(pPage);
    }
}

// Uses m_pSet, so the set must still exist when the dialog is destroyed. The items let go of their
// controls first, because clearing the map deletes the widgets of the factory's pages.
CDialogPropertiesManager::~CDialogPropertiesManager()
{
    if (m_pSet != nullptr)
        m_pSet->ReleaseControls();
    m_pages.clear();
}

QWidget* CDialogPropertiesManager::GetPage(UINT nTitleId) const
{
    const auto it = m_pages.find(nTitleId);
    return it != m_pages.end() ? it->second.get() : nullptr;
}

// Compares the nodes' name ids, since the key of the page map is not used as the title id. A
// factory page can exist without being listed, so GetPage alone does not answer this.
bool CDialogPropertiesManager::ListsPage(UINT nTitleId) const
{
    if (m_pSet == nullptr)
        return false;
    for (const auto& [nKey, pNode] : m_pSet->GetPages()) {
        if (pNode->GetNameId() == nTitleId)
            return true;
    }
    return false;
}

BOOL CDialogPropertiesManager::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    IPropertiesCommitHook* pHook = GetPropertiesCommitHook();
    // The language is not a property of the set: it comes from the commit hook and goes back to it
    // in ApplyChanges. Without a hook, or with an empty name, the page keeps the choice it has.
    if (auto* pLanguagePage = dynamic_cast<IPropertiesLanguagePage*>(GetPage(IDS_PAGE_USER_INTERFACE));
        pLanguagePage != nullptr && pHook != nullptr) {
        const CString strLanguage = pHook->GetLanguageName();
        if (!strLanguage.IsEmpty())
            pLanguagePage->SelectLanguageName(strLanguage);
    }
    SetWindowText(m_strTitle);
    m_pPageList = DialogControl<CListBox>(this, IDC_PAGE_LIST);
    m_header.m_pPageList = m_pPageList;
    m_header.SetFont(&m_headerFont, FALSE);
    if (m_pSet != nullptr) {
        // Binding comes before the UpdateData below, because ExchangeItem sets radio buttons
        // through the item itself and does not pass it the dialog.
        for (const auto& [nId, pItem] : m_pSet->GetItems())
            pItem->InitControls(this);
        ConnectSliderLabels();
    }
    if (m_pPageList != nullptr && m_pPageList->GetCount() > 0) {
        int nRow = 0;
        // The list is searched by text, so the string id is loaded and compared with each row. The
        // first equal row wins, and a page that is not listed falls back to row 0.
        if (m_nInitialPage > 0) {
            const CString strInitial = LoadStringResource(static_cast<UINT>(m_nInitialPage));
            for (int i = 0; i < m_pPageList->GetCount(); ++i) {
                CString strRow;
                m_pPageList->GetText(i, strRow);
                if (strRow == strInitial) {
                    nRow = i;
                    break;
                }
            }
        }
        m_pPageList->SetCurSel(nRow);
    }
    // Called directly because currentRowChanged is emitted only when the row changes; if the
    // wanted row was current already, the header and the stack would not be set.
    OnPageSelected();
    UpdateColourSwatches();
    UpdateData(FALSE);
    // The rules read the controls, so they run after UpdateData has loaded them. Remember then
    // stores this state as the base for the first change by the user.
    m_behavior.Update(true);
    m_behavior.Remember();
    return TRUE;
}

// Uses m_pSet without a check, so it may be called only when there is a set. An item takes part
// when the control with the item's own id is a slider declared with a value label.
void CDialogPropertiesManager::ConnectSliderLabels()
{
    for (const auto& [nId, pItem] : m_pSet->GetItems()) {
        const CPropertyControlDesc* pDesc = FindControlDesc(*pItem, nId, PROPERTY_CONTROL_SLIDER);
        auto* pSlider = DialogControl<CSliderCtrl>(this, static_cast<int>(nId));
        if (pDesc == nullptr || pDesc->nOption != PROPERTY_SLIDER_WITH_LABEL || pSlider == nullptr)
            continue;
        QObject::connect(pSlider, &CSliderCtrl::sliderActionTriggered, this,
                         [this](UINT nSBCode, UINT nPos, CSliderCtrl* pCtrl) { OnHScroll(nSBCode, nPos, pCtrl); });
    }
}

void CDialogPropertiesManager::OnPageSelected()
{
    // Does nothing until OnInitDialog has found the list, or when there is no window.
    if (m_pPageList == nullptr || m_hWnd == nullptr)
        return;
    const int nRow = CurrentPageRow(m_pPageList);
    CString strText;
    if (nRow >= 0)
        m_pPageList->GetText(nRow, strText);
    SetDlgItemText(IDC_PAGE_HEADER, strText);
    // The list row is used directly as the stack index, so the pages must be in the stack in the
    // same order as their names in the list.
    if (auto* pStack = m_hWnd->findChild<QStackedWidget*>("stackedWidget"))
        pStack->setCurrentIndex(nRow);
    Invalidate();
}

void CDialogPropertiesManager::ApplyChanges()
{
    if (m_pSet == nullptr)
        return;
    IPropertiesCommitHook* pHook = GetPropertiesCommitHook();
    // Only the program's preferences list the language choice; a document's
    // dialog leaves the language alone.
    auto* pLanguagePage = dynamic_cast<IPropertiesLanguagePage*>(GetPage(IDS_PAGE_USER_INTERFACE));
    if (pHook != nullptr && pLanguagePage != nullptr && ListsPage(IDS_PAGE_USER_INTERFACE)) {
        const CString strBefore = pHook->GetLanguageName();
        pHook->SetLanguageByName(pLanguagePage->GetSelectedLanguageName());
        // The name is read back from the hook and compared with the one before, so the message
        // appears only when the hook's language really changed, not whenever a language is
        // selected.
        if (pHook->GetLanguageName() != strBefore) {
            const QString strMessage = QCoreApplication::translate(
                "CDialogPropertiesManager", "The language change will take effect after restart.");
            AfxMessageBox(strMessage.toUtf8().constData(), MB_OK);
        }
    }
    // The order matters: working values become current first, then the set is stored, and the hook
    // runs last so that it sees the committed state.
    m_pSet->ExchangeAll(true);
    m_pSet->SaveAll();
    if (pHook != nullptr)
        pHook->OnPropertiesCommitted();
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->Invalidate(TRUE);
}

void CDialogPropertiesManager::OnOK()
{
    UpdateColourSwatches();
    if (!UpdateData(TRUE))
        return;
    ApplyChanges();
    EndDialog(IDOK);
}

void CDialogPropertiesManager::OnApply()
{
    UpdateColourSwatches();
    // As OK: a field that does not read commits nothing.
    if (!UpdateData(TRUE))
        return;
    ApplyChanges();
}

void CDialogPropertiesManager::OnRestoreDefaults()
{
    if (m_pSet == nullptr)
        return;
    // The reset comes first, so an id of a document's set that has no stored value keeps its
    // default when LoadAll then brings in the stored ones.
    m_pSet->ResetAllWorkingToDefault();
    // A document's defaults are the program's stored values of its ids.
    if (m_nMode == 1)
        m_pSet->LoadAll(true);
    UpdateColourSwatches();
    UpdateData(FALSE);
    Invalidate();
}

BOOL CDialogPropertiesManager::DestroyWindow()
{
    if (m_pSet != nullptr)
        m_pSet->ReleaseControls();
    // The pages outlive the form: the dialog deletes them.
    for (const auto& [nTitleId, pPage] : m_pages) {
        // A Qt parent deletes its children. A page left in the form would be deleted with it and
        // then a second time by its unique_ptr in m_pages.
        if (pPage->parent() != nullptr)
            pPage->setParent(nullptr);
    }
    return CDialog::DestroyWindow();
}

BOOL CDialogPropertiesManager::OnControlCommand(UINT nId)
{
    if (m_pSet == nullptr)
        return FALSE;
    // An exact id wins. Otherwise the id may be that of a companion control: with a path property
    // 40 and no property 41, button 41 finds item 40 and bOnePast is set.
    CPropertyItem* pItem = m_pSet->FindItem(nId);
    const bool bOnePast = pItem == nullptr;
    if (bOnePast)
        pItem = m_pSet->FindItem(nId - 1);
    if (pItem == nullptr) {
        SetQtEventHandled(FALSE);
        return FALSE;
    }
    if (!bOnePast && pItem->GetPrimaryKind() == PROPERTY_CONTROL_BUTTON) {
        if (auto* pFont = dynamic_cast<CPropertyItem_font*>(pItem)) {
            // The font dialog edits a copy, which is written back only on OK, so Cancel leaves the
            // working value as it was.
            LOGFONT font = pFont->m_working;
            CFontDialog dialog(&font, 1, nullptr, this);
            if (dialog.DoModal() == IDOK)
                pFont->m_working = font;
        } else if (auto* pColour = dynamic_cast<CPropertyItem_dword*>(pItem)) {
            CColorDialog dialog(static_cast<COLORREF>(pColour->m_working));
            if (dialog.DoModal() == IDOK)
                pColour->m_working = static_cast<int>(dialog.GetColor());
        } else if (auto* pCommand = dynamic_cast<CPropertyItem_command*>(pItem)) {
            // The controls are read before the action is triggered, so an action that looks at the
            // working values finds what the user has entered. With no action manager, or no action
            // of that id, nothing is triggered.
            UpdateColourSwatches();
            UpdateData(TRUE);
            const int nCommandId = static_cast<int>(pCommand->GetCommandId());
            TVQtActionManager* pActions = TVQtActionManager::FindInstance();
            if (TVQtAction* pAction = pActions != nullptr ? pActions->FindAction(nCommandId) : nullptr)
                pAction->trigger();
        }
    } else if (bOnePast && pItem->GetType() == PROPERTY_TYPE_FILEPATH &&
               pItem->GetPrimaryKind() == PROPERTY_CONTROL_EDIT) {
        // The cast to the file path item below is unchecked and rests on the GetType() test of
        // this branch. The new path goes into the working value first, and UpdateData(FALSE) then
        // shows it in the edit.
        const QString strPath =
            TVQtFileDialog::GetOpenFileName(PROPERTIES_PATH_FILTER, PROPERTIES_PATH_SELECTED_FILTER, QString());
        // A cancelled chooser keeps the path the field had.
        if (!strPath.isEmpty())
            static_cast<CPropertyItem_filepath*>(pItem)->m_working = CString(strPath);
        UpdateColourSwatches();
        UpdateData(FALSE);
    } else if (!bOnePast && pItem->GetPrimaryKind() == PROPERTY_CONTROL_COMBO) {
        SetQtEventHandled(FALSE);
    }
    UpdateColourSwatches();
    Invalidate();
    return TRUE;
}

// Position 5 with delta 10 in a range of 0 to 12 gives 12. The number is written as text into the
// buddy, and the command then runs for the id one below the spin control, that of the edit it
// belongs to.
void CDialogPropertiesManager::OnSpinDelta(UINT nId, int nPos, int nDelta)
{
    auto* pSpin = DialogControl<CSpinButtonCtrl>(this, static_cast<int>(nId));
    if (pSpin == nullptr)
        return;
    int nLower = 0;
    int nUpper = 0;
    pSpin->GetRange(&nLower, &nUpper);
    const int nValue = std::max(std::min(nPos + nDelta, nUpper), nLower);
    if (CWnd* pBuddy = pSpin->GetBuddy()) {
        CString strValue;
        strValue.Format("%d", nValue);
        pBuddy->SetWindowText(strValue);
    }
    OnControlCommand(nId - 1);
}

// Update has to see the old state and Remember then replaces it; the same pair ends
// OnControlClicked.
void CDialogPropertiesManager::OnBehaviourControlChanged()
{
    m_behavior.Update(false);
    m_behavior.Remember();
}

void CDialogPropertiesManager::OnControlClicked(UINT nId)
{
    OnControlCommand(nId);
    m_behavior.Update(false);
    m_behavior.Remember();
}

// The base class gets the message when there is no scroll bar or when its id is not that of a
// slider with a value label.
void CDialogPropertiesManager::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    if (pScrollBar == nullptr || !UpdateSliderLabel(static_cast<UINT>(pScrollBar->GetDlgCtrlID())))
        CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

// The first declared text is the format string for the position, so it must suit exactly one int:
// "%d %%" at position 75 shows "75 %". An empty format, or a missing slider or label, returns
// false and changes nothing.
bool CDialogPropertiesManager::UpdateSliderLabel(UINT nId)
{
    const CPropertyItem* pItem = m_pSet != nullptr ? m_pSet->FindItem(nId) : nullptr;
    const CPropertyControlDesc* pDesc =
        pItem != nullptr ? FindControlDesc(*pItem, nId, PROPERTY_CONTROL_SLIDER) : nullptr;
    if (pDesc == nullptr || pDesc->nOption != PROPERTY_SLIDER_WITH_LABEL || pDesc->texts.empty() ||
        pDesc->texts.front().IsEmpty())
        return false;
    auto* pSlider = DialogControl<CSliderCtrl>(this, static_cast<int>(nId));
    if (pSlider == nullptr || GetDlgItem(static_cast<int>(nId) + 1) == nullptr)
        return false;
    CString strValue;
    strValue.Format(pDesc->texts.front(), pSlider->GetPos());
    SetDlgItemText(static_cast<int>(nId) + 1, strValue);
    return true;
}

void CDialogPropertiesManager::UpdateColourSwatches()
{
    if (m_pSet != nullptr)
        m_pSet->OfferSecondaryControls(this);
}

// Labels of items that are not dword items are ignored, and so is a control that is not a
// CStaticColor. The colour is that of the working value, so a swatch shows a choice before it is
// committed.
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
    // The header is attached at the first exchange that finds its control; later exchanges see its
    // window handle and skip this. It happens even when there are no items.
    if (m_header.m_hWnd == nullptr && GetDlgItem(IDC_PAGE_HEADER) != nullptr)
        DDX_Control(pDX, IDC_PAGE_HEADER, m_header);
    if (m_pItems == nullptr)
        return;
    for (const auto& [nId, pItem] : *m_pItems)
        ExchangeItem(pDX, *pItem);
}

void CDialogPropertiesManager::ExchangeItem(CDataExchange* pDX, CPropertyItem& item)
{
    const int nId = static_cast<int>(item.GetId());
    // An item whose control is not in the form keeps its working value in both directions.
    if (GetDlgItem(nId) == nullptr)
        return;
    const bool bSave = pDX->m_bSaveAndValidate != FALSE;
    // The working value in the form of its kind; null for other kinds.
    int* pInt = nullptr;
    // Bool and int items both hold their working value as an int, so one pointer serves the check
    // box, radio, edit, spin, combo and slider cases. A kind and type that do not go together
    // match no branch below and are left alone.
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
            if (!bSave) {
                item.SetRadioIndex(*pInt);
            } else if (const int nIndex = item.GetRadioIndex(); nIndex < item.GetRadioCount()) {
                // With none checked (a value no button shows) the value stays.
                *pInt = nIndex;
            }
        }
        break;
    case PROPERTY_CONTROL_EDIT:
        if (pDouble != nullptr) {
            DDX_TextDouble(pDX, nId, pDouble->m_working);
        } else if (pString != nullptr) {
            DDX_Text(pDX, nId, pString->m_working);
        } else if (pInt != nullptr) {
            DDX_TextInt(pDX, nId, *pInt);
            // On loading, a spin control one id above the edit is brought to the same number, and
            // only if it differs. On saving, the text of the edit alone decides.
            auto* pSpin = DialogControl<CSpinButtonCtrl>(this, nId + 1);
            if (!bSave && pSpin != nullptr && pSpin->GetPos() != *pInt)
                pSpin->SetPos(*pInt);
        }
        break;
    case PROPERTY_CONTROL_SPIN:
        if (auto* pSpin = DialogControl<CSpinButtonCtrl>(this, nId); pSpin != nullptr && pInt != nullptr) {
            if (bSave) {
                *pInt = pSpin->GetPos();
            } else {
                // Loading is no user change: pages that couple boxes do not react.
                const QSignalBlocker blocker(pSpin->m_hWnd);
                pSpin->SetPos(*pInt);
            }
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
            if (bSave) {
                // With nothing selected the working string is kept instead of being replaced by an
                // empty one.
                if (pCombo != nullptr && pCombo->GetCurSel() >= 0)
                    DDX_CBString(pDX, nId, pString->m_working);
            } else if (pCombo != nullptr) {
                // A name the list lacks (a font not installed here) joins the
                // list, so that OK keeps it.
                int nIndex = pCombo->FindStringExact(-1, pString->m_working);
                if (nIndex < 0 && !pString->m_working.IsEmpty())
                    nIndex = pCombo->AddString(pString->m_working);
                // An empty name that the list lacks is not added; the index stays negative, so the
                // box shows no selection and a later save leaves the value alone.
                pCombo->SetCurSel(nIndex);
            }
        }
        break;
    case PROPERTY_CONTROL_SLIDER:
        if (pInt != nullptr) {
            DDX_Slider(pDX, nId, *pInt);
            // The label's text is not an exchanged value, so it has to be brought in line with the
            // slider here after each load.
            if (!bSave)
                UpdateSliderLabel(static_cast<UINT>(nId));
        }
        break;
    default:
        break;
    }
}

} // namespace tv
