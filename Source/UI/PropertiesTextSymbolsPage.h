#pragma once
// The "Text symbols" page of a score's properties: font, style and size
// of seven kinds of text, and the way to the text styles.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class CDialogPropertiesManager;

class TVQtPropertiesTextSymbolsPage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesTextSymbolsPage(CDialogPropertiesManager* pDialog, QWidget* pParent = nullptr);
    ~TVQtPropertiesTextSymbolsPage() override;
};

} // namespace tv
