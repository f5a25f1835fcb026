// The editing context's commands: the one way every command runs as an
// undo step, the graphical controllers' display, and the page, header,
// part and format commands on top of it.

#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Resources/ResourceIds.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/Pagging/EditDialogHooks.h"
#include "Score/Pagging/PageSetupDialogHook.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/ScorePage.h"
#include "Score/ScorePageList.h"
#include "Score/System.h"
#include "Score/ToolPaletteState.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"
#include "Undo/ScoreSettingsOperations.h"

#include <algorithm>
#include <climits>

namespace tv {

// Null pointers and measures already listed are dropped, so an edit may report the same measure
// from several places. RunCommand then rebeams it once, in the order of first mention.
void CScoreContext::CCommandStep::AddChangedMeasure(CMeasure* pMeasure)
{
    if (pMeasure != nullptr && std::find(m_measures.begin(), m_measures.end(), pMeasure) == m_measures.end())
        m_measures.push_back(pMeasure);
}

// Runs ask, then edit, then the follow-up work, and returns TRUE only when edit returned true. An
// edit that returns false has its step cancelled, and the layout is not invalidated for it.
BOOL CScoreContext::RunCommand(UINT nStringID, const std::function<bool(CCommandStep&)>& edit, UINT nFlags,
                               const std::function<int()>& ask)
{
    // The layout is brought up to date before the row test and before ask, so both look at current
    // pointers rather than those from before an earlier change.
    EnsureSynced();
    if ((nFlags & COMMAND_NEEDS_ROW) != 0 && m_pCurrentRow == nullptr)
        return FALSE;
    // The question comes before BeginOperation, so a cancelled dialog leaves no step to close or
    // take back.
    if (ask && ask() == IDCANCEL)
        return FALSE;
    CCommandStep step(m_pManager);
    // Without a manager the edit still runs, but there is no step, and returning false then takes
    // nothing back. Such an edit should decide to fail before it changes anything.
    if (m_pManager != nullptr)
        m_pManager->BeginOperation(nStringID);
    // The step stays open past the edit, so the rebeaming and respacing below belong to the same
    // undo step as the change that caused them.
    const bool bKept = edit(step);
    if (bKept) {
        const CToolPaletteState& state = GetToolPaletteState();
        std::vector<CSystem*> systems;
        for (CMeasure* pMeasure : step.GetChangedMeasures()) {
            // Beams are redone for the changed measures before any system is spaced. Three changed
            // measures in one system are rebeamed three times, but that system is spaced once.
            if (state.HasMode(MODE_REBEAM))
                pMeasure->RebeamVoices(m_pManager);
            CSystem* pSystem = pMeasure->GetSystem();
            // A measure without a system is rebeamed but adds nothing to the list to be spaced.
            if (pSystem != nullptr && std::find(systems.begin(), systems.end(), pSystem) == systems.end())
                systems.push_back(pSystem);
        }
        if (state.HasMode(MODE_RESPACE)) {
            for (CSystem* pSystem : systems)
                pSystem->UpdateSpacing(m_pManager);
        }
    }
    if (m_pManager != nullptr) {
        if (bKept)
            m_pManager->EndOperation();
        else
            m_pManager->CancelOperation();
    }
    if (!bKept)
        return FALSE;
    // A null argument stands for the whole score here; otherwise the layout of the current part
    // alone is given up.
    m_pScore->InvalidateLayout((nFlags & COMMAND_WHOLE_SCORE) != 0 ? nullptr : m_pCurrentPart);
    // The second synchronisation rebuilds what was just invalidated, so callers can read the new
    // layout as soon as RunCommand returns, as InsertPart does.
    EnsureSynced();
    if ((nFlags & COMMAND_RESETS_SELECTION) != 0)
        ResetSelectionState(true);
    return TRUE;
}

// The low four bits of the flags hold the display mode and the high four bits the kind of
// controller. Going from flags 0x12 to mode 3 gives 0x13, and the kind is untouched.
void CScoreContext::SetControllerDisplay(int nMode, CToolPaletteState& state)
{
    const auto isToolView = [](int nDisplay) { return nDisplay == 2 || nDisplay == 3; };
    // The old mode has to be read before the next line overwrites it, or entering a tool view
    // could not be told from switching between the two.
    const bool bWasToolView = isToolView(m_bControllerFlags & 0x0F);
    m_bControllerFlags = static_cast<BYTE>((m_bControllerFlags & 0xF0) | (nMode & 0x0F));
    if (isToolView(nMode)) {
        // The tools are put aside once: a switch between the filled and
        // the line view keeps those remembered.
        if (!bWasToolView)
            state.PushRecent();
        state.LeaveToolMode();
    } else {
        state.RestoreToolMode();
    }
}

void CScoreContext::ShowVelocityControllers()
{
    // Clearing the high four bits first makes the velocity and tempo flags replace one another,
    // while the display mode in the low four bits stays.
    m_bControllerFlags = static_cast<BYTE>((m_bControllerFlags & 0x0F) | CONTROLLER_VELOCITY);
}

void CScoreContext::ShowTempoControllers()
{
    m_bControllerFlags = static_cast<BYTE>((m_bControllerFlags & 0x0F) | CONTROLLER_TEMPO);
}

void CScoreContext::SetControllersShown(bool bVelocity, bool bTempo)
{
    m_bVelocityShown = bVelocity;
    m_bTempoShown = bTempo;
}

// The return value tells an applied setup from a finished one: FALSE comes back only after
// PAGE_SETUP_RESULT_APPLY. OK, cancel, fit to page and a missing part all give TRUE.
BOOL CScoreContext::PageSetup(BOOL bAutomatic)
{
    EnsureSynced();
    CPart* pPart = GetCurrentPart();
    if (pPart == nullptr)
        return TRUE;
    // The dialog works on a copy of the page list, so cancelling it leaves the part as it was.
    CScorePageList pageList = pPart->GetPageList();
    BOOL bAllParts = FALSE;
    const int nResult = RunPageSetupDialog(pageList, GetPartCount(), bAllParts, bAutomatic);
    if (nResult == PAGE_SETUP_RESULT_FIT_TO_PAGE)
        FitToPage();
    if (nResult != IDOK && nResult != PAGE_SETUP_RESULT_APPLY)
        return TRUE;
    ApplyPageSetup(pageList, bAllParts);
    return nResult != PAGE_SETUP_RESULT_APPLY;
}

// Shows the page setup in its automatic form, applies it on OK, and goes on to the format dialog
// whatever the answer was. The setup and the format are thus two separate undo steps.
BOOL CScoreContext::FitToPage()
{
    if (CPart* pPart = GetCurrentPart()) {
        CScorePageList pageList = pPart->GetPageList();
        BOOL bAllParts = FALSE;
        if (RunPageSetupDialog(pageList, GetPartCount(), bAllParts, TRUE) == IDOK) {
            ApplyPageSetup(pageList, bAllParts);
        }
    }
    return FormatScore(TRUE);
}

// Needs a current part unless bAllParts is set, because the part is used without a test; both
// callers check for one first. Document properties that are missing count as keeping the line
// proportions.
void CScoreContext::ApplyPageSetup(const CScorePageList& pageList, BOOL bAllParts)
{
    CPart* pPart = GetCurrentPart();
    const IPropertiesOwner* pProperties = m_pScore->GetDocumentProperties();
    const BOOL bRelayout =
        pProperties == nullptr || pProperties->GetVisibleBoolOr(PROPERTY_KEEP_LINE_PROPORTIONS, true) ? TRUE : FALSE;
    RunCommand(
        IDS_PAGE_SETTINGS,
        [&](CCommandStep& step) {
            COperationManager* pManager = step.GetManager();
            RunBusyTask(0, [&](CProgressInterface* pProgress) {
                if (bAllParts)
                    m_pScore->ApplyPageTemplates(pManager, pageList, bRelayout, pProgress);
                else
                    pPart->SetPageTemplates(pManager, pageList, bRelayout, pProgress);
            });
            // Parameter 0 is written only when it is not yet 0, so a score already in that state
            // gets no needless change in the step.
            if (m_pScore->GetParam(0) != 0)
                m_pScore->SetParam(pManager, 0, 0);
            return true;
        },
        COMMAND_WHOLE_SCORE);
}

BOOL CScoreContext::AddEmptyPages()
{
    int nSystems = 1;
    int nMeasures = 1;
    // The defaults are read inside ask because RunCommand has synchronised the layout by then.
    // Without a page or a line they stay at 1, and without a part the command is cancelled, which
    // lets the edit use m_pCurrentPart untested.
    const auto ask = [&] {
        if (m_pCurrentPart == nullptr)
            return IDCANCEL;
        if (m_pCurrentPage != nullptr)
            nSystems = m_pCurrentPage->GetLineCount();
        if (m_pCurrentLine != nullptr)
            nMeasures = m_pCurrentLine->GetColumnCount();
        return RunAddEmptyPagesDialog(nSystems, nMeasures) == IDOK ? IDOK : IDCANCEL;
    };
    return RunCommand(
        IDS_ADD_EMPTY_PAGES,
        [&](CCommandStep& step) {
            m_pCurrentPart->AppendSystems(step.GetManager(), nSystems, nMeasures);
            return true;
        },
        COMMAND_WHOLE_SCORE, ask);
}

namespace {

// The title's style is 2 and the composer's 3; a table too short for one
// gives style 0 instead.
constexpr int HEADER_TITLE_STYLE = 2;
constexpr int HEADER_COMPOSER_STYLE = 3;

// An index is valid only below the table's size. With three styles the title keeps style 2, while
// the composer's 3 is out of range and becomes 0.
int HeaderStyleIndex(const CETextStyleMgr& styles, int nStyle)
{
    return styles.GetSize() > nStyle ? nStyle : 0;
}

} // namespace

// Fills the dialog's record from the score and the part, and writes everything back in one step
// after OK. The title, the composer and the text styles belong to the score; the name and the two
// show flags belong to the part.
BOOL CScoreContext::EditHeader()
{
    EnsureSynced();
    CPart* pPart = GetCurrentPart();
    if (pPart == nullptr)
        return FALSE;
    const CETextStyleMgr& styles = m_pScore->GetTextStyles();
    const int nTitleStyle = HeaderStyleIndex(styles, HEADER_TITLE_STYLE);
    const int nComposerStyle = HeaderStyleIndex(styles, HEADER_COMPOSER_STYLE);
    tagPageHeader header;
    header.title = m_pScore->GetTitle();
    header.composer = m_pScore->GetComposer();
    header.partName = pPart->GetName();
    header.showTitle = pPart->GetParam(0);
    header.showComposer = pPart->GetParam(1);
    header.titleFont = styles.GetStyle(nTitleStyle).logFont;
    header.titleColor = styles.GetStyle(nTitleStyle).crColor;
    header.composerFont = styles.GetStyle(nComposerStyle).logFont;
    header.composerColor = styles.GetStyle(nComposerStyle).crColor;
    const auto ask = [&header] { return RunHeaderDialog(header) == IDOK ? IDOK : IDCANCEL; };
    const BOOL bOK = RunCommand(
        IDS_CHANGE_HEADER,
        [&](CCommandStep& step) {
        COperationManager* pManager = step.GetManager();
        // Operations built here need a route of their own when there is no manager: they are
        // applied on the spot and then destroyed. With a manager, ownership passes to it.
        const auto record = [pManager](std::unique_ptr<CAtomOperation> pOperation) {
            if (pManager != nullptr)
                pManager->RecordOperation(std::move(pOperation));
            else
                pOperation->Apply();
        };
        record(std::make_unique<COpScoreTitleComposer>(m_pScore, header.title, header.composer));
        pPart->SetName(pManager, header.partName);
        // The dialog may return any nonzero value for a checked box; the parameters store just 0
        // or 1.
        pPart->SetParam(pManager, 1, header.showComposer != 0 ? 1 : 0);
        pPart->SetParam(pManager, 0, header.showTitle != 0 ? 1 : 0);
        // The styles are changed in a copy of the whole table, and the operation receives that
        // copy. Writing to the score's own table here would bypass the undo step.
        CETextStyleMgr changed(styles);
        tagETextStyle title = changed.GetStyle(nTitleStyle);
        title.logFont = header.titleFont;
        title.crColor = header.titleColor;
        changed.SetAt(nTitleStyle, title);
        tagETextStyle composer = changed.GetStyle(nComposerStyle);
        composer.logFont = header.composerFont;
        composer.crColor = header.composerColor;
        changed.SetAt(nComposerStyle, composer);
        record(std::make_unique<COpScoreTextStylesChange>(m_pScore, changed));
        return true;
        },
        COMMAND_WHOLE_SCORE, ask);
    // A cancelled dialog lays the score out again too.
    if (!bOK)
        RefreshAfterEdit();
    return bOK;
}

// The dialog's three results and the new part live outside the lambdas, because ask fills them,
// the edit uses them and the code after RunCommand still needs pNew.
BOOL CScoreContext::InsertPart(BOOL bAfter)
{
    CNewRirSettings settings;
    CSystemTemplate lineUp;
    CScorePageList pageList;
    CPart* pNew = nullptr;
    const auto ask = [&] { return RunNewPartDialog(settings, lineUp, pageList) == IDOK ? IDOK : IDCANCEL; };
    const BOOL bInserted = RunCommand(
        IDS_INSERT_PART,
        [&](CCommandStep& step) {
            // With current part 0 of two, inserting after gives index 1. In a score without parts
            // the same sum of 1 is clamped to 0, the only valid place.
            const int nIndex = std::clamp(m_nCurrentPart + (bAfter ? 1 : 0), 0, GetPartCount());
            pNew = m_pScore->BuildFromSettings(nIndex, step.GetManager(), settings, lineUp, pageList);
            // A part that could not be built makes the edit return false, which cancels the step.
            return pNew != nullptr;
        },
        COMMAND_WHOLE_SCORE, ask);
    // The new part's first page becomes current.
    if (bInserted && pNew->GetFirstLayoutPage() != nullptr) {
        // The new part has layout pages only after RunCommand's closing synchronisation, so the
        // current page cannot be chosen inside the edit. Its index is the one within the score,
        // not within the part.
        m_nCurrentPage = pNew->GetFirstLayoutPage()->GetScoreIndex();
        m_nCurrentLine = 0;
        SyncWithScore();
    }
    return bInserted;
}


namespace {

// The printable area at 100 percent: 190 mm by 10 inches.
constexpr int OPTIMAL_AREA_WIDTH = 68400;
constexpr int OPTIMAL_AREA_HEIGHT = 91440;
constexpr int FORMAT_UNITS_PER_INCH = 9144;
// Both constants measure the same unit: 9144 to the inch divided by 2.54 gives 3600 to the
// centimetre.
constexpr int FORMAT_UNITS_PER_CM = 3600;
constexpr int FORMAT_MIN_SCALE = 10;
// Must equal the number of AdvanceStep calls in ApplyFormat.
constexpr int FORMAT_PROGRESS_STEPS = 5;

// Units shown in the dialog's unit, to three decimals.
double ToFormatUnit(int nValue, int nUnitsPerUnit)
{
    // Adding 0.5 before the cast rounds to the nearest thousandth. For 1000 units in centimetres,
    // 277.78 becomes 278 and the dialog shows 0.278.
    return static_cast<int>(nValue * 1000.0 / nUnitsPerUnit + 0.5) / 1000.0;
}

int FromFormatUnit(double dValue, int nUnitsPerUnit)
{
    // The cast drops the fraction: 0.278 cm is 1000.8 units and becomes 1000.
    return static_cast<int>(dValue * nUnitsPerUnit);
}

} // namespace

// Gives the percentage at which the largest page still fits the printable area. Width and height
// are maximised separately, so they may come from different pages; pages without a usable area are
// skipped, and 100 is returned if none is left.
int CScoreContext::GetOptimalScale() const
{
    int nWidth = 0;
    int nHeight = 0;
    for (const CLayoutPage* pPage : m_pScore->GetLayoutPages()) {
        if (pPage->GetUsableWidth() <= 0 || pPage->GetUsableHeight() <= 0)
            continue;
        nWidth = std::max(nWidth, pPage->GetUsableWidth());
        nHeight = std::max(nHeight, pPage->GetUsableHeight());
    }
    if (nWidth <= 0 || nHeight <= 0)
        return 100;
    // The tighter direction decides. A usable area of 76000 by 91440 gives 90 and 100, so the
    // result is 90; small pages can give more than 100.
    return std::min(OPTIMAL_AREA_WIDTH * 100 / nWidth, OPTIMAL_AREA_HEIGHT * 100 / nHeight);
}

// Gathers the present values for the dialog and applies the chosen ones as one step. Values whose
// page, line, system or row does not exist keep the defaults of tagFormatScore.
BOOL CScoreContext::FormatScore(BOOL bFit)
{
    EnsureSynced();
    CPart* pPart = GetCurrentPart();
    if (pPart == nullptr)
        return FALSE;
    const int nUnitsPerUnit = GetSettingIntOr(PROPERTY_PAGE_UNITS, 0) != 0 ? FORMAT_UNITS_PER_CM
                                                                          : FORMAT_UNITS_PER_INCH;
    tagFormatScore format;
    format.unit.LoadString(nUnitsPerUnit == FORMAT_UNITS_PER_CM ? IDS_PAGE_UNIT_CM : IDS_PAGE_UNIT_INCHES);
    // The indent is taken from the first system of the part, since that is what
    // SetFirstSystemIndent changes, while the other values come from the current line and row.
    const CLayoutPage* pFirstPage = pPart->GetLayoutPage(0);
    const CLayoutLine* pFirstLine = pFirstPage != nullptr ? pFirstPage->GetFirstLine() : nullptr;
    if (const CSystem* pSystem = pFirstLine != nullptr ? pFirstLine->GetFirstSystem() : nullptr)
        format.indent = ToFormatUnit(pSystem->GetLayoutParam(CSystem::paramLeftIndent), nUnitsPerUnit);
    if (const CLayoutLine* pLine = GetCurrentLine()) {
        format.measuresPerLine = pLine->GetColumnCount();
        if (const CSystem* pSystem = pLine->GetFirstSystem())
            format.betweenSystems = ToFormatUnit(pSystem->GetLayoutParam(CSystem::paramVerticalGap), nUnitsPerUnit);
    }
    const CLayoutStaffRow* pRow = GetCurrentRow();
    if (const CMeasure* pMeasure = pRow != nullptr ? pRow->GetFirstMeasure() : nullptr) {
        format.overStaff = ToFormatUnit(pMeasure->GetParam(CMeasure::paramLayoutLength0), nUnitsPerUnit);
        format.belowStaff = ToFormatUnit(pMeasure->GetParam(CMeasure::paramLayoutLength1), nUnitsPerUnit);
    }
    format.optimalScale = GetOptimalScale();

    const int nResult = RunFormatScoreDialog(format, bFit);
    // FitToPage ends by calling this method with bFit set. Testing bFit here keeps the two from
    // calling each other again and again.
    if (nResult == FORMAT_SCORE_RESULT_FIT_TO_PAGE && !bFit)
        return FitToPage();
    if (nResult != IDOK) {
        RefreshAfterEdit();
        return FALSE;
    }
    return RunCommand(IDS_FORMAT_SCORE, [&](CCommandStep& step) {
        RunBusyTask(0, [&](CProgressInterface* pProgress) {
            ApplyFormat(format, nUnitsPerUnit, step.GetManager(), pProgress);
        });
        return true;
    });
}

namespace {

// The document busy and the command actions not refreshed while a task
// runs, both as they were again on every way out.
class CBusyTaskGuard {
public:
    // The former states are saved rather than assumed, so a task started inside another leaves the
    // outer one's busy state and disabled updates in place.
    explicit CBusyTaskGuard(CScoreDocument* pDocument)
        : m_pDocument(pDocument), m_pActions(TVQtActionManager::FindInstance())
    {
        m_bWasBusy = m_pDocument != nullptr ? m_pDocument->SetBusy(TRUE) : FALSE;
        if (m_pActions != nullptr) {
            m_bUpdates = m_pActions->m_bUpdatesEnabled;
            m_pActions->m_bUpdatesEnabled = FALSE;
        }
    }
    ~CBusyTaskGuard()
    {
        if (m_pActions != nullptr)
            m_pActions->m_bUpdatesEnabled = m_bUpdates;
        if (m_pDocument != nullptr)
            m_pDocument->SetBusy(m_bWasBusy);
    }
    // A copy would restore the saved states a second time, possibly while the task is still
    // running.
    CBusyTaskGuard(const CBusyTaskGuard&) = delete;
    CBusyTaskGuard& operator=(const CBusyTaskGuard&) = delete;

private:
    CScoreDocument* m_pDocument;
    TVQtActionManager* m_pActions;
    BOOL m_bWasBusy = FALSE;
    BOOL m_bUpdates = TRUE;
};

} // namespace

// The callbacks hold references to the caller's locals, so the task has to be finished when
// RunTask returns. A status text of 0 leaves the text to the task itself.
void CScoreContext::RunBusyTask(UINT nStatusText, const std::function<void(CProgressInterface*)>& task)
{
    // Declared before the progress object and therefore destroyed after it, so the document stays
    // busy until the progress is gone.
    CBusyTaskGuard busy(m_pScore->GetDocument());
    CProgressInterface progress([&](CProgressInterface* pProgress) {
        if (nStatusText != 0)
            pProgress->SetStatusText(nStatusText);
        task(pProgress);
        return true;
    });
    progress.RunTask();
}

// Needs a current part and a progress object, as neither is tested. The sections run in a fixed
// order, and each depends on its own flag, so values the user did not ask to change are not
// written back after their rounding for display.
void CScoreContext::ApplyFormat(const tagFormatScore& format, int nUnitsPerUnit, COperationManager* pManager,
                                CProgressInterface* pProgress)
{
    CPart* pPart = GetCurrentPart();
    pProgress->BeginSubRange(FORMAT_PROGRESS_STEPS);
    pProgress->SetStatusText(IDS_FORMAT_SCORE);
    if (format.setupIndents != 0)
        pPart->SetFirstSystemIndent(pManager, FromFormatUnit(format.indent, nUnitsPerUnit));
    // The step advances whether or not its section ran, so the progress reaches its end with any
    // choice of flags.
    pProgress->AdvanceStep(1);
    // The range from 0 to INT_MAX has no practical upper end, so the line count need not be known
    // here.
    if (format.setMeasures != 0)
        pPart->SpreadSystemWidths(pManager, 0, INT_MAX, format.measuresPerLine);
    pProgress->AdvanceStep(1);
    if (format.setupSpacing != 0)
        pPart->SetSystemGapAndMeasureLengths(pManager, FromFormatUnit(format.betweenSystems, nUnitsPerUnit),
                                             FromFormatUnit(format.overStaff, nUnitsPerUnit),
                                             FromFormatUnit(format.belowStaff, nUnitsPerUnit));
    pProgress->AdvanceStep(1);
    // A scale below 10 is raised, so an entry of 0 gives 10 percent rather than text without size.
    if (format.scaleScore != 0)
        m_pScore->ScaleTextStyles(pManager, std::max(format.scale, FORMAT_MIN_SCALE));
    pProgress->AdvanceStep(1);
    // Spacing follows the indents, widths, measure lengths and text scale, so that it works from
    // their new values.
    if (format.applyPunctuation != 0)
        pPart->UpdateSpacing(pManager);
    pProgress->AdvanceStep(1);
    if (m_pScore->GetParam(0) != 0)
        m_pScore->SetParam(pManager, 0, 0);
    pProgress->EndSubRange();
}

} // namespace tv
