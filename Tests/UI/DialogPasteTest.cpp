#include "Mac/MacMFC/QtDialog.h"
#include "Score/Pagging/ScoreClipboard.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"
#include "Tonvia4.h"
#include "Tonvia4Doc.h"
#include "UI/DialogPaste.h"
#include "Undo/OperationManager.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "../TestData.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>

namespace tv {
namespace {

// The form's buttons as one line: checked ones upper case, disabled ones in
// brackets; Merge, Insert, Before, After, Replace, the check box.
std::string FormState(TVQtDialog* pDialog)
{
    std::string text;
    for (const char* pszName : {"radioButtonMerge", "radioButtonInsert", "radioButtonPasteBefore",
                                "radioButtonPasteAfter", "radioButtonReplace", "checkBoxShowBefore"}) {
        const auto* pButton = pDialog->findChild<QAbstractButton*>(pszName);
        if (pButton == nullptr)
            return std::string("no ") + pszName;
        std::string name = std::string(pszName).substr(pButton->inherits("QCheckBox") ? 8 : 11);
        for (char& c : name)
            c = static_cast<char>(pButton->isChecked() ? std::toupper(c) : std::tolower(c));
        text += (text.empty() ? "" : " ") + (pButton->isEnabled() ? name : "(" + name + ")");
    }
    return text;
}

void Click(TVQtDialog* pDialog, const char* pszName)
{
    pDialog->findChild<QAbstractButton*>(pszName)->click();
}

void EndDialog(TVQtDialog* pDialog, QDialogButtonBox::StandardButton button)
{
    pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
}

// The program's clipboard holding the whole first part of the fixture
// score, and a document of the same score to paste into.
class PasteOptionsDialog : public testing::Test {
protected:
    PasteOptionsDialog()
    {
        apptest::PreparedApp();
        SetPasteOptionsDialogRunner(&CDialogPaste::Run);
        m_pSource = OpenFixture();
        m_pTarget = OpenFixture();
        CPart* pPart = m_pSource->GetScore()->GetPart(0);
        pPart->SetCopyMark(TRUE);
        Clipboard().Copy(pPart, TRUE, TRUE);
        Clipboard().SetShowPasteOptions(TRUE);
        Clipboard().GetPasteOptions() = CPasteOptions();
    }
    ~PasteOptionsDialog() override
    {
        Clipboard().Clear();
        SetPasteOptionsDialogRunner(nullptr);
    }

    static std::unique_ptr<CTonvia4Doc> OpenFixture()
    {
        auto pDocument = std::make_unique<CTonvia4Doc>();
        pDocument->m_bAutoDelete = FALSE;
        EXPECT_TRUE(pDocument->OnOpenDocument(TestDataPath("zuz/score_v586.zuz").toUtf8().constData()));
        return pDocument;
    }

    static CScoreClipboard& Clipboard() { return apptest::PreparedApp().GetScoreClipboard(); }

    int TargetBars() const { return m_pTarget->GetScore()->GetPart(0)->GetSystemManager()->GetSystemCount(); }

    // A barline paste at bar 1 of the target; the step works on the dialog
    // when it shows (the form as it opened is kept) and ends it.
    void Paste(BOOL bReplace, const std::function<void(TVQtDialog*)>& step)
    {
        m_shown.clear();
        ModalDriver driver([&](TVQtDialog* pDialog) {
            if (pDialog->objectName() != "CDialogPaste")
                return false;
            m_shown = FormState(pDialog);
            step(pDialog);
            return true;
        });
        ModalFailSafe failSafe;
        CSystemManager* pManager = m_pTarget->GetScore()->GetPart(0)->GetSystemManager();
        Clipboard().PasteAtBarline(pManager, 1, m_pTarget->GetOperationManager(), bReplace);
        EXPECT_FALSE(failSafe.Fired());
    }

    std::unique_ptr<CTonvia4Doc> m_pSource;
    std::unique_ptr<CTonvia4Doc> m_pTarget;
    // The form as the dialog opened; empty when it did not show.
    std::string m_shown;
};

// Each click is stored at once: the next paste opens as the last one left
// it, Cancel included; Paste Replace always opens on Replace.
TEST_F(PasteOptionsDialog, ReopensWithTheOptionsLastClicked)
{
    const int nBars = TargetBars();
    const int nClipboardBars = Clipboard().GetPart()->GetSystemManager()->GetSystemCount();
    Paste(FALSE, [](TVQtDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), "Paste options dialog");
        Click(pDialog, "radioButtonInsert");
        Click(pDialog, "radioButtonPasteAfter");
        EndDialog(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(m_shown, "MERGE insert (PASTEBEFORE) (pasteafter) replace SHOWBEFORE");
    EXPECT_EQ(TargetBars(), nBars + nClipboardBars);

    Paste(FALSE, [](TVQtDialog* pDialog) {
        Click(pDialog, "radioButtonReplace");
        EndDialog(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(m_shown, "merge INSERT pastebefore PASTEAFTER replace SHOWBEFORE");
    EXPECT_EQ(TargetBars(), nBars + nClipboardBars);
    EXPECT_TRUE(Clipboard().GetPasteOptions().bReplace);
    EXPECT_FALSE(Clipboard().GetPasteOptions().bInsert);

    Paste(FALSE, [](TVQtDialog* pDialog) {
        Click(pDialog, "radioButtonInsert");
        EndDialog(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(m_shown, "merge insert (pastebefore) (PASTEAFTER) REPLACE SHOWBEFORE");

    Paste(TRUE, [](TVQtDialog* pDialog) { EndDialog(pDialog, QDialogButtonBox::Cancel); });
    EXPECT_EQ(m_shown, "merge insert (pastebefore) (PASTEAFTER) REPLACE SHOWBEFORE");
    EXPECT_EQ(TargetBars(), nBars + nClipboardBars);
}

// Unchecking the box and pressing OK pastes at once; the following barline
// pastes go without the dialog until the paste tool is picked again.
TEST_F(PasteOptionsDialog, UncheckingTheBoxPastesWithoutTheDialogUntilTheToolIsPickedAgain)
{
    const int nBars = TargetBars();
    const int nClipboardBars = Clipboard().GetPart()->GetSystemManager()->GetSystemCount();
    Clipboard().GetPasteOptions().bInsert = 1;
    Paste(FALSE, [](TVQtDialog* pDialog) {
        Click(pDialog, "checkBoxShowBefore");
        EndDialog(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_FALSE(m_shown.empty());
    EXPECT_FALSE(Clipboard().IsShowPasteOptions());
    EXPECT_EQ(TargetBars(), nBars + nClipboardBars);

    Paste(FALSE, [](TVQtDialog* pDialog) { EndDialog(pDialog, QDialogButtonBox::Cancel); });
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(TargetBars(), nBars + 2 * nClipboardBars);

    Clipboard().SetShowPasteOptions(TRUE);
    Paste(FALSE, [](TVQtDialog* pDialog) { EndDialog(pDialog, QDialogButtonBox::Cancel); });
    EXPECT_EQ(m_shown, "merge INSERT PASTEBEFORE pasteafter replace SHOWBEFORE");
    EXPECT_EQ(TargetBars(), nBars + 2 * nClipboardBars);
}

// The application owns the clipboard the score library reaches, and a
// save-all that goes through empties it.
TEST_F(PasteOptionsDialog, TheApplicationsClipboardIsInstalledAndSaveAllEmptiesIt)
{
    EXPECT_EQ(GetScoreClipboard(), &Clipboard());
    ASSERT_FALSE(Clipboard().IsEmpty());
    apptest::CloseAllDocuments();
    EXPECT_TRUE(apptest::PreparedApp().SaveAllModified());
    EXPECT_TRUE(Clipboard().IsEmpty());
}

} // namespace
} // namespace tv
