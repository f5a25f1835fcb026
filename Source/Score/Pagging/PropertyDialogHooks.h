#pragma once
// The property dialogs of notation objects are made above the score
// library; the editing context reaches each through its runner, which the
// program's start installs. Each runner takes the record the dialog shows
// and, on OK, holds its answer there. An empty runner answers Cancel.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/PercussionMap.h"
#include "Score/TabTemplates.h"

#include <array>
#include <functional>

namespace tv {

class CDurationChunk;
class CNoteChunk;
class CStemChunk;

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
    // The same for its remembered value (the kind's setting is 0) and for
    // its reset value ("a tempo").
    bool bRememberedDefault = false;
    bool bResetDefault = false;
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

// Note or rest properties. The caller gives the clicked head (null for a
// rest and for a breve or whole note), its stem (null for a rest), the
// stem or rest, the head type and the half-beam side (0 left, 1 right); on
// OK the record holds the answer.
struct tagStemPropertiesDialog {
    // The articulation kinds, in the dialog's page order of its records.
    enum Kind { kindStaccato = 0, kindTenuto = 1, kindFermata = 2, kindAccents = 3, KIND_COUNT = 4 };
    struct Articulation {
        bool bPresent = false;
        // The stored form: the amount in bits 0 to 6, bit 7 "don't use".
        BYTE nByte = 0;
        bool bApplyToAll = false;
        bool bStoreAsDefault = false;
    };
    CNoteChunk* pNote = nullptr;
    CStemChunk* pStem = nullptr;
    CDurationChunk* pDuration = nullptr;
    int nHeadType = 0;
    int nHalfBeam = 0;
    // The answer: duration code - 1, dots, the head type's scope, the
    // ornament accidental codes (0, 128 sharp, 32 flat, 8 natural).
    int nDuration = 0;
    int nDots = 0;
    bool bApplyToSimilar = false;
    bool bApplyToSelected = false;
    int nUpperAccidental = 0;
    int nLowerAccidental = 0;
    std::array<Articulation, KIND_COUNT> articulations{};
};
using StemPropertiesDialogRunner = std::function<int(tagStemPropertiesDialog& stem)>;
void SetStemPropertiesDialogRunner(StemPropertiesDialogRunner runner);
int RunStemPropertiesDialog(tagStemPropertiesDialog& stem);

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

// The percussion map of a part's percussion staves: the map, in and out,
// and the staff's number of lines the dialog opens on.
struct tagDrumSetDialog {
    PercussionMap map{};
    int nLines = 5;
};
using DrumSetDialogRunner = std::function<int(tagDrumSetDialog& drums)>;
void SetDrumSetDialogRunner(DrumSetDialogRunner runner);
int RunDrumSetDialog(tagDrumSetDialog& drums);

} // namespace tv
