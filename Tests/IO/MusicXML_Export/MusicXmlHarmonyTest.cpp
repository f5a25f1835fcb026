#include "MusicXmlTestSupport.h"

#include <string>

namespace tv::musicxmltest {
namespace {

// The scores have one 4/4 staff of one measure (divisions 10: a measure
// is 40).
class MusicXmlHarmony : public MusicXmlExport {
protected:
    // The text of the harmony before the note of the index.
    static std::string HarmonyBeforeNote(const std::string& text, int nNote)
    {
        size_t nAt = text.find("<note>");
        for (int i = 0; i < nNote && nAt != std::string::npos; ++i)
            nAt = text.find("<note>", nAt + 1);
        const size_t nFrom = text.rfind("<harmony", nAt);
        const size_t nPrevious = nNote > 0 ? text.rfind("</note>", nAt) : 0;
        if (nFrom == std::string::npos || (nPrevious != std::string::npos && nFrom < nPrevious))
            return "none";
        return text.substr(nFrom, text.find("</harmony>", nFrom) + 10 - nFrom);
    }
};

TEST_F(MusicXmlHarmony, DominantSeventhAboveTheFirstNote)
{
    BuildDominantSeventh(*this);
    const std::string harmony = Plain(HarmonyBeforeNote(Export(), 0));
    EXPECT_NE(harmony.find("<root>\n|||||<root-step>C</root-step>\n||||</root>\n||||<kind>dominant</kind>\n"), std::string::npos)
        << harmony;
    EXPECT_NE(harmony.find("||||<offset>0</offset>\n||||<staff>1</staff>\n|||</harmony>"), std::string::npos);
    EXPECT_EQ(harmony.find("<frame"), std::string::npos);
}

TEST_F(MusicXmlHarmony, ChordsGoToTheNearestEventWithTheirDistanceAsOffset)
{
    struct Case {
        int nChordX;
        int nNote;
        const char* offset;
    };
    // Quarters at 0x1000 and 0x3000: 0x800 of the measure width is 2.5
    // divisions, truncated; a chord exactly at the second note goes to the
    // first, 10 divisions after it.
    for (const Case& c : {Case{0x1800, 0, "<offset>2</offset>"}, Case{0x2800, 1, "<offset>-2</offset>"},
                          Case{0x3000, 0, "<offset>10</offset>"}}) {
        SCOPED_TRACE(c.nChordX);
        const int nPart = score.GetPartCount();
        BuildChordBetweenQuarters(*this, c.nChordX);
        const std::string text = Export(nPart);
        EXPECT_NE(HarmonyBeforeNote(text, c.nNote).find(c.offset), std::string::npos) << text;
        EXPECT_EQ(HarmonyBeforeNote(text, 1 - c.nNote), "none");
    }
}

TEST_F(MusicXmlHarmony, FrameOfAChordUpTheNeckShiftsItsFrettedStrings)
{
    BuildChordFrameUpTheNeck(*this);
    const std::string harmony = Plain(HarmonyBeforeNote(Export(), 0));
    EXPECT_NE(harmony.find("<harmony print-object=\"yes\" print-frame=\"yes\" default-y=\""), std::string::npos)
        << harmony;
    // Four lines below the nut bound three frets.
    EXPECT_NE(harmony.find("<frame-strings>6</frame-strings>\n|||||<frame-frets>3</frame-frets>\n"
                           "|||||<first-fret>5</first-fret>\n"),
              std::string::npos);
    std::string notes;
    for (size_t n = harmony.find("<string>"); n != std::string::npos; n = harmony.find("<string>", n + 1)) {
        const size_t nFret = harmony.find("<fret>", n) + 6;
        notes += harmony.substr(n + 8, harmony.find('<', n + 8) - n - 8) + ":"
                 + harmony.substr(nFret, harmony.find('<', nFret) - nFret) + " ";
    }
    // The muted string has no note.
    EXPECT_EQ(notes, "5:5 4:7 3:7 2:6 1:0 ");
}

TEST_F(MusicXmlHarmony, HiddenChordWithFrameAndChordWithoutRoot)
{
    BuildHiddenChordAndChordWithoutRoot(*this);
    const std::string text = Export();
    EXPECT_NE(HarmonyBeforeNote(text, 0).find("<harmony print-object=\"no\" print-frame=\"yes\""), std::string::npos)
        << text;
    EXPECT_EQ(CountOf(text, "<harmony"), 1u);
}

} // namespace
} // namespace tv::musicxmltest
