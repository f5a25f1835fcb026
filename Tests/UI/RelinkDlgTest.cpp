// "Re-link parts" over a part of four staves whose lines show only the
// first two; the boxes it shows are answered by a scripted runner.

#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Measure.h"
#include "Score/NewRirSettings.h"
#include "Score/Pagging/EditDialogHooks.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/ScorePageList.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/SystemTemplateList.h"
#include "Score/View/ScoreViewDocument.h"
#include "UI/RelinkDlg.h"
#include "Undo/Operation.h"
#include "Undo/OperationHistory.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "../Score/ScoreTestModel.h"
#include "../TestData.h"
#include "ScoreToolDocument.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

// One part of four staves in lines of four systems; every system shows
// staves 1 and 2 only, and the first staff has a note in every measure.
class RelinkTest : public testing::Test {
protected:
    RelinkTest()
    {
        apptest::PreparedApp();
        GetSettings()->SetVisibleInt(CScorePrevNextDialog::PROPERTY_STEP_RULE, 0);
        m_pDocument = std::make_unique<ScoreToolDocument>();
        EXPECT_TRUE(m_pDocument->bLoaded);
        CScore& score = m_pDocument->score;
        const CSystemTemplateList templates;
        const CSystemTemplate* pLineUp = templates.GetTemplate(templates.FindByStaffCount(4));
        CPart* pPart = score.BuildFromSettings(1, nullptr, CNewRirSettings(), *pLineUp, CScorePageList());
        pPart->AppendSystems(nullptr, 12, 4);
        score.DeletePart(score.GetPart(0), nullptr);
        int nId = 90000;
        for (CSystem* pSystem : Systems()->GetSystems()) {
            for (int s = 2; s < 4; ++s)
                pSystem->GetMeasure(s)->SetShown(nullptr, FALSE);
            scoretest::PlaceEvent(pSystem->GetMeasure(0), 0, ++nId, {scoretest::QUARTER});
        }
        Resync();
    }

    void Resync()
    {
        m_pDocument->score.InvalidateLayout(nullptr);
        m_pContext = std::make_unique<CScoreContext>(&m_pDocument->score, &m_pDocument->manager, nullptr);
        m_pContext->SetZoom(1.0);
        m_pContext->SyncWithScore();
    }
    CPart* Part() const { return m_pDocument->score.GetPart(0); }
    CSystemManager* Systems() const { return Part()->GetSystemManager(); }
    COperationHistory& History() const { return m_pDocument->history; }
    int LineSystemCount() const { return m_pContext->GetCurrentLine()->GetColumnCount(); }

    int Run(CRelinkDlg& dlg, const std::function<void(TVQtDialog*, CRelinkDlg&)>& step)
    {
        dlg.m_pContext = m_pContext.get();
        return RunModalDialog(dlg, "CRelinkDlg", [&](TVQtDialog* pForm) { step(pForm, dlg); });
    }
    static QListWidget* List(TVQtDialog* pForm) { return pForm->findChild<QListWidget*>("listWidget"); }
    static void SetChecks(TVQtDialog* pForm, const std::vector<int>& checks)
    {
        for (size_t i = 0; i < checks.size(); ++i)
            List(pForm)->item(static_cast<int>(i))->setCheckState(checks[i] != 0 ? Qt::Checked : Qt::Unchecked);
    }
    static void Click(TVQtDialog* pForm, const char* pszName) { pForm->findChild<QAbstractButton*>(pszName)->click(); }
    static void Finish(TVQtDialog* pForm, QDialogButtonBox::StandardButton button)
    {
        pForm->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
    }
    // Whether each system shows the staff: one character per system.
    std::string Shown(int nStaff) const
    {
        std::string shown;
        for (const CSystem* pSystem : Systems()->GetSystems())
            shown += pSystem->GetMeasure(nStaff)->IsShown() ? '1' : '0';
        return shown;
    }
    std::vector<BYTE> Snapshot() const
    {
        CZuzWriter writer(CString(""));
        Part()->Write(writer, FALSE);
        return std::vector<BYTE>(writer.GetBuffer(), writer.GetBuffer() + writer.GetPosition());
    }
    // The newest step's name id; 0 without one.
    UINT NewestStep() const
    {
        const CMultiOperation* pStep = History().GetCurrentOperation();
        return pStep != nullptr ? pStep->GetNameId() : 0;
    }
    void Undo() const { EXPECT_EQ(History().Undo(), 1); }

    std::unique_ptr<ScoreToolDocument> m_pDocument;
    std::unique_ptr<CScoreContext> m_pContext;
};

// The list holds every non-ossia staff, checked where the line shows it;
// a count that does not match the line's two rows is refused with the
// difference, the score untouched and the dialog open.
TEST_F(RelinkTest, ACheckCountOtherThanTheRowsIsRefusedWithTheDifference)
{
    struct Case {
        const char* name;
        std::vector<int> checks;
        UINT nMessage;
        const char* pszCount;
    };
    const Case cases[] = {
        {"a third staff checked", {1, 1, 1, 0}, IDS_RELINK_UNCHECK_MORE, "1"},
        {"every staff unchecked", {0, 0, 0, 0}, IDS_RELINK_CHECK_MORE, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> before = Snapshot();
        CRelinkDlg dlg;
        apptest::ScriptedMessageBoxes boxes;
        Run(dlg, [&](TVQtDialog* pForm, CRelinkDlg& d) {
            ASSERT_EQ(List(pForm)->count(), 4);
            EXPECT_EQ(List(pForm)->item(0)->text().section('\t', 0, 0), Systems()->GetStaff(0)->GetName().GetString());
            EXPECT_EQ(d.m_nRequiredCount, 2);
            EXPECT_EQ(d.m_nCheckedCount, 2);
            EXPECT_EQ(List(pForm)->item(0)->checkState(), Qt::Checked);
            EXPECT_EQ(List(pForm)->item(2)->checkState(), Qt::Unchecked);
            SetChecks(pForm, c.checks);
            Finish(pForm, QDialogButtonBox::Ok);
            EXPECT_TRUE(pForm->isVisible()) << "refused: the dialog stays open";
            Finish(pForm, QDialogButtonBox::Cancel);
        });
        ASSERT_EQ(boxes.Texts().size(), 1u);
        CString strExpected;
        AfxFormatString1(strExpected, c.nMessage, c.pszCount);
        EXPECT_EQ(boxes.Texts()[0], QString(strExpected.GetString()));
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(History().GetUndoCount(), 0u);
    }
}

// The checked staves take the line's rows in one "Relink parts" step:
// "System" the line's systems only; "System +" every following system
// until the first that shows another number of rows. Undo restores all.
TEST_F(RelinkTest, AppliedLinksMoveTheRowsInThisOrTheFollowingSystems)
{
    // The fourth line's first system shows a third staff.
    const int nStop = 3 * LineSystemCount();
    Systems()->GetSystem(nStop)->GetMeasure(2)->SetShown(nullptr, TRUE);
    Resync();
    const int nSystems = Systems()->GetSystemCount();
    const int nLine = LineSystemCount();
    struct Case {
        int nApplyIndex;
        std::string staff3;
    };
    const Case cases[] = {
        {0, std::string(static_cast<size_t>(nLine), '1') + std::string(static_cast<size_t>(nSystems - nLine), '0')},
        {1, std::string(static_cast<size_t>(nStop), '1') + std::string(static_cast<size_t>(nSystems - nStop), '0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nApplyIndex);
        const std::vector<BYTE> before = Snapshot();
        CRelinkDlg dlg;
        Run(dlg, [&](TVQtDialog* pForm, CRelinkDlg&) {
            auto* pApplyTo = pForm->findChild<QComboBox*>("comboBoxApply");
            EXPECT_EQ(pApplyTo->currentIndex(), 0);
            pApplyTo->setCurrentIndex(c.nApplyIndex);
            SetChecks(pForm, {0, 0, 1, 1});
            Finish(pForm, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(Shown(3), c.staff3);
        EXPECT_EQ(Shown(0).substr(0, static_cast<size_t>(nLine)), std::string(static_cast<size_t>(nLine), '0'));
        // The note of the first staff went with its row to the third.
        EXPECT_TRUE(Systems()->GetSystem(0)->GetMeasure(2)->HasVoice(0));
        EXPECT_TRUE(Systems()->GetSystem(nStop)->GetMeasure(0)->HasVoice(0)) << "stopped at the mismatch";
        ASSERT_EQ(History().GetUndoCount(), 1u);
        EXPECT_EQ(NewestStep(), IDS_RELINK_PARTS);
        Undo();
        EXPECT_EQ(Snapshot(), before);
    }
}

// Relinking deletes an ossia staff left with nothing to show.
TEST_F(RelinkTest, ApplyingRemovesAnEmptyOssia)
{
    CStaff* pFirst = Systems()->GetStaff(0);
    pFirst->GetOrCreateOssiaBelow(nullptr, 0, pFirst);
    Resync();
    ASSERT_EQ(Systems()->GetStaffCount(), 5);
    CRelinkDlg dlg;
    Run(dlg, [&](TVQtDialog* pForm, CRelinkDlg& d) {
        EXPECT_EQ(List(pForm)->count(), 4) << "the ossia has no row";
        d.ApplyChanges();
        EXPECT_EQ(Systems()->GetStaffCount(), 4);
        Finish(pForm, QDialogButtonBox::Cancel);
    });
    ASSERT_EQ(History().GetUndoCount(), 1u);
    Undo();
    EXPECT_EQ(Systems()->GetStaffCount(), 5);
}

// "Next System" steps without "Merge with" and merges with it: the next
// line's rows come into this line's systems as one "Merge systems" step.
TEST_F(RelinkTest, MergeWithMakesTheNextSystemStepAMerge)
{
    const int nSystems = Systems()->GetSystemCount();
    const int nLine = LineSystemCount();
    const std::vector<BYTE> before = Snapshot();
    CRelinkDlg dlg;
    Run(dlg, [&](TVQtDialog* pForm, CRelinkDlg& d) {
        Click(pForm, "btnNextSystem");
        EXPECT_EQ(m_pContext->GetCurrentLineIndex(), 1);
        EXPECT_EQ(Systems()->GetSystemCount(), nSystems);
        Click(pForm, "btnPrevSystem");
        EXPECT_EQ(m_pContext->GetCurrentLineIndex(), 0);
        pForm->findChild<QCheckBox*>("checkBoxMerge")->setChecked(true);
        Click(pForm, "btnNextSystem");
        EXPECT_EQ(m_pContext->GetCurrentLineIndex(), 0);
        EXPECT_EQ(Systems()->GetSystemCount(), nSystems - nLine);
        EXPECT_EQ(d.m_nRequiredCount, 4) << "the list follows the merged line";
        Finish(pForm, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(Shown(2).substr(0, static_cast<size_t>(nLine)), std::string(static_cast<size_t>(nLine), '1'));
    ASSERT_EQ(History().GetUndoCount(), 1u);
    EXPECT_EQ(NewestStep(), IDS_MERGE_SYSTEMS);
    Undo();
    EXPECT_EQ(Snapshot(), before);
}

// A merge that stops part-way (here after one recorded change) is taken
// back whole toward either neighbour: no step stays, the score is as it
// was.
class FailingMergeRelinkDlg : public CRelinkDlg {
protected:
    BOOL MergeLine(CLayoutLine& line, Direction, COperationManager* pManager) override
    {
        line.GetFirstSystem()->GetMeasure(2)->SetShown(pManager, TRUE);
        return FALSE;
    }
};

TEST_F(RelinkTest, AMergeThatStopsPartWayIsRolledBackBothWays)
{
    for (const Direction direction : {Direction::Next, Direction::Previous}) {
        SCOPED_TRACE(direction == Direction::Next ? "next" : "previous");
        Resync();
        if (direction == Direction::Previous)
            m_pContext->GoToNextLine();
        const std::vector<BYTE> before = Snapshot();
        FailingMergeRelinkDlg dlg;
        Run(dlg, [&](TVQtDialog* pForm, CRelinkDlg&) {
            pForm->findChild<QCheckBox*>("checkBoxMerge")->setChecked(true);
            Click(pForm, direction == Direction::Next ? "btnNextSystem" : "btnPrevSystem");
            Finish(pForm, QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(History().GetUndoCount(), 0u);
    }
}

// The linked flags cover the first 100 staves: a row on a staff past them
// links nothing (and writes nowhere), so the line's rows cannot all be
// checked and applying asks for the missing one.
TEST_F(RelinkTest, ARowOnAStaffPastTheHundredFlagsLinksNothing)
{
    while (Systems()->GetStaffCount() < CRelinkDlg::MAX_LINKS + 2)
        Systems()->InsertStaff(nullptr, CStaff::kindNormal, Systems()->GetStaffCount());
    for (int s = 0; s < LineSystemCount(); ++s)
        Systems()->GetSystem(s)->GetMeasure(CRelinkDlg::MAX_LINKS + 1)->SetShown(nullptr, TRUE);
    Resync();
    apptest::ScriptedMessageBoxes boxes;
    CRelinkDlg dlg;
    Run(dlg, [&](TVQtDialog* pForm, CRelinkDlg& d) {
        EXPECT_EQ(List(pForm)->count(), CRelinkDlg::MAX_LINKS + 2);
        EXPECT_EQ(d.m_nRequiredCount, 3);
        EXPECT_EQ(d.m_nCheckedCount, 2);
        EXPECT_EQ(List(pForm)->item(CRelinkDlg::MAX_LINKS + 1)->checkState(), Qt::Unchecked);
        Finish(pForm, QDialogButtonBox::Ok);
        Finish(pForm, QDialogButtonBox::Cancel);
    });
    ASSERT_EQ(boxes.Texts().size(), 1u);
    CString strExpected;
    AfxFormatString1(strExpected, IDS_RELINK_CHECK_MORE, "1");
    EXPECT_EQ(boxes.Texts()[0], QString(strExpected.GetString()));
}

// The scroll bar ranges over the rows beyond the ten the list shows, and
// never below 0 for a short list.
TEST_F(RelinkTest, TheScrollRangeCoversTheRowsPastTenAndStopsAtZero)
{
    for (const auto& [nStaves, nExpected] : {std::pair{4, 0}, std::pair{13, 3}}) {
        SCOPED_TRACE(nStaves);
        while (Systems()->GetStaffCount() < nStaves)
            Systems()->InsertStaff(nullptr, CStaff::kindNormal, Systems()->GetStaffCount());
        Resync();
        CRelinkDlg dlg;
        Run(dlg, [&](TVQtDialog* pForm, CRelinkDlg& d) {
            d.FillLinkList();
            int nMin = -1;
            int nMax = -1;
            d.m_scrollBar.GetScrollRange(&nMin, &nMax);
            EXPECT_EQ(nMin, 0);
            EXPECT_EQ(nMax, nExpected);
            Finish(pForm, QDialogButtonBox::Cancel);
        });
    }
}

// Part Linking and Staff Spacing are commands of the score view: each runs
// its dialog's runner on the view's own context.
TEST(ScoreToolCommands, PartLinkingAndStaffSpacingRunOnTheViewsContext)
{
    apptest::MainWindow();
    apptest::CloseAllDocuments();
    CDocument* pSource = apptest::PreparedApp().OpenDocumentFile(TestDataPath("zuz/score_v586.zuz").toUtf8().constData());
    auto* pViewDocument = dynamic_cast<CScoreViewDocument*>(pSource);
    ASSERT_NE(pViewDocument, nullptr);
    QCoreApplication::processEvents();
    std::vector<std::pair<char, bool>> runs;
    SetRelinkDialogRunner([&](CScoreContext& context) {
        runs.emplace_back('r', context.GetScore() == pViewDocument->GetScore());
        return IDCANCEL;
    });
    SetSpacingDialogRunner([&](CScoreContext& context) {
        runs.emplace_back('s', context.GetScore() == pViewDocument->GetScore());
        return IDCANCEL;
    });
    for (const UINT nID : {ID_PART_LINKING, ID_STAFF_SPACING}) {
        TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(static_cast<int>(nID));
        ASSERT_NE(pAction, nullptr);
        TVQtActionManager::Instance()->UpdateAllActions();
        EXPECT_TRUE(pAction->isEnabled()) << nID;
        pAction->trigger();
    }
    SetRelinkDialogRunner({});
    SetSpacingDialogRunner({});
    EXPECT_EQ(runs, (std::vector<std::pair<char, bool>>{{'r', true}, {'s', true}}));
    apptest::CloseAllDocuments();
}

} // namespace
} // namespace tv
