// The rulers' markers: what the current line, its rows, the part's header
// and the page margins show on the two rulers, and what a marker let go
// at a new position changes.

#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Layout/LineLayoutSnapshot.h"
#include "Score/Pagging/RulerMarkers.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScorePage.h"
#include "Score/ScorePageList.h"
#include "Score/ToolPaletteState.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"

#include <algorithm>

namespace tv {

namespace {

// Row tops and the space below the last row are red, row bottoms blue.
constexpr COLORREF RULER_ROW_TOP_FILL = 255;
constexpr COLORREF RULER_ROW_TOP_SHADOW = 51;
// A COLORREF keeps red in its lowest byte. This value is 0xCCCCFF, a light red, and the shadow's
// 51 is 0x33, a dark one.
constexpr COLORREF RULER_ROW_TOP_HIGHLIGHT = 13421823;
constexpr COLORREF RULER_ROW_BOTTOM_FILL = 0xFF0000;
constexpr COLORREF RULER_ROW_BOTTOM_SHADOW = 0x330000;
// This is 0xFFCCCC, a light blue, because blue is the third byte of a COLORREF.
constexpr COLORREF RULER_ROW_BOTTOM_HIGHLIGHT = 16764108;
// A staff is at least this many units between its lines.
constexpr int RULER_MIN_LINE_SPACING = 2;
// Markers of a row: the id less the family's first id.
constexpr int RULER_MAX_ROWS = 256;

// A score without document properties counts as keeping its proportions, the same default
// ApplyPageSetup uses.
bool KeepsLineProportions(const CScore& score)
{
    const IPropertiesOwner* pProperties = score.GetDocumentProperties();
    return pProperties == nullptr || pProperties->GetVisibleBoolOr(CScoreContext::PROPERTY_KEEP_LINE_PROPORTIONS, true);
}

// Only these modes lay page i out on record i of the part's list, so only
// they have a page record whose margins a drag can move.
bool HasOwnPageRecords(const CScorePageList& pages)
{
    return (pages.mode == PAGE_MODE_FROM_RECOGNITION || pages.mode == PAGE_MODE_FITTED) && !pages.pages.empty();
}

// The row marker's index in its family; -1 for another id.
int RowMarkerIndex(int nMarkerID, int nFirst)
{
    // The families' first ids must lie at least RULER_MAX_ROWS apart, or one id would match two of
    // them. The first id plus 3 gives row 3; the first id plus 256 gives -1.
    return nMarkerID >= nFirst && nMarkerID < nFirst + RULER_MAX_ROWS ? nMarkerID - nFirst : -1;
}

} // namespace

// Each position set here is undone by the matching branch of ApplyRulerMarker, so a change to a
// formula has to be made in both methods.
void CScoreContext::GetRulerMarkers(IRulerMarkers& vertical, IRulerMarkers& horizontal) const
{
    // Clearing comes before any test, so each early return leaves the rulers empty instead of
    // showing markers of an earlier page.
    vertical.RemoveAllMarkers();
    horizontal.RemoveAllMarkers();
    const CPart* pPart = GetCurrentPart();
    const CLayoutPage* pPage = GetCurrentPage();
    if (pPart == nullptr || pPage == nullptr || m_bExporting)
        return;
    const tagScorePage& page = pPage->GetPageRecord();
    if (IsPrintPreview()) {
        // Only pages refitted to their paper keep margins of their own.
        if (pPart->GetPageList().mode != PAGE_MODE_FITTED)
            return;
        vertical.AddMarker(page.topMargin, MARKER_TOP_MARGIN, 1, 0);
        // Ruler positions count from the top and left edges, so the far margins are subtracted
        // from the page's size: height 100000 with a bottom margin of 9000 puts the marker at
        // 91000.
        vertical.AddMarker(page.height - page.bottomMargin, MARKER_BOTTOM_MARGIN, 1, 0);
        horizontal.AddMarker(page.leftMargin, MARKER_LEFT_MARGIN, 1, 0);
        horizontal.AddMarker(page.width - page.rightMargin, MARKER_RIGHT_MARGIN, 1, 0);
        return;
    }
    const CToolPaletteState& tools = GetToolPaletteState();
    const CLayoutLine* pLine = GetCurrentLine();
    if (pLine == nullptr || tools.HasMode(CToolPaletteState::MODE_HAND) || tools.HasMode(CToolPaletteState::MODE_ZOOM))
        return;
    horizontal.AddMarker(pLine->GetLeftIndent() + page.leftMargin, MARKER_LINE_LEFT, 1, 0);
    horizontal.AddMarker(page.width - pLine->GetRightIndent() - page.rightMargin, MARKER_LINE_RIGHT, 1, 0);
    const IPropertiesOwner* pProperties = m_pScore->GetDocumentProperties();
    const int nNames = pProperties != nullptr
        ? pProperties->GetVisibleIntOr(CLayoutLine::PROPERTY_STAFF_NAMES, CLayoutLine::namesNone)
        : CLayoutLine::namesNone;
    // The first line of a later page does not count: the page must be the first one too.
    const bool bFirstLine = pPage->IsFirstPage() && pPage->IsFirstLine(pLine);
    if (nNames == CLayoutLine::namesFullThenAbbreviated || nNames == CLayoutLine::namesAbbreviated
        || nNames == CLayoutLine::namesNumbers
        || ((nNames == CLayoutLine::namesFullOnFirstLine || nNames == CLayoutLine::namesAbbreviatedOnFirstLine)
            && bFirstLine))
        horizontal.AddMarker(pLine->GetNameOffset() + page.leftMargin, MARKER_LINE_NAMES, 0, 0);
    vertical.AddMarker(pLine->GetRowsTop(), MARKER_LINE_TOP, 1, 1);
    const auto& rows = pLine->GetRows();
    // Rows past RULER_MAX_ROWS get no markers, since their ids would leave the range
    // RowMarkerIndex accepts.
    for (int i = 0; i < static_cast<int>(rows.size()) && i < RULER_MAX_ROWS; ++i) {
        const CLayoutStaffRow& row = *rows[static_cast<size_t>(i)];
        const int nTop = pLine->GetRowTop(&row);
        const int nBottom = nTop + row.GetStaffHeight();
        vertical.AddMarker(nTop, MARKER_ROW_TOP + i, 1, 0, RULER_ROW_TOP_FILL, RULER_ROW_TOP_SHADOW,
                           RULER_ROW_TOP_HIGHLIGHT);
        vertical.AddMarker(nBottom, MARKER_ROW_BOTTOM + i, 0, 0, RULER_ROW_BOTTOM_FILL, RULER_ROW_BOTTOM_SHADOW,
                           RULER_ROW_BOTTOM_HIGHLIGHT);
        // Just the last row has a marker for the space below it; ApplyRulerMarker ignores that id
        // for any other row.
        if (i + 1 == static_cast<int>(rows.size()))
            vertical.AddMarker(nBottom + row.GetSpaceBelow(), MARKER_ROW_SPACE_BELOW + i, 1, 0, RULER_ROW_TOP_FILL,
                               RULER_ROW_TOP_SHADOW, RULER_ROW_TOP_HIGHLIGHT);
    }
    const int nHeader = pPage->GetTitleSpace();
    if (nHeader > 0)
        vertical.AddMarker(pPart->GetParam(2) + page.topMargin + nHeader, MARKER_HEADER, 0, 1);
    const int nSubheader = pPage->GetSubtitleSpace();
    // The subheader lies below the header, so the header's height is part of its position. A top
    // margin of 9000, an offset of 200 and heights of 1500 and 800 give 11500.
    if (nSubheader > 0)
        vertical.AddMarker(pPart->GetParam(3) + page.topMargin + nHeader + nSubheader, MARKER_SUBHEADER, 0, 1);
}

// Works out what the marker stands for and rejects what cannot be changed before RunCommand, so an
// unknown id or an unmoved margin opens no undo step.
void CScoreContext::ApplyRulerMarker(int nMarkerID, int nPosition)
{
    EnsureSynced();
    CPart* pPart = GetCurrentPart();
    CLayoutPage* pPage = GetCurrentPage();
    CLayoutLine* pLine = GetCurrentLine();
    if (pPart == nullptr || pPage == nullptr || pLine == nullptr)
        return;
    // Taken as a copy, so the sums in the edit use the sizes the marker was shown with, even once
    // the page's record changes.
    const tagScorePage shown = pPage->GetPageRecord();
    const bool bKeepProportions = KeepsLineProportions(*m_pScore);
    const int nRowTop = RowMarkerIndex(nMarkerID, MARKER_ROW_TOP);
    const int nRowBottom = RowMarkerIndex(nMarkerID, MARKER_ROW_BOTTOM);
    CLayoutStaffRow* pBottomRow = GetRowAt(pLine, nRowBottom);
    CLayoutStaffRow* pLastRow = GetRowAt(pLine, RowMarkerIndex(nMarkerID, MARKER_ROW_SPACE_BELOW));
    // The row count may have changed since the marker was set, so its row must still be the last
    // one.
    if (pLastRow != nullptr && pLastRow != pLine->GetLastRow())
        pLastRow = nullptr;

    // The margins: a copy of the part's page list changed at the page.
    int tagScorePage::*pMargin = nullptr;
    // pMargin names the margin compared with the page shown; pAdjust names the field that takes
    // the difference on refitted pages.
    int tagScorePage::*pAdjust = nullptr;
    int nMargin = 0;
    switch (nMarkerID) {
    case MARKER_TOP_MARGIN:
        pMargin = &tagScorePage::topMargin, pAdjust = &tagScorePage::topAdjust, nMargin = nPosition;
        break;
    case MARKER_BOTTOM_MARGIN:
        // The reverse of the marker's position: height 100000 with the marker let go at 91000 is a
        // margin of 9000.
        pMargin = &tagScorePage::bottomMargin, pAdjust = &tagScorePage::bottomAdjust, nMargin = shown.height - nPosition;
        break;
    case MARKER_LEFT_MARGIN:
        pMargin = &tagScorePage::leftMargin, pAdjust = &tagScorePage::leftAdjust, nMargin = nPosition;
        break;
    case MARKER_RIGHT_MARGIN:
        pMargin = &tagScorePage::rightMargin, pAdjust = &tagScorePage::rightAdjust, nMargin = shown.width - nPosition;
        break;
    default:
        break;
    }
    const bool bKnown = pMargin != nullptr || nRowTop >= 0 || pBottomRow != nullptr || pLastRow != nullptr
        || nMarkerID == MARKER_LINE_LEFT || nMarkerID == MARKER_LINE_RIGHT || nMarkerID == MARKER_LINE_NAMES
        || nMarkerID == MARKER_LINE_TOP || nMarkerID == MARKER_HEADER || nMarkerID == MARKER_SUBHEADER;
    if (!bKnown)
        return;
    if (pMargin != nullptr && (nMargin == shown.*pMargin || !HasOwnPageRecords(pPart->GetPageList())))
        return;

    RunCommand(IDS_CHANGE_POSITION, [&](CCommandStep& step) {
        COperationManager* pManager = step.GetManager();
        if (pMargin != nullptr) {
            CScorePageList pages = pPart->GetPageList();
            const int nPage = pPage->GetPageIndex();
            // The list may hold fewer records than the part has pages, so the record must exist
            // before it is indexed.
            pages.EnsurePage(nPage);
            tagScorePage& record = pages.pages[static_cast<size_t>(nPage)];
            // Refitted pages take their margins from the paper, plus the
            // user's adjustments; recognised pages keep theirs as they are.
            record.*(pages.mode == PAGE_MODE_FITTED ? pAdjust : pMargin) += nMargin - shown.*pMargin;
            const bool bSideways = nMarkerID == MARKER_LEFT_MARGIN || nMarkerID == MARKER_RIGHT_MARGIN;
            // Top and bottom margins leave the line width alone, so only the sideways ones ask for
            // the lines to be laid out anew.
            pPart->SetPageTemplates(pManager, pages, bSideways && bKeepProportions ? TRUE : FALSE, nullptr);
        } else if (nMarkerID == MARKER_LINE_LEFT || nMarkerID == MARKER_LINE_RIGHT) {
            const int nIndent = nMarkerID == MARKER_LINE_LEFT ? nPosition - shown.leftMargin
                                                               : shown.width - shown.rightMargin - nPosition;
            RunBusyTask(0, [&](CProgressInterface* pProgress) {
                // The proportions must be captured before the indent changes the line's width and
                // restored after it, in the same step.
                CLineLayoutSnapshot proportions(pProgress, pPart);
                if (bKeepProportions)
                    proportions.Capture(false);
                if (nMarkerID == MARKER_LINE_LEFT)
                    pLine->SetLeftIndent(pManager, nIndent);
                else
                    pLine->SetRightIndent(pManager, nIndent);
                // Each line keeps its systems' shares of its new width.
                if (bKeepProportions)
                    proportions.Restore(pManager);
            });
        } else if (nMarkerID == MARKER_LINE_NAMES) {
            pLine->SetNameOffset(pManager, nPosition - shown.leftMargin);
        } else if (nMarkerID == MARKER_LINE_TOP) {
            pLine->SetSpaceAbove(pManager, nPosition - pLine->GetTop(), TRUE);
        } else if (nRowTop >= 0) {
            // Returning false cancels the step when the marker's row is no longer in the line.
            if (GetRowAt(pLine, nRowTop) == nullptr)
                return false;
            AdjustRowSpacing(nRowTop, nPosition - pLine->GetTop());
        } else if (pBottomRow != nullptr) {
            // A staff whose top and bottom steps are equal would give 0, so the span is held at 1
            // or more for the division below.
            const int nSpan = std::max(pBottomRow->GetTopStep() - pBottomRow->GetBottomStep(), 1);
            // Two steps make one line spacing. With a span of 8 and the marker 2880 below the
            // row's top, 2880 * 2 / 8 gives 720.
            pBottomRow->SetLineSpacing(
                pManager, std::max(RULER_MIN_LINE_SPACING, (nPosition - pLine->GetRowTop(pBottomRow)) * 2 / nSpan));
        } else if (pLastRow != nullptr) {
            // A marker dragged above the staff's bottom gives a negative distance, which becomes
            // no space at all.
            pLastRow->SetSpaceBelow(
                pManager, std::max(0, nPosition - pLine->GetRowTop(pLastRow) - pLastRow->GetStaffHeight()));
        } else if (nMarkerID == MARKER_HEADER) {
            pPart->SetParam(pManager, 2, nPosition - pPage->GetTitleSpace() - shown.topMargin);
        } else {
            // Takes off the same heights and margin GetRulerMarkers added: 11500 less 800, 1500
            // and 9000 gives back the offset of 200.
            pPart->SetParam(pManager, 3,
                            nPosition - pPage->GetSubtitleSpace() - pPage->GetTitleSpace() - shown.topMargin);
        }
        // Lines that keep their proportions were laid out by the change.
        const bool bProportional =
            bKeepProportions && (nMarkerID == MARKER_LINE_LEFT || nMarkerID == MARKER_LINE_RIGHT);
        if (m_pScore->GetParam(0) != 0 && !bProportional)
            m_pScore->SetParam(pManager, 0, 0);
        return true;
    });
}

} // namespace tv
