/*
 * Stands in for a real paint target: a QPainter opened on the device gets the device's own engine,
 * and the draw calls overridden there end up as entries in one vector. A shared helper first
 * copies the state from the active painter, then the draw method adds its geometry, so drawing
 * works only between a painter's begin and end. The vector outlives the painters: what several of
 * them drew piles up in call order until it is cleared. Tests read it through the device, whole or
 * filtered by kind.
 */
#pragma once
// A paint device for drawing tests: its engine records every line,
// rectangle, ellipse, polygon, path, text item and pixmap with its
// coordinates (as the painter gave them, before its transformation) and the
// painter state it was drawn with, so tests can check what was asked of Qt
// without reading pixels.

#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QFontMetricsF>
#include <QTextItem>
#include <QTransform>

#include <climits>
#include <vector>

namespace tv::test {

struct PaintRecord {
    enum Kind { Line, Rect, Ellipse, Polygon, Path, Text, Pixmap };
    Kind kind;
    // A text item uses this too, for the one point where its baseline starts.
    QPolygonF points;   // line ends, polygon corners, the path's elements
    QRectF rect;        // rectangles, ellipses, the pixmap's target
    QRectF source;      // the pixmap's source rectangle
    QSize pixmapSize;
    QPaintEngine::PolygonDrawMode polygonMode = QPaintEngine::OddEvenMode;
    QString text;
    QFont font;
    QPen pen;
    QBrush brush;
    bool clipped = false;
    // Stays empty when clipped is false, which is not the same as clipping everything away.
    QRegion clip;   // in the painter's coordinates
    QTransform transform;
    QPainter::CompositionMode compositionMode = QPainter::CompositionMode_SourceOver;
};

class RecordingPaintEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating what an engine lacks, which would turn
    // calls into other primitives before they got here.
    RecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    std::vector<PaintRecord> records;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Nothing is tracked here, as Record reads the state from the painter at each draw.
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawLines(const QLineF* lines, int lineCount) override
    {
        for (int i = 0; i < lineCount; ++i) {
            PaintRecord record = Record(PaintRecord::Line);
            record.points << lines[i].p1() << lines[i].p2();
            records.push_back(record);
        }
    }
    void drawLines(const QLine* lines, int lineCount) override
    {
        for (int i = 0; i < lineCount; ++i) {
            const QLineF line(lines[i]);
            drawLines(&line, 1);
        }
    }
    void drawRects(const QRectF* rects, int rectCount) override
    {
        for (int i = 0; i < rectCount; ++i) {
            PaintRecord record = Record(PaintRecord::Rect);
            record.rect = rects[i];
            records.push_back(record);
        }
    }
    void drawRects(const QRect* rects, int rectCount) override
    {
        for (int i = 0; i < rectCount; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }
    void drawEllipse(const QRectF& rect) override
    {
        PaintRecord record = Record(PaintRecord::Ellipse);
        record.rect = rect;
        records.push_back(record);
    }
    void drawEllipse(const QRect& rect) override { drawEllipse(QRectF(rect)); }
    // Polylines arrive here as well, with PolylineMode; only polygonMode tells them from closed
    // shapes.
    void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override
    {
        PaintRecord record = Record(PaintRecord::Polygon);
        for (int i = 0; i < pointCount; ++i)
            record.points << points[i];
        record.polygonMode = mode;
        records.push_back(record);
    }
    void drawPolygon(const QPoint* points, int pointCount, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < pointCount; ++i)
            polygon << QPointF(points[i]);
        drawPolygon(polygon.constData(), pointCount, mode);
    }
    void drawPath(const QPainterPath& path) override
    {
        // Element types are dropped, so curve control points look like corners: a moveTo followed
        // by one cubicTo gives four points.
        PaintRecord record = Record(PaintRecord::Path);
        for (int i = 0; i < path.elementCount(); ++i)
            record.points << QPointF(path.elementAt(i));
        records.push_back(record);
    }
    // Qt may hand one string over in several runs (a space from a fallback
    // font, say): a run that continues the last one on its baseline joins it.
    void drawTextItem(const QPointF& point, const QTextItem& item) override
    {
        // Only the record just before this one can be extended, so a shape drawn between two runs
        // keeps them apart. The start point stays put while the text grows, and the end is
        // measured afresh from the whole text: a run at x = 10 with an advance of 14 is continued
        // by one at 24.3 but not by one at 24.6.
        if (!records.empty() && records.back().kind == PaintRecord::Text && records.back().font == item.font()) {
            PaintRecord& last = records.back();
            const QPointF end = last.points.back() + QPointF(QFontMetricsF(last.font).horizontalAdvance(last.text), 0);
            if (qAbs(end.y() - point.y()) < 0.01 && qAbs(end.x() - point.x()) < 0.5) {
                last.text += item.text();
                return;
            }
        }
        PaintRecord record = Record(PaintRecord::Text);
        record.points << point;
        record.text = item.text();
        record.font = item.font();
        records.push_back(record);
    }
    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override
    {
        PaintRecord record = Record(PaintRecord::Pixmap);
        record.rect = rect;
        record.source = source;
        record.pixmapSize = pixmap.size();
        records.push_back(record);
    }

private:
    // Needs an active painter, since painter() is dereferenced. The font set here is the
    // painter's; drawTextItem replaces it with the item's own.
    PaintRecord Record(PaintRecord::Kind kind) const
    {
        PaintRecord record;
        record.kind = kind;
        const QPainter* pPainter = painter();
        record.pen = pPainter->pen();
        record.brush = pPainter->brush();
        record.font = pPainter->font();
        record.clipped = pPainter->hasClipping();
        if (record.clipped)
            record.clip = pPainter->clipRegion();
        record.transform = pPainter->worldTransform();
        record.compositionMode = pPainter->compositionMode();
        return record;
    }
};

class RecordingPaintDevice : public QPaintDevice {
public:
    explicit RecordingPaintDevice(QSize size = QSize(400, 300), int nDpi = 96) : m_size(size), m_nDpi(nDpi) {}
    ~RecordingPaintDevice() override = default;

    QPaintEngine* paintEngine() const override { return &m_engine; }

    // The reference shows later drawing too, but references to single records can dangle once the
    // vector grows; RecordsOf gives an independent copy.
    const std::vector<PaintRecord>& Records() const { return m_engine.records; }
    std::vector<PaintRecord> RecordsOf(PaintRecord::Kind kind) const
    {
        std::vector<PaintRecord> found;
        for (const PaintRecord& record : m_engine.records)
            if (record.kind == kind)
                found.push_back(record);
        return found;
    }
    void Clear() { m_engine.records.clear(); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        // Integer arithmetic with 25.4 mm to the inch written as 254 / 10: 400 pixels at 96 dpi
        // give 101600 / 960 = 105 mm, rounded down. The dpi must not be 0.
        case PdmWidthMM:
            return m_size.width() * 254 / (10 * m_nDpi);
        case PdmHeightMM:
            return m_size.height() * 254 / (10 * m_nDpi);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_nDpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The same ratio of 1 as a fixed-point value, scaled by Qt's own factor; the two
            // answers must agree.
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize m_size;
    int m_nDpi;
    // Mutable because paintEngine() is const in QPaintDevice yet must hand out an engine that can
    // be written to.
    mutable RecordingPaintEngine m_engine;
};

} // namespace tv::test
