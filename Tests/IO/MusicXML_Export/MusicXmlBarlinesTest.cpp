/*
 * Checks what the export writes at the edges of a measure: repeat styles, endings, jump words,
 * segno and coda. A fixture test first adds a part to the score it inherits, then exports to one
 * string and searches that. Order is tested by comparing the positions of two finds, and an absent
 * element by expecting npos. In the expected strings a run of vertical bars after a line break
 * shows the nesting depth.
 */
#include "MusicXmlTestSupport.h"

#include "Score/BarlineChunk.h"
#include "Score/System.h"

#include <string>

namespace tv::musicxmltest {
namespace {

using MusicXmlBarlines = MusicXmlExport;

TEST_F(MusicXmlBarlines, RepeatBarlinesWriteStylesAndDirections)
{
    BuildRepeatedMeasure(*this);
    const std::string text = Plain(Export());
    EXPECT_NE(text.find("<barline location=\"left\">\n||||<bar-style>heavy-light</bar-style>\n"
                        "||||<repeat direction=\"forward\"/>\n|||</barline>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<barline location=\"right\">\n||||<bar-style>light-heavy</bar-style>\n"
                        "||||<repeat direction=\"backward\"/>\n|||</barline>\n||</measure>"),
              std::string::npos);
    // The left barline follows the attributes.
    EXPECT_LT(text.find("</attributes>"), text.find("<barline location=\"left\">"));
}

TEST_F(MusicXmlBarlines, PlainBarlinesWriteNoElement)
{
    // Two systems give an inner barline besides the outer ones, so none of these places may write
    // the element.
    AddPart(1, 2);
    EXPECT_EQ(Export().find("<barline"), std::string::npos);
}

TEST_F(MusicXmlBarlines, FirstEndingOverTwoSystemsStartsAndStops)
{
    BuildFirstEndingOverTwoSystems(*this);
    const std::string text = Export();
    // MeasureText counts from 0: the ending opens in measure 0, closes in measure 1, and measure 2
    // lies outside it.
    EXPECT_NE(MeasureText(text, 0).find("<ending number=\"1\" type=\"start\"></ending>"), std::string::npos) << text;
    EXPECT_EQ(MeasureText(text, 1).find("type=\"start\""), std::string::npos);
    EXPECT_NE(MeasureText(text, 1).find("<ending number=\"1\" type=\"stop\"></ending>"), std::string::npos)
        << MeasureText(text, 1);
    EXPECT_EQ(MeasureText(text, 2).find("<ending"), std::string::npos);
}

TEST(MusicXmlEndingNumbers, AreJoinedByCommaAndBlank)
{
    // Bit n stands for ending n + 1: 0b101 has bits 0 and 2 set and gives 1 and 3. Bit 31 gives
    // 32.
    EXPECT_STREQ(WriteEndingNumbers(0b11), "1, 2");
    EXPECT_STREQ(WriteEndingNumbers(0b101), "1, 3");
    EXPECT_STREQ(WriteEndingNumbers(0x80000000u), "32");
    EXPECT_STREQ(WriteEndingNumbers(0), "");
}

TEST_F(MusicXmlBarlines, JumpWordsGoBeforeTheRightBarlineInMarkOrder)
{
    BuildJumpsAtTheEnd(*this);
    const std::string text = Plain(Export());
    const size_t nFine = text.find("<words>Fine</words>");
    const size_t nDalSegno = text.find("<words>D.S. al Fine</words>");
    ASSERT_NE(nFine, std::string::npos) << text;
    // npos is the largest size_t, so without this assertion a missing D.S. text would pass the
    // comparison with nFine below.
    ASSERT_NE(nDalSegno, std::string::npos);
    EXPECT_LT(nFine, nDalSegno);
    EXPECT_LT(nDalSegno, text.find("<barline location=\"right\">"));
    EXPECT_NE(text.find("<direction placement=\"above\">\n||||<direction-type>\n|||||<words>Fine</words>\n"
                        "||||</direction-type>\n|||</direction>"),
              std::string::npos);
}

TEST_F(MusicXmlBarlines, CodaGoesBeforeSegnoAfterTheLeftBarline)
{
    BuildSegnoAndCoda(*this);
    // The marks sit on the left barline of the second system, so they appear in measure 1.
    const std::string second = MeasureText(Export(), 1);
    const size_t nBarline = second.find("<barline location=\"left\">");
    const size_t nCoda = second.find("<coda/>");
    const size_t nSegno = second.find("<segno/>");
    ASSERT_NE(nBarline, std::string::npos) << second;
    ASSERT_NE(nCoda, std::string::npos);
    ASSERT_NE(nSegno, std::string::npos);
    EXPECT_LT(nBarline, nCoda);
    EXPECT_LT(nCoda, nSegno);
}

} // namespace
} // namespace tv::musicxmltest
