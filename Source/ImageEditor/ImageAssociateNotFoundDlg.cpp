/*
 * Builds a dialog with three radio buttons and reports the picked one as a Choice value. The
 * constructor registers a factory that creates the Qt form, and OnOK copies the checked button's
 * id into m_nChoice before the base class finishes. Builder and OnOK share the object name
 * "buttonGroup", so the two must change together.
 */
#include "ImageEditor/ImageAssociateNotFoundDlg.h"

#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace tv {

namespace {

QString AssociateNotFoundText(const char* pszText)
{
    // The context string is part of the lookup key, so translations must be filed under the same
    // name.
    return QCoreApplication::translate("CImageAssociateNotFoundDlg", pszText);
}

TVQtDialog* BuildAssociateNotFoundForm(CImageAssociateNotFoundDlg* pDlg)
{
    QWidget* pParentWidget = GetDialogParentWidget(pDlg->m_pParentWnd);
    // Held by the smart pointer until the form is complete; release then passes it to the
    // factory's caller.
    auto pDialog = std::make_unique<TVQtDialog>(pParentWidget, pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CImageAssociateNotFoundDlg");
    pDialog->setWindowTitle(AssociateNotFoundText("Associated Image File"));
    pDialog->resize(504, 290);
    auto* pLayout = new QVBoxLayout(pForm);
    auto* pLabel = new QLabel(
        AssociateNotFoundText("The TIF image associated with this file was not found in its original location."), pForm);
    pLabel->setObjectName("label");
    pLabel->setAlignment(Qt::AlignCenter);
    pLabel->setWordWrap(true);
    pLayout->addWidget(pLabel);
    auto* pGroup = new QButtonGroup(pForm);
    pGroup->setObjectName("buttonGroup");
    const std::pair<const char*, const char*> buttons[] = {
        {"radioButtonSearch", "Search my computer for missing .TIF file"},
        {"radioButtonOpen", "Open \"View > Associate Image Files\""},
        {"radioButtonIgnore", "Ignore the .TIF image. Open just the ZUZ file"},
    };
    // Ids count up in array order, so the rows must follow the Choice enum: the second row gets 1,
    // choiceAssociate.
    int nChoice = CImageAssociateNotFoundDlg::choiceSearch;
    for (const auto& [pszName, pszText] : buttons) {
        auto* pButton = new QRadioButton(AssociateNotFoundText(pszText), pForm);
        pButton->setObjectName(pszName);
        pGroup->addButton(pButton, nChoice++);
        pLayout->addWidget(pButton);
    }
    // Matches the initial m_nChoice, so an untouched form and an unanswered one give the same
    // choice.
    pGroup->button(CImageAssociateNotFoundDlg::choiceIgnore)->setChecked(true);
    auto* pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok, pForm);
    pButtonBox->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtonBox);
    pLayout->addWidget(pButtonBox);
    return pDialog.release();
}

} // namespace

// The form has no template id.
CImageAssociateNotFoundDlg::CImageAssociateNotFoundDlg(CWnd* pParent) : CDialog(pParent)
{
    // The factory captures this, so it must not be called once the dialog is destroyed.
    RegisterDialogFactory(this, [this] { return BuildAssociateNotFoundForm(this); });
}

CImageAssociateNotFoundDlg::~CImageAssociateNotFoundDlg() = default;

void CImageAssociateNotFoundDlg::OnOK()
{
    if (m_hWnd != nullptr) {
        // checkedId answers -1 when no button is checked.
        if (auto* pGroup = m_hWnd->findChild<QButtonGroup*>("buttonGroup"); pGroup != nullptr && pGroup->checkedId() >= 0)
            m_nChoice = pGroup->checkedId();
    }
    CDialog::OnOK();
}

} // namespace tv
