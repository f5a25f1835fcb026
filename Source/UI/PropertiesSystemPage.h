#pragma once
// The "Systems" page, in the program's preferences and in a score's
// properties alike: part names, measure numbers, clefs, lyrics, cross-staff
// lines, spacing and editing aids.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class TVQtPropertiesSystemPage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesSystemPage(QWidget* pParent = nullptr);
    ~TVQtPropertiesSystemPage() override;
};

} // namespace tv
