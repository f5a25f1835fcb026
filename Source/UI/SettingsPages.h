#pragma once
// The settings dialog's page forms: start-up hands their makers to the
// dialog's page factory, and the pages share the few helpers below.

#include "Mac/MacMFC/WinApi/WinDef.h"

class QAbstractButton;
class QFrame;
class QWidget;

namespace tv {

class CDialogPropertiesManager;

// Registers a maker for every page form under its title id.
void RegisterSettingsPages();

// A click on the button runs the dialog's command of the property; nothing
// without a dialog.
void ConnectPropertyCommand(QAbstractButton* pButton, CDialogPropertiesManager* pDialog, UINT nId);
// A colour swatch of a page: a raised styled panel of the minimum size.
QFrame* MakePropertySwatch(QWidget* pParent, const char* lpszName, int nMinWidth, int nMinHeight);

} // namespace tv
