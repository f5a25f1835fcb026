#include "ImageEditor/ThresholdDlg.h"

#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

TVQtDialog* BuildThresholdForm(CThresholdDlg* pDlg)
{
    QWidget* pParentWidget = GetDialogParentWidget(pDlg->m_pParentWnd);
    auto pDialog = std::make_unique<TVQtDialog>(pParentWidget, pDlg);
    pDialog->setObjectName("CThresholdDlg");
    pDialog->setWindowTitle(QCoreApplication::translate("CThresholdDlg", "Thresholding"));
    auto* pForm = new QFormLayout(pDialog.get());
    auto* pSpin = new QSpinBox(pDialog.get());
    pSpin->setObjectName("thresholdSpinBox");
    pSpin->setRange(0, CThresholdDlg::MAX_THRESHOLD);
    pForm->addRow(QCoreApplication::translate("CThresholdDlg", "Grey level"), pSpin);
    auto* pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog.get());
    pButtonBox->setObjectName("buttonBox");
    pForm->addRow(pButtonBox);
    pDialog->setButtonBox(pButtonBox);
    RegisterDialogItem(pSpin, CThresholdDlg::IDC_THRESHOLD);
    return pDialog.release();
}

} // namespace

CThresholdDlg::CThresholdDlg(int nThreshold, CWnd* pParent) : CDialog(pParent), m_nThreshold(nThreshold)
{
    RegisterDialogFactory(this, [this] { return BuildThresholdForm(this); });
}

CThresholdDlg::~CThresholdDlg() = default;

int CThresholdDlg::Ask(int nProposed)
{
    if (!IsGuiThread())
        return nProposed;
    CThresholdDlg dialog(std::clamp(nProposed, 0, MAX_THRESHOLD));
    return dialog.DoModal() == IDOK ? dialog.m_nThreshold : nProposed;
}

void CThresholdDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    auto* pSpin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_THRESHOLD));
    if (pSpin == nullptr)
        return;
    if (pDX->m_bSaveAndValidate)
        m_nThreshold = pSpin->GetPos();
    else
        pSpin->SetPos(m_nThreshold);
}

} // namespace tv
