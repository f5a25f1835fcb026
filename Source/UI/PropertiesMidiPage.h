#pragma once
// The "Midi" page of the program's preferences: the default instrument of
// each staff by staves per system, and the display colour of each channel.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class CDialogPropertiesManager;

class TVQtPropertiesMidiPage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesMidiPage(CDialogPropertiesManager* pDialog, QWidget* pParent = nullptr);
    ~TVQtPropertiesMidiPage() override;
};

} // namespace tv
