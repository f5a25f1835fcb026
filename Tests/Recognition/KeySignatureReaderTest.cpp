#include "Recognition/KeySignatureReader.h"

#include "KeySignTestPage.h"
#include "Recognition/StrokesThroughRow.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

using test::KeySignTestPage;

// Reader positions (128 bottom line .. 136 top line) as the drawing's
// positions (0 top line, downwards).
int DrawnPosition(int readerPosition)
{
    return 136 - readerPosition;
}

// The start box: the clef's, ending at column right.
TKeyReading StartRecord(int right)
{
    TKeyReading record;
    SetShortRect(record.boxes[0], right - 40, 60, right, 200);
    return record;
}

class KeySignatureReaderTest : public ::testing::Test {
protected:
    CKeySignatureReader& Build()
    {
        CLocStaveData& block = page.Build();
        reader = std::make_unique<CKeySignatureReader>(page.recognizer.GetRuns(), page.recognizer.GetUnit(),
                                                       page.staff, block.params);
        return *reader;
    }
    void Sharps(int x, const std::vector<int>& positions)
    {
        for (size_t i = 0; i < positions.size(); ++i)
            page.Sharp(x + 24 * static_cast<int>(i), DrawnPosition(positions[i]));
    }
    void Flats(int x, const std::vector<int>& positions)
    {
        for (size_t i = 0; i < positions.size(); ++i)
            page.Flat(x + 18 * static_cast<int>(i), DrawnPosition(positions[i]));
    }

    KeySignTestPage page;
    std::unique_ptr<CKeySignatureReader> reader;
};

TEST(KeySignatureReaderRules, PatternsByClefCode)
{
    ASSERT_NE(KeySharpPattern(1), nullptr);
    EXPECT_EQ(KeySharpPattern(1), KeySharpPattern(7));
    EXPECT_EQ(KeyFlatPattern(2), KeyFlatPattern(8));
    EXPECT_EQ(KeySharpPattern(3)[0], 133);
    EXPECT_EQ(KeyFlatPattern(5)[6], 130);
    for (int code : {0, 6, 9, -1}) {
        EXPECT_EQ(KeySharpPattern(code), nullptr) << code;
        EXPECT_EQ(KeyFlatPattern(code), nullptr) << code;
    }
}

// Sharps and flats both read: the sharps win only when they start less
// than a unit right of the flats.
TEST(KeySignatureReaderRules, TheEarlierReadingWins)
{
    const int unit = 4;
    EXPECT_EQ(ChooseKeyReading(2, 100 + 2 * unit, 2, 100, unit), 514);
    EXPECT_EQ(ChooseKeyReading(2, 100 + unit - 1, 3, 100, unit), 2 | KEY_READ_SHARPS);
    EXPECT_EQ(ChooseKeyReading(2, 100 + unit, 3, 100, unit), 3 | KEY_READ_FLATS);
    EXPECT_EQ(ChooseKeyReading(0, 0, 4, 300, unit), 4 | KEY_READ_FLATS);
    EXPECT_EQ(ChooseKeyReading(5, 500, 0, 0, unit), 5 | KEY_READ_SHARPS);
    EXPECT_EQ(ChooseKeyReading(0, 0, 0, 0, unit), 0);
}

TEST(KeySignatureReaderRules, ConfidenceOverTheAcceptanceLine)
{
    EXPECT_EQ(AccidentalConfidence(19, 18, 9), 111);
    EXPECT_EQ(AccidentalConfidence(27, 18, 9), 1000);
    EXPECT_EQ(AccidentalConfidence(18, 18, 9), 0);
    EXPECT_EQ(AccidentalConfidence(34, 33, 27), 37);
    EXPECT_EQ(AccidentalConfidence(29, 28, 24), 41);
    EXPECT_EQ(AccidentalConfidence(60, 33, 27), 1000);
}

TEST(KeySignatureReaderRules, ProfileMeasures)
{
    struct Case {
        std::vector<int16_t> counts;
        int peak;
        int margin;
        int expected;
    };
    const Case cases[] = {
        {{0, 2, 9, 3}, 9, 2, 2},          // the peak itself
        {{0, 8, 8, 1, 9}, 9, 2, 2},       // a rise to within the margin that falls away first
        {{0, 8, 9, 1}, 9, 2, 2},          // the rise runs into the peak
        {{0, 1, 2}, 9, 2, -1},            // never reached
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindPeakStart(c.counts.data(), static_cast<int>(c.counts.size()), c.peak, c.margin), c.expected);
    const std::vector<int16_t> counts{5, 3, 7, 1, 4};
    EXPECT_EQ(ProfileMinimum(counts.data(), 0, 3), 3);
    EXPECT_EQ(ProfileMinimum(counts.data(), 2, 3), 7);
    EXPECT_EQ(ProfileMinimum(counts.data(), 1, 5), 1);
    TShortRect box;
    SetShortRect(box, 0, 10, 4, 15);
    EXPECT_EQ(CountEmptyRows(box, counts.data()), 0);
    const std::vector<int16_t> rows{0, 3, 0, 0, 2};
    EXPECT_EQ(CountEmptyRows(box, rows.data()), 3);
}

// A break of two rows near the measured row is bridged; far from it, or in
// the plain form, it is not.
TEST_F(KeySignatureReaderTest, StrokesThroughARowBridgeSmallBreaks)
{
    page.Fill(300, 20, 300, 49);
    page.Fill(300, 52, 300, 79);   // a two-row break at 50, 51
    page.Fill(302, 40, 302, 59);
    page.Fill(304, 20, 304, 29);
    page.Fill(304, 40, 304, 59);   // a ten-row break
    Build();
    const CRunLengthImage& runs = page.recognizer.GetRuns();
    TShortRect box;
    SetShortRect(box, 300, 0, 306, 100);
    std::vector<int16_t> lengths(6);
    const TStrokeLengths bridged = MeasureStrokesThroughRow(runs, box, 45, 3, 10, lengths.data());
    EXPECT_EQ(lengths[0], 60);
    EXPECT_EQ(lengths[2], 20);
    EXPECT_EQ(lengths[4], 20);
    EXPECT_EQ(lengths[1], 0);
    EXPECT_EQ(bridged.nMax, 60);
    EXPECT_EQ(bridged.nMin, 0);
    const TStrokeLengths plain = MeasureStrokesThroughRow(runs, box, 45, lengths.data());
    EXPECT_EQ(lengths[0], 30);
    EXPECT_EQ(plain.nMax, 30);
    // The break lies beyond the reach from row 25.
    MeasureStrokesThroughRow(runs, box, 25, 3, 10, lengths.data());
    EXPECT_EQ(lengths[0], 30);
}

TEST_F(KeySignatureReaderTest, ThreeTrebleSharpsRead259)
{
    Sharps(200, {136, 133, 137});
    CKeySignatureReader& r = Build();
    TKeyReading record = StartRecord(190);
    EXPECT_EQ(r.ReadKeySignature(true, 1, record), 259);
    EXPECT_EQ(record.kind, KEY_ACCIDENTAL_SHARP);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(record.boxes[i].left, 200 - 3 + 24 * i, 6) << i;
    TKeyReading none = StartRecord(190);
    EXPECT_EQ(r.ReadKeySignature(true, 6, none), 0);
    EXPECT_EQ(none.boxes[0].right, 190) << "the record stays as it was";
}

// Ink between the clef and the first sharp ends the sharp's window only
// when it could be the sharp: a run narrower than half a sharp (a line
// thickened on a scanned page) and a run that misses the band around the
// sharp's position (a clef's tail) are passed over.
TEST(KeySignatureReaderInk, InkBeforeTheFirstSharpThatCannotBeItEndsNoWindow)
{
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"nothing there", 0, 0, 0, 0},
        {"five columns in the band", 193, 95, 197, 105},
        {"twelve columns below the band", 192, 150, 203, 170},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeySignTestPage page;
        for (size_t i = 0; i < 3; ++i)
            page.Sharp(210 + 24 * static_cast<int>(i), DrawnPosition(std::vector<int>{136, 133, 137}[i]));
        if (c.x1 > c.x0)
            page.Fill(c.x0, c.y0, c.x1, c.y1);
        CLocStaveData& block = page.Build();
        CKeySignatureReader reader(page.recognizer.GetRuns(), page.recognizer.GetUnit(), page.staff, block.params);
        TKeyReading record = StartRecord(190);
        EXPECT_EQ(reader.ReadKeySignature(true, 1, record), 259);
    }
}

TEST_F(KeySignatureReaderTest, FlatsReadByTheirPattern)
{
    Flats(200, {130, 133, 129, 132});
    CKeySignatureReader& r = Build();
    TKeyReading record = StartRecord(190);
    EXPECT_EQ(r.ReadKeySignature(false, 2, record), 4 | KEY_READ_FLATS);
    EXPECT_EQ(record.kind, KEY_ACCIDENTAL_FLAT);
}

// The seventh treble flat stands where engravers set it, F4 (129), an
// octave below the pattern's 136: it is read there.
TEST_F(KeySignatureReaderTest, TheSeventhFlatIsReadAnOctaveBelow)
{
    Flats(200, {132, 135, 131, 134, 130, 133, 129});
    CKeySignatureReader& r = Build();
    TKeyReading record = StartRecord(190);
    EXPECT_EQ(r.ReadKeySignature(true, 1, record), 7 | KEY_READ_FLATS);
    EXPECT_NEAR(record.boxes[6].left, 200 + 6 * 18, 4);
}

// The alto flats start at 129; missing there, the octave above (136) is
// tried. The second, 132, gets no second try.
TEST_F(KeySignatureReaderTest, AltoFlatsTryTheOctaveOfTheirFirst)
{
    Flats(200, {136});
    CKeySignatureReader& r = Build();
    TKeyReading reading;
    reading.kind = KEY_ACCIDENTAL_FLAT;
    EXPECT_EQ(r.ReadAccidentalRow(reading, KeyFlatPattern(3), 3, 190, false), 1);
    EXPECT_NEAR(reading.boxes[0].left, 200, 4);
    // Codes 1 and 2 have no octave retry.
    TKeyReading bass;
    bass.kind = KEY_ACCIDENTAL_FLAT;
    EXPECT_EQ(r.ReadAccidentalRow(bass, KeyFlatPattern(2), 2, 190, false), 0);
}

// The region test cancels a first reading; without a test nothing does.
TEST_F(KeySignatureReaderTest, TheRegionTestCancelsAFirstReading)
{
    Sharps(200, {136, 133});
    CKeySignatureReader& r = Build();
    TKeyReading record = StartRecord(190);
    EXPECT_EQ(r.ReadKeySignature(true, 1, record), 2 | KEY_READ_SHARPS);
    int nAsked = 0;
    r.SetRegionTest([&](const TShortRect&, const TStaffRecord&) {
        ++nAsked;
        return true;
    });
    record = StartRecord(190);
    EXPECT_EQ(r.ReadKeySignature(true, 1, record), 0);
    EXPECT_GT(nAsked, 0);
    nAsked = 0;
    record = StartRecord(190);
    EXPECT_EQ(r.ReadKeySignature(false, 1, record), 2 | KEY_READ_SHARPS);
    EXPECT_EQ(nAsked, 0);
}

TEST_F(KeySignatureReaderTest, SingleAccidentalsAreFoundAndScored)
{
    page.Sharp(200, DrawnPosition(134));
    page.Flat(400, DrawnPosition(131));
    CKeySignatureReader& r = Build();
    TShortRect box;
    SetShortRect(box, 192, 40, 230, 220);
    EXPECT_GT(r.FindSharpAt(box, 134), 0);
    EXPECT_NEAR(box.left, 197, 4);
    SetShortRect(box, 395, 40, 430, 220);
    EXPECT_GT(r.FindFlatAt(box, 131), 0);
    EXPECT_NEAR(box.left, 400, 4);
    // Nothing where nothing is drawn, and no flat where the sharp stands.
    SetShortRect(box, 600, 40, 640, 220);
    EXPECT_EQ(r.FindSharpAt(box, 134), 0);
    EXPECT_EQ(r.FindFlatAt(box, 131), 0);
    SetShortRect(box, 192, 40, 230, 220);
    EXPECT_EQ(r.FindAccidentalAt(KEY_ACCIDENTAL_FLAT, box, 134), 0);
    EXPECT_EQ(r.FindAccidentalAt(7, box, 134), 0);
}

// Found the second of four sharps, the reader confirms those after it.
TEST_F(KeySignatureReaderTest, ContinueConfirmsTheSharpsThatFollow)
{
    Sharps(200, {136, 133, 137, 134});
    CKeySignatureReader& r = Build();
    std::vector<TKeyStroke> strokes;
    for (int i = 0; i < 4; ++i) {
        const int x = 200 + 24 * i;
        const int c = r.PositionY(x, KeySharpPattern(1)[i]);
        strokes.push_back({x, c - 28, c + 33});
        strokes.push_back({x + 9, c - 32, c + 29});
    }
    TShortRect box;
    SetShortRect(box, 222, 40, 240, 220);
    EXPECT_EQ(r.ContinueKeySignature(1, 4 | KEY_READ_SHARPS, box, strokes.data(), static_cast<int>(strokes.size())),
              3);
    // A reading of seven with nothing after the fourth is not confirmed.
    EXPECT_EQ(r.ContinueKeySignature(1, 7 | KEY_READ_SHARPS, box, strokes.data(), static_cast<int>(strokes.size())),
              0);
}

} // namespace
} // namespace tv
