// The System Manager and the step buttons of its base over a score of two
// parts of three staves (the first with an ossia staff below its first
// staff), several pages of systems each, notes in two voices; the boxes it
// asks are answered by a scripted runner.

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Measure.h"
#include "Score/NewRirSettings.h"
#include "Score/Pagging/EditDialogHooks.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Score.h"
#include "Score/View/ScoreViewDocument.h"
#include "Score/View/Tonvia4View.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Score/ScoreDocument.h"
#include "Score/ScorePageList.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/SystemTemplateList.h"
#include "Settings/PropertiesOwner.h"
#include "UI/ScoreSystemDlg.h"
#include "Undo/Operation.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "../Score/ScoreTestModel.h"
#include "../TestData.h"
#include "ListCellClick.h"
#include "ScoreToolDocument.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QGridLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

// Answers the checked message boxes by the text of the button to click,
// ticking the check box first when asked; keeps the messages.
class CheckedBoxAnswers {
public:
    CheckedBoxAnswers(QString strButton, bool bTick)
        : m_driver([this, strButton, bTick](TVQtDialog* pBox) {
              if (pBox->objectName() != "CCheckedMessageBox")
                  return false;
              for (QLabel* pLabel : pBox->findChildren<QLabel*>())
                  if (pLabel->text().size() > 20)
                      messages.push_back(pLabel->text());
              if (bTick)
                  if (auto* pCheck = pBox->findChild<QAbstractButton*>("checkBox1"))
                      pCheck->setChecked(true);
              for (QAbstractButton* pButton : pBox->findChildren<QAbstractButton*>())
                  if (pButton->text() == strButton) {
                      pButton->click();
                      return false;
                  }
              return false;
          })
    {
    }
    std::vector<QString> messages;

private:
    ModalDriver m_driver;
};

// Two parts of three staves, 13 lines of 4 systems each, the first part
// with an ossia below its first staff; notes in voices 1 and 2 of every
// staff's measure in every fifth system.
class SystemManagerTest : public testing::Test {
protected:
    SystemManagerTest()
    {
        apptest::PreparedApp();
        SetSettingInt(CScorePrevNextDialog::PROPERTY_STEP_RULE, 0);
        GetSettings()->SetVisibleBool(CScoreSystemDlg::PROPERTY_WARN_DATA_LOSS, true);
        GetSettings()->SetVisibleBool(CScoreSystemDlg::PROPERTY_ADD_PART_NOTICE, false);
        m_pDocument = std::make_unique<ScoreToolDocument>();
        EXPECT_TRUE(m_pDocument->bLoaded);
        CScore& score = Score();
        const CSystemTemplateList templates;
        const CSystemTemplate* pLineUp = templates.GetTemplate(templates.FindByStaffCount(3));
        for (int p = 1; p <= 2; ++p) {
            CPart* pPart = score.BuildFromSettings(p, nullptr, CNewRirSettings(), *pLineUp, CScorePageList());
            pPart->AppendSystems(nullptr, 12, 4);
        }
        score.DeletePart(score.GetPart(0), nullptr);
        CStaff* pFirst = score.GetPart(0)->GetSystemManager()->GetStaff(0);
        pFirst->GetOrCreateOssiaBelow(nullptr, 0, pFirst);
        int nId = 90000;
        for (int p = 0; p < 2; ++p) {
            CSystemManager* pSystems = score.GetPart(p)->GetSystemManager();
            for (int r = 0; r < 3; ++r)
                for (int s = 0; s < pSystems->GetSystemCount(); s += 5)
                    scoretest::PlaceEvent(pSystems->GetSystem(s)->GetMeasure(pSystems->GetRegularStaff(r)->GetIndex()), 0,
                               ++nId, {scoretest::QUARTER, scoretest::QUARTER});
        }
        score.InvalidateLayout(nullptr);
        m_pContext = std::make_unique<CScoreContext>(&score, &m_pDocument->manager, nullptr);
        m_pContext->SetZoom(1.0);
        m_pContext->SyncWithScore();
    }
    ~SystemManagerTest() override { SetSystemManagerAddPartRequest(FALSE); }

    static void SetSettingInt(UINT nId, int nValue) { GetSettings()->SetVisibleInt(nId, nValue); }
    CScore& Score() const { return m_pDocument->score; }
    CPart* Part(int n) const { return Score().GetPart(n); }
    // The context at the page's line, counted in the score's page list.
    void PlaceAt(int nPage, int nLine)
    {
        while (m_pContext->GetCurrentPageIndex() < nPage)
            m_pContext->GoToNextPage();
        while (m_pContext->GetCurrentPageIndex() > nPage)
            m_pContext->GoToPreviousPage();
        while (m_pContext->GetCurrentLineIndex() < nLine)
            m_pContext->GoToNextLine();
    }
    int LastLineOf(int nPage) const { return Score().GetLayoutPages()[static_cast<size_t>(nPage)]->GetLineCount() - 1; }

    // Runs the dialog; the step works on the form and ends it (or leaves it
    // to the fail-safe, which the test then sees).
    int Run(CScoreSystemDlg& dlg, const std::function<void(TVQtDialog*, CScoreSystemDlg&)>& step)
    {
        dlg.m_pContext = m_pContext.get();
        return RunModalDialog(dlg, "CScoreSystemDlg", [&](TVQtDialog* pForm) { step(pForm, dlg); });
    }
    static void Click(TVQtDialog* pForm, const char* pszName) { pForm->findChild<QAbstractButton*>(pszName)->click(); }
    static bool Enabled(TVQtDialog* pForm, const char* pszName)
    {
        return pForm->findChild<QWidget*>(pszName)->isEnabled();
    }
    static void ChooseApplyTo(TVQtDialog* pForm, int nIndex)
    {
        auto* pCombo = pForm->findChild<QComboBox*>("comboBoxApplyTo");
        pCombo->setCurrentIndex(nIndex);
        Q_EMIT pCombo->activated(nIndex);
    }
    static QListWidget* List(TVQtDialog* pForm) { return pForm->findChild<QListWidget*>("listWidget"); }
    static void Finish(TVQtDialog* pForm, QDialogButtonBox::StandardButton button)
    {
        pForm->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
    }
    // Every part written out, for comparisons before and after undo.
    std::vector<BYTE> Snapshot() const
    {
        CZuzWriter writer(CString(""));
        for (int p = 0; p < Score().GetPartCount(); ++p)
            Part(p)->Write(writer, FALSE);
        return std::vector<BYTE>(writer.GetBuffer(), writer.GetBuffer() + writer.GetPosition());
    }
    // Whether the staff shows a measure in each system of the part: one
    // character per system.
    static std::string Shown(const CStaff* pStaff)
    {
        std::string shown;
        const CSystemManager* pSystems = pStaff->GetOwner();
        for (int s = 0; s < pSystems->GetSystemCount(); ++s)
            shown += pSystems->GetSystem(s)->GetMeasure(pStaff->GetIndex())->IsShown() ? '1' : '0';
        return shown;
    }

    std::unique_ptr<ScoreToolDocument> m_pDocument;
    std::unique_ptr<CScoreContext> m_pContext;
};

TEST_F(SystemManagerTest, FixtureHasTwoPartsOfSeveralPagesAndAnOssia)
{
    ASSERT_EQ(Score().GetPartCount(), 2);
    EXPECT_EQ(Part(0)->GetSystemManager()->GetStaffCount(), 4);
    EXPECT_EQ(Part(1)->GetSystemManager()->GetStaffCount(), 3);
    EXPECT_GE(Part(0)->GetLayoutPages().size(), 2u);
    EXPECT_GE(Part(1)->GetLayoutPages().size(), 2u);
}

// Each step button moves the context as its name says, and the buttons
// follow the new place.
TEST_F(SystemManagerTest, StepButtonsMoveByPartPageAndSystem)
{
    const int nFirstPartLast = Part(0)->GetLastLayoutPage()->GetScoreIndex();
    const int nSecondPartFirst = Part(1)->GetFirstLayoutPage()->GetScoreIndex();
    struct Case {
        const char* button;
        int nPage;
        int nLine;
        int nExpectedPage;
        int nExpectedLine;
    };
    const Case cases[] = {
        {"btnPrevPart", nSecondPartFirst + 1, 1, nFirstPartLast, 0},
        {"btnNextSystem", 0, LastLineOf(0), 1, 0},
        {"btnPrevSystem", 1, 0, 0, LastLineOf(0)},
        {"btnNextPage", 0, 1, 1, 0},
        {"btnNextPart", 0, 0, nSecondPartFirst, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        m_pContext = std::make_unique<CScoreContext>(&Score(), &m_pDocument->manager, nullptr);
        m_pContext->SetZoom(1.0);
        m_pContext->SyncWithScore();
        PlaceAt(c.nPage, c.nLine);
        CScoreSystemDlg dlg;
        Run(dlg, [&](TVQtDialog* pForm, CScoreSystemDlg&) {
            Click(pForm, c.button);
            EXPECT_EQ(m_pContext->GetCurrentPageIndex(), c.nExpectedPage);
            EXPECT_EQ(m_pContext->GetCurrentLineIndex(), c.nExpectedLine);
            EXPECT_EQ(Enabled(pForm, "btnPrevPage"), c.nExpectedPage > 0);
            EXPECT_EQ(Enabled(pForm, "btnPrevPart"), m_pContext->GetPartIndex() > 0);
            Finish(pForm, QDialogButtonBox::Cancel);
        });
    }
}

// With one page and one part no step is possible; "Next System" only
// while the page has another system.
TEST_F(SystemManagerTest, OnePageScoreDisablesTheStepsItCannotTake)
{
    Score().DeletePart(Part(1), nullptr);
    CSystemManager* pSystems = Part(0)->GetSystemManager();
    while (pSystems->GetSystemCount() > 8)
        pSystems->GetLastSystem()->Delete(nullptr);
    Score().InvalidateLayout(nullptr);
    m_pContext->SyncWithScore();
    ASSERT_EQ(Score().GetLayoutPages().size(), 1u);
    CScoreSystemDlg dlg;
    Run(dlg, [&](TVQtDialog* pForm, CScoreSystemDlg&) {
        for (const char* pszButton : {"btnPrevPart", "btnPrevPage", "btnPrevSystem", "btnNextPage", "btnNextPart"})
            EXPECT_FALSE(Enabled(pForm, pszButton)) << pszButton;
        EXPECT_EQ(Enabled(pForm, "btnNextSystem"), LastLineOf(0) > 0);
        Finish(pForm, QDialogButtonBox::Cancel);
    });
}

// Unapplied changes and property 769 = 0: Cancel refuses the step and
// keeps the changes; a ticked Discard stores 2, and the next step goes on
// silently, the changes still pending.
TEST_F(SystemManagerTest, StepWithChangesAsksAndRemembersDiscard)
{
    CScoreSystemDlg dlg;
    Run(dlg, [&](TVQtDialog* pForm, CScoreSystemDlg& d) {
        d.m_nModified = 1;
        {
            CheckedBoxAnswers answers("Cancel", false);
            Click(pForm, "btnNextSystem");
            ASSERT_EQ(answers.messages.size(), 1u);
            EXPECT_TRUE(answers.messages[0].startsWith("Some changes were done."));
        }
        EXPECT_EQ(m_pContext->GetCurrentLineIndex(), 0);
        EXPECT_EQ(d.m_nModified, 1);
        {
            CheckedBoxAnswers answers("Discard", true);
            Click(pForm, "btnNextSystem");
        }
        EXPECT_EQ(m_pContext->GetCurrentLineIndex(), 1);
        EXPECT_EQ(GetSettings()->GetVisibleInt(CScorePrevNextDialog::PROPERTY_STEP_RULE), 2);
        // The rule now answers alone and leaves the changes pending; the
        // step's reload then reads the new system afresh.
        d.m_nModified = 1;
        CheckedBoxAnswers none("Cancel", false);
        EXPECT_TRUE(d.QueryLeaveChanges());
        EXPECT_EQ(d.m_nModified, 1);
        const auto place = [this] {
            return std::pair(m_pContext->GetCurrentPageIndex(), m_pContext->GetCurrentLineIndex());
        };
        const auto before = place();
        Click(pForm, "btnNextSystem");
        EXPECT_TRUE(none.messages.empty());
        EXPECT_NE(place(), before);
        Finish(pForm, QDialogButtonBox::Cancel);
    });
}

// The second staff unchecked and applied by each range: where its
// measures stay shown afterwards, and that one undo brings the score back.
TEST_F(SystemManagerTest, ApplyCodesHideTheStaffInTheirRange)
{
    PlaceAt(0, 1);
    const CLayoutLine* pLine = m_pContext->GetCurrentLine();
    const int nLineFirst = pLine->GetFirstSystem()->GetIndex();
    const int nLineLast = pLine->GetLastSystem()->GetIndex();
    struct Case {
        int nApplyTo;
        const char* name;
    };
    const Case cases[] = {{0, "System"}, {1, "System +"}, {2, "Score \\ Part"}, {4, "All"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> before = Snapshot();
        CStaff* pSecond = Part(0)->GetSystemManager()->GetRegularStaff(1);
        const int nStaves = Part(0)->GetSystemManager()->GetStaffCount();
        CScoreSystemDlg dlg;
        Run(dlg, [&](TVQtDialog* pForm, CScoreSystemDlg&) {
            ChooseApplyTo(pForm, c.nApplyTo);
            List(pForm)->item(1)->setCheckState(Qt::Unchecked);
            Click(pForm, "checkBoxVisibility");
            Click(pForm, "btnApply");
            Finish(pForm, QDialogButtonBox::Cancel);
        });
        CSystemManager* pSystems = Part(0)->GetSystemManager();
        if (c.nApplyTo == 4) {
            EXPECT_EQ(pSystems->GetStaffCount(), nStaves - 1);
        } else {
            const std::string shown = Shown(pSecond);
            for (int s = 0; s < pSystems->GetSystemCount(); ++s) {
                const bool bHidden = c.nApplyTo == 2 || (s >= nLineFirst && (c.nApplyTo == 1 || s <= nLineLast));
                EXPECT_EQ(shown[static_cast<size_t>(s)], bHidden ? '0' : '1') << "system " << s;
            }
        }
        EXPECT_EQ(m_pDocument->history.GetCurrentOperation()->GetNameId(),
                  IDS_SYSTEM_MANAGER_CHANGES);
        ASSERT_TRUE(m_pDocument->history.Undo());
        Score().InvalidateLayout(nullptr);
        m_pContext->EnsureSynced();
        EXPECT_EQ(Snapshot(), before);
    }
}

// Visibility with no staff of the part checked is refused with message
// 167, and nothing changes.
TEST_F(SystemManagerTest, VisibilityWithoutACheckedStaffIsRefused)
{
    const std::vector<BYTE> before = Snapshot();
    apptest::ScriptedMessageBoxes boxes;
    CScoreSystemDlg dlg;
    Run(dlg, [&](TVQtDialog* pForm, CScoreSystemDlg&) {
        for (int i = 0; i < 3; ++i)
            List(pForm)->item(i)->setCheckState(Qt::Unchecked);
        Click(pForm, "checkBoxVisibility");
        Click(pForm, "btnApply");
        Finish(pForm, QDialogButtonBox::Cancel);
    });
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "At least one staff must be checked to apply visibility.");
    EXPECT_EQ(Snapshot(), before);
}

// Remove in the second part takes the staff of the selected row, though
// the first part has an ossia staff more than rows; one undo restores it.
TEST_F(SystemManagerTest, RemoveInTheSecondPartHitsTheSelectedStaff)
{
    m_pContext->GoToNextPart();
    ASSERT_EQ(m_pContext->GetPartIndex(), 1);
    const std::vector<BYTE> before = Snapshot();
    CSystemManager* pSystems = Part(1)->GetSystemManager();
    const CStaff* pFirst = pSystems->GetStaff(0);
    const CStaff* pThird = pSystems->GetStaff(2);
    GetSettings()->SetVisibleBool(CScoreSystemDlg::PROPERTY_ADD_PART_NOTICE, false);
    SetSystemManagerAddPartRequest(TRUE);
    CScoreSystemDlg dlg;
    Run(dlg, [&](TVQtDialog* pForm, CScoreSystemDlg& d) {
        EXPECT_EQ(d.m_nControllingSystem, CScoreSystemDlg::SYSTEM_SUPER);
        EXPECT_EQ(d.m_nFirstRow, 3);
        List(pForm)->setCurrentRow(d.m_nFirstRow + 1);
        d.m_list.SetCurSel(d.m_nFirstRow + 1);
        Click(pForm, "btnRemove");
        Finish(pForm, QDialogButtonBox::Cancel);
    });
    ASSERT_EQ(pSystems->GetStaffCount(), 2);
    EXPECT_EQ(pSystems->GetStaff(0), pFirst);
    EXPECT_EQ(pSystems->GetStaff(1), pThird);
    EXPECT_EQ(m_pDocument->history.GetCurrentOperation()->GetNameId(), IDS_DELETE_STAFF);
    ASSERT_TRUE(m_pDocument->history.Undo());
    EXPECT_EQ(Snapshot(), before);
}

// Insert Below in "Super" puts a new staff under the selected one, shown
// in the current system, as one "Create staff" step that undo takes back.
TEST_F(SystemManagerTest, InsertBelowAddsAStaffUnderTheSelectedRow)
{
    const std::vector<BYTE> before = Snapshot();
    CSystemManager* pSystems = Part(0)->GetSystemManager();
    const CStaff* pSecond = pSystems->GetRegularStaff(1);
    SetSystemManagerAddPartRequest(TRUE);
    CScoreSystemDlg dlg;
    Run(dlg, [&](TVQtDialog* pForm, CScoreSystemDlg& d) {
        List(pForm)->setCurrentRow(0);
        ASSERT_TRUE(Enabled(pForm, "btnInsertBelow"));
        Click(pForm, "btnInsertBelow");
        EXPECT_EQ(d.m_nControllingSystem, CScoreSystemDlg::SYSTEM_ACTIVE);
        EXPECT_EQ(d.m_activeVisibility[1], 1);
        EXPECT_EQ(d.m_nApplyVisibility, 1);
        Finish(pForm, QDialogButtonBox::Cancel);
    });
    ASSERT_EQ(pSystems->CountRegularStaves(), 4);
    EXPECT_NE(pSystems->GetRegularStaff(1), pSecond);
    EXPECT_EQ(pSystems->GetRegularStaff(2), pSecond);
    EXPECT_EQ(m_pDocument->history.GetCurrentOperation()->GetNameId(), IDS_CREATE_STAFF);
    ASSERT_TRUE(m_pDocument->history.Undo());
    EXPECT_EQ(Snapshot(), before);
}

// Names typed into the name cell: a long one is abbreviated, an existing
// entry's name copies that entry, "Drum" makes a percussion staff when
// applied.
TEST_F(SystemManagerTest, PartNamesTypedIntoTheCell)
{
    SetSystemManagerAddPartRequest(TRUE);
    CScoreSystemDlg dlg;
    Run(dlg, [&](TVQtDialog* pForm, CScoreSystemDlg& d) {
        const auto typeName = [&](int nRow, const QString& strName) {
            ClickListCell(pForm, d, nRow, CScoreSystemDlg::COLUMN_NAME);
            auto* pEditor = pForm->findChild<QComboBox*>("popupComboBoxPartName");
            ASSERT_TRUE(pEditor->isVisible());
            pEditor->setEditText(strName);
            Finish(pForm, QDialogButtonBox::Ok);
            EXPECT_FALSE(pEditor->isVisible());
        };
        typeName(0, "Sixteen letters!");
        EXPECT_EQ(d.m_partEntries[0].strName, "Sixteen letters!");
        EXPECT_EQ(d.m_partEntries[0].strAbbreviation, "Sixteen letter.");
        typeName(2, "sixteen LETTERS!");
        EXPECT_EQ(d.m_partEntries[2].strName, "Sixteen letters!");
        typeName(1, "Drum");
        Finish(pForm, QDialogButtonBox::Ok);
    });
    CSystemManager* pSystems = Part(0)->GetSystemManager();
    EXPECT_EQ(pSystems->GetRegularStaff(0)->GetName(), "Sixteen letters!");
    EXPECT_EQ(pSystems->GetRegularStaff(0)->GetAbbreviation(), "Sixteen letter.");
    EXPECT_TRUE(pSystems->GetRegularStaff(1)->IsPercussion());
    EXPECT_FALSE(pSystems->GetRegularStaff(2)->IsPercussion());
}

// "OK-New" in the data-loss warning leaves the score as it was; the copy
// made from the part gets the staff removed and the standard spacing.
TEST_F(SystemManagerTest, OkNewLeavesTheSourceAndSpacesTheCopy)
{
    const std::vector<BYTE> before = Snapshot();
    CScoreSystemDlg dlg;
    dlg.m_pContext = m_pContext.get();
    int nResult = 0;
    {
        CheckedBoxAnswers answers("OK-New", false);
        nResult = RunModalDialog(dlg, "CScoreSystemDlg", [&](TVQtDialog* pForm) {
            List(pForm)->item(1)->setCheckState(Qt::Unchecked);
            Click(pForm, "checkBoxVisibility");
            Finish(pForm, QDialogButtonBox::Ok);
        });
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_TRUE(answers.messages[0].startsWith("You have selected an option"));
    }
    EXPECT_EQ(nResult, CScoreSystemDlg::RESULT_APPLY_TO_NEW);
    EXPECT_EQ(Snapshot(), before);
    std::unique_ptr<CScore> pCopy = Score().CreateFromPart(m_pDocument.get(), Part(0));
    ASSERT_NE(pCopy, nullptr);
    COperationManager direct(nullptr, nullptr, &pCopy->GetObjectIdCounter());
    dlg.ApplyToNewPart(&direct, pCopy->GetPart(0));
    const CSystemManager* pSystems = pCopy->GetPart(0)->GetSystemManager();
    EXPECT_EQ(pSystems->CountRegularStaves(), 2);
    for (int s = 0; s < pSystems->GetSystemCount(); ++s) {
        EXPECT_EQ(pSystems->GetSystem(s)->GetLayoutParam(0), 914);
        for (int i = 0; i < pSystems->GetStaffCount(); ++i) {
            const CMeasure* pMeasure = pSystems->GetSystem(s)->GetMeasure(i);
            EXPECT_EQ(pMeasure->GetParam(0), 2743);
            EXPECT_EQ(pMeasure->GetParam(1), 2743);
            EXPECT_EQ(pMeasure->GetParam(2), 457);
        }
    }
    EXPECT_EQ(Snapshot(), before);
}

// OK with an open cell editor only takes the editor's value; the second
// OK applies and ends the dialog.
TEST_F(SystemManagerTest, OkWithAnOpenEditorOnlyCommits)
{
    SetSystemManagerAddPartRequest(TRUE);
    CScoreSystemDlg dlg;
    const int nResult = Run(dlg, [&](TVQtDialog* pForm, CScoreSystemDlg& d) {
        ClickListCell(pForm, d, 0, CScoreSystemDlg::COLUMN_ABBREVIATION);
        auto* pEditor = pForm->findChild<QLineEdit*>("popupLineEditAbbr");
        ASSERT_TRUE(pEditor->isVisible());
        pEditor->setText("Abc");
        Finish(pForm, QDialogButtonBox::Ok);
        EXPECT_TRUE(pForm->isVisible());
        EXPECT_FALSE(pEditor->isVisible());
        EXPECT_EQ(d.m_partEntries[0].strAbbreviation, "Abc");
        EXPECT_EQ(Part(0)->GetSystemManager()->GetRegularStaff(0)->GetAbbreviation() == "Abc", false);
        Finish(pForm, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(Part(0)->GetSystemManager()->GetRegularStaff(0)->GetAbbreviation(), "Abc");
}

// A part holds at most 100 staves and keeps at least one.
TEST_F(SystemManagerTest, StaffLimitsDisableInsertAndRemove)
{
    CSystemManager* pSystems = Part(1)->GetSystemManager();
    struct Case {
        int nStaves;
        bool bInsert;
        bool bRemove;
    };
    for (const Case& c : {Case{100, false, true}, Case{1, true, false}}) {
        SCOPED_TRACE(c.nStaves);
        while (pSystems->GetStaffCount() < c.nStaves)
            Part(1)->InsertStaff(nullptr, pSystems->GetStaffCount(), CStaff::kindNormal, pSystems->GetStaff(0));
        while (pSystems->GetStaffCount() > c.nStaves)
            pSystems->GetStaff(pSystems->GetStaffCount() - 1)->Delete(nullptr);
        for (int i = 0; i < pSystems->GetStaffCount(); ++i)
            pSystems->GetStaff(i)->ShowAllMeasures(nullptr);
        Score().InvalidateLayout(nullptr);
        m_pContext = std::make_unique<CScoreContext>(&Score(), &m_pDocument->manager, nullptr);
        m_pContext->SetZoom(1.0);
        m_pContext->SyncWithScore();
        m_pContext->GoToNextPart();
        SetSystemManagerAddPartRequest(TRUE);
        CScoreSystemDlg dlg;
        Run(dlg, [&](TVQtDialog* pForm, CScoreSystemDlg& d) {
            List(pForm)->setCurrentRow(d.m_nFirstRow);
            EXPECT_EQ(Enabled(pForm, "btnInsertAbove"), c.bInsert);
            EXPECT_EQ(Enabled(pForm, "btnRemove"), c.bRemove);
            Finish(pForm, QDialogButtonBox::Cancel);
        });
    }
}

// A tool dialog of the base alone: a list of tab-separated rows and two
// cell editors, an edit (1152) and a spin control (2061).
class CellDialog : public CScorePrevNextDialog {
public:
    CellDialog() : CScorePrevNextDialog(900, nullptr)
    {
        RegisterDialogFactory(this, [this] {
            auto* pDialog = new TVQtDialog(nullptr, this);
            pDialog->setObjectName("CellDialog");
            auto* pGrid = new QGridLayout(pDialog);
            auto* pList = new QListWidget(pDialog);
            pList->setFixedSize(400, 120);
            RegisterDialogItem(pList, 1120, CONTROL_KIND_LIST_BOX);
            pGrid->addWidget(pList, 0, 0);
            auto* pEdit = new QLineEdit(pDialog);
            pEdit->setObjectName("edit");
            RegisterDialogItem(pEdit, 1152, CONTROL_KIND_EDIT);
            pEdit->hide();
            auto* pSpin = new QSpinBox(pDialog);
            pSpin->setObjectName("spin");
            RegisterDialogItem(pSpin, 2061, CONTROL_KIND_SPIN);
            pSpin->hide();
            pGrid->addWidget(GetStepWidget(), 1, 0);
            return pDialog;
        });
    }
    CString GetRowText(int nRow) override
    {
        CString strText;
        strText.Format("new %d\tb\tc\td", nRow);
        return strText;
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        CScorePrevNextDialog::DoDataExchange(pDX);
        DDX_Control(pDX, 1120, list);
    }
    CScrollListBox list;
};

// The cell under the cursor follows the list's tab stops, however many;
// ending an edit rewrites the row and hides an edit control but leaves a
// spin control shown.
TEST(ScorePrevNextDialog, CellsFollowTabStopsAndEndingAnEditKeepsASpinShown)
{
    apptest::PreparedApp();
    CellDialog dlg;
    RunModalDialog(dlg, "CellDialog", [&](TVQtDialog* pForm) {
        const int stops[] = {50, 120, 300};
        dlg.list.SetTabStops(3, stops);
        dlg.list.AddString("a\tb\tc\td");
        dlg.list.AddString("e\tf\tg\th");
        dlg.list.SetCurSel(1);
        auto* pList = pForm->findChild<QListWidget*>();
        const QRect row = pList->visualItemRect(pList->item(1));
        struct Case {
            int x;
            int nColumn;
            int nLeft;
        };
        for (const Case& c : {Case{10, 0, 0}, Case{60, 1, 50}, Case{250, 2, 120}, Case{350, 3, 300}}) {
            SCOPED_TRACE(c.x);
            QCursor::setPos(pList->viewport()->mapToGlobal(QPoint(c.x, row.center().y())));
            tagListCell cell;
            RECT rect{};
            EXPECT_EQ(dlg.HitTestCell(&dlg.list, &cell, &rect, TRUE), c.nColumn);
            EXPECT_EQ(cell.nColumn, c.nColumn);
            EXPECT_EQ(cell.nRow, 1);
            EXPECT_EQ(rect.left, pList->viewport()->mapTo(pForm, QPoint(c.nLeft, 0)).x());
        }
        RECT rect{10, 10, 60, 30};
        auto* pSpin = pForm->findChild<QSpinBox*>("spin");
        auto* pEdit = pForm->findChild<QLineEdit*>("edit");
        dlg.BeginCellEdit(nullptr, 2061, rect);
        EXPECT_TRUE(pSpin->isVisible());
        EXPECT_EQ(pSpin->geometry().height(), 23);
        dlg.EndCellEdit(&dlg.list, 2061, tagListCell{1, 0});
        EXPECT_TRUE(pSpin->isVisible());
        CString strRow;
        dlg.list.GetText(0, strRow);
        EXPECT_EQ(strRow, "new 0\tb\tc\td");
        dlg.BeginCellEdit(nullptr, 1152, rect);
        EXPECT_TRUE(pEdit->isVisible());
        dlg.EndCellEdit(&dlg.list, 1152, tagListCell{1, 1});
        EXPECT_FALSE(pEdit->isVisible());
        dlg.EndDialog(IDCANCEL);
    });
}

// The score view's two commands are registered; its handler runs the System
// Manager on the view's own context, for Insert staff with the "Add Part"
// request, and the maker it hands over opens a document holding a copy of
// the current part.
TEST(SystemManagerCommands, RunOnTheViewsContextAndOpenTheCopyTheyAskFor)
{
    apptest::MainWindow();
    apptest::CloseAllDocuments();
    CDocument* pSource = apptest::PreparedApp().OpenDocumentFile(TestDataPath("zuz/score_v586.zuz").toUtf8().constData());
    auto* pViewDocument = dynamic_cast<CScoreViewDocument*>(pSource);
    ASSERT_NE(pViewDocument, nullptr);
    QCoreApplication::processEvents();
    struct Run {
        bool bOwnScore;
        BOOL bAddPart;
        int nCopyParts;
    };
    std::vector<Run> runs;
    SetSystemManagerDialogRunner([&](CScoreContext& context, const std::function<CScore*()>& makeNewScore) {
        const BOOL bAddPart = TakeSystemManagerAddPartRequest();
        CScore* pCopy = bAddPart ? nullptr : makeNewScore();
        runs.push_back({context.GetScore() == pViewDocument->GetScore(), bAddPart,
                        pCopy != nullptr ? pCopy->GetPartCount() : -1});
        return IDCANCEL;
    });
    // Insert staff first: the copy the second run opens becomes the active
    // document.
    CTonvia4View* pView = nullptr;
    for (POSITION pos = pSource->GetFirstViewPosition(); pos != nullptr && pView == nullptr;)
        pView = dynamic_cast<CTonvia4View*>(pSource->GetNextView(pos));
    ASSERT_NE(pView, nullptr);
    for (const UINT nID : {ID_INSERT_STAFF, ID_SYSTEM_MANAGER})
        ASSERT_NE(TVQtActionManager::Instance()->FindAction(static_cast<int>(nID)), nullptr);
    pView->OnSystemManager(TRUE);
    pView->OnSystemManager(FALSE);
    SetSystemManagerDialogRunner({});
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0].bOwnScore);
    EXPECT_TRUE(runs[0].bAddPart);
    EXPECT_TRUE(runs[1].bOwnScore);
    EXPECT_FALSE(runs[1].bAddPart);
    EXPECT_EQ(runs[1].nCopyParts, 1);
    EXPECT_FALSE(TakeSystemManagerAddPartRequest());
    apptest::CloseAllDocuments();
}

} // namespace
} // namespace tv
