#pragma once
// The property dialogs of notation objects are made above the score
// library; the editing context reaches each through its runner, which the
// program's start installs. Each runner takes the record the dialog shows
// and, on OK, holds its answer there. An empty runner answers Cancel.

#include "Mac/MacMFC/String.h"
#include "Score/PercussionMap.h"
#include "Score/TabTemplates.h"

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

// Staff properties: what the dialog shows and, on OK, answers. The staff
// type is given by its lines (-1: the custom tuning's), top-line step,
// hidden-line mask and kind (0 normal, 1 percussion, 2 tablature);
// bCustomTuning chooses "Custom TAB" with the tuning, highest string first.
struct tagStaffPropertiesDialog {
    static constexpr int KIND_NORMAL = 0;
    static constexpr int KIND_PERCUSSION = 1;
    static constexpr int KIND_TABLATURE = 2;
    // "Apply to:": every staff of the part in all systems, the staff in all
    // systems, from the clicked line's first system on, the clicked line.
    static constexpr int APPLY_TO_ALL_STAVES = 0;
    static constexpr int APPLY_TO_ENTIRE_PART = 1;
    static constexpr int APPLY_TO_SYSTEM_ON = 2;
    static constexpr int APPLY_TO_CURRENT_LINE = 3;

    CString staffName;
    PercussionMap drumMap;
    TabTuning tuning;
    int nLines = 5;
    int nTopStep = 0x8000;
    int nHiddenLines = 0;
    int nKind = KIND_NORMAL;
    bool bCustomTuning = false;
    bool bLineSpacingAllowed = false;
    bool bShowStaff = false;
    int nMeasures = 4;
    int nApplyTo = APPLY_TO_ENTIRE_PART;
    bool bVisibility = false;
    bool bApplyLineSpacing = false;
    bool bDrumMapChanged = false;
    bool bApplyStaffType = false;
    bool bConvertFingerings = true;
    bool bSetMeasures = false;
};
// IDOK, IDCANCEL or the "Open Line/Staff Spacing" answer.
constexpr int STAFF_PROPERTIES_RESULT_OPEN_SPACING = 2014;
using StaffPropertiesDialogRunner = std::function<int(tagStaffPropertiesDialog& staff)>;
void SetStaffPropertiesDialogRunner(StaffPropertiesDialogRunner runner);
int RunStaffPropertiesDialog(tagStaffPropertiesDialog& staff);

} // namespace tv
