#pragma once
// The "ZUZ-PDF" page: built with the dialog but declared by no set, so never
// listed; it binds nothing.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class CDialogPropertiesManager;

class TVQtPropertiesZuz2PdfPage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesZuz2PdfPage(CDialogPropertiesManager* pDialog, QWidget* pParent = nullptr);
    ~TVQtPropertiesZuz2PdfPage() override;
};

} // namespace tv
