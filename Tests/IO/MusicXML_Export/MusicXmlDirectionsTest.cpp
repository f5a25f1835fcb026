#include "MusicXmlTestSupport.h"

#include "Score/AccelerandoChunk.h"
#include "Score/All8Chunk.h"
#include "Score/ChunkTextList.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/ExpressionChunk.h"
#include "Score/PedalChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/StemChunk.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TextChunk.h"
#include "Undo/OperationManager.h"

#include <string>

namespace tv::musicxmltest {
namespace {

// One staff of two measures; symbols go in through a manager without
// history, which inserts them directly.
class MusicXmlDirections : public MusicXmlExport {
protected:
    void SetUp() override
    {
        CSystemManager& manager = AddPart(1, 2);
        pFirst = manager.GetStaff(0)->GetMeasure(0);
        pSecond = manager.GetStaff(0)->GetMeasure(1);
    }
    // The text of the first "direction" holding strWhat.
    static std::string DirectionWith(const std::string& text, const std::string& strWhat)
    {
        const size_t n = text.find(strWhat);
        if (n == std::string::npos)
            return "missing " + strWhat;
        size_t nFrom = text.rfind("<direction", n);
        while (nFrom != std::string::npos && nFrom > 0 && text.compare(nFrom, 15, "<direction-type") == 0)
            nFrom = text.rfind("<direction", nFrom - 1);
        return text.substr(nFrom, text.find("</direction>", n) + 12 - nFrom);
    }

    CMeasure* pFirst = nullptr;
    CMeasure* pSecond = nullptr;
    COperationManager direct{nullptr, nullptr, &score.GetObjectIdCounter()};
};

TEST_F(MusicXmlDirections, DynamicsSoundAtTheirVelocity)
{
    CDynaSymbolChunk* pMf = CDynaSymbolChunk::Insert(&direct, pFirst, CDynaSymbolChunk::codeMF, 0x1000);
    ASSERT_NE(pMf, nullptr);
    pMf->SetPlacement(nullptr, 0x087FFC00);
    pMf->RecordVolume(nullptr, 80);
    const std::string text = Plain(Export());
    EXPECT_EQ(DirectionWith(text, "<mf/>"), "<direction placement=\"below\">\n||||<direction-type>\n"
                                            "|||||<dynamics>\n||||||<mf/>\n|||||</dynamics>\n||||</direction-type>\n"
                                            "||||<staff>1</staff>\n||||<sound dynamics=\"88\"/>\n|||</direction>");
}

TEST_F(MusicXmlDirections, ForzandoOfAStemIsADynamicsDirectionBeforeItsNotes)
{
    CStemChunk* pStem = TagCast<CStemChunk>(Chord(pFirst, 0x1000, {STAFF_STEP_BOTTOM_LINE})->GetVoiceChunk(0));
    CStemChunk::Articulations block = pStem->GetArticulations();
    block[CStemChunk::artSforzato] = 2;
    pStem->ChangeArticulations(nullptr, block);
    const std::string text = Plain(Export());
    // One staff: no "staff" element.
    EXPECT_EQ(DirectionWith(text, "<sfz/>"), "<direction placement=\"below\">\n||||<direction-type>\n"
                                             "|||||<dynamics>\n||||||<sfz/>\n|||||</dynamics>\n||||</direction-type>\n"
                                             "||||<sound dynamics=\"122\"/>\n|||</direction>");
    EXPECT_LT(text.find("<sfz/>"), text.find("<note>"));
}

TEST_F(MusicXmlDirections, WedgeOverTwoMeasuresStartsAndStops)
{
    auto* pWedge = TagCast<CHairpinChunkData>(CreateSpannerWithMarkers(nullptr, CHairpinChunkData::TAG, pFirst, 0x1000,
                                                                       pSecond, 0x2000,
                                                                       CDynamicCommonChunkData::kindCrescendo));
    ASSERT_NE(pWedge, nullptr);
    const std::string text = Export();
    EXPECT_NE(MeasureText(text, 0).find("<wedge type=\"crescendo\" number=\"1\"/>"), std::string::npos) << text;
    EXPECT_NE(MeasureText(text, 1).find("<wedge type=\"stop\" number=\"1\"/>"), std::string::npos);

    // A stop whose start was never written writes nothing.
    pFirst->RemoveChunk(pWedge->GetBeginMarker(), TRUE, nullptr);
    const std::string orphan = Export();
    EXPECT_EQ(orphan.find("<wedge"), std::string::npos);
    EXPECT_EQ(orphan.find("<direction"), std::string::npos);
}

TEST_F(MusicXmlDirections, TempoMarksAndWords)
{
    CTempoMarkChunk* pMark = CTempoMarkChunk::Insert(&direct, pFirst, 0x1000, 9001);
    ASSERT_NE(pMark, nullptr);
    pMark->SetProperties(nullptr, scoretest::QUARTER, 1, 60);
    CTempoSymbolChunk* pWord = CTempoSymbolChunk::Insert(&direct, pSecond, CTempoSymbolChunk::codeAllegro, 0x1000, 9002);
    ASSERT_NE(pWord, nullptr);
    // A rubato mark plays its base tempo bent by the deviation, in quarters.
    CTempoRubatoChunk* pRubato = CTempoRubatoChunk::Insert(&direct, pSecond, 0x3000, 9003, 100.0);
    ASSERT_NE(pRubato, nullptr);
    const int nRubato = pRubato->GetTempo();
    const std::string text = Plain(Export());
    EXPECT_NE(MeasureText(text, 1).find("<metronome>\n||||||<beat-unit>quarter</beat-unit>\n||||||<per-minute>"
                                        + std::to_string(nRubato) + "</per-minute>\n|||||</metronome>\n"
                                        "||||</direction-type>\n||||<staff>1</staff>\n||||<sound tempo=\""
                                        + std::to_string(nRubato) + "\"/>"),
              std::string::npos)
        << MeasureText(text, 1);
    EXPECT_NE(DirectionWith(text, "<metronome>")
                  .find("<metronome>\n||||||<beat-unit>quarter</beat-unit>\n||||||<beat-unit-dot/>\n"
                        "||||||<per-minute>60</per-minute>\n|||||</metronome>\n||||</direction-type>\n"
                        "||||<staff>1</staff>\n||||<sound tempo=\"90\"/>"),
              std::string::npos)
        << text;
    EXPECT_NE(MeasureText(text, 1).find("<words font-weight=\"bold\">Allegro</words>"), std::string::npos);
    EXPECT_EQ(DirectionWith(text, "Allegro").find("<sound"), std::string::npos);
}

TEST_F(MusicXmlDirections, TextLinesAreJoinedAndPlacedAboveTheTopLine)
{
    CTextChunk* pText = CTextChunk::Insert(&direct, pFirst, 0);
    ASSERT_NE(pText, nullptr);
    CChunkTextList lines(U"Dolce", 0);
    lines.AddItem(U"cantabile");
    pText->SetText(nullptr, lines);
    // On the top line of the five-line staff.
    pText->SetPlacement(nullptr, 0x08800800);
    CTextChunk* pHigher = CTextChunk::Insert(&direct, pSecond, 0);
    ASSERT_NE(pHigher, nullptr);
    pHigher->SetText(nullptr, CChunkTextList(U"pi\U000000F9", 0));
    pHigher->SetPlacement(nullptr, 0x08800A00);
    const tagETextStyle& style = score.GetTextStyles().GetStyle(0);
    const std::string text = Export();
    const std::string first = DirectionWith(text, "cantabile");
    EXPECT_NE(first.find("<words relative-x=\"0.0000\" default-y=\"0.0000\" font-family=\""
                         + std::string(style.logFont.lfFaceName) + "\""),
              std::string::npos)
        << first;
    EXPECT_NE(first.find(">Dolce&#xd;cantabile</words>"), std::string::npos);
    EXPECT_NE(first.find("<direction placement=\"above\">"), std::string::npos);
    CString strY;
    strY.Format("default-y=\"%.4f\"", pSecond->GetSpacingUnit() / 54.0);
    EXPECT_NE(DirectionWith(text, "pi\xC3\xB9").find(strY.GetString()), std::string::npos)
        << DirectionWith(text, "pi\xC3\xB9");
}

TEST_F(MusicXmlDirections, OttavaPedalExpressionRehearsalAndAccelerando)
{
    Chord(pFirst, 0x1000, {STAFF_STEP_BOTTOM_LINE});
    auto* pOttava = TagCast<CAll8ChunkData>(CreateSpannerWithMarkers(nullptr, CAll8ChunkData::TAG, pFirst, 0x0800,
                                                                     pSecond, 0x0800, CAll8ChunkData::KIND_ALTA));
    ASSERT_NE(pOttava, nullptr);
    ASSERT_NE(CPedalChunk::Create(&direct, pFirst, 1, 0x2000), nullptr);
    ASSERT_NE(CPedalChunk::Create(&direct, pSecond, 0, 0x3000), nullptr);
    CExpressionChunk* pExpression = CExpressionChunk::Insert(&direct, pFirst, 0x3000);
    ASSERT_NE(pExpression, nullptr);
    CMeasureChunk::SetUncommonNameUndoable(pExpression, nullptr, "espr.");
    CRehearsalChunk* pRehearsal = CRehearsalChunk::Insert(&direct, pSecond, 0);
    ASSERT_NE(pRehearsal, nullptr);
    pRehearsal->SetText(nullptr, CChunkTextList(U"A", CTextChunk::REHEARSAL_STYLE));
    ASSERT_NE(CAccelerandoChunkData::Create(nullptr, pSecond, 0x1000, pSecond, 0x4000,
                                            CAccelerandoChunkData::kindRitenuto),
              nullptr);
    const std::string text = Export();
    const std::string first = MeasureText(text, 0);
    const std::string second = MeasureText(text, 1);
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
