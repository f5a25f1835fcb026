#include "Mac/MacMFC/GDI/DC.h"
#include "Score/Pagging/ScoreFonts.h"
#include "../../TestData.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

// A staff with a 20-pixel space, its top line at TOP; steps count half
// spaces up from the bottom line. LW is the stem width.
constexpr int SPECIMEN_S = 20;
constexpr int LW = 2;
constexpr int TOP = 120;
constexpr int WIDTH = 870;
constexpr int HEIGHT = 320;
// Where the drawing is written, so that the committed copy under Tests/data
// can be made again.
constexpr const char* SPECIMEN = "music-font-specimen.png";

int LineY(int nLine)
{
    return TOP + (5 - nLine) * SPECIMEN_S;
}

int StepY(int nStep)
{
    return LineY(1) - nStep * SPECIMEN_S / 2;
}

using Drawing = std::function<void(CDC&, CScoreFonts&)>;

// The drawings on a white image, over the staff lines when asked.
QImage Render(const std::vector<Drawing>& drawings, bool bStaff)
{
    QImage image(WIDTH, HEIGHT, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        CDC dc(nullptr, new QPainter(&image), nullptr);
        CBrush black(0x000000);
        CScoreFonts fonts;
        fonts.Prepare(&dc, SPECIMEN_S, SPECIMEN_S, 100.0);
        for (int nLine = 1; bStaff && nLine <= 5; ++nLine) {
            const RECT line{0, LineY(nLine), WIDTH, LineY(nLine) + 1};
            dc.FillRect(&line, &black);
        }
        for (const Drawing& draw : drawings)
            draw(dc, fonts);
    }
    return image;
}

bool IsInk(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

// The ink's extent in pixels, right and bottom exclusive.
struct Box {
    int left = WIDTH, top = HEIGHT, right = 0, bottom = 0;
    bool IsEmpty() const { return right <= left; }
    double MiddleY() const { return (top + bottom) / 2.0; }
};

Box InkIn(const QImage& image, const QRect& area)
{
    Box box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (IsInk(image, x, y)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + 1);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// One drawing alone, without the staff.
Box InkOf(const Drawing& draw)
{
    return InkIn(Render({draw}, false), QRect(0, 0, WIDTH, HEIGHT));
}

// The ink of a drawing split into runs of inked columns within the rows
// from top to bottom (exclusive): one box per digit of a number.
std::vector<Box> ColumnRuns(const QImage& image, int top, int bottom)
{
    std::vector<Box> runs;
    Box run;
    for (int x = 0; x <= WIDTH; ++x) {
        const Box column = x < WIDTH ? InkIn(image, QRect(x, top, 1, bottom - top)) : Box();
        if (!column.IsEmpty()) {
            run.left = std::min(run.left, column.left);
            run.right = column.right;
            run.top = std::min(run.top, column.top);
            run.bottom = std::max(run.bottom, column.bottom);
        } else if (!run.IsEmpty()) {
            runs.push_back(run);
            run = Box();
        }
    }
    return runs;
}

// A note as the note and stem drawing place it: the stem's left edge at
// x - LW/2; a head left of an up stem right-aligned at the stem's right
// edge, a head right of a down stem starting at its left edge; the tip
// three and a half spaces from the head, the flags drawn from the tip.
struct StemmedNote {
    const char* what;
    int x;
    int nStep;
    int nShape;
    BOOL bOpen;
    BOOL bUp;
    int nFlags;

    int StemLeft() const { return x - LW / 2; }
    int Tip() const { return StepY(nStep) + (bUp ? -1 : 1) * 7 * SPECIMEN_S / 2; }
    Drawing Head() const
    {
        return [n = *this](CDC&, CScoreFonts& f) { f.DrawNoteHead(n.StemLeft(), StepY(n.nStep), n.nShape, n.bUp, n.bOpen, LW); };
    }
    Drawing Stem() const
    {
        return [n = *this](CDC& dc, CScoreFonts&) {
            CBrush black(0x000000);
            const RECT stem{n.StemLeft(), std::min(n.Tip(), StepY(n.nStep)), n.StemLeft() + LW,
                            std::max(n.Tip(), StepY(n.nStep))};
            dc.FillRect(&stem, &black);
        };
    }
    Drawing Flags() const
    {
        return [n = *this](CDC&, CScoreFonts& f) { f.DrawFlags(n.StemLeft(), n.Tip(), n.nFlags, !n.bUp); };
    }
};

const StemmedNote NOTES[] = {
    {"eighth up on line 1", 270, 0, 0, FALSE, TRUE, 1},
    {"sixteenth down on line 5", 310, 8, 0, FALSE, FALSE, 2},
    {"half up in space 2", 350, 3, 0, TRUE, TRUE, 0},
    {"32nd down in space 3", 390, 5, 0, FALSE, FALSE, 3},
    {"64th up below the staff", 430, -1, 0, FALSE, TRUE, 4},
    {"128th down above the staff", 470, 9, 0, FALSE, FALSE, 5},
    {"128th up on line 2", 510, 2, 0, FALSE, TRUE, 5},
    {"cross head", 560, 4, 1, FALSE, TRUE, 0},
    {"diamond head", 600, 5, 2, FALSE, TRUE, 0},
    {"triangle head", 640, 6, 3, FALSE, TRUE, 0},
    {"slash head", 680, 3, 4, FALSE, TRUE, 0},
    {"circled cross head", 720, 2, 5, FALSE, TRUE, 0},
};

// Whole note and breve: no stem, drawn at the stem position's head x.
struct LongNote {
    const char* what;
    int x;
    int nStep;
    int nKind;
    Drawing Head() const
    {
        return [n = *this](CDC&, CScoreFonts& f) { f.DrawLongNoteHead(n.x + LW - LW / 2, StepY(n.nStep), n.nKind, FALSE); };
    }
};

const LongNote LONG_NOTES[] = {
    {"whole note on line 3", 760, 4, 2},
    {"breve in space 1", 810, 1, 1},
};

constexpr int CLEF_X = 20;
constexpr int TIME_X = 160;

Drawing Clef()
{
    return [](CDC&, CScoreFonts& f) { f.DrawClef(1, FALSE, CLEF_X, LineY(2)); };
}

// Every digit once: the numerator over the middle line, the denominator
// under it.
Drawing TimeSignature()
{
    return [](CDC&, CScoreFonts& f) { f.DrawTimeSignature(TIME_X, LineY(3), 12345, 67890); };
}

std::vector<Drawing> Specimen()
{
    std::vector<Drawing> drawings{Clef(), TimeSignature()};
    for (const StemmedNote& note : NOTES) {
        drawings.push_back(note.Head());
        drawings.push_back(note.Stem());
        if (note.nFlags)
            drawings.push_back(note.Flags());
    }
    for (const LongNote& note : LONG_NOTES)
        drawings.push_back(note.Head());
    return drawings;
}

constexpr double TOLERANCE = 0.1 * SPECIMEN_S;

TEST(MusicFontSpecimen, HeadsSitOnTheirStepsAndMeetTheirStems)
{
    for (const StemmedNote& note : NOTES) {
        SCOPED_TRACE(note.what);
        const Box head = InkOf(note.Head());
        ASSERT_FALSE(head.IsEmpty());
        EXPECT_NEAR(head.MiddleY(), StepY(note.nStep), TOLERANCE);
        EXPECT_GE(head.bottom - head.top, 0.9 * SPECIMEN_S);
        EXPECT_LE(head.bottom - head.top, 1.3 * SPECIMEN_S);
        if (note.bUp)
            EXPECT_NEAR(head.right, note.StemLeft() + LW, 1);
        else
            EXPECT_NEAR(head.left, note.StemLeft(), 1);
    }
    for (const LongNote& note : LONG_NOTES) {
        SCOPED_TRACE(note.what);
        const Box head = InkOf(note.Head());
        ASSERT_FALSE(head.IsEmpty());
        EXPECT_NEAR(head.MiddleY(), StepY(note.nStep), TOLERANCE);
    }
    // The breve's side bars reach past its head; the whole note is a head.
    const Box whole = InkOf(LONG_NOTES[0].Head());
    EXPECT_GE(whole.bottom - whole.top, 0.9 * SPECIMEN_S);
    EXPECT_LE(whole.bottom - whole.top, 1.3 * SPECIMEN_S);
}

TEST(MusicFontSpecimen, FlagsStartAtTheStemTip)
{
    for (const StemmedNote& note : NOTES) {
        if (!note.nFlags)
            continue;
        SCOPED_TRACE(note.what);
        const Box flags = InkOf(note.Flags());
        ASSERT_FALSE(flags.IsEmpty());
        EXPECT_NEAR(note.bUp ? flags.top : flags.bottom, note.Tip(), 1);
        // Attached to the stem, on the side away from the head.
        EXPECT_NEAR(flags.left, note.StemLeft(), 1);
        EXPECT_GT(flags.right, note.StemLeft() + LW + SPECIMEN_S / 2);
        // Reaching toward the head, further with more flags.
        EXPECT_GT(std::abs((note.bUp ? flags.bottom : flags.top) - note.Tip()), SPECIMEN_S + (note.nFlags - 1) * SPECIMEN_S / 2);
    }
}

// A metronome mark is the note (head, stem, flags) and its dots, then "=" and
// the digits, each standing clear of the next, at the tempo dialog's size and
// at a staff's.
TEST(MusicFontSpecimen, MetronomeMarkNotesKeepClearOfTheEqualsSign)
{
    struct Case {
        const char* what;
        int nKind;
        int nDots;
    } const cases[] = {
        {"half", 3, 0},       {"quarter", 4, 0},          {"dotted quarter", 4, 1}, {"eighth", 5, 0},
        {"dotted eighth", 5, 1}, {"sixteenth", 6, 0}, {"128th", 9, 0},
    };
    for (const int nSpacing : {12, SPECIMEN_S}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(nSpacing));
            const QImage image = Render({[&](CDC& dc, CScoreFonts& fonts) {
                                            fonts.Prepare(&dc, nSpacing, nSpacing, 100.0);
                                            fonts.DrawMetronomeMark(20, HEIGHT / 2, c.nKind, c.nDots, 96);
                                        }},
                                        false);
            // The note, each dot, "=", "9" and "6".
            const std::vector<Box> runs = ColumnRuns(image, 0, HEIGHT);
            ASSERT_EQ(runs.size(), static_cast<size_t>(1 + c.nDots + 3));
            // "=" is two bars, not a note's height.
            const Box& equals = runs[static_cast<size_t>(1 + c.nDots)];
            EXPECT_LT(equals.bottom - equals.top, runs[0].bottom - runs[0].top);
        }
    }
}

TEST(MusicFontSpecimen, TimeSignatureDigitsFillTheirTwoSpaces)
{
    const QImage image = Render({TimeSignature()}, false);
    const int nMiddle = LineY(3);
    struct Half {
        const char* what;
        int nRowsFrom, nRowsTo;   // the rows searched
        int top, bottom;          // the two spaces the digits fill
    } const halves[] = {
        {"numerator 1 to 5", 0, nMiddle, LineY(5), nMiddle},
        {"denominator 6 to 0", nMiddle, HEIGHT, nMiddle, LineY(1)},
    };
    for (const Half& half : halves) {
        SCOPED_TRACE(half.what);
        const std::vector<Box> digits = ColumnRuns(image, half.nRowsFrom, half.nRowsTo);
        ASSERT_EQ(digits.size(), 5u);
        for (const Box& digit : digits) {
            EXPECT_NEAR(digit.top, half.top, TOLERANCE);
            EXPECT_NEAR(digit.bottom, half.bottom, TOLERANCE);
        }
        // Centred on the signature's x.
        EXPECT_NEAR((digits.front().left + digits.back().right) / 2.0, TIME_X, TOLERANCE);
    }
}

// White areas of the drawing that ink closes in from every side.
std::vector<Box> Counters(const QImage& image)
{
    std::vector<int> seen(WIDTH * HEIGHT, 0);
    std::vector<Box> counters;
    for (int y0 = 0; y0 < HEIGHT; ++y0)
        for (int x0 = 0; x0 < WIDTH; ++x0) {
            if (seen[y0 * WIDTH + x0] || IsInk(image, x0, y0))
                continue;
            Box box;
            bool bOpen = false;
            std::vector<QPoint> stack{{x0, y0}};
            seen[y0 * WIDTH + x0] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                box.left = std::min(box.left, p.x());
                box.right = std::max(box.right, p.x() + 1);
                box.top = std::min(box.top, p.y());
                box.bottom = std::max(box.bottom, p.y() + 1);
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= WIDTH || q.y() >= HEIGHT) {
                        bOpen = true;
                        continue;
                    }
                    if (!seen[q.y() * WIDTH + q.x()] && !IsInk(image, q.x(), q.y())) {
                        seen[q.y() * WIDTH + q.x()] = 1;
                        stack.push_back(q);
                    }
                }
            }
            if (!bOpen)
                counters.push_back(box);
        }
    return counters;
}

TEST(MusicFontSpecimen, GClefCurlsAroundLineTwo)
{
    const QImage image = Render({Clef()}, false);
    const Box clef = InkIn(image, QRect(0, 0, WIDTH, HEIGHT));
    // Standing on the staff: above its top line, below its bottom line.
    EXPECT_LT(clef.top, LineY(5));
    EXPECT_GT(clef.bottom, LineY(1));
    EXPECT_GE(clef.left, CLEF_X - 1);

    // The curl's counter is the closed white area that line 2 crosses, and
    // it is centred near that line.
    const std::vector<Box> counters = Counters(image);
    const auto curl = std::find_if(counters.begin(), counters.end(),
                                   [](const Box& b) { return b.top < LineY(2) && b.bottom > LineY(2); });
    ASSERT_NE(curl, counters.end());
    EXPECT_NEAR(curl->MiddleY(), LineY(2), SPECIMEN_S / 2);
    EXPECT_GT(curl->bottom - curl->top, SPECIMEN_S / 2);
}

// Writes the specimen for Tests/data and checks that the committed copy
// still shows the font as it draws now.
TEST(MusicFontSpecimen, CommittedSpecimenIsCurrent)
{
    const QImage image = Render(Specimen(), true);
    ASSERT_TRUE(image.save(SPECIMEN));

    const QImage committed = QImage(TestDataPath(SPECIMEN)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(committed.size(), image.size());
    int nDiffering = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            nDiffering += IsInk(image, x, y) != IsInk(committed, x, y);
    EXPECT_LT(nDiffering, WIDTH * HEIGHT / 1000);
}

} // namespace
} // namespace tv
