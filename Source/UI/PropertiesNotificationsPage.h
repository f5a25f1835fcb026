#pragma once
// The "Notifications" page of the program's preferences: the questions,
// warnings and notices the user can turn back on.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class TVQtPropertiesNotificationsPage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesNotificationsPage(QWidget* pParent = nullptr);
    ~TVQtPropertiesNotificationsPage() override;
};

} // namespace tv
