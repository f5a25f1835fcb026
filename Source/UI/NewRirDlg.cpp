/*
 * Runs one modal form in two ways, for a whole new score or for a part to insert, and leaves the
 * answers in m_settings, m_description and m_pageList. The constructor registers
 * BuildNewScoreForm; OnInitDialog then parses the type list and loads the starting values. From
 * there DoDataExchange moves values between the form and m_settings, and a change of type or paper
 * goes through ApplyPreset and back to the form by ShowFields. m_nMode must be set before the
 * modal run, as it decides whether a list row is itself a template number or has to be translated
 * by TemplateOfSelection. m_bShowing keeps list changes made by code from being handled as the
 * user's.
 */
#include "UI/NewRirDlg.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/StringTable.h"
#include "Score/Score.h"
#include "Settings/PropertiesOwner.h"
#include "UI/DialogDocumentPageSetup.h"
#include "UI/TempoDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

using N = CNewRirDlg;

// The list as the form holds it: "+" or "-" (offered for parts or not),
// the staff count (0 drops the item) and two more characters before the
// text.
constexpr const char* NEW_SCORE_TYPE_ITEMS[N::TYPE_COUNT] = {
    "+01--Solo / Part",    "+02--Piano",       "-03--Vocal, Piano",      "-03--Solo, Piano",
    "-01T-TAB",            "-02T-Guitar and TAB", "-02--SA, TB",         "-04--SA, TB, Piano",
    "-04--S, A, T, B",     "-06--S, A, T, B, Piano", "+02--Duet",        "+03--Organ",
    "-04--Quartet",        "-05--Quintet",     "-11--Small Orchestra",   "-16--Orchestra",
    "+01-PDrum",           "-01--Custom"};
// "+02--Piano" splits into '+', the count 2 and, from position 5, "Piano". OnInitDialog cuts the
// prefix off the translated text, so a translation must keep these five characters.
constexpr int NEW_SCORE_PREFIX = 5;
constexpr UINT IDS_NEW_PART_TYPE_LABEL = 42;
constexpr UINT IDS_NEW_PART_TITLE = 43;

// The six numeric fields in spin order (1168 ... 1173), with their ranges.
struct tagNewScoreField {
    int nEditId;
    const char* pszName;
    const char* pszLabel;
    // The limits serve as the spin's range, as the check in DoDataExchange and, for the three
    // spacings, as the constructor's starting values.
    int nMin;
    int nMax;
};

// Other code addresses these entries by position: m_spins[i] pairs with entry i, and the
// constructor and DoDataExchange use fixed indexes. Moving an entry means changing those,
// NEW_SCORE_FIELD_ROWS and the tab order as well.
constexpr tagNewScoreField NEW_SCORE_FIELDS[] = {
    {N::IDC_STAVES, "stavesPerSystemSpinBox", "Staves per System", 1, 32},
    {N::IDC_SYSTEMS, "numOfSystemsSpinBox", "Number of Systems", 1, 32},
    {N::IDC_STAFF_SPACING, "staffSpacingSpinBox", "Staff Spacing", 72, 720},
    {N::IDC_SYSTEM_SPACING, "systemSpacingSpinBox", "System Spacing", 120, 1200},
    {N::IDC_LINE_SPACING, "lineSpacingSpinBox", "Line Spacing", 18, 180},
    {N::IDC_MEASURES, "measuresInSystemSpinBox", "Measures in System", 1, 16},
};
// Row of each field in the "Settings" group, in the order above.
constexpr int NEW_SCORE_FIELD_ROWS[] = {0, 1, 3, 4, 5, 2};

// The dialog's remembered values live in the internal settings.
int NewScoreProperty(UINT nId)
{
    // Without settings a value reads as 0, which for the system type is the first list row.
    const IPropertiesOwner* pSettings = GetSettings();
    return pSettings != nullptr ? pSettings->GetInt(nId) : 0;
}

void SetNewScoreProperty(UINT nId, int nValue)
{
    if (IPropertiesOwner* pSettings = GetSettings())
        pSettings->SetInt(nId, nValue);
}

// Looks the text up in the context "CNewRirDlg". Qt hands back the source text when there is no
// translation, so the type items have their prefix in that case too.
QString NewScoreText(const char* pszText)
{
    return QCoreApplication::translate("CNewRirDlg", pszText);
}

QCheckBox* AddNewScoreCheck(QWidget* pParent, const char* pszName, const char* pszText, int nID)
{
    auto* pCheck = new QCheckBox(NewScoreText(pszText), pParent);
    pCheck->setObjectName(pszName);
    RegisterDialogItem(pCheck, nID, CONTROL_KIND_CHECK_BOX);
    return pCheck;
}

QLineEdit* AddNewScoreEdit(QWidget* pParent, const char* pszName, int nID)
{
    auto* pEdit = new QLineEdit(pParent);
    pEdit->setObjectName(pszName);
    RegisterDialogItem(pEdit, nID, CONTROL_KIND_EDIT);
    return pEdit;
}

QPushButton* AddNewScoreButton(QWidget* pParent, const char* pszName, const char* pszText, int nID)
{
    auto* pButton = new QPushButton(NewScoreText(pszText), pParent);
    pButton->setObjectName(pszName);
    // Qt makes push buttons in a dialog auto-default, so Enter could open Page Setup or Tempo
    // instead of accepting the form.
    pButton->setAutoDefault(false);
    RegisterDialogItem(pButton, nID, CONTROL_KIND_BUTTON);
    return pButton;
}

TVQtDialog* BuildNewScoreForm(CNewRirDlg* pDlg)
{
    // The unique_ptr deletes the half-built form, and with it the child widgets, if anything
    // throws. The release at the end hands ownership to the caller.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CNewRirDlg");
    pDialog->setWindowTitle(NewScoreText("New Tonvia Document"));
    auto* pMain = new QVBoxLayout(pForm);
    pMain->setSpacing(10);
    auto* pTop = new QHBoxLayout;
    pMain->addLayout(pTop);
    auto* pLeft = new QVBoxLayout;
    pTop->addLayout(pLeft);

    auto* pRows = new QGridLayout;
    pLeft->addLayout(pRows);
    QCheckBox* pShowTitle = AddNewScoreCheck(pForm, "titleCheckBox", "Title", N::IDC_SHOW_TITLE);
    QLineEdit* pTitle = AddNewScoreEdit(pForm, "titleLineEdit", N::IDC_TITLE);
    pRows->addWidget(pShowTitle, 0, 0);
    pRows->addWidget(pTitle, 0, 1);
    QCheckBox* pShowComposer = AddNewScoreCheck(pForm, "composerCheckBox", "Composer", N::IDC_SHOW_COMPOSER);
    QLineEdit* pComposer = AddNewScoreEdit(pForm, "composerLineEdit", N::IDC_COMPOSER);
    pRows->addWidget(pShowComposer, 1, 0);
    pRows->addWidget(pComposer, 1, 1);
    auto* pPartLabel = new QLabel(NewScoreText("Part name"), pForm);
    pPartLabel->setObjectName("label");
    QLineEdit* pPart = AddNewScoreEdit(pForm, "partLineEdit", N::IDC_PART_NAME);
    pRows->addWidget(pPartLabel, 2, 0);
    pRows->addWidget(pPart, 2, 1);
    auto* pTypeLabel = new QLabel(NewScoreText("System Type in Score"), pForm);
    pTypeLabel->setObjectName("labelSystemType");
    RegisterDialogItem(pTypeLabel, N::IDC_TYPE_LABEL, CONTROL_KIND_STATIC);
    auto* pType = new QComboBox(pForm);
    pType->setObjectName("systemTypeComboBox");
    for (const char* pszItem : NEW_SCORE_TYPE_ITEMS)
        pType->addItem(NewScoreText(pszItem));
    RegisterDialogItem(pType, N::IDC_SYSTEM_TYPE, CONTROL_KIND_COMBO);
    // Connected only after the items are in: the first addItem on an empty combo box selects that
    // item and emits currentIndexChanged, which would run OnSystemTypeChanged before the dialog is
    // set up.
    QObject::connect(pType, &QComboBox::currentIndexChanged, pDlg, [pDlg](int) { pDlg->OnSystemTypeChanged(); });
    pRows->addWidget(pTypeLabel, 3, 0);
    pRows->addWidget(pType, 3, 1);

    auto* pGroup = new QGroupBox(NewScoreText("Settings"), pForm);
    pGroup->setObjectName("groupBoxSettings");
    auto* pGroupGrid = new QGridLayout(pGroup);
    std::vector<QWidget*> spins;
    for (size_t i = 0; i < std::size(NEW_SCORE_FIELDS); ++i) {
        const tagNewScoreField& field = NEW_SCORE_FIELDS[i];
        auto* pLabel = new QLabel(NewScoreText(field.pszLabel), pGroup);
        auto* pSpin = new TVQtSpinBox(pGroup);
        pSpin->setObjectName(field.pszName);
        // Stays disabled until EnableCustomFields turns the fields on for the custom type.
        pSpin->setEnabled(false);
        // The spin box and its inner line edit are registered as two controls, because the dialog
        // reaches them separately: text is exchanged through the edit's ID, while DDX_Control
        // attaches m_spins by the spin's ID.
        RegisterDialogItem(pSpin, field.nEditId + N::SPIN_OFFSET, CONTROL_KIND_SPIN);
        RegisterDialogItem(pSpin->GetLineEdit(), field.nEditId, CONTROL_KIND_EDIT);
        pGroupGrid->addWidget(pLabel, NEW_SCORE_FIELD_ROWS[i], 0);
        pGroupGrid->addWidget(pSpin, NEW_SCORE_FIELD_ROWS[i], 1);
        spins.push_back(pSpin);
    }
    pLeft->addWidget(pGroup);

    auto* pRight = new QVBoxLayout;
    pTop->addLayout(pRight);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pRight->addWidget(pButtons);
    QPushButton* pPageSetup = AddNewScoreButton(pForm, "pageSetupPushButton", "Page Setup...", N::IDC_PAGE_SETUP);
    QObject::connect(pPageSetup, &QPushButton::clicked, pDlg, [pDlg] { pDlg->OnPageSetup(); });
    pRight->addWidget(pPageSetup);
    QPushButton* pTempo = AddNewScoreButton(pForm, "tempoPushButton", "Tempo...", N::IDC_TEMPO);
    QObject::connect(pTempo, &QPushButton::clicked, pDlg, [pDlg] { pDlg->OnTempo(); });
    pRight->addWidget(pTempo);
    pRight->addStretch();

    QCheckBox* pClefs = AddNewScoreCheck(pForm, "insertClefsCheckBox", "Insert Clef Signs Automatically", N::IDC_CLEFS);
    pClefs->setEnabled(false);
    pMain->addWidget(pClefs);

    std::vector<QWidget*> order = {pTitle, pComposer, pPart, pType};
    // The inverse of NEW_SCORE_FIELD_ROWS, so that Tab runs down the group as displayed: field 5
    // (measures) sits in row 2 and therefore comes third.
    for (size_t i : {0, 1, 5, 2, 3, 4})
        order.push_back(spins[i]);
    for (QWidget* pWidget : std::initializer_list<QWidget*>{pPageSetup, pTempo, pShowTitle, pShowComposer, pClefs})
        order.push_back(pWidget);
    // Each call links one pair, so the pairs must be set from front to back to form a single
    // chain.
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    return pDialog.release();
}

} // namespace

CNewRirDlg::CNewRirDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // The names are crossed here: m_settings.lineSpacing holds the "Staff Spacing" field,
    // staffSpacing the "System Spacing" field and systemSpacing the "Line Spacing" field. The
    // starting values are thus 72, 120 and 18. ApplyPreset and DoDataExchange keep the same
    // pairing.
    m_settings.lineSpacing = NEW_SCORE_FIELDS[2].nMin;
    m_settings.staffSpacing = NEW_SCORE_FIELDS[3].nMin;
    m_settings.systemSpacing = NEW_SCORE_FIELDS[4].nMin;
    m_settings.stavesPerSystem = 1;
    m_settings.systems = 1;
    m_settings.measures = 1;
    FillSystemLayout(m_description, m_templates, -1, m_pageList.paperKind);
    // The factory keeps a plain pointer to this object, so the dialog must stay at its address
    // while the factory is registered.
    RegisterDialogFactory(this, [this] { return BuildNewScoreForm(this); });
}

CNewRirDlg::~CNewRirDlg() = default;

int CNewRirDlg::DoModal()
{
    m_nMode = MODE_NEW_SCORE;
    return CDialog::DoModal();
}

int CNewRirDlg::RunForNewPart(const CScore* pScore)
{
    // Calls the base DoModal below, since this class's own DoModal would set the mode back to
    // MODE_NEW_SCORE.
    m_nMode = MODE_NEW_PART;
    if (pScore != nullptr) {
        m_settings.title = pScore->GetTitle();
        m_settings.composer = pScore->GetComposer();
    }
    return CDialog::DoModal();
}

int CNewRirDlg::RunNewPart(CNewRirSettings& settings, CSystemTemplate& lineUp, CScorePageList& pageList)
{
    CNewRirDlg dlg;
    const int nResult = dlg.RunForNewPart(nullptr);
    // The results live in the local dialog and have to be copied out before it goes. After any
    // other answer the caller's three records are untouched.
    if (nResult == IDOK) {
        settings = dlg.m_settings;
        lineUp = dlg.m_description;
        pageList = dlg.m_pageList;
    }
    return nResult;
}

BOOL CNewRirDlg::OnInitDialog()
{
    // Filling the list, removing rows and setCurrentIndex all emit currentIndexChanged. The flag
    // makes OnSystemTypeChanged ignore them, which would otherwise overwrite the stored type
    // during setup.
    m_bShowing = true;
    CDialog::OnInitDialog();
    m_settings.systemType = NewScoreProperty(PROPERTY_NEW_SCORE_SYSTEM_TYPE);
    // Must come before the template is chosen below: the custom branch leaves the numeric fields
    // alone, so they show what is loaded here.
    if (m_settings.systemType == CUSTOM_SYSTEM_TEMPLATE)
        LoadCustomFields();
    auto* pList = m_hWnd->findChild<QComboBox*>("systemTypeComboBox");
    // Runs from the last row up, so that removing or re-inserting row i does not move rows still
    // to be parsed. m_partFlags is indexed by the original row, which is what TemplateOfSelection
    // returns.
    for (int i = pList->count() - 1; i >= 0; --i) {
        const QString strItem = pList->itemText(i);
        m_partFlags[static_cast<size_t>(i)] = strItem.startsWith('+') ? 1 : 0;
        const int nCount = strItem.mid(1, 2).toInt();
        pList->removeItem(i);
        if (nCount != 0)
            pList->insertItem(i, strItem.mid(NEW_SCORE_PREFIX));
    }
    // The spins have to be attached to their controls by now; in MFC the base OnInitDialog does
    // this through DoDataExchange.
    for (size_t i = 0; i < m_spins.size(); ++i)
        m_spins[i].SetBuddy(GetDlgItem(NEW_SCORE_FIELDS[i].nEditId));
    // Repairs a stored type that does not fit. A number above the custom type becomes 1; for a new
    // score one that is negative or past the end of the list becomes 0.
    if (m_settings.systemType > CUSTOM_SYSTEM_TEMPLATE)
        m_settings.systemType = 1;
    m_spins[0].SetRange(NEW_SCORE_FIELDS[0].nMin, NEW_SCORE_FIELDS[0].nMax);
    if (m_nMode == MODE_NEW_SCORE) {
        if (m_settings.systemType >= pList->count() || m_settings.systemType < 0)
            m_settings.systemType = 0;
    } else {
        m_settings.systemType = 0;
        // Again from the end, so that indexes into m_partFlags still match the rows. With the list
        // as written, Solo / Part, Piano, Duet, Organ and Drum remain.
        for (int i = TYPE_COUNT - 1; i >= 0; --i) {
            if (m_partFlags[static_cast<size_t>(i)] == 0 && i < pList->count())
                pList->removeItem(i);
        }
    }
    pList->setCurrentIndex(m_settings.systemType);
    const int t = m_nMode == MODE_NEW_SCORE ? m_settings.systemType : TemplateOfSelection(0, 0);
    // For the custom type only the line-up is filled, because ApplyPreset with a refill would
    // replace the user's remembered numbers by the template's.
    if (t == CUSTOM_SYSTEM_TEMPLATE) {
        FillSystemLayout(m_description, m_templates, CUSTOM_SYSTEM_TEMPLATE, m_pageList.paperKind);
        EnableCustomFields(true);
    } else {
        ApplyPreset(t, TRUE);
    }
    for (size_t i = 1; i < m_spins.size(); ++i)
        m_spins[i].SetRange(NEW_SCORE_FIELDS[i].nMin, NEW_SCORE_FIELDS[i].nMax);
    if (m_nMode == MODE_NEW_PART) {
        GetDlgItem(IDC_TITLE)->EnableWindow(FALSE);
        GetDlgItem(IDC_COMPOSER)->EnableWindow(FALSE);
        GetDlgItem(IDC_TEMPO)->EnableWindow(FALSE);
        SetWindowText(LoadStringResource(IDS_NEW_PART_TITLE).GetString());
        GetDlgItem(IDC_TYPE_LABEL)->SetWindowText(LoadStringResource(IDS_NEW_PART_TYPE_LABEL).GetString());
    }
    // Cleared before ShowFields, which raises the flag itself and then restores the value it
    // found. Left true, it would block each later change of type.
    m_bShowing = false;
    ShowFields();
    return TRUE;
}

// For a part, counts the flagged types until the selected one is reached: flags are set at 0, 1,
// 10, 11 and 16, so row 2 (Duet) gives template 10. A row of -1 or past the last flagged type
// gives nFallback.
int CNewRirDlg::TemplateOfSelection(int nSelection, int nFallback) const
{
    if (m_nMode == MODE_NEW_SCORE)
        return nSelection;
    int n = 0;
    for (int i = 0; i < TYPE_COUNT; ++i) {
        if (m_partFlags[static_cast<size_t>(i)] != 0 && n++ == nSelection)
            return i;
    }
    return nFallback;
}

void CNewRirDlg::LoadCustomFields()
{
    m_settings.stavesPerSystem = NewScoreProperty(PROPERTY_NEW_SCORE_STAVES);
    m_settings.systems = NewScoreProperty(PROPERTY_NEW_SCORE_LINES);
    m_settings.measures = NewScoreProperty(PROPERTY_NEW_SCORE_BARS_PER_LINE);
    m_settings.lineSpacing = NewScoreProperty(PROPERTY_NEW_SCORE_LINE_SPACING);
    m_settings.staffSpacing = NewScoreProperty(PROPERTY_NEW_SCORE_STAFF_SPACING);
    m_settings.systemSpacing = NewScoreProperty(PROPERTY_NEW_SCORE_SYSTEM_SPACING);
}

void CNewRirDlg::EnableCustomFields(bool bEnable)
{
    for (const tagNewScoreField& field : NEW_SCORE_FIELDS) {
        // The edit and its spin are separate controls and must be switched together, or the arrows
        // could still change a disabled field.
        GetDlgItem(field.nEditId)->EnableWindow(bEnable ? TRUE : FALSE);
        GetDlgItem(field.nEditId + SPIN_OFFSET)->EnableWindow(bEnable ? TRUE : FALSE);
    }
    GetDlgItem(IDC_CLEFS)->EnableWindow(bEnable ? TRUE : FALSE);
}

void CNewRirDlg::ShowFields()
{
    // The old value is put back instead of false, so a caller that has already raised the flag
    // keeps it raised.
    const bool bWasShowing = m_bShowing;
    m_bShowing = true;
    UpdateData(FALSE);
    m_bShowing = bWasShowing;
}

void CNewRirDlg::ApplyPreset(int t, BOOL bRefill)
{
    if (t != CUSTOM_SYSTEM_TEMPLATE || bRefill) {
        // The paper of the new score's page list chooses the template's
        // variant: A4 pages hold more systems than Letter ones.
        FillSystemLayout(m_description, m_templates, t, m_pageList.paperKind);
        // Bounds the index into staves. A count of 0 makes first and last both staff 0 instead of
        // reaching index -1.
        const int nStaves = std::clamp(m_description.staffCount, 0, CSystemTemplate::MAX_STAVES);
        const tagSystemTemplateStaff& first = m_description.staves[0];
        const tagSystemTemplateStaff& last = m_description.staves[static_cast<size_t>(std::max(nStaves - 1, 0))];
        m_settings.stavesPerSystem = m_description.staffCount;
        m_settings.systems = m_description.systems[0];
        m_settings.measures = m_description.measures;
        // Pairs as in the constructor: the first staff's distance goes to the "Staff Spacing"
        // field, and that of the last staff, which has the next system below it, to "System
        // Spacing".
        m_settings.lineSpacing = first.staffSpacing[0];
        m_settings.staffSpacing = last.staffSpacing[0];
        m_settings.systemSpacing = first.lineSpacing[0];
        // The settings hold fewer staves than a line-up may: stop at both.
        const int nCopied = std::min(nStaves, CNewRirSettings::STAFF_TABLE_SIZE);
        for (int i = 0; i < nCopied; ++i) {
            const size_t n = static_cast<size_t>(i);
            m_settings.staffClefs[n] = m_description.staves[n].clef;
            m_settings.staffKeys[n] = m_description.staves[n].keyOffset;
        }
    }
    EnableCustomFields(t == CUSTOM_SYSTEM_TEMPLATE);
}

void CNewRirDlg::OnSystemTypeChanged()
{
    // UpdateData(TRUE) first takes in what the user has typed, so that ShowFields below does not
    // replace a new title or part name by an older one. If a field fails its check, the preset is
    // not applied.
    if (m_bShowing || !UpdateData(TRUE))
        return;
    // Stored at once and not in OnOK, so the choice is remembered even when the dialog is
    // cancelled.
    SetNewScoreProperty(PROPERTY_NEW_SCORE_SYSTEM_TYPE, m_settings.systemType);
    const int t = TemplateOfSelection(m_settings.systemType, 0);
    // Without a refill the custom type only has its fields enabled here; LoadCustomFields then
    // supplies the numbers.
    ApplyPreset(t, FALSE);
    if (m_settings.systemType == CUSTOM_SYSTEM_TEMPLATE)
        LoadCustomFields();
    ShowFields();
}

void CNewRirDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Keeps systems at least as far apart as staves: a "Staff Spacing" of 200 with a "System
    // Spacing" of 150 gives 200 for both. Done before the values are stored, so the corrected one
    // is remembered.
    m_settings.staffSpacing = std::max(m_settings.staffSpacing, m_settings.lineSpacing);
    const int t = TemplateOfSelection(m_settings.systemType, m_settings.systemType);
    if (t == CUSTOM_SYSTEM_TEMPLATE) {
        SetNewScoreProperty(PROPERTY_NEW_SCORE_STAVES, m_settings.stavesPerSystem);
        SetNewScoreProperty(PROPERTY_NEW_SCORE_LINES, m_settings.systems);
        SetNewScoreProperty(PROPERTY_NEW_SCORE_BARS_PER_LINE, m_settings.measures);
        SetNewScoreProperty(PROPERTY_NEW_SCORE_LINE_SPACING, m_settings.lineSpacing);
        SetNewScoreProperty(PROPERTY_NEW_SCORE_STAFF_SPACING, m_settings.staffSpacing);
        SetNewScoreProperty(PROPERTY_NEW_SCORE_SYSTEM_SPACING, m_settings.systemSpacing);
        FillCustomDescription();
    }
    // Turns the list row into a template number for the caller. This has to be the last use of the
    // row: translating a second time would look for row 10 and fall back to 0.
    if (m_nMode == MODE_NEW_PART)
        m_settings.systemType = TemplateOfSelection(m_settings.systemType, 0);
    // Ends the dialog directly. MFC's CDialog::OnOK transfers the fields once more, which would
    // put the list row back into systemType.
    EndDialog(IDOK);
}

void CNewRirDlg::FillCustomDescription()
{
    // The template goes in first because the fill also sets the staff count, measures and systems
    // that the user's numbers replace below.
    FillSystemLayout(m_description, m_templates, m_templates.FindByStaffCount(m_settings.stavesPerSystem),
                     m_pageList.paperKind);
    // Staves past the template's keep the default entries.
    m_description.staffCount = std::clamp(m_settings.stavesPerSystem, 1, CSystemTemplate::MAX_STAVES);
    m_description.measures = m_settings.measures;
    // ApplyPreset reads only entry 0; here each entry gets the same number of systems.
    m_description.systems.fill(m_settings.systems);
}

void CNewRirDlg::OnPageSetup()
{
    // The page setup edits a copy, so cancelling it leaves m_pageList and the paper used for
    // templates unchanged.
    CScorePageList pageList = m_pageList;
    BOOL bAllParts = FALSE;
    if (CDialogDocumentPageSetup::Run(pageList, 1, bAllParts) != IDOK)
        return;
    m_pageList = pageList;
    // A preset's systems follow the paper now chosen.
    const int t = TemplateOfSelection(m_settings.systemType, m_settings.systemType);
    // The form is read before the refill for the same reason as in OnSystemTypeChanged. Custom
    // numbers do not depend on the paper and are left alone.
    if (t != CUSTOM_SYSTEM_TEMPLATE && UpdateData(TRUE)) {
        ApplyPreset(t, TRUE);
        ShowFields();
    }
}

void CNewRirDlg::OnTempo()
{
    CTempoDlg dlg;
    // Cancel keeps the previous tempo; any other answer takes over all three values.
    if (dlg.DoModal() == IDCANCEL)
        return;
    m_settings.tempoBeat = dlg.m_nDuration;
    m_settings.tempoDotted = dlg.m_nDotted;
    m_settings.tempo = dlg.m_nTempo;
}

void CNewRirDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (size_t i = 0; i < m_spins.size(); ++i)
        DDX_Control(pDX, NEW_SCORE_FIELDS[i].nEditId + SPIN_OFFSET, m_spins[i]);
    DDX_Text(pDX, IDC_TITLE, m_settings.title);
    DDX_Text(pDX, IDC_COMPOSER, m_settings.composer);
    // Transfers the list row, not the template number. For a new part the two differ until OnOK
    // translates the row.
    DDX_CBIndex(pDX, IDC_SYSTEM_TYPE, m_settings.systemType);
    DDX_Check(pDX, IDC_CLEFS, m_settings.insertClefs);
    // The settings keep the staff spacing, system spacing and line spacing
    // as their sizes a, b and c.
    const auto exchange = [pDX](const tagNewScoreField& field, int& nValue) {
        // The range check must directly follow the transfer of its own field, since MFC ties a
        // failed DDV check to the control exchanged last.
        DDX_TextInt(pDX, field.nEditId, nValue);
        DDV_MinMaxInt(pDX, nValue, field.nMin, field.nMax);
    };
    // The indexes carry the crossed pairing described in the constructor: 4 with systemSpacing, 2
    // with lineSpacing and 3 with staffSpacing. Matching them by name would swap the spacings.
    exchange(NEW_SCORE_FIELDS[4], m_settings.systemSpacing);
    DDX_Text(pDX, IDC_PART_NAME, m_settings.partName);
    DDX_Check(pDX, IDC_SHOW_TITLE, m_settings.useTitle);
    DDX_Check(pDX, IDC_SHOW_COMPOSER, m_settings.useComposer);
    exchange(NEW_SCORE_FIELDS[0], m_settings.stavesPerSystem);
    exchange(NEW_SCORE_FIELDS[1], m_settings.systems);
    exchange(NEW_SCORE_FIELDS[5], m_settings.measures);
    exchange(NEW_SCORE_FIELDS[2], m_settings.lineSpacing);
    exchange(NEW_SCORE_FIELDS[3], m_settings.staffSpacing);
}

} // namespace tv
