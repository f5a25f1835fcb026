#pragma once
// The "Color settings" page of the program preferences: the 19 colours the
// score is drawn in, each with its "Change" button and swatch, and colour printing.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class CDialogPropertiesManager;

class TVQtPropertiesColorPage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesColorPage(CDialogPropertiesManager* pDialog, QWidget* pParent = nullptr);
    ~TVQtPropertiesColorPage() override;
};

} // namespace tv
