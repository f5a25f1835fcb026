/*
 * Checks the direction elements of the export: dynamics, hairpins, tempo marks, texts, ottava,
 * pedal and rehearsal marks. A test builds its score on the fixture, exports it and cuts out
 * either one measure with MeasureText or one direction with DirectionWith. Cutting first keeps a
 * match in some other measure or direction from satisfying a check. Expected numbers that depend
 * on the score are read from its objects, the others are worked out from the values in the
 * builders.
 */
#include "MusicXmlTestSupport.h"

#include <string>

namespace tv::musicxmltest {
namespace {

// Adds to the export fixture a way to look at one direction alone, so that a test can compare it
// as a whole.
class MusicXmlDirections : public MusicXmlExport {
protected:
    // The text of the first "direction" holding strWhat.
    static std::string DirectionWith(const std::string& text, const std::string& strWhat)
    {
        const size_t n = text.find(strWhat);
        if (n == std::string::npos)
            return "missing " + strWhat;
        // The search text also matches the start of "<direction-type", 15 characters long, which
        // lies nearer to the content. The loop steps back over such hits to the enclosing
        // direction. The check for nFrom above 0 keeps nFrom - 1 from wrapping round to npos.
        size_t nFrom = text.rfind("<direction", n);
        while (nFrom != std::string::npos && nFrom > 0 && text.compare(nFrom, 15, "<direction-type") == 0)
            nFrom = text.rfind("<direction", nFrom - 1);
        // The closing tag has 12 characters and is kept in the result.
        return text.substr(nFrom, text.find("</direction>", n) + 12 - nFrom);
    }
};

TEST_F(MusicXmlDirections, DynamicsSoundAtTheirVelocity)
{
    BuildMezzoForte(*this);
    const std::string text = Plain(Export());
    // MusicXML gives this loudness as a percentage of velocity 90. The builder records 80, and 80
    // × 100 / 90 is 88.9, written as 88.
    EXPECT_EQ(DirectionWith(text, "<mf/>"), "<direction placement=\"below\">\n||||<direction-type>\n"
                                            "|||||<dynamics>\n||||||<mf/>\n|||||</dynamics>\n||||</direction-type>\n"
                                            "||||<staff>1</staff>\n||||<sound dynamics=\"88\"/>\n|||</direction>");
}

TEST_F(MusicXmlDirections, ForzandoOfAStemIsADynamicsDirectionBeforeItsNotes)
{
    BuildForzandoStem(*this);
    const std::string text = Plain(Export());
    // One staff: no "staff" element.
    EXPECT_EQ(DirectionWith(text, "<sfz/>"), "<direction placement=\"below\">\n||||<direction-type>\n"
                                             "|||||<dynamics>\n||||||<sfz/>\n|||||</dynamics>\n||||</direction-type>\n"
                                             "||||<sound dynamics=\"122\"/>\n|||</direction>");
    // A direction takes effect at the point where it stands, so after the note it would come too
    // late.
    EXPECT_LT(text.find("<sfz/>"), text.find("<note>"));
}

TEST_F(MusicXmlDirections, WedgeOverTwoMeasuresStartsAndStops)
{
    CHairpinChunkData* pWedge = nullptr;
    CMeasure* pFirst = BuildCrescendoOverTwoMeasures(*this, &pWedge).GetStaff(0)->GetMeasure(0);
    // The hairpin is used further down to find its begin marker, so the test must stop here when
    // there is none.
    ASSERT_NE(pWedge, nullptr);
    const std::string text = Export();
    // Start and stop carry the same number, which is how a reader pairs them across the two
    // measures.
    EXPECT_NE(MeasureText(text, 0).find("<wedge type=\"crescendo\" number=\"1\"/>"), std::string::npos) << text;
    EXPECT_NE(MeasureText(text, 1).find("<wedge type=\"stop\" number=\"1\"/>"), std::string::npos);

    // A stop whose start was never written writes nothing.
    pFirst->RemoveChunk(pWedge->GetBeginMarker(), TRUE, nullptr);
    const std::string orphan = Export();
    EXPECT_EQ(orphan.find("<wedge"), std::string::npos);
    // The direction around the dropped wedge must go too, not stay behind empty.
    EXPECT_EQ(orphan.find("<direction"), std::string::npos);
}

TEST_F(MusicXmlDirections, TempoMarksAndWords)
{
    int nRubato = 0;
    BuildTempoMarksAndWord(*this, &nRubato);
    const std::string text = Plain(Export());
    // The rubato tempo is read back from the mark, so the test does not repeat its formula. The
    // printed number and the sound tempo must agree.
    EXPECT_NE(MeasureText(text, 1).find("<metronome>\n||||||<beat-unit>quarter</beat-unit>\n||||||<per-minute>"
                                        + std::to_string(nRubato) + "</per-minute>\n|||||</metronome>\n"
                                        "||||</direction-type>\n||||<staff>1</staff>\n||||<sound tempo=\""
                                        + std::to_string(nRubato) + "\"/>"),
              std::string::npos)
        << MeasureText(text, 1);
    // The mark shows 60 dotted quarters, but the sound tempo counts plain quarters: 60 × 1.5 = 90.
    EXPECT_NE(DirectionWith(text, "<metronome>")
                  .find("<metronome>\n||||||<beat-unit>quarter</beat-unit>\n||||||<beat-unit-dot/>\n"
                        "||||||<per-minute>60</per-minute>\n|||||</metronome>\n||||</direction-type>\n"
                        "||||<staff>1</staff>\n||||<sound tempo=\"90\"/>"),
              std::string::npos)
        << text;
    EXPECT_NE(MeasureText(text, 1).find("<words font-weight=\"bold\">Allegro</words>"), std::string::npos);
    // For a missing word DirectionWith answers text without a sound element too, so the check
    // before this one is needed.
    EXPECT_EQ(DirectionWith(text, "Allegro").find("<sound"), std::string::npos);
}

TEST_F(MusicXmlDirections, TextLinesAreJoinedAndPlacedAboveTheTopLine)
{
    const CMeasure* pSecond = BuildTextsOnAndAboveTheTopLine(*this).GetStaff(0)->GetMeasure(1);
    const tagETextStyle& style = score.GetTextStyles().GetStyle(0);
    const std::string text = Export();
    const std::string first = DirectionWith(text, "cantabile");
    EXPECT_NE(first.find("<words relative-x=\"0.0000\" default-y=\"0.0000\" font-family=\""
                         + std::string(style.logFont.lfFaceName) + "\""),
              std::string::npos)
        << first;
    // The lines are joined by a carriage return written as a character reference, since an XML
    // parser turns a bare one into a line feed.
    EXPECT_NE(first.find(">Dolce&#xd;cantabile</words>"), std::string::npos);
    EXPECT_NE(first.find("<direction placement=\"above\">"), std::string::npos);
    CString strY;
    // The expected height is the spacing unit of the measure divided by 54, to four decimals; a
    // unit of 540 would give 10.0000.
    strY.Format("default-y=\"%.4f\"", pSecond->GetSpacingUnit() / 54.0);
    // The two escaped bytes are U+00F9 in UTF-8. The builder stores that character as UTF-32, so
    // the conversion is checked as well.
    EXPECT_NE(DirectionWith(text, "pi\xC3\xB9").find(strY.GetString()), std::string::npos)
        << DirectionWith(text, "pi\xC3\xB9");
}

TEST_F(MusicXmlDirections, OttavaPedalExpressionRehearsalAndAccelerando)
{
    BuildOttavaPedalExpressionRehearsalAndRitenuto(*this);
    const std::string text = Export();
    const std::string first = MeasureText(text, 0);
    const std::string second = MeasureText(text, 1);
    // MusicXML names the shift by the written notes: under an ottava alta they stand lower than
    // they sound, hence "down".
    EXPECT_NE(first.find("<octave-shift type=\"down\" number=\"1\"/>"), std::string::npos) << first;
    EXPECT_NE(second.find("<octave-shift type=\"stop\" number=\"1\"/>"), std::string::npos) << second;
    EXPECT_NE(first.find("<pedal type=\"start\"></pedal>"), std::string::npos);
    EXPECT_NE(second.find("<pedal type=\"stop\"></pedal>"), std::string::npos);
    EXPECT_NE(first.find("<words font-weight=\"bold\">espr.</words>"), std::string::npos);
    EXPECT_NE(second.find("<rehearsal enclosure=\"rectangle\" relative-x="), std::string::npos) << second;
    EXPECT_NE(second.find(">A</rehearsal>"), std::string::npos);
    EXPECT_NE(DirectionWith(second, "rit.").find("<direction placement=\"above\">"), std::string::npos);
    EXPECT_NE(second.find("<words font-style=\"italic\">rit.</words>"), std::string::npos);
    // Every direction of the staff walk names its staff.
    EXPECT_EQ(CountOf(text, "<direction "), CountOf(text, "<staff>1</staff>"));
}

} // namespace
} // namespace tv::musicxmltest
