#pragma once
// The forms of the MIDI editor's dialogs, built in code: the dialog with
// its object name (also the translation context of its texts), title, grid
// and OK/Cancel box, and the controls tagged with the ids their dialog
// exchanges. The time signature and key lists are shared by the dialogs
// that edit a bar.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <Qt>

#include <cstdint>
#include <initializer_list>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QScrollBar;
class QString;
class QWidget;

namespace tv {

class CDialog;
class CMidiSystem;
class CWnd;
class TVQtDialog;

// A form whose OK and Cancel stand below its grid's first cell.
TVQtDialog* BuildMidiDialogForm(CDialog* pDlg, const char* pszName, const char* pszTitle, int cx, int cy);
// The form's grid, where a dialog adds what it has besides OK and Cancel.
QGridLayout* GetMidiDialogGrid(TVQtDialog* pForm);
// A named label of a form, its text translated in the form's context.
QLabel* AddMidiDialogLabel(QWidget* pParent, const char* pszContext, const char* pszName, const char* pszText);

// The form and its parts, for a dialog that places the OK/Cancel box
// itself.
struct tagMidiDialogShell {
    TVQtDialog* pForm = nullptr;
    QGridLayout* pGrid = nullptr;
    QDialogButtonBox* pButtons = nullptr;   // vertical
};
tagMidiDialogShell BuildMidiDialogShell(CDialog* pDlg, const char* pszName, const char* pszTitle, int cx, int cy);

// The text translated in the form's context.
QString MidiDialogText(const QWidget* pForm, const char* pszText);
// Controls named and tagged with their id (0: none).
QLineEdit* MakeMidiDialogEdit(QWidget* pParent, const char* pszName, int nID);
QScrollBar* MakeMidiDialogScrollBar(QWidget* pParent, const char* pszName, int nID, Qt::Orientation orientation);
QComboBox* MakeMidiDialogCombo(QWidget* pParent, const char* pszName, int nID,
                               std::initializer_list<const char*> items);
// A radio button in the group; the first one of a group stands for it
// (its value is the group's checked position).
QAbstractButton* MakeMidiDialogRadio(QWidget* pParent, QButtonGroup* pGroup, const char* pszName, int nID,
                                     const char* pszText);
QWidget* MakeMidiDialogLabel(QWidget* pParent, const char* pszName, const char* pszText);

// The ids of the tempo, meter and key controls, the same in every dialog
// that edits a bar, and the tempo bar's range before a value outside
// widens it.
constexpr int IDC_MIDI_NUMERATOR = 20949;
constexpr int IDC_MIDI_DENOMINATOR = 20950;
constexpr int IDC_MIDI_KEY = 20951;
constexpr int IDC_MIDI_MAJOR = 20952;
constexpr int IDC_MIDI_MINOR = 20953;
constexpr int IDC_MIDI_TEMPO = 20959;
constexpr int IDC_MIDI_TEMPO_SCROLL = 21013;
constexpr int MIDI_TEMPO_SCROLL_MIN = 20;
constexpr int MIDI_TEMPO_SCROLL_MAX = 300;

// The bar lists: the numerator "1" to "32", the denominator "1" to "64" in
// powers of two, and the key from seven flats to seven sharps (index
// fifths + 7), with major and minor.
constexpr int MIDI_NUMERATOR_COUNT = 32;
constexpr int MIDI_DENOMINATOR_COUNT = 7;
constexpr int MIDI_KEY_COUNT = 15;
QLayout* MakeMidiMeterRow(QWidget* pParent);
QComboBox* MakeMidiKeyCombo(QWidget* pParent);
QLayout* MakeMidiModeRow(QWidget* pParent);
// The tempo edit, at most 50 wide, and its scroll bar.
QLineEdit* MakeMidiTempoEdit(QWidget* pParent);
QScrollBar* MakeMidiTempoScrollBar(QWidget* pParent);
// A bar's own meter, key and mode, and the values the bar lists' choices
// give: a list left without a selection (a value it lacks) keeps the
// bar's own.
struct tagMidiBarSignature {
    int nNumerator = 4;
    int nDenominator = 4;
    int nFifths = 0;
    int nMode = 0;

    // The bar's values; the defaults without a bar.
    static tagMidiBarSignature Of(const CMidiSystem* pBar);
    // The list entries of the bar's values; -1 for a value a list lacks.
    int NumeratorIndex() const;
    int DenominatorIndex() const;
    int KeyIndex() const;
    int NumeratorOf(int nIndex) const;
    int DenominatorOf(int nIndex) const;
    int FifthsOf(int nKeyIndex) const;
    int ModeOf(int nChoice) const;
};
// Fills the two meter lists of the dialog's form and selects the entries
// of the bar's meter; answers their indexes.
void FillMidiMeterLists(CWnd& dlg, const tagMidiBarSignature& bar, int& nNumeratorIndex, int& nDenominatorIndex);

} // namespace tv
