#include "Recognition/TrillFinder.h"

#include "DrawnPage.h"
#include "Recognition/InkComponentFinder.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/Ordivo/Image.h"
#include "ScriptedNetEngine.h"
#include "ScriptedTextOcr.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using test::DrawnPageRun;
using test::ScriptedNetEngine;
using test::ScriptedTextOcr;
using test::StaffPage;

// Staves of spacing 20 from x 50 to 750 with their top lines at these rows.
constexpr int TRILL_FIRST_STAFF = 200;
constexpr int TRILL_SECOND_STAFF = 400;
// Bold DejaVu Sans at 36 pixels: a "t" about 26 rows high, more than a
// spacing.
constexpr int TRILL_TEXT_SIZE = 36;

QFont TrillTestFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(TRILL_TEXT_SIZE);
    return font;
}

// A page of two staves; the text drawn on it, piece by piece, and the
// finder run over it with the trill net confirming whatever it is asked.
class TrillPage {
public:
    TrillPage() : page(800, 600)
    {
        page.StraightStaff(records[0], 50, 750, TRILL_FIRST_STAFF);
        page.StraightStaff(records[1], 50, 750, TRILL_SECOND_STAFF);
    }

    // The pieces written one after the other from column x on the
    // baseline; the ink box of each.
    std::vector<TBox> Write(const std::vector<QString>& pieces, int x, int baseline)
    {
        std::vector<TBox> boxes;
        const QFont font = TrillTestFont();
        for (const QString& piece : pieces) {
            QImage image(page.Width(), page.Height(), QImage::Format_Grayscale8);
            image.fill(255);
            {
                QPainter painter(&image);
                painter.setFont(font);
                painter.setPen(Qt::black);
                painter.drawText(x, baseline, piece);
            }
            CRect ink;
            ink.SetRectEmpty();
            for (int y = 0; y < image.height(); ++y) {
                const uchar* pRow = image.constScanLine(y);
                for (int col = 0; col < image.width(); ++col)
                    if (pRow[col] < 128) {
                        page.Ink(col, y);
                        ink.UnionRect(ink, CRect(col, y, col + 1, y + 1));
                    }
            }
            boxes.push_back(XYWHFromRect(ink));
            x += QFontMetrics(font).horizontalAdvance(piece);
        }
        return boxes;
    }

    // The finder's verdict on the candidate with per-staff data for the
    // first nStaves staves and the words given to the text engine (none:
    // no engine).
    ordivo::SymbolData Find(const TBox& candidate, int nStaves, const std::vector<test::ScriptedWord>* pWords)
    {
        DrawnPageRun run(page);
        run.table->records[0] = records[0];
        run.table->records[1] = records[1];
        run.table->staffCount() = 2;
        CLocMgrSet& set = run.Set();
        for (int i = 0; i < nStaves; ++i)
            set.InitStaveParams(i, &run.table->records[i], &run.recognizer.GetBitmap(), 20, 22, 10);
        const std::unique_ptr<ordivo::Image> pCopy = MakeEightBitPageCopy(run.recognizer.GetBitmap(), run.PageBits());
        CInkComponentFinder components(pCopy.get());
        ScriptedNetEngine nets(log);
        nets.SetDefault(ordivo::NetId::TrillNet, ScriptedNetEngine::Default::confirm);
        set.SetComponentFinder(&components);
        set.SetNetEngine(&nets);
        ScriptedTextOcr text;
        if (pWords != nullptr)
            text.AddLine(*pWords);
        const CTrillFinder finder(&set, pWords != nullptr ? &text : nullptr);
        const ordivo::SymbolData verdict = finder.FindTrill(candidate);
        set.SetNetEngine(nullptr);
        set.SetComponentFinder(nullptr);
        return verdict;
    }

    StaffPage page;
    TStaffRecord records[2] = {};
    std::shared_ptr<test::NetEngineLog> log = std::make_shared<test::NetEngineLog>();
};

// The box around a group with the margin on every side.
TBox TrillBoxAround(const TBox& box, int margin)
{
    TBox around = box;
    around.Inflate(margin, margin);
    return around;
}

TEST(TrillFinder, ATrAloneReachesTheNetAndATrInsideAWordDoesNot)
{
    struct Case {
        const char* what;
        std::vector<QString> pieces;   // the "tr" is the second
        bool bWords;                   // the engine read the whole text as one word
        int label;
    };
    const Case cases[] = {
        {"a tr alone, no text engine", {"", "tr"}, false, TRILL_NET_LABEL},
        {"a tr alone, read as a word", {"", "tr"}, true, TRILL_NET_LABEL},
        {"a tr inside a word", {"Des", "tr", "uct"}, true, 0},
        {"a tr inside a word without a text engine", {"Des", "tr", "uct"}, false, TRILL_NET_LABEL},
        {"a tr ending a word", {"Des", "tr"}, true, TRILL_NET_LABEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrillPage page;
        // Above the first staff, the baseline two spacings above its top line.
        const std::vector<TBox> boxes = page.Write(c.pieces, 200, TRILL_FIRST_STAFF - 40);
        const TBox tr = boxes[1];
        TBox text = boxes[0].width > 0 ? BoxUnion(boxes[0], tr) : tr;
        if (boxes.size() > 2)
            text = BoxUnion(text, boxes[2]);
        const std::vector<test::ScriptedWord> words = {{"text", RectFromXYWH(text)}};
        const ordivo::SymbolData verdict = page.Find(TrillBoxAround(tr, 2), 2, c.bWords ? &words : nullptr);
        EXPECT_EQ(verdict.label, c.label);
        if (c.label == 0) {
            EXPECT_TRUE(page.log->questions.empty());
            continue;
        }
        // The group is the two letters; the net sees the square twice its
        // larger side around it.
        EXPECT_EQ(verdict.box, tr);
        ASSERT_EQ(page.log->questions.size(), 1u);
        const int side = 2 * std::max(tr.width, tr.height);
        EXPECT_EQ(page.log->questions[0].box,
                  (TBox{tr.x + tr.width / 2 - side / 2, tr.y + tr.height / 2 - side / 2, side, side}));
    }
}

TEST(TrillFinder, OnlyCandidatesAboveOrBetweenStavesWithDataAreExamined)
{
    struct Case {
        const char* what;
        QString text;
        int baseline;
        int nStaves;   // with per-staff data
        int label;
    };
    const Case cases[] = {
        {"above the first staff", "tr", TRILL_FIRST_STAFF - 40, 2, TRILL_NET_LABEL},
        {"between the staves", "tr", TRILL_SECOND_STAFF - 40, 2, TRILL_NET_LABEL},
        {"in the first staff's band", "tr", TRILL_FIRST_STAFF + 50, 2, 0},
        {"below the last staff with data", "tr", TRILL_SECOND_STAFF - 40, 1, 0},
        {"below the last staff", "tr", TRILL_SECOND_STAFF + 150, 2, 0},
        {"on a page without per-staff data", "tr", TRILL_FIRST_STAFF - 40, 0, 0},
        {"a tall narrow group", "t", TRILL_FIRST_STAFF - 40, 2, 0},
        {"a group whose net square leaves the page", "tr", 30, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrillPage page;
        const TBox tr = page.Write({c.text}, 200, c.baseline)[0];
        EXPECT_EQ(page.Find(TrillBoxAround(tr, 2), c.nStaves, nullptr).label, c.label);
        EXPECT_EQ(page.log->questions.size(), c.label != 0 ? 1u : 0u);
    }
}

TEST(TrillFinder, ASmallPieceRightOfTheLettersJoinsTheGroup)
{
    // Pieces right after the r, clear of its arm, where the start of a
    // trill line would lie; the group's height is 25 (a piece must cover
    // 3 × 3 pixels) and its width 35, so that a piece 2 wide leaves it
    // narrow enough.
    struct Case {
        const char* what;
        int width;
        int height;
        bool bJoined;
    };
    const Case cases[] = {
        {"a short upright stroke", 2, 5, true},
        {"a flat one", 6, 2, false},
        {"a speck", 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrillPage page;
        const TBox tr = page.Write({"tr"}, 200, TRILL_FIRST_STAFF - 40)[0];
        ASSERT_EQ(tr.height, 25);
        const TBox piece{tr.x + tr.width, tr.y + tr.height / 4 + 5, c.width, c.height};
        page.page.Fill(RectFromXYWH(piece));
        const ordivo::SymbolData verdict = page.Find(TrillBoxAround(tr, 2), 2, nullptr);
        ASSERT_EQ(verdict.label, TRILL_NET_LABEL);
        EXPECT_EQ(verdict.box, c.bJoined ? BoxUnion(tr, piece) : tr);
    }
}

} // namespace
} // namespace tv
