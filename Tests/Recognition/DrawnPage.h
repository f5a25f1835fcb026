#pragma once
// The location test kit, part 1: pages drawn in code.
//
// StaffPage is a 1-bit page as recognition reads it (rows bottom-up, bit 1
// paper). Draw staves, stems, filled and hollow heads, beams, flags, dots
// and accidentals on it; StraightStaff draws a staff and fills its record
// with FillStraightStaff, so a location pass runs on the page without staff
// finding. DrawnPageRun puts the page into a recogniser with its run lists
// built (RebuildRunLists) and a page record over a DIB block of the page,
// as a job hands a page to the pipeline. The rest of the kit: the scripted
// net engine (ScriptedNetEngine.h), the scripted text engine
// (ScriptedTextOcr.h), the page-score listing (PageScoreListing.h) and the
// fixed rendered snippets of Tests/data/pages (GeneratedPages.h).

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RecogList.h"
#include "StaffTestRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace tv::test {

class StaffPage {
public:
    StaffPage(int width, int height)
        : m_width(width), m_height(height), m_rowBytes(PageRowBytes(width)), m_bits(size_t(m_rowBytes) * height, 0xFF)
    {
    }

    // Paper at (x, y).
    void Clear(int x, int y) { m_bits[Offset(x, y)] |= static_cast<BYTE>(0x80 >> (x & 7)); }
    // Ink at (x, y); nothing outside the page.
    void Ink(int x, int y)
    {
        if (x >= 0 && x < m_width && y >= 0 && y < m_height)
            m_bits[Offset(x, y)] &= static_cast<BYTE>(~(0x80 >> (x & 7)));
    }
    bool IsInk(int x, int y) const { return (m_bits[Offset(x, y)] & (0x80 >> (x & 7))) == 0; }
    // Ink over [x0, x1) of the rows y .. y + thickness - 1.
    void Line(int x0, int x1, int y, int thickness = 1)
    {
        for (int row = y; row < y + thickness; ++row)
            for (int x = x0; x < x1; ++x)
                Ink(x, row);
    }
    // Ink over the rectangle (right and bottom exclusive).
    void Fill(const CRect& rect) { Line(rect.left, rect.right, rect.top, rect.Height()); }
    // Five lines of a staff whose top line runs from (x0, y) to (x1, y + drift).
    void Staff(int x0, int x1, int y, int spacing, int thickness, int drift = 0)
    {
        const int steps = std::abs(drift) + 1;
        for (int j = 0; j < 5; ++j)
            for (int k = 0; k < steps; ++k) {
                const int a = x0 + (x1 - x0) * k / steps;
                const int b = x0 + (x1 - x0) * (k + 1) / steps;
                Line(a, b, y + j * spacing + (drift < 0 ? -k : drift > 0 ? k : 0), thickness);
            }
    }
    // A level staff of five lines 2 pixels thick, its record filled to
    // match (column ink 10).
    void StraightStaff(TStaffRecord& record, int x0, int x1, int y, int spacing = 20)
    {
        Staff(x0, x1, y, spacing, 2);
        FillStraightStaff(record, x0, x1, y, 0, spacing);
        record.columnInk() = 10;
    }
    // A stem: columns x .. x + width - 1 from top to bottom - 1.
    void Stem(int x, int top, int bottom, int width = 2) { Fill(CRect(x, top, x + width, bottom)); }
    // A note head: an ellipse of half-axes rx, ry around (cx, cy), filled
    // or a ring about 2 pixels wide.
    void Oval(int cx, int cy, int rx, int ry, bool bFilled)
    {
        for (int y = cy - ry; y <= cy + ry; ++y)
            for (int x = cx - rx; x <= cx + rx; ++x) {
                const double outer = Ellipse(x - cx, y - cy, rx, ry);
                const double inner = Ellipse(x - cx, y - cy, std::max(rx - 2, 1), std::max(ry - 2, 1));
                if (outer <= 1.0 && (bFilled || inner > 1.0))
                    Ink(x, y);
            }
    }
    // A beam from (x1, y1) to (x2, y2), the given rows thick below its top edge.
    void Beam(int x1, int y1, int x2, int y2, int thickness)
    {
        for (int x = x1; x < x2; ++x) {
            const int top = y1 + (y2 - y1) * (x - x1) / std::max(x2 - x1, 1);
            Line(x, x + 1, top, thickness);
        }
    }
    // A flag from the stem end at (x, y): a curve of one line spacing down
    // (or up for bDown) and to the right.
    void Flag(int x, int y, int spacing, bool bDown)
    {
        for (int k = 0; k < 2 * spacing; ++k) {
            const int dx = static_cast<int>(spacing * std::sin(k * 1.5 / (2 * spacing)));
            const int row = bDown ? y - k : y + k;
            Line(x, x + dx + 2, row);
        }
    }
    // A half-note head as engraved: an ellipse of half-axes rx, ry whose
    // hole is a narrow ellipse rising to the right at 35 degrees, the ring
    // thin at the hole's two ends and thick above and below its middle.
    void HalfHead(int cx, int cy, int rx, int ry)
    {
        const double c = std::cos(0.61);
        const double s = std::sin(0.61);
        const double holeX = rx - 1;
        const double holeY = std::max(ry / 3.0, 1.5);
        for (int y = cy - ry; y <= cy + ry; ++y)
            for (int x = cx - rx; x <= cx + rx; ++x) {
                const double u = (x - cx) * c + (cy - y) * s;
                const double v = -(x - cx) * s + (cy - y) * c;
                if (Ellipse(x - cx, y - cy, rx, ry) <= 1.0 && (u / holeX) * (u / holeX) + (v / holeY) * (v / holeY) > 1.0)
                    Ink(x, y);
            }
    }
    // A whole-note head as engraved: an ellipse of half-axes rx, ry around
    // (cx, cy) whose hole, about 0.8 of its height, leans from upper left
    // to lower right, so the ring is thick at the lower left and the upper
    // right and thin above and below the hole.
    void WholeHead(int cx, int cy, int rx, int ry)
    {
        const double c = std::cos(0.7);
        const double s = std::sin(0.7);
        const double holeU = 0.85 * ry;
        const double holeV = 0.6 * ry;
        for (int y = cy - ry; y <= cy + ry; ++y)
            for (int x = cx - rx; x <= cx + rx; ++x) {
                const double u = (x - cx) * c + (y - cy) * s;
                const double v = -(x - cx) * s + (y - cy) * c;
                const bool bInHole = (u / holeU) * (u / holeU) + (v / holeV) * (v / holeV) <= 1.0;
                if (Ellipse(x - cx, y - cy, rx, ry) <= 1.0 && !bInHole)
                    Ink(x, y);
            }
    }
    // A dot of radius r.
    void Dot(int cx, int cy, int r) { Oval(cx, cy, r, r, true); }
    // A disc of diameter d in the d x d box at (x, y), as a rendered dot
    // is: about π/4 of its box black.
    void RoundDot(int x, int y, int d)
    {
        const double r = d / 2.0;
        for (int iy = 0; iy < d; ++iy)
            for (int ix = 0; ix < d; ++ix) {
                const double fx = ix + 0.5 - r;
                const double fy = iy + 0.5 - r;
                if (fx * fx + fy * fy <= r * r)
                    Ink(x + ix, y + iy);
            }
    }
    // Accidental shapes around (cx, cy) for a staff of line spacing s.
    void Sharp(int cx, int cy, int s)
    {
        Stem(cx - s / 4, cy - s, cy + s, 1);
        Stem(cx + s / 4, cy - s, cy + s, 1);
        Beam(cx - s / 2, cy - s / 4, cx + s / 2, cy - s / 2, 3);
        Beam(cx - s / 2, cy + s / 2, cx + s / 2, cy + s / 4, 3);
    }
    void Flat(int cx, int cy, int s)
    {
        Stem(cx - s / 3, cy - 3 * s / 2, cy + s / 2, 2);
        Oval(cx, cy, s / 3, s / 3, false);
    }
    void Natural(int cx, int cy, int s)
    {
        Stem(cx - s / 4, cy - s, cy + s / 2, 1);
        Stem(cx + s / 4, cy - s / 2, cy + s, 1);
        Beam(cx - s / 4, cy - s / 4, cx + s / 4, cy - s / 2, 3);
        Beam(cx - s / 4, cy + s / 4, cx + s / 4, cy, 3);
    }

    const BYTE* Bits() const { return m_bits.data(); }
    void SetBits(std::vector<BYTE> bits) { m_bits = std::move(bits); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The page as one DIB block: header, two-entry palette, rows.
    std::vector<BYTE> MakeDib(int dpi = 300) const
    {
        BITMAPINFOHEADER header{};
        header.biSize = sizeof(BITMAPINFOHEADER);
        header.biWidth = m_width;
        header.biHeight = m_height;
        header.biPlanes = 1;
        header.biBitCount = 1;
        header.biSizeImage = static_cast<DWORD>(m_bits.size());
        header.biXPelsPerMeter = header.biYPelsPerMeter = dpi * 39;
        std::vector<BYTE> dib(sizeof header + 8 + m_bits.size(), 0);
        std::memcpy(dib.data(), &header, sizeof header);
        std::memset(dib.data() + sizeof header + 4, 0xFF, 3);
        std::memcpy(dib.data() + sizeof header + 8, m_bits.data(), m_bits.size());
        return dib;
    }

private:
    size_t Offset(int x, int y) const { return size_t(m_height - 1 - y) * m_rowBytes + (x >> 3); }
    static double Ellipse(int dx, int dy, int rx, int ry)
    {
        return double(dx) * dx / (double(rx) * rx) + double(dy) * dy / (double(ry) * ry);
    }

    int m_width;
    int m_height;
    int m_rowBytes;
    std::vector<BYTE> m_bits;
};

// A drawn page in a recogniser: the page's DIB block and page record, the
// recogniser's run lists built from it, and a staff table for the staves
// the test drew.
class DrawnPageRun {
public:
    explicit DrawnPageRun(const StaffPage& page, int dpi = 300, TRecogWorkerContext* pContext = nullptr)
        : recognizer(pContext), dib(page.MakeDib(dpi)), table(std::make_unique<TStaffTable>())
    {
        recognizer.SetResolution(dpi);
        recognizer.SetPageSize(page.Width(), page.Height());
        info.pBitmapHeader = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
        EXPECT_EQ(recognizer.RebuildRunLists(recognizer.GetBitmap(), PageBits()), 1);
    }

    BYTE* PageBits() { return dib.data() + sizeof(BITMAPINFOHEADER) + 8; }
    CLocMgrSet& Set() { return recognizer.GetLocMgrs(); }

    CPageRecognizer recognizer;
    std::vector<BYTE> dib;
    TRecogPageInfo info{};
    std::unique_ptr<TStaffTable> table;
};

} // namespace tv::test
