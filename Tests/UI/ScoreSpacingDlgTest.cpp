// "Spacing" over a part of three staves in lines of several systems: the
// values shown in both display units, the one open "Change spacing" step
// per line, Copy to the following or all systems, the cell editor and the
// spins.

#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/NewRirSettings.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/ScorePage.h"
#include "Score/ScorePageList.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/SystemTemplateList.h"
#include "UI/ScoreSpacingDlg.h"
#include "Undo/Operation.h"
#include "Undo/OperationHistory.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "ListCellClick.h"
#include "ScoreToolDocument.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tv {
namespace {

// The spacing values of every system and measure of a part.
struct SpacingState {
    // Entry i of all three vectors belongs to system i of the part.
    std::vector<int> gaps;
    std::vector<int> offsets;
    std::vector<std::vector<int>> lengths;   // per system: staff by staff, three each

    // Compares all three vectors, so a single changed value in any system makes two states differ.
    bool operator==(const SpacingState&) const = default;
};

// Counts the system-value notifications.
class CountingSpacingDlg : public CScoreSpacingDlg {
public:
    // Counts and then passes the call on, so the dialog under test behaves as it would without the
    // counter.
    void OnSystemValueEdited() override
    {
        ++nSystemValueEdits;
        CScoreSpacingDlg::OnSystemValueEdited();
    }
    int nSystemValueEdits = 0;
};

// Holds a score with one part of three staves and a context placed on it. The context outlives a
// dialog run, so the line a dialog ends on is where the next one starts unless a test builds a new
// context.
class SpacingDlgTest : public testing::Test {
protected:
    SpacingDlgTest()
    {
        apptest::PreparedApp();
        // The unit is a setting shared beyond this fixture. It is set here and again in the
        // destructor, so a test that switches to metric leaves nothing behind.
        GetSettings()->SetVisibleInt(PROPERTY_PAGE_UNITS, 0);
        m_pDocument = std::make_unique<ScoreToolDocument>();
        // EXPECT and not ASSERT, because an ASSERT's return is not allowed in a constructor.
        EXPECT_TRUE(m_pDocument->bLoaded);
        CScore& score = m_pDocument->score;
        const CSystemTemplateList templates;
        const CSystemTemplate* pLineUp = templates.GetTemplate(templates.FindByStaffCount(3));
        // Built at index 1, behind the part the loaded document already has. Once that one is
        // deleted below, the new part is number 0, which Systems() relies on.
        CPart* pPart = score.BuildFromSettings(1, nullptr, CNewRirSettings(), *pLineUp, CScorePageList());
        pPart->AppendSystems(nullptr, 8, 4);
        score.DeletePart(score.GetPart(0), nullptr);
        // The parts have changed, so the old layout is dropped before the context is created and
        // synced with the score.
        score.InvalidateLayout(nullptr);
        m_pContext = std::make_unique<CScoreContext>(&score, &m_pDocument->manager, nullptr);
        m_pContext->SetZoom(1.0);
        m_pContext->SyncWithScore();
    }
    ~SpacingDlgTest() override { GetSettings()->SetVisibleInt(PROPERTY_PAGE_UNITS, 0); }

    CSystemManager* Systems() const { return m_pDocument->score.GetPart(0)->GetSystemManager(); }
    COperationHistory& History() const { return m_pDocument->history; }
    // Counts the systems of whatever line the context is on now; the result can change once a
    // dialog steps to another line.
    int LineSystemCount() const { return m_pContext->GetCurrentLine()->GetColumnCount(); }
    // Collects the values from the score itself rather than from the dialog, so it can be compared
    // before, during and after a run.
    SpacingState State() const
    {
        SpacingState state;
        for (const CSystem* pSystem : Systems()->GetSystems()) {
            state.gaps.push_back(pSystem->GetLayoutParam(CSystem::paramVerticalGap));
            state.offsets.push_back(pSystem->GetLayoutParam(CSystem::paramSpaceAbove));
            // Staff s has its three lengths at 3 * s to 3 * s + 2, so staff 1 uses entries 3 to 5.
            std::vector<int> lengths;
            for (int s = 0; s < Systems()->GetStaffCount(); ++s)
                for (const int nKind :
                     {CMeasure::paramLayoutLength0, CMeasure::paramLayoutLength1, CMeasure::paramLayoutLength2})
                    lengths.push_back(pSystem->GetMeasure(s)->GetParam(nKind));
            state.lengths.push_back(lengths);
        }
        return state;
    }
    // The step has to end the dialog itself, usually through Finish; the return value is the
    // dialog's result.
    int Run(CScoreSpacingDlg& dlg, const std::function<void(TVQtDialog*)>& step)
    {
        dlg.m_pContext = m_pContext.get();
        return RunModalDialog(dlg, "CScoreSpacingDlg", step);
    }
    static QListWidget* List(TVQtDialog* pForm) { return pForm->findChild<QListWidget*>("listWidget"); }
    static QLineEdit* Edit(TVQtDialog* pForm, const char* pszName) { return pForm->findChild<QLineEdit*>(pszName); }
    static void Click(TVQtDialog* pForm, const char* pszName) { pForm->findChild<QAbstractButton*>(pszName)->click(); }
    static void Finish(TVQtDialog* pForm, QDialogButtonBox::StandardButton button)
    {
        pForm->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
    }
    static QString Column(TVQtDialog* pForm, int nRow, int nColumn)
    {
        // A row is one string with tabs between its cells; section() with equal start and end
        // picks a single cell, counted from 0.
        return List(pForm)->item(nRow)->text().section('\t', nColumn, nColumn);
    }

    // Declared before the context, which holds pointers to this score and manager: members are
    // destroyed in reverse order, so the context goes first.
    std::unique_ptr<ScoreToolDocument> m_pDocument;
    std::unique_ptr<CScoreContext> m_pContext;
};

// A staff-line distance of 635 units shows as 0.69 tenths of an inch, or
// as 1.76 millimetres under metric page units.
TEST_F(SpacingDlgTest, RowsShowTheDistancesInTheDisplayUnit)
{
    // Measure 1 is the second staff's, set in every system. The null operation keeps these edits
    // out of the history, which the final undo count of 0 depends on.
    for (CSystem* pSystem : Systems()->GetSystems())
        pSystem->GetMeasure(1)->SetLayoutLengths(nullptr, 3600, 1800, 635);
    m_pContext->RefreshAfterEdit();
    // A tenth of an inch is 914.4 units and a millimetre 360. So 3600 shows as 3600 / 914.4 = 3.9
    // or 3600 / 360 = 10.0.
    for (const auto& [nUnits, pszTop, pszLine] : {std::tuple{0, "3.9", "0.69"}, std::tuple{1, "10.0", "1.76"}}) {
        SCOPED_TRACE(nUnits);
        // Set before the dialog is created, so that its rows are filled in this unit.
        GetSettings()->SetVisibleInt(PROPERTY_PAGE_UNITS, nUnits);
        CScoreSpacingDlg dlg;
        Run(dlg, [&](TVQtDialog* pForm) {
            ASSERT_EQ(List(pForm)->count(), 3);
            // Staves are numbered from 1 in the list, so row 1 shows "2.".
            EXPECT_EQ(Column(pForm, 1, 0), "2.");
            EXPECT_EQ(Column(pForm, 1, 3), pszTop);
            EXPECT_EQ(Column(pForm, 1, 5), pszLine);
            Finish(pForm, QDialogButtonBox::Cancel);
        });
    }
    EXPECT_EQ(History().GetUndoCount(), 0u) << "looking changes nothing";
}

// Editing a row's bottom distance changes the line live; stepping on
// leaves one "Change spacing" step for it, and Cancel on the next line
// takes back only that line's change.
TEST_F(SpacingDlgTest, EachLineLeftIsOneStepAndCancelUndoesOnlyTheLastLine)
{
    const SpacingState original = State();
    // Taken before the dialog moves on. It is both the number of systems in the first line and the
    // index of the second line's first system.
    const int nLine = LineSystemCount();
    CScoreSpacingDlg dlg;
    SpacingState afterFirst;
    Run(dlg, [&](TVQtDialog* pForm) {
        ClickListCell(pForm, dlg, 1, CScoreSpacingDlg::COLUMN_BOTTOM_DISTANCE);
        QLineEdit* pBottom = Edit(pForm, "lineEditBottomDistance");
        ASSERT_TRUE(pBottom->isVisible());
        EXPECT_EQ(dlg.m_nEditedRow, 1);
        pBottom->setText("20");
        // Read right after typing, with the editor still open: the score has already taken the
        // value.
        EXPECT_EQ(Systems()->GetSystem(0)->GetMeasure(1)->GetParam(CMeasure::paramLayoutLength1),
                  CScoreSpacingDlg::DisplayToUnits(20.0));
        // A second edit of the same cell. 25 * 914.4 = 22860 must reach every system of the line,
        // and both edits belong to one undo step.
        pBottom->setText("25");
        for (int s = 0; s < nLine; ++s)
            EXPECT_EQ(Systems()->GetSystem(s)->GetMeasure(1)->GetParam(CMeasure::paramLayoutLength1), 22860);
        EXPECT_EQ(History().GetUndoCount(), 0u) << "the step is still open";
        // Leaving the line does two things at once: it closes the cell editor and completes the
        // open step, which raises the undo count to 1.
        Click(pForm, "btnNextSystem");
        EXPECT_FALSE(pBottom->isVisible());
        EXPECT_EQ(History().GetUndoCount(), 1u);
        // Must be taken between the step and the next edit, as it is the state Cancel has to
        // return to.
        afterFirst = State();
        Edit(pForm, "lineEditSpacing")->setText("50");
        // 50 * 914.4 = 45720, found in the second line's first system while that line's step is
        // still open.
        EXPECT_EQ(Systems()->GetSystem(nLine)->GetLayoutParam(CSystem::paramVerticalGap), 45720);
        Finish(pForm, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(State(), afterFirst) << "the second line is back";
    EXPECT_NE(State(), original);
    // The cancelled line has left no entry of its own, so the single undo below leads straight
    // back to the start.
    ASSERT_EQ(History().GetUndoCount(), 1u);
    EXPECT_EQ(History().GetCurrentOperation()->GetNameId(), IDS_CHANGE_SPACING);
    EXPECT_EQ(History().Undo(), 1);
    EXPECT_EQ(State(), original);
}

// "Copy" to the next systems changes the current line's systems and every
// later one; to all systems every system of the part; the top offset
// stays on the line's first system either way.
TEST_F(SpacingDlgTest, CopyCarriesDistancesAndSpacingButNeverTheTopOffset)
{
    for (const int nTarget : {CScoreSpacingDlg::COPY_NEXT_SYSTEMS, CScoreSpacingDlg::COPY_ALL_SYSTEMS}) {
        SCOPED_TRACE(nTarget);
        // The pass before moved the context and undid its edits, so each pass starts with a new
        // layout and a new context on the first line.
        m_pDocument->score.InvalidateLayout(nullptr);
        m_pContext = std::make_unique<CScoreContext>(&m_pDocument->score, &m_pDocument->manager, nullptr);
        m_pContext->SetZoom(1.0);
        m_pContext->SyncWithScore();
        // Starts from the second line. On the first one, "next systems" and "all systems" would
        // cover the same range and the two passes could not be told apart.
        m_pContext->GoToNextLine();
        const int nFirst = Systems()->IndexOfSystem(m_pContext->GetCurrentLine()->GetFirstSystem());
        ASSERT_GT(nFirst, 0);
        const SpacingState before = State();
        CScoreSpacingDlg dlg;
        Run(dlg, [&](TVQtDialog* pForm) {
            ClickListCell(pForm, dlg, 0, CScoreSpacingDlg::COLUMN_TOP_DISTANCE);
            Edit(pForm, "lineEditTopDistance")->setText("30");
            Edit(pForm, "lineEditSpacing")->setText("40");
            Edit(pForm, "lineEditTopOffset")->setText("5");
            // The COPY_ constants serve as the combo box's indexes.
            pForm->findChild<QComboBox*>("comboBoxCopySettings")->setCurrentIndex(nTarget);
            Click(pForm, "btnCopySettings");
            Finish(pForm, QDialogButtonBox::Ok);
        });
        const SpacingState after = State();
        // First system expected to change: 0 when copying to all, otherwise the current line's
        // first one. Systems before it must stay as they were.
        const int nFrom = nTarget == CScoreSpacingDlg::COPY_ALL_SYSTEMS ? 0 : nFirst;
        for (int s = 0; s < Systems()->GetSystemCount(); ++s) {
            SCOPED_TRACE(s);
            const bool bCopied = s >= nFrom;
            // Comparing with bCopied tests both ways: copied systems must hold 40 * 914.4 = 36576,
            // and the others must not.
            EXPECT_EQ(after.gaps[static_cast<size_t>(s)] == 36576, bCopied);
            // Entry 0 is the top distance of the first staff, 30 * 914.4 = 27432.
            EXPECT_EQ(after.lengths[static_cast<size_t>(s)][0] == 27432, bCopied);
            // 5 * 914.4 = 4572 belongs to the line's first system alone; even the other systems of
            // that line keep their offsets.
            EXPECT_EQ(after.offsets[static_cast<size_t>(s)],
                      s == nFirst ? 4572 : before.offsets[static_cast<size_t>(s)]);
            if (!bCopied) {
                EXPECT_EQ(after.lengths[static_cast<size_t>(s)], before.lengths[static_cast<size_t>(s)]);
            }
        }
        EXPECT_EQ(History().GetCurrentOperation()->GetNameId(), IDS_CHANGE_SPACING);
        // Besides proving that everything is one step, this puts the score back for the second
        // pass.
        EXPECT_EQ(History().Undo(), 1);
        EXPECT_EQ(State(), before) << "the copy is one step";
    }
}

// OK while a cell editor is open only closes it; the second OK ends the
// dialog.
TEST_F(SpacingDlgTest, OkWithAnOpenEditorOnlyClosesIt)
{
    CScoreSpacingDlg dlg;
    // Starts as true, so the check below fails if the step never gets as far as reading the real
    // state.
    bool bOpenAfterFirstOk = true;
    const int nResult = Run(dlg, [&](TVQtDialog* pForm) {
        ClickListCell(pForm, dlg, 2, CScoreSpacingDlg::COLUMN_LINE_DISTANCE);
        ASSERT_TRUE(dlg.IsCellEditorOpen());
        Finish(pForm, QDialogButtonBox::Ok);
        bOpenAfterFirstOk = dlg.IsCellEditorOpen() != FALSE;
        // The first OK must leave the form on screen, or the second one would have nothing to
        // press.
        EXPECT_TRUE(pForm->isVisible());
        Finish(pForm, QDialogButtonBox::Ok);
    });
    EXPECT_FALSE(bOpenAfterFirstOk);
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(History().GetUndoCount(), 0u) << "opening an editor changes nothing";
}

// Turning spin 2065 writes a whole number into the top offset without a
// second notification, and the line takes it.
TEST_F(SpacingDlgTest, TheTopOffsetSpinWritesWholeNumbersOnce)
{
    CountingSpacingDlg dlg;
    Run(dlg, [&](TVQtDialog* pForm) {
        auto* pSpin = pForm->findChild<QSpinBox*>("spinBoxTopOffset");
        ASSERT_NE(pSpin, nullptr);
        EXPECT_EQ(pSpin->minimum(), -3200);
        EXPECT_EQ(pSpin->maximum(), 3200);
        // Filling the form may already have sent notifications; from here on, those of the spin
        // are counted.
        dlg.nSystemValueEdits = 0;
        pSpin->setValue(7);
        EXPECT_EQ(Edit(pForm, "lineEditTopOffset")->text(), "7");
        // The spin writes into the edit field, which could report the change a second time;
        // exactly one call is allowed.
        EXPECT_EQ(dlg.nSystemValueEdits, 1);
        Finish(pForm, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(Systems()->GetSystem(0)->GetLayoutParam(CSystem::paramSpaceAbove), CScoreSpacingDlg::DisplayToUnits(7));
}

// A top offset of -2.7 display units rounds half away from zero to -3, and
// the next edit writes -3 back, not -2.
TEST_F(SpacingDlgTest, ANegativeTopOffsetRoundsAwayFromZero)
{
    // Written directly to the score with a null operation, because the form's spin box holds whole
    // numbers and could not produce -2.7.
    Systems()->GetSystem(0)->SetLayoutParamRecorded(nullptr, CSystem::paramSpaceAbove,
                                                    CScoreSpacingDlg::DisplayToUnits(-2.7));
    m_pContext->RefreshAfterEdit();
    CScoreSpacingDlg dlg;
    Run(dlg, [&](TVQtDialog* pForm) {
        // The rounding takes place when the form is filled, before any edit: the field and the
        // spin box must both agree on -3.
        EXPECT_EQ(Edit(pForm, "lineEditTopOffset")->text(), "-3.00");
        EXPECT_EQ(pForm->findChild<QSpinBox*>("spinBoxTopOffset")->value(), -3);
        // Types into a different field on purpose: an edit of the spacing writes the offset back
        // as well, so the rounded -3 replaces the -2.7 in the score.
        Edit(pForm, "lineEditSpacing")->setText("12");
        Finish(pForm, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(Systems()->GetSystem(0)->GetLayoutParam(CSystem::paramSpaceAbove), CScoreSpacingDlg::DisplayToUnits(-3));
}

} // namespace
} // namespace tv
