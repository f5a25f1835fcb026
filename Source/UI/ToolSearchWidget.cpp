#include "UI/ToolSearchWidget.h"

#include <QCompleter>

namespace tv {

CToolSearchWidget::CToolSearchWidget(QWidget* pParent) : QLineEdit(pParent)
{
    auto* pCompleter = new QCompleter(this);
    pCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    pCompleter->setFilterMode(Qt::MatchContains);
    setCompleter(pCompleter);
}

void CToolSearchWidget::SetCompletionModel(QAbstractItemModel* pModel)
{
    completer()->setModel(pModel);
}

} // namespace tv
