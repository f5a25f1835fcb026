/*
 * Lets score code ask for a dialog without knowing who shows it. Each kind of dialog has one
 * replaceable runner held in a static: a Set function stores it, and the matching Run or Show
 * function calls it. Values travel by reference, so what the runner writes is seen by the caller,
 * and the result is the runner's own. With no runner stored, the dialogs answer IDCANCEL, the
 * palette selector does nothing, and the checked question falls back to a real message box. The
 * runners are shared by the whole process and have no lock, so setting and running them must not
 * overlap between threads.
 */
#include "Score/Pagging/PropertyDialogHooks.h"

#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"

#include <utility>

namespace tv {

namespace {

// Returns a reference, so the same function serves to store the runner and to call it.
ValueDialogRunner& ValueDialogHook()
{
    // Created empty on first use, so a runner can be set even while other files' static objects
    // are still being constructed.
    static ValueDialogRunner runner;
    return runner;
}

KeySignatureDialogRunner& KeySignatureDialogHook()
{
    static KeySignatureDialogRunner runner;
    return runner;
}

TimeSignatureDialogRunner& TimeSignatureDialogHook()
{
    static TimeSignatureDialogRunner runner;
    return runner;
}

TupletDialogRunner& TupletDialogHook()
{
    static TupletDialogRunner runner;
    return runner;
}

StemPropertiesDialogRunner& StemPropertiesDialogHook()
{
    static StemPropertiesDialogRunner runner;
    return runner;
}

ArpeggioDialogRunner& ArpeggioDialogHook()
{
    static ArpeggioDialogRunner runner;
    return runner;
}

BarlineDialogRunner& BarlineDialogHook()
{
    static BarlineDialogRunner runner;
    return runner;
}

TrillDialogRunner& TrillDialogHook()
{
    static TrillDialogRunner runner;
    return runner;
}

MultiRestCountDialogRunner& MultiRestCountDialogHook()
{
    static MultiRestCountDialogRunner runner;
    return runner;
}

PaletteSelectorRunner& PaletteSelectorHook()
{
    static PaletteSelectorRunner runner;
    return runner;
}

CheckedQuestionRunner& CheckedQuestionHook()
{
    static CheckedQuestionRunner runner;
    return runner;
}

StaffPropertiesDialogRunner& StaffPropertiesDialogHook()
{
    static StaffPropertiesDialogRunner runner;
    return runner;
}

DrumSetDialogRunner& DrumSetDialogHook()
{
    static DrumSetDialogRunner runner;
    return runner;
}

} // namespace

// Replaces any earlier runner. Storing an empty one brings back the IDCANCEL answer.
void SetValueDialogRunner(ValueDialogRunner runner)
{
    ValueDialogHook() = std::move(runner);
}

// Callers should treat IDCANCEL as no change, since it also means that no dialog was shown and
// values was left untouched.
int RunValueDialog(tagValueDialog& values)
{
    return ValueDialogHook() ? ValueDialogHook()(values) : IDCANCEL;
}

void SetKeySignatureDialogRunner(KeySignatureDialogRunner runner)
{
    KeySignatureDialogHook() = std::move(runner);
}

int RunKeySignatureDialog(tagKeySignatureDialog& key)
{
    return KeySignatureDialogHook() ? KeySignatureDialogHook()(key) : IDCANCEL;
}

void SetTimeSignatureDialogRunner(TimeSignatureDialogRunner runner)
{
    TimeSignatureDialogHook() = std::move(runner);
}

int RunTimeSignatureDialog(tagTimeSignatureDialog& meter)
{
    return TimeSignatureDialogHook() ? TimeSignatureDialogHook()(meter) : IDCANCEL;
}

void SetTupletDialogRunner(TupletDialogRunner runner)
{
    TupletDialogHook() = std::move(runner);
}

int RunTupletDialog(tagTupletDialog& tuplet)
{
    return TupletDialogHook() ? TupletDialogHook()(tuplet) : IDCANCEL;
}

void SetStemPropertiesDialogRunner(StemPropertiesDialogRunner runner)
{
    StemPropertiesDialogHook() = std::move(runner);
}

int RunStemPropertiesDialog(tagStemPropertiesDialog& stem)
{
    return StemPropertiesDialogHook() ? StemPropertiesDialogHook()(stem) : IDCANCEL;
}

void SetArpeggioDialogRunner(ArpeggioDialogRunner runner)
{
    ArpeggioDialogHook() = std::move(runner);
}

int RunArpeggioDialog(tagArpeggioDialog& arpeggio)
{
    return ArpeggioDialogHook() ? ArpeggioDialogHook()(arpeggio) : IDCANCEL;
}

void SetBarlineDialogRunner(BarlineDialogRunner runner)
{
    BarlineDialogHook() = std::move(runner);
}

int RunBarlineDialog(tagBarlineDialog& barline)
{
    return BarlineDialogHook() ? BarlineDialogHook()(barline) : IDCANCEL;
}

void SetTrillDialogRunner(TrillDialogRunner runner)
{
    TrillDialogHook() = std::move(runner);
}

int RunTrillDialog(tagTrillDialog& trill)
{
    return TrillDialogHook() ? TrillDialogHook()(trill) : IDCANCEL;
}

void SetMultiRestCountDialogRunner(MultiRestCountDialogRunner runner)
{
    MultiRestCountDialogHook() = std::move(runner);
}

// The count goes in and out through nCount, which keeps its value when no runner is set.
int RunMultiRestCountDialog(int& nCount)
{
    return MultiRestCountDialogHook() ? MultiRestCountDialogHook()(nCount) : IDCANCEL;
}

void SetPaletteSelectorRunner(PaletteSelectorRunner runner)
{
    PaletteSelectorHook() = std::move(runner);
}

// Has no result, so the caller cannot tell whether a selector was shown.
void ShowPaletteSelector()
{
    if (PaletteSelectorHook())
        PaletteSelectorHook()();
}

void SetCheckedQuestionRunner(CheckedQuestionRunner runner)
{
    CheckedQuestionHook() = std::move(runner);
}

// Asks a question with a check box. bChecked gives the box its first state and receives the final
// one, whichever button ended the dialog.
int RunCheckedQuestion(const CString& caption, const CString& message, const CString& check, UINT nType,
                       bool& bChecked)
{
    // A stored runner replaces the message box completely and must update bChecked itself.
    if (CheckedQuestionHook())
        return CheckedQuestionHook()(caption, message, check, nType, bChecked);
    CCheckedMessageBox box;
    const int nResult = box.ShowMessage(caption, message, check, nType, bChecked ? 1 : 0);
    // Read from the box after ShowMessage returns, because its result carries only the button.
    bChecked = box.m_nCheckState != 0;
    return nResult;
}

void SetStaffPropertiesDialogRunner(StaffPropertiesDialogRunner runner)
{
    StaffPropertiesDialogHook() = std::move(runner);
}

int RunStaffPropertiesDialog(tagStaffPropertiesDialog& staff)
{
    // Bound by reference to the stored runner rather than copied, so a runner must not replace
    // itself while it is running.
    const StaffPropertiesDialogRunner& runner = StaffPropertiesDialogHook();
    return runner ? runner(staff) : IDCANCEL;
}

void SetDrumSetDialogRunner(DrumSetDialogRunner runner)
{
    DrumSetDialogHook() = std::move(runner);
}

int RunDrumSetDialog(tagDrumSetDialog& drums)
{
    const DrumSetDialogRunner& runner = DrumSetDialogHook();
    return runner ? runner(drums) : IDCANCEL;
}

} // namespace tv
