#pragma once
// The tool search box of the status bar: a line edit whose completer lists
// the palette symbols whose keyword contains the typed text, with their
// pictures; choosing one runs its command as its palette button would.

#include "Mac/MacMFC/QtUI.h"

#include <QStyledItemDelegate>
#include <QWidget>

class QAbstractItemModel;
class QCompleter;
class QLineEdit;

namespace tv {

// Rows of the completion list are 40 pixels high.
class TVQtActionItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class CToolSearchWidget : public QWidget, public TVQtFormWidgetBase {
    Q_OBJECT
public:
    explicit CToolSearchWidget(QWidget* pParent = nullptr);

    // The rows to complete from (not owned); the first call makes the
    // completer, later ones give it the new model.
    void SetModel(QAbstractItemModel* pModel);
    QString Text() const;
    void SetText(const QString& strText);
    void SelectAll();

    QLineEdit* GetLineEdit() const { return m_pLineEdit; }
    QCompleter* GetCompleter() const { return m_pCompleter; }

    // Offers the completions of the box's text, the first one current.
    void UpdateCompletion();

Q_SIGNALS:
    // A symbol was chosen and its command run.
    void Activated();

protected:
    // Giving the box the focus offers the completions again.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OnCompletionActivated(const QModelIndex& index);

    QLineEdit* m_pLineEdit = nullptr;
    QCompleter* m_pCompleter = nullptr;
};

} // namespace tv
