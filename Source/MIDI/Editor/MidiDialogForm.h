#pragma once
// The form of a MIDI editor dialog that offers OK and Cancel and no value
// controls of its own: its object name (also the translation context of its
// title) and title.

class QGridLayout;

namespace tv {

class CDialog;
class TVQtDialog;

TVQtDialog* BuildMidiDialogForm(CDialog* pDlg, const char* pszName, const char* pszTitle, int cx, int cy);
// The form's grid, where a dialog adds what it has besides OK and Cancel.
QGridLayout* GetMidiDialogGrid(TVQtDialog* pForm);

} // namespace tv
