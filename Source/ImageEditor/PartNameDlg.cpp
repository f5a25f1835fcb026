/*
 * Asks for one line of text in a Qt form behind an MFC-style dialog class. The constructor
 * registers the factory that builds the form, and DoDataExchange moves m_strName to and from the
 * edit field through its control ID.
 */
#include "ImageEditor/PartNameDlg.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace tv {

namespace {

QString PartNameText(const char* pszText)
{
    return QCoreApplication::translate("CPartNameDlg", pszText);
}

TVQtDialog* BuildPartNameForm(CPartNameDlg* pDlg)
{
    QWidget* pParentWidget = GetDialogParentWidget(pDlg->m_pParentWnd);
    auto pDialog = std::make_unique<TVQtDialog>(pParentWidget, pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CPartNameDlg");
    pDialog->setWindowTitle(PartNameText("Part Name"));
    pDialog->resize(423, 163);
    auto* pLayout = new QVBoxLayout(pForm);
    pLayout->addWidget(new QLabel(PartNameText("Part Name:"), pForm));
    auto* pEdit = new QLineEdit(pForm);
    pEdit->setObjectName("lineEdit");
    // Stops typing at the same limit of 64 that DDV_MaxChars checks in DoDataExchange; both use
    // the one constant and must stay in step.
    pEdit->setMaxLength(CPartNameDlg::MAX_NAME_LENGTH);
    RegisterDialogItem(pEdit, CPartNameDlg::IDC_NAME);
    pLayout->addWidget(pEdit);
    auto* pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, pForm);
    pButtonBox->setObjectName("buttonBox");
    // Hands the buttons to the dialog class, which has to know them to end the dialog with OK or
    // Cancel.
    pDialog->setButtonBox(pButtonBox);
    pLayout->addWidget(pButtonBox);
    return pDialog.release();
}

} // namespace

CPartNameDlg::CPartNameDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildPartNameForm(this); });
}

CPartNameDlg::~CPartNameDlg() = default;

void CPartNameDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NAME, m_strName);
    // The check follows DDX_Text, so it tests the text just read from the field.
    DDV_MaxChars(pDX, m_strName, MAX_NAME_LENGTH);
}

} // namespace tv
