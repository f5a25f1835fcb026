/*
 * Lets score code open dialogs it does not know: another layer installs a runner for each dialog,
 * and the matching Run function calls it with the caller's arguments and hands back its result.
 * With no runner installed, Run answers IDCANCEL, so commands behave as if the user had cancelled.
 * Runners live in function-local statics, and setting one replaces the one before. The system
 * manager dialog has an extra one-shot request flag, set before the dialog runs and cleared by
 * whoever takes it.
 */
#include "Score/Pagging/EditDialogHooks.h"

#include "Mac/MacMFC/WinApi/MessageBox.h"

#include <utility>

namespace tv {

namespace {

SystemManagerDialogRunner& SystemManagerRunner()
{
    // A function-local static is built on first use, so a runner can be installed even from
    // another file's static initialiser. A plain global might be constructed after that. The other
    // holders follow the same pattern.
    static SystemManagerDialogRunner runner;
    return runner;
}

// Passed beside the runner's arguments: the caller sets it before RunSystemManagerDialog, and the
// dialog's side collects it through TakeSystemManagerAddPartRequest.
BOOL g_bSystemManagerAddPart = FALSE;

AddEmptyPagesDialogRunner& AddEmptyPagesRunner()
{
    static AddEmptyPagesDialogRunner runner;
    return runner;
}

HeaderDialogRunner& HeaderRunner()
{
    static HeaderDialogRunner runner;
    return runner;
}

FormatScoreDialogRunner& FormatScoreRunner()
{
    static FormatScoreDialogRunner runner;
    return runner;
}

NewPartDialogRunner& NewPartRunner()
{
    static NewPartDialogRunner runner;
    return runner;
}

TextStylesDialogRunner& TextStylesRunner()
{
    static TextStylesDialogRunner runner;
    return runner;
}

} // namespace

void SetAddEmptyPagesDialogRunner(AddEmptyPagesDialogRunner runner)
{
    // The accessor returns a reference, so this assigns to the stored runner itself. An empty
    // runner takes the dialog out of use again.
    AddEmptyPagesRunner() = std::move(runner);
}

int RunAddEmptyPagesDialog(int& nSystems, int& nMeasures)
{
    // Bound by reference, not copied: the call runs the stored object itself, so a runner must not
    // be replaced while its dialog is open. This holds for the other Run functions too.
    const AddEmptyPagesDialogRunner& runner = AddEmptyPagesRunner();
    // The counts are references. Without a runner they keep the caller's values, so the result has
    // to be checked before they are used.
    return runner ? runner(nSystems, nMeasures) : IDCANCEL;
}

void SetHeaderDialogRunner(HeaderDialogRunner runner)
{
    HeaderRunner() = std::move(runner);
}

int RunHeaderDialog(tagPageHeader& header)
{
    const HeaderDialogRunner& runner = HeaderRunner();
    return runner ? runner(header) : IDCANCEL;
}

void SetFormatScoreDialogRunner(FormatScoreDialogRunner runner)
{
    FormatScoreRunner() = std::move(runner);
}

int RunFormatScoreDialog(tagFormatScore& format, BOOL bFit)
{
    const FormatScoreDialogRunner& runner = FormatScoreRunner();
    // The caller's format goes to the runner by reference, so any edits are made in place and not
    // returned separately.
    return runner ? runner(format, bFit) : IDCANCEL;
}

void SetNewPartDialogRunner(NewPartDialogRunner runner)
{
    NewPartRunner() = std::move(runner);
}

int RunNewPartDialog(CNewRirSettings& settings, CSystemTemplate& lineUp, CScorePageList& pageList)
{
    const NewPartDialogRunner& runner = NewPartRunner();
    return runner ? runner(settings, lineUp, pageList) : IDCANCEL;
}

void SetTextStylesDialogRunner(TextStylesDialogRunner runner)
{
    TextStylesRunner() = std::move(runner);
}

int RunTextStylesDialog(CScore& score, COperationManager* pManager, BOOL bLyrics, int& nStyle)
{
    const TextStylesDialogRunner& runner = TextStylesRunner();
    // The operation manager is passed on unchecked, so the runner has to know whether it can be
    // null.
    return runner ? runner(score, pManager, bLyrics, nStyle) : IDCANCEL;
}

void SetSystemManagerDialogRunner(SystemManagerDialogRunner runner)
{
    SystemManagerRunner() = std::move(runner);
}

int RunSystemManagerDialog(CScoreContext& context, const std::function<CScore*()>& makeNewScore)
{
    const SystemManagerDialogRunner& runner = SystemManagerRunner();
    if (!runner) {
        // No dialog takes the request: the next one must not find it.
        g_bSystemManagerAddPart = FALSE;
        return IDCANCEL;
    }
    // With a runner present the request is not cleared here. It stays set until the runner's side
    // takes it, and one left untaken would reach the next opening.
    return runner(context, makeNewScore);
}

void SetSystemManagerAddPartRequest(BOOL bAddPart)
{
    // Overwrites any earlier request; requests do not add up, and FALSE withdraws one.
    g_bSystemManagerAddPart = bAddPart;
}

BOOL TakeSystemManagerAddPartRequest()
{
    // Read before clearing, so a request is answered once: after it is set to TRUE, the first call
    // returns TRUE and the second FALSE.
    const BOOL bAddPart = g_bSystemManagerAddPart;
    g_bSystemManagerAddPart = FALSE;
    return bAddPart;
}

namespace {

// Relink, spacing and transpose share one runner type, so the compiler cannot notice a runner
// installed for the wrong one of them. Each has its own holder for that reason.
ScoreToolDialogRunner& RelinkRunner()
{
    static ScoreToolDialogRunner runner;
    return runner;
}

ScoreToolDialogRunner& SpacingRunner()
{
    static ScoreToolDialogRunner runner;
    return runner;
}

BracketDialogRunner& BracketRunner()
{
    static BracketDialogRunner runner;
    return runner;
}

} // namespace

void SetRelinkDialogRunner(ScoreToolDialogRunner runner)
{
    RelinkRunner() = std::move(runner);
}

int RunRelinkDialog(CScoreContext& context)
{
    const ScoreToolDialogRunner& runner = RelinkRunner();
    return runner ? runner(context) : IDCANCEL;
}

void SetSpacingDialogRunner(ScoreToolDialogRunner runner)
{
    SpacingRunner() = std::move(runner);
}

int RunSpacingDialog(CScoreContext& context)
{
    const ScoreToolDialogRunner& runner = SpacingRunner();
    return runner ? runner(context) : IDCANCEL;
}

void SetBracketDialogRunner(BracketDialogRunner runner)
{
    BracketRunner() = std::move(runner);
}

int RunBracketDialog(CStaffGroupingSnapshot& list)
{
    const BracketDialogRunner& runner = BracketRunner();
    // The snapshot belongs to the caller and is handed over by reference, so it must stay alive
    // until the dialog returns.
    return runner ? runner(list) : IDCANCEL;
}

namespace {

ScoreToolDialogRunner& TransposeRunner()
{
    static ScoreToolDialogRunner runner;
    return runner;
}

UnifyScoreDialogRunner& UnifyScoreRunner()
{
    static UnifyScoreDialogRunner runner;
    return runner;
}

InstrumentTemplatesDialogRunner& InstrumentTemplatesRunner()
{
    static InstrumentTemplatesDialogRunner runner;
    return runner;
}

GoToDialogRunner& GoToRunner()
{
    static GoToDialogRunner runner;
    return runner;
}

AutoDrumTrackDialogRunner& AutoDrumTrackRunner()
{
    static AutoDrumTrackDialogRunner runner;
    return runner;
}

} // namespace

void SetTransposeDialogRunner(ScoreToolDialogRunner runner)
{
    TransposeRunner() = std::move(runner);
}

int RunTransposeDialog(CScoreContext& context)
{
    const ScoreToolDialogRunner& runner = TransposeRunner();
    return runner ? runner(context) : IDCANCEL;
}

void SetUnifyScoreDialogRunner(UnifyScoreDialogRunner runner)
{
    UnifyScoreRunner() = std::move(runner);
}

int RunUnifyScoreDialog(tagUnifyScoreOptions& options, BOOL& bDoNotLaunch)
{
    const UnifyScoreDialogRunner& runner = UnifyScoreRunner();
    // Two results come back by reference beside the return code: the options and the do-not-launch
    // flag. Neither is touched when no runner is set, so the caller should initialise both.
    return runner ? runner(options, bDoNotLaunch) : IDCANCEL;
}

void SetInstrumentTemplatesDialogRunner(InstrumentTemplatesDialogRunner runner)
{
    InstrumentTemplatesRunner() = std::move(runner);
}

int RunInstrumentTemplatesDialog(CInstrumentTemplateSet& templates, CScore* pScore)
{
    const InstrumentTemplatesDialogRunner& runner = InstrumentTemplatesRunner();
    return runner ? runner(templates, pScore) : IDCANCEL;
}

void SetGoToDialogRunner(GoToDialogRunner runner)
{
    GoToRunner() = std::move(runner);
}

int RunGoToDialog(tagGoToDialog& target)
{
    const GoToDialogRunner& runner = GoToRunner();
    return runner ? runner(target) : IDCANCEL;
}

void SetAutoDrumTrackDialogRunner(AutoDrumTrackDialogRunner runner)
{
    AutoDrumTrackRunner() = std::move(runner);
}

int RunAutoDrumTrackDialog(CScore& score, CAutoDrumTrack& drumTrack, CPart*& pPart)
{
    const AutoDrumTrackDialogRunner& runner = AutoDrumTrackRunner();
    // The part is a reference to a pointer, so the runner can make the caller's pointer name
    // another part. Without a runner it keeps its old value.
    return runner ? runner(score, drumTrack, pPart) : IDCANCEL;
}

} // namespace tv
