// The editing overlays of the paint context: the current line's highlight,
// bands and markers, the shape handles and their links, the tempo and
// velocity overlays and the rubber band.

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/String.h"
#include "Score/Layout/ChunkHandle.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Pagging/PaintContext.h"

#include <algorithm>

namespace tv {

namespace {

// The highlight and the bands stop this far inside the page's edges.
constexpr int kOverlayPageInset = 10;
constexpr COLORREF kHandleOutlineColor = 0x555555;
// A COLORREF keeps red in its low byte, so 0x0080FF is orange and not blue.
constexpr COLORREF kTempoCurveColor = 0x0080FF;
constexpr COLORREF kVelocityBarColor = 0x00AA00;
// This width goes to the pen without ToDevice, so overlay lines stay equally thick at every zoom.
constexpr int kOverlayPenWidth = 3;

} // namespace

// The key is looked up before anything is switched, so an unknown row returns null and leaves the
// current staff as it was. On success the row stays current, and the callers rely on that when
// they read m_nCurrentPage and m_nCurrentRow.
const tagStaffRowRecord* CPaintContext::MakeRowCurrent(const CLayoutStaffRow* pRow)
{
    if (m_rowByKey.count(pRow) == 0)
        return nullptr;
    SetCurrentStaff(pRow);
    return GetCurrentRow();
}

RECT CPaintContext::GetStaffSlotRect(int x, int y) const
{
    const tagStaffRowRecord* pRow = GetCurrentRow();
    const tagPaintPageRecord* pPage = PageAt(m_nCurrentPage);
    if (pRow == nullptr || pPage == nullptr)
        return RECT{0, 0, 0, 0};
    const int yCentre = pRow->topY + ToDevice(y);
    // The slot reaches one staff space beyond half the staff's height each way: height 40 and
    // spacing 10 give 30 up and 30 down from yCentre.
    const int nHalf = StaffHeight(*pRow) / 2 + pRow->lineSpacing;
    // The slot runs to the right margin, but an x beyond the margin gives an empty width instead
    // of a negative one.
    const int nRight = std::max(ToDeviceX(x), ToDevice(pPage->right - pPage->rightMargin));
    return RECT{ToDeviceX(x), yCentre - nHalf, nRight, yCentre + nHalf};
}

// The squares and the dotted links both get their places here, so a link ends exactly at the
// middle of its handles.
POINT CPaintContext::HandlePoint(const CChunkHandle& handle) const
{
    return POINT{ToDeviceX(handle.GetXOffset()), PositionToY(handle.GetYValue())};
}

// The pen is pushed and popped within the call, so callers need not restore anything.
void CPaintContext::DrawPenLine(COLORREF crColor, int nWidth, int nStyle, POINT from, POINT to)
{
    if (m_pDC == nullptr)
        return;
    PushPen(crColor, nWidth, nStyle);
    m_pDC->MoveTo(from.x, from.y);
    m_pDC->LineTo(to.x, to.y);
    PopPens(1);
}

void CPaintContext::DrawLineStaffBands(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast)
{
    if (MakeRowCurrent(pFirst) == nullptr)
        return;
    // Page and row must be copied now, because making pLast current overwrites both members.
    const int nPage = m_nCurrentPage;
    const int nFirstRow = m_nCurrentRow;
    const int nLeft = GetPageRect(nPage).left + kOverlayPageInset;
    if (MakeRowCurrent(pLast) == nullptr || m_pDC == nullptr)
        return;
    const int nRight = GetPageRect(m_nCurrentPage).right - kOverlayPageInset;
    // Rows on a later page than the first row's have no bars.
    const std::vector<tagStaffRowRecord>& rows = m_pages[static_cast<size_t>(nPage)].rows;
    // If the last row is on another page, the loop runs to the end of the first row's page
    // instead.
    const int nLastRow = m_nCurrentPage == nPage ? m_nCurrentRow : static_cast<int>(rows.size()) - 1;
    PushColor(COLOR_HIGHLIGHTED, 0, 0);
    for (int r = nFirstRow; r <= nLastRow; ++r) {
        const tagStaffRowRecord& row = rows[static_cast<size_t>(r)];
        // Every row gets two bars, each two units thick, at the outer limits of its extents and
        // not at its staff lines.
        for (const int y : {row.topY + StaffHeight(row) + row.extentBelow, row.topY - row.extentAbove})
            m_pDC->Rectangle(nLeft, y - 1, nRight, y + 1);
    }
    PopColors(1);
}

void CPaintContext::DrawLineHighlight(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast)
{
    const tagStaffRowRecord* pTop = MakeRowCurrent(pFirst);
    if (pTop == nullptr)
        return;
    const int nLeft = GetPageRect(m_nCurrentPage).left + kOverlayPageInset;
    // The top comes from the first row and is stored before the last row becomes current. Between
    // them one rectangle covers all the rows, with whatever reaches out above the first and below
    // the last.
    const int nTop = pTop->topY - pTop->extentAbove;
    const tagStaffRowRecord* pBottom = MakeRowCurrent(pLast);
    if (pBottom == nullptr || m_pDC == nullptr)
        return;
    const int nRight = GetPageRect(m_nCurrentPage).right - kOverlayPageInset;
    // Seven eighths of the way from the ink to the page.
    PushColorValue(MixColors(GetRoleColor(ROLE_PAGE), 7, m_crDefault, 1));
    m_pDC->Rectangle(nLeft, nTop, nRight, pBottom->topY + StaffHeight(*pBottom) + pBottom->extentBelow);
    PopColors(1);
}

RECT CPaintContext::DrawLineMarker(int x, int nYOffset)
{
    if (m_pDC == nullptr)
        return RECT{0, 0, 0, 0};
    // The sizes are fixed device units, so the marker does not grow with the zoom. For a = 100 and
    // e = 50 the tip is at (97, 50), pointing right, and the returned bounds are 90, 43, 97, 57.
    const int a = ToDeviceX(x);
    const int e = GetStaffTopY() + ToDevice(nYOffset);
    PushBrush(GetColor(-1, COLOR_HIGHLIGHTED, 0));
    PushPen(GetColor(-1, COLOR_FULL, 0), 0, PS_SOLID);
    const POINT triangle[3] = {{a - 10, e - 7}, {a - 3, e}, {a - 10, e + 7}};
    m_pDC->Polygon(triangle, 3);
    PopPens(1);
    PopBrushes(1);
    return RECT{a - 10, e - 7, a - 3, e + 7};
}

void CPaintContext::DrawShapeHandle(CChunkHandle& handle)
{
    const POINT point = HandlePoint(handle);
    // The position is stored before the test for a device context, so the handle knows its place
    // even when nothing is drawn.
    handle.SetDevicePosition(point);
    if (m_pDC == nullptr)
        return;
    PushPen(kHandleOutlineColor, 0, PS_SOLID);
    PushBrush(GetColor(-1, COLOR_HIGHLIGHTED, 0));
    // The right and bottom edges are exclusive, so the square is five units wide with the point in
    // its middle.
    m_pDC->Rectangle(point.x - 2, point.y - 2, point.x + 3, point.y + 3);
    PopBrushes(1);
    PopPens(1);
}

void CPaintContext::DrawShapeHandleLink(CChunkHandle& handle)
{
    // A partner index that names a freed record gives no partner.
    if (const CChunkHandle* pPartner = handle.GetPartner())
        DrawPenLine(GetColor(-1, COLOR_HIGHLIGHTED, 0), 0, PS_DOT, HandlePoint(handle), HandlePoint(*pPartner));
}

// A tempo holds between two changes, so each call draws one level piece from x1 to x2.
void CPaintContext::DrawTempoCurveStep(int x1, int x2, int nPosition)
{
    const int y = PositionToY(nPosition);
    DrawPenLine(kTempoCurveColor, kOverlayPenWidth, PS_SOLID, POINT{ToDeviceX(x1), y}, POINT{ToDeviceX(x2), y});
}

void CPaintContext::DrawOverlayRule(int x, int nPosition1, int nPosition2, DWORD dwColor)
{
    const int xDevice = ToDeviceX(x);
    DrawPenLine(dwColor, kOverlayPenWidth, PS_SOLID, POINT{xDevice, PositionToY(nPosition1)},
                POINT{xDevice, PositionToY(nPosition2)});
}

void CPaintContext::DrawOverlayLabel(int x, int nPosition, const CString& strText)
{
    // The label borrows the measure number slot, whose size depends on the staff and so has to be
    // prepared first.
    PrepareStaffFonts();
    DrawTextCentered(ToDeviceX(x), PositionToY(nPosition), SLOT_MEASURE_NUMBERS, strText.GetString());
}

// The foot is fixed at LEVEL_LOW, so the bars of a row stand on a common base and differ only at
// the top.
void CPaintContext::DrawVelocityBar(int x, int nPosition)
{
    // x is a score x on the current row, where the row puts its events.
    DrawOverlayRule(x, nPosition, CLayoutStaffRow::LEVEL_LOW, kVelocityBarColor);
}

void CPaintContext::DrawRubberBand(const RECT* pRect)
{
    if (m_pDC == nullptr || pRect == nullptr)
        return;
    // Dragging up or to the left gives a rectangle with its edges swapped: left 80 and right 20
    // become 20 and 80. This is done on a copy, so the caller's own start and end points stay as
    // they are.
    CRect rect(*pRect);
    rect.NormalizeRect();
    m_pDC->DrawSelectionRect(&rect);
}

} // namespace tv
