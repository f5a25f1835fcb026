/*
 * Edits a document's page mode, paper, orientation and role layouts, together with the library of
 * layouts they are picked from. Run works on a copy of the caller's page list and writes it back
 * for OK and Apply. The mode decides which papers, orientations and role combos are offered; all
 * three choices then filter m_layouts into the layout list and the role combos, so refreshes
 * follow that order. Choices are turned into values by their text, as positions shift with the
 * mode. StoreAndSave gathers the controls into m_pageList and writes the library.
 */
#include "UI/DialogDocumentPageSetup.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Settings/PropertiesOwner.h"
#include "UI/PageTemplateSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>

namespace tv {

namespace {

using PageSetupDlg = CDialogDocumentPageSetup;

// Texts of the page modes 0 to 5, the papers 0 to 3 and the orientations.
constexpr std::array<UINT, 6> PAGE_MODE_TEXTS = {IDS_PAGE_MODE_FIRST,     IDS_PAGE_MODE_FIRST + 1,
                                                 IDS_PAGE_MODE_FIRST + 2, IDS_PAGE_MODE_FIRST + 3,
                                                 IDS_PAGE_MODE_FIRST + 4, IDS_PAGE_MODE_CENTRED};
// The position in the table is the paper value. FillPaperCombo offers the papers in another order,
// so a combo index must not be used as a paper value.
constexpr std::array<UINT, 4> PAPER_TEXTS = {IDS_PAGE_TYPE_LETTER, IDS_PAGE_TYPE_A4, IDS_PAGE_TYPE_LEGAL,
                                             IDS_PAGE_TYPE_CUSTOM};
constexpr std::array<UINT, 2> ORIENTATION_TEXTS = {IDS_PORTRAIT, IDS_LANDSCAPE};
// Captions of the available-layouts box by paper, in paper order.
constexpr std::array<UINT, 4> AVAILABLE_LAYOUTS_TEXTS = {IDS_AVAILABLE_LETTER_LAYOUTS, IDS_AVAILABLE_A4_LAYOUTS,
                                                         IDS_AVAILABLE_LEGAL_LAYOUTS, IDS_AVAILABLE_CUSTOM_LAYOUTS};

QString PageSetupText(const char* pszText)
{
    return QCoreApplication::translate("CDialogDocumentPageSetup", pszText);
}

CString PageSetupString(UINT nID)
{
    return LoadStringResource(nID);
}

// The value whose text is the given one; -1 when none.
template <size_t N>
int ValueOfText(const std::array<UINT, N>& texts, const CString& strText)
{
    // An empty text never matches, so a combo without a selection gives -1. If two texts were the
    // same, the lower value would win.
    for (size_t i = 0; i < N; ++i) {
        if (!strText.IsEmpty() && PageSetupString(texts[i]) == strText)
            return static_cast<int>(i);
    }
    return -1;
}

// A value outside the table, such as -1, gives an empty string, which the callers take as nothing
// to select.
template <size_t N>
CString TextOfValue(const std::array<UINT, N>& texts, int nValue)
{
    return nValue >= 0 && static_cast<size_t>(nValue) < N ? PageSetupString(texts[static_cast<size_t>(nValue)]) : CString();
}

// The ids registered by this helper and the next two are the ones that GetDlgItem, SetDlgItemText
// and the data exchange use later.
QGroupBox* AddPageSetupGroup(QWidget* pParent, const char* pszName, const char* pszTitle, int nID)
{
    auto* pGroup = new QGroupBox(PageSetupText(pszTitle), pParent);
    pGroup->setObjectName(pszName);
    RegisterDialogItem(pGroup, nID, CONTROL_KIND_GROUP_BOX);
    return pGroup;
}

QComboBox* AddPageSetupCombo(QWidget* pParent, QLayout* pLayout, const char* pszName, int nID)
{
    auto* pCombo = new QComboBox(pParent);
    pCombo->setObjectName(pszName);
    RegisterDialogItem(pCombo, nID, CONTROL_KIND_COMBO);
    pLayout->addWidget(pCombo);
    return pCombo;
}

QPushButton* AddPageSetupButton(QWidget* pParent, const char* pszName, const char* pszText, int nID)
{
    auto* pButton = new QPushButton(PageSetupText(pszText), pParent);
    pButton->setObjectName(pszName);
    // Keeps a focused button from taking the Enter key away from the button box.
    pButton->setAutoDefault(false);
    RegisterDialogItem(pButton, nID, CONTROL_KIND_BUTTON);
    return pButton;
}

// Several texts set here are replaced in OnInitDialog by string resources: the window title, most
// group captions and the role labels. The unique_ptr holds the form until it is complete, then the
// caller takes it over; the child widgets belong to the form through their Qt parents.
TVQtDialog* BuildPageSetupForm(CDialogDocumentPageSetup* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CDialogDocumentPageSetup");
    pDialog->setWindowTitle(PageSetupText("Document Page Setup"));
    pDialog->resize(588, 462);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");

    QGroupBox* pMode = AddPageSetupGroup(pForm, "groupBoxMargins", "Page Margins", PageSetupDlg::IDC_GROUP_MODE);
    auto* pModeLayout = new QVBoxLayout(pMode);
    QObject::connect(AddPageSetupCombo(pMode, pModeLayout, "comboBoxMargins", PageSetupDlg::IDC_MODE), &QComboBox::currentIndexChanged,
                     pDlg, [pDlg](int) { pDlg->OnSelchangeMargins(); });
    pGrid->addWidget(pMode, 0, 0);
    QGroupBox* pPaper = AddPageSetupGroup(pForm, "groupBoxTypes", "Page Types", PageSetupDlg::IDC_GROUP_PAPER);
    auto* pPaperLayout = new QVBoxLayout(pPaper);
    QObject::connect(AddPageSetupCombo(pPaper, pPaperLayout, "comboBoxTypes", PageSetupDlg::IDC_PAPER), &QComboBox::currentIndexChanged,
                     pDlg, [pDlg](int) { pDlg->OnSelchangePaper(); });
    pGrid->addWidget(pPaper, 1, 0);
    QGroupBox* pOrientation = AddPageSetupGroup(pForm, "groupBoxOrientation", "Page Orientation", PageSetupDlg::IDC_GROUP_ORIENTATION);
    auto* pOrientationLayout = new QVBoxLayout(pOrientation);
    // Orientation shares the handler of the paper combo, since either choice just changes the
    // filter on the library.
    QObject::connect(AddPageSetupCombo(pOrientation, pOrientationLayout, "comboBoxOrientation", PageSetupDlg::IDC_ORIENTATION),
                     &QComboBox::currentIndexChanged, pDlg, [pDlg](int) { pDlg->OnSelchangePaper(); });
    pGrid->addWidget(pOrientation, 2, 0);

    QGroupBox* pRoles = AddPageSetupGroup(pForm, "groupBoxLayoutsForDocument", "Page Layout", PageSetupDlg::IDC_GROUP_ROLES);
    auto* pRolesLayout = new QVBoxLayout(pRoles);
    struct RoleRow {
        const char* pszLabelName;
        const char* pszLabel;
        int nLabelId;
        const char* pszComboName;
        int nComboId;
    };
    // All four pairs are built, and UpdateControlStates shows those that the mode uses. The role
    // combos need no change handler, because StorePageSettings reads them when the dialog is
    // confirmed.
    for (const RoleRow& row : {RoleRow{"labelFront", "Front Page", PageSetupDlg::IDC_LABEL_FRONT, "comboBoxFront", PageSetupDlg::IDC_FRONT},
                               RoleRow{"labelLeft", "Left Page", PageSetupDlg::IDC_LABEL_LEFT, "comboBoxLeft", PageSetupDlg::IDC_LEFT},
                               RoleRow{"labelRight", "Right Page", PageSetupDlg::IDC_LABEL_RIGHT, "comboBoxRight", PageSetupDlg::IDC_RIGHT},
                               RoleRow{"labelCenter", "Center Page", PageSetupDlg::IDC_LABEL_ALL_PAGES, "comboBoxCenter", PageSetupDlg::IDC_ALL_PAGES}}) {
        auto* pLabel = new QLabel(PageSetupText(row.pszLabel), pRoles);
        pLabel->setObjectName(row.pszLabelName);
        RegisterDialogItem(pLabel, row.nLabelId, CONTROL_KIND_STATIC);
        pRolesLayout->addWidget(pLabel);
        AddPageSetupCombo(pRoles, pRolesLayout, row.pszComboName, row.nComboId);
    }
    pGrid->addWidget(pRoles, 3, 0);
    pGrid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);

    auto* pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, pForm);
    pButtonBox->setObjectName("buttonBox");
    pButtonBox->setCenterButtons(true);
    // Apply raises neither accepted nor rejected on a button box, so it needs a connection of its
    // own.
    QObject::connect(pButtonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, pDlg, [pDlg] { pDlg->OnApply(); });
    pDialog->setButtonBox(pButtonBox);
    pGrid->addWidget(pButtonBox, 5, 0);
    auto* pAllParts = new QCheckBox(PageSetupText("Set these settings in all score-parts"), pForm);
    pAllParts->setObjectName("checkBoxAllParts");
    RegisterDialogItem(pAllParts, PageSetupDlg::IDC_ALL_PARTS, CONTROL_KIND_CHECK_BOX);
    pGrid->addWidget(pAllParts, 7, 0);

    QGroupBox* pAvailable = AddPageSetupGroup(pForm, "groupBoxAvailableLayouts", "Available Letter (8.5 x 11in.) Layouts",
                                              PageSetupDlg::IDC_GROUP_AVAILABLE);
    auto* pAvailableGrid = new QGridLayout(pAvailable);
    auto* pList = new QListWidget(pAvailable);
    pList->setObjectName("listWidget");
    RegisterDialogItem(pList, PageSetupDlg::IDC_LAYOUT_LIST, CONTROL_KIND_LIST_BOX);
    // Whether Edit and Remove are allowed depends on the selected row, so it is decided again at
    // each selection.
    QObject::connect(pList, &QListWidget::itemSelectionChanged, pDlg, [pDlg] { pDlg->UpdateLayoutButtons(); });
    pAvailableGrid->addWidget(pList, 0, 0, 1, 5);
    QPushButton* pAdd = AddPageSetupButton(pAvailable, "btnAdd", "Add", PageSetupDlg::IDC_ADD);
    QPushButton* pEdit = AddPageSetupButton(pAvailable, "btnEdit", "Edit", PageSetupDlg::IDC_EDIT);
    QPushButton* pRemove = AddPageSetupButton(pAvailable, "btnRemove", "Remove", PageSetupDlg::IDC_REMOVE);
    QObject::connect(pAdd, &QPushButton::clicked, pDlg, [pDlg] { pDlg->OnAddLayout(); });
    QObject::connect(pEdit, &QPushButton::clicked, pDlg, [pDlg] { pDlg->OnEditLayout(); });
    QObject::connect(pRemove, &QPushButton::clicked, pDlg, [pDlg] { pDlg->OnRemoveLayout(); });
    pAvailableGrid->addWidget(pAdd, 1, 0);
    pAvailableGrid->addWidget(pEdit, 1, 1);
    pAvailableGrid->addWidget(pRemove, 1, 2);
    pGrid->addWidget(pAvailable, 0, 1, 5, 2);

    auto* pFollowUps = new QHBoxLayout;
    pFollowUps->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QPushButton* pFit = AddPageSetupButton(pForm, "btnFitToPage", "Fit to Page", 0);
    QPushButton* pFormat = AddPageSetupButton(pForm, "btnFormatScore", "Format Score", PageSetupDlg::ID_FORMAT_SCORE_BUTTON);
    QObject::connect(pFit, &QPushButton::clicked, pDlg, [pDlg] { pDlg->OnFitToPage(); });
    QObject::connect(pFormat, &QPushButton::clicked, pDlg, [pDlg] { pDlg->OnFormatScore(); });
    pFollowUps->addWidget(pFit);
    pFollowUps->addWidget(pFormat);
    pGrid->addLayout(pFollowUps, 5, 1, 1, 2);
    return pDialog.release();
}

} // namespace

CDialogDocumentPageSetup::CDialogDocumentPageSetup(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildPageSetupForm(this); });
}

CDialogDocumentPageSetup::~CDialogDocumentPageSetup() = default;

// Returns the dialog result. For a result other than OK or Apply, pageList and bAllParts stay as
// the caller passed them. The automatic way shows no modal dialog: it centres a document that has
// recognised pages and is still in the recognition mode, and returns IDCANCEL in any other case.
int CDialogDocumentPageSetup::Run(CScorePageList& pageList, int nPartCount, BOOL& bAllParts, BOOL bAutomatic)
{
    CDialogDocumentPageSetup dialog;
    dialog.m_pageList = pageList;
    dialog.m_nPartCount = nPartCount;
    int nResult = IDCANCEL;
    if (!bAutomatic) {
        nResult = static_cast<int>(dialog.DoModal());
    } else if (dialog.GetRecognizedPageState() == 2 && pageList.mode == PAGE_MODE_FROM_RECOGNITION &&
               dialog.CreateFromId(IDD)) {
        // The centring works through the combos, so the window has to exist. It was created
        // without a modal loop and is therefore destroyed here.
        nResult = dialog.ApplyCenterOnPage();
        dialog.DestroyWindow();
    }
    if (nResult == IDOK || nResult == RESULT_APPLY) {
        pageList = dialog.m_pageList;
        bAllParts = dialog.m_bAllParts != 0;
    }
    return nResult;
}

// 1 stands for a document without recognised pages, 2 for one with them; Run tests for 2.
int CDialogDocumentPageSetup::GetRecognizedPageState() const
{
    return m_pageList.pages.empty() ? 1 : 2;
}

void CDialogDocumentPageSetup::LoadPageLayouts()
{
    // The tv:: prefix is needed in these wrappers: without it the name would resolve to the member
    // itself.
    tv::LoadPageLayouts(m_layouts);
}

bool CDialogDocumentPageSetup::SavePageLayouts()
{
    // A failure is reported here and goes no further: StoreAndSave does not look at the result, so
    // the dialog still closes and hands over the page settings.
    if (tv::SavePageLayouts(m_layouts))
        return true;
    CString strMessage(PageSetupText("The page layouts could not be saved to \"%1\": the changes to the layouts are "
                                     "lost. The page settings are applied.")
                           .arg(GetPageLayoutsFilePath(false).ToQString()));
    MessageBox(strMessage, PageSetupString(IDS_DOCUMENT_PAGE_SETUP), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CDialogDocumentPageSetup::CreateDefaultPageLayouts()
{
    tv::CreateDefaultPageLayouts(m_layouts);
}

// The result points into m_layouts, and OnEditLayout changes the library through it. Do not keep
// it across an insertion or removal.
tagScorePage* CDialogDocumentPageSetup::FindLayout(const CString& strDescription)
{
    return FindPageLayout(m_layouts, strDescription);
}

// Apart from the check box, this just binds controls to their members. The choices in the combos
// are read by StorePageSettings.
void CDialogDocumentPageSetup::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MODE, m_comboMode);
    DDX_Control(pDX, IDC_PAPER, m_comboPaper);
    DDX_Control(pDX, IDC_ORIENTATION, m_comboOrientation);
    DDX_Control(pDX, IDC_ADD, m_btnAdd);
    DDX_Control(pDX, IDC_EDIT, m_btnEdit);
    DDX_Control(pDX, IDC_REMOVE, m_btnRemove);
    DDX_Control(pDX, IDC_FRONT, m_comboFront);
    DDX_Control(pDX, IDC_ALL_PAGES, m_comboAllPages);
    DDX_Control(pDX, IDC_LEFT, m_comboLeft);
    DDX_Control(pDX, IDC_RIGHT, m_comboRight);
    DDX_Control(pDX, IDC_LAYOUT_LIST, m_listLayouts);
    DDX_Check(pDX, IDC_ALL_PARTS, m_bAllParts);
}

BOOL CDialogDocumentPageSetup::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    SetWindowText(PageSetupString(IDS_DOCUMENT_PAGE_SETUP));
    // The option to set all parts makes sense from two parts on; with fewer it stays hidden.
    if (CWnd* pAllParts = GetDlgItem(IDC_ALL_PARTS))
        pAllParts->ShowWindow(m_nPartCount >= 2 ? SW_SHOW : SW_HIDE);
    const std::pair<int, UINT> captions[] = {
        {IDC_GROUP_MODE, IDS_PAGE_MARGINS},  {IDC_GROUP_PAPER, IDS_PAGE_TYPES},   {IDC_GROUP_AVAILABLE, IDS_AVAILABLE_PAGE_LAYOUTS},
        {IDC_GROUP_ROLES, IDS_PAGE_LAYOUT},  {IDC_LABEL_FRONT, IDS_FRONT_PAGE},   {IDC_LABEL_ALL_PAGES, IDS_PAGE_ALIGNMENT},
        {IDC_LABEL_LEFT, IDS_LEFT_PAGE},     {IDC_LABEL_RIGHT, IDS_RIGHT_PAGE}};
    for (const auto& [nID, nText] : captions)
        SetDlgItemText(nID, PageSetupString(nText));
    // The order matters: the layout lists are filtered by the selected paper and orientation, so
    // the combos come first, then the library, then the lists. The document's own layouts can be
    // selected once the lists hold them.
    InitPageCombos();
    LoadPageLayouts();
    FillLayoutLists();
    SelectCurrentLayouts();
    UpdateLayoutButtons();
    return TRUE;
}

CString CDialogDocumentPageSetup::SelectedText(const CComboBox& combo)
{
    CString strText;
    if (const int nSel = combo.GetCurSel(); nSel >= 0)
        combo.GetLBText(nSel, strText);
    return strText;
}

void CDialogDocumentPageSetup::InitPageCombos()
{
    m_comboMode.ResetContent();
    // The recognition mode and the centred mode need recognised pages. They come first, followed
    // by a separator line that OnSelchangeMargins does not let stay selected.
    if (!m_pageList.pages.empty()) {
        for (const UINT nText : {PAGE_MODE_TEXTS[0], PAGE_MODE_TEXTS[5], IDS_CUSTOM_LAYOUTS_SEPARATOR})
            m_comboMode.AddString(PageSetupString(nText));
    }
    for (int nMode = PAGE_MODE_LOOSE_LEAF; nMode <= PAGE_MODE_FACING_HEADER; ++nMode)
        m_comboMode.AddString(TextOfValue(PAGE_MODE_TEXTS, nMode));
    const CString strMode = TextOfValue(PAGE_MODE_TEXTS, m_pageList.mode);
    // A mode that is not offered, such as the recognition mode in a document without pages, leaves
    // the combo without a selection.
    m_comboMode.SetCurSel(strMode.IsEmpty() ? -1 : m_comboMode.FindStringExact(-1, strMode));
    FillPaperCombo();
    FillOrientationCombo();
    SelectPaper(m_pageList.paperKind);
    SelectOrientation(m_pageList.orientation);
    UpdateControlStates();
}

// The papers depend on the selected mode: none for the recognition mode, three for the fitted
// mode, and the custom paper as a fourth for the others. Without a selected mode all four are
// offered.
void CDialogDocumentPageSetup::FillPaperCombo()
{
    m_comboPaper.ResetContent();
    const CString strMode = SelectedText(m_comboMode);
    if (strMode != TextOfValue(PAGE_MODE_TEXTS, PAGE_MODE_FROM_RECOGNITION)) {
        for (const int nPaper : {PAPER_A4, PAPER_LETTER, PAPER_LEGAL})
            m_comboPaper.AddString(TextOfValue(PAPER_TEXTS, nPaper));
        if (strMode != TextOfValue(PAGE_MODE_TEXTS, PAGE_MODE_FITTED))
            m_comboPaper.AddString(TextOfValue(PAPER_TEXTS, PAPER_CUSTOM));
    }
    // The default goes into the dialog's copy of the page list, so it reaches the document only if
    // the dialog is confirmed.
    if (m_pageList.paperKind == PAPER_NOT_SET)
        m_pageList.paperKind = GetSettingInt(PROPERTY_DEFAULT_PAPER);
    SelectPaper(m_pageList.paperKind);
}

// Unlike FillPaperCombo, this leaves the combo without a selection, and the caller follows it with
// SelectOrientation.
void CDialogDocumentPageSetup::FillOrientationCombo()
{
    m_comboOrientation.ResetContent();
    if (SelectedText(m_comboMode) != TextOfValue(PAGE_MODE_TEXTS, PAGE_MODE_FROM_RECOGNITION)) {
        for (const int nOrientation : {ORIENTATION_PORTRAIT, ORIENTATION_LANDSCAPE})
            m_comboOrientation.AddString(TextOfValue(ORIENTATION_TEXTS, nOrientation));
    }
    // A QComboBox selects the first item added to it by itself, which would pass for a choice.
    m_comboOrientation.SetCurSel(-1);
    if (m_pageList.orientation == ORIENTATION_NOT_SET)
        m_pageList.orientation = GetSettingInt(PROPERTY_DEFAULT_ORIENTATION);
}

void CDialogDocumentPageSetup::SelectPaper(int nPaper)
{
    const CString strPaper = TextOfValue(PAPER_TEXTS, nPaper);
    const int nIndex = strPaper.IsEmpty() ? -1 : m_comboPaper.FindStringExact(-1, strPaper);
    // A value without a text, or one the combo does not offer, selects nothing.
    m_comboPaper.SetCurSel(nIndex >= 0 ? nIndex : -1);
}

// Unlike SelectPaper, this keeps the current selection when the value is not offered.
void CDialogDocumentPageSetup::SelectOrientation(int nOrientation)
{
    const CString strOrientation = TextOfValue(ORIENTATION_TEXTS, nOrientation);
    const int nIndex = strOrientation.IsEmpty() ? -1 : m_comboOrientation.FindStringExact(-1, strOrientation);
    if (nIndex >= 0)
        m_comboOrientation.SetCurSel(nIndex);
}

// Role combos by mode: loose leaf shows all pages, facing shows left and right, and the header
// variant of either adds the front page. The recognition and fitted modes show none.
// StorePageSettings relies on this, as it skips hidden role combos.
void CDialogDocumentPageSetup::UpdateControlStates()
{
    const auto enable = [this](int nID, BOOL bEnable) {
        if (CWnd* pWnd = GetDlgItem(nID))
            pWnd->EnableWindow(bEnable);
    };
    const auto show = [this](std::initializer_list<int> ids, BOOL bShow) {
        for (const int nID : ids) {
            if (CWnd* pWnd = GetDlgItem(nID))
                pWnd->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
        }
    };
    // Everything is enabled first, and the mode then switches off what it does not use, so nothing
    // stays disabled from the mode before. This also enables Edit and Remove, which is why
    // OnSelchangeMargins calls UpdateLayoutButtons afterwards.
    for (const int nID : {IDC_PAPER, IDC_ORIENTATION, IDC_GROUP_PAPER, IDC_GROUP_ORIENTATION, IDC_GROUP_AVAILABLE,
                          IDC_GROUP_ROLES, IDC_LAYOUT_LIST, IDC_ADD, IDC_EDIT, IDC_REMOVE})
        enable(nID, TRUE);
    const int nMode = ValueOfText(PAGE_MODE_TEXTS, SelectedText(m_comboMode));
    // Without a known mode, the role combos keep their visibility and all the controls above stay
    // enabled.
    if (nMode < 0)
        return;
    const bool bFront = nMode == PAGE_MODE_LOOSE_LEAF_HEADER || nMode == PAGE_MODE_FACING_HEADER;
    const bool bAllPages = nMode == PAGE_MODE_LOOSE_LEAF || nMode == PAGE_MODE_LOOSE_LEAF_HEADER;
    const bool bFacing = nMode == PAGE_MODE_FACING || nMode == PAGE_MODE_FACING_HEADER;
    show({IDC_FRONT, IDC_LABEL_FRONT}, bFront);
    show({IDC_ALL_PAGES, IDC_LABEL_ALL_PAGES}, bAllPages);
    show({IDC_LEFT, IDC_LABEL_LEFT, IDC_RIGHT, IDC_LABEL_RIGHT}, bFacing);
    if (nMode == PAGE_MODE_FROM_RECOGNITION) {
        for (const int nID : {IDC_PAPER, IDC_ORIENTATION, IDC_GROUP_PAPER, IDC_GROUP_ORIENTATION})
            enable(nID, FALSE);
    }
    // The fitted mode still has a paper and an orientation to choose, but takes no layout from the
    // library.
    if (nMode == PAGE_MODE_FROM_RECOGNITION || nMode == PAGE_MODE_FITTED) {
        for (const int nID : {IDC_GROUP_AVAILABLE, IDC_GROUP_ROLES, IDC_LAYOUT_LIST, IDC_ADD, IDC_EDIT, IDC_REMOVE})
            enable(nID, FALSE);
    }
}

// Lists the layouts of the selected paper and orientation in library order. The list box and the
// four role combos get the same texts in the same order, so a row means the same layout in each of
// them.
void CDialogDocumentPageSetup::FillLayoutLists()
{
    m_listLayouts.ResetContent();
    CComboBox* const roles[] = {&m_comboFront, &m_comboAllPages, &m_comboLeft, &m_comboRight};
    for (CComboBox* pCombo : roles)
        pCombo->ResetContent();
    const int nMode = ValueOfText(PAGE_MODE_TEXTS, SelectedText(m_comboMode));
    const int nPaper = ValueOfText(PAPER_TEXTS, SelectedText(m_comboPaper));
    const int nOrientation = ValueOfText(ORIENTATION_TEXTS, SelectedText(m_comboOrientation));
    // The lists stay empty here. For the recognition and fitted modes this also keeps Edit and
    // Remove disabled, since no row can be selected.
    if (m_comboMode.GetCurSel() < 0 || nPaper < 0 || nOrientation < 0 || nMode == PAGE_MODE_FROM_RECOGNITION
        || nMode == PAGE_MODE_FITTED)
        return;
    // nPaper is a valid index: it comes from PAPER_TEXTS, which is as long as this table, and
    // negative values have returned above.
    SetDlgItemText(IDC_GROUP_AVAILABLE, PageSetupString(AVAILABLE_LAYOUTS_TEXTS[static_cast<size_t>(nPaper)]));
    for (const tagScorePage& page : m_layouts) {
        if (page.paperKind != nPaper || page.orientation != nOrientation)
            continue;
        // The description doubles as the key by which FindLayout gets back from a row to its
        // record.
        const CString strDescription = page.GetDescription();
        m_listLayouts.AddString(strDescription);
        for (CComboBox* pCombo : roles)
            pCombo->AddString(strDescription);
    }
    // Front, all pages, left and right take the first four by position.
    for (int i = 0; i < 4; ++i) {
        CComboBox* pCombo = roles[i];
        // With two layouts, front takes 0, all pages 1, and left and right fall back to 0. With
        // none, nothing is selected.
        pCombo->SetCurSel(pCombo->GetCount() == 0 ? -1 : pCombo->GetCount() > i ? i : 0);
    }
}

void CDialogDocumentPageSetup::SelectCurrentLayouts()
{
    if (m_pageList.mode >= PAGE_MODE_FROM_RECOGNITION && m_pageList.mode <= PAGE_MODE_FACING_HEADER) {
        const int nIndex = m_comboMode.FindStringExact(-1, TextOfValue(PAGE_MODE_TEXTS, m_pageList.mode));
        if (nIndex >= 0)
            m_comboMode.SetCurSel(nIndex);
    }
    // Both handlers are called directly, so that papers, orientations and lists match the mode
    // before the roles are selected.
    OnSelchangeMargins();
    OnSelchangePaper();
    const std::pair<CComboBox*, int> slots[] = {
        {&m_comboAllPages, PAGE_ROLE_REGULAR}, {&m_comboFront, PAGE_ROLE_HEADER},
        {&m_comboLeft, PAGE_ROLE_LEFT},        {&m_comboRight, PAGE_ROLE_RIGHT}};
    // This comes after the handlers, because filling the lists sets the roles by position. A role
    // whose layout is not in the list keeps that selection.
    for (const auto& [pCombo, nSlot] : slots) {
        const int nIndex = pCombo->FindStringExact(-1, m_pageList.GetDefault(nSlot).GetDescription());
        if (nIndex >= 0)
            pCombo->SetCurSel(nIndex);
    }
}

void CDialogDocumentPageSetup::OnSelchangeMargins()
{
    // The separator is not a mode. It is offered only together with the recognition mode, which is
    // item 0.
    if (SelectedText(m_comboMode) == PageSetupString(IDS_CUSTOM_LAYOUTS_SEPARATOR))
        m_comboMode.SetCurSel(0);
    // Refilling drops the selections, so paper and orientation are set again from m_pageList. The
    // layout lists come after that, since they are filtered by both.
    FillPaperCombo();
    FillOrientationCombo();
    SelectPaper(m_pageList.paperKind);
    SelectOrientation(m_pageList.orientation);
    UpdateControlStates();
    FillLayoutLists();
    UpdateLayoutButtons();
}

void CDialogDocumentPageSetup::OnSelchangePaper()
{
    FillLayoutLists();
    UpdateLayoutButtons();
}

void CDialogDocumentPageSetup::UpdateLayoutButtons()
{
    const int nRow = m_listLayouts.GetCurSel();
    // For papers other than custom, rows 0 to 3 can be neither edited nor removed: with A4, row 3
    // is locked and row 4 is not. With the custom paper row 0 is open too. The rule goes by row
    // and so depends on the library order that FillLayoutLists keeps.
    const BOOL bEditable = nRow >= 0
                           && (nRow > 3 || ValueOfText(PAPER_TEXTS, SelectedText(m_comboPaper)) == PAPER_CUSTOM);
    m_btnEdit.EnableWindow(bEditable);
    m_btnRemove.EnableWindow(bEditable);
}

// Moves the filter to the paper and orientation of this layout, so that the next FillLayoutLists
// shows it.
void CDialogDocumentPageSetup::SelectLayoutPaper(const tagScorePage& page)
{
    SelectPaper(page.paperKind);
    SelectOrientation(page.orientation);
}

void CDialogDocumentPageSetup::OnAddLayout()
{
    // Checked before the editor opens, so that nobody fills in a layout that cannot be kept.
    if (m_layouts.size() >= static_cast<size_t>(PAGE_LAYOUTS_MAX)) {
        CString strMessage(PageSetupText("The library holds %1 page layouts, as many as it can keep. Remove a layout "
                                         "before adding another.")
                               .arg(PAGE_LAYOUTS_MAX));
        MessageBox(strMessage, PageSetupString(IDS_DOCUMENT_PAGE_SETUP), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CPageTemplateSettings editor(this);
    // The editor starts with the current filter. ValueOfText gives -1 for a missing selection,
    // which is replaced by the value for not set.
    editor.m_record.paperKind = ValueOfText(PAPER_TEXTS, SelectedText(m_comboPaper));
    if (editor.m_record.paperKind < 0)
        editor.m_record.paperKind = PAPER_NOT_SET;
    editor.m_record.orientation = ValueOfText(ORIENTATION_TEXTS, SelectedText(m_comboOrientation));
    if (editor.m_record.orientation < 0)
        editor.m_record.orientation = ORIENTATION_NOT_SET;
    editor.SetPaperSize();
    editor.m_record.name = PageSetupString(IDS_NEW_LAYOUT).ToStdString();
    if (editor.DoModal() == IDOK) {
        // The editor holds the name apart from the record, so it is copied over before the record
        // is stored.
        editor.m_record.name = editor.m_strName.ToStdString();
        m_layouts.push_back(editor.m_record);
        // The paper or orientation may have been changed in the editor, and the filter follows it.
        SelectLayoutPaper(editor.m_record);
    }
    FillLayoutLists();
    UpdateLayoutButtons();
}

void CDialogDocumentPageSetup::OnEditLayout()
{
    const int nRow = m_listLayouts.GetCurSel();
    if (nRow < 0)
        return;
    CString strRow;
    m_listLayouts.GetText(nRow, strRow);
    // The row is traced back by its description and not by its number, because the list shows just
    // a part of m_layouts.
    tagScorePage* pLayout = FindLayout(strRow);
    if (pLayout == nullptr)
        return;
    CPageTemplateSettings editor(this);
    // The editor gets a copy, so Cancel leaves the library record untouched.
    editor.m_record = *pLayout;
    if (editor.DoModal() == IDOK) {
        editor.m_record.name = editor.m_strName.ToStdString();
        *pLayout = editor.m_record;
    }
    // This runs after Cancel as well, with the unchanged record.
    SelectLayoutPaper(*pLayout);
    FillLayoutLists();
    UpdateLayoutButtons();
}

void CDialogDocumentPageSetup::OnRemoveLayout()
{
    const int nRow = m_listLayouts.GetCurSel();
    if (nRow < 0)
        return;
    CString strRow;
    m_listLayouts.GetText(nRow, strRow);
    const tagScorePage* pLayout = FindLayout(strRow);
    if (pLayout == nullptr)
        return;
    CString strQuestion;
    strQuestion.Format(PageSetupString(IDS_REMOVE_LAYOUT_QUESTION).GetString(), strRow.GetString());
    if (MessageBox(strQuestion, PageSetupString(IDS_DOCUMENT_PAGE_SETUP), MB_OKCANCEL) == IDOK) {
        // A copy is needed, because pLayout points into the container that erase_if is
        // rearranging. Every record equal to it goes, so identical duplicates disappear together.
        const tagScorePage removed = *pLayout;
        std::erase_if(m_layouts, [&removed](const tagScorePage& page) { return page == removed; });
    }
    FillLayoutLists();
    UpdateLayoutButtons();
}

// Copies the choices into m_pageList, the role layouts first. It stops with false at the first
// role whose layout cannot be found; roles before it are then stored, while mode, paper and
// orientation are not.
bool CDialogDocumentPageSetup::StorePageSettings()
{
    const std::pair<CComboBox*, int> slots[] = {
        {&m_comboAllPages, PAGE_ROLE_REGULAR}, {&m_comboFront, PAGE_ROLE_HEADER},
        {&m_comboLeft, PAGE_ROLE_LEFT},        {&m_comboRight, PAGE_ROLE_RIGHT}};
    for (const auto& [pCombo, nSlot] : slots) {
        // isVisibleTo asks whether the combo would show if the dialog did, so it also works while
        // the dialog itself is not on screen. Roles that the mode hides keep their stored layouts.
        if (pCombo->m_hWnd == nullptr || !pCombo->m_hWnd->isVisibleTo(m_hWnd) || pCombo->GetCurSel() < 0)
            continue;
        const tagScorePage* pLayout = FindLayout(SelectedText(*pCombo));
        if (pLayout == nullptr)
            return false;
        m_pageList.SetDefault(nSlot, *pLayout);
    }
    // A combo without a selection gives -1 and leaves the stored value alone. That is how paper
    // and orientation are kept in the recognition mode, where both combos are empty.
    if (const int nMode = ValueOfText(PAGE_MODE_TEXTS, SelectedText(m_comboMode)); nMode >= 0)
        m_pageList.mode = nMode;
    if (const int nPaper = ValueOfText(PAPER_TEXTS, SelectedText(m_comboPaper)); nPaper >= 0)
        m_pageList.paperKind = nPaper;
    if (const int nOrientation = ValueOfText(ORIENTATION_TEXTS, SelectedText(m_comboOrientation)); nOrientation >= 0)
        m_pageList.orientation = nOrientation;
    return true;
}

void CDialogDocumentPageSetup::StoreAndSave()
{
    // The choices are traced through m_layouts by their descriptions, and the library is then
    // written with whatever was added, edited or removed. Until this point those changes exist in
    // memory only, so Cancel drops them.
    StorePageSettings();
    SavePageLayouts();
}

void CDialogDocumentPageSetup::OnOK()
{
    // Runs while the controls still exist; the base class then reads the check box and ends the
    // dialog.
    StoreAndSave();
    CDialog::OnOK();
}

void CDialogDocumentPageSetup::OnApply()
{
    StoreAndSave();
    // EndDialog does not read the controls, so the check box is fetched here. For OK the base
    // class does that.
    UpdateData(TRUE);
    EndDialog(RESULT_APPLY);
}

void CDialogDocumentPageSetup::OnFormatScore()
{
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->PostMessage(WM_COMMAND, ID_FORMAT_SCORE, 0);
    OnCancel();
}

void CDialogDocumentPageSetup::OnFitToPage()
{
    // Stores nothing: Run passes this result on and leaves the caller's page list as it was.
    EndDialog(RESULT_FIT_TO_PAGE);
}

// Goes through the same handlers as a user would: select the fitted mode, choose an orientation,
// confirm. Needs a created window and at least one recognised page, both of which Run checks.
int CDialogDocumentPageSetup::ApplyCenterOnPage()
{
    const tagScorePage page = m_pageList.GetPageLayout(0);
    const int nCentre = m_comboMode.FindStringExact(-1, TextOfValue(PAGE_MODE_TEXTS, PAGE_MODE_FITTED));
    m_comboMode.SetCurSel(nCentre);
    // In the recognition mode the orientation combo is empty. This fills it for the new mode, so
    // that SelectOrientation below finds its text.
    OnSelchangeMargins();
    int nOrientation = ORIENTATION_LANDSCAPE;
    // An orientation that is not set is taken from the size of the first page: 2100 by 2970 gives
    // portrait, 2970 by 2100 landscape, and a square page landscape too.
    if (page.orientation == ORIENTATION_PORTRAIT)
        nOrientation = ORIENTATION_PORTRAIT;
    else if (page.orientation == ORIENTATION_NOT_SET)
        nOrientation = page.width >= page.height ? ORIENTATION_LANDSCAPE : ORIENTATION_PORTRAIT;
    SelectOrientation(nOrientation);
    OnSelchangePaper();
    // Stores the settings and saves the library just as the OK button does.
    OnOK();
    return IDOK;
}

} // namespace tv
