/*
 * Draws and hit-tests the items of a bar, turning layout units into pixels with separate scales
 * across and down. A CMidiMeasureRect owns its items; AddRect ties each to the bar and registers
 * it with its event, and the item's destructor undoes that. Drawing shifts the viewport to the
 * bar, so items paint in bar-relative pixels, while hit tests add the bar's origin themselves.
 * Linked pieces share their highlight count changes and their joined bounds, but each paints
 * itself.
 */
#include "MIDI/Editor/MidiRect.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiTrackEvent.h"
#include "Score/Pagging/ScoreFonts.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The music font's sign for a bar that repeats the one before.
constexpr char MIDI_REPEAT_LAST_GLYPH = static_cast<char>(0x8B);
// The sign's staff spacing is this part of the bar's height.
constexpr int MIDI_REPEAT_LAST_SPACINGS = 16;
constexpr double MIDI_REPEAT_LAST_ZOOM = 100.0;

// Truncates toward zero: 7 at a scale of 0.5 gives 3. Drawing and hit-testing both go through
// here, so they round alike.
int ScaleMidiCoordinate(int nValue, double dScale)
{
    return static_cast<int>(nValue * dScale);
}

} // namespace

CMidiRect::CMidiRect(CMidiTrackEvent* pObject) : m_pObject(pObject) {}

// Unhooks the neighbours so that no piece points to a deleted one. The event is asked which item
// it holds for this view and loses its entry only if it is this item, so an entry for another
// piece survives. Both the event and the bar are dereferenced here and must still exist.
CMidiRect::~CMidiRect()
{
    if (m_pRight != nullptr)
        m_pRight->m_pLeft = nullptr;
    if (m_pLeft != nullptr)
        m_pLeft->m_pRight = nullptr;
    if (m_pObject != nullptr && m_pOwner != nullptr && m_pObject->FindItemRect(m_pOwner->GetView()) == this)
        m_pObject->RemoveItemRect(m_pOwner->GetView());
}

// Chains are built pair by pair: A linked to B and then B to C gives a list that GetBounds and
// AddHighlight can walk from any of the three in both directions.
void CMidiRect::LinkRightPiece(CMidiRect* pRight)
{
    m_pRight = pRight;
    if (pRight != nullptr)
        pRight->m_pLeft = this;
}

// Scales each edge rather than origin and width, so items that share a tick also share a pixel. At
// 0.3, items 10 to 15 and 15 to 20 become 3 to 4 and 4 to 6, meeting at 4.
CRect CMidiRect::ScaledRect(double dScaleX, double dScaleY) const
{
    return CRect(ScaleMidiCoordinate(left, dScaleX), ScaleMidiCoordinate(top, dScaleY),
                 ScaleMidiCoordinate(right, dScaleX), ScaleMidiCoordinate(bottom, dScaleY));
}

COLORREF CMidiRect::FillColor() const
{
    const bool bSelected = m_pObject != nullptr && m_pObject->IsSelected();
    return m_nHighlight > 0 || bSelected ? m_crHighlight : m_crNormal;
}

BOOL CMidiRect::IsObjectMarked() const
{
    return m_pObject != nullptr && m_pObject->IsMarked();
}

// The bar's origin is scaled on its own and added to the scaled item, as Draw does through the
// viewport. Scaling the sum could differ by a pixel: 5 and 5 at 0.5 give 2 + 2 = 4, not 5.
CPoint CMidiRect::OwnerOrigin(double dScaleX, double dScaleY) const
{
    if (m_pOwner == nullptr)
        return CPoint(0, 0);
    return CPoint(ScaleMidiCoordinate(m_pOwner->left, dScaleX), ScaleMidiCoordinate(m_pOwner->top, dScaleY));
}

// Expects the viewport origin to be at the bar already, as CMidiMeasureRect::Draw arranges. The
// last piece gives up one pixel on the right, which separates it from a following note, while
// inner pieces keep full width and join up.
void CMidiRect::Draw(CDC* pDC, double dScaleX, double dScaleY, int nOutline)
{
    CRect r = ScaledRect(dScaleX, dScaleY);
    if (m_pRight == nullptr)
        --r.right;
    pDC->FillSolidRect(&r, FillColor());
    const BOOL bMarked = IsObjectMarked();
    if (!bMarked && nOutline == 0)
        return;
    // Only a marked item brings its own pen. One outlined through nOutline alone uses the pen
    // already selected, which is the white one from CMidiMeasureRect::Draw.
    CPen pen;
    CPen* pOldPen = nullptr;
    if (bMarked) {
        pen.CreatePen(PS_SOLID, OUTLINE_WIDTH, m_crOutline);
        pOldPen = pDC->SelectPen(&pen);
    }
    // Traces top, right, bottom, left. Where a right piece joins, MoveTo skips to the lower corner
    // without drawing, so the bottom line still starts in the right place.
    pDC->MoveTo(r.left, r.top);
    pDC->LineTo(r.right, r.top);
    if (m_pRight == nullptr)
        pDC->LineTo(r.right, r.bottom);
    else
        pDC->MoveTo(r.right, r.bottom);
    pDC->LineTo(r.left, r.bottom);
    if (m_pLeft == nullptr)
        pDC->LineTo(r.left, r.top);
    // The old pen goes back before the local one is destroyed, since a pen must not be deleted
    // while selected into a device context.
    if (pOldPen != nullptr)
        pDC->SelectPen(pOldPen);
}

// Works in unscaled layout units. Each piece is shifted by its own bar, because linked pieces can
// lie in different bars. With bars at 0 and 1920, pieces 1440 to 1920 and 0 to 480 join into 1440
// to 2400.
CRect CMidiRect::GetBounds() const
{
    auto absolute = [](const CMidiRect* pItem) {
        CRect rect(*pItem);
        if (pItem->m_pOwner != nullptr)
            rect.OffsetRect(pItem->m_pOwner->left, pItem->m_pOwner->top);
        return rect;
    };
    CRect bounds = absolute(this);
    for (const CMidiRect* pItem = m_pLeft; pItem != nullptr; pItem = pItem->m_pLeft)
        bounds.UnionRect(bounds, absolute(pItem));
    for (const CMidiRect* pItem = m_pRight; pItem != nullptr; pItem = pItem->m_pRight)
        bounds.UnionRect(bounds, absolute(pItem));
    return bounds;
}

// A count rather than a flag, so overlapping requests can end in any order: on, on, off leaves 1
// and the note stays highlighted. An extra off stops at 0.
void CMidiRect::AddHighlight(BOOL bOn)
{
    auto add = [bOn](CMidiRect* pItem) { pItem->m_nHighlight = bOn ? pItem->m_nHighlight + 1 : std::max(0, pItem->m_nHighlight - 1); };
    add(this);
    for (CMidiRect* pItem = m_pLeft; pItem != nullptr; pItem = pItem->m_pLeft)
        add(pItem);
    for (CMidiRect* pItem = m_pRight; pItem != nullptr; pItem = pItem->m_pRight)
        add(pItem);
}

// The triangle is centred on the item's left edge and is as wide as it is high; the item's right
// edge plays no part.
CRect CMidiRect::GetTriangleBounds(double dScaleX, double dScaleY) const
{
    const int c = ScaleMidiCoordinate(left, dScaleX);
    const int h = ScaleMidiCoordinate(bottom - top, dScaleY) / 2;
    CRect box(c - h, ScaleMidiCoordinate(top, dScaleY), c + h, ScaleMidiCoordinate(bottom, dScaleY));
    box.OffsetRect(OwnerOrigin(dScaleX, dScaleY));
    return box;
}

// The allowed depth shrinks by two pixels for each pixel away from the centre, matching a triangle
// half as wide on each side as it is high. With left 100, top 10 and bottom 30 at scale 1 and the
// bar at 0, x = 100 reaches down to y = 30, but x = 95 only to 30 - 2 * 5 = 20.
BOOL CMidiRect::HitTriangle(int x, int y, double dScaleX, double dScaleY) const
{
    const CPoint origin = OwnerOrigin(dScaleX, dScaleY);
    x -= origin.x;
    y -= origin.y;
    const int c = ScaleMidiCoordinate(left, dScaleX);
    const int h = ScaleMidiCoordinate(bottom - top, dScaleY) / 2;
    return c - h <= x && x <= c + h && y >= ScaleMidiCoordinate(top, dScaleY)
           && y <= ScaleMidiCoordinate(bottom, dScaleY) - 2 * std::abs(c - x);
}

// Like the base Draw, it paints relative to the bar. Polygon also strokes the border: with the
// outline pen for a marked event, otherwise with whatever pen the bar has selected. Brush and pen
// are deselected before the locals go.
void CMidiPChRect::Draw(CDC* pDC, double dScaleX, double dScaleY, int /*nOutline*/)
{
    const int c = ScaleMidiCoordinate(left, dScaleX);
    const int t = ScaleMidiCoordinate(top, dScaleY);
    const int b = ScaleMidiCoordinate(bottom, dScaleY);
    const int h = (b - t) / 2;
    const POINT corners[3] = {{c - h, t}, {c, b}, {c + h, t}};
    CBrush brush(FillColor());
    CBrush* pOldBrush = pDC->SelectBrush(&brush);
    CPen pen;
    CPen* pOldPen = nullptr;
    if (IsObjectMarked()) {
        pen.CreatePen(PS_SOLID, OUTLINE_WIDTH, m_crOutline);
        pOldPen = pDC->SelectPen(&pen);
    }
    pDC->Polygon(corners, 3);
    if (pOldPen != nullptr)
        pDC->SelectPen(pOldPen);
    pDC->SelectBrush(pOldBrush);
}

CMidiMeasureRect::CMidiMeasureRect(CMidiMeasure* pMeasure, CMidiView* pView) : m_pMeasure(pMeasure), m_pView(pView) {}

// Clearing in the body means the items go while the bar is still whole, as their destructors ask
// it for the view.
CMidiMeasureRect::~CMidiMeasureRect()
{
    Clear();
}

// pItem must not be null. The owner is set first because the item's destructor finds the view
// through it, and registration uses get() before the move empties the pointer.
void CMidiMeasureRect::AddRect(std::unique_ptr<CMidiRect> pItem)
{
    pItem->SetOwner(this);
    if (CMidiTrackEvent* pObject = pItem->GetObject())
        pObject->AddItemRect(m_pView, pItem.get());
    m_items.push_back(std::move(pItem));
}

void CMidiMeasureRect::Clear()
{
    // Each item unregisters itself as it goes.
    m_items.clear();
}

// The point and the scaled edges are in content pixels, with the bar's origin added to each item.
// As edges count as inside, a point on the border of two adjoining items goes to the one added
// earlier.
CMidiRect* CMidiMeasureRect::HitTest(int x, int y, double dScaleX, double dScaleY) const
{
    const int nLeft = ScaleMidiCoordinate(left, dScaleX);
    const int nTop = ScaleMidiCoordinate(top, dScaleY);
    for (const auto& pItem : m_items) {
        const int l = nLeft + ScaleMidiCoordinate(pItem->left, dScaleX);
        const int t = nTop + ScaleMidiCoordinate(pItem->top, dScaleY);
        const int r = nLeft + ScaleMidiCoordinate(pItem->right, dScaleX);
        const int b = nTop + ScaleMidiCoordinate(pItem->bottom, dScaleY);
        if (l <= x && x <= r && t <= y && y <= b)
            return pItem.get();
    }
    return nullptr;
}

// The white pen stays selected for all items and serves those that do not select their own.
void CMidiMeasureRect::Draw(CDC* pDC, double dScaleX, double dScaleY)
{
    CPen whitePen(PS_SOLID, 0, 0xFFFFFF);
    CPen* pOldPen = pDC->SelectPen(&whitePen);
    const CRect scaled(ScaleMidiCoordinate(left, dScaleX), ScaleMidiCoordinate(top, dScaleY),
                       ScaleMidiCoordinate(right, dScaleX), ScaleMidiCoordinate(bottom, dScaleY));
    if (m_pMeasure != nullptr && m_pMeasure->IsRepeatLast()) {
        CFont* pOldFont = pDC->GetCurrentFont();
        CScoreFonts fonts;
        // Integer division: a bar 80 pixels high gives a spacing of 5. This branch uses absolute
        // pixels, since the viewport is not shifted here. The previous font is selected again
        // before the local fonts object goes out of scope.
        const int nSpacing = scaled.Height() / MIDI_REPEAT_LAST_SPACINGS;
        fonts.Prepare(pDC, nSpacing, nSpacing, MIDI_REPEAT_LAST_ZOOM);
        fonts.SelectFont(CScoreFonts::SLOT_MUSIC);
        pDC->SetTextAlign(TA_CENTER | TA_BASELINE);
        pDC->TextOut(scaled.CenterPoint().x, scaled.CenterPoint().y, &MIDI_REPEAT_LAST_GLYPH, 1);
        pDC->SelectFont(pOldFont);
    } else {
        // OffsetViewportOrg returns the previous origin, and restoring exactly that keeps the
        // shift of one bar from adding to the next.
        const CPoint oldOrigin = pDC->OffsetViewportOrg(scaled.left, scaled.top);
        for (const auto& pItem : m_items)
            pItem->Draw(pDC, dScaleX, dScaleY, m_nOutline);
        pDC->SetViewportOrg(oldOrigin.x, oldOrigin.y);
    }
    pDC->SelectPen(pOldPen);
}

} // namespace tv
