/*
 * Shows a small Qt form with a combo box of the supported languages and stores the entry picked in
 * it. The constructor only registers a factory, so the form is built later, when the dialog calls
 * for it. The choice travels as display text: the combo is filled from GetLanguageName, and
 * ApplySelectedName hands its current text back to SetLanguageByName.
 */
#include "LanguageSettingsDlg.h"

#include "LanguageManager.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace tv {
namespace {

TVQtDialog* BuildLanguageSettingsForm(CLanguageSettingsDlg* pDlg)
{
    QWidget* pParentWidget = GetDialogParentWidget(pDlg->m_pParentWnd);
    auto pDialog = std::make_unique<TVQtDialog>(pParentWidget, pDlg);
    pDialog->setObjectName("CLanguageSettingsDlg");
    pDialog->setWindowTitle(QCoreApplication::translate("CLanguageSettingsDlg", "Language Settings"));
    pDialog->resize(340, 86);
    auto* pLayout = new QVBoxLayout(pDialog.get());
    pLayout->setObjectName("verticalLayout");
    auto* pLabel = new QLabel(QCoreApplication::translate("CLanguageSettingsDlg", "Choose language"), pDialog.get());
    pLabel->setObjectName("label");
    pLayout->addWidget(pLabel);
    auto* pCombo = new QComboBox(pDialog.get());
    // ApplySelectedName finds the combo by this object name; if the two differ, the choice is not
    // stored.
    pCombo->setObjectName("comboBox");
    const quint16 nChosen = CLanguageManager::GetLanguage();
    for (const quint16 nLanguage : CLanguageManager::GetSupportedLanguages()) {
        pCombo->addItem(CLanguageManager::GetLanguageName(nLanguage).ToQString());
        // The entry just added is the last, so its index is count - 1. When no language matches,
        // Qt leaves the first entry current.
        if (nLanguage == nChosen)
            pCombo->setCurrentIndex(pCombo->count() - 1);
    }
    pLayout->addWidget(pCombo);
    auto* pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok, pDialog.get());
    pButtonBox->setObjectName("buttonBox");
    pLayout->addWidget(pButtonBox);
    pDialog->setButtonBox(pButtonBox);
    return pDialog.release();
}

} // namespace

CLanguageSettingsDlg::CLanguageSettingsDlg(CLanguageManager* pManager, CWnd* pParent)
    : CDialog(pParent), m_pManager(pManager)
{
    RegisterDialogFactory(this, [this] { return BuildLanguageSettingsForm(this); });
}

CLanguageSettingsDlg::~CLanguageSettingsDlg() = default;

void CLanguageSettingsDlg::ApplySelectedName()
{
    // Without a real window or a combo in it, the stored language stays as it is.
    if (auto* pCombo = m_hWnd != nullptr && !IsSpecialHandle(m_hWnd) ? m_hWnd->findChild<QComboBox*>("comboBox") : nullptr)
        CLanguageManager::SetLanguageByName(CString(pCombo->currentText()));
}

void CLanguageSettingsDlg::OnOK()
{
    ApplySelectedName();
    CDialog::OnOK();
}

void CLanguageSettingsDlg::OnClose()
{
    ApplySelectedName();
    CDialog::OnClose();
}

} // namespace tv
