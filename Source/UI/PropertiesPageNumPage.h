#pragma once
// The "Page numbers" page, in the program's preferences and in a score's
// properties alike: which pages are numbered, where, and from which number.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class TVQtPropertiesPageNumPage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesPageNumPage(QWidget* pParent = nullptr);
    ~TVQtPropertiesPageNumPage() override;
};

} // namespace tv
