#pragma once
// The "Score symbols" page, in the program's preferences and in a score's
// properties alike: tuplet brackets, octave lines and overlapping notes.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class TVQtPropertiesScorePage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesScorePage(QWidget* pParent = nullptr);
    ~TVQtPropertiesScorePage() override;
};

} // namespace tv
