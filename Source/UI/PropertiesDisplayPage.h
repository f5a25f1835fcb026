#pragma once
// The "Units & zoom" page of the program preferences: the unit lengths are
// shown in, and the length of a line on the screen that calibrates zoom 100%.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class CDialogPropertiesManager;

class TVQtPropertiesDisplayPage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesDisplayPage(CDialogPropertiesManager* pDialog, QWidget* pParent = nullptr);
    ~TVQtPropertiesDisplayPage() override;
};

} // namespace tv
