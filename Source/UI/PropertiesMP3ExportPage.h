#pragma once
// The "MP3 Export" page of the program's preferences: channels, bit rate,
// encoder quality and volume of exported MP3 files.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class TVQtPropertiesMP3ExportPage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesMP3ExportPage(QWidget* pParent = nullptr);
    ~TVQtPropertiesMP3ExportPage() override;
};

} // namespace tv
