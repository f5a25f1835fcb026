/*
 * Runs the score commands for page setup, adding empty pages, editing the header, inserting a part
 * and formatting, mostly through their real dialogs, and checks what they do to a loaded score. A
 * test syncs a CScoreContext with the fixture document, installs a driver that finds the dialog's
 * widgets by object name and presses a button, then calls the command, which blocks until the
 * dialog is answered. Results are read from the score, the layout revision and the undo history.
 * The dialog runners are global hooks, so they must be set before the command and cleared
 * afterwards. Undo checks mostly compare the score's written bytes from before the command with
 * those after the undo.
 */
#include "IO/ZuzReader.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/EditDialogHooks.h"
#include "Score/Pagging/PageSetupDialogHook.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Measure.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/SystemTemplateList.h"
#include "Score/ScoreDocument.h"
#include "Score/ETextStyleMgr.h"
#include "Settings/PropertiesOwner.h"
#include "UI/AddEmptyPagesDlg.h"
#include "UI/DialogDocumentPageSetup.h"
#include "UI/FirstPageDlg.h"
#include "UI/FormatScoreDlg.h"
#include "UI/NewRirDlg.h"
#include "UI/PageLayoutsFile.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/OperationNameList.h"

#include "../../Mac/MacMFC/ModalDriver.h"
#include "../../TestData.h"
#include "../ScoreFileBytes.h"
#include "../ScorePageTestSupport.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace tv {
namespace {

// The fixture score with an undo history; busy while a task says so.
class PageSetupTestDocument : public CScoreDocument, public COperationDocument {
public:
    // Loading happens in the body, after all members exist, because LoadZuz is handed this
    // document and can call back for its properties, counter or manager. The property sets are
    // created first for the same reason. A failed read or load only leaves bLoaded false, so tests
    // assert it before they touch the score.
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
    // Answers the previous state, so a caller can put it back when it ends. bWasEverBusy latches:
    // once a task has turned busy on, it stays true after bBusyNow has dropped to FALSE, which
    // lets a test see that a finished command was busy for a while.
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

    // Set once by the constructor; while it is false, the parts and systems the tests index need
    // not exist.
    bool bLoaded = false;
    BOOL bBusyNow = FALSE;
    bool bWasEverBusy = false;
    CScore score;
    // Declared before manager, which takes its address, and after score. Destruction runs in
    // reverse, so the manager goes first, then the history, then the score.
    COperationHistory history{this};
    COperationManager manager{this, &history, &m_counter};

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter{100};
};

// The names of the steps undo would take, newest first.
class UndoStepNames : public COperationNameList {
public:
    void ResetContent() override { rows.clear(); }
    // Answers the index of the row just added, as a list box does: the first name gives 0, the
    // second 1.
    int AddString(const CString& strText) override
    {
        rows.emplace_back(strText.GetString());
        return static_cast<int>(rows.size()) - 1;
    }
    std::vector<std::string> rows;
};

// Runs the command with the named dialog answered by the step; any other
// dialog fails the test by its time limit. Answers the command's result.
BOOL RunAnswering(const char* pszDialog, const std::function<void(TVQtDialog*)>& step,
                  const std::function<BOOL()>& command)
{
    // The driver must exist before the command starts, because the command does not return while
    // its dialog is open. Answering false leaves a dialog of another name unanswered, so it stays
    // open until the fail-safe ends it. The step is held by reference, which is enough as the
    // driver dies with this call.
    ModalDriver driver([pszDialog, &step](TVQtDialog* pDialog) {
        if (pDialog->objectName() != pszDialog)
            return false;
        step(pDialog);
        return true;
    });
    ModalFailSafe failSafe(10000);
    const BOOL bResult = command();
    // An EXPECT lets the function go on and still hand back the command's result after the time
    // limit was hit.
    EXPECT_FALSE(failSafe.Fired());
    return bResult;
}

// Fixes the settings the page setup dialog starts from and installs the real dialog as its runner.
// A test that also needs the format dialog must set and clear that runner itself, since the
// destructor clears only the page setup one.
class PageSetupCommandTest : public testing::Test {
protected:
    PageSetupCommandTest()
    {
        settings.SetInt(PROPERTY_PAGE_UNITS, 0);
        settings.SetInt(PROPERTY_DEFAULT_PAPER, PAPER_LETTER);
        settings.SetInt(PROPERTY_DEFAULT_ORIENTATION, ORIENTATION_PORTRAIT);
        // A layouts file left by an earlier run could change what the dialog offers, so it is
        // removed before the test as well as after it.
        QFile::remove(GetPageLayoutsFilePath(false).ToQString());
        SetPageSetupDialogRunner(&CDialogDocumentPageSetup::Run);
    }
    ~PageSetupCommandTest() override
    {
        // An empty runner takes the dialog out of the hook again, so the next test starts without
        // one.
        SetPageSetupDialogRunner({});
        QFile::remove(GetPageLayoutsFilePath(false).ToQString());
    }

    page_test::SettingsScope settings;
    PageSetupTestDocument document;
};

// The part starts as loose-leaf Letter portrait, so that choosing A4 landscape changes both the
// paper and the orientation. After one undo all checked values must be back, and a second undo
// must find nothing.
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
    // A copy, not a reference: the command changes the part's own list in place, and the undo
    // check needs the old values.
    const CScorePageList before = pPart->GetPageList();
    const int nRevision = document.score.GetLayoutRevision();

    ModalDriver driver([](TVQtDialog* pDialog) {
        if (pDialog->objectName() != "CDialogDocumentPageSetup")
            return false;
        auto* pPaper = pDialog->findChild<QComboBox*>("comboBoxTypes");
        // The entry is found by its text, so the order of the list does not matter. If the text is
        // not there, findText answers -1, nothing is selected, and the paper check below fails.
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
    // Landscape swaps the sides of the stored page: the width takes A4's height and the height
    // takes A4's width.
    EXPECT_EQ(after.GetDefault(PAGE_ROLE_REGULAR).width, A4_HEIGHT);
    EXPECT_EQ(after.GetDefault(PAGE_ROLE_REGULAR).height, A4_WIDTH);
    EXPECT_NE(document.score.GetLayoutRevision(), nRevision);
    // The context has to sync again before its page size is read, as the command has changed the
    // page list the layout is built from.
    context.SyncWithScore();
    EXPECT_EQ(context.GetPageSize(), CSize(A4_HEIGHT, A4_WIDTH)) << "the pages are laid out in landscape";
    EXPECT_TRUE(document.bWasEverBusy);
    EXPECT_FALSE(document.bBusyNow);

    // Undo answers 1 when it took a step back and 0 when none was left, so this call and the last
    // one together prove there was exactly one step.
    ASSERT_EQ(document.history.Undo(), 1);
    const CScorePageList& undone = pPart->GetPageList();
    EXPECT_EQ(undone.paperKind, before.paperKind);
    EXPECT_EQ(undone.orientation, before.orientation);
    // Undo has to bring back the default page of each slot, not only the regular one checked
    // above.
    for (int nSlot = 0; nSlot < PAGE_DEFAULT_SLOTS; ++nSlot)
        EXPECT_TRUE(undone.GetDefault(nSlot) == before.GetDefault(nSlot)) << nSlot;
    EXPECT_EQ(document.history.Undo(), 0) << "the whole change was one step";
}

// PageSetup answers TRUE even when the dialog is cancelled, unlike AddEmptyPages and EditHeader,
// so only the unchanged revision and the empty history show that nothing happened.
TEST_F(PageSetupCommandTest, CancelChangesNothing)
{
    CScoreContext context(&document.score, &document.manager, nullptr);
    context.SyncWithScore();
    const int nRevision = document.score.GetLayoutRevision();
    ModalDriver driver([](TVQtDialog* pDialog) {
        if (pDialog->objectName() != "CDialogDocumentPageSetup")
            return false;
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        return true;
    });
    ModalFailSafe failSafe(10000);
    EXPECT_TRUE(context.PageSetup());
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_EQ(document.score.GetLayoutRevision(), nRevision);
    EXPECT_FALSE(document.history.CanUndo());
}

// The button in the page setup dialog leads on to the format command in fit mode. The driver
// answers only the page setup dialog, so a format dialog that did open would stay there until the
// fail-safe fired.
TEST_F(PageSetupCommandTest, FitToPageScalesTheScoreUnseenAsOneFormatStep)
{
    ASSERT_TRUE(document.bLoaded);
    SetFormatScoreDialogRunner(&CFormatScoreDlg::Run);
    CScoreContext context(&document.score, &document.manager, nullptr);
    context.SyncWithScore();
    const CSystem* pFirst = document.score.GetPart(0)->GetSystemManager()->GetSystem(0);
    const int nWidth = pFirst->GetWidth();
    // Read before the command, because scaling the score may change what the optimal scale is
    // worked out from.
    const int nScale = context.GetOptimalScale();
    ModalDriver driver([](TVQtDialog* pDialog) {
        if (pDialog->objectName() != "CDialogDocumentPageSetup")
            return false;
        pDialog->findChild<QPushButton*>("btnFitToPage")->click();
        return true;
    });
    ModalFailSafe failSafe(10000);
    EXPECT_TRUE(context.PageSetup());
    EXPECT_FALSE(failSafe.Fired()) << "the format dialog stays hidden";
    // Cleared before the next ASSERT, which could leave the test early; the fixture's destructor
    // does not clear this runner.
    SetFormatScoreDialogRunner({});
    // Widths are whole numbers, so the scaled width may be off by up to one: a width of 1001 at 99
    // percent is 990.99 and may be stored as 990 or 991.
    EXPECT_NEAR(pFirst->GetWidth(), nWidth * nScale / 100.0, 1);
    UndoStepNames names;
    document.history.FillList(names, COperationHistory::kUndoCommand);
    ASSERT_EQ(names.rows.size(), 1U);
    EXPECT_EQ(names.rows[0], "Format score");
}


// With pages taken from recognition, the same button needs two follow-ups: the page mode first
// becomes fitted, then the score is scaled. Each leaves its own undo step, and neither may show a
// dialog.
TEST_F(PageSetupCommandTest, FitToPageCentresRecognisedPagesUnseenBeforeScaling)
{
    ASSERT_TRUE(document.bLoaded);
    SetFormatScoreDialogRunner(&CFormatScoreDlg::Run);
    CPart* pPart = document.score.GetPart(0);
    CScorePageList& pages = pPart->GetPageList();
    pages.mode = PAGE_MODE_FROM_RECOGNITION;
    // pages refers to the part's own list, so this gives the score itself a single page, copied
    // from the regular default.
    pages.pages.assign(1, pages.GetDefault(PAGE_ROLE_REGULAR));
    // The list was changed behind the layout's back, so the layout is invalidated before the
    // context syncs with it.
    document.score.InvalidateLayout(nullptr);
    CScoreContext context(&document.score, &document.manager, nullptr);
    context.SyncWithScore();
    ModalDriver driver([](TVQtDialog* pDialog) {
        if (pDialog->objectName() != "CDialogDocumentPageSetup")
            return false;
        pDialog->findChild<QPushButton*>("btnFitToPage")->click();
        return true;
    });
    ModalFailSafe failSafe(10000);
    EXPECT_TRUE(context.PageSetup());
    EXPECT_FALSE(failSafe.Fired()) << "neither follow-up shows its dialog";
    SetFormatScoreDialogRunner({});
    EXPECT_EQ(pPart->GetPageList().mode, PAGE_MODE_FITTED);
    UndoStepNames names;
    document.history.FillList(names, COperationHistory::kUndoCommand);
    // The names come newest first: the scaling at row 0 was done last, the page settings at row 1
    // before it.
    ASSERT_EQ(names.rows.size(), 2U);
    EXPECT_EQ(names.rows[0], "Format score");
    EXPECT_EQ(names.rows[1], "Page settings");
}

// Installs the real dialog for the length of one test. The page setup fixture is not needed here,
// as the command opens no other dialog.
class AddEmptyPagesCommandTest : public testing::Test {
protected:
    AddEmptyPagesCommandTest() { SetAddEmptyPagesDialogRunner(&CAddEmptyPagesDlg::Run); }
    ~AddEmptyPagesCommandTest() override { SetAddEmptyPagesDialogRunner({}); }

    // Runs the command with the dialog answered by the step; answers the
    // command's result.
    BOOL RunCommand(CScoreContext& context, const std::function<void(TVQtDialog*)>& step)
    {
        return RunAnswering("CAddEmptyPagesDlg", step, [&context] { return context.AddEmptyPages(); });
    }

    PageSetupTestDocument document;
};

QSpinBox* AddEmptyPagesSpin(TVQtDialog* pDialog, const char* pszName)
{
    auto* pSpin = pDialog->findChild<QSpinBox*>(pszName);
    // An ASSERT cannot be used in a function that returns a value, so a missing spin box is
    // reported by name with an EXPECT.
    EXPECT_NE(pSpin, nullptr) << pszName;
    return pSpin;
}

// Checks the numbers the dialog proposes, the bars that two systems of four measures produce, and
// that one undo brings back the very same written bytes.
TEST_F(AddEmptyPagesCommandTest, AppendsEqualBarsInNewSystemsAsOneStepThatUndoRemoves)
{
    ASSERT_TRUE(document.bLoaded);
    CScoreContext context(&document.score, &document.manager, nullptr);
    context.SyncWithScore();
    CPart* pPart = context.GetCurrentPart();
    ASSERT_NE(pPart, nullptr);
    const CSystemManager& systems = *pPart->GetSystemManager();
    const int nBefore = systems.GetSystemCount();
    const ZuzBytes before = scoretest::WrittenScore(document.score);
    // The dialog proposes the shape of the current page: its number of lines as systems, and the
    // columns of the current line as measures. Both are read before the command adds anything.
    const int nPresetSystems = context.GetCurrentPage()->GetLineCount();
    const int nPresetMeasures = context.GetCurrentLine()->GetColumnCount();

    EXPECT_TRUE(RunCommand(context, [&](TVQtDialog* pDialog) {
        // The proposal is limited to what the spin box takes, 1 to 100 systems and 1 to 10
        // measures. A line of 12 columns would be shown as 10.
        EXPECT_EQ(AddEmptyPagesSpin(pDialog, "spinBoxNSystems")->value(), std::clamp(nPresetSystems, 1, 100));
        EXPECT_EQ(AddEmptyPagesSpin(pDialog, "spinBoxNMeasures")->value(), std::clamp(nPresetMeasures, 1, 10));
        AddEmptyPagesSpin(pDialog, "spinBoxNSystems")->setValue(2);
        AddEmptyPagesSpin(pDialog, "spinBoxNMeasures")->setValue(4);
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    }));
    // Each bar is a CSystem of its own, so two lines of four bars add 8 to the count, not 2.
    ASSERT_EQ(systems.GetSystemCount(), nBefore + 8);
    // Two lines of four bars, the bars of a line equally wide.
    for (int nLine = 0; nLine < 2; ++nLine) {
        // The new bars follow the old ones line by line. With 20 systems before, the first line is
        // 20 to 23 and the second starts at 24.
        const CSystem* pFirst = systems.GetSystem(nBefore + nLine * 4);
        // Without this check, four bars of width zero would pass as equally wide.
        EXPECT_GT(pFirst->GetWidth(), 0);
        for (int k = 1; k < 4; ++k)
            EXPECT_EQ(systems.GetSystem(nBefore + nLine * 4 + k)->GetWidth(), pFirst->GetWidth()) << nLine << k;
    }
    UndoStepNames names;
    document.history.FillList(names, COperationHistory::kUndoCommand);
    ASSERT_FALSE(names.rows.empty());
    EXPECT_EQ(names.rows[0], "Add empty pages");

    ASSERT_EQ(document.history.Undo(), 1);
    EXPECT_EQ(systems.GetSystemCount(), nBefore);
    EXPECT_EQ(scoretest::WrittenScore(document.score), before);
    EXPECT_FALSE(document.history.CanUndo()) << "the whole change was one step";
}

// Here a cancelled dialog makes the command answer FALSE, and it must not leave an empty step in
// the history either.
TEST_F(AddEmptyPagesCommandTest, CancelAddsNothingAndOpensNoStep)
{
    ASSERT_TRUE(document.bLoaded);
    CScoreContext context(&document.score, &document.manager, nullptr);
    context.SyncWithScore();
    const int nBefore = context.GetCurrentPart()->GetSystemManager()->GetSystemCount();
    EXPECT_FALSE(RunCommand(context, [](TVQtDialog* pDialog) {
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    }));
    EXPECT_EQ(context.GetCurrentPart()->GetSystemManager()->GetSystemCount(), nBefore);
    EXPECT_FALSE(document.history.CanUndo());
}

// Calls the dialog directly, without a score. Run takes both numbers by reference: they go in as
// presets and come back as the answer, so pressing OK at once returns them clamped.
TEST(AddEmptyPagesDialog, PresetsOutsideTheRangesShowAndAnswerClamped)
{
    struct Case {
        int nSystems, nMeasures, nWantSystems, nWantMeasures;
    };
    // Below the range 0 and 0 become 1 and 1, above it 250 and 12 become 100 and 10, and 7 and 5
    // lie inside and pass unchanged.
    for (const Case& c : {Case{0, 0, 1, 1}, Case{250, 12, 100, 10}, Case{7, 5, 7, 5}}) {
        SCOPED_TRACE(c.nSystems);
        int nSystems = c.nSystems;
        int nMeasures = c.nMeasures;
        // No name check is needed, as the only dialog that can open is the one run below. Driver
        // and fail-safe are made anew for each case.
        ModalDriver driver([](TVQtDialog* pDialog) {
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
            return true;
        });
        ModalFailSafe failSafe(10000);
        EXPECT_EQ(CAddEmptyPagesDlg::Run(nSystems, nMeasures), IDOK);
        EXPECT_EQ(nSystems, c.nWantSystems);
        EXPECT_EQ(nMeasures, c.nWantMeasures);
    }
}

// Installs the real header dialog for one test; RunCommand answers it and passes on what
// EditHeader returned.
class HeaderCommandTest : public testing::Test {
protected:
    HeaderCommandTest() { SetHeaderDialogRunner(&CFirstPageDlg::Run); }
    ~HeaderCommandTest() override { SetHeaderDialogRunner({}); }

    BOOL RunCommand(CScoreContext& context, const std::function<void(TVQtDialog*)>& step)
    {
        return RunAnswering("CFirstPageDlg", step, [&context] { return context.EditHeader(); });
    }

    PageSetupTestDocument document;
};

// Follows the composer's check box while text is typed, then checks that OK stores the text and
// the tick, leaves the text styles alone, and can be undone as one step.
TEST_F(HeaderCommandTest, TypingTicksALineAndOKChangesOnlyTheHeaderInOneStep)
{
    ASSERT_TRUE(document.bLoaded);
    CScoreContext context(&document.score, &document.manager, nullptr);
    context.SyncWithScore();
    CPart* pPart = context.GetCurrentPart();
    ASSERT_NE(pPart, nullptr);
    document.score.GetTextStyles().SetSize(6);
    document.score.SetTitle("Etude");
    // An empty composer with its parameter at 0 makes the dialog open with the box unticked, so
    // the tick seen later can only come from typing.
    document.score.SetComposer("");
    pPart->SetParam(nullptr, 1, 0);
    const CETextStyleMgr stylesBefore(document.score.GetTextStyles());
    // Taken after the preparation above, so the undo is measured against the prepared score and
    // not the one loaded from disk. The preparation must not record a step, or the last CanUndo
    // check would fail.
    const ZuzBytes before = scoretest::WrittenScore(document.score);
    const int nRevision = document.score.GetLayoutRevision();

    EXPECT_TRUE(RunCommand(context, [](TVQtDialog* pDialog) {
        auto* pComposerBox = pDialog->findChild<QCheckBox*>("checkBoxComposer");
        EXPECT_FALSE(pComposerBox->isChecked());
        EXPECT_EQ(pDialog->findChild<QLineEdit*>("lineEditTitle")->text(), "Etude");
        // Typed one character at a time, as a user types.
        auto* pComposer = pDialog->findChild<QLineEdit*>("lineEditComposer");
        // Going from no text to one character ticks the box.
        pComposer->setText("B");
        EXPECT_TRUE(pComposerBox->isChecked());
        // Unticked by hand, the box must stay so when "B" grows to "Ba", because the edit was not
        // empty before.
        pComposerBox->setChecked(false);
        pComposer->setText("Ba");
        EXPECT_FALSE(pComposerBox->isChecked()) << "only the first character ticks";
        // Ticked again so that OK has a tick to store, which is the 1 read from the part's
        // parameter below.
        pComposerBox->setChecked(true);
        pComposer->setText("Bach");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    }));
    EXPECT_EQ(document.score.GetComposer(), CString("Bach"));
    EXPECT_EQ(pPart->GetParam(1), 1);
    EXPECT_NE(document.score.GetLayoutRevision(), nRevision);
    const CETextStyleMgr& stylesAfter = document.score.GetTextStyles();
    // Equal sizes are asserted first, because the loop reads both style lists with the same index.
    ASSERT_EQ(stylesAfter.GetSize(), stylesBefore.GetSize());
    for (int i = 0; i < stylesAfter.GetSize(); ++i)
        EXPECT_TRUE(IsSameTextStyle(stylesAfter.GetStyle(i), stylesBefore.GetStyle(i))) << i;

    UndoStepNames names;
    document.history.FillList(names, COperationHistory::kUndoCommand);
    ASSERT_FALSE(names.rows.empty());
    EXPECT_EQ(names.rows[0], "Change header");
    ASSERT_EQ(document.history.Undo(), 1);
    EXPECT_EQ(scoretest::WrittenScore(document.score), before);
    EXPECT_FALSE(document.history.CanUndo()) << "one step";
}

// Picks a colour through the composer's button and checks that style 3 takes it while each other
// style stays as it was.
TEST_F(HeaderCommandTest, FontAndColourChangeOnlyTheTitleAndComposerStyles)
{
    ASSERT_TRUE(document.bLoaded);
    CScoreContext context(&document.score, &document.manager, nullptr);
    context.SyncWithScore();
    const CETextStyleMgr stylesBefore(document.score.GetTextStyles());
    // Style 3 is read by index below, so there must be at least four.
    ASSERT_GT(stylesBefore.GetSize(), 3);
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is the same colour as QColor(255, 0,
    // 0).
    constexpr COLORREF RED = 0x0000FF;
    // The colour dialog opens on top of the header dialog while the header's step is still
    // running, so it needs a driver of its own, already in place before the command starts.
    ModalDriverOf<QColorDialog> colour([](QColorDialog* pDialog) {
        pDialog->setCurrentColor(QColor(255, 0, 0));
        pDialog->accept();
        return true;
    });
    EXPECT_TRUE(RunCommand(context, [](TVQtDialog* pDialog) {
        pDialog->findChild<QPushButton*>("btnComposerColor")->click();
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    }));
    const CETextStyleMgr& stylesAfter = document.score.GetTextStyles();
    EXPECT_EQ(stylesAfter.GetStyle(3).crColor, RED);
    for (int i = 0; i < stylesAfter.GetSize(); ++i) {
        if (i != 3) {
            EXPECT_TRUE(IsSameTextStyle(stylesAfter.GetStyle(i), stylesBefore.GetStyle(i))) << i;
        }
    }
}

// The typed title must not reach the score, so the written bytes stay equal. The revision still
// moves, as the command invalidates the layout even when cancelled, and a caller cannot take a new
// revision as proof of a change.
TEST_F(HeaderCommandTest, CancelChangesNothingButLaysThePartOutAgain)
{
    ASSERT_TRUE(document.bLoaded);
    CScoreContext context(&document.score, &document.manager, nullptr);
    context.SyncWithScore();
    const ZuzBytes before = scoretest::WrittenScore(document.score);
    const int nRevision = document.score.GetLayoutRevision();
    EXPECT_FALSE(RunCommand(context, [](TVQtDialog* pDialog) {
        pDialog->findChild<QLineEdit*>("lineEditTitle")->setText("Changed");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    }));
    EXPECT_EQ(scoretest::WrittenScore(document.score), before);
    EXPECT_NE(document.score.GetLayoutRevision(), nRevision);
    EXPECT_FALSE(document.history.CanUndo());
}

// Installs the real new-part dialog for one test. The test answers it with its own driver.
class InsertPartCommandTest : public testing::Test {
protected:
    InsertPartCommandTest() { SetNewPartDialogRunner(&CNewRirDlg::RunNewPart); }
    ~InsertPartCommandTest() override { SetNewPartDialogRunner({}); }

    PageSetupTestDocument document;
};

// The current part is the first one, so a part put in below it gets index 1 and becomes the
// context's current part. One undo must remove it and bring back the same bytes.
TEST_F(InsertPartCommandTest, DuetGoesInBelowTheCurrentPartAsOneStepThatUndoRemoves)
{
    ASSERT_TRUE(document.bLoaded);
    CScoreContext context(&document.score, &document.manager, nullptr);
    context.SyncWithScore();
    const int nParts = document.score.GetPartCount();
    const ZuzBytes before = scoretest::WrittenScore(document.score);
    ModalDriver driver([](TVQtDialog* pDialog) {
        if (pDialog->objectName() != "CNewRirDlg")
            return false;
        // The third of the part types: Duet.
        pDialog->findChild<QComboBox*>("systemTypeComboBox")->setCurrentIndex(2);
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    ModalFailSafe failSafe(10000);
    EXPECT_TRUE(context.InsertPart(TRUE));
    EXPECT_FALSE(failSafe.Fired());
    ASSERT_EQ(document.score.GetPartCount(), nParts + 1);
    EXPECT_EQ(context.GetPartIndex(), 1);
    // The expected shape is read from the template list, not written down here. The list has to
    // stay alive as long as the reference to its template is used.
    const CSystemTemplateList list;
    const CSystemTemplate& duet = *list.GetTemplate(10);
    const CSystemManager& systems = *document.score.GetPart(1)->GetSystemManager();
    EXPECT_EQ(systems.GetStaffCount(), duet.staffCount);
    // Each measure of a line is a CSystem of its own, so the lines are multiplied by the measures:
    // 3 lines of 4 measures would give 12.
    EXPECT_EQ(systems.GetSystemCount(), duet.systems[0] * duet.measures);

    UndoStepNames names;
    document.history.FillList(names, COperationHistory::kUndoCommand);
    ASSERT_FALSE(names.rows.empty());
    EXPECT_EQ(names.rows[0], "Insert part");
    ASSERT_EQ(document.history.Undo(), 1);
    EXPECT_EQ(document.score.GetPartCount(), nParts);
    EXPECT_EQ(scoretest::WrittenScore(document.score), before);
    EXPECT_FALSE(document.history.CanUndo());
}

// Sets the page unit to 0 and installs the real format dialog. Some tests replace the runner with
// a function of their own; the destructor clears whichever is set last.
class FormatScoreCommandTest : public testing::Test {
protected:
    FormatScoreCommandTest()
    {
        settings.SetInt(PROPERTY_PAGE_UNITS, 0);
        SetFormatScoreDialogRunner(&CFormatScoreDlg::Run);
    }
    ~FormatScoreCommandTest() override { SetFormatScoreDialogRunner({}); }

    // Runs the command with the format dialog answered by the step; any
    // other dialog, or one in fit mode, fails the test by its time limit.
    BOOL RunCommand(CScoreContext& context, const std::function<void(TVQtDialog*)>& step, BOOL bFit = FALSE)
    {
        return RunAnswering("CFormatScoreDlg", step, [&context, bFit] { return context.FormatScore(bFit); });
    }

    // Every page of the score laid out on the paper with even margins.
    void SetAllPages(int nWidth, int nHeight, int nMargin)
    {
        // The sizes go straight into the page records of the current layout, not into the parts'
        // page lists. Tests therefore call this after SyncWithScore, when the laid-out pages
        // exist.
        for (CLayoutPage* pPage : document.score.GetLayoutPages()) {
            tagScorePage& page = pPage->GetPageRecord();
            page.width = nWidth;
            page.height = nHeight;
            page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = nMargin;
        }
    }

    page_test::SettingsScope settings;
    PageSetupTestDocument document;
};

// Shared by the steps that finish by accepting the dialog; later lines of a step would run after
// the dialog was accepted.
void ClickOK(TVQtDialog* pDialog)
{
    pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
}

// An indent of 6705 is 6705 / 9144 = 0.7333 inches, kept as 0.733 and shown as 0.73. In
// centimetres it is 6705 / 3600 = 1.8625, kept as 1.863 and shown as 1.86.
TEST_F(FormatScoreCommandTest, LengthsShowInThePageUnitRoundedToThreeDecimals)
{
    ASSERT_TRUE(document.bLoaded);
    struct Case {
        int nUnits;
        const char* pszUnit;
        double dIndent;
        const char* pszShown;
    };
    for (const Case& c : {Case{0, "inches", 0.733, "0.73"}, Case{1, "cm", 1.863, "1.86"}}) {
        SCOPED_TRACE(c.pszUnit);
        settings.SetInt(PROPERTY_PAGE_UNITS, c.nUnits);
        CScoreContext context(&document.score, &document.manager, nullptr);
        document.score.GetPart(0)->SetFirstSystemIndent(nullptr, 6705);
        document.score.InvalidateLayout(nullptr);
        context.SyncWithScore();
        tagFormatScore seen;
        // Wraps the real dialog to copy the record before the dialog can change it, so the
        // three-decimal values can be checked as well as the shown text. It is set again on each
        // pass, because seen belongs to that pass.
        SetFormatScoreDialogRunner([&seen](tagFormatScore& format, BOOL bFit) {
            seen = format;
            return CFormatScoreDlg::Run(format, bFit);
        });
        EXPECT_FALSE(RunCommand(context, [&](TVQtDialog* pDialog) {
            EXPECT_EQ(pDialog->findChild<QLineEdit*>("lineEditIndent")->text(), c.pszShown);
            EXPECT_EQ(pDialog->findChild<QLabel*>("labelUnitIndent")->text(), c.pszUnit);
            EXPECT_EQ(pDialog->findChild<QLabel*>("labelUnitBetweenSystems")->text(), c.pszUnit);
            // The edit stays disabled until the check box of its group is ticked.
            EXPECT_FALSE(pDialog->findChild<QLineEdit*>("lineEditIndent")->isEnabled());
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        }));
        EXPECT_DOUBLE_EQ(seen.indent, c.dIndent);
        EXPECT_EQ(seen.measuresPerLine, context.GetCurrentLine()->GetColumnCount());
    }
    EXPECT_FALSE(document.history.CanUndo()) << "Cancel records nothing";
}

// Ticking the group without typing still changes the indent, because the shown, shorter number is
// what gets applied: 0.73 x 9144 = 6675.12 gives 6675, and 1.86 x 3600 gives 6696, both a little
// under the 6705 set here.
TEST_F(FormatScoreCommandTest, SetupIndentsAppliesTheShownValueAsOneStepThatUndoRestores)
{
    ASSERT_TRUE(document.bLoaded);
    CPart* pPart = document.score.GetPart(0);
    pPart->SetFirstSystemIndent(nullptr, 6705);
    // Starts at 1 so that the 0 expected after the command is a visible change.
    document.score.SetParam(nullptr, 0, 1);
    document.score.InvalidateLayout(nullptr);
    const ZuzBytes before = scoretest::WrittenScore(document.score);
    const int nWidth = pPart->GetSystemManager()->GetSystem(0)->GetWidth();
    // The edit shows 0.73 in or 1.86 cm, put back as 0.73 x 9144 or
    // 1.86 x 3600, truncated.
    for (const auto& [nUnits, nIndent] : {std::pair{0, 6675}, std::pair{1, 6696}}) {
        SCOPED_TRACE(nUnits);
        settings.SetInt(PROPERTY_PAGE_UNITS, nUnits);
        CScoreContext context(&document.score, &document.manager, nullptr);
        // The undo at the end of a pass restores the prepared score, so the second unit starts
        // from the same indent of 6705 as the first.
        context.SyncWithScore();
        EXPECT_TRUE(RunCommand(context, [](TVQtDialog* pDialog) {
            pDialog->findChild<QCheckBox*>("checkBoxSetupIndents")->setChecked(true);
            EXPECT_TRUE(pDialog->findChild<QLineEdit*>("lineEditIndent")->isEnabled());
            ClickOK(pDialog);
        }));
        EXPECT_EQ(pPart->GetSystemManager()->GetSystem(0)->GetLayoutParam(CSystem::paramLeftIndent), nIndent);
        // Only the ticked group may act, so the width has to be exactly the old one, without the
        // tolerance used where a scale is applied.
        EXPECT_EQ(pPart->GetSystemManager()->GetSystem(0)->GetWidth(), nWidth) << "the scale was not checked";
        EXPECT_EQ(document.score.GetParam(0), 0);
        EXPECT_TRUE(document.bWasEverBusy);
        EXPECT_FALSE(document.bBusyNow);

        UndoStepNames names;
        document.history.FillList(names, COperationHistory::kUndoCommand);
        ASSERT_FALSE(names.rows.empty());
        EXPECT_EQ(names.rows[0], "Format score");
        ASSERT_EQ(document.history.Undo(), 1);
        EXPECT_EQ(scoretest::WrittenScore(document.score), before);
        EXPECT_FALSE(document.history.CanUndo()) << "the whole change was one step";
    }
}

// The layout values the dialog's groups may change, of every system and
// measure of the score, and of the page lists.
std::vector<int> FormatSensitiveValues(const CScore& score)
{
    // Collects the values into one flat list in a fixed order, so two calls can be compared with
    // ==. A system or measure added or lost changes the length and shows up as well.
    std::vector<int> values;
    for (int p = 0; p < score.GetPartCount(); ++p) {
        const CSystemManager& systems = *score.GetPart(p)->GetSystemManager();
        for (int k = 0; k < systems.GetSystemCount(); ++k) {
            const CSystem* pSystem = systems.GetSystem(k);
            values.push_back(pSystem->GetWidth());
            // Walks the layout parameters by number, so it covers whatever lies between these two
            // enumerators; moving one of them changes what is compared.
            for (int nKind = CSystem::paramVerticalGap; nKind <= CSystem::paramSpaceAbove; ++nKind)
                values.push_back(pSystem->GetLayoutParam(nKind));
            for (int s = 0; s < pSystem->GetMeasureCount(); ++s) {
                // A system may have no measure at an index; such a gap adds nothing to the list.
                if (const CMeasure* pMeasure = pSystem->GetMeasure(s)) {
                    values.push_back(pMeasure->GetParam(CMeasure::paramLayoutLength0));
                    values.push_back(pMeasure->GetParam(CMeasure::paramLayoutLength1));
                    values.push_back(pMeasure->GetParam(CMeasure::paramLayoutLength2));
                }
            }
        }
        values.push_back(score.GetPart(p)->GetPageList().GetDefault(PAGE_ROLE_REGULAR).width);
    }
    return values;
}

// The runners here fill in the format record and answer IDOK without a dialog, so the command is
// called directly and needs no driver. Each sets the flag of one group and leaves the rest as the
// command prepared it.
TEST_F(FormatScoreCommandTest, OnlyTheCheckedGroupsChangeTheScore)
{
    ASSERT_TRUE(document.bLoaded);
    CScoreContext context(&document.score, &document.manager, nullptr);
    context.SyncWithScore();
    const std::vector<int> before = FormatSensitiveValues(document.score);
    const CSystem* pFirst = document.score.GetPart(0)->GetSystemManager()->GetSystem(0);
    const int nWidth = pFirst->GetWidth();

    // Punctuation alone spaces the notes and leaves the layout values.
    SetFormatScoreDialogRunner([](tagFormatScore& format, BOOL) {
        format.applyPunctuation = 1;
        return IDOK;
    });
    EXPECT_TRUE(context.FormatScore(FALSE));
    EXPECT_EQ(FormatSensitiveValues(document.score), before);
    // The layout values are the same, yet the command still recorded a step for the notes it
    // spaced.
    EXPECT_TRUE(document.history.CanUndo());

    // A scale below the least is applied as the least.
    SetFormatScoreDialogRunner([](tagFormatScore& format, BOOL) {
        format.scaleScore = 1;
        format.scale = 5;
        return IDOK;
    });
    EXPECT_TRUE(context.FormatScore(FALSE));
    // The 5 asked for is raised to 10, so a width of 2000 becomes 200. The width from before the
    // first command still serves, as the comparison above showed it unchanged.
    EXPECT_NEAR(pFirst->GetWidth(), nWidth * 10 / 100.0, 1);
}

// Each direction gives a whole percentage, rounded down, and the smaller one is the scale. For
// Letter the width gives 6840000 / 68580 = 99.7, so 99.
TEST_F(FormatScoreCommandTest, OptimalScaleFitsTheLargestPrintableArea)
{
    ASSERT_TRUE(document.bLoaded);
    CScoreContext context(&document.score, &document.manager, nullptr);
    context.SyncWithScore();
    ASSERT_FALSE(document.score.GetLayoutPages().empty());
    struct Case {
        int nWidth, nHeight, nMargin, nScale;
    };
    // Letter with half-inch margins: 68580 x 91440 printable, min(99, 100).
    // A4 with 1 cm margins: 68400 x 99720, min(100, 91). No printable area:
    // no scale is defined, and 100 stands in.
    for (const Case& c : {Case{77724, 100584, 4572, 99}, Case{75600, 106920, 3600, 91}, Case{9000, 9000, 4572, 100}}) {
        SCOPED_TRACE(c.nWidth);
        SetAllPages(c.nWidth, c.nHeight, c.nMargin);
        EXPECT_EQ(context.GetOptimalScale(), c.nScale);
    }
    // The largest page decides.
    SetAllPages(77724, 100584, 4572);
    tagScorePage& page = document.score.GetLayoutPages().front()->GetPageRecord();
    // Only the first page is widened, so its printable width of 155448 - 9144 = 146304 brings the
    // scale down to 46, while its height alone would still allow 100.
    page.width = 77724 * 2;
    EXPECT_EQ(context.GetOptimalScale(), 6840000 / (77724 * 2 - 2 * 4572));
}

// Takes the scale by both buttons in one visit to the dialog, and expects a single step for the
// scaling that follows.
TEST_F(FormatScoreCommandTest, FindOptimalAndFitToPageTakeTheOptimalScale)
{
    ASSERT_TRUE(document.bLoaded);
    CScoreContext context(&document.score, &document.manager, nullptr);
    context.SyncWithScore();
    // On Letter with half-inch margins the optimal scale is 99, the number expected in the spin
    // box and in the new width.
    SetAllPages(77724, 100584, 4572);
    const CSystem* pFirst = document.score.GetPart(0)->GetSystemManager()->GetSystem(0);
    const int nWidth = pFirst->GetWidth();

    // "Find Optimal" fills the spin box only; "Fit to page" then applies the
    // optimal scale without showing the dialog again (the driver answers
    // one dialog only).
    int nShown = 0;
    EXPECT_TRUE(RunCommand(context, [&nShown](TVQtDialog* pDialog) {
        ++nShown;
        auto* pScale = pDialog->findChild<QSpinBox*>("spinBoxScale");
        // The dialog opens at 100 percent with the spin box disabled; ticking the scale group
        // enables it.
        EXPECT_EQ(pScale->value(), 100);
        EXPECT_FALSE(pScale->isEnabled());
        pDialog->findChild<QCheckBox*>("checkBoxScaleScore")->setChecked(true);
        EXPECT_TRUE(pScale->isEnabled());
        pDialog->findChild<QPushButton*>("btnFingOptimal")->click();
        EXPECT_EQ(pScale->value(), 99);
        pDialog->findChild<QPushButton*>("btnFitToPage")->click();
    }));
    EXPECT_EQ(nShown, 1);
    EXPECT_NEAR(pFirst->GetWidth(), nWidth * 99 / 100.0, 1);
    UndoStepNames names;
    document.history.FillList(names, COperationHistory::kUndoCommand);
    ASSERT_EQ(names.rows.size(), 1U);
    EXPECT_EQ(names.rows[0], "Format score");
}

// Fit mode must go past the dialog altogether. If it did open, the step would answer it and the
// fail-safe would not fire, so bShown is what tells the two apart.
TEST_F(FormatScoreCommandTest, FitModeShowsNoDialogAndScalesOnly)
{
    ASSERT_TRUE(document.bLoaded);
    CScoreContext context(&document.score, &document.manager, nullptr);
    context.SyncWithScore();
    SetAllPages(77724, 100584, 4572);
    CPart* pPart = document.score.GetPart(0);
    const CSystem* pFirst = pPart->GetSystemManager()->GetSystem(0);
    const int nWidth = pFirst->GetWidth();
    const int nIndent = pFirst->GetLayoutParam(CSystem::paramLeftIndent);
    bool bShown = false;
    EXPECT_TRUE(RunCommand(
        context, [&bShown](TVQtDialog* pDialog) {
            bShown = true;
            ClickOK(pDialog);
        },
        TRUE));
    EXPECT_FALSE(bShown);
    EXPECT_NEAR(pFirst->GetWidth(), nWidth * 99 / 100.0, 1);
    // The indent shrinks by the same 99 percent as the width. Had the indent group been applied,
    // the value would have come from the record instead.
    EXPECT_NEAR(pFirst->GetLayoutParam(CSystem::paramLeftIndent), nIndent * 99 / 100.0, 1)
        << "the indent is only scaled, not set";
}

// A group is ticked before the button is pressed, to show that it is dropped: the command answers
// FALSE as it does after Cancel, with the same bytes and no step.
TEST_F(FormatScoreCommandTest, OpenPageSetupClosesTheDialogWithoutChanges)
{
    ASSERT_TRUE(document.bLoaded);
    CScoreContext context(&document.score, &document.manager, nullptr);
    context.SyncWithScore();
    const ZuzBytes before = scoretest::WrittenScore(document.score);
    EXPECT_FALSE(RunCommand(context, [](TVQtDialog* pDialog) {
        pDialog->findChild<QCheckBox*>("checkBoxSetupSpacing")->setChecked(true);
        pDialog->findChild<QPushButton*>("btnOpenPageSetup")->click();
    }));
    EXPECT_EQ(scoretest::WrittenScore(document.score), before);
    EXPECT_FALSE(document.history.CanUndo());
}

} // namespace
} // namespace tv
