// The staff properties command: the dialog filled from the clicked staff,
// and its answer applied over the staves and systems it chose; the part's
// percussion map command.

#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Score/ClefChunk.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Layout/LineLayoutSnapshot.h"
#include "Score/Layout/StaffSlot.h"
#include "Score/Measure.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace tv {

namespace {

// Line distances of a regular and of a tablature staff.
constexpr int STAFF_PROPERTIES_NORMAL_LINE_DISTANCE = 457;
// Twice the regular distance, 2 * 457 = 914. ApplyStaffType sets it once a staff has become a
// tablature and goes back to 457 when a tablature turns normal.
constexpr int STAFF_PROPERTIES_TAB_LINE_DISTANCE = 914;
// "TAB..." offers the 6-string guitar tablature.
constexpr int STAFF_PROPERTIES_GUITAR_STRINGS = 6;
// A staff of n lines has its first line at this step minus n.
constexpr int STAFF_PROPERTIES_FIRST_LINE_BASE = 0x8005;
// The progress steps of the apply task.
constexpr int STAFF_PROPERTIES_PROGRESS_STEPS = 6;

// The staff type the dialog opens with: a percussion or tablature staff's
// line set-up from the measure, a tablature staff's strings highest first.
void FillStaffType(tagStaffPropertiesDialog& staff, const CStaff& owner, const CMeasure* pMeasure)
{
    // Without a measure, or on a normal staff, the dialog record keeps the defaults it was built
    // with.
    if (pMeasure == nullptr)
        return;
    const bool bPercussion = owner.IsPercussion() != FALSE;
    // Percussion wins if a staff answers to both kinds, so the tuning below is read for a pure
    // tablature staff only.
    const bool bTablature = !bPercussion && owner.IsTablature() != FALSE;
    if (!bPercussion && !bTablature)
        return;
    staff.nLines = pMeasure->GetParam(CMeasure::paramStaffLineCount);
    staff.nTopStep = pMeasure->GetParam(CMeasure::paramFirstLineStep);
    staff.nHiddenLines = pMeasure->GetParam(CMeasure::paramHiddenLineMask);
    staff.nKind = bPercussion ? tagStaffPropertiesDialog::KIND_PERCUSSION : tagStaffPropertiesDialog::KIND_TABLATURE;
    if (!bTablature)
        return;
    const CClefChunk* pClef = pMeasure->GetStartClef();
    // The tuning counts as custom only when the start clef is a tablature clef that carries its
    // own string pitches.
    staff.bCustomTuning = pClef != nullptr && pClef->GetKind() == CClefChunk::kindTablature
        && !pClef->GetStringPitches().empty();
    // The clamp bounds the loop that fills the keys, whatever line count the measure reports.
    staff.tuning.nStrings = std::clamp(staff.nLines, 0, TAB_MAX_STRINGS);
    // The order is turned round: with 6 strings, keys[0] takes the pitch of string 5 and keys[5]
    // that of string 0.
    for (int j = 0; j < staff.tuning.nStrings; ++j)
        staff.tuning.keys[j] = pMeasure->GetStringPitch(staff.tuning.nStrings - 1 - j, 0);
}

// The staff's rows go from every line whose first system is not before
// nFirstSystem, page by page.
void HideStaffRowsFrom(COperationManager* pManager, const CPart& part, const CStaff& staff, int nFirstSystem)
{
    for (int nPage = 0; nPage < part.GetLayoutPageCount(); ++nPage) {
        if (CLayoutPage* pPage = part.GetLayoutPage(nPage))
            pPage->DeleteStaffRows(pManager, &staff, nFirstSystem);
    }
}

// The staff takes the kind of the answer's staff type. A normal staff
// that is asked to be normal keeps its clefs.
void ApplyStaffType(const tagStaffPropertiesDialog& answer, CStaff& staff, int nFirst, int nLast,
                    COperationManager* pManager)
{
    switch (answer.nKind) {
    case tagStaffPropertiesDialog::KIND_NORMAL: {
        // Read before the conversion, which changes the kind. Only a former tablature needs its
        // line distance set back; a percussion staff keeps the spacing it has.
        const bool bWasTablature = staff.IsTablature() != FALSE;
        if (bWasTablature || staff.IsPercussion())
            staff.ConvertToNormal(pManager, nullptr);
        // The conversion takes no system range, so the spacing follows it over the whole staff and
        // not just from nFirst to nLast.
        if (bWasTablature)
            staff.SetLineSpacingRange(pManager, STAFF_PROPERTIES_NORMAL_LINE_DISTANCE, 0, INT_MAX);
        break;
    }
    case tagStaffPropertiesDialog::KIND_PERCUSSION:
        // A staff that is already percussion is not converted again, but its lines are still set.
        // This is the one kind for which the chosen system range matters.
        if (!staff.IsPercussion())
            staff.ConvertToPercussion(pManager, nullptr);
        staff.SetLineLayoutRange(pManager, nFirst, nLast, answer.nLines, answer.nTopStep, answer.nHiddenLines);
        break;
    case tagStaffPropertiesDialog::KIND_TABLATURE: {
        // With a custom tuning the string count comes from the tuning; otherwise the line count
        // stands for it and no pitches are passed.
        const int nStrings = answer.bCustomTuning ? answer.tuning.nStrings : answer.nLines;
        const int* pPitches = answer.bCustomTuning ? answer.tuning.keys : nullptr;
        // The wider spacing is set only when the conversion reports success, so a staff that
        // stayed as it was keeps its distance.
        if (staff.ConvertToTablature(pManager, nStrings, pPitches, answer.bConvertFingerings ? TRUE : FALSE, nullptr))
            staff.SetLineSpacingRange(pManager, STAFF_PROPERTIES_TAB_LINE_DISTANCE, 0, INT_MAX);
        break;
    }
    default:
        break;
    }
}

} // namespace

// Makes the clicked row current by a hit test, then looks up the slot of that row's staff on the
// current line and hands it to EditStaffProperties. A click that yields no row ends here without a
// dialog.
void CScoreContext::EditStaffPropertiesAt(CPoint ptDevice, BOOL bTabPage)
{
    EnsureSynced();
    const tagClickRecord point = MakeClickRecord(ptDevice, 0);
    SwitchPageAt(point.ptLogical);
    HitTestAndSetCurrent(point, FALSE, 0);
    if (GetCurrentRow() == nullptr)
        return;
    m_nMouseAction = 0;
    m_pInsertionCursor->SetEraseSkip(1);
    // Line and row are fetched only after this call, because a synchronisation replaces both
    // pointers.
    EnsureSynced();
    if (m_pCurrentPart == nullptr)
        return;
    ClearPartMarks();
    const CLayoutLine* pLine = GetCurrentLine();
    const CLayoutStaffRow* pRow = GetCurrentRow();
    // Both getters give null when the layout revision has moved on, and then no dialog opens.
    if (const CStaffSlot* pSlot = pLine != nullptr && pRow != nullptr ? pLine->FindSlotOfStaff(pRow->GetStaff()) : nullptr)
        EditStaffProperties(*pSlot, bTabPage);
}

// Fills the dialog record from the slot, runs the dialog, and on OK applies the answer inside a
// command step. It returns FALSE when the slot lacks a staff or line, when the dialog is
// cancelled, and when the user goes on to the spacing command instead.
BOOL CScoreContext::EditStaffProperties(const CStaffSlot& slot, BOOL bTabPage)
{
    // The slot is a layout record: keep what it names, not the record.
    CStaff* pStaff = slot.pStaff;
    // The line is remembered by its first system, since the command has to look the layout line up
    // again after the dialog.
    const CLayoutLine* pLine = slot.pLine;
    const CSystem* pLineFirst = pLine != nullptr ? pLine->GetFirstSystem() : nullptr;
    if (pStaff == nullptr || pLineFirst == nullptr || m_pCurrentPart == nullptr)
        return FALSE;
    const CLayoutStaffRow* pRow = slot.pRow;

    tagStaffPropertiesDialog staff;
    // Line spacing is copied from the clicked row, so a slot without a row cannot offer it, and
    // its staff counts as not shown.
    staff.bLineSpacingAllowed = pRow != nullptr;
    staff.bShowStaff = pRow != nullptr;
    staff.staffName = pStaff->GetName();
    staff.drumMap = pStaff->GetPercussionMap();
    const CMeasure* pRowMeasure = pRow != nullptr ? pRow->GetFirstMeasure() : nullptr;
    // The row's first measure describes the staff as it stands on this line; without one, the
    // staff's measure 0 is used.
    FillStaffType(staff, *pStaff, pRowMeasure != nullptr ? pRowMeasure : pStaff->GetMeasure(0));
    // Opening on the tablature page overrides what FillStaffType read: 6 lines, first line step
    // 0x8005 - 6 = 0x7FFF, no hidden lines and no custom tuning, so that ApplyStaffType takes the
    // string count from nLines.
    if (bTabPage) {
        staff.bApplyStaffType = true;
        staff.bCustomTuning = false;
        staff.nLines = STAFF_PROPERTIES_GUITAR_STRINGS;
        staff.nTopStep = STAFF_PROPERTIES_FIRST_LINE_BASE - STAFF_PROPERTIES_GUITAR_STRINGS;
        staff.nHiddenLines = 0;
        staff.nKind = tagStaffPropertiesDialog::KIND_TABLATURE;
    }

    const int nResult = RunStaffPropertiesDialog(staff);
    // Nothing entered in the dialog is applied on this path.
    if (nResult == STAFF_PROPERTIES_RESULT_OPEN_SPACING) {
        if (m_pView != nullptr)
            m_pView->PostViewCommand(ID_LINE_STAFF_SPACING);
        return FALSE;
    }
    if (nResult != IDOK)
        return FALSE;
    return RunCommand(
        IDS_STAFF_PROPERTIES,
        [&](CCommandStep& step) {
            // Found again: the layout may have been rebuilt meanwhile.
            CLayoutLine* pAppliedLine = m_pCurrentPart->FindLineOfSystem(pLineFirst);
            if (pAppliedLine == nullptr)
                return false;
            // The row may be null for a staff that is not shown on the line. ApplyStaffProperties
            // accepts that and skips the steps that need a row.
            CLayoutStaffRow* pAppliedRow = pAppliedLine->FindRowOfStaff(pStaff);
            RunBusyTask(IDS_PROCESSING_PLEASE_WAIT, [&](CProgressInterface* pProgress) {
                ApplyStaffProperties(staff, pStaff, pAppliedLine, pAppliedRow, step.GetManager(), pProgress);
            });
            return true;
        },
        COMMAND_WHOLE_SCORE);
}

// Turns the chosen scope into a range of system indices and a list of staves, then applies
// spacing, visibility, percussion map, staff type and measures per line in that order, each only
// if the answer asks for it. The changes are recorded through pManager.
void CScoreContext::ApplyStaffProperties(const tagStaffPropertiesDialog& answer, CStaff* pStaff, CLayoutLine* pLine,
                                         CLayoutStaffRow* pRow, COperationManager* pManager,
                                         CProgressInterface* pProgress)
{
    CPart* pPart = m_pCurrentPart;
    const CSystemManager* pSystems = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
    const CSystem* pLineFirst = pLine != nullptr ? pLine->GetFirstSystem() : nullptr;
    const CSystem* pLineLast = pLine != nullptr ? pLine->GetLastSystem() : nullptr;
    if (pSystems == nullptr || pStaff == nullptr || pLineFirst == nullptr || pLineLast == nullptr)
        return;
    // The count has to match the AdvanceStep calls below, which run whether or not their part of
    // the answer applies.
    pProgress->BeginSubRange(STAFF_PROPERTIES_PROGRESS_STEPS);
    const IPropertiesOwner* pProperties = m_pScore->GetDocumentProperties();
    // The proportions are kept when the document has no properties or does not set this one.
    const bool bKeepProportions =
        pProperties == nullptr || pProperties->GetVisibleBoolOr(PROPERTY_KEEP_LINE_PROPORTIONS, true);
    // The layout is current: the row stays valid while it is read.
    CLineLayoutSnapshot proportions(nullptr, pPart);
    // Captured before the first edit, so that Restore brings back the state from before the
    // command.
    if (bKeepProportions)
        proportions.Capture(false);

    const int nScope = answer.nApplyTo;
    // For a line holding systems 8 to 11 in a part of 40, the current line gives 8 to 11, "system
    // on" gives 8 to 39, and the other scopes give 0 to 39.
    const int nFirst = nScope == tagStaffPropertiesDialog::APPLY_TO_SYSTEM_ON
            || nScope == tagStaffPropertiesDialog::APPLY_TO_CURRENT_LINE
        ? pLineFirst->GetIndex()
        : 0;
    const int nLast = nScope == tagStaffPropertiesDialog::APPLY_TO_CURRENT_LINE ? pLineLast->GetIndex()
                                                                                : pSystems->GetSystemCount() - 1;
    std::vector<CStaff*> staves;
    if (nScope == tagStaffPropertiesDialog::APPLY_TO_ALL_STAVES) {
        for (int s = 0; s < pSystems->GetStaffCount(); ++s)
            staves.push_back(pSystems->GetStaff(s));
    } else {
        staves.push_back(pStaff);
    }

    // The clicked row is the model: its spacing is read once, before the loop writes to the
    // staves, its own among them. Ossia staves keep theirs.
    if (answer.bApplyLineSpacing && pRow != nullptr) {
        const int nSpacing = pRow->GetLineSpacing();
        for (CStaff* pEach : staves) {
            if (!pEach->IsOssia())
                pEach->SetLineSpacingRange(pManager, nSpacing, nFirst, nLast);
        }
    }
    pProgress->AdvanceStep(1);

    // Showing works on the measures of the system range, while hiding works on layout rows.
    if (answer.bVisibility && answer.bShowStaff) {
        for (CStaff* pEach : staves) {
            if (!pEach->IsOssia())
                pEach->ShowHiddenMeasures(pManager, nFirst, nLast, TRUE);
        }
    } else if (answer.bVisibility) {
        // The current line loses one row; the other two scopes lose the staff's rows from the
        // line's first system or from system 0 onwards. With all staves chosen, nothing is hidden.
        if (nScope == tagStaffPropertiesDialog::APPLY_TO_CURRENT_LINE && pRow != nullptr)
            pRow->DeleteStaff(pManager);
        else if (nScope == tagStaffPropertiesDialog::APPLY_TO_SYSTEM_ON)
            HideStaffRowsFrom(pManager, *pPart, *pStaff, pLineFirst->GetIndex());
        else if (nScope == tagStaffPropertiesDialog::APPLY_TO_ENTIRE_PART)
            HideStaffRowsFrom(pManager, *pPart, *pStaff, 0);
    }
    pProgress->AdvanceStep(1);

    // The map is set without a range, so the scope decides only which staves receive it.
    if (answer.bDrumMapChanged) {
        for (CStaff* pEach : staves)
            pEach->SetDrumSet(pManager, answer.drumMap);
    }
    pProgress->AdvanceStep(1);

    if (answer.bApplyStaffType) {
        for (CStaff* pEach : staves)
            ApplyStaffType(answer, *pEach, nFirst, nLast, pManager);
    }
    pProgress->AdvanceStep(1);

    // Restored before the measures per line are spread, so that the spreading comes last and works
    // on the restored lines.
    if (bKeepProportions)
        proportions.Restore(pManager);
    if (answer.bSetMeasures) {
        // At least 1, as it divides below. For systems 0 to 9 and 4 per line the end becomes (9 /
        // 4 + 1) * 4 - 1 = 11, three full groups; for 0 to 7 it stays 7.
        const int nPerLine = std::max(answer.nMeasures, 1);
        // The last step's systems run on past the range's end.
        const int nSpreadLast = nFirst + ((nLast - nFirst) / nPerLine + 1) * nPerLine - 1;
        m_pScore->InvalidateLayout(pPart);
        pPart->SpreadSystemWidths(pManager, nFirst, nSpreadLast, nPerLine);
    }
    pProgress->AdvanceStep(1);
    // Needed on both paths: the spreading has just changed widths, and without it the earlier
    // edits still call for a new layout.
    m_pScore->InvalidateLayout(pPart);
    pProgress->AdvanceStep(1);
    pProgress->EndSubRange();
}

// Staves are tried in index order, so the first percussion staff is the model for the whole part
// in EditDrumSet. The result is null without a current part or a percussion staff.
CStaff* CScoreContext::FindFirstPercussionStaff() const
{
    const CSystemManager* pSystems = m_pCurrentPart != nullptr ? m_pCurrentPart->GetSystemManager() : nullptr;
    if (pSystems == nullptr)
        return nullptr;
    for (int s = 0; s < pSystems->GetStaffCount(); ++s) {
        CStaff* pStaff = pSystems->GetStaff(s);
        if (pStaff != nullptr && pStaff->IsPercussion())
            return pStaff;
    }
    return nullptr;
}

// Opens the map dialog on the first percussion staff and, on OK, gives the edited map to the
// part's percussion staves through ApplyDrumSet. Any non-zero hidden-line mask takes exactly one
// line off the count shown, so 6 lines become 5. It returns FALSE if there is no such staff or the
// dialog is not confirmed.
BOOL CScoreContext::EditDrumSet()
{
    // The current part, which the staff search reads, is set by the synchronisation.
    EnsureSynced();
    const CStaff* pSource = FindFirstPercussionStaff();
    const CMeasure* pFirst = pSource != nullptr ? pSource->GetMeasure(0) : nullptr;
    if (pFirst == nullptr)
        return FALSE;
    tagDrumSetDialog drums;
    drums.map = pSource->GetPercussionMap();
    // A hidden line is not a line of the map.
    drums.nLines = pFirst->GetParam(CMeasure::paramStaffLineCount)
        - (pFirst->GetParam(CMeasure::paramHiddenLineMask) != 0 ? 1 : 0);
    if (RunDrumSetDialog(drums) != IDOK)
        return FALSE;
    RunBusyTask(IDS_PROCESSING_PLEASE_WAIT,
                [&](CProgressInterface* pProgress) { ApplyDrumSet(drums.map, *pFirst, pProgress); });
    // ApplyDrumSet invalidates the layout, so the current page, line and row are found again
    // before returning.
    EnsureSynced();
    return TRUE;
}

// Gives the map to each percussion staff of the current part, with one recorded operation per
// staff. A missing recorder is allowed: the operation brackets are skipped and null is passed on.
void CScoreContext::ApplyDrumSet(const PercussionMap& map, const CMeasure& source, CProgressInterface* pProgress)
{
    CPart* pPart = m_pCurrentPart;
    const CSystemManager* pSystems = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
    if (pSystems == nullptr)
        return;
    // Read once before the loop, so that all staves are compared with the same values.
    const int nLines = source.GetParam(CMeasure::paramStaffLineCount);
    const int nTopStep = source.GetParam(CMeasure::paramFirstLineStep);
    const int nHiddenLines = source.GetParam(CMeasure::paramHiddenLineMask);
    pProgress->BeginSubRange(pSystems->GetStaffCount());
    for (int s = 0; s < pSystems->GetStaffCount(); ++s) {
        CStaff* pStaff = pSystems->GetStaff(s);
        const CMeasure* pFirst = pStaff != nullptr ? pStaff->GetMeasure(0) : nullptr;
        if (pFirst != nullptr && pStaff->IsPercussion()) {
            if (m_pManager != nullptr)
                m_pManager->BeginOperation(IDS_STAFF_PROPERTIES);
            // The line count alone decides: a staff with the same number of lines keeps its own
            // first line step and hidden lines.
            if (pFirst->GetParam(CMeasure::paramStaffLineCount) != nLines)
                pStaff->SetLineLayoutRange(m_pManager, 0, INT_MAX, nLines, nTopStep, nHiddenLines);
            pStaff->SetDrumSet(m_pManager, map);
            m_pScore->InvalidateLayout(pPart);
            if (m_pManager != nullptr)
                m_pManager->EndOperation();
        }
        // Skipped staves advance too, so the steps add up to the staff count announced above.
        pProgress->AdvanceStep(1);
    }
    pProgress->EndSubRange();
}

} // namespace tv
