#pragma once
// The "Dynamics" page of the program preferences: the start and end levels
// of hairpins and the velocity of each dynamic mark. Each hairpin's pair of
// boxes keeps its order when the user moves one of them.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class TVQtPropertiesDynamicsPage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesDynamicsPage(QWidget* pParent = nullptr);
    ~TVQtPropertiesDynamicsPage() override;
};

} // namespace tv
