/*
 * Value types that give the Win32 SIZE and POINT records constructors, comparison, arithmetic and
 * implicit conversions to and from QSize and QPoint, so a value passes between window code and Qt
 * without a cast. The operators keep displacement and position apart: a point moved by a size is a
 * point, and the difference of two points is a size. Coordinates are added and negated without a
 * range check, so callers keep the results in range.
 */
#pragma once
// Integer points and sizes over the Win32 records, convertible to Qt's.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QPoint>
#include <QSize>

namespace tv {

// Adds neither data nor virtual methods, so it keeps the layout of SIZE and can be passed wherever
// that record is expected.
class CSize : public SIZE {
public:
    constexpr CSize() noexcept : SIZE{0, 0} {}
    constexpr CSize(int initCX, int initCY) noexcept : SIZE{initCX, initCY} {}
    // Not explicit, so a plain SIZE turns into a CSize wherever one is needed.
    constexpr CSize(SIZE initSize) noexcept : SIZE(initSize) {}
    // Packed form: cx in the low and cy in the high 16 bits, both signed.
    explicit CSize(DWORD dwSize) noexcept
        : SIZE{static_cast<int16_t>(LOWORD(dwSize)), static_cast<int16_t>(HIWORD(dwSize))}
    {
    }
    constexpr CSize(const QSize& size) noexcept : SIZE{size.width(), size.height()} {}

    constexpr operator QSize() const noexcept { return QSize(cx, cy); }

    constexpr BOOL operator==(SIZE size) const noexcept { return cx == size.cx && cy == size.cy; }
    // Defined through ==, so the two can't disagree.
    constexpr BOOL operator!=(SIZE size) const noexcept { return !(*this == size); }

    constexpr CSize operator-() const noexcept { return CSize(-cx, -cy); }
    constexpr CSize operator-(SIZE size) const noexcept { return CSize(cx - size.cx, cy - size.cy); }
    constexpr CSize& operator+=(SIZE size) noexcept
    {
        cx += size.cx;
        cy += size.cy;
        return *this;
    }
    constexpr CSize& operator-=(SIZE size) noexcept
    {
        cx -= size.cx;
        cy -= size.cy;
        return *this;
    }

    constexpr void SetSize(int dx, int dy) noexcept
    {
        cx = dx;
        cy = dy;
    }
};

// Like CSize, this is the bare record with methods added, and it can stand in for a POINT.
class CPoint : public POINT {
public:
    constexpr CPoint() noexcept : POINT{0, 0} {}
    constexpr CPoint(int initX, int initY) noexcept : POINT{initX, initY} {}
    constexpr CPoint(POINT initPt) noexcept : POINT(initPt) {}
    // Packed form: x in the low and y in the high 16 bits, both signed.
    explicit CPoint(DWORD dwPoint) noexcept
        : POINT{static_cast<int16_t>(LOWORD(dwPoint)), static_cast<int16_t>(HIWORD(dwPoint))}
    {
    }
    constexpr CPoint(const QPoint& point) noexcept : POINT{point.x(), point.y()} {}

    constexpr operator QPoint() const noexcept { return QPoint(x, y); }

    constexpr BOOL operator==(POINT point) const noexcept { return x == point.x && y == point.y; }
    constexpr BOOL operator!=(POINT point) const noexcept { return !(*this == point); }

    constexpr CPoint operator-() const noexcept { return CPoint(-x, -y); }
    // Moves by the size without changing this point: (3, 4) + (10, -1) gives (13, 3).
    constexpr CPoint operator+(SIZE size) const noexcept { return CPoint(x + size.cx, y + size.cy); }
    constexpr CPoint operator-(SIZE size) const noexcept { return CPoint(x - size.cx, y - size.cy); }
    // The argument type picks the overload: subtracting a POINT gives the way from it to this
    // point, so (7, 5) - (2, 9) is cx 5, cy -4, and adding that to (2, 9) leads back to (7, 5).
    constexpr CSize operator-(POINT point) const noexcept { return CSize(x - point.x, y - point.y); }
    constexpr CPoint& operator+=(SIZE size) noexcept
    {
        x += size.cx;
        y += size.cy;
        return *this;
    }
    constexpr CPoint& operator-=(SIZE size) noexcept
    {
        x -= size.cx;
        y -= size.cy;
        return *this;
    }

    // Relative to the current position, where SetPoint replaces it.
    constexpr void Offset(int xOffset, int yOffset) noexcept
    {
        x += xOffset;
        y += yOffset;
    }
    constexpr void SetPoint(int newX, int newY) noexcept
    {
        x = newX;
        y = newY;
    }
};

// Works on the plain records, so either side may also be a CPoint; copying a point onto itself
// leaves it as it was.
constexpr void CopyPoint(POINT& destination, const POINT& source) noexcept
{
    destination.x = source.x;
    destination.y = source.y;
}

} // namespace tv
