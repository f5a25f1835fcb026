#pragma once
// The form of a MIDI editor dialog that offers OK and Cancel and no value
// controls of its own: its object name (also the translation context of its
// title) and title.

class QGridLayout;
class QLabel;
class QWidget;

namespace tv {

class CDialog;
class TVQtDialog;

TVQtDialog* BuildMidiDialogForm(CDialog* pDlg, const char* pszName, const char* pszTitle, int cx, int cy);
// The form's grid, where a dialog adds what it has besides OK and Cancel.
QGridLayout* GetMidiDialogGrid(TVQtDialog* pForm);
// A named label of a form, its text translated in the form's context.
QLabel* AddMidiDialogLabel(QWidget* pParent, const char* pszContext, const char* pszName, const char* pszText);

} // namespace tv
