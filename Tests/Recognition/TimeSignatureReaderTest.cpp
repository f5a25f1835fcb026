#include "Recognition/TimeSignatureReader.h"

#include "BuilderPage.h"
#include "DrawnPage.h"
#include "KeySignTestPage.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/PageRecognizer.h"

#include <QFont>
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
using test::StaffPage;

// A 300-dpi page (unit 4) with one staff of spacing 20, lines at rows 100
// to 180 from x 50 to 1150; digits are drawn in DejaVu Sans Bold, each two
// spacings tall as in a time signature.
class TimeSignReaderPage {
public:
    // Staves whose top lines lie at the rows given.
    explicit TimeSignReaderPage(const std::vector<int>& tops = {100}, int height = 300)
        : page(1200, height), m_pTable(std::make_unique<TStaffTable>())
    {
        for (size_t i = 0; i < tops.size(); ++i)
            page.StraightStaff(m_pTable->records[i], 50, 1150, tops[i]);
        m_pTable->staffCount() = static_cast<int>(tops.size());
        m_pTable->SetCurrent(0);
        m_pTableRef = m_pTable.get();
    }

    // The text's ink from column x, its top at row top, height rows tall;
    // the ink's box.
    TShortRect Text(const QString& text, int x, int top, int height)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(height * 100 / 72);
        QImage image(400, 3 * height, QImage::Format_Grayscale8);
        image.fill(255);
        {
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(10, 2 * height, text);
        }
        int left = image.width();
        int right = -1;
        int first = image.height();
        int last = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int xx = 0; xx < image.width(); ++xx)
                if (image.pixelColor(xx, y).lightness() < 128) {
                    left = std::min(left, xx);
                    right = std::max(right, xx);
                    first = std::min(first, y);
                    last = std::max(last, y);
                }
        // Scaled to the height asked, row by row and column by column.
        const double scale = double(height) / double(last - first + 1);
        const int width = static_cast<int>((right - left + 1) * scale + 0.5);
        for (int y = 0; y < height; ++y)
            for (int xx = 0; xx < width; ++xx) {
                const int sx = left + static_cast<int>(xx / scale);
                const int sy = first + static_cast<int>(y / scale);
                if (image.pixelColor(sx, sy).lightness() < 128)
                    page.Ink(x + xx, top + y);
            }
        return {static_cast<int16_t>(x), static_cast<int16_t>(top), static_cast<int16_t>(x + width),
                static_cast<int16_t>(top + height)};
    }
    // A time signature of two numbers from column x: the upper one from the
    // top line to the middle line, the lower one from there to the bottom
    // line. The box over both.
    TShortRect Meter(const QString& upper, const QString& lower, int x, int top = 100)
    {
        const TShortRect a = Text(upper, x, top, 42);
        const TShortRect b = Text(lower, x, top + 40, 42);
        return {static_cast<int16_t>(std::min(a.left, b.left)), a.top,
                static_cast<int16_t>(std::max(a.right, b.right)), b.bottom};
    }

    // A cut time from column x on the staff whose top line is at row top:
    // a C between the second and the fourth line (a thick left side, thin
    // arms along the lines, tips bent in at the right) and a thin stroke
    // through it reaching a space beyond the C. The box of the C.
    TShortRect CutTime(int x, int top = 100)
    {
        page.Fill(CRect(x, top + 22, x + 10, top + 59));
        page.Fill(CRect(x, top + 20, x + 32, top + 25));
        page.Fill(CRect(x, top + 55, x + 32, top + 60));
        page.Fill(CRect(x + 26, top + 25, x + 32, top + 31));
        page.Fill(CRect(x + 26, top + 49, x + 32, top + 55));
        page.Fill(CRect(x + 16, top, x + 19, top + 81));
        return {static_cast<int16_t>(x), static_cast<int16_t>(top + 20), static_cast<int16_t>(x + 32),
                static_cast<int16_t>(top + 60)};
    }

    CTimeSignatureReader& Reader()
    {
        if (!m_pReader) {
            run = std::make_unique<DrawnPageRun>(page);
            m_pReader = std::make_unique<CTimeSignatureReader>(run->recognizer, &m_pTableRef);
        }
        return *m_pReader;
    }
    const TStaffRecord& Staff() const { return m_pTable->records[0]; }
    TStaffTable& Table() { return *m_pTable; }

    StaffPage page;
    std::unique_ptr<DrawnPageRun> run;

private:
    std::unique_ptr<TStaffTable> m_pTable;
    TStaffTable* m_pTableRef = nullptr;
    std::unique_ptr<CTimeSignatureReader> m_pReader;
};

// The digits of time signatures, drawn above the middle line, are read as
// themselves; the round ones through their holes. (DejaVu's 1 carries a
// flag too wide and its 3 a left side too thin for the rules, which follow
// engraved time-signature digits.)
TEST(TimeSignDigits, DrawnDigitsAreRecognised)
{
    std::string misread;
    for (const char digit : std::string("245689")) {
        TimeSignReaderPage p;
        const TShortRect box = p.Text(QString(QChar(digit)), 300, 100, 41);
        const int read = p.Reader().RecognizeDigit(box, 120);
        if (read != digit - '0')
            misread += std::string(1, digit) + "->" + std::to_string(read) + " ";
    }
    EXPECT_EQ(misread, "");
}

// The holes of looped halves: a closed hole gives a type, an open one
// the side it opens to, and a bar or a hole too short nothing.
TEST(TimeSignDigits, LoopTracesTellHolesApart)
{
    TimeSignReaderPage p;
    // A ring 30 wide, 20 tall, strokes 4 thick: a closed, balanced hole.
    p.page.Fill(CRect(300, 200, 330, 204));
    p.page.Fill(CRect(300, 216, 330, 220));
    p.page.Fill(CRect(300, 200, 304, 220));
    p.page.Fill(CRect(326, 200, 330, 220));
    // The same without its left side: open to the left.
    p.page.Fill(CRect(400, 200, 430, 204));
    p.page.Fill(CRect(400, 216, 430, 220));
    p.page.Fill(CRect(426, 200, 430, 220));
    // A solid bar over the middle row.
    p.page.Fill(CRect(500, 200, 530, 220));
    // A ring whose hole is 3 rows tall.
    p.page.Fill(CRect(600, 200, 630, 203));
    p.page.Fill(CRect(600, 206, 630, 209));
    p.page.Fill(CRect(600, 200, 604, 209));
    p.page.Fill(CRect(626, 200, 630, 209));
    CTimeSignatureReader& reader = p.Reader();
    EXPECT_EQ(reader.TraceDigitLoop(TShortRect{300, 200, 330, 220}, 219, true), DIGIT_LOOP_BALANCED);
    EXPECT_EQ(reader.TraceDigitLoop(TShortRect{300, 200, 330, 220}, 219, false), DIGIT_LOOP_BALANCED);
    EXPECT_EQ(reader.TraceDigitLoop(TShortRect{401, 200, 430, 220}, 219, true), DIGIT_LOOP_OPEN_LEFT);
    EXPECT_EQ(reader.TraceDigitLoop(TShortRect{500, 200, 530, 220}, 219, true), DIGIT_LOOP_NONE);
    EXPECT_EQ(reader.TraceDigitLoop(TShortRect{600, 200, 630, 209}, 208, true), DIGIT_LOOP_NONE);
}

// Round digits by their two loop readings.
TEST(TimeSignDigits, RoundDigitsByTheirLoops)
{
    std::string got;
    for (const char digit : std::string("3689")) {
        TimeSignReaderPage p;
        const TShortRect box = p.Text(QString(QChar(digit)), 300, 200, 41);
        got += std::to_string(p.Reader().ClassifyRoundDigit(box).first);
    }
    EXPECT_EQ(got, "3689");
}

// The slanted stroke of a 4; none where the rows below the start are
// empty or staff lines, nor where the right trace is too short.
TEST(TimeSignDigits, TheSlantOfAFour)
{
    TimeSignReaderPage p;
    const TShortRect four = p.Text(QStringLiteral("4"), 300, 100, 41);
    p.page.Fill(CRect(500, 100, 530, 103));
    CTimeSignatureReader& reader = p.Reader();
    EXPECT_EQ(reader.IsFourShape(four, 120), 4);
    EXPECT_EQ(reader.IsFourShape(TShortRect{700, 100, 730, 141}, 120), 0);
    EXPECT_EQ(reader.IsFourShape(TShortRect{500, 100, 530, 104}, 104), 0);
}

// Two numbers over a staff: the numerators and denominators allowed, a
// denominator of 3, 6 or 9 read as 8, 12 from its narrow 1.
TEST(TimeSignDigits, BothNumbersOfAStaffBox)
{
    struct Case {
        const char* upper;
        const char* lower;
        bool bRead;
        int numerator;
        int denominator;
    };
    const Case cases[] = {
        {"2", "4", true, 2, 4},   {"4", "4", true, 4, 4},   {"2", "2", true, 2, 2},   {"6", "8", true, 6, 8},
        {"9", "8", true, 9, 8},   {"12", "8", true, 12, 8}, {"5", "4", true, 5, 4},   {"6", "4", true, 6, 4},
        {"4", "16", true, 4, 16}, {"4", "6", true, 4, 8},   {"2", "9", true, 2, 8},   {"16", "4", false, 0, 4},
        {"4", "5", false, 4, 0},
    };
    std::string wrong;
    for (const Case& c : cases) {
        TimeSignReaderPage p;
        const TShortRect box = p.Meter(QString::fromLatin1(c.upper), QString::fromLatin1(c.lower), 300);
        int numerator = -1;
        int denominator = -1;
        const bool bRead = p.Reader().ReadTimeSignatureDigits(box, numerator, denominator);
        if (bRead != c.bRead || numerator != c.numerator || denominator != c.denominator)
            wrong += std::string(c.upper) + "/" + c.lower + "->" + std::to_string(numerator) + "/" +
                     std::to_string(denominator) + " ";
    }
    EXPECT_EQ(wrong, "");
}

// A time signature after a clef box is read by its profiles, its box moved
// onto it; nothing after the clef reads nothing.
TEST(TimeSignReading, TwoNumbersAfterAClef)
{
    struct Case {
        const char* upper;
        const char* lower;
        int code;
    };
    std::string wrong;
    for (const Case& c : {Case{"4", "4", 0x404}, Case{"6", "8", 0x608}, Case{"2", "4", 0x204}, Case{"9", "8", 0x908},
                          Case{"", "", 0}}) {
        TimeSignReaderPage p;
        p.page.Fill(CRect(200, 90, 230, 190));   // the clef
        TShortRect meter{};
        if (*c.upper != '\0')
            meter = p.Meter(QString::fromLatin1(c.upper), QString::fromLatin1(c.lower), 260);
        TShortRect box{200, 90, 230, 190};
        const int code = p.Reader().ReadTimeSignatureAt(box, p.Staff());
        if (code != c.code)
            wrong += std::string(c.upper) + "/" + c.lower + "->" + std::to_string(code) + " ";
        // The box moves onto the digits.
        if (code != 0) {
            EXPECT_GE(box.left, 230);
            EXPECT_LT(box.left, meter.right);
            EXPECT_GT(box.right, meter.left);
        }
    }
    EXPECT_EQ(wrong, "");
}

// A cut time after a clef is read by its stroke and the C around it, and
// the box moves onto the C as it does onto digits.
TEST(TimeSignReading, CutTimeAfterAClef)
{
    TimeSignReaderPage p;
    p.page.Fill(CRect(200, 90, 230, 190));
    const TShortRect cut = p.CutTime(260);
    TShortRect box{200, 90, 230, 190};
    EXPECT_EQ(p.Reader().ReadTimeSignatureAt(box, p.Staff()), 2);
    EXPECT_EQ(box.left, cut.left);
    EXPECT_EQ(box.right, cut.right);
    EXPECT_LE(box.top, cut.top);
    EXPECT_GE(box.bottom, cut.bottom);
}

// 12 over a centred 8, as engraved: the 1 a narrow stroke standing apart
// in the columns over the whole staff, the 2 after it joined to the first
// digit's box.
TEST(TimeSignReading, ANarrowFirstDigitJoinsTheSecond)
{
    TimeSignReaderPage p;
    p.page.Fill(CRect(200, 90, 230, 190));
    p.page.Fill(CRect(260, 101, 266, 141));
    const TShortRect two = p.Text(QStringLiteral("2"), 274, 100, 42);
    // Measured well below the staff.
    const TShortRect eight = p.Text(QStringLiteral("8"), 1000, 240, 42);
    const int width = eight.right - eight.left;
    p.Text(QStringLiteral("8"), (260 + two.right - width) / 2, 140, 42);
    TShortRect box{200, 90, 230, 190};
    EXPECT_EQ(p.Reader().ReadTimeSignatureAt(box, p.Staff()), 0xC08);
    EXPECT_EQ(box.left, 260);
    EXPECT_GE(box.right, two.right - 1);
}

// Nothing to read: a barline right after the clef is neither cut time nor
// digits, and a region cut at the page's right edge reads nothing.
TEST(TimeSignReading, BarlinesAndThePageEdgeReadNothing)
{
    TimeSignReaderPage p;
    p.page.Fill(CRect(200, 90, 230, 190));
    p.page.Fill(CRect(250, 100, 253, 182));
    p.page.Fill(CRect(1160, 90, 1190, 190));
    TShortRect clef{200, 90, 230, 190};
    EXPECT_EQ(p.Reader().ReadTimeSignatureAt(clef, p.Staff()), 0);
    EXPECT_EQ(clef, (TShortRect{200, 90, 230, 190}));
    TShortRect last{1160, 90, 1190, 190};
    EXPECT_EQ(p.Reader().ReadTimeSignatureAt(last, p.Staff()), 0);
}

// A barline is a thin full-height stroke; a digit box is none.
TEST(TimeSignReading, BarlineBoxes)
{
    TimeSignReaderPage p;
    p.page.Fill(CRect(300, 100, 303, 182));
    const TShortRect digits = p.Meter(QStringLiteral("4"), QStringLiteral("4"), 400);
    EXPECT_EQ(p.Reader().IsBarlineBox(TShortRect{298, 100, 306, 182}, p.Staff()), 0);
    EXPECT_EQ(p.Reader().IsBarlineBox(digits, p.Staff()), 1028);
}

// What the key scan asks: two numbers and a thin full-height stroke stop
// it; a sharp does not.
TEST(TimeSignReading, TheKeyScanStopsAtATimeSignature)
{
    TimeSignReaderPage p;
    const TShortRect digits = p.Meter(QStringLiteral("3"), QStringLiteral("4"), 300);
    p.page.Fill(CRect(500, 100, 503, 182));
    p.page.Sharp(700, 130, 20);
    CTimeSignatureReader& reader = p.Reader();
    TShortRect box = digits;
    EXPECT_NE(reader.IsTimeSignatureBox(box, p.Staff()), 0);
    EXPECT_EQ(box.top, 101);
    EXPECT_EQ(box.bottom, 180);
    TShortRect stroke{500, 100, 503, 182};
    EXPECT_EQ(reader.IsTimeSignatureBox(stroke, p.Staff()), 2);
    TShortRect sharp{690, 100, 711, 182};
    EXPECT_EQ(reader.IsTimeSignatureBox(sharp, p.Staff()), 0);
    // As the key reader's region test.
    const CKeySignatureReader::RegionTest test = reader.KeyRegionTest();
    EXPECT_TRUE(test(digits, p.Staff()));
    EXPECT_FALSE(test(TShortRect{690, 100, 711, 182}, p.Staff()));
}

// As the key reader's region test the time-signature test lets a key of
// sharps be read; a thin stroke through the staff after the clef, the
// stroke of a cut time, cancels the reading.
TEST(TimeSignReading, TheKeyReaderAsksTheTimeSignatureTest)
{
    for (const bool bStroke : {false, true}) {
        SCOPED_TRACE(bStroke);
        test::KeySignTestPage page;
        if (bStroke)
            page.Fill(200, 100, 203, 182);
        else {
            page.Sharp(200, 0);
            page.Sharp(224, 3);
        }
        CLocStaveData& block = page.Build();
        CKeySignatureReader reader(page.recognizer.GetRuns(), page.recognizer.GetUnit(), page.staff, block.params);
        auto pTable = std::make_unique<TStaffTable>();
        pTable->records[0] = page.staff;
        pTable->staffCount() = 1;
        pTable->SetCurrent(0);
        TStaffTable* pTableRef = pTable.get();
        CTimeSignatureReader timeReader(page.recognizer, &pTableRef);
        reader.SetRegionTest(timeReader.KeyRegionTest());
        TKeyReading record;
        SetShortRect(record.boxes[0], 150, 60, 190, 200);
        const int read = reader.ReadKeySignature(true, 1, record);
        EXPECT_EQ(read, bStroke ? 0 : 2 | KEY_READ_SHARPS);
    }
}

// The vote of a system's staves.
TEST(TimeSignVote, StavesVote)
{
    struct Case {
        const char* name;
        std::vector<int> values;
        bool bFound;
        int numerator;
        int denominator;
    };
    const Case cases[] = {
        {"2 of 4 read 3/4", {0x304, 0, 0x304, 0}, true, 3, 4},
        // Decided, but fewer than a quarter of the staves read it: the
        // system records nothing (VoteTimeSignatures).
        {"1 of 5 reads 3/4", {0x304, 0, 0, 0, 0}, true, 3, 4},
        {"symbol on 2 of 5", {4, 4, 0, 0, 0}, false, 0, 0},
        {"symbol on 3 of 5", {4, 4, 4, 0, 0}, true, 0, 4},
        {"8 against 3 equally often", {0x804, 0x304}, true, 3, 4},
        {"9 against 3 in the denominator", {0x409, 0x403}, true, 4, 3},
        {"ties go to the larger", {0x204, 0x404}, true, 4, 4},
        {"one staff, two numbers", {0x608}, true, 6, 8},
        {"one staff, numerator 8", {0x808}, true, 8, 8},
        {"two staves, one reads 8", {0x808, 0}, false, 0, 0},
        {"two staves, both read 8", {0x808, 0x808}, true, 8, 8},
        {"a symbol outnumbers numbers", {2, 2, 0x404}, true, 0, 2},
        {"nothing read", {0, 0, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTimeSignatureVote vote = DecideTimeSignatureVote(c.values);
        EXPECT_EQ(vote.bFound, c.bFound);
        if (c.bFound) {
            EXPECT_EQ(vote.numerator, c.numerator);
            EXPECT_EQ(vote.denominator, c.denominator);
        }
    }
}

// One system of staves at the rows given, a clef box at columns 200 to 230
// of each, for the staff-wise vote at the system start; the test draws what
// each staff holds after its clef, then votes.
class SystemVotePage {
public:
    explicit SystemVotePage(const std::vector<int>& tops) : page(tops, 1100), m_tops(tops)
    {
        const int n = Staves();
        for (int i = 0; i < n; ++i) {
            m_builder.AddStaff(50, 1150, tops[i], i + 1 < n);
            page.page.Fill(CRect(200, tops[i] - 10, 230, tops[i] + 90));
        }
        m_builder.BuildPage(nullptr, false);
        m_context.pBuilder = &m_builder.Builder();
    }

    int Staves() const { return static_cast<int>(m_tops.size()); }

    // The vote over the staves as drawn; their keys are empty.
    void Vote()
    {
        const int n = Staves();
        m_pRun = std::make_unique<DrawnPageRun>(page.page, 300, &m_context);
        std::vector<int16_t> keys(n, 0);
        times.assign(n, -1);
        boxes.assign(size_t(n) * CPageRecognizer::MEASURE_START_BOXES, TShortRect{});
        for (int i = 0; i < n; ++i)
            boxes[size_t(i) * CPageRecognizer::MEASURE_START_BOXES] =
                TShortRect{200, static_cast<int16_t>(m_tops[i] - 10), 230, static_cast<int16_t>(m_tops[i] + 90)};
        EXPECT_EQ(m_pRun->recognizer.VoteTimeSignatures(page.Table(), keys.data(), times.data(), boxes.data()), 1);
    }

    const CLocMgrTimeSign& Manager() const { return m_pRun->recognizer.GetLocMgrs().m_timeSign; }
    TShortRect TimeBox(int i) const { return boxes[size_t(i) * CPageRecognizer::MEASURE_START_BOXES + 8]; }

    TimeSignReaderPage page;
    std::vector<int16_t> times;
    std::vector<TShortRect> boxes;

private:
    std::vector<int> m_tops;
    test::BuilderPage m_builder;
    TRecogWorkerContext m_context{};
    std::unique_ptr<DrawnPageRun> m_pRun;
};

// A system's staves read after their clefs and vote: two of four staves
// reading 2/4 record it on all four, the silent ones at the first reader's
// place; one of five records nothing, and each staff's time box becomes
// the mark where its key ends.
TEST(TimeSignVote, TheStavesOfASystemRecordTheirVote)
{
    struct Case {
        const char* name;
        std::vector<int> tops;
        std::vector<bool> digits;
        bool bRecorded;
    };
    const Case cases[] = {
        {"2 of 4", {100, 300, 500, 700}, {true, false, true, false}, true},
        {"1 of 5", {100, 300, 500, 700, 900}, {false, false, true, false, false}, false},
        {"one staff", {100}, {true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemVotePage p(c.tops);
        const int n = p.Staves();
        for (int i = 0; i < n; ++i)
            if (c.digits[i])
                p.page.Meter(QStringLiteral("2"), QStringLiteral("4"), 260, c.tops[i]);
        p.Vote();
        const CLocMgrTimeSign& manager = p.Manager();
        if (!c.bRecorded) {
            EXPECT_EQ(manager.GetCount(), 0);
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(p.TimeBox(i).left, 230) << i;
                EXPECT_EQ(p.TimeBox(i).right, 230) << i;
            }
            continue;
        }
        ASSERT_EQ(manager.GetCount(), 1);
        const TTimeSignData& entry = manager.GetEntry(0);
        EXPECT_EQ(entry.m_numerator, 2);
        EXPECT_EQ(entry.m_denominator, 4);
        ASSERT_EQ(static_cast<int>(entry.m_parts.size()), n);
        const int firstReader = static_cast<int>(std::find(c.digits.begin(), c.digits.end(), true) - c.digits.begin());
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(p.times[i], c.digits[i] ? 0x204 : 0) << i;
            EXPECT_EQ(entry.m_parts[i].m_bFromNets, 0) << i;
            EXPECT_EQ(entry.m_parts[i].m_rc.left, p.TimeBox(firstReader).left) << i;
            EXPECT_GT(entry.m_parts[i].m_rc.left, 230) << i;
        }
    }
}

// A cut time read on the staves of a system wins the vote, passes the shape
// check on every staff over the C's columns and is recorded there.
TEST(TimeSignVote, ACutTimeIsCheckedOnEveryStaffAndRecorded)
{
    for (const std::vector<int>& tops : {std::vector<int>{100, 300, 500}, std::vector<int>{100}}) {
        SCOPED_TRACE(tops.size());
        SystemVotePage p(tops);
        TShortRect cut{};
        for (const int top : tops)
            cut = p.page.CutTime(260, top);
        p.Vote();
        ASSERT_EQ(p.Manager().GetCount(), 1);
        const TTimeSignData& entry = p.Manager().GetEntry(0);
        EXPECT_EQ(entry.m_numerator, 0);
        EXPECT_EQ(entry.m_denominator, 2);
        ASSERT_EQ(static_cast<int>(entry.m_parts.size()), p.Staves());
        for (int i = 0; i < p.Staves(); ++i) {
            EXPECT_EQ(p.times[i], 2) << i;
            EXPECT_EQ(entry.m_parts[i].m_rc.left, cut.left) << i;
            EXPECT_EQ(entry.m_parts[i].m_rc.right, cut.right) << i;
        }
    }
}

// A system with a staff that has no measure start in the column (no box 0)
// neither reads nor votes there, though its staves hold a meter.
TEST(TimeSignVote, ASystemWithoutAStartInTheColumnHasNoVote)
{
    const std::vector<int> tops = {100, 300};
    TimeSignReaderPage p(tops, 1100);
    test::BuilderPage builder;
    builder.AddStaff(50, 1150, tops[0], true);
    builder.AddStaff(50, 1150, tops[1], false);
    builder.BuildPage(nullptr, false);
    TRecogWorkerContext context{};
    context.pBuilder = &builder.Builder();
    for (const int top : tops) {
        p.page.Fill(CRect(200, top - 10, 230, top + 90));
        p.Meter(QStringLiteral("2"), QStringLiteral("4"), 260, top);
    }
    DrawnPageRun run(p.page, 300, &context);
    std::vector<int16_t> keys(2, 0);
    std::vector<int16_t> times(2, -1);
    std::vector<TShortRect> boxes(size_t(2) * CPageRecognizer::MEASURE_START_BOXES);
    boxes[0] = TShortRect{200, static_cast<int16_t>(tops[0] - 10), 230, static_cast<int16_t>(tops[0] + 90)};
    EXPECT_EQ(run.recognizer.VoteTimeSignatures(p.Table(), keys.data(), times.data(), boxes.data()), 1);
    EXPECT_EQ(run.recognizer.GetLocMgrs().m_timeSign.GetCount(), 0);
    EXPECT_EQ(times[0], -1);
    EXPECT_EQ(times[1], -1);
}

} // namespace
} // namespace tv
