/*
 * Asks for two numbers in a modal dialog whose Qt form sits behind an MFC-style class. Run puts
 * the presets into the members and starts the dialog; the factory registered by the constructor
 * builds the form and registers its widgets under control ids. DoDataExchange uses those same ids
 * to move the numbers between widgets and members, so the form and the exchange must agree on
 * them.
 */
#include "UI/AddEmptyPagesDlg.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

using A = CAddEmptyPagesDlg;

QString AddEmptyPagesText(const char* pszText)
{
    return QCoreApplication::translate("CAddEmptyPagesDlg", pszText);
}

// The spin box and the line edit inside it get separate ids, because the exchange binds the spin
// as a control but carries the number through the edit.
void AddEmptyPagesRow(QWidget* pForm, QGridLayout* pGrid, int nRow, const char* pszLabelName, const char* pszLabel,
                      const char* pszSpinName, int nSpinId, int nEditId)
{
    auto* pLabel = new QLabel(AddEmptyPagesText(pszLabel), pForm);
    pLabel->setObjectName(pszLabelName);
    pGrid->addWidget(pLabel, nRow, 0);
    auto* pSpin = new TVQtSpinBox(pForm);
    pSpin->setObjectName(pszSpinName);
    RegisterDialogItem(pSpin, nSpinId, CONTROL_KIND_SPIN);
    RegisterDialogItem(pSpin->GetLineEdit(), nEditId, CONTROL_KIND_EDIT);
    pGrid->addWidget(pSpin, nRow, 1);
}

TVQtDialog* BuildAddEmptyPagesForm(CAddEmptyPagesDlg* pDlg)
{
    // The unique_ptr owns the form until release hands it to the caller; the child widgets have
    // the form as parent and are destroyed with it.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CAddEmptyPagesDlg");
    pDialog->setWindowTitle(AddEmptyPagesText("Add empty pages"));
    pDialog->resize(293, 107);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    AddEmptyPagesRow(pForm, pGrid, 0, "label_2", "Number of systems", "spinBoxNSystems", A::IDC_SYSTEMS_SPIN,
                     A::IDC_SYSTEMS_EDIT);
    AddEmptyPagesRow(pForm, pGrid, 1, "label", "Number of measures per system", "spinBoxNMeasures",
                     A::IDC_MEASURES_SPIN, A::IDC_MEASURES_EDIT);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pButtons->setCenterButtons(true);
    pGrid->addWidget(pButtons, 2, 0, 1, 2);
    return pDialog.release();
}

} // namespace

CAddEmptyPagesDlg::CAddEmptyPagesDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // The lambda holds this, so the factory must not be called once the dialog object is gone.
    RegisterDialogFactory(this, [this] { return BuildAddEmptyPagesForm(this); });
}

CAddEmptyPagesDlg::~CAddEmptyPagesDlg() = default;

int CAddEmptyPagesDlg::Run(int& nSystems, int& nMeasures)
{
    CAddEmptyPagesDlg dlg;
    dlg.m_nSystems = nSystems;
    dlg.m_nMeasures = nMeasures;
    const int nResult = dlg.DoModal();
    // On any other result the caller's two numbers stay as they were.
    if (nResult == IDOK) {
        nSystems = dlg.m_nSystems;
        nMeasures = dlg.m_nMeasures;
    }
    return nResult;
}

BOOL CAddEmptyPagesDlg::OnInitDialog()
{
    // A preset outside the ranges shows, and answers, clamped.
    m_nSystems = std::clamp(m_nSystems, 1, MAX_SYSTEMS);
    m_nMeasures = std::clamp(m_nMeasures, 1, MAX_MEASURES);
    // The MFC base call runs a first data exchange, so the members must be in range by now: a
    // preset of 250 systems has become 100, and a 0 has become 1.
    CDialog::OnInitDialog();
    m_spinSystems.SetRange(1, MAX_SYSTEMS);
    m_spinMeasures.SetRange(1, MAX_MEASURES);
    m_spinSystems.SetBuddy(GetDlgItem(IDC_SYSTEMS_EDIT));
    m_spinMeasures.SetBuddy(GetDlgItem(IDC_MEASURES_EDIT));
    // Writes the numbers out again now that the ranges and buddies are set.
    UpdateData(FALSE);
    return TRUE;
}

void CAddEmptyPagesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SYSTEMS_SPIN, m_spinSystems);
    DDX_Control(pDX, IDC_MEASURES_SPIN, m_spinMeasures);
    DDX_TextInt(pDX, IDC_SYSTEMS_EDIT, m_nSystems);
    DDX_TextInt(pDX, IDC_MEASURES_EDIT, m_nMeasures);
}

} // namespace tv
