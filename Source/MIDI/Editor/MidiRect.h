#pragma once
// The geometry the lane views draw and hit-test. After each layout a lane
// view holds, per row, one bar rectangle (CMidiMeasureRect) per bar and
// repeat, absolute in ticks across and row units down; each owns the item
// rectangles (CMidiRect and kinds) of the events it shows, relative to the
// bar. Pieces of a note that crosses bar lines are linked items. Every
// event keeps, per view, which item shows it: adding an item registers it,
// and an item going unregisters it.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <memory>
#include <vector>

namespace tv {

class CDC;
class CMidiMeasure;
class CMidiMeasureRect;
class CMidiTrackEvent;
class CMidiView;

class CMidiRect : public CRect {
public:
    static constexpr COLORREF NORMAL_COLOR = 0x0000FF;
    static constexpr COLORREF HIGHLIGHT_COLOR = 0x00FF00;
    static constexpr COLORREF OUTLINE_COLOR = 0x0000FF;
    static constexpr int OUTLINE_WIDTH = 2;

    // The event may be null.
    explicit CMidiRect(CMidiTrackEvent* pObject);
    // The neighbours lose their link to this item, and the event its entry.
    virtual ~CMidiRect();
    CMidiRect(const CMidiRect&) = delete;
    CMidiRect& operator=(const CMidiRect&) = delete;

    // Filled in the highlight colour while highlighted or selected, else in
    // the normal one; one pixel narrower without a right piece. Marked, or
    // with bOutline, outlined but for the sides joining other pieces.
    virtual void Draw(CDC* pDC, double dScaleX, double dScaleY, int nOutline);

    CMidiTrackEvent* GetObject() const { return m_pObject; }
    CMidiMeasureRect* GetOwner() const { return m_pOwner; }
    void SetOwner(CMidiMeasureRect* pOwner) { m_pOwner = pOwner; }
    CMidiRect* GetLeftPiece() const { return m_pLeft; }
    CMidiRect* GetRightPiece() const { return m_pRight; }
    // Links this item before the next piece, both ways.
    void LinkRightPiece(CMidiRect* pRight);

    // The absolute rectangles of the item and all its pieces joined.
    CRect GetBounds() const;
    // One more (or less) highlight on every piece; never below 0.
    void AddHighlight(BOOL bOn);
    int GetHighlightCount() const { return m_nHighlight; }

    // The program-change triangle in content pixels: its bounding box, and
    // whether a point lies inside it.
    CRect GetTriangleBounds(double dScaleX, double dScaleY) const;
    BOOL HitTriangle(int x, int y, double dScaleX, double dScaleY) const;

    COLORREF m_crNormal = NORMAL_COLOR;
    COLORREF m_crHighlight = HIGHLIGHT_COLOR;
    COLORREF m_crOutline = OUTLINE_COLOR;

protected:
    // The scaled rectangle, relative to the bar.
    CRect ScaledRect(double dScaleX, double dScaleY) const;
    COLORREF FillColor() const;
    BOOL IsObjectMarked() const;
    // The bar's scaled origin; (0, 0) without a bar.
    CPoint OwnerOrigin(double dScaleX, double dScaleY) const;

private:
    CMidiTrackEvent* m_pObject;          // not owned
    CMidiMeasureRect* m_pOwner = nullptr;
    CMidiRect* m_pLeft = nullptr;
    CMidiRect* m_pRight = nullptr;
    int m_nHighlight = 0;
};

// A program change: a triangle pointing down from the top of the item.
class CMidiPChRect : public CMidiRect {
public:
    using CMidiRect::CMidiRect;
    void Draw(CDC* pDC, double dScaleX, double dScaleY, int nOutline) override;
};

// A controller value; the controllers view paints the values itself.
class CMidiControllerRect : public CMidiRect {
public:
    using CMidiRect::CMidiRect;
    void Draw(CDC* /*pDC*/, double /*dScaleX*/, double /*dScaleY*/, int /*nOutline*/) override {}
};

class CMidiMeasureRect : public CRect {
public:
    // The measure may be null (a row without one in this bar).
    CMidiMeasureRect(CMidiMeasure* pMeasure, CMidiView* pView);
    virtual ~CMidiMeasureRect();
    CMidiMeasureRect(const CMidiMeasureRect&) = delete;
    CMidiMeasureRect& operator=(const CMidiMeasureRect&) = delete;

    // Takes the item, registers it with its event under the view (the
    // CMidiView pointer is the key) and appends it.
    void AddRect(std::unique_ptr<CMidiRect> pItem);
    // Every item unregistered and deleted.
    void Clear();
    // The first item, in the order added, whose scaled rectangle holds the
    // content point (edges included); null for none.
    CMidiRect* HitTest(int x, int y, double dScaleX, double dScaleY) const;
    // The items at the bar's scaled origin; a bar that repeats the one
    // before shows the music font's repeat sign in their place.
    virtual void Draw(CDC* pDC, double dScaleX, double dScaleY);

    CMidiMeasure* GetMeasure() const { return m_pMeasure; }
    CMidiView* GetView() const { return m_pView; }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    CMidiRect* GetItem(int nIndex) const { return m_items[static_cast<size_t>(nIndex)].get(); }

    // Passed to every item's Draw: outline them all.
    int m_nOutline = 0;

private:
    CMidiMeasure* m_pMeasure;   // not owned
    CMidiView* m_pView;         // not owned
    std::vector<std::unique_ptr<CMidiRect>> m_items;
};

} // namespace tv
