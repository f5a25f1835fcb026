#include "Mac/MacMFC/Dialog.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "ModalDriver.h"
#include "ScopedEnv.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tv {
namespace {

constexpr UINT IDD_TEST = 4711;
constexpr int IDC_NAME = 1001;
constexpr int IDC_CAPTION = 1002;

// A form with a line edit, a label and OK/Cancel, whose members travel
// through data exchange.
class CTestDialog : public CDialog {
public:
    explicit CTestDialog(CWnd* pParent = nullptr) : CDialog(IDD_TEST, pParent)
    {
        RegisterDialogFactory(this, [this] { return BuildForm(); });
    }

    TVQtDialog* BuildForm()
    {
        ++m_nBuilt;
        auto pDialog = std::make_unique<TVQtDialog>(nullptr, this);
        auto* pLayout = new QVBoxLayout(pDialog.get());
        auto* pEdit = new QLineEdit(pDialog.get());
        auto* pLabel = new QLabel(pDialog.get());
        auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog.get());
        pLayout->addWidget(pEdit);
        pLayout->addWidget(pLabel);
        pLayout->addWidget(pButtons);
        pDialog->setButtonBox(pButtons);
        RegisterDialogItem(pEdit, IDC_NAME);
        RegisterDialogItem(pLabel, IDC_CAPTION);
        // Writing values must not look like the user typing.
        QObject::connect(pEdit, &QLineEdit::textChanged, [this] { ++m_nTextSignals; });
        return pDialog.release();
    }

    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_strName);
        DDX_Text(pDX, IDC_CAPTION, m_strCaption);
        if (m_bFailExchange)
            AfxThrowUserException();
    }

    void OnCancel() override
    {
        ++m_nCancels;
        if (!m_bKeepOpenOnCancel)
            CDialog::OnCancel();
    }

    CString m_strName;
    CString m_strCaption;
    int m_nBuilt = 0;
    int m_nTextSignals = 0;
    int m_nCancels = 0;
    bool m_bFailExchange = false;
    bool m_bKeepOpenOnCancel = false;
};

QLineEdit* NameEdit(TVQtDialog* pDialog)
{
    return qobject_cast<QLineEdit*>(FindChildControl(pDialog, ControlID{IDC_NAME, CONTROL_KIND_EDIT}));
}

TEST(Dialog, LiveDialogsOfOneClassHaveFactoriesOfTheirOwn)
{
    CTestDialog dialog;
    int nHelpOfGone = 0;
    {
        CTestDialog gone;
        nHelpOfGone = static_cast<int>(gone.m_nIDHelp);
        EXPECT_NE(gone.m_nIDHelp, dialog.m_nIDHelp);
    }
    CTestDialog later;
    EXPECT_NE(static_cast<int>(later.m_nIDHelp), nHelpOfGone) << "keys are never reused";

    // The remaining dialog still runs through its own factory.
    ModalFailSafe failSafe;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        dialog.EndDialog(7);
        return pDialog != nullptr;
    });
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_EQ(dialog.m_nBuilt, 1);
    EXPECT_EQ(later.m_nBuilt, 0);
    EXPECT_FALSE(failSafe.Fired());
}

TEST(Dialog, DialogWithoutTemplateOrFactoryShowsNoForm)
{
    // Registered, but made without any template: nothing is built.
    struct CNoTemplateDialog : CDialog {
        CNoTemplateDialog()
        {
            RegisterDialogFactory(this, [this] {
                ++nBuilt;
                return new TVQtDialog(nullptr, this);
            });
        }
        int nBuilt = 0;
    } noTemplate;
    EXPECT_EQ(noTemplate.DoModal(), IDCANCEL);
    EXPECT_EQ(noTemplate.nBuilt, 0);

    // No factory at all: the user is told, unless notices are silenced.
    const ScopedEnv shown("TV_NOT_IMPLEMENTED", nullptr);
    QString strShown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    SetMessageBoxHook([&](QMessageBox& box) {
        strShown = box.text();
        icon = box.icon();
        return QMessageBox::Ok;
    });
    CDialog unregistered(IDD_TEST, nullptr);
    EXPECT_EQ(unregistered.DoModal(), IDCANCEL);
    SetMessageBoxHook({});
    EXPECT_EQ(strShown, "Not implemented yet. ");
    EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST(Dialog, OkReadsTheFormAndEveryRunBuildsANewForm)
{
    CTestDialog dialog;
    dialog.m_strName = "Alto";
    dialog.m_strCaption = "Voice";
    ModalFailSafe failSafe;
    QString strShownName;
    QString strShownCaption;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        strShownName = NameEdit(pDialog)->text();
        strShownCaption = qobject_cast<QLabel*>(FindChildControl(pDialog, ControlID{IDC_CAPTION, CONTROL_KIND_STATIC}))->text();
        NameEdit(pDialog)->setText("Tenor");
        // The button box's Ok acts as control IDOK.
        qobject_cast<QPushButton*>(FindChildControl(pDialog, ControlID{IDOK, CONTROL_KIND_BUTTON}))->click();
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(strShownName, "Alto");
    EXPECT_EQ(strShownCaption, "Voice");
    EXPECT_EQ(dialog.m_strName, "Tenor");
    EXPECT_EQ(dialog.m_nTextSignals, 1) << "only the user's edit signals";
    EXPECT_EQ(dialog.m_hWnd, nullptr);

    ModalDriver again([&](TVQtDialog* pDialog) {
        pDialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_nBuilt, 2);
    EXPECT_EQ(dialog.m_strName, "Tenor") << "cancel exchanges nothing";
    EXPECT_FALSE(failSafe.Fired());
}

TEST(Dialog, OkWithInvalidDataKeepsTheDialogOpen)
{
    CTestDialog dialog;
    ModalFailSafe failSafe;
    bool bStillShown = false;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        dialog.m_bFailExchange = true;
        pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        bStillShown = pDialog->isVisible() && ActiveModalDialog() == pDialog;
        dialog.m_bFailExchange = false;
        pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(bStillShown);
    EXPECT_FALSE(failSafe.Fired());
}

TEST(Dialog, EscapeAndCloseBoxGoThroughOnCancel)
{
    CTestDialog dialog;
    dialog.m_bKeepOpenOnCancel = true;
    ModalFailSafe failSafe;
    bool bStillShown = false;
    bool bEscapeBound = false;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        auto* pEscape = pDialog->findChild<QShortcut*>();
        bEscapeBound = pEscape != nullptr && pEscape->key() == QKeySequence(Qt::Key_Escape);
        if (pEscape != nullptr)
            emit pEscape->activated();
        pDialog->close();
        pDialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
        bStillShown = pDialog->isVisible();
        dialog.EndDialog(5);
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), 5);
    EXPECT_TRUE(bEscapeBound);
    EXPECT_EQ(dialog.m_nCancels, 3);
    EXPECT_TRUE(bStillShown) << "an OnCancel that does not end keeps the dialog";
    EXPECT_FALSE(failSafe.Fired());
}

TEST(Dialog, FailedInitialisationEndsTheRunWithMinusOne)
{
    CTestDialog dialog;
    dialog.m_bFailExchange = true;
    ModalFailSafe failSafe(3000);
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(failSafe.Fired()) << "the run must not wait for an event loop that nothing ends";
}

} // namespace
} // namespace tv
