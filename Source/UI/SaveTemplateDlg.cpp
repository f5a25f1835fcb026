/*
 * Asks for the name a template is to be stored under, and holds the two message boxes that go with
 * writing a template file. The constructor registers a factory that builds the Qt form;
 * DoDataExchange then ties its controls to the members. A derived dialog fills the combo with the
 * existing names once the base OnInitDialog has succeeded. OnOK leaves the trimmed name in
 * m_strName for the caller to read after IDOK.
 */
#include "UI/SaveTemplateDlg.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/Controls/EditComboBox.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Resources/ResourceIds.h"
#include "Score/PercussionTemplates.h"
#include "Score/TabTemplates.h"
#include "UI/LoadTemplateDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include <memory>

namespace tv {

namespace {

QString SaveTemplateText(const char* pszText)
{
    return QCoreApplication::translate("CSaveTemplateDlg", pszText);
}

TVQtDialog* BuildSaveTemplateForm(CSaveTemplateDlg* pDlg)
{
    // Holds the dialog until release() hands it to the caller; the widgets are children of the
    // form, so they are destroyed with it.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CSaveTemplateDlg");
    pDialog->setWindowTitle(SaveTemplateText("Save as template"));
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    auto* pLabel = new QLabel(SaveTemplateText("New template name:"), pForm);
    pLabel->setObjectName("static0");
    pGrid->addWidget(pLabel, 0, 0);
    auto* pName = new TVQtEditComboBox(pForm);
    pName->setObjectName("newTemplateName");
    pName->setEditable(true);
    // Without NoInsert, Qt would add the typed text to the list when Enter is pressed.
    pName->setInsertPolicy(QComboBox::NoInsert);
    pName->setMinimumContentsLength(24);
    RegisterDialogItem(pName, CSaveTemplateDlg::IDC_NAME, CONTROL_KIND_COMBO_EDIT);
    pGrid->addWidget(pName, 0, 1);
    auto* pNote = new QLabel(
        SaveTemplateText("NOTE: Saving a template will overwrite any existing template with the same name."), pForm);
    pNote->setObjectName("static1");
    pNote->setWordWrap(true);
    pGrid->addWidget(pNote, 1, 0, 1, 2);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setCenterButtons(false);
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 2, 0, 1, 2);
    return pDialog.release();
}

CString TemplateFileName(const CString& strPath)
{
    return CString(QFileInfo(strPath.ToQString()).fileName());
}

} // namespace

CSaveTemplateDlg::CSaveTemplateDlg() : CDialog(IDD, nullptr)
{
    // The name box is an editable combo box.
    m_combo.m_nKindTag = CONTROL_KIND_COMBO_EDIT;
    // The factory captures this, so it must not be called once the dialog object is gone.
    RegisterDialogFactory(this, [this] { return BuildSaveTemplateForm(this); });
}

CSaveTemplateDlg::~CSaveTemplateDlg() = default;

void CSaveTemplateDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_okButton);
    DDX_Control(pDX, IDC_NAME, m_combo);
    DDX_CBString(pDX, IDC_NAME, m_strName);
}

void CSaveTemplateDlg::OnOK()
{
    // Copies the typed text into m_strName, so it has to run before the trimming: "  Drop D " ends
    // as "Drop D", while "   " becomes empty and returns without EndDialog.
    if (!UpdateData(TRUE))
        return;
    m_strName.TrimRight();
    m_strName.TrimLeft();
    if (m_strName.IsEmpty())
        return;
    EndDialog(IDOK);
}

void CSaveTemplateDlg::FillNames(const std::vector<std::string>& names)
{
    m_combo.ResetContent();
    for (const std::string& name : names)
        m_combo.AddString(name.c_str());
    // With nothing selected, no existing template is offered for replacement until the user picks
    // or types its name.
    m_combo.SetCurSel(-1);
}

BOOL CCustTabSaveTemplateDlg::OnInitDialog()
{
    // The base call comes first because its data exchange attaches m_combo to the form's control,
    // which FillNames needs.
    if (!CSaveTemplateDlg::OnInitDialog())
        return FALSE;
    TabTemplateList list;
    LoadTabTemplates(list);
    FillNames(TemplateDisplayNames(list));
    return TRUE;
}

BOOL CDrumSetSaveTemplateDlg::OnInitDialog()
{
    if (!CSaveTemplateDlg::OnInitDialog())
        return FALSE;
    DrumSetTemplateList list;
    LoadDrumSetTemplates(list);
    FillNames(TemplateDisplayNames(list));
    return TRUE;
}

bool ConfirmTemplateFileReplace(bool bDamaged, const CString& strPath)
{
    // An undamaged file needs no question; otherwise only an explicit Yes lets the caller go on.
    if (!bDamaged)
        return true;
    CString strPrompt;
    strPrompt.Format(IDS_TEMPLATE_FILE_DAMAGED, TemplateFileName(strPath).GetString());
    return AfxMessageBox(strPrompt, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void ReportTemplateFileNotWritten(const CString& strPath)
{
    CString strPrompt;
    strPrompt.Format(IDS_TEMPLATE_FILE_NOT_WRITTEN, TemplateFileName(strPath).GetString());
    AfxMessageBox(strPrompt, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace tv
