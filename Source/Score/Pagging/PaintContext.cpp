/*
 * Keeps where pages and staff rows lie, converts between score positions and pixels, chooses
 * colours and holds the drawing state of a DC on stacks. ResetPages starts a layout, AddPage
 * places a page and AddStaffRow then stacks rows down it. Pages are kept in score units but the
 * heights of rows in pixels, so a change of m_dZoom needs the rows added again. The step and
 * position conversions measure from the current row, so SetCurrentStaff comes before them. Drawing
 * lies between BeginPaint and EndPaint, and what was pushed must be popped before EndPaint.
 */
#include "Score/Pagging/PaintContext.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Score/ChunkTextList.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Settings/PropertiesOwner.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace tv {

namespace {

// A step word has the step in its low 16 bits and the choice of staff in the bits above.
constexpr int kStepMask = 0xFFFF;
constexpr int kTopLineStep = 0x8008;
constexpr int kBottomLineStep = 0x8000;
constexpr COLORREF kShadowColor = 0x888888;
constexpr int kLyricTextKind = 1;

} // namespace

// Averages each 8-bit channel by itself, so no carry runs into the next one. Weights 1 and 2 for
// channels 0 and 255 give 510 / 3 = 170. The weights must not add up to 0.
COLORREF CPaintContext::MixColors(COLORREF a, int nWeightA, COLORREF b, int nWeightB)
{
    COLORREF result = 0;
    for (int nShift = 0; nShift < 32; nShift += 8) {
        const COLORREF ab = (a >> nShift) & 0xFF;
        const COLORREF bb = (b >> nShift) & 0xFF;
        result |= ((ab * nWeightA + bb * nWeightB) / (nWeightA + nWeightB)) << nShift;
    }
    return result;
}

CPaintContext::CPaintContext(CETextStyleMgr* pTextStyles) : m_pTextStyles(pTextStyles) {}

CPaintContext::~CPaintContext() = default;

// Reads the colours from the settings anew, so a changed setting shows from the next paint on.
// Without settings they are all 0, which is black.
void CPaintContext::BeginPaint(CDC* pDC, BOOL bMonochrome, BOOL bPrintOutput)
{
    m_pDC = pDC;
    m_bMonochrome = bMonochrome;
    m_bPrintOutput = bPrintOutput;
    const IPropertiesOwner* pSettings = GetSettings();
    m_crDefault = pSettings != nullptr ? pSettings->GetVisibleDword(PROPERTY_DEFAULT_COLOR) : 0;
    for (size_t i = 0; i < m_roleColors.size(); ++i)
        m_roleColors[i] = pSettings != nullptr ? pSettings->GetVisibleDword(ROLE_PROPERTIES[i]) : 0;
    // 60 score units wide, but at least one pixel, as a small zoom would cut it to 0.
    m_nLineWidth = std::max(1, static_cast<int>(m_dZoom * 60 / 100));
    DeleteFonts();
}

// The pops reach the DC through m_pDC without a test, so the stacks must be empty by now.
void CPaintContext::EndPaint()
{
    m_pDC = nullptr;
}

// FALSE means that the rhythm is not to be drawn. With note values switched off it still shows on
// screen for objects at full strength, in the hidden colour, which is why nFlags may gain
// COLOR_HIDDEN. Without settings the values count as switched on.
BOOL CPaintContext::GetTablatureRhythmFlags(int& nFlags) const
{
    const IPropertiesOwner* pSettings = GetSettings();
    if (pSettings == nullptr || pSettings->GetVisibleBoolOr(PROPERTY_PRINT_NOTE_VALUES, true))
        return TRUE;
    if (m_bPrintOutput || (nFlags & COLOR_FULL) == 0)
        return FALSE;
    nFlags |= COLOR_HIDDEN;
    return TRUE;
}

int CPaintContext::ToDevice(int n) const
{
    return static_cast<int>(n * m_dZoom / 100);
}

// Undoes ToDevice except for the fraction lost there: at zoom 50, 7 units become 3 pixels, and
// those come back as 6 units. A zoom of 0 gives 0 instead of a division by zero.
int CPaintContext::ToScore(int n) const
{
    return m_dZoom != 0 ? static_cast<int>(n * 100 / m_dZoom) : 0;
}

void CPaintContext::PushXOrigin()
{
    m_xOriginStack.push_back(m_nXOrigin);
}

// A pop without a matching push leaves the origin as it is.
void CPaintContext::PopXOrigin()
{
    if (m_xOriginStack.empty())
        return;
    m_nXOrigin = m_xOriginStack.back();
    m_xOriginStack.pop_back();
}

void CPaintContext::ResetPages(int nArrangement)
{
    // The two maps hold indexes into m_pages, so they have to be emptied together with it.
    m_pages.clear();
    m_rowByKey.clear();
    m_pageByKey.clear();
    m_nXOrigin = 0;
    m_nRunningY = 0;
    m_nNextPageX = m_nNextPageY = nArrangement == ARRANGE_PRINT ? 0 : FIRST_PAGE_ORIGIN;
    m_nArrangement = nArrangement;
    m_nExtentBottom = m_nExtentRight = 0;
    m_nRowMaxHeight = m_nRowPageCount = 0;
}

// Places the page at the point the previous call left, then works out the point for the next one.
// The running y starts below the top margin, the title and the composer, ready for the first
// AddStaffRow. All sizes are in score units.
void CPaintContext::AddPage(const CLayoutPage* pPage, int nWidth, int nHeight, int nLeftMargin, int nTopMargin,
                            int nRightMargin, int nBottomMargin, int nTitleHeight, int nComposerHeight, BOOL bEndsRow)
{
    m_nXOrigin = m_nNextPageX + nLeftMargin;
    m_nRunningY = m_nNextPageY + nTopMargin + nTitleHeight + nComposerHeight;
    const int n = GetPageCount();
    m_nCurrentPage = n;
    m_nCurrentRow = -1;
    // n is the index the record gets from the push_back below.
    m_pageByKey[pPage] = n;

    tagPaintPageRecord page;
    page.left = m_nNextPageX;
    page.top = m_nNextPageY;
    page.right = m_nNextPageX + nWidth;
    page.bottom = m_nNextPageY + nHeight;
    page.topMargin = nTopMargin;
    page.leftMargin = nLeftMargin;
    page.bottomMargin = nBottomMargin;
    page.rightMargin = nRightMargin;
    m_pages.push_back(std::move(page));

    m_nExtentBottom = std::max(m_nExtentBottom, m_nNextPageY + nHeight);
    m_nExtentRight = std::max(m_nExtentRight, m_nNextPageX + nWidth);
    m_nRowMaxHeight = std::max(m_nRowMaxHeight, nHeight);
    const int nPlaced = m_nRowPageCount++;
    const int nStep = 3 * m_nPageGap;
    switch (m_nArrangement) {
    case ARRANGE_VERTICAL:
    case ARRANGE_LONG:
        // Clearing the row height for every page makes the step just this page's height plus the
        // gap.
        m_nNextPageY += nStep + m_nRowMaxHeight;
        m_nRowMaxHeight = 0;
        break;
    case ARRANGE_FACING:
        // Two pages side by side, unless the page closes its pair.
        if (bEndsRow || nPlaced >= 1) {
            m_nNextPageX = FIRST_PAGE_ORIGIN;
            // m_nRowMaxHeight holds the taller page of the pair, so the next pair clears both.
            m_nNextPageY += nStep + m_nRowMaxHeight;
            m_nRowMaxHeight = m_nRowPageCount = 0;
        } else {
            m_nNextPageX += nStep + nWidth;
        }
        break;
    case ARRANGE_PRINT:
        // Each printed page starts at the same corner, so the page rectangles overlap in this
        // arrangement.
        m_nNextPageX = m_nNextPageY = 0;
        m_nRowMaxHeight = m_nRowPageCount = 0;
        break;
    default:
        m_nNextPageX += nStep + nWidth;
        break;
    }
}

// Adds the row to the current page, which is the one added last unless SetCurrentStaff or
// DrawPageFrame has chosen another since. Without a current page the row is dropped and stays
// unknown to SetCurrentStaff.
void CPaintContext::AddStaffRow(int nStaffNumber, const CLayoutStaffRow* pRow, int nXOffset, int nExtentAbove,
                                int nLineSpacing, int nExtentBelow, int nRowCount, BOOL bOption4, BOOL bOption8,
                                BOOL bFirst, BOOL bLast, BOOL bPartial, const std::vector<CStaffSpan>& spans,
                                int nTopStep, int nBottomStep)
{
    if (PageAt(m_nCurrentPage) == nullptr)
        return;
    tagPaintPageRecord& page = m_pages[static_cast<size_t>(m_nCurrentPage)];
    m_nCurrentRow = static_cast<int>(page.rows.size());
    m_rowByKey[pRow] = {m_nCurrentPage, m_nCurrentRow};

    m_nRunningY += nExtentAbove;
    tagStaffRowRecord row;
    row.xOrigin = nXOffset + m_nXOrigin;
    // Converted from the running sum in score units, so rounding errors do not add up down the
    // page.
    row.topY = ToDevice(m_nRunningY);
    // Two pixels at least keep half a space at one pixel or more, so that neighbouring steps never
    // fall on the same y.
    row.lineSpacing = std::max(2, ToDevice(nLineSpacing));
    row.lineSpacingExact = nLineSpacing * m_dZoom / 100;
    row.rowCount = nRowCount;
    row.extentAbove = ToDevice(nExtentAbove);
    row.extentBelow = ToDevice(nExtentBelow);
    row.staffNumber = nStaffNumber;
    row.partial = bPartial != FALSE;
    row.spans = spans;
    row.topStep = nTopStep;
    row.bottomStep = nBottomStep;
    row.flags = (bOption4 ? ROW_OPTION4 : 0) | (bOption8 ? ROW_OPTION8 : 0) | (bFirst ? ROW_FIRST : 0) |
                (bLast ? ROW_LAST : 0);
    page.rows.push_back(std::move(row));
    // Two steps make one line space: 8 steps at a spacing of 100 move the next row down by 400,
    // besides the extent below.
    m_nRunningY += nExtentBelow + (nTopStep - nBottomStep) * nLineSpacing / 2;
}

// Sizes text by the average of the row spacings that lie strictly between the smallest and the
// largest. Spacings 8, 10, 11 and 14 give 21 / 2 = 10; with just 8 and 14 nothing lies between and
// the smallest, 8, is taken. It needs the rows in place, so it runs after the last AddStaffRow.
void CPaintContext::ComputeTextSpacing()
{
    int nMin = INT_MAX;
    int nMax = -1;
    for (const tagPaintPageRecord& page : m_pages) {
        for (const tagStaffRowRecord& row : page.rows) {
            nMin = std::min(nMin, row.lineSpacing);
            nMax = std::max(nMax, row.lineSpacing);
        }
    }
    // Without rows there is nothing to size text by.
    if (nMax < 0) {
        m_nTextSpacing = 0;
        return;
    }
    long long nSum = 0;
    int nCount = 0;
    for (const tagPaintPageRecord& page : m_pages) {
        for (const tagStaffRowRecord& row : page.rows) {
            if (row.lineSpacing != nMin && row.lineSpacing != nMax) {
                nSum += row.lineSpacing;
                ++nCount;
            }
        }
    }
    m_nTextSpacing = nCount > 0 ? static_cast<int>(nSum / nCount) : nMin;
}

void CPaintContext::SetStaffSpans(const std::vector<CStaffSpan>& spans)
{
    if (GetCurrentRow() != nullptr)
        m_pages[static_cast<size_t>(m_nCurrentPage)].rows[static_cast<size_t>(m_nCurrentRow)].spans = spans;
}

// An unknown row changes nothing, so the earlier staff stays current. A caller that must know
// compares GetCurrentStaffKey with its row afterwards.
void CPaintContext::SetCurrentStaff(const CLayoutStaffRow* pRow)
{
    const auto it = m_rowByKey.find(pRow);
    if (it == m_rowByKey.end())
        return;
    m_nCurrentPage = it->second.first;
    m_nCurrentRow = it->second.second;
    m_pCurrentStaffKey = pRow;
}

// The height in pixels from top to bottom line: 8 steps at spacing 10 give 8 / 2 * 10 = 40. For an
// unknown row the answer is that of the staff still current.
int CPaintContext::SelectStaffGetHeight(const CLayoutStaffRow* pRow)
{
    SetCurrentStaff(pRow);
    const tagStaffRowRecord* pRecord = GetCurrentRow();
    return pRecord != nullptr ? (pRecord->topStep - pRecord->bottomStep) / 2 * pRecord->lineSpacing : 0;
}

POINT CPaintContext::SelectStaffGetTopLeft(const CLayoutStaffRow* pRow)
{
    SetCurrentStaff(pRow);
    const tagStaffRowRecord* pRecord = GetCurrentRow();
    if (pRecord == nullptr)
        return POINT{0, 0};
    // 10 pixels inside the page's left edge, at the top of the space kept above the staff.
    return POINT{GetPageRect(m_nCurrentPage).left + 10, pRecord->topY - pRecord->extentAbove};
}

void CPaintContext::UseStaffXOrigin()
{
    if (const tagStaffRowRecord* pRecord = GetCurrentRow())
        m_nXOrigin = pRecord->xOrigin;
}

const tagPaintPageRecord* CPaintContext::PageAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetPageCount() ? &m_pages[static_cast<size_t>(nIndex)] : nullptr;
}

const tagStaffRowRecord* CPaintContext::RowAt(int nPage, int nRow) const
{
    const tagPaintPageRecord* pPage = PageAt(nPage);
    if (pPage == nullptr || nRow < 0 || nRow >= static_cast<int>(pPage->rows.size()))
        return nullptr;
    return &pPage->rows[static_cast<size_t>(nRow)];
}

const tagStaffRowRecord* CPaintContext::GetCurrentRow() const
{
    return RowAt(m_nCurrentPage, m_nCurrentRow);
}

int CPaintContext::GetStaffTopY() const
{
    const tagStaffRowRecord* pRecord = GetCurrentRow();
    return pRecord != nullptr ? pRecord->topY : 0;
}

int CPaintContext::GetStaffLineSpacing() const
{
    const tagStaffRowRecord* pRecord = GetCurrentRow();
    return pRecord != nullptr ? pRecord->lineSpacing : 2;
}

int CPaintContext::GetItemLineSpacing(const CDisplayItem& item) const
{
    const int s = item.GetItemLineSpacing();
    // The staff's spacing is in pixels and is brought back to score units here, the unit of the
    // item's own spacing.
    return s > 0 ? s : static_cast<int>(GetStaffLineSpacing() * 100 / m_dZoom);
}

// Finds the row that the select bits name, counted from the current row on the current page. Bits
// that name no neighbour mean the current row. The offset is in pixels and is 0 unless a neighbour
// is missing.
const tagStaffRowRecord* CPaintContext::SelectRow(int nSelect, int* pOffset) const
{
    if (pOffset != nullptr)
        *pOffset = 0;
    const tagPaintPageRecord* pPage = PageAt(m_nCurrentPage);
    if (pPage == nullptr || pPage->rows.empty())
        return nullptr;
    int r = m_nCurrentRow;
    if (nSelect == STEP_NEXT_STAFF)
        ++r;
    else if (nSelect == STEP_PREVIOUS_STAFF)
        --r;
    const int nLast = static_cast<int>(pPage->rows.size()) - 1;
    int nOffset = 0;
    // A missing neighbour lies beyond the first or last row's extent.
    if (r < 0) {
        r = 0;
        nOffset = -pPage->rows.front().extentAbove;
    } else if (r > nLast) {
        r = nLast;
        nOffset = pPage->rows.back().extentBelow;
    }
    if (pOffset != nullptr)
        *pOffset = nOffset;
    return &pPage->rows[static_cast<size_t>(r)];
}

// Steps count upward and y downward, hence the subtraction from the top step. With topStep 0x8008,
// spacing 10 and topY 100, step 0x8004 lies at 4 * 10 / 2 + 100 = 120.
int CPaintContext::StepToY(int nStepWord) const
{
    int nOffset = 0;
    const tagStaffRowRecord* pRow = SelectRow(nStepWord & STEP_SELECT_MASK, &nOffset);
    if (pRow == nullptr)
        return 0;
    return (pRow->topStep - (nStepWord & kStepMask)) * pRow->lineSpacing / 2 + pRow->topY + nOffset;
}

// A position is a step word shifted up by 8 bits, with a low byte that raises it by up to half a
// space. At spacing 10 a low byte of 102 lifts by 5 * 102 / 255 = 2 pixels.
int CPaintContext::PositionToY(int nPosition) const
{
    // The unsigned shift keeps a set top bit from spreading into the select bits.
    const int nWord = static_cast<int>(static_cast<unsigned>(nPosition) >> 8);
    const tagStaffRowRecord* pRow = SelectRow(nWord & STEP_SELECT_MASK, nullptr);
    if (pRow == nullptr)
        return 0;
    // StepToY has added the edge offset of a clamped row already.
    return StepToY(nWord) - pRow->lineSpacing / 2 * (nPosition & 0xFF) / 255;
}

// Works like PositionToY but from the unrounded spacing, so the steps do not gather rounding
// errors. The lift of the low byte is still cut to whole pixels.
double CPaintContext::PositionToYExact(int nPosition) const
{
    const int nWord = static_cast<int>(static_cast<unsigned>(nPosition) >> 8);
    int nOffset = 0;
    const tagStaffRowRecord* pRow = SelectRow(nWord & STEP_SELECT_MASK, &nOffset);
    if (pRow == nullptr)
        return 0.0;
    const double dHalf = pRow->lineSpacingExact * 0.5;
    return (pRow->topStep - (nWord & kStepMask)) * dHalf + pRow->topY + nOffset -
           std::trunc(std::trunc(dHalf) * (nPosition & 0xFF) / 255);
}

WORD CPaintContext::YToStepOnRow(int y, const tagStaffRowRecord& row) const
{
    const double h = std::max(1.0, row.lineSpacing * 0.5);
    // The cast cuts toward zero, which falls one short above the top line, and the last term makes
    // up for it. With half a space of 5 and topY 100, y 90 gives -1.5, cut to -1, and the added 1
    // makes it two steps above the top.
    return static_cast<WORD>(row.topStep - static_cast<int>((y - row.topY) / h + 0.5) + (y < row.topY ? 1 : 0));
}

WORD CPaintContext::YToStep(int y, int nPage, int nRow) const
{
    const tagStaffRowRecord* pRow = RowAt(nPage, nRow);
    return pRow != nullptr ? YToStepOnRow(y, *pRow) : 0;
}

// Answers the step for y with the bits of the staff it belongs to, measured on that staff. 0 means
// that there is no current row. The staff above is tried first, so it wins where both neighbours
// would fit.
int CPaintContext::PositionToStaffStep(int y, BOOL bAllowCross, int nHint) const
{
    const tagStaffRowRecord* pCurrent = GetCurrentRow();
    if (pCurrent == nullptr)
        return 0;
    const int d = YToStepOnRow(y, *pCurrent);
    if (!bAllowCross)
        return d | STEP_CURRENT_STAFF;
    // A y between two staves of one part belongs to the upper staff above
    // its bottom line and to the lower one below its top line; the hint
    // keeps a drag on the staff it started on.
    const std::vector<tagStaffRowRecord>& rows = m_pages[static_cast<size_t>(m_nCurrentPage)].rows;
    const size_t r = static_cast<size_t>(m_nCurrentRow);
    // Crossing upward needs a row above on this page, no ROW_FIRST flag here and staff numbers
    // that follow on.
    if (r > 0 && (pCurrent->flags & ROW_FIRST) == 0 && pCurrent->staffNumber == rows[r - 1].staffNumber + 1) {
        const int g = YToStepOnRow(y, rows[r - 1]);
        // With the hint set, the upper staff keeps y until it comes down to this staff's top line;
        // without it, the upper staff gives y up at its own bottom line.
        if ((nHint == STEP_PREVIOUS_STAFF && d > kTopLineStep) || g > kBottomLineStep)
            return g | STEP_PREVIOUS_STAFF;
    }
    if (r + 1 < rows.size() && (pCurrent->flags & ROW_LAST) == 0 &&
        pCurrent->staffNumber + 1 == rows[r + 1].staffNumber) {
        const int g = YToStepOnRow(y, rows[r + 1]);
        if ((nHint == STEP_NEXT_STAFF && d < kBottomLineStep) || g < kTopLineStep)
            return g | STEP_NEXT_STAFF;
    }
    return d | STEP_CURRENT_STAFF;
}

// The reverse of PositionToY: takes the step for y and puts the remaining distance into the low
// byte. The hint comes as a position too, so its step word starts 8 bits up.
int CPaintContext::YToPosition(int y, BOOL bAllowCross, int nHintFlags) const
{
    const int d = PositionToStaffStep(y, bAllowCross, nHintFlags >> 8);
    const int e = StepToY(d);
    const int f = StepToY(d - 1);
    // On a page without rows both are 0, and going on would divide by zero.
    if (f == e)
        return d * 256;
    // With e 120, f 125 and y 118 this adds 2 * 256 / 5 = 102. A y below e gives a negative part
    // that borrows from the step: y 122 takes 102 off, leaving the step below with a low byte of
    // 154, which PositionToY turns back into 122.
    return d * 256 + (e - y) * 256 / (f - e);
}

// Snaps to whole lines for tablature, two steps apart. At spacing 10, a y 12 pixels below the top
// line gives 1.2 + 0.5, cut to 1, so topStep - 2. The added 1 puts a y above the top line past the
// top step, where a caller that allows no margin refuses it.
int CPaintContext::YToLineStep(int y) const
{
    const tagStaffRowRecord* pRow = GetCurrentRow();
    if (pRow == nullptr)
        return 0;
    const double h = std::max(1.0, static_cast<double>(pRow->lineSpacing));
    const int nStep = pRow->topStep - 2 * static_cast<int>((y - pRow->topY) / h + 0.5) + (y < pRow->topY ? 1 : 0);
    return static_cast<WORD>(nStep) | STEP_CURRENT_STAFF;
}

// Takes one text line's height as the unit: nEighths moves up from the position by eighths of it,
// nLines moves down by whole lines. A height of 40 with 2 eighths and 1 line ends 30 pixels below
// the position.
int CPaintContext::TextLineY(int nPosition, int nLines, int nEighths)
{
    const CChunkTextList line(std::u32string(), kLyricTextKind);
    const CTextDataDrawer drawer(m_pDC, &line, m_pTextStyles, m_dZoom, true);
    const int h = drawer.GetTotalHeight();
    return static_cast<int>(PositionToYExact(nPosition) - h * nEighths / 8 + h * nLines);
}

// The point is in score units, not pixels. Right and bottom edges do not belong to the page, and a
// point between pages gives -1.
int CPaintContext::FindPageAt(POINT point) const
{
    for (int i = 0; i < GetPageCount(); ++i) {
        const tagPaintPageRecord& page = m_pages[static_cast<size_t>(i)];
        if (point.x >= page.left && point.x < page.right && point.y >= page.top && point.y < page.bottom)
            return i;
    }
    return -1;
}

CPoint CPaintContext::GetPageOrigin(int nIndex) const
{
    const tagPaintPageRecord* pPage = PageAt(nIndex);
    return pPage != nullptr ? CPoint(pPage->left, pPage->top) : CPoint(0, 0);
}

CPoint CPaintContext::GetPageOriginDevice(int nIndex) const
{
    return PageOriginToDevice(nIndex);
}

CPoint CPaintContext::PageOriginToDevice(int nIndex) const
{
    const CPoint origin = GetPageOrigin(nIndex);
    return CPoint(ToDevice(origin.x), ToDevice(origin.y));
}

CRect CPaintContext::GetPageRect(int nIndex) const
{
    const tagPaintPageRecord* pPage = PageAt(nIndex);
    if (pPage == nullptr)
        return CRect(0, 0, 0, 0);
    return CRect(ToDevice(pPage->left), ToDevice(pPage->top), ToDevice(pPage->right), ToDevice(pPage->bottom));
}

// The page with its shadow, which reaches one pixel more than the gap to the right and below. An
// unknown page gives an empty rectangle without a shadow.
CRect CPaintContext::GetPageShadowRect(int nIndex) const
{
    CRect rect = GetPageRect(nIndex);
    if (PageAt(nIndex) == nullptr)
        return rect;
    rect.right += ToDevice(m_nPageGap) + 1;
    rect.bottom += ToDevice(m_nPageGap) + 1;
    return rect;
}

void CPaintContext::DrawPageFrame(const CLayoutPage* pPage, BOOL bImagePage)
{
    const auto it = m_pageByKey.find(pPage);
    if (it == m_pageByKey.end())
        return;
    // The page becomes current even without a DC to draw on.
    m_nCurrentPage = it->second;
    if (m_pDC == nullptr)
        return;
    const tagPaintPageRecord& page = m_pages[static_cast<size_t>(m_nCurrentPage)];
    const int l = ToDevice(page.left);
    // The size is converted apart from the corner, so equal pages come out equally wide wherever
    // they stand.
    const int r = l + ToDevice(page.right - page.left);
    const int t = ToDevice(page.top);
    const int b = t + ToDevice(page.bottom - page.top);
    PushPen(0, 0, PS_SOLID);
    PushBrush(bImagePage ? GetRoleColor(ROLE_IMAGE_PAGE) : GetColor(-1, COLOR_PAGE, 0));
    m_pDC->Rectangle(l, t, r, b);
    PopBrushes(1);
    PopPens(1);

    const int v = 1 + ToDevice(m_nPageGap);
    PushPen(kShadowColor, 0, PS_SOLID);
    PushBrush(kShadowColor);
    PushTextColor(kShadowColor);
    // Two strips, below and to the right, make up the shadow, so the page itself is not painted
    // over.
    m_pDC->Rectangle(l + v, b, r + v, b + v);
    m_pDC->Rectangle(r, t + v, r + v, b + v);
    PopTextColors(1);
    PopBrushes(1);
    PopPens(1);
}

// Tests the x direction alone. A span from 100 to 150 counts as 50 to 200, so parts that stick out
// past its ends are still drawn.
BOOL CPaintContext::IsSpanVisible(int x0, int x1, const RECT* pClip) const
{
    if (pClip == nullptr)
        return TRUE;
    // The span counts as widened by its own width on both sides.
    const int a = ToDeviceX(x0);
    const int b = ToDeviceX(x1);
    const int w = std::abs(b - a);
    return !(a - w > pClip->right || b + w < pClip->left);
}

namespace {

// Rectangles that just touch count as meeting, after the slack has been added on all sides.
BOOL RectMeetsClip(const RECT& rect, const RECT& clip, int nSlackX, int nSlackY)
{
    return rect.left - nSlackX <= clip.right && rect.right + nSlackX >= clip.left && rect.top - nSlackY <= clip.bottom
           && rect.bottom + nSlackY >= clip.top;
}

} // namespace

// An unknown page or a missing clip counts as visible, so in doubt the page is drawn rather than
// left out.
BOOL CPaintContext::IsPageInClip(const CLayoutPage* pPage, const RECT* pClip) const
{
    const auto it = m_pageByKey.find(pPage);
    if (pClip == nullptr || it == m_pageByKey.end())
        return TRUE;
    return RectMeetsClip(GetPageShadowRect(it->second), *pClip, CLIP_SLACK, CLIP_SLACK);
}

// Tests the band from the top of pFirst to the bottom of pLast, across the full width of the page
// of pFirst.
BOOL CPaintContext::IsRowBandInClip(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast,
                                    const RECT* pClip) const
{
    const auto first = m_rowByKey.find(pFirst);
    const auto last = m_rowByKey.find(pLast);
    if (pClip == nullptr || first == m_rowByKey.end() || last == m_rowByKey.end())
        return TRUE;
    const tagStaffRowRecord* pTop = RowAt(first->second.first, first->second.second);
    const tagStaffRowRecord* pBottom = RowAt(last->second.first, last->second.second);
    const tagPaintPageRecord* pPage = PageAt(first->second.first);
    if (pTop == nullptr || pBottom == nullptr || pPage == nullptr)
        return TRUE;
    const int nStaffHeight = (pBottom->topStep - pBottom->bottomStep) * pBottom->lineSpacing / 2;
    const RECT band{ToDevice(pPage->left), pTop->topY - pTop->extentAbove, ToDevice(pPage->right),
                    pBottom->topY + nStaffHeight + pBottom->extentBelow};
    // The band's own height is added to the vertical slack, so a row is drawn even when its clip
    // lies up to a band height away.
    return RectMeetsClip(band, *pClip, CLIP_SLACK, CLIP_SLACK + std::abs(band.bottom - band.top));
}

// Joins the spans into one region, so gaps between them stay clipped. The region counts from the
// DC's own corner, not from the viewport origin, which is why origin.x is added.
void CPaintContext::ClipToStaffSpans(const std::vector<CStaffSpan>& spans)
{
    if (m_pDC == nullptr)
        return;
    const CPoint origin = m_pDC->GetViewportOrg();
    const tagStaffRowRecord* pRow = GetCurrentRow();
    const int nBottom = (pRow != nullptr ? (pRow->topStep - pRow->bottomStep) / 2 * pRow->lineSpacing + pRow->topY : 0) +
                        std::max(1, static_cast<int>(m_dZoom * 91 / 100));
    // No spans leave an empty clip: nothing draws until ClearClip.
    CRgn clip;
    clip.CreateRectRgn(0, 0, 0, 0);
    bool bFirst = true;
    for (const CStaffSpan& span : spans) {
        CRgn rect;
        rect.CreateRectRgn(ToDeviceX(span.nStart) + origin.x, 0, ToDeviceX(span.nEnd) + origin.x, nBottom);
        if (bFirst) {
            // The first span replaces the empty start region, and the later ones are joined to it.
            clip.CopyRgn(&rect);
            bFirst = false;
            continue;
        }
        CRgn joined;
        joined.CombineRgn(&clip, &rect, RGN_OR);
        clip.CopyRgn(&joined);
    }
    m_pDC->SelectClipRgn(&clip);
}

void CPaintContext::ClipToDeviceRect(int nLeft, int nTop, int nRight, int nBottom)
{
    if (m_pDC == nullptr)
        return;
    const CPoint origin = m_pDC->GetViewportOrg();
    CRgn clip;
    clip.CreateRectRgn(nLeft + origin.x, nTop + origin.y, nRight + origin.x, nBottom + origin.y);
    m_pDC->SelectClipRgn(&clip);
}

void CPaintContext::ClearClip()
{
    if (m_pDC != nullptr)
        m_pDC->SelectClipRgn(nullptr);
}

COLORREF CPaintContext::GetRoleColor(int nRole) const
{
    return nRole >= 0 && nRole < ROLE_COUNT ? m_roleColors[static_cast<size_t>(nRole)] : 0;
}

// The tests run in order of rank, so a selected hidden object shows the selection colour. crGiven
// counts only with COLOR_GIVEN and no flag of higher rank, and COLOR_BLACK beats everything,
// fading included.
COLORREF CPaintContext::GetColor(int nVoice, int nFlags, COLORREF crGiven) const
{
    if ((nFlags & COLOR_BLACK) != 0)
        return 0;
    // Voices outside 0 to 3, such as the -1 for a page, use the colours without a voice.
    const bool bVoice = nVoice >= 0 && nVoice <= 3 && m_bColourByVoice;
    COLORREF c = 0;
    if ((nFlags & COLOR_PAGE) != 0)
        c = GetRoleColor(ROLE_PAGE);
    else if ((nFlags & COLOR_EVENT_HIGHLIGHTED) != 0)
        c = GetRoleColor(ROLE_EVENT_HIGHLIGHTED);
    else if ((nFlags & COLOR_HIGHLIGHTED) != 0)
        c = GetRoleColor(ROLE_HIGHLIGHTED);
    else if ((nFlags & COLOR_SELECTED) != 0)
        c = GetRoleColor(ROLE_SELECTED);
    else if ((nFlags & COLOR_SLUR) != 0)
        c = GetRoleColor(ROLE_SLUR);
    else if ((nFlags & COLOR_HIDDEN) != 0)
        c = bVoice ? GetRoleColor(ROLE_HIDDEN_VOICE + nVoice) : GetRoleColor(ROLE_HIDDEN);
    else if ((nFlags & COLOR_GIVEN) != 0)
        c = crGiven;
    else
        c = bVoice ? GetRoleColor(nVoice) : m_crDefault;
    // Objects drawn without full strength fade toward the page.
    if ((nFlags & (COLOR_PAGE | COLOR_FULL | COLOR_HIGHLIGHTED | COLOR_SELECTED)) != 0)
        return c;
    // One part colour to two parts page: black on a white page becomes 0xAAAAAA.
    return MixColors(c, 1, GetRoleColor(ROLE_PAGE), 2);
}

// Puts one entry on each of the pen, brush and text colour stacks, which PopColors(1) takes off
// again.
void CPaintContext::PushColor(int nFlags, int nVoice, COLORREF crGiven)
{
    const COLORREF c = GetColor(nVoice, nFlags, crGiven);
    PushPen(c, 0, PS_SOLID);
    PushBrush(c);
    PushTextColor(c);
}

void CPaintContext::PushColorValue(COLORREF crColor)
{
    PushPen(crColor, 0, PS_SOLID);
    PushBrush(crColor);
    PushTextColor(crColor);
}

// Without a DC nothing is stacked, so push and pop must see the same DC for the counts to match.
// The same holds for the other pushes.
void CPaintContext::PushPen(COLORREF crColor, int nWidth, int nStyle)
{
    if (m_pDC == nullptr)
        return;
    auto pPen = std::make_unique<CPen>(nStyle, nWidth, crColor);
    CPen* pPrevious = m_pDC->SelectPen(pPen.get());
    // The stack owns the new pen for as long as it is selected, and remembers the one before for
    // the pop.
    m_penStack.push_back({pPrevious, std::move(pPen)});
}

void CPaintContext::PushBrush(COLORREF crColor)
{
    if (m_pDC == nullptr)
        return;
    auto pBrush = std::make_unique<CBrush>(crColor);
    CBrush* pPrevious = m_pDC->SelectBrush(pBrush.get());
    m_brushStack.push_back({pPrevious, std::move(pBrush)});
}

void CPaintContext::PushTextColor(COLORREF crColor)
{
    if (m_pDC != nullptr)
        m_textColorStack.push_back(m_pDC->SetTextColor(crColor));
}

void CPaintContext::PushDrawMode(int nMode)
{
    // SetROP2 answers the mode that was set before, which is what the pop puts back.
    if (m_pDC != nullptr)
        m_drawModeStack.push_back(m_pDC->SetROP2(nMode));
}

void CPaintContext::PopColors(int n)
{
    PopTextColors(n);
    PopBrushes(n);
    PopPens(n);
}

void CPaintContext::PopTextColors(int n)
{
    PopEach(m_textColorStack, n, [this](COLORREF cr) { m_pDC->SetTextColor(cr); });
}

void CPaintContext::PopBrushes(int n)
{
    PopEach(m_brushStack, n, [this](const Pushed<CBrush>& pushed) { m_pDC->SelectBrush(pushed.pPrevious); });
}

// Selects the earlier pen again, so the DC does not keep one that the stack has let go.
void CPaintContext::PopPens(int n)
{
    PopEach(m_penStack, n, [this](const Pushed<CPen>& pushed) { m_pDC->SelectPen(pushed.pPrevious); });
}

void CPaintContext::PopDrawModes(int n)
{
    PopEach(m_drawModeStack, n, [this](int nMode) { m_pDC->SetROP2(nMode); });
}

} // namespace tv
