#pragma once
// The "Karaoke settings" page of the program preferences: the karaoke view's
// colours (the dark-mode set hidden), dashes, scrolling, ball and text size.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class CDialogPropertiesManager;

class TVQtPropertiesKaraokePage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesKaraokePage(CDialogPropertiesManager* pDialog, QWidget* pParent = nullptr);
    ~TVQtPropertiesKaraokePage() override;
};

} // namespace tv
