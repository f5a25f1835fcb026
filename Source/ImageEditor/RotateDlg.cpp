/*
 * Lets the user enter a rotation angle and choose between clipping and expanding the image. The
 * constructor registers a factory that builds the Qt form, and DoDataExchange then moves the two
 * values between the form and the public members. The edit field and the "Expand" button are
 * registered under control ids, which the exchange uses to find them. The "Clip" button has no id
 * and is found by its object name, so that name must stay the same in both places.
 */
#include "ImageEditor/RotateDlg.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace tv {

namespace {

QString RotateText(const char* pszText)
{
    return QCoreApplication::translate("CRotateDlg", pszText);
}

// The unique_ptr holds the dialog only while the form is put together; release() hands it to the
// caller, and the child widgets belong to their Qt parents.
TVQtDialog* BuildRotateForm(CRotateDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CRotateDlg");
    pDialog->setWindowTitle(RotateText("Rotate"));
    pDialog->resize(249, 168);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");

    auto* pLabel = new QLabel(RotateText("Angle in degress"), pForm);
    pLabel->setObjectName("label");
    pGrid->addWidget(pLabel, 0, 0);
    auto* pEdit = new QLineEdit(pForm);
    pEdit->setObjectName("lineEdit");
    RegisterDialogItem(pEdit, CRotateDlg::IDC_ANGLE, CONTROL_KIND_EDIT);
    pGrid->addWidget(pEdit, 1, 0);

    auto* pGroup = new QGroupBox(RotateText("Mode"), pForm);
    pGroup->setObjectName("groupBox");
    auto* pModes = new QVBoxLayout(pGroup);
    auto* pClip = new QRadioButton(RotateText("Clip image"), pGroup);
    pClip->setObjectName("radioButtonClip");
    pModes->addWidget(pClip);
    auto* pExpand = new QRadioButton(RotateText("Expand image"), pGroup);
    pExpand->setObjectName("radioButtonExpand");
    RegisterDialogItem(pExpand, CRotateDlg::IDC_EXPAND, CONTROL_KIND_RADIO);
    pModes->addWidget(pExpand);
    pGrid->addWidget(pGroup, 2, 0);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setCenterButtons(true);
    pDialog->setButtonBox(pButtons);
    // The buttons sit in column 1 and span the three rows of label, edit field and group.
    pGrid->addWidget(pButtons, 0, 1, 3, 1);
    return pDialog.release();
}

} // namespace

CRotateDlg::CRotateDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildRotateForm(this); });
}

CRotateDlg::~CRotateDlg() = default;

void CRotateDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_EXPAND, m_nMode);
    // "Clip image" is the other button of the group, checked when "Expand" is not.
    if (!pDX->m_bSaveAndValidate && m_nMode == 0 && m_hWnd != nullptr) {
        if (auto* pClip = m_hWnd->findChild<QRadioButton*>("radioButtonClip"))
            pClip->setChecked(true);
    }
    DDX_TextDouble(pDX, IDC_ANGLE, m_fAngle);
    if (pDX->m_bSaveAndValidate && m_hWnd != nullptr) {
        // The exchange accepts ',' as a decimal point; the angle ends there.
        auto* pEdit = qobject_cast<QLineEdit*>(tv::GetDlgItem(m_hWnd, IDC_ANGLE));
        // Without an edit field the text is empty, no comma is found and the exchanged value
        // stands.
        const QString text = pEdit != nullptr ? pEdit->text() : QString();
        const qsizetype nComma = text.indexOf(',');
        // For "12,5" the comma is at index 2, so the angle becomes 12 and not 12.5.
        if (nComma >= 0)
            m_fAngle = text.left(nComma).toDouble();
    }
}

} // namespace tv
