/*
 * Builds and runs the start-up welcome window and reports whether it should appear again. The
 * constructor registers a factory that builds the Qt form in code, and Run shows the dialog
 * modally. Three buttons open help pages through the application class. The check box is read only
 * on OK, found by its object name, and the answer travels through m_bShowAgain to Run's caller.
 */
#include "WelcomeDlg.h"

#include "LanguageManager.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "ProgramInfo.h"
#include "Resources/ResourceIds.h"
#include "Tonvia4.h"
#include "UI/TaskDlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <tuple>

namespace tv {

namespace {

QString WelcomeText(const char* pszText)
{
    return QCoreApplication::translate("CWelcomeDlg", pszText);
}

QLabel* AddWelcomeLabel(QWidget* pForm, QBoxLayout* pLayout, const char* pszName, const QString& strText)
{
    auto* pLabel = new QLabel(strText, pForm);
    pLabel->setObjectName(pszName);
    pLabel->setAlignment(Qt::AlignCenter);
    pLayout->addWidget(pLabel);
    return pLabel;
}

TVQtDialog* BuildWelcomeForm(CWelcomeDlg* pDlg)
{
    InitStartWindowResources();
    // Held by the unique_ptr until the form is complete, then released to the caller. The child
    // widgets belong to the form and go with it.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CWelcomeDlg");
    pDialog->setWindowTitle(WelcomeText("Welcome"));
    pDialog->resize(CWelcomeDlg::WINDOW_WIDTH, CWelcomeDlg::WINDOW_HEIGHT);
    auto* pLayout = new QVBoxLayout(pForm);
    QLabel* pBanner = AddWelcomeLabel(pForm, pLayout, "welcomeBannerLabel", QString());
    pBanner->setPixmap(QPixmap(CWelcomeDlg::GetBannerResource().ToQString()));
    AddWelcomeLabel(pForm, pLayout, "label_4", QString());
    QLabel* pGreeting = AddWelcomeLabel(pForm, pLayout, "label_2",
                                        "<span style=\"font-weight:700;\">" + WelcomeText("Welcome to Tonvia 64")
                                            + "</span>");
    pGreeting->setTextFormat(Qt::RichText);
    // Has no parent yet; addLayout below hands the row over to the form's layout.
    auto* pChooseRow = new QHBoxLayout;
    pChooseRow->setObjectName("horizontalLayout_2");
    pChooseRow->setContentsMargins(0, 0, 0, 20);
    AddWelcomeLabel(pForm, pChooseRow, "label_3", WelcomeText("For Tonvia\u2019s Online Help system, choose an option:"));
    pLayout->addLayout(pChooseRow);
    const std::tuple<const char*, const char*, UINT> buttons[] = {
        {"gettingStartedButton", "Getting started", ID_HELP_GETTING_STARTED},
        {"tableOfContentsButton", "Table of Contents", ID_HELP_TABLE_OF_CONTENTS},
        {"keyboardShortcutsButton", "Keyboard Shortcuts", ID_HELP_KEYBOARD_SHORTCUTS}};
    for (const auto& [pszName, pszText, nCommand] : buttons) {
        auto* pButton = new QPushButton(WelcomeText(pszText), pForm);
        pButton->setObjectName(pszName);
        // A push button in a QDialog is auto-default and would take Enter when focused; this turns
        // that off for the help buttons.
        pButton->setAutoDefault(false);
        // The form is the connection's context, so the connection ends with it. The command is
        // copied into the lambda, which outlives the loop variable.
        QObject::connect(pButton, &QPushButton::clicked, pForm,
                         [nCommand = nCommand] { CTonvia4App::OpenHelpPage(nCommand); });
        pLayout->addWidget(pButton);
    }
    auto* pTipRow = new QHBoxLayout;
    pTipRow->setObjectName("horizontalLayout_3");
    pTipRow->setContentsMargins(0, 20, 0, 15);
    AddWelcomeLabel(pForm, pTipRow, "label_5", WelcomeText("TIP: Go to HELP menu for these and other options."));
    pLayout->addLayout(pTipRow);
    auto* pLine = new QFrame(pForm);
    pLine->setObjectName("line");
    pLine->setFrameShape(QFrame::HLine);
    pLayout->addWidget(pLine);
    auto* pCheck = new QCheckBox(WelcomeText("Don\u2019t show this window again"), pForm);
    // OnOK looks the check box up by this name, so both places must change together. If they
    // differ, the tick is ignored.
    pCheck->setObjectName("dontShowAgainCheckbox");
    pLayout->addWidget(pCheck);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pLayout->addWidget(pButtons);
    return pDialog.release();
}

} // namespace

CWelcomeDlg::CWelcomeDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildWelcomeForm(this); });
}

CString CWelcomeDlg::GetBannerResource()
{
    CString strName = "TV64_{edition}_Welcome_Banner_{language}.svg";
    // Both placeholders must be filled before the name matches a resource; with the language code
    // "ger" it ends in "_Welcome_Banner_ger.svg".
    strName.Replace("{edition}", PROGRAM_EDITION);
    strName.Replace("{language}", CLanguageManager::GetLanguageCode(CLanguageManager::GetLanguage()));
    return ":/logo/" + strName;
}

bool CWelcomeDlg::Run()
{
    // The flag starts as true and only OnOK changes it, so closing the window in another way
    // answers true.
    CWelcomeDlg dialog;
    dialog.DoModal();
    return dialog.m_bShowAgain;
}

BOOL CWelcomeDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // Freezes the size the form already has, before the window is centred by it.
    m_hWnd->setFixedSize(m_hWnd->size());
    CentreStartWindow(m_hWnd);
    return TRUE;
}

void CWelcomeDlg::OnOK()
{
    // Read before the base class ends the dialog. A missing window or check box counts as not
    // ticked, so the welcome window stays on.
    const auto* pCheck = m_hWnd != nullptr ? m_hWnd->findChild<QCheckBox*>("dontShowAgainCheckbox") : nullptr;
    m_bShowAgain = pCheck == nullptr || !pCheck->isChecked();
    CDialog::OnOK();
}

} // namespace tv
