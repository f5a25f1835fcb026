#pragma once
// The property dialogs of notation objects are made above the score
// library; the editing context reaches each through its runner, which the
// program's start installs. Each runner takes the record the dialog shows
// and, on OK, holds its answer there. An empty runner answers Cancel.

#include "Mac/MacMFC/String.h"

#include <functional>

namespace tv {

// The generic value dialog: one or two values in a range, a reset value,
// the remembered values, an apply-to-all question and an optional text.
struct tagValueDialog {
    CString title;
    CString label1;
    CString label2;
    CString question;
    CString resetButton;
    // Shown only with bShowText.
    CString text;
    bool bShowText = false;
    int nMin = 0;
    int nMax = 0;
    int nReset = 0;
    int nResetBase = 0;
    int nRemembered1 = 0;
    int nRemembered2 = 0;
    int nValue1 = 0;
    int nValue2 = 0;
    // The tempo word's value is the score's default tempo.
    bool bDefault = false;
    // The answer.
    bool bResetUsed = false;
    bool bRemember = false;
    bool bApplyToAll = false;
};
using ValueDialogRunner = std::function<int(tagValueDialog& values)>;
void SetValueDialogRunner(ValueDialogRunner runner);
int RunValueDialog(tagValueDialog& values);

// Key signature: index 0 to 6 are 7 to 1 flats, 7 none, 8 to 14 are 1 to
// 7 sharps; the box shows the opposite of the courtesy flag.
struct tagKeySignatureDialog {
    int nIndex = 7;
    bool bChecked = false;
};
using KeySignatureDialogRunner = std::function<int(tagKeySignatureDialog& key)>;
void SetKeySignatureDialogRunner(KeySignatureDialogRunner runner);
int RunKeySignatureDialog(tagKeySignatureDialog& key);

struct tagTimeSignatureDialog {
    int nNumerator = 4;
    int nDenominator = 4;
    bool bChecked = false;
};
using TimeSignatureDialogRunner = std::function<int(tagTimeSignatureDialog& meter)>;
void SetTimeSignatureDialogRunner(TimeSignatureDialogRunner runner);
int RunTimeSignatureDialog(tagTimeSignatureDialog& meter);

// Tuplet: its two numbers, its text and whether the text shows the second
// one; the answer's choices apply it to the staff's later tuplets or to all.
struct tagTupletDialog {
    int nActual = 3;
    int nNormal = 2;
    CString text;
    bool bShowSecond = false;
    bool bHidden = false;
    bool bAllSubsequent = false;
    bool bAllSymbols = false;
};
using TupletDialogRunner = std::function<int(tagTupletDialog& tuplet)>;
void SetTupletDialogRunner(TupletDialogRunner runner);
int RunTupletDialog(tagTupletDialog& tuplet);

// Arpeggio: its spread in 128ths of the chord (0: not played); the answer
// asks for every arpeggio of the score and for the default of new ones.
struct tagArpeggioDialog {
    int nValue = 0;
    bool bApplyToAll = false;
    bool bApplyToFutureFiles = false;
};
using ArpeggioDialogRunner = std::function<int(tagArpeggioDialog& arpeggio)>;
void SetArpeggioDialogRunner(ArpeggioDialogRunner runner);
int RunArpeggioDialog(tagArpeggioDialog& arpeggio);

// Barline: what the measure properties show of a barline and the bar to
// its right, and which of its parts are offered. Indices: playback 0 the
// time signature's length, 1 as written; page layout the break mode 0 to
// 2; repeat the count - 2.
struct tagBarlineDialog {
    int nPlayback = 0;
    int nPageLayout = 0;
    bool bInvisible = false;
    bool bSplit = false;
    bool bSplitAllowed = true;
    bool bRepeatAllowed = false;
    bool bPlaybackAllowed = true;
    int nRepeatIndex = 0;
};
using BarlineDialogRunner = std::function<int(tagBarlineDialog& barline)>;
void SetBarlineDialogRunner(BarlineDialogRunner runner);
int RunBarlineDialog(tagBarlineDialog& barline);

// Trill: its permutation level, 1 to 32; the answer asks for every trill
// of the score. The dialog stores the default of new trills itself.
struct tagTrillDialog {
    int nLevel = 8;
    bool bApplyToAll = false;
};
using TrillDialogRunner = std::function<int(tagTrillDialog& trill)>;
void SetTrillDialogRunner(TrillDialogRunner runner);
int RunTrillDialog(tagTrillDialog& trill);

// The multi-measure rest's count.
using MultiRestCountDialogRunner = std::function<int(int& nCount)>;
void SetMultiRestCountDialogRunner(MultiRestCountDialogRunner runner);
int RunMultiRestCountDialog(int& nCount);

// The main frame's palette selector, shown after the eyedropper.
using PaletteSelectorRunner = std::function<void()>;
void SetPaletteSelectorRunner(PaletteSelectorRunner runner);
void ShowPaletteSelector();

// A checked question box: caption, message, check-box text and type; the
// button's id, with the box's state in bChecked. Without a runner the
// checked message box itself is shown.
using CheckedQuestionRunner =
    std::function<int(const CString& caption, const CString& message, const CString& check, UINT nType, bool& bChecked)>;
void SetCheckedQuestionRunner(CheckedQuestionRunner runner);
int RunCheckedQuestion(const CString& caption, const CString& message, const CString& check, UINT nType,
                       bool& bChecked);

} // namespace tv
