#pragma once
// The "Playback" page of a score's properties: time-signature lock, swing,
// the randomizer's percentages and where dynamics act.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class CDialogPropertiesManager;

class TVQtPropertiesPlaybackPage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesPlaybackPage(CDialogPropertiesManager* pDialog, QWidget* pParent = nullptr);
    ~TVQtPropertiesPlaybackPage() override;
};

} // namespace tv
