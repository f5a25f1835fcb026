#pragma once
// The "Scanning" page of the program's preferences: its one button runs
// the scanner selection while the dialog stays open.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class CDialogPropertiesManager;

class TVQtPropertiesScanningPage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesScanningPage(CDialogPropertiesManager* pDialog, QWidget* pParent = nullptr);
    ~TVQtPropertiesScanningPage() override;
};

} // namespace tv
