#include "MusicXmlTestSupport.h"

#include "Score/BarlineChunk.h"
#include "Score/JumpChunk.h"
#include "Score/System.h"

#include <string>

namespace tv::musicxmltest {
namespace {

class MusicXmlBarlines : public MusicXmlExport {
protected:
    // A jump mark of the kind on the barline, which owns it.
    static void AddJump(CBarlineChunk* pBarline, int nKind)
    {
        static int s_nNextId = 70000;
        (new CJumpChunk(s_nNextId++, nKind))->AttachToBarline(pBarline);
    }
};

TEST_F(MusicXmlBarlines, RepeatBarlinesWriteStylesAndDirections)
{
    CSystemManager& manager = AddPart(1, 1);
    manager.GetSystem(0)->GetLeftBarline()->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindStartRepeat);
    manager.GetSystem(0)->GetRightBarline()->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindEndRepeat);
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
    AddPart(1, 2);
    EXPECT_EQ(Export().find("<barline"), std::string::npos);
}

TEST_F(MusicXmlBarlines, FirstEndingOverTwoSystemsStartsAndStops)
{
    CSystemManager& manager = AddPart(1, 3);
    manager.GetSystem(0)->GetLeftBarline()->SetEndingNumbers(nullptr, 0b1);
    manager.GetSystem(1)->GetRightBarline()->SetEndingStop(nullptr, TRUE);
    const std::string text = Export();
    EXPECT_NE(MeasureText(text, 0).find("<ending number=\"1\" type=\"start\"></ending>"), std::string::npos) << text;
    EXPECT_EQ(MeasureText(text, 1).find("type=\"start\""), std::string::npos);
    EXPECT_NE(MeasureText(text, 1).find("<ending number=\"1\" type=\"stop\"></ending>"), std::string::npos)
        << MeasureText(text, 1);
    EXPECT_EQ(MeasureText(text, 2).find("<ending"), std::string::npos);
}

TEST(MusicXmlEndingNumbers, AreJoinedByCommaAndBlank)
{
    EXPECT_STREQ(WriteEndingNumbers(0b11), "1, 2");
    EXPECT_STREQ(WriteEndingNumbers(0b101), "1, 3");
    EXPECT_STREQ(WriteEndingNumbers(0x80000000u), "32");
    EXPECT_STREQ(WriteEndingNumbers(0), "");
}

TEST_F(MusicXmlBarlines, JumpWordsGoBeforeTheRightBarlineInMarkOrder)
{
    CSystemManager& manager = AddPart(1, 1);
    CBarlineChunk* pRight = manager.GetSystem(0)->GetRightBarline();
    pRight->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindFinal);
    AddJump(pRight, 7);
    AddJump(pRight, 5);
    const std::string text = Plain(Export());
    const size_t nFine = text.find("<words>Fine</words>");
    const size_t nDalSegno = text.find("<words>D.S. al Fine</words>");
    ASSERT_NE(nFine, std::string::npos) << text;
    ASSERT_NE(nDalSegno, std::string::npos);
    EXPECT_LT(nFine, nDalSegno);
    EXPECT_LT(nDalSegno, text.find("<barline location=\"right\">"));
    EXPECT_NE(text.find("<direction placement=\"above\">\n||||<direction-type>\n|||||<words>Fine</words>\n"
                        "||||</direction-type>\n|||</direction>"),
              std::string::npos);
}

TEST_F(MusicXmlBarlines, CodaGoesBeforeSegnoAfterTheLeftBarline)
{
    CSystemManager& manager = AddPart(1, 2);
    CBarlineChunk* pLeft = manager.GetSystem(1)->GetLeftBarline();
    pLeft->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindEndAndStartRepeat);
    AddJump(pLeft, 6);
    AddJump(pLeft, 8);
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
