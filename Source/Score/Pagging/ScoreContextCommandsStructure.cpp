// The editing context's structure commands: systems, staves, ossias and
// parts, bracketing, the automatic drum track, go to and unify, and the
// row, image and voice queries of the layout dialogs.

#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Score/AutoDrumTrack.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/ObjectTags.h"
#include "Score/Pagging/EditDialogHooks.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StaffGroupingSnapshot.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"
#include "Undo/ScoreSettingsOperations.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>

namespace tv {

namespace {

// The unify dialog bases keys on the first measure for parts of more staves
// than this.
constexpr int UNIFY_MANY_STAVES = 5;
// An ossia spans its whole bar.
constexpr int OSSIA_BAR_START = 0;
// A whole-bar passage runs from position 0 to 0x8000 within the same measure.
constexpr int OSSIA_BAR_END = 0x8000;
// The staff's bottom and top line in step words of the row's own staff.
constexpr int IMAGE_MAP_BOTTOM_LINE = 0x88000;
// The two words differ by 8, the steps between the outer lines of a five-line staff, so
// MapToPageImage gets the staff's height from the difference of their y values.
constexpr int IMAGE_MAP_TOP_LINE = 0x88008;

} // namespace

BOOL CScoreContext::InsertSystemBefore()
{
    return InsertLineSystem(TRUE);
}

BOOL CScoreContext::AddSystemAfter()
{
    return InsertLineSystem(FALSE);
}

// Both insert commands share this path, and bBefore picks the neighbour, the index and the undo
// text. The step uses the current part, line and page without testing them, so it must run with
// COMMAND_NEEDS_ROW. Returning false from the step reports that nothing could be inserted.
BOOL CScoreContext::InsertLineSystem(BOOL bBefore)
{
    return RunCommand(bBefore ? IDS_INSERT_SYSTEM_BEFORE : IDS_INSERT_SYSTEM_AFTER, [&](CCommandStep& step) {
        CSystemManager* pSystems = m_pCurrentPart->GetSystemManager();
        CSystem* pNeighbour = bBefore ? m_pCurrentLine->GetFirstSystem() : m_pCurrentLine->GetLastSystem();
        if (pSystems == nullptr || pNeighbour == nullptr)
            return false;
        COperationManager* pManager = step.GetManager();
        // The line's outer barline stays outside: the new system takes it.
        const int nIndex = pSystems->IndexOfSystem(pNeighbour) + (bBefore ? 0 : 1);
        // With the neighbour at index 4, inserting before passes 4, which puts the new system in
        // its place, and inserting after passes 5.
        CSystem* pNew = pSystems->InsertSystem(pManager, nIndex, bBefore ? FALSE : TRUE);
        if (pNew == nullptr)
            return false;
        // The layout is copied before the hand-over below, so the new system already has its
        // neighbour's layout when it takes over the signature, clefs and keys.
        pNeighbour->CopyLayoutTo(pNew, pManager, TRUE, FALSE);
        // The first system's time signature and its measures' own clefs and
        // keys move to the new system before it.
        if (bBefore)
            pNeighbour->HandOverTo(pManager, pNew);
        // The new system gets the page width less both margins: a page 2100 wide with margins of
        // 150 gives 1800.
        const tagScorePage& page = m_pCurrentPage->GetPageRecord();
        pNew->SetWidthRecorded(pManager, page.width - page.leftMargin - page.rightMargin);
        pSystems->ReorderVoicesOfDisplayedStaves(pManager);
        return true;
    }, COMMAND_NEEDS_ROW);
}

// Deletes each system of the current line as one command. When the line holds all the systems of
// the part, the last one is emptied instead of deleted, so the part is never left without a
// system.
BOOL CScoreContext::RemoveLineSystems()
{
    return RunCommand(IDS_DELETE_SYSTEM, [this](CCommandStep& step) {
        CSystemManager* pSystems = m_pCurrentPart->GetSystemManager();
        if (pSystems == nullptr)
            return false;
        COperationManager* pManager = step.GetManager();
        // Taken before the first deletion: the line goes with its systems.
        std::vector<CSystem*> systems;
        for (const tagLayoutColumn& column : m_pCurrentLine->GetColumns())
            systems.push_back(column.pSystem);
        // The system count is read again on each turn because every deletion lowers it. In a part
        // of three systems that all stand on this line, the first two are deleted and the third is
        // met with a count of 1, so it is reset.
        for (CSystem* pSystem : systems) {
            // A part keeps its last system, emptied.
            if (pSystems->GetSystemCount() == 1) {
                pSystem->ResetContents(pManager);
                break;
            }
            // A count of 1 was handled above, so this stops only when the part has no system at
            // all.
            if (pSystems->GetSystemCount() < 2)
                break;
            pSystem->Delete(pManager);
        }
        pSystems->ReorderVoicesOfDisplayedStaves(pManager);
        return true;
    }, COMMAND_NEEDS_ROW);
}

BOOL CScoreContext::RemoveCurrentStaff()
{
    return RunCommand(IDS_DELETE_STAFF, [this](CCommandStep& step) {
        m_pCurrentRow->DeleteStaff(step.GetManager());
        return true;
    }, COMMAND_NEEDS_ROW);
}

// Picks the row and bar under the pointer first, then adds an ossia staff next to that row and a
// passage over the clicked bar. A click that meets no measure returns FALSE before any command
// starts, so no undo step is made for it.
BOOL CScoreContext::InsertOssia(CPoint ptDevice, BOOL bAbove)
{
    EnsureSynced();
    const tagClickRecord point = MakeClickRecord(ptDevice, 0);
    SwitchPageAt(point.ptLogical);
    // The hit test makes the clicked row current. GetCurrentRow below depends on it and would
    // otherwise return the row of an earlier click.
    HitTestAndSetCurrent(point, FALSE, 0);
    CLayoutStaffRow* pRow = GetCurrentRow();
    CMeasure* pClicked = pRow != nullptr ? pRow->MeasureAtX(point.ptLogical.x, FALSE, nullptr) : nullptr;
    const CSystem* pColumn = pClicked != nullptr ? pClicked->GetSystem() : nullptr;
    if (pColumn == nullptr)
        return FALSE;
    // An ossia of an ossia row is of that row's kind.
    const int nKind = pRow->IsOssia() ? pRow->GetStaff()->GetKind()
                                      : (bAbove ? CStaff::kindOssiaAbove : CStaff::kindOssiaBelow);
    // The position is made relative to the row's left edge, so a click at 340 in a row starting at
    // 100 gives 240.
    const int x = point.ptLogical.x - pRow->GetLeft();
    return RunCommand(bAbove ? IDS_INSERT_OSSIA_ABOVE : IDS_INSERT_OSSIA_BELOW, [&](CCommandStep& step) {
        COperationManager* pManager = step.GetManager();
        // The side is passed as "below", hence the negation of bAbove. For an ossia row the kind
        // comes from the row while the side still follows bAbove.
        CStaff* pStaff = m_pCurrentLine->AddStaffNear(pManager, pRow, !bAbove, nKind, x);
        // The new staff has its own measures; the clicked bar is found again in it through the
        // index of its system.
        CMeasure* pMeasure = pStaff != nullptr ? pStaff->GetMeasure(pColumn->GetIndex()) : nullptr;
        if (pMeasure == nullptr)
            return false;
        if (CreateSpanner(TAG_OSSIA, TAG_OSSIA_BEGIN, TAG_OSSIA_END, pMeasure, OSSIA_BAR_START, pMeasure,
                          OSSIA_BAR_END, 0) == nullptr)
            return false;
        // The bar is shown only once its passage exists, and the staff's spanners are refreshed
        // last so that they take in the new one.
        pMeasure->SetShown(pManager, TRUE);
        pStaff->RefreshSpanners();
        return true;
    });
}

// Removes the one passage under the pointer, not the whole ossia staff. It returns FALSE without a
// command when the clicked row is no ossia row or has no passage at that x.
BOOL CScoreContext::RemoveOssia(CPoint ptDevice)
{
    EnsureSynced();
    const tagClickRecord point = MakeClickRecord(ptDevice, 0);
    SwitchPageAt(point.ptLogical);
    HitTestAndSetCurrent(point, FALSE, 0);
    const CLayoutStaffRow* pRow = GetCurrentRow();
    if (pRow == nullptr || !pRow->IsOssia())
        return FALSE;
    CStaff* pStaff = pRow->GetStaff();
    CLongChunkData* pOssia = pStaff->FindSpannerById(pRow->OssiaValueAt(point.ptLogical.x - pRow->GetLeft()));
    if (pOssia == nullptr)
        return FALSE;
    return RunCommand(IDS_DELETE_OSSIA, [&](CCommandStep& step) {
        COperationManager* pManager = step.GetManager();
        // The passage has to go before the visibility update, whose result then tells whether the
        // staff still holds another passage.
        pOssia->Delete(pManager, 0);
        // An ossia staff with no passage left goes.
        if (!pStaff->UpdateOssiaVisibility(pManager))
            pStaff->Delete(pManager);
        return true;
    });
}

// Refuses to remove the last part. The deletion goes straight to the score with the context's
// manager instead of through RunCommand, and the context then moves to a part that still exists.
BOOL CScoreContext::RemoveCurrentPart()
{
    EnsureSynced();
    if (GetPartCount() < 2 || m_pCurrentPart == nullptr)
        return FALSE;
    // The index is kept because it is needed after the part is gone. GoToPart counts from 1:
    // removing index 3 asks for part 3, which is index 2, and removing index 0 asks for part 1.
    const int nIndex = m_nCurrentPart;
    m_pScore->DeletePart(m_pCurrentPart, m_pManager);
    // Cleared at once so that nothing called from GoToPart works with the deleted part.
    m_pCurrentPart = nullptr;
    // The part before the removed one, or the new first part.
    return GoToPart(std::max(nIndex - 1, 0) + 1);
}

// The dialog works on a snapshot of the part's grouping, and the part itself changes only when OK
// applies the snapshot.
BOOL CScoreContext::EditBracketing()
{
    EnsureSynced();
    if (m_pCurrentPart == nullptr)
        return FALSE;
    CStaffGroupingSnapshot grouping(m_pCurrentPart);
    const BOOL bOK = RunBracketDialog(grouping) == IDOK;
    if (bOK)
        grouping.Apply(m_pManager);
    // A cancelled dialog lays the part out again too.
    RefreshAfterEdit();
    return bOK;
}

BOOL CScoreContext::EditAutomaticDrumTrack()
{
    // The dialog gets this local object, not the score's own settings, so cancelling leaves the
    // score as it was.
    CAutoDrumTrack drumTrack(m_pScore->GetDrumTrack());
    CPart* pPart = m_pScore->GetDrumTrackPart();
    const auto ask = [&]() -> int {
        return RunAutoDrumTrackDialog(*m_pScore, drumTrack, pPart) == IDOK ? IDOK : IDCANCEL;
    };
    // The step captures drumTrack and pPart by reference, so it records the values as they stand
    // when it runs, after the dialog shown by ask. The part is stored by its object id, with 0 for
    // no part.
    return RunCommand(
        IDS_CHANGE_DRUM_TRACK,
        [&](CCommandStep& step) {
            RecordOrApply(step.GetManager(), std::make_unique<COpScoreDrumTrack>(
                                                 m_pScore, drumTrack, pPart != nullptr ? pPart->GetObjectId() : 0));
            return true;
        },
        COMMAND_WHOLE_SCORE, ask);
}

// Offers part, page and bar numbers with the present position filled in, then hands the chosen
// number to the matching method, here or in a newly opened view.
BOOL CScoreContext::GoTo()
{
    EnsureSynced();
    const CSystemManager* pSystems = m_pCurrentPart != nullptr ? m_pCurrentPart->GetSystemManager() : nullptr;
    if (pSystems == nullptr)
        return FALSE;
    tagGoToDialog target;
    // Parts and pages are shown counting from 1 while the members count from 0, hence the added 1.
    // Bars use the part's own numbering, so their minimum is set as well.
    target.maximum[tagGoToDialog::KIND_PART] = GetPartCount();
    target.value[tagGoToDialog::KIND_PART] = m_nCurrentPart + 1;
    target.maximum[tagGoToDialog::KIND_PAGE] = static_cast<int>(m_pScore->GetLayoutPages().size());
    target.value[tagGoToDialog::KIND_PAGE] = m_nCurrentPage + 1;
    target.minimum[tagGoToDialog::KIND_BAR] = pSystems->GetFirstBarNumber();
    target.maximum[tagGoToDialog::KIND_BAR] = pSystems->GetLastBarNumber();
    const CSystem* pFirst = m_pCurrentLine != nullptr ? m_pCurrentLine->GetFirstSystem() : nullptr;
    target.value[tagGoToDialog::KIND_BAR] = pFirst != nullptr ? pFirst->GetBarNumber() : pSystems->GetFirstBarNumber();
    target.bNewView = m_pView != nullptr ? TRUE : FALSE;
    if (RunGoToDialog(target) != IDOK)
        return FALSE;
    // If no new view can be opened, the move happens in this context instead.
    CScoreContext* pContext = this;
    if (target.bNewView && m_pView != nullptr) {
        if (CScoreContext* pNew = m_pView->OpenNewEditingView()) {
            // The new view starts where this one is: a bar is looked up in
            // this part.
            pNew->m_nCurrentRow = 0;
            pNew->MoveTo(m_nCurrentPage, m_nCurrentLine);
            pContext = pNew;
        }
    }
    // The kind indexes the value array, so it is limited to the three known kinds first.
    const int nKind = std::clamp(target.kind, tagGoToDialog::KIND_PART, tagGoToDialog::KIND_BAR);
    const int n = target.value[nKind];
    if (nKind == tagGoToDialog::KIND_PART)
        return pContext->GoToPart(n);
    if (nKind == tagGoToDialog::KIND_PAGE)
        return pContext->GoToPage(n);
    return pContext->GoToBar(n);
}

// Takes a part number counting from 1. A part without a layout page returns FALSE and leaves the
// position unchanged.
BOOL CScoreContext::GoToPart(int nPart)
{
    EnsureSynced();
    const CPart* pPart = m_pScore->GetPart(nPart - 1);
    const CLayoutPage* pPage = pPart != nullptr ? pPart->GetFirstLayoutPage() : nullptr;
    if (pPage == nullptr)
        return FALSE;
    m_nCurrentRow = 0;
    // The page index counts through the whole score, not within the part.
    MoveTo(pPage->GetScoreIndex(), 0);
    return TRUE;
}

// Takes a page number counting from 1 over all pages of the score: with 7 pages, 7 moves to index
// 6, while 0 and 8 return FALSE.
BOOL CScoreContext::GoToPage(int nPage)
{
    EnsureSynced();
    if (nPage < 1 || nPage > static_cast<int>(m_pScore->GetLayoutPages().size()))
        return FALSE;
    m_nCurrentRow = 0;
    MoveTo(nPage - 1, 0);
    return TRUE;
}

// The bar is looked up only in the current part, and the view moves to the line holding it. A bar
// that no line holds returns FALSE without moving.
BOOL CScoreContext::GoToBar(int nBar)
{
    EnsureSynced();
    const CLayoutLine* pLine = m_pCurrentPart != nullptr ? m_pCurrentPart->FindLineByBarNumber(nBar) : nullptr;
    const CLayoutPage* pPage = pLine != nullptr ? pLine->GetPage() : nullptr;
    if (pPage == nullptr)
        return FALSE;
    m_nCurrentRow = 0;
    MoveTo(pPage->GetScoreIndex(), pPage->IndexOfLine(pLine));
    return TRUE;
}

BOOL CScoreContext::UnifyScore()
{
    EnsureSynced();
    IPropertiesOwner* pSettings = GetSettings();
    // The stored setting has the opposite sense of the dialog's flag: true means launch after
    // recognition. It defaults to true, so with no stored value, or no settings at all, the flag
    // starts as FALSE.
    BOOL bDoNotLaunch =
        pSettings != nullptr && !pSettings->GetVisibleBoolOr(PROPERTY_UNIFY_AFTER_RECOGNITION, true) ? TRUE : FALSE;
    tagUnifyScoreOptions options;
    bool bManyStaves = false;
    for (int i = 0; i < GetPartCount(); ++i) {
        const CSystemManager* pSystems = m_pScore->GetPart(i)->GetSystemManager();
        bManyStaves = bManyStaves || (pSystems != nullptr && pSystems->GetStaffCount() > UNIFY_MANY_STAVES);
    }
    // One large part among all parts is enough: 5 staves still give basis 0, 6 give 1.
    options.nKeyBasis = bManyStaves ? 1 : 0;
    const int nResult = RunUnifyScoreDialog(options, bDoNotLaunch);
    // Written back before the result is looked at, so the setting is stored after a cancelled
    // dialog too.
    if (pSettings != nullptr)
        pSettings->SetVisibleBool(PROPERTY_UNIFY_AFTER_RECOGNITION, bDoNotLaunch == FALSE);
    CPart* pPart = m_pCurrentPart;
    if (nResult != IDOK || pPart == nullptr)
        return FALSE;
    // Stays null unless spacing is to be unified. Basis 1 takes the part's first system, any other
    // value the first system of the current line.
    const CSystem* pReference = nullptr;
    if (options.bSpacing) {
        const CSystemManager* pSystems = pPart->GetSystemManager();
        pReference = options.nSpacingBasis == 1 ? (pSystems != nullptr ? pSystems->GetFirstSystem() : nullptr)
                                                : (m_pCurrentLine != nullptr ? m_pCurrentLine->GetFirstSystem() : nullptr);
    }
    RunBusyTask(0, [&](CProgressInterface* pProgress) { pPart->UnifyScore(m_pManager, pProgress, options, pReference); });
    EnsureSynced();
    return TRUE;
}

void CScoreContext::AdjustRowSpacing(int nRow, int nDistance)
{
    EnsureSynced();
    CLayoutStaffRow* pRow = GetRowAt(m_pCurrentLine, nRow);
    if (pRow == nullptr)
        return;
    CLayoutStaffRow* pPrevious = GetRowAt(m_pCurrentLine, nRow - 1);
    // With a distance of 300, a space above of 40 and the row's top 250 below the line's top, the
    // amount is 90.
    int nAmount = nDistance + pRow->GetSpaceAbove() - (m_pCurrentLine->GetRowTop(pRow) - m_pCurrentLine->GetTop());
    // The gap between two rows is shared. An amount of 90 and a space below of 30 in the row above
    // make 120, so each side gets 60; a negative sum becomes 0.
    if (pPrevious != nullptr) {
        // The row above gives up as much space below as this row above.
        nAmount = std::max(nAmount + pPrevious->GetSpaceBelow(), 0) / 2;
        pRow->SetSpaceAbove(m_pManager, nAmount);
        pPrevious->SetSpaceBelow(m_pManager, nAmount);
    } else {
        pRow->SetSpaceAbove(m_pManager, std::max(nAmount, 0));
    }
    if (m_pScore->GetParam(0) != 0)
        m_pScore->SetParam(m_pManager, 0, 0);
}

// Maps a point over the current row to the scanned page image by its relative place in the measure
// and between the staff's outer lines. When no measure with a positive width lies there, the point
// comes back unchanged and nImagePage is -1.
CPoint CScoreContext::MapToPageImage(CPoint ptDevice, int& nImagePage)
{
    EnsureSynced();
    nImagePage = -1;
    const CPoint ptScore = ToScorePoint(ptDevice);
    int nOffset = 0;
    const CMeasure* pMeasure = m_pCurrentRow != nullptr ? m_pCurrentRow->MeasureAtX(ptScore.x, TRUE, &nOffset) : nullptr;
    const CSystem* pColumn = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    const int nWidth = pColumn != nullptr ? pColumn->GetDisplayWidth() : 0;
    if (nWidth <= 0)
        return ptDevice;
    const tagImageRegion& region = pMeasure->GetImageRegion();
    // Steps turn into y values for the paint context's current staff, so the row must be set
    // before StepToY.
    m_pPaint->SetCurrentStaff(m_pCurrentRow);
    const int yBottom = m_pPaint->StepToY(IMAGE_MAP_BOTTOM_LINE);
    const int nSpan = yBottom - m_pPaint->StepToY(IMAGE_MAP_TOP_LINE);
    const int nImageWidth = region.rect.right - region.rect.left;
    const int nImageHeight = region.rect.bottom - region.rect.top;
    // With a region from 100 to 500, an offset of 50 in a width of 200 gives x 200. With a bottom
    // of 900, a height of 80 and a span of 40, a point 20 above the bottom line gives y 860. The
    // products are formed in long long so that they cannot overflow an int.
    const CPoint ptImage(region.rect.left + static_cast<int>(static_cast<long long>(nImageWidth) * nOffset / nWidth),
                         nSpan != 0 ? region.rect.bottom - static_cast<int>(static_cast<long long>(nImageHeight)
                                                                             * (yBottom - ptDevice.y) / nSpan)
                                    : region.rect.bottom);
    nImagePage = region.page;
    return ptImage;
}

// The table is cleared first, so without a part or system manager the caller gets all zeros. It
// needs room for every staff and voice of VoiceUseTable, since the rows are copied without a size
// check.
void CScoreContext::GetStaffVoiceTable(VoiceTable& table) const
{
    for (auto& row : table)
        std::fill(std::begin(row), std::end(row), 0);
    const CSystemManager* pSystems = m_pCurrentPart != nullptr ? m_pCurrentPart->GetSystemManager() : nullptr;
    if (pSystems == nullptr)
        return;
    CSystemManager::VoiceUseTable uses{};
    pSystems->GetVoiceUseTable(uses);
    for (size_t s = 0; s < uses.size(); ++s)
        std::copy(uses[s].begin(), uses[s].end(), table[s]);
}

// The same table for the current line only, all zeros when there is none.
void CScoreContext::GetLineVoiceTable(VoiceTable& table)
{
    EnsureSynced();
    for (auto& row : table)
        std::fill(std::begin(row), std::end(row), 0);
    if (m_pCurrentLine != nullptr)
        m_pCurrentLine->CollectVoiceUsage(table);
}

} // namespace tv
