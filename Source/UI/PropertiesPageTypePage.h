#pragma once
// The "Page Type & Printing" page of the program's preferences: the
// default paper and orientation of new scores, and centring when printing.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class TVQtPropertiesPageTypePage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesPageTypePage(QWidget* pParent = nullptr);
    ~TVQtPropertiesPageTypePage() override;
};

} // namespace tv
