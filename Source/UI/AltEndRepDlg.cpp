/*
 * Edits a bit mask through a row of check boxes, one for each of the low bits. Run copies the mask
 * in, the form built by the registered factory gives the boxes consecutive control ids, and
 * DoDataExchange turns bits into ticks and back. The mask returns to the caller on OK alone.
 */
#include "UI/AltEndRepDlg.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

#include <memory>

namespace tv {

namespace {

TVQtDialog* BuildAltEndRepForm(CAltEndRepDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CAltEndRepDlg");
    pDialog->setWindowTitle(QCoreApplication::translate("CAltEndRepDlg", "Repeats"));
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    auto* pLabel = new QLabel(QCoreApplication::translate("CAltEndRepDlg", "Select Ending Sequence."), pForm);
    pLabel->setObjectName("static0");
    pGrid->addWidget(pLabel, 0, 0, 1, 5);
    // The index i serves as grid column, id offset and bit number, while the caption counts from
    // one: i = 2 gives the box "3" with id 1042.
    for (int i = 0; i < CAltEndRepDlg::ENDING_COUNT; ++i) {
        auto* pCheck = new QCheckBox(QString::number(i + 1), pForm);
        pCheck->setObjectName(QString("checkBox%1").arg(i + 1));
        RegisterDialogItem(pCheck, CAltEndRepDlg::IDC_FIRST_ENDING + i, CONTROL_KIND_CHECK_BOX);
        pGrid->addWidget(pCheck, 1, i);
    }
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 2, 0, 1, CAltEndRepDlg::ENDING_COUNT);
    return pDialog.release();
}

} // namespace

CAltEndRepDlg::CAltEndRepDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildAltEndRepForm(this); });
}

CAltEndRepDlg::~CAltEndRepDlg() = default;

int CAltEndRepDlg::Run(DWORD& dwEndings)
{
    CAltEndRepDlg dlg;
    // The mask is signed in the dialog and unsigned outside; the casts there and back keep the
    // bits.
    dlg.m_nEndingMask = static_cast<int>(dwEndings);
    const int nResult = dlg.DoModal();
    if (nResult == IDOK)
        dwEndings = static_cast<DWORD>(dlg.m_nEndingMask);
    return nResult;
}

BOOL CAltEndRepDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

void CAltEndRepDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < ENDING_COUNT; ++i) {
        const int nBit = 1 << i;
        // The bit seeds nChecked for filling the box; when saving, DDX_Check replaces it with the
        // box's state.
        int nChecked = (m_nEndingMask & nBit) != 0 ? 1 : 0;
        // Each save changes a single bit, so the others survive: with 0x105, clearing box 3
        // removes 0x004 and leaves 0x101.
        DDX_Check(pDX, IDC_FIRST_ENDING + i, nChecked);
        if (pDX->m_bSaveAndValidate)
            m_nEndingMask = nChecked != 0 ? (m_nEndingMask | nBit) : (m_nEndingMask & ~nBit);
    }
}

} // namespace tv
