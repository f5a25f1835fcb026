#pragma once
// The "Chord symbols" page of a score's properties: how the guitar-chord
// symbols look (name, fretboard, scale, and the name's font, colour and size).

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

namespace tv {

class CDialogPropertiesManager;

class TVQtPropertiesChordSymbolsPage : public QWidget, public TVQtFormWidgetBase {
public:
    explicit TVQtPropertiesChordSymbolsPage(CDialogPropertiesManager* pDialog, QWidget* pParent = nullptr);
    ~TVQtPropertiesChordSymbolsPage() override;
};

} // namespace tv
