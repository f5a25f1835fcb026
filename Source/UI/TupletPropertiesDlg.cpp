/*
 * Builds the tuplet dialog's form in Qt and moves its values between the caller's record, the
 * dialog's members and the controls. Run fills the members from the record and shows the dialog;
 * DoDataExchange carries the values to the controls and back, and Run writes them into the record
 * on OK. No handler reacts while the dialog is open, so the controls hold the user's choices until
 * an exchange reads them.
 */
#include "UI/TupletPropertiesDlg.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Score/Pagging/PropertyDialogHooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace tv {

namespace {

using TupletDlg = CTupletPropertiesDlg;

QString TupletText(const char* pszText)
{
    return QCoreApplication::translate("CTupletPropertiesDlg", pszText);
}

QLabel* TupletLabel(QWidget* pParent, const char* pszName, const char* pszText)
{
    auto* pLabel = new QLabel(TupletText(pszText), pParent);
    pLabel->setObjectName(pszName);
    return pLabel;
}

// One widget stands for two dialog items: the spin box answers to nSpinId and the line edit inside
// it to nEditId. This lets the dialog treat them as the separate spin and edit controls that MFC
// code expects.
TVQtSpinBox* TupletSpin(QWidget* pParent, const char* pszName, int nSpinId, int nEditId)
{
    auto* pSpin = new TVQtSpinBox(pParent);
    pSpin->setObjectName(pszName);
    pSpin->setRange(1, TupletDlg::MAX_NUMBER);
    RegisterDialogItem(pSpin, nSpinId, CONTROL_KIND_SPIN);
    RegisterDialogItem(pSpin->GetLineEdit(), nEditId, CONTROL_KIND_EDIT);
    return pSpin;
}

// A "Hide" row: the check box and its "Apply to:" choice.
void TupletHideRow(QGroupBox* pGroup, QGridLayout* pGrid, int nRow, const char* pszCheckName, const char* pszCheck,
                   int nCheckId, const char* pszComboName, const char* pszLastScope, int nComboId)
{
    auto* pCheck = new QCheckBox(TupletText(pszCheck), pGroup);
    pCheck->setObjectName(pszCheckName);
    RegisterDialogItem(pCheck, nCheckId, CONTROL_KIND_CHECK_BOX);
    pGrid->addWidget(pCheck, nRow, 0);
    auto* pCombo = new QComboBox(pGroup);
    pCombo->setObjectName(pszComboName);
    // The order matters, because the exchange carries the index of the chosen item. Index 0 is
    // this symbol alone and index 1 the wider scope, which is what Run tests for.
    pCombo->addItems({TupletText("Only this symbol"), TupletText(pszLastScope)});
    RegisterDialogItem(pCombo, nComboId, CONTROL_KIND_COMBO);
    pGrid->addWidget(pCombo, nRow, 1);
}

TVQtDialog* BuildTupletPropertiesForm(CTupletPropertiesDlg* pDlg)
{
    // Held by a unique_ptr until the form is complete, then released to the caller of the factory.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CTupletPropertiesDlg");
    pDialog->setWindowTitle(TupletText("Tuplet Properties"));
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout_2");
    pGrid->addWidget(TupletLabel(pForm, "static3", "Division"), 0, 0);
    pGrid->addWidget(TupletLabel(pForm, "static4", "Value"), 0, 2);
    pGrid->addWidget(TupletSpin(pForm, "spin1", TupletDlg::IDC_DIVISION_SPIN, TupletDlg::IDC_DIVISION_EDIT), 1, 0);
    auto* pColon = TupletLabel(pForm, "static0", ":");
    pColon->setAlignment(Qt::AlignCenter);
    pGrid->addWidget(pColon, 1, 1);
    pGrid->addWidget(TupletSpin(pForm, "spin2", TupletDlg::IDC_VALUE_SPIN, TupletDlg::IDC_VALUE_EDIT), 1, 2);

    auto* pGroup = new QGroupBox(TupletText("Hide"), pForm);
    pGroup->setObjectName("static1");
    auto* pHideGrid = new QGridLayout(pGroup);
    pHideGrid->setObjectName("gridLayout");
    // Row 0 holds just this heading above the combo boxes, so the two rows of choices start at row
    // 1.
    pHideGrid->addWidget(TupletLabel(pGroup, "static2", "Apply to:"), 0, 1);
    TupletHideRow(pGroup, pHideGrid, 1, "check1", "Value Number", TupletDlg::IDC_VALUE_NUMBER_HIDDEN, "combo1",
                  "All symbols", TupletDlg::IDC_VALUE_NUMBER_SCOPE);
    TupletHideRow(pGroup, pHideGrid, 2, "check2", "Symbol", TupletDlg::IDC_SYMBOL_SHOWN, "combo6",
                  "All subsequent symbols", TupletDlg::IDC_SYMBOL_SCOPE);
    pGrid->addWidget(pGroup, 2, 0, 1, 3);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 3, 0, 1, 3);
    return pDialog.release();
}

} // namespace

CTupletPropertiesDlg::CTupletPropertiesDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // Registers how to build the form without building it yet, so Run can still set the members
    // before the window exists.
    RegisterDialogFactory(this, [this] { return BuildTupletPropertiesForm(this); });
}

CTupletPropertiesDlg::~CTupletPropertiesDlg() = default;

// The record's two scope flags are written on OK but not read at the start. On any other result
// the record keeps what it had.
int CTupletPropertiesDlg::Run(tagTupletDialog& tuplet)
{
    CTupletPropertiesDlg dlg;
    dlg.m_nDivision = tuplet.nActual;
    dlg.m_nValue = tuplet.nNormal;
    dlg.m_nValueNumberHidden = tuplet.bShowSecond ? 0 : 1;
    dlg.m_nSymbolShown = tuplet.bHidden ? 0 : 1;
    const int nResult = dlg.DoModal();
    if (nResult == IDOK) {
        tuplet.nActual = dlg.m_nDivision;
        tuplet.nNormal = dlg.m_nValue;
        // Inverted in the same way as on the way in, so a box left alone gives back the flag it
        // was set from. A bShowSecond of true becomes 0 above and true again here.
        tuplet.bShowSecond = dlg.m_nValueNumberHidden == 0;
        tuplet.bHidden = dlg.m_nSymbolShown == 0;
        // Compared with 1 exactly, so a combo box without a selection, index -1, counts as this
        // symbol alone.
        tuplet.bAllSymbols = dlg.m_nValueNumberScope == 1;
        tuplet.bAllSubsequent = dlg.m_nSymbolScope == 1;
    }
    return nResult;
}

BOOL CTupletPropertiesDlg::OnInitDialog()
{
    // The base class must run first, because its exchange attaches the two spin members to their
    // controls. The calls below act on those controls.
    CDialog::OnInitDialog();
    m_spinDivision.SetRange(1, MAX_NUMBER);
    m_spinValue.SetRange(1, MAX_NUMBER);
    // Ties each spin control to the edit that shows its number. The edit ids are found because
    // TupletSpin registered the inner line edits under them.
    m_spinDivision.SetBuddy(GetDlgItem(IDC_DIVISION_EDIT));
    m_spinValue.SetBuddy(GetDlgItem(IDC_VALUE_EDIT));
    return TRUE;
}

// The spin controls are merely attached here; the numbers themselves travel through the edits. The
// limits of 1 to MAX_NUMBER come from the spin boxes' ranges and are not tested in this exchange.
void CTupletPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DIVISION_SPIN, m_spinDivision);
    DDX_Control(pDX, IDC_VALUE_SPIN, m_spinValue);
    DDX_TextInt(pDX, IDC_DIVISION_EDIT, m_nDivision);
    DDX_TextInt(pDX, IDC_VALUE_EDIT, m_nValue);
    DDX_Check(pDX, IDC_VALUE_NUMBER_HIDDEN, m_nValueNumberHidden);
    DDX_CBIndex(pDX, IDC_VALUE_NUMBER_SCOPE, m_nValueNumberScope);
    DDX_Check(pDX, IDC_SYMBOL_SHOWN, m_nSymbolShown);
    DDX_CBIndex(pDX, IDC_SYMBOL_SCOPE, m_nSymbolScope);
}

} // namespace tv
