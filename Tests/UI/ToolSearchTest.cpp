/*
 * Follows a typed text from the search box through its completer to the command's action, and
 * checks the model behind it row by row against the symbol table. The fixture lends the main
 * frame's model to a new box for each test, and a helper reads back the command ids on offer.
 * Actions outlive a test, so those that switch an action on or off note its state first and
 * restore it at the end.
 */
#include "../App/AppTestSupport.h"

#include "Mac/MacMFC/ActionManager.h"
#include "UI/MainFrame.h"
#include "UI/ToolSearchModel.h"
#include "UI/ToolSearchWidget.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

// The command ids the box offers for its text, in list order.
std::vector<int> OfferedCommands(const CToolSearchWidget& search)
{
    // Read from the completion model, which holds just the rows that match the typed text; the
    // completer's own model would give every row whatever was typed.
    std::vector<int> commands;
    const QAbstractItemModel* pOffered = search.GetCompleter()->completionModel();
    for (int i = 0; i < pOffered->rowCount(); ++i)
        commands.push_back(pOffered->index(i, 0).data(TOOL_SEARCH_COMMAND_ROLE).toInt());
    return commands;
}

// A shown search box over the main frame's model.
class ToolSearchBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pModel = apptest::MainWindow().GetToolSearchModel();
        // A box without a model has no completer, as the last test shows, so this must come before
        // a test asks for one.
        m_search.SetModel(m_pModel);
        m_search.show();
    }

    // Owned by the main frame, not by the fixture, so it outlives the box.
    CToolSearchModel* m_pModel = nullptr;
    CToolSearchWidget m_search;
};

TEST(ToolSearchModel, RowsFollowTheTableWithKeywordCommandTextAndPictures)
{
    CMainFrame& frame = apptest::MainWindow();
    CToolSearchModel* pModel = frame.GetToolSearchModel();
    // A second call must return the same object: the model is made once and then shared.
    EXPECT_EQ(frame.GetToolSearchModel(), pModel);
    EXPECT_EQ(pModel->parent(), &frame);
    const std::vector<tagToolSearchEntry>& table = GetToolSearchTable();
    // Asserted, not just expected, because the loop below uses the row number as an index into the
    // table.
    ASSERT_EQ(table.size(), 166u);
    ASSERT_EQ(pModel->rowCount(), 166);
    for (int i = 0; i < pModel->rowCount(); ++i) {
        const QStandardItem* pItem = pModel->item(i);
        const int nCommand = table[static_cast<size_t>(i)].nCommandId;
        SCOPED_TRACE(nCommand);
        // The keyword is kept in Qt::UserRole, apart from the visible text, which is the command's
        // prompt.
        EXPECT_EQ(pItem->data(Qt::UserRole).toString(), table[static_cast<size_t>(i)].pszKeyword);
        EXPECT_EQ(pItem->data(TOOL_SEARCH_COMMAND_ROLE).toInt(), nCommand);
        EXPECT_EQ(pItem->text(), GetCommandStrings(nCommand).strPrompt.ToQString());
        EXPECT_EQ(pItem->toolTip(), GetCommandStrings(nCommand).strToolTip.ToQString());
        EXPECT_FALSE(pItem->text().isEmpty());
        EXPECT_FALSE(pItem->icon().isNull());
    }
    EXPECT_EQ(pModel->item(0)->text(), "Sharp");
}

TEST_F(ToolSearchBox, TheTypedTextIsFoundAnywhereInTheKeywordInAnyCase)
{
    struct Case {
        const char* pszText;
        std::vector<int> commands;
    };
    // Eleven rows for nine commands: 16416 and 16417 come at both ends, because a command is
    // offered once for each matching row and repeats are not merged.
    const std::vector<int> sharps = {16416, 16417, 16483, 16484, 16485, 16486, 16487, 16488, 16489, 16416, 16417};
    const Case cases[] = {
        {"sharp", sharps},
        {"SHARP", sharps},
        {"1/4", {16403, 16425}},
        {"2/4", {16477}},
        {"no such symbol", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        m_search.SetText(c.pszText);
        EXPECT_EQ(OfferedCommands(m_search), c.commands);
        // Setting the text is enough to open the list, and a text without a match must leave it
        // closed.
        EXPECT_EQ(m_search.GetCompleter()->popup()->isVisible(), !c.commands.empty());
    }
    const auto* pList = qobject_cast<QListView*>(m_search.GetCompleter()->popup());
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->gridSize(), QSize(40, 40));
    EXPECT_EQ(pList->iconSize(), QSize(40, 40));
    // The last case matched nothing, so there would be no row 0 to measure without a new search.
    m_search.SetText("sharp");
    EXPECT_EQ(pList->sizeHintForRow(0), 40);
}

TEST_F(ToolSearchBox, FocusOffersTheCompletionsWithTheFirstCurrent)
{
    // Only an enabled symbol can be current.
    TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(16447);
    ASSERT_NE(pAction, nullptr);
    const bool bWasEnabled = pAction->isEnabled();
    pAction->setEnabled(true);
    m_search.SetText("clef");
    QAbstractItemView* pPopup = m_search.GetCompleter()->popup();
    // Setting the text has already opened the list. It is closed here so that the focus event
    // alone can account for its being visible.
    pPopup->hide();
    // Sent straight to the line edit, so the result does not depend on the window system granting
    // focus.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(m_search.GetLineEdit(), &focusIn);
    EXPECT_TRUE(pPopup->isVisible());
    EXPECT_EQ(pPopup->currentIndex().row(), 0);
    EXPECT_EQ(pPopup->currentIndex().data(TOOL_SEARCH_COMMAND_ROLE).toInt(), 16447);
    EXPECT_EQ(m_search.GetCompleter()->completionCount(), 10);
    pPopup->hide();
    pAction->setEnabled(bWasEnabled);
}

TEST_F(ToolSearchBox, AnItemFollowsItsActionsEnabledState)
{
    TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(16477);
    ASSERT_NE(pAction, nullptr);
    const bool bWasEnabled = pAction->isEnabled();
    // By default match() stops at its first hit, so one index comes back at most.
    const QModelIndexList found = m_pModel->match(m_pModel->index(0, 0), TOOL_SEARCH_COMMAND_ROLE, 16477);
    ASSERT_EQ(found.size(), 1);
    const QStandardItem* pItem = m_pModel->itemFromIndex(found.front());
    // Enabling first makes the later switch to disabled a real change, whatever state the action
    // came in.
    pAction->setEnabled(true);
    EXPECT_TRUE(pItem->isEnabled());
    pAction->setEnabled(false);
    EXPECT_FALSE(pItem->isEnabled());
    // Views and the completer see the flags through the index and not through the item, so both
    // routes are checked.
    EXPECT_FALSE(found.front().flags().testFlag(Qt::ItemIsEnabled));
    // A disabled symbol is offered greyed and cannot be chosen.
    m_search.SetText("2/4");
    EXPECT_FALSE(m_search.GetCompleter()->completionModel()->index(0, 0).flags().testFlag(Qt::ItemIsEnabled));
    pAction->setEnabled(bWasEnabled);
}

TEST_F(ToolSearchBox, ChoosingASymbolRunsItsCommandAndGivesUpTheFocus)
{
    TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(16477);
    ASSERT_NE(pAction, nullptr);
    const bool bWasEnabled = pAction->isEnabled();
    // Qt ignores a trigger on a disabled action, so the count below would stay at 0.
    pAction->setEnabled(true);
    QSignalSpy triggered(pAction, &QAction::triggered);
    QSignalSpy activated(&m_search, &CToolSearchWidget::Activated);
    // A widget can hold the focus only in an active window; without these two calls the final
    // focus check would prove nothing.
    m_search.activateWindow();
    m_search.GetLineEdit()->setFocus();
    m_search.SetText("2/4");
    QAbstractItemView* pPopup = m_search.GetCompleter()->popup();
    ASSERT_TRUE(pPopup->isVisible());
    // Sent to the list, which handles the keys while it is open.
    QTest::keyClick(pPopup, Qt::Key_Return);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_FALSE(m_search.GetLineEdit()->hasFocus());
    pAction->setEnabled(bWasEnabled);
}

TEST_F(ToolSearchBox, ASecondModelReplacesTheFirstInTheSameCompleter)
{
    QCompleter* pCompleter = m_search.GetCompleter();
    CToolSearchModel other(nullptr);
    m_search.SetModel(&other);
    EXPECT_EQ(m_search.GetCompleter(), pCompleter);
    EXPECT_EQ(pCompleter->model(), &other);
    // The new model goes into the existing completer; a second one left among the children would
    // show up here.
    EXPECT_EQ(m_search.findChildren<QCompleter*>().size(), 1);
    // The local model dies at the end of this test, before the fixture's box does, so the box gets
    // the frame's model back.
    m_search.SetModel(m_pModel);
}

TEST(ToolSearchWidget, TheFormIsALineEditWithAClearButtonAndAPlaceholder)
{
    CToolSearchWidget search;
    EXPECT_EQ(search.objectName(), "CToolSearchWidget");
    EXPECT_EQ(search.GetLineEdit()->objectName(), "lineEdit");
    EXPECT_EQ(search.GetLineEdit()->placeholderText(), "Tool Search");
    EXPECT_TRUE(search.GetLineEdit()->isClearButtonEnabled());
    // Focus given to the box as a whole passes on to its line edit.
    EXPECT_EQ(search.focusProxy(), search.GetLineEdit());
    EXPECT_EQ(search.GetCompleter(), nullptr);
    // Text and selection have to work with no model set and therefore no completer.
    search.SetText("clef");
    search.SelectAll();
    EXPECT_EQ(search.Text(), "clef");
    EXPECT_EQ(search.GetLineEdit()->selectedText(), "clef");
}

} // namespace
} // namespace tv
