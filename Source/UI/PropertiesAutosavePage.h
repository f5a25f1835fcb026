#pragma once
// The "Autosave" page of the program preferences: when the autosave copy of an
// edited score is written, every N minutes or every N editing actions.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class CDialogPropertiesManager;

class TVQtPropertiesAutosavePage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesAutosavePage(CDialogPropertiesManager* pDialog, QWidget* pParent = nullptr);
    ~TVQtPropertiesAutosavePage() override;
};

} // namespace tv
