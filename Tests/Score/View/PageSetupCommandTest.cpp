#include "IO/ZuzReader.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/PageSetupDialogHook.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Settings/PropertiesOwner.h"
#include "UI/DialogDocumentPageSetup.h"
#include "UI/PageLayoutsFile.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include "../../Mac/MacMFC/ModalDriver.h"
#include "../../TestData.h"
#include "../ScorePageTestSupport.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tv {
namespace {

// The fixture score with an undo history; busy while a task says so.
class PageSetupTestDocument : public CScoreDocument, public COperationDocument {
public:
    PageSetupTestDocument()
    {
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
        CZuzReader reader(CString(TV_TEST_DATA "/zuz/score_v586.zuz"), nullptr);
        bLoaded = reader.LoadFile() && score.LoadZuz(this, reader);
    }

    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }
    COperationManager* GetOperationManager() override { return &manager; }
    BOOL SetBusy(BOOL bBusy) override
    {
        const BOOL bWas = bBusyNow;
        bBusyNow = bBusy;
        bWasEverBusy = bWasEverBusy || bBusy;
        return bWas;
    }
    CScorePathRoot* GetScorePathRoot() override { return &score; }
    CMidiPathRoot* GetMidiPathRoot() override { return nullptr; }
    void SetModifiedFlag(BOOL) override {}
    void OnAutosaveEdit() override {}

    bool bLoaded = false;
    BOOL bBusyNow = FALSE;
    bool bWasEverBusy = false;
    CScore score;
    COperationHistory history{this};
    COperationManager manager{this, &history, &m_counter};

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter{100};
};

class PageSetupCommandTest : public testing::Test {
protected:
    PageSetupCommandTest()
    {
        settings.SetInt(PROPERTY_PAGE_UNITS, 0);
        settings.SetInt(PROPERTY_DEFAULT_PAPER, PAPER_LETTER);
        settings.SetInt(PROPERTY_DEFAULT_ORIENTATION, ORIENTATION_PORTRAIT);
        QFile::remove(GetPageLayoutsFilePath(false).ToQString());
        SetPageSetupDialogRunner(&CDialogDocumentPageSetup::Run);
    }
    ~PageSetupCommandTest() override
    {
        SetPageSetupDialogRunner({});
        QFile::remove(GetPageLayoutsFilePath(false).ToQString());
    }

    page_test::SettingsScope settings;
    PageSetupTestDocument document;
};

TEST_F(PageSetupCommandTest, OKAppliesALandscapeA4PageListAsOneUndoStepThatUndoRestores)
{
    ASSERT_TRUE(document.bLoaded);
    CScoreContext context(&document.score, &document.manager, nullptr);
    context.SyncWithScore();
    CPart* pPart = context.GetCurrentPart();
    ASSERT_NE(pPart, nullptr);
    pPart->GetPageList().mode = PAGE_MODE_LOOSE_LEAF;
    pPart->GetPageList().paperKind = PAPER_LETTER;
    pPart->GetPageList().orientation = ORIENTATION_PORTRAIT;
    const CScorePageList before = pPart->GetPageList();
    const int nRevision = document.score.GetLayoutRevision();

    ModalDriver driver([](TVQtDialog* pDialog) {
        if (pDialog->objectName() != "CDialogDocumentPageSetup")
            return false;
        auto* pPaper = pDialog->findChild<QComboBox*>("comboBoxTypes");
        pPaper->setCurrentIndex(pPaper->findText("A4 (210 x 297 mm)"));
        auto* pOrientation = pDialog->findChild<QComboBox*>("comboBoxOrientation");
        pOrientation->setCurrentIndex(pOrientation->findText("Landscape"));
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    ModalFailSafe failSafe(10000);
    EXPECT_TRUE(context.PageSetup());
    EXPECT_FALSE(failSafe.Fired());

    const CScorePageList& after = pPart->GetPageList();
    EXPECT_EQ(after.paperKind, PAPER_A4);
    EXPECT_EQ(after.orientation, ORIENTATION_LANDSCAPE);
    EXPECT_EQ(after.GetDefault(PAGE_ROLE_REGULAR).width, A4_HEIGHT);
    EXPECT_EQ(after.GetDefault(PAGE_ROLE_REGULAR).height, A4_WIDTH);
    EXPECT_NE(document.score.GetLayoutRevision(), nRevision);
    context.SyncWithScore();
    EXPECT_EQ(context.GetPageSize(), CSize(A4_HEIGHT, A4_WIDTH)) << "the pages are laid out in landscape";
    EXPECT_TRUE(document.bWasEverBusy);
    EXPECT_FALSE(document.bBusyNow);

    ASSERT_EQ(document.history.Undo(), 1);
    const CScorePageList& undone = pPart->GetPageList();
    EXPECT_EQ(undone.paperKind, before.paperKind);
    EXPECT_EQ(undone.orientation, before.orientation);
    for (int nSlot = 0; nSlot < PAGE_DEFAULT_SLOTS; ++nSlot)
        EXPECT_TRUE(undone.GetDefault(nSlot) == before.GetDefault(nSlot)) << nSlot;
    EXPECT_EQ(document.history.Undo(), 0) << "the whole change was one step";
}

TEST_F(PageSetupCommandTest, CancelAndFitToPageChangeNothing)
{
    CScoreContext context(&document.score, &document.manager, nullptr);
    context.SyncWithScore();
    const int nRevision = document.score.GetLayoutRevision();
    for (const char* pszButton : {"cancel", "btnFitToPage"}) {
        SCOPED_TRACE(pszButton);
        ModalDriver driver([pszButton](TVQtDialog* pDialog) {
            if (pDialog->objectName() != "CDialogDocumentPageSetup")
                return false;
            if (QString(pszButton) == "cancel")
                pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
            else
                pDialog->findChild<QPushButton*>(pszButton)->click();
            return true;
        });
        ModalFailSafe failSafe(10000);
        EXPECT_TRUE(context.PageSetup());
        EXPECT_FALSE(failSafe.Fired());
    }
    EXPECT_EQ(document.score.GetLayoutRevision(), nRevision);
    EXPECT_FALSE(document.history.CanUndo());
}

} // namespace
} // namespace tv
