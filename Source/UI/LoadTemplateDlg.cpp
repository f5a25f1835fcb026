/*
 * Lets the user pick a template by name from a combo box. The base dialog builds the form and
 * exchanges the chosen name through m_strName; the two derived dialogs differ only in which
 * templates they load into m_list. Each fills the combo box while the dialog initialises, after
 * the base class has done its part.
 */
#include "UI/LoadTemplateDlg.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>

#include <memory>

namespace tv {

namespace {

TVQtDialog* BuildLoadTemplateForm(CLoadTemplateDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CLoadTemplateDlg");
    pDialog->setWindowTitle(QCoreApplication::translate("CLoadTemplateDlg", "Select template to load"));
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    auto* pCombo = new QComboBox(pForm);
    pCombo->setObjectName("templateCombo");
    pCombo->setMinimumContentsLength(24);
    RegisterDialogItem(pCombo, CLoadTemplateDlg::IDC_TEMPLATE, CONTROL_KIND_COMBO);
    pGrid->addWidget(pCombo, 0, 0);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 1, 0);
    return pDialog.release();
}

} // namespace

CLoadTemplateDlg::CLoadTemplateDlg() : CDialog(IDD, nullptr)
{
    RegisterDialogFactory(this, [this] { return BuildLoadTemplateForm(this); });
}

CLoadTemplateDlg::~CLoadTemplateDlg() = default;

void CLoadTemplateDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Ties m_combo to the control; FillNames works through this member, so it can run only after a
    // first exchange.
    DDX_Control(pDX, IDC_TEMPLATE, m_combo);
    DDX_CBString(pDX, IDC_TEMPLATE, m_strName);
}

// Clears the old entries first, so a second call does not double them. The first entry is
// selected, or none (-1) when there are no names.
void CLoadTemplateDlg::FillNames(const std::vector<std::string>& names)
{
    m_combo.ResetContent();
    for (const std::string& name : names)
        m_combo.AddString(name.c_str());
    m_combo.SetCurSel(names.empty() ? -1 : 0);
}

BOOL CCustTabLoadTemplateDlg::OnInitDialog()
{
    // The base call comes first because FillNames needs the combo box in place; if it fails, no
    // templates are loaded.
    if (!CLoadTemplateDlg::OnInitDialog())
        return FALSE;
    LoadTabTemplates(m_list);
    FillNames(TemplateDisplayNames(m_list));
    return TRUE;
}

BOOL CDrumSetLoadTemplateDlg::OnInitDialog()
{
    if (!CLoadTemplateDlg::OnInitDialog())
        return FALSE;
    // Loading must precede FillNames, which takes its display names from m_list.
    LoadDrumSetTemplates(m_list);
    FillNames(TemplateDisplayNames(m_list));
    return TRUE;
}

} // namespace tv
