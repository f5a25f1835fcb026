/*
 * Lets the user set the number of strings and the open keys of a tablature tuning, and shows which
 * stored template the tuning equals. The constructor puts a default into m_tuning and registers
 * the factory that builds the Qt form; OnInitDialog fills the lists before count changes are let
 * through. UpdateData moves values between m_tuning and the controls, so handlers read the
 * controls first and refresh rows and name from m_tuning afterwards. A count change acts at once,
 * a pitch change through a short timer.
 */
#include "UI/CustTabDlg.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "Resources/MidiNames.h"
#include "UI/LoadTemplateDlg.h"
#include "UI/SaveTemplateDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

// Strings beyond this number go on in a second pair of columns.
constexpr int CUST_TAB_ROWS_PER_COLUMN = 10;

QString CustTabText(const char* pszText)
{
    return QCoreApplication::translate("CCustTabDlg", pszText);
}

// A hidden row keeps its room, so the rows around it stay in place.
void KeepPlaceWhenHidden(QWidget* pWidget)
{
    QSizePolicy policy = pWidget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    pWidget->setSizePolicy(policy);
}

// String 13, for example, gets row 2 + 12 % 10 = 4, with its label in column 2 and its list in
// column 3. Rows 0 and 1 are taken by the count, the template name and the two template buttons.
void AddCustTabStringRow(CCustTabDlg* pDlg, QGridLayout* pGrid, QWidget* pForm, int nString)
{
    const int nRow = 2 + (nString - 1) % CUST_TAB_ROWS_PER_COLUMN;
    const int nColumn = nString > CUST_TAB_ROWS_PER_COLUMN ? 2 : 0;
    auto* pLabel = new QLabel(QString::number(nString), pForm);
    pLabel->setObjectName(QString("stcString%1").arg(nString));
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    KeepPlaceWhenHidden(pLabel);
    RegisterDialogItem(pLabel, CCustTabDlg::IDC_STRING_LABEL_FIRST + nString - 1, CONTROL_KIND_STATIC);
    pGrid->addWidget(pLabel, nRow, nColumn);
    auto* pPitch = new QComboBox(pForm);
    pPitch->setObjectName(QString("cmbString%1").arg(nString));
    KeepPlaceWhenHidden(pPitch);
    RegisterDialogItem(pPitch, CCustTabDlg::IDC_STRING_PITCH_FIRST + nString - 1, CONTROL_KIND_COMBO);
    QObject::connect(pPitch, &QComboBox::currentIndexChanged, pForm, [pDlg] { pDlg->OnStringPitchChanged(); });
    pGrid->addWidget(pPitch, nRow, nColumn + 1);
}

TVQtDialog* BuildCustTabForm(CCustTabDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CCustTabDlg");
    pDialog->setWindowTitle(CustTabText("Custom tabulature"));
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");

    auto* pCountLabel = new QLabel(CustTabText("Number of Strings"), pForm);
    pCountLabel->setObjectName("static0");
    pGrid->addWidget(pCountLabel, 0, 0, 1, 2);
    auto* pSpin = new TVQtSpinBox(pForm);
    pSpin->setObjectName("numStringsUpdown");
    pSpin->setRange(1, TAB_MAX_STRINGS);
    RegisterDialogItem(pSpin, CCustTabDlg::IDC_STRING_COUNT_SPIN, CONTROL_KIND_SPIN);
    // The edit inside the spin box has an id of its own, because the data exchange and SetBuddy
    // address the count through it.
    RegisterDialogItem(pSpin->GetLineEdit(), CCustTabDlg::IDC_STRING_COUNT_EDIT, CONTROL_KIND_EDIT);
    // The edit mirrors the spin box, so its text follows every value.
    QObject::connect(pSpin->GetLineEdit(), &QLineEdit::textChanged, pForm, [pDlg] { pDlg->OnNumStringsChanged(); });
    pGrid->addWidget(pSpin, 0, 2, 1, 2);
    auto* pLoad = new QPushButton(CustTabText("Load template"), pForm);
    pLoad->setObjectName("loadTemplate");
    // A focused auto-default button would otherwise take the Enter key from the button box.
    pLoad->setAutoDefault(false);
    RegisterDialogItem(pLoad, CCustTabDlg::IDC_LOAD_TEMPLATE, CONTROL_KIND_BUTTON);
    QObject::connect(pLoad, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnLoadTemplate(); });
    pGrid->addWidget(pLoad, 0, 4);

    auto* pName = new QLabel(CustTabText("Text"), pForm);
    pName->setObjectName("name");
    RegisterDialogItem(pName, CCustTabDlg::IDC_TEMPLATE_NAME, CONTROL_KIND_STATIC);
    pGrid->addWidget(pName, 1, 1, 1, 3);
    auto* pSave = new QPushButton(CustTabText("Save as template"), pForm);
    pSave->setObjectName("saveAsTemplate");
    pSave->setAutoDefault(false);
    RegisterDialogItem(pSave, CCustTabDlg::IDC_SAVE_TEMPLATE, CONTROL_KIND_BUTTON);
    QObject::connect(pSave, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnSaveTemplate(); });
    pGrid->addWidget(pSave, 1, 4);

    for (int nString = 1; nString <= TAB_MAX_STRINGS; ++nString)
        AddCustTabStringRow(pDlg, pGrid, pForm, nString);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setOrientation(Qt::Vertical);
    pDialog->setButtonBox(pButtons);
    // Spans rows 7 to 11, so the buttons end level with the tenth string.
    pGrid->addWidget(pButtons, 7, 4, 5, 1, Qt::AlignBottom);
    return pDialog.release();
}

} // namespace

CCustTabDlg::CCustTabDlg() : CDialog(IDD, nullptr)
{
    // A start value that the caller may replace before opening the dialog.
    InitDefaultTabTuning(m_tuning);
    RegisterDialogFactory(this, [this] { return BuildCustTabForm(this); });
}

CCustTabDlg::~CCustTabDlg() = default;

void CCustTabDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < TAB_MAX_STRINGS; ++i) {
        const size_t n = static_cast<size_t>(i);
        DDX_Control(pDX, IDC_STRING_PITCH_FIRST + i, m_stringPitches[n]);
        // The lists run from the highest key down: key 40 is item 128 - 1 - 40 = 87, and the same
        // subtraction turns the item back into the key. Hidden rows are exchanged too, so keys
        // beyond the string count are kept.
        int nItem = PITCH_ITEMS - 1 - m_tuning.keys[i];
        DDX_CBIndex(pDX, IDC_STRING_PITCH_FIRST + i, nItem);
        // A list without a selection leaves the key as it was.
        if (pDX->m_bSaveAndValidate && nItem >= 0 && nItem < PITCH_ITEMS)
            m_tuning.keys[i] = PITCH_ITEMS - 1 - nItem;
        DDX_Control(pDX, IDC_STRING_LABEL_FIRST + i, m_stringLabels[n]);
    }
    DDX_TextInt(pDX, IDC_STRING_COUNT_EDIT, m_tuning.nStrings);
    DDX_Control(pDX, IDC_STRING_COUNT_SPIN, m_stringCountSpin);
    DDX_Control(pDX, IDC_TEMPLATE_NAME, m_templateName);
}

BOOL CCustTabDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    m_stringCountSpin.SetBuddy(GetDlgItem(IDC_STRING_COUNT_EDIT));
    // The base class has bound the controls by now, but the lists were still empty then. The keys
    // get their selections from the UpdateData call in ShowStringRows below.
    for (CComboBox& pitches : m_stringPitches) {
        pitches.ResetContent();
        for (int nKey = PITCH_ITEMS - 1; nKey >= 0; --nKey)
            pitches.AddString(GetKeyName(nKey));
    }
    m_stringCountSpin.SetRange(1, TAB_MAX_STRINGS);
    LoadTabTemplates(m_templates);
    ShowStringRows();
    ShowMatchingTemplateName();
    // Set last, so that edit signals raised while the controls are being filled do not start an
    // update.
    m_bInitialised = true;
    return TRUE;
}

void CCustTabDlg::ShowStringRows()
{
    for (int i = 0; i < TAB_MAX_STRINGS; ++i) {
        const int nShow = i < m_tuning.nStrings ? SW_SHOW : SW_HIDE;
        m_stringPitches[static_cast<size_t>(i)].ShowWindow(nShow);
        m_stringLabels[static_cast<size_t>(i)].ShowWindow(nShow);
    }
    // Overwrites the controls with m_tuning, so a caller that wants to keep what the user entered
    // reads it with UpdateData(TRUE) first.
    UpdateData(FALSE);
}

void CCustTabDlg::ShowMatchingTemplateName()
{
    const auto matches = [this](const TabTemplate& entry) {
        if (entry.nStrings != m_tuning.nStrings)
            return false;
        // Without strings there are no keys to compare, and the equal count alone is a match.
        if (m_tuning.nStrings <= 0)
            return true;
        // Keys beyond the string count do not matter. The size check keeps std::equal from reading
        // past the end of a template that has fewer keys than strings.
        const int nCompared = std::min(m_tuning.nStrings, TAB_MAX_STRINGS);
        return static_cast<int>(entry.keys.size()) >= nCompared
               && std::equal(m_tuning.keys, m_tuning.keys + nCompared, entry.keys.begin());
    };
    const auto found = std::find_if(m_templates.templates.begin(), m_templates.templates.end(),
                                    [&](const auto& item) { return matches(item.second); });
    m_templateName.SetWindowText(found != m_templates.templates.end() ? found->first.c_str() : "");
}

void CCustTabDlg::OnNumStringsChanged()
{
    if (!m_bInitialised)
        return;
    UpdateData(TRUE);
    ShowStringRows();
    ShowMatchingTemplateName();
}

void CCustTabDlg::OnStringPitchChanged()
{
    // Setting the timer again under the same id restarts it, so a run of changes less than 200 ms
    // apart ends in one update.
    SetTimer(TIMER_PITCH_CHANGED, PITCH_CHANGED_DELAY, nullptr);
}

void CCustTabDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_PITCH_CHANGED) {
        // A timer goes on firing until it is killed, and one update is enough.
        KillTimer(TIMER_PITCH_CHANGED);
        UpdateData(TRUE);
        ShowMatchingTemplateName();
    }
    CDialog::OnTimer(nIDEvent);
}

void CCustTabDlg::OnLoadTemplate()
{
    CCustTabLoadTemplateDlg dialog;
    if (dialog.DoModal() != IDOK || dialog.m_strName.IsEmpty())
        return;
    // The name was chosen from the load dialog's own list, so it is looked up there and not in
    // m_templates.
    const auto found = dialog.m_list.templates.find(dialog.m_strName.GetString());
    if (found == dialog.m_list.templates.end())
        return;
    const TabTemplate& entry = found->second;
    // Only a hand-edited file holds more strings than the dialog has rows.
    m_tuning.nStrings = std::min(entry.nStrings, TAB_MAX_STRINGS);
    // A template with 6 strings but 4 keys replaces keys 0 to 3 and leaves the others as they
    // were.
    const int nCopied = std::min(m_tuning.nStrings, static_cast<int>(entry.keys.size()));
    for (int i = 0; i < nCopied; ++i)
        m_tuning.keys[i] = entry.keys[static_cast<size_t>(i)];
    UpdateData(FALSE);
    ShowStringRows();
    ShowMatchingTemplateName();
}

void CCustTabDlg::OnSaveTemplate()
{
    // Fetches the controls now, as a pitch change may still be waiting for its timer.
    UpdateData(TRUE);
    CCustTabSaveTemplateDlg dialog;
    if (dialog.DoModal() == IDOK) {
        TabTemplateList list;
        // The new entry is added to a freshly loaded list, and that list is written back whole.
        LoadTabTemplates(list);
        if (ConfirmTemplateFileReplace(list.bDamaged, UserTabTemplatesPath())) {
            SetUserTabTemplate(list, dialog.m_strName.GetString(), m_tuning);
            if (!SaveTabTemplates(list))
                ReportTemplateFileNotWritten(UserTabTemplatesPath());
        }
    }
    LoadTabTemplates(m_templates);
}

void CCustTabDlg::OnOK()
{
    // Cleared before the base class closes the dialog, so that a late edit signal no longer
    // touches the rows.
    m_bInitialised = false;
    CDialog::OnOK();
}

void CCustTabDlg::OnCancel()
{
    m_bInitialised = false;
    CDialog::OnCancel();
}

} // namespace tv
