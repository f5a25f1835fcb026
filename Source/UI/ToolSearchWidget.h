#pragma once
// The tool search box of the status bar: a line edit that completes the
// names of the main window's model.

#include <QLineEdit>

class QAbstractItemModel;

namespace tv {

class CToolSearchWidget : public QLineEdit {
public:
    explicit CToolSearchWidget(QWidget* pParent = nullptr);

    // The names to complete from; not owned.
    void SetCompletionModel(QAbstractItemModel* pModel);
};

} // namespace tv
