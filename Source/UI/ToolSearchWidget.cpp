/*
 * Drives a QCompleter by hand from a line edit: a change of the text, or the box gaining the
 * focus, filters the model and opens the list with its first match current. Matching looks at the
 * keyword role, while the list shows the items' own text and pictures. Picking a row runs the
 * command's action, tells the listeners and gives up the focus. SetModel has to come first, since
 * without a completer nothing is offered.
 */
#include "UI/ToolSearchWidget.h"

#include "Mac/MacMFC/ActionManager.h"
#include "UI/ToolSearchModel.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

namespace tv {
namespace {

constexpr int TOOL_SEARCH_CELL = 40;

// The form of the box: one line edit with a clear button.
struct tagToolSearchForm {
    QVBoxLayout* verticalLayout = nullptr;
    QLineEdit* lineEdit = nullptr;

    void setupUi(QWidget* pForm)
    {
        pForm->setObjectName("CToolSearchWidget");
        pForm->resize(385, 26);
        pForm->setWindowTitle("Form");
        verticalLayout = new QVBoxLayout(pForm);
        verticalLayout->setObjectName("verticalLayout");
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        lineEdit = new QLineEdit(pForm);
        lineEdit->setObjectName("lineEdit");
        lineEdit->setClearButtonEnabled(true);
        lineEdit->setPlaceholderText(QCoreApplication::translate("CToolSearchWidget", "Tool Search"));
        verticalLayout->addWidget(lineEdit);
    }
};

} // namespace

QSize TVQtActionItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(TOOL_SEARCH_CELL);
    return size;
}

CToolSearchWidget::CToolSearchWidget(QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new TVQtDialogUIImpl<tagToolSearchForm>(), this)
{
    m_pLineEdit = static_cast<TVQtDialogUIImpl<tagToolSearchForm>*>(ui())->form().lineEdit;
    setFocusProxy(m_pLineEdit);
}

void CToolSearchWidget::SetModel(QAbstractItemModel* pModel)
{
    // Later calls stop here, so the connections below are made only once; a second set would
    // refresh the list twice per keystroke and run a chosen command twice.
    if (m_pCompleter != nullptr) {
        m_pCompleter->setModel(pModel);
        return;
    }
    m_pCompleter = new QCompleter(pModel, this);
    m_pCompleter->setFilterMode(Qt::MatchContains);
    m_pCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    m_pCompleter->setCompletionRole(Qt::UserRole);
    // Using setWidget instead of QLineEdit::setCompleter keeps the completer from writing the
    // chosen keyword into the box. In return UpdateCompletion has to set the prefix and open the
    // list itself.
    m_pCompleter->setWidget(m_pLineEdit);
    if (auto* pList = qobject_cast<QListView*>(m_pCompleter->popup())) {
        pList->setGridSize(QSize(TOOL_SEARCH_CELL, TOOL_SEARCH_CELL));
        pList->setIconSize(QSize(TOOL_SEARCH_CELL, TOOL_SEARCH_CELL));
        pList->setUniformItemSizes(true);
        pList->setItemDelegate(new TVQtActionItemDelegate(pList));
    }
    connect(m_pLineEdit, &QLineEdit::textChanged, this, [this] { UpdateCompletion(); });
    connect(m_pCompleter, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { OnCompletionActivated(index); });
    m_pLineEdit->installEventFilter(this);
}

QString CToolSearchWidget::Text() const
{
    return m_pLineEdit->text();
}

void CToolSearchWidget::SetText(const QString& strText)
{
    m_pLineEdit->setText(strText);
}

void CToolSearchWidget::SelectAll()
{
    m_pLineEdit->selectAll();
}

void CToolSearchWidget::UpdateCompletion()
{
    if (m_pCompleter == nullptr)
        return;
    m_pCompleter->setCompletionPrefix(m_pLineEdit->text());
    // A hidden box keeps its prefix up to date but opens no list. Empty text matches every row.
    if (!isVisible())
        return;
    m_pCompleter->complete(QRect());
    QAbstractItemView* pPopup = m_pCompleter->popup();
    if (m_pCompleter->completionCount() > 0 && pPopup != nullptr)
        pPopup->setCurrentIndex(m_pCompleter->completionModel()->index(0, 0));
}

bool CToolSearchWidget::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pLineEdit && pEvent->type() == QEvent::FocusIn)
        UpdateCompletion();
    // The event is only observed, so the line edit still handles its own focus.
    return QWidget::eventFilter(pWatched, pEvent);
}

void CToolSearchWidget::OnCompletionActivated(const QModelIndex& index)
{
    const QVariant command = index.data(TOOL_SEARCH_COMMAND_ROLE);
    bool bNumber = false;
    const int nCommandId = command.toInt(&bNumber);
    if (!command.isValid() || command.isNull() || !bNumber)
        return;
    // A command without an action is skipped, yet Activated is still sent and the focus dropped.
    // The text stays in the box.
    if (TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(nCommandId))
        pAction->trigger();
    Q_EMIT Activated();
    m_pLineEdit->clearFocus();
}

} // namespace tv
