#pragma once
// The "Tabulature" page of the program's preferences: note values in
// tablature and the timer of a typed tablature number.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class TVQtPropertiesTabulaturePage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesTabulaturePage(QWidget* pParent = nullptr);
    ~TVQtPropertiesTabulaturePage() override;
};

} // namespace tv
