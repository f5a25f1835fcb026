// Draws training pages of the music nets with the program's own drawing:
// every symbol goes through the score view's paint context in the music
// font Corvina12, onto a page image, and alone into a mask that gives its
// exact ink box.
//
//     draw_own_pages PLAN PAGE.pgm BOXES.txt
//
// PLAN (render_own.py writes it) holds one command a line, numbers in score
// units, step words and fine positions as the paint context takes them:
//     page WIDTH HEIGHT ZOOM DEGREES      image size in pixels, the zoom, the
//                                         page's tilt about its centre
//     row R TOP SPACING                   staff row R: its top line's score y
//                                         and its line spacing
//     ID CALL R ARGS...                   a drawing call on row R; ID >= 0
//                                         names the object it belongs to
// CALL is one of staff (x width repeat), note (x code step left),
// stem (x code bottom top length), accidental (x step code), dots (x count
// step), rest (x code step), ledger (x low high kind), beam (count width
// rise xs position down), clef (kind x step small), key (x code steps...),
// time (x upper lower), pedal (x position kind), trill (sign x end
// position), slur (x1 p1 x2 p2 x3 p3 x4 p4), artic (x above below byte
// value), dynamic (x position kind), tuplet (x1 p1 x2 p2 label inside),
// simile (x), barline (x); the label is written in double quotes.
// PAGE.pgm is the page, 8-bit grey with 255 for ink; BOXES.txt gives per
// object "ID x y width height" of its ink on the tilted page, and per row
// "row R x0 x1" and the centre rows of its five lines at both ends.

#include "Mac/MacMFC/GDI/DC.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/Pagging/PaintContext.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace tv;

// The paint context's rows are keyed by layout rows; plans have none, so
// each row is keyed by an address of this table.
std::array<char, 64> rowKeys;

const CLayoutStaffRow* RowKey(int nRow)
{
    return reinterpret_cast<const CLayoutStaffRow*>(&rowKeys[static_cast<size_t>(nRow)]);
}

struct Row {
    int nTop = 0;
    int nSpacing = 0;
};

// A context drawing on an image through its own painter, with the plan's
// page and rows registered; the page drawing and the masks each have one.
class Canvas {
public:
    Canvas(QImage& image, const QTransform& transform, double dZoom, const std::map<int, Row>& rows,
           int nPageWidth, int nPageHeight)
        : m_pPainter(new QPainter(&image)), m_dc(nullptr, m_pPainter, nullptr)
    {
        m_pPainter->setTransform(transform);
        m_context.SetZoom(dZoom);
        m_context.BeginPaint(&m_dc, TRUE, TRUE);
        m_context.ResetPages(CPaintContext::ARRANGE_PRINT);
        m_context.AddPage(nullptr, nPageWidth, nPageHeight, 0, 0, 0, 0, 0, 0, TRUE);
        for (const auto& [nRow, row] : rows) {
            m_context.SetRunningY(row.nTop);
            m_context.AddStaffRow(nRow, RowKey(nRow), 0, 0, row.nSpacing, 0, 1, FALSE, FALSE, TRUE, TRUE, FALSE, {},
                                  0x8008, 0x8000);
        }
        m_context.ComputeTextSpacing();
    }
    ~Canvas() { m_context.EndPaint(); }

    CPaintContext& Context() { return m_context; }
    QPainter& Painter() { return *m_pPainter; }

private:
    QPainter* m_pPainter;   // the DC deletes it
    CDC m_dc;
    CPaintContext m_context{nullptr};
};

struct Command {
    int nId = -1;
    QString strCall;
    int nRow = 0;
    std::vector<int> args;
    QString strText;   // the tuplet's label
};

int Arg(const Command& command, size_t n)
{
    return n < command.args.size() ? command.args[n] : 0;
}

// The device point on the staff's middle line where the command draws.
QPoint Anchor(CPaintContext& context, const Command& c)
{
    context.SetCurrentStaff(RowKey(c.nRow));
    const size_t nX = c.strCall == "beam" ? 3 : c.strCall == "clef" || c.strCall == "trill" ? 1 : 0;
    return QPoint(context.ToDevice(Arg(c, nX)), context.StepToY(CPaintContext::MIDDLE_LINE_STEP));
}

void Draw(CPaintContext& context, const Command& c)
{
    context.SetCurrentStaff(RowKey(c.nRow));
    context.SetXOrigin(0);
    const auto a = [&c](size_t n) { return Arg(c, n); };
    if (c.strCall == "staff") {
        context.SetXOrigin(a(0));
        context.DrawStaffLines(5, 0x8000, 0, a(1), a(2), FALSE, FALSE, FALSE);
        context.SetXOrigin(0);
    } else if (c.strCall == "note") {
        context.DrawNote(a(0), a(1), a(2), a(3), 0);
    } else if (c.strCall == "stem") {
        context.DrawStem(a(0), a(1), a(2), a(3), a(4), 0, 0);
    } else if (c.strCall == "accidental") {
        context.DrawNoteAccidental(a(0), a(1), a(2));
    } else if (c.strCall == "dots") {
        const int nStep = a(2);
        context.DrawAugmentationDots(a(0), a(1), 1, &nStep);
    } else if (c.strCall == "rest") {
        context.DrawRestSymbol(a(0), a(1), a(2));
    } else if (c.strCall == "ledger") {
        context.DrawLedgerLines(a(0), a(1), a(2), a(1), a(2), a(3), 0x8000, 0x8008);
    } else if (c.strCall == "beam") {
        context.DrawBeamLines(a(0), a(1), a(2), a(3), a(3), a(3) + a(1), a(4), a(5), FALSE);
    } else if (c.strCall == "clef") {
        context.DrawClefSymbol(a(0), a(1), a(2), a(3));
    } else if (c.strCall == "key") {
        std::vector<int> steps(c.args.begin() + 2, c.args.end());
        context.DrawKeySignature(a(0), a(1), 0, nullptr, static_cast<int>(steps.size()), steps.data());
    } else if (c.strCall == "time") {
        context.DrawTimeSignatureSymbol(a(0), a(1), a(2), FALSE);
    } else if (c.strCall == "pedal") {
        context.DrawPedalSymbol(a(0), a(1), a(2));
    } else if (c.strCall == "trill") {
        context.DrawTrill(a(0), a(1), a(1), a(2), a(2), a(3), 0);
    } else if (c.strCall == "slur") {
        const std::array<POINT, 4> points = {
            {{a(0), a(1)}, {a(2), a(3)}, {a(4), a(5)}, {a(6), a(7)}}};
        context.DrawSlur(points, a(0), a(6));
    } else if (c.strCall == "artic") {
        std::array<BYTE, 15> record{};
        record[static_cast<size_t>(a(3))] = static_cast<BYTE>(a(4));
        context.DrawArticulations(a(0), a(1), a(2), record.data(), 0);
    } else if (c.strCall == "dynamic") {
        context.DrawDynamicSymbol(a(0), a(1), a(2));
    } else if (c.strCall == "tuplet") {
        const QByteArray label = c.strText.toUtf8();
        // The segment, which clips the label, spans the whole staff.
        context.DrawTuplet(a(0), a(1), 0, a(0) + a(2), a(2), a(3), label.constData(), CPaintContext::TUPLET_NONE,
                           FALSE, a(4));
    } else if (c.strCall == "simile") {
        // The view draws the mark with a measure's staff lines; alone, after
        // a call that only readies the staff's fonts.
        context.DrawAugmentationDots(a(0), 0, 0, nullptr);
        context.DrawMeasureRepeat(context.ToDevice(a(0)), context.StepToY(CPaintContext::MIDDLE_LINE_STEP));
    } else if (c.strCall == "barline") {
        context.SetXOrigin(a(0));
        context.DrawBarline(1, TRUE, FALSE);
        context.SetXOrigin(0);
    } else {
        std::fprintf(stderr, "unknown call %s\n", qPrintable(c.strCall));
    }
}

struct Ink {
    QRect flat;      // the mask's dark pixels
    QRect tilted;    // their centres on the tilted page
};

// The ink of the mask's dark pixels, the mask lying at the corner of the
// untilted page; empty rectangles without ink. A row's extremes under the
// tilt lie at its first and last dark pixel.
Ink InkOf(const QImage& mask, QPointF corner, const QTransform& tilt)
{
    Ink ink;
    double dLeft = 1e18;
    double dRight = -1e18;
    double dTop = 1e18;
    double dBottom = -1e18;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* pLine = mask.constScanLine(y);
        int nFirst = -1;
        int nLast = -1;
        for (int x = 0; x < mask.width(); ++x) {
            if (pLine[x] < 128) {
                if (nFirst < 0)
                    nFirst = x;
                nLast = x;
            }
        }
        if (nFirst < 0)
            continue;
        ink.flat |= QRect(nFirst, y, nLast - nFirst + 1, 1);
        for (const int x : {nFirst, nLast}) {
            const QPointF p = tilt.map(corner + QPointF(x + 0.5, y + 0.5));
            dLeft = std::min(dLeft, p.x());
            dRight = std::max(dRight, p.x());
            dTop = std::min(dTop, p.y());
            dBottom = std::max(dBottom, p.y());
        }
    }
    if (!ink.flat.isEmpty())
        ink.tilted = QRect(QPoint(static_cast<int>(std::floor(dLeft)), static_cast<int>(std::floor(dTop))),
                           QPoint(static_cast<int>(std::floor(dRight)), static_cast<int>(std::floor(dBottom))));
    return ink;
}

int Run(const QString& strPlan, const QString& strPage, const QString& strBoxes)
{
    QFile plan(strPlan);
    if (!plan.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(strPlan));
        return 1;
    }
    int nWidth = 0;
    int nHeight = 0;
    double dZoom = 100;
    double dDegrees = 0;
    std::map<int, Row> rows;
    std::vector<Command> commands;
    QTextStream in(&plan);
    while (!in.atEnd()) {
        const QStringList words = in.readLine().split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        if (words[0] == "page" && words.size() == 5) {
            nWidth = words[1].toInt();
            nHeight = words[2].toInt();
            dZoom = words[3].toDouble();
            dDegrees = words[4].toDouble();
        } else if (words[0] == "row" && words.size() == 4) {
            const int nRow = words[1].toInt();
            if (nRow < 0 || nRow >= static_cast<int>(rowKeys.size())) {
                std::fprintf(stderr, "row %d out of range\n", nRow);
                return 1;
            }
            rows[nRow] = Row{words[2].toInt(), words[3].toInt()};
        } else if (words.size() >= 3) {
            Command command;
            command.nId = words[0].toInt();
            command.strCall = words[1];
            command.nRow = words[2].toInt();
            for (qsizetype i = 3; i < words.size(); ++i) {
                if (words[i].startsWith('"'))
                    command.strText = words[i].mid(1, words[i].size() - 2);
                else
                    command.args.push_back(words[i].toInt());
            }
            commands.push_back(command);
        }
    }
    if (nWidth <= 0 || nHeight <= 0 || rows.empty()) {
        std::fprintf(stderr, "%s: no page or no rows\n", qPrintable(strPlan));
        return 1;
    }
    const int nPageWidth = static_cast<int>(nWidth * 100 / dZoom);
    const int nPageHeight = static_cast<int>(nHeight * 100 / dZoom);
    QTransform tilt;
    tilt.translate(nWidth / 2.0, nHeight / 2.0);
    tilt.rotate(dDegrees);
    tilt.translate(-nWidth / 2.0, -nHeight / 2.0);

    // Drawn level, then turned as a whole: the context's clipping stays
    // cheap on level rectangles.
    QImage flat(nWidth, nHeight, QImage::Format_Grayscale8);
    flat.fill(255);
    std::map<int, std::pair<int, int>> rowSpans;   // device x of each row's first and last staff
    {
        Canvas canvas(flat, QTransform(), dZoom, rows, nPageWidth, nPageHeight);
        for (const Command& command : commands) {
            Draw(canvas.Context(), command);
            if (command.strCall == "staff") {
                const int x0 = canvas.Context().ToDevice(Arg(command, 0));
                const int x1 = canvas.Context().ToDevice(Arg(command, 0) + Arg(command, 1));
                auto [it, bNew] = rowSpans.try_emplace(command.nRow, x0, x1);
                it->second.first = std::min(it->second.first, x0);
                it->second.second = std::max(it->second.second, x1);
            }
        }
    }
    QImage page(nWidth, nHeight, QImage::Format_Grayscale8);
    page.fill(255);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(tilt);
        painter.drawImage(0, 0, flat);
    }
    QFile pgm(strPage);
    if (!pgm.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(strPage));
        return 1;
    }
    pgm.write(QString("P5\n%1 %2\n255\n").arg(nWidth).arg(nHeight).toLatin1());
    // White ink on black, as the degrading step takes it.
    page.invertPixels();
    for (int y = 0; y < nHeight; ++y)
        pgm.write(reinterpret_cast<const char*>(page.constScanLine(y)), nWidth);
    pgm.close();

    // Each object alone on a mask around where it is drawn, its box taken
    // on the tilted page; a long one (a tie across a wide measure) on a wider mask.
    std::map<int, QRect> boxes;
    {
        int nLargest = 4;
        for (const auto& [nRow, row] : rows)
            nLargest = std::max(nLargest, static_cast<int>(row.nSpacing * dZoom / 100));
        QImage masks[2] = {QImage(40 * nLargest, 28 * nLargest, QImage::Format_Grayscale8),
                           QImage(std::min(nWidth, 200 * nLargest), 40 * nLargest, QImage::Format_Grayscale8)};
        std::map<int, std::vector<const Command*>> byObject;
        for (const Command& command : commands)
            if (command.nId >= 0)
                byObject[command.nId].push_back(&command);
        // One context per mask, so that its fonts are made once.
        Canvas canvases[2] = {{masks[0], QTransform(), dZoom, rows, nPageWidth, nPageHeight},
                              {masks[1], QTransform(), dZoom, rows, nPageWidth, nPageHeight}};
        for (const auto& [nId, parts] : byObject) {
            const QPointF anchor(Anchor(canvases[0].Context(), *parts.front()));
            for (int m = 0; m < 2; ++m) {
                const QImage& mask = masks[m];
                QPainter& painter = canvases[m].Painter();
                // The anchor sits a quarter in, as long objects run right.
                const QPointF corner(std::round(anchor.x()) - mask.width() / 4,
                                     std::round(anchor.y()) - mask.height() / 2);
                painter.resetTransform();
                painter.setClipping(false);
                painter.fillRect(mask.rect(), Qt::white);
                painter.setTransform(QTransform::fromTranslate(-corner.x(), -corner.y()));
                for (const Command* pCommand : parts)
                    Draw(canvases[m].Context(), *pCommand);
                const Ink ink = InkOf(mask, corner, tilt);
                const QRect& box = ink.flat;
                const bool bEdge = !box.isEmpty() && (box.left() == 0 || box.top() == 0 ||
                                                     box.right() == mask.width() - 1 ||
                                                     box.bottom() == mask.height() - 1);
                if (bEdge && m == 0)
                    continue;
                if (bEdge)
                    std::fprintf(stderr, "%s: object %d reaches its mask's edge\n", qPrintable(strPlan), nId);
                else if (!box.isEmpty())
                    boxes[nId] = ink.tilted;
                break;
            }
        }
    }

    QFile out(strBoxes);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(strBoxes));
        return 1;
    }
    QTextStream text(&out);
    for (const auto& [nId, box] : boxes)
        text << nId << ' ' << box.x() << ' ' << box.y() << ' ' << box.width() << ' ' << box.height() << '\n';
    // Staff lines: their rectangles' centre rows at the row's two ends.
    Canvas geometry(page, tilt, dZoom, rows, nPageWidth, nPageHeight);
    CPaintContext& context = geometry.Context();
    const int v = std::max(1, context.ToDevice(91));
    for (const auto& [nRow, span] : rowSpans) {
        context.SetCurrentStaff(RowKey(nRow));
        const QPointF left = tilt.map(QPointF(span.first, context.StepToY(0x8004)));
        const QPointF right = tilt.map(QPointF(span.second, context.StepToY(0x8004)));
        text << "row " << nRow << ' ' << qRound(left.x()) << ' ' << qRound(right.x());
        for (int i = 4; i >= 0; --i) {
            const double y = context.StepToY(0x8000 + 2 * i) - v / 2 + v / 2.0 - 0.5;
            text << ' ' << tilt.map(QPointF(span.first, y)).y() << ' ' << tilt.map(QPointF(span.second, y)).y();
        }
        text << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: draw_own_pages PLAN PAGE.pgm BOXES.txt\n");
        return 2;
    }
    if (tv::RegisterMusicFont() < 0)
        return 1;
    return Run(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
}
