/*
 * Stacks the layout lines of one part's page from top to bottom, finds lines and rows on it, and
 * drives its painting. Lines enter through AddLine, which keeps a running total of their heights
 * and turns away a line that has to open another page. The title and subtitle spaces count against
 * that total, so they have to be set before lines are added. Steps to a neighbouring page go
 * through the part, and a page without a part answers as if it had no neighbours. For painting,
 * RegisterGeometry tells the paint context about the page and its lines, LayoutRows lets the rows
 * read their places back, and Draw paints the decoration first and the music over it.
 */
#include "Score/Layout/LayoutPage.h"

#include "Mac/MacMFC/String.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/Layout/LayoutContext.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Settings/PropertiesOwner.h"

#include <algorithm>

namespace tv {

CLayoutPage::CLayoutPage(const tagScorePage& page, int nPageIndex, CPart* pPart)
    : m_page(page), m_nPageIndex(nPageIndex), m_pPart(pPart)
{
    // Room for ten lines up front. The vector holds pointers, so growing past ten moves no line,
    // and raw line pointers handed out earlier stay valid.
    m_lines.reserve(10);
}

// Defined here because destroying the lines needs the complete CLayoutLine, which the header only
// declares.
CLayoutPage::~CLayoutPage() = default;

// On FALSE the caller still owns the line, but its width and rows have already been set for this
// page. The AddLine of the next page sets them again.
BOOL CLayoutPage::AddLine(std::unique_ptr<CLayoutLine>& pLine)
{
    // Width and rows come before the height is read, so the fit test measures the line as it would
    // stand on this page.
    pLine->SetWidth(GetUsableWidth());
    pLine->BuildRows();
    const int nHeight = pLine->GetHeight();
    if (!m_lines.empty()) {
        // A line that exactly fills the page still fits. With a usable height of 1000, title
        // spaces of 150 and 600 used, a line of 250 is placed and one of 251 is refused.
        if (GetUsableHeight() < m_nSubtitleSpace + m_nTitleSpace + m_nUsedHeight + nHeight)
            return FALSE;
        // A forced break is looked at only when the page already has lines. On an empty page it is
        // already satisfied, and refusing it there would leave the line without a page.
        const CSystem* pFirst = pLine->GetFirstSystem();
        if (pFirst != nullptr && pFirst->StartsWithForcedBreak())
            return FALSE;
    }
    // Later lines have passed the stricter test above, so in practice this concerns the first line
    // of a page.
    if (nHeight > GetUsableHeight())
        pLine->Compress(nHeight - GetUsableHeight());
    // The raw pointer is taken before the move, which leaves pLine null.
    CLayoutLine* pPlaced = pLine.get();
    m_lines.push_back(std::move(pLine));
    // The height is asked for again because Compress may have changed it since nHeight was read.
    m_nUsedHeight += pPlaced->GetHeight();
    pPlaced->SetPage(this);
    pPlaced->ComputeStartOffsets();
    pPlaced->ComputeEndOffsets();
    return TRUE;
}

void CLayoutPage::SelectMeasuresInRect(ILayoutSelection& selection, const RECT& rect) const
{
    for (const auto& pLine : m_lines)
        for (const auto& pRow : pLine->GetRows())
            pRow->SelectMeasuresInRect(selection, rect);
}

// Each row converts the rectangle to its own units and searches only its ordinary items, so line
// items and lyrics are not picked up here.
void CLayoutPage::SelectItemsInRect(ILayoutSelection& selection, const RECT& rect, DWORD dwToolFlags, int nToolId,
                                    DWORD dwModifiers) const
{
    for (const auto& pLine : m_lines)
        for (const auto& pRow : pLine->GetRows())
            pRow->SelectItemsInRect(selection, rect, dwToolFlags, nToolId, dwModifiers);
}

// Works in two passes: the rows are gathered while the layout is intact, and only then does the
// first deletion change the score.
void CLayoutPage::DeleteStaffRows(COperationManager* pRecorder, const CStaff* pStaff, int nFirstSystem)
{
    std::vector<CLayoutStaffRow*> rows;
    for (const auto& pLine : m_lines) {
        const CSystem* pFirst = pLine->GetFirstSystem();
        // The first system of the line decides, not the systems it contains. With nFirstSystem 5,
        // a line holding systems 3 to 7 is left alone.
        if (pFirst == nullptr || pFirst->GetIndex() < nFirstSystem)
            continue;
        if (CLayoutStaffRow* pRow = pLine->FindRowOfStaff(pStaff))
            rows.push_back(pRow);
    }
    // A change that paginates the part again leaves every row stale (and
    // this page with them): the walk stops there.
    const CScore* pScore = m_pPart != nullptr ? m_pPart->GetScore() : nullptr;
    const int nRevision = pScore != nullptr ? pScore->GetLayoutRevision() : 0;
    for (CLayoutStaffRow* pRow : rows) {
        pRow->DeleteStaff(pRecorder);
        // Reads only locals and the score, as the page itself may be gone after the deletion.
        // Without a score there is no revision to compare and the walk goes through all rows.
        if (pScore != nullptr && pScore->GetLayoutRevision() != nRevision)
            return;
    }
}

void CLayoutPage::RestoreColumns(COperationManager* pRecorder)
{
    for (const auto& pLine : m_lines)
        pLine->RestoreColumns(pRecorder);
}

// Changes the page's own copy of the record so that the first line just fits below the headings.
// With a title space of 4572, no subtitle, margins of 1000 each and a line of 8000, the height
// becomes 14572. Further lines are not counted.
void CLayoutPage::FitHeightToFirstLine()
{
    if (m_lines.empty())
        return;
    m_page.height =
        m_nTitleSpace + m_nSubtitleSpace + m_page.bottomMargin + m_page.topMargin + m_lines.front()->GetHeight();
}

SIZE CLayoutPage::GetSize() const
{
    return SIZE{m_page.width, m_page.height};
}

int CLayoutPage::GetUsableWidth() const
{
    return m_page.width - m_page.leftMargin - m_page.rightMargin;
}

// The title spaces are not taken off here; AddLine and GetLineTop add them on their own side.
int CLayoutPage::GetUsableHeight() const
{
    return m_page.height - m_page.bottomMargin - m_page.topMargin;
}

// With a top margin of 1000, a title space of 4572 and lines of 3000 and 4000, the second line
// starts at 8572. A line that is not on the page, or null, gives the position below the last line,
// here 12572.
int CLayoutPage::GetLineTop(const CLayoutLine* pLine) const
{
    int y = m_nSubtitleSpace + m_nTitleSpace + m_page.topMargin;
    for (const auto& pEach : m_lines) {
        if (pEach.get() == pLine)
            break;
        y += pEach->GetHeight();
    }
    return y;
}

// Gives -1 for null and for a line of another page; NextLine and PrevLine rely on that to tell
// such lines apart.
int CLayoutPage::IndexOfLine(const CLayoutLine* pLine) const
{
    const auto it = std::find_if(m_lines.begin(), m_lines.end(),
                                 [pLine](const auto& pOwned) { return pOwned.get() == pLine; });
    return it == m_lines.end() ? -1 : static_cast<int>(it - m_lines.begin());
}

BOOL CLayoutPage::IsFirstLine(const CLayoutLine* pLine) const
{
    return !m_lines.empty() && m_lines.front().get() == pLine;
}

BOOL CLayoutPage::IsLastLine(const CLayoutLine* pLine) const
{
    return !m_lines.empty() && m_lines.back().get() == pLine;
}

// Compares with the part's page list instead of testing the page index for 0.
BOOL CLayoutPage::IsFirstPage() const
{
    return m_pPart != nullptr && m_pPart->GetFirstLayoutPage() == this;
}

CLayoutLine* CLayoutPage::GetFirstLine() const
{
    return m_lines.empty() ? nullptr : m_lines.front().get();
}

CLayoutLine* CLayoutPage::GetLastLine() const
{
    return m_lines.empty() ? nullptr : m_lines.back().get();
}

// Null or a line of another page starts the walk at the first line, unlike PrevLine, which answers
// null for a foreign line.
CLayoutLine* CLayoutPage::NextLine(const CLayoutLine* pLine, BOOL bCrossPages) const
{
    const int nIndex = IndexOfLine(pLine);
    if (nIndex < 0)
        return GetFirstLine();
    if (nIndex + 1 < GetLineCount())
        return m_lines[static_cast<size_t>(nIndex + 1)].get();
    // A neighbouring page without lines ends the walk with null; it is not skipped.
    const CLayoutPage* pNext = bCrossPages ? GetNextPage() : nullptr;
    return pNext != nullptr ? pNext->GetFirstLine() : nullptr;
}

CLayoutLine* CLayoutPage::PrevLine(const CLayoutLine* pLine, BOOL bCrossPages) const
{
    if (pLine == nullptr)
        return GetLastLine();
    // A line of another page has no line before it here.
    const int nIndex = IndexOfLine(pLine);
    if (nIndex < 0)
        return nullptr;
    if (nIndex > 0)
        return m_lines[static_cast<size_t>(nIndex - 1)].get();
    const CLayoutPage* pPrev = bCrossPages ? GetPrevPage() : nullptr;
    return pPrev != nullptr ? pPrev->GetLastLine() : nullptr;
}

CLayoutPage* CLayoutPage::GetNextPage() const
{
    return m_pPart != nullptr ? m_pPart->GetNextLayoutPage(this) : nullptr;
}

CLayoutPage* CLayoutPage::GetPrevPage() const
{
    return m_pPart != nullptr ? m_pPart->GetPrevLayoutPage(this) : nullptr;
}

// Both ends are inclusive and the keys have to rise within a line. With lines holding 0 to 3 and 4
// to 7, n = 5 fails on the first and is found on the second, while 9 gives null. Lines without
// systems are passed over.
template <typename Key>
CLayoutLine* CLayoutPage::FindLineBracketing(int n, Key key) const
{
    for (const auto& pLine : m_lines) {
        const CSystem* pFirst = pLine->GetFirstSystem();
        const CSystem* pLast = pLine->GetLastSystem();
        if (pFirst != nullptr && pLast != nullptr && key(*pFirst) <= n && n <= key(*pLast))
            return pLine.get();
    }
    return nullptr;
}

CLayoutLine* CLayoutPage::FindLineBySystemIndex(int i) const
{
    return FindLineBracketing(i, [](const CSystem& system) { return system.GetIndex(); });
}

// Where the bar number ranges of two lines overlap, the upper line is the answer.
CLayoutLine* CLayoutPage::FindLineByBarNumber(int n) const
{
    return FindLineBracketing(n, [](const CSystem& system) { return system.GetBarNumber(); });
}

// Compares system pointers column by column, so it depends on neither indices nor bar numbers
// being in order.
CLayoutLine* CLayoutPage::FindLineOfSystem(const CSystem* pSystem) const
{
    for (const auto& pLine : m_lines) {
        for (const tagLayoutColumn& column : pLine->GetColumns()) {
            if (column.pSystem == pSystem)
                return pLine.get();
        }
    }
    return nullptr;
}

// Without a part both outputs keep what the caller put in them.
BOOL CLayoutPage::GetPageImage(CString& strFile, int& nPage) const
{
    return m_pPart != nullptr && m_pPart->GetPageImageInfo(m_nPageIndex, strFile, nPage);
}

// Each line offers its nearest row and the page keeps the closest of them. The line is reported
// only if ppLine is given, and is null when no row was found.
CLayoutStaffRow* CLayoutPage::FindNearestRow(POINT point, CPaintContext& context, CLayoutLine** ppLine) const
{
    CLayoutStaffRow* pNearest = nullptr;
    CLayoutLine* pNearestLine = nullptr;
    long long nBest = 0;
    for (const auto& pLine : m_lines) {
        long long nDistance = 0;
        CLayoutStaffRow* pRow = pLine->FindNearestRow(point, context, &nDistance);
        // Ties keep the first.
        if (pRow != nullptr && (pNearest == nullptr || nDistance < nBest)) {
            pNearest = pRow;
            pNearestLine = pLine.get();
            nBest = nDistance;
        }
    }
    if (ppLine != nullptr)
        *ppLine = pNearestLine;
    return pNearest;
}

// Unlike FindNearestRow this answers null when the point lies on no row, and then clears ppLine
// too, so the caller keeps no line from an earlier test.
CLayoutStaffRow* CLayoutPage::HitTestRow(POINT point, CPaintContext& context, CLayoutLine** ppLine) const
{
    for (const auto& pLine : m_lines) {
        if (CLayoutStaffRow* pRow = pLine->HitTestRow(point, context)) {
            if (ppLine != nullptr)
                *ppLine = pLine.get();
            return pRow;
        }
    }
    if (ppLine != nullptr)
        *ppLine = nullptr;
    return nullptr;
}

void CLayoutPage::RegisterGeometry(CPaintContext& context)
{
    // A header page counts as a right-hand page.
    const BOOL bRightHand = m_page.pageRole == PAGE_ROLE_HEADER || m_page.pageRole == PAGE_ROLE_RIGHT;
    context.AddPage(this, m_page.width, m_page.height, m_page.leftMargin, m_page.topMargin, m_page.rightMargin,
                    m_page.bottomMargin, m_nTitleSpace, m_nSubtitleSpace, bRightHand);
    for (const auto& pLine : m_lines)
        pLine->Layout(context);
}

// Each row reads its place from the context, so RegisterGeometry has to have run on the same
// context first.
void CLayoutPage::LayoutRows(CPaintContext& context)
{
    for (const auto& pLine : m_lines) {
        for (const auto& pRow : pLine->GetRows())
            pRow->SetGeometry(context);
    }
}

void CLayoutPage::PrepareLines()
{
    for (const auto& pLine : m_lines) {
        pLine->ComputeOffsets();
        pLine->PrepareRows(FALSE);
    }
}

// Without an editing context, the page frame, margins, highlight and marker are all left out and
// only the page content is drawn.
void CLayoutPage::Draw(CPaintContext& context, ILayoutContext* pEditing, const RECT* pClip)
{
    if (pEditing != nullptr) {
        context.DrawPageFrame(this, FALSE);
        if (ShowsMargins(*pEditing))
            context.DrawPageMargins(this, m_page.topMargin, m_page.bottomMargin, m_page.leftMargin,
                                    m_page.rightMargin);
    }
    DrawPageNumber(context);
    DrawHeadings(context);
    // From here x counts from the left margin. The page number and the headings are drawn before
    // this shift.
    context.SetXOrigin(m_page.leftMargin);

    if (pEditing != nullptr) {
        const CScore* pScore = m_pPart != nullptr ? m_pPart->GetScore() : nullptr;
        // After a new pagination the editing context may still hold a page and line of the older
        // layout, so it catches up before they are read below.
        if (pScore != nullptr && pEditing->GetLayoutRevision() != pScore->GetLayoutRevision())
            pEditing->SyncWithScore();
        // Only the page that holds the current line shows the highlight. It goes down before the
        // lines, so the music stands on top of it.
        CLayoutLine* pCurrent = pEditing->GetCurrentPage() == this ? pEditing->GetCurrentLine() : nullptr;
        if (pCurrent != nullptr && pEditing->ShowsLineHighlight()) {
            pCurrent->DrawHighlight(context);
            pCurrent->DrawStaffBands(context);
        }
        if (pCurrent != nullptr && pEditing->ShowsLineMarker())
            pCurrent->DrawMarker(context);
    }
    for (const auto& pLine : m_lines)
        pLine->Draw(context, pEditing, pClip);
}

BOOL CLayoutPage::ShowsMargins(const ILayoutContext& editing) const
{
    // Tested first, so rendering an image during a print preview shows no margins either.
    if (editing.IsRenderingImage())
        return FALSE;
    if (editing.IsPrintPreview())
        return m_pPart != nullptr && m_pPart->GetPageList().mode == PAGE_MODE_FITTED;
    const IPropertiesOwner* pSettings = GetSettings();
    return pSettings != nullptr && pSettings->GetVisibleBoolOr(PROPERTY_SHOW_MARGINS, false);
}

int CLayoutPage::DocumentInt(UINT nId, int nDefault) const
{
    const CScore* pScore = m_pPart != nullptr ? m_pPart->GetScore() : nullptr;
    const IPropertiesOwner* pProperties = pScore != nullptr ? pScore->GetDocumentProperties() : nullptr;
    return pProperties != nullptr ? pProperties->GetVisibleIntOr(nId, nDefault) : nDefault;
}

void CLayoutPage::DrawPageNumber(CPaintContext& context)
{
    const int nShown = DocumentInt(PROPERTY_PAGE_NUMBERS, PAGE_NUMBERS_NONE);
    // The page index decides what the first page is, not the number printed on it. Stored values
    // other than the two tested here print nothing.
    if (nShown != PAGE_NUMBERS_ALL && !(nShown == PAGE_NUMBERS_NOT_FIRST && m_nPageIndex != 0))
        return;
    const BOOL bAtTop = DocumentInt(PROPERTY_PAGE_NUMBER_Y, 1) == 0;
    const BOOL bLeftPage = m_page.pageRole == PAGE_ROLE_LEFT;
    // The sign gives the side: -1 is left, 1 is right and 0 the centre, which is also the default.
    int nAlignment = 0;
    switch (DocumentInt(PROPERTY_PAGE_NUMBER_X, 2)) {
    case 0:
        nAlignment = -1;
        break;
    case 1:
        nAlignment = 1;
        break;
    // The inner edge of a left page is its right side. Pages of any other role are treated as
    // right-hand pages here.
    case 3:   // inside
        nAlignment = bLeftPage ? 1 : -1;
        break;
    case 4:   // outside
        nAlignment = bLeftPage ? -1 : 1;
        break;
    default:
        break;
    }
    // With a first page number of 5, the page at index 0 prints 5 and the one at index 2 prints 7.
    context.DrawPageNumber(this, bAtTop, bAtTop ? m_page.topMargin : m_page.bottomMargin, m_page.leftMargin,
                           m_page.rightMargin, nAlignment, DocumentInt(PROPERTY_FIRST_PAGE_NUMBER, 1) + m_nPageIndex);
}

void CLayoutPage::DrawHeadings(CPaintContext& context)
{
    const CScore* pScore = m_pPart != nullptr ? m_pPart->GetScore() : nullptr;
    if (pScore == nullptr)
        return;
    // The space doubles as a switch: a page with no title space draws no title, and the subtitle
    // below works alike.
    if (m_nTitleSpace != 0) {
        CString strTitle = pScore->GetTitle();
        // The part name is added only where it tells parts apart, as in "Sonata - Violin". A score
        // at hand implies a part, so m_pPart is not null here.
        if (pScore->GetPartCount() > 1 && !m_pPart->GetName().IsEmpty())
            strTitle += " - " + m_pPart->GetName();
        context.DrawPageTitle(m_pPart->GetParam(2) + m_nTitleSpace, strTitle);
    }
    // The composer stands below the title. With parameter 3 at 0 and spaces of 4572 and 3048, it
    // is placed at 7620.
    if (m_nSubtitleSpace != 0)
        context.DrawPageComposer(m_pPart->GetParam(3) + m_nSubtitleSpace + m_nTitleSpace, pScore->GetComposer());
}

// The frame is drawn even without a bitmap, so a page whose image is absent still appears.
void CLayoutPage::DrawImage(CPaintContext& context, CBitmap* pBitmap, const RECT* pClip)
{
    context.DrawPageFrame(this, TRUE);
    if (pBitmap != nullptr)
        context.DrawPageImage(this, pBitmap, pClip);
}

CString CLayoutPage::GetFormatText() const
{
    const IPropertiesOwner* pSettings = GetSettings();
    const int nUnits = pSettings != nullptr ? pSettings->GetVisibleIntOr(PROPERTY_PAGE_UNITS, 0) : 0;
    CString strText;
    // The divisors are made double, as whole-number division would drop the decimal that the
    // format prints.
    if (nUnits == 0)
        strText.Format("%.1lf x %.1lf in.", m_page.width / double(UNITS_PER_INCH),
                       m_page.height / double(UNITS_PER_INCH));
    else
        strText.Format("%.1lf x %.1lf mm", m_page.width / double(UNITS_PER_MM), m_page.height / double(UNITS_PER_MM));

    CString strPaper;
    switch (m_page.paperKind) {
    case PAPER_A4:
        strPaper = " (A4, ";
        break;
    case PAPER_LETTER:
        strPaper = " (Letter, ";
        break;
    case PAPER_LEGAL:
        strPaper = " (Legal, ";
        break;
    default:
        strPaper = " (";
        break;
    }
    if (m_page.orientation == ORIENTATION_LANDSCAPE)
        strPaper += LoadStringResource(IDS_LANDSCAPE) + ")";
    else if (m_page.orientation == ORIENTATION_PORTRAIT)
        strPaper += LoadStringResource(IDS_PORTRAIT) + ")";
    else
        strPaper += ")";
    // With neither a known paper nor an orientation only the empty brackets remain, and they are
    // dropped. An unknown paper in landscape still shows the orientation word in brackets.
    if (strPaper != " ()")
        strText += strPaper;
    return strText;
}

} // namespace tv
