/*
 * Keeps one replaceable runner for each insert dialog and for the dynamics notice, and forwards
 * each request to it. A Set function moves a runner into its slot, and the matching Run function
 * calls what the slot holds at that moment. The dialogs answer Cancel while their slot is empty,
 * but the notice falls back to a message box of its own.
 */
#include "Score/Pagging/InsertDialogHooks.h"

#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Settings/PropertiesOwner.h"

#include <utility>

namespace tv {

namespace {

// Application bool setting: the dynamics notice still shows (default true).
constexpr UINT PROPERTY_SHOW_DYNAMICS_NOTICE = 8365;

// The slot is made on first use, so a runner can be installed even while other static objects are
// still being set up.
TempoMarkDialogRunner& TempoMarkRunner()
{
    static TempoMarkDialogRunner runner;
    return runner;
}

EndingDialogRunner& EndingRunner()
{
    static EndingDialogRunner runner;
    return runner;
}

GuitarChordDialogRunner& GuitarChordRunner()
{
    static GuitarChordDialogRunner runner;
    return runner;
}

ExpressionDialogRunner& ExpressionRunner()
{
    static ExpressionDialogRunner runner;
    return runner;
}

// The notice's box, unless the user ticked it away before; ticking it now
// keeps it away.
void ShowDynamicsNoticeBox()
{
    IPropertiesOwner* pSettings = GetSettings();
    // Without settings the box is shown each time, and a tick in it is not kept.
    if (pSettings != nullptr && !pSettings->GetBool(PROPERTY_SHOW_DYNAMICS_NOTICE))
        return;
    CCheckedMessageBox box;
    box.ShowMessage("Dynamic Markings for Piano",
                    "For scores with two parts joined by a Grand Staff (e.g. piano), any inserted dynamic marking "
                    "will be applied to both parts.\nIf you only want one part to respond to the dynamic, go to "
                    "Hidden Mode (push the eye button) and delete either of the duplicated marks.\n(The button is "
                    "found in the tool palette inside the TOOLS tab.) Remember to exit Hidden Mode afterwards.",
                    "Don't show this message again.", MB_OK | MB_ICONINFORMATION, 0);
    if (box.m_nCheckState != 0 && pSettings != nullptr)
        pSettings->SetBool(PROPERTY_SHOW_DYNAMICS_NOTICE, false);
}

DynamicsNoticeRunner& DynamicsNotice()
{
    static DynamicsNoticeRunner runner;
    return runner;
}

} // namespace

void SetTempoMarkDialogRunner(TempoMarkDialogRunner runner)
{
    TempoMarkRunner() = std::move(runner);
}

int RunTempoMarkDialog(tagTempoMarkValues& values)
{
    const TempoMarkDialogRunner& runner = TempoMarkRunner();
    // Calling an empty std::function throws, hence the test. An empty slot leaves the values
    // untouched. The runner is called in place, so it must not be replaced before it returns.
    return runner ? runner(values) : IDCANCEL;
}

void SetEndingDialogRunner(EndingDialogRunner runner)
{
    EndingRunner() = std::move(runner);
}

int RunEndingDialog(DWORD& dwEndings)
{
    const EndingDialogRunner& runner = EndingRunner();
    return runner ? runner(dwEndings) : IDCANCEL;
}

void SetGuitarChordDialogRunner(GuitarChordDialogRunner runner)
{
    GuitarChordRunner() = std::move(runner);
}

int RunGuitarChordDialog(GuitarChordState& chord, IPropertiesOwner* pDocument)
{
    const GuitarChordDialogRunner& runner = GuitarChordRunner();
    return runner ? runner(chord, pDocument) : IDCANCEL;
}

void SetExpressionDialogRunner(ExpressionDialogRunner runner)
{
    ExpressionRunner() = std::move(runner);
}

int RunExpressionDialog(CString& strText)
{
    const ExpressionDialogRunner& runner = ExpressionRunner();
    return runner ? runner(strText) : IDCANCEL;
}

void SetDynamicsNoticeRunner(DynamicsNoticeRunner runner)
{
    // An installed runner replaces the box together with its settings check; setting an empty one
    // brings both back.
    DynamicsNotice() = std::move(runner);
}

void RunDynamicsNotice()
{
    const DynamicsNoticeRunner& runner = DynamicsNotice();
    if (runner)
        runner();
    else
        ShowDynamicsNoticeBox();
}

} // namespace tv
