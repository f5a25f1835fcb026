#pragma once
// A paint context bound to a recording device at zoom 100. Two staff rows
// of five lines on one page: row 0 with its top line at y 100 and spacing 20
// (bottom line 180), row 1 at 280 (bottom line 360); the page is 10000 by
// 20000 at the origin, x origin 0.

#include "Mac/MacMFC/GDI/DC.h"
#include "../../RecordingPaintDevice.h"
#include "Score/Pagging/PaintContext.h"

#include <QPainter>

#include <array>
#include <vector>

namespace tv::test {

// Registered rows and pages are only keys: addresses never followed.
inline const CLayoutStaffRow* DrawingRowKey(int n)
{
    static std::array<char, 8> keys;
    return reinterpret_cast<const CLayoutStaffRow*>(&keys[static_cast<size_t>(n)]);
}
inline const CLayoutPage* DrawingPageKey()
{
    static char key;
    return reinterpret_cast<const CLayoutPage*>(&key);
}

class DrawingFixture {
public:
    static constexpr int TOP = 100;
    static constexpr int SPACING = 20;

    // The context keeps the text styles without reading them here.
    explicit DrawingFixture(QSize size = QSize(2000, 2000), CETextStyleMgr* pTextStyles = nullptr)
        : device(size), dc(nullptr, new QPainter(&device), nullptr), context(pTextStyles)
    {
        AddRows({});
        context.BeginPaint(&dc, FALSE, FALSE);
    }

    // Rows 0 and 1 as above; options per row (flag 4, flag 8, partial) and
    // the spans of a partial row.
    struct RowSpec {
        BOOL bOption4 = FALSE;
        BOOL bOption8 = FALSE;
        BOOL bPartial = FALSE;
        std::vector<CStaffSpan> spans;
    };
    void AddRows(const std::vector<RowSpec>& specs)
    {
        const int nRows = specs.empty() ? 2 : static_cast<int>(specs.size());
        context.ResetPages(CPaintContext::ARRANGE_PRINT);
        context.AddPage(DrawingPageKey(), 10000, 20000, 0, 0, 0, 0, 0, 0, FALSE);
        context.SetXOrigin(0);
        for (int i = 0; i < nRows; ++i) {
            const RowSpec spec = specs.empty() ? RowSpec() : specs[static_cast<size_t>(i)];
            context.AddStaffRow(i, DrawingRowKey(i), 0, i == 0 ? TOP : 100, SPACING, 0, nRows, spec.bOption4,
                                spec.bOption8, i == 0, i == nRows - 1, spec.bPartial, spec.spans, 0x8008,
                                0x8000);
        }
        context.SetCurrentStaff(DrawingRowKey(0));
    }

    std::vector<PaintRecord> Of(PaintRecord::Kind kind) const { return device.RecordsOf(kind); }

    // A GDI rectangle as asked (right and bottom exclusive) with its fill.
    struct Filled {
        QRect rect;
        QColor color;
    };
    // Each CDC::Rectangle records a fill, one unit smaller, and an outline.
    std::vector<Filled> Rectangles() const
    {
        std::vector<Filled> found;
        for (const PaintRecord& record : device.RecordsOf(PaintRecord::Rect))
            if (record.brush.style() == Qt::SolidPattern) {
                const QRect r = record.rect.toRect();
                found.push_back({QRect(r.left(), r.top(), r.width() + 1, r.height() + 1), record.brush.color()});
            }
        return found;
    }
    // Where a text item lands on the device.
    static QPointF TextPoint(const PaintRecord& record) { return record.transform.map(record.points[0]); }

    RecordingPaintDevice device;
    CDC dc;
    CPaintContext context;
};

} // namespace tv::test
