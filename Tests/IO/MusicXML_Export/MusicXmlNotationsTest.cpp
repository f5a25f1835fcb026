#include "MusicXmlTestSupport.h"

#include "Score/ArpeggioChunk.h"
#include "Score/GlissChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/NoteChunk.h"
#include "Score/SlurChunk.h"
#include "Score/StemChunk.h"
#include "Score/TieChunk.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "Undo/OperationManager.h"

#include <string>

namespace tv::musicxmltest {
namespace {

// One staff of one measure with quarter notes at 0x1000, 0x2000, ...
class MusicXmlNotations : public MusicXmlExport {
protected:
    void SetUp() override { pMeasure = AddPart(1, 1).GetStaff(0)->GetMeasure(0); }
    CStemChunk* Stem(int nIndex, int nValue = scoretest::QUARTER, int nStep = STAFF_STEP_BOTTOM_LINE)
    {
        return TagCast<CStemChunk>(Chord(pMeasure, 0x1000 * (nIndex + 1), {nStep}, nValue)->GetVoiceChunk(0));
    }
    template <class Spanner>
    Spanner* Span(LONG tag, int nFrom, int nTo, int nParam = 0)
    {
        auto* pSpanner = TagCast<Spanner>(CreateSpannerWithMarkers(nullptr, tag, pMeasure, 0x1000 * (nFrom + 1) - 1,
                                                                   pMeasure, 0x1000 * (nTo + 1) + 1, nParam));
        EXPECT_NE(pSpanner, nullptr);
        if (pSpanner != nullptr)
            pSpanner->RebuildViews();
        return pSpanner;
    }
    void SetArticulation(CStemChunk* pStem, int nByte, int nValue)
    {
        CStemChunk::Articulations block = pStem->GetArticulations();
        block[static_cast<size_t>(nByte)] = static_cast<BYTE>(nValue);
        pStem->ChangeArticulations(nullptr, block);
    }
    // The text of the nIndex-th note.
    static std::string NoteText(const std::string& text, int nIndex)
    {
        size_t n = text.find("<note>");
        for (int i = 0; i < nIndex && n != std::string::npos; ++i)
            n = text.find("<note>", n + 1);
        return n == std::string::npos ? "missing note" : text.substr(n, text.find("</note>", n) - n);
    }

    CMeasure* pMeasure = nullptr;
};

TEST_F(MusicXmlNotations, TiedPairsTakeANumberThatIsFreeAgainAfterTheStop)
{
    std::vector<CNoteChunk*> heads;
    for (int i = 0; i < 4; ++i)
        heads.push_back(Stem(i)->GetHeads().front());
    ASSERT_NE(heads[0]->TieTo(nullptr, heads[1], FALSE, FALSE), nullptr);
    ASSERT_NE(heads[2]->TieTo(nullptr, heads[3], FALSE, TRUE), nullptr);
    const std::string text = Export();
    EXPECT_NE(NoteText(text, 0).find("<tied type=\"start\" number=\"1\" orientation=\"over\"/>"), std::string::npos);
    EXPECT_NE(NoteText(text, 1).find("<tied type=\"stop\" number=\"1\" orientation=\"over\"/>"), std::string::npos);
    EXPECT_NE(NoteText(text, 2).find("<tied type=\"start\" number=\"1\" orientation=\"under\"/>"), std::string::npos)
        << NoteText(text, 2);
    EXPECT_NE(NoteText(text, 3).find("<tied type=\"stop\" number=\"1\" orientation=\"under\"/>"), std::string::npos);
    // The tie elements of the note body stay beside them.
    EXPECT_NE(NoteText(text, 0).find("<tie type=\"start\"/>"), std::string::npos);
}

TEST_F(MusicXmlNotations, SlurOverThreeStemsStartsAndStopsAndAOneEventSlurIsLeftOut)
{
    for (int i = 0; i < 4; ++i)
        Stem(i);
    ASSERT_NE(CreateSlur(nullptr, pMeasure, 0x0FFF, pMeasure, 0x3001), nullptr);
    CSlurChunkData* pLone = CreateSlur(nullptr, pMeasure, 0x3FFF, pMeasure, 0x4001);
    ASSERT_NE(pLone, nullptr);
    pMeasure->GetStaff()->RefreshSpanners();
    ASSERT_EQ(pLone->GetAnchors().size(), 1u);
    const std::string text = Plain(Export());
    EXPECT_NE(NoteText(text, 0).find("<notations>\n|||||<slur type=\"start\" number=\"1\"></slur>\n||||</notations>"),
              std::string::npos)
        << NoteText(text, 0);
    // The middle stem has the slur but writes nothing of it.
    EXPECT_NE(NoteText(text, 1).find("<notations></notations>"), std::string::npos) << NoteText(text, 1);
    EXPECT_NE(NoteText(text, 2).find("<slur type=\"stop\" number=\"1\"></slur>"), std::string::npos);
    EXPECT_EQ(NoteText(text, 3).find("<slur"), std::string::npos);
    EXPECT_EQ(CountOf(text, "<slur "), 2u);
}

TEST_F(MusicXmlNotations, SeventhOpenSlurLosesItsNumbers)
{
    Stem(0);
    Stem(1);
    for (int i = 0; i < 7; ++i)
        ASSERT_NE(CreateSlur(nullptr, pMeasure, 0x0FFF - i, pMeasure, 0x2001 + i), nullptr);
    pMeasure->GetStaff()->RefreshSpanners();
    const std::string text = Export();
    EXPECT_EQ(CountOf(text, "<slur type=\"start\""), 6u);
    EXPECT_EQ(CountOf(text, "<slur type=\"stop\""), 6u);
    EXPECT_NE(text.find("<slur type=\"start\" number=\"6\">"), std::string::npos);
    EXPECT_EQ(text.find("number=\"7\""), std::string::npos);
}

TEST_F(MusicXmlNotations, QuarterTripletNamesItsActualAndNormalQuarters)
{
    for (int i = 0; i < 3; ++i)
        Stem(i);
    CTupletChunkData* pTuplet = CreateTuplet(nullptr, pMeasure, 0x0FFF, pMeasure, 0x3001);
    ASSERT_NE(pTuplet, nullptr);
    pTuplet->RebuildViews();
    const std::string text = Plain(Export());
    EXPECT_NE(text.find("<divisions>30</divisions>"), std::string::npos);
    EXPECT_NE(NoteText(text, 0).find("<tuplet type=\"start\" number=\"1\">\n"
                                     "||||||<tuplet-actual>\n|||||||<tuplet-number>3</tuplet-number>\n"
                                     "|||||||<tuplet-type>quarter</tuplet-type>\n||||||</tuplet-actual>\n"
                                     "||||||<tuplet-normal>\n|||||||<tuplet-number>2</tuplet-number>\n"
                                     "|||||||<tuplet-type>quarter</tuplet-type>\n||||||</tuplet-normal>\n"
                                     "|||||</tuplet>"),
              std::string::npos)
        << NoteText(text, 0);
    EXPECT_EQ(NoteText(text, 1).find("<tuplet"), std::string::npos);
    EXPECT_NE(NoteText(text, 2).find("<tuplet type=\"stop\" number=\"1\"></tuplet>"), std::string::npos);
}

TEST_F(MusicXmlNotations, TrillOverFourStemsDrawsAWavyLine)
{
    std::vector<CStemChunk*> stems;
    for (int i = 0; i < 5; ++i)
        stems.push_back(Stem(i));
    CTrillChunkData* pLong = Span<CTrillChunkData>(CTrillChunkData::TAG, 0, 3);
    ASSERT_NE(pLong, nullptr);
    ASSERT_EQ(pLong->GetStems().size(), 4u);
    Span<CTrillChunkData>(CTrillChunkData::TAG, 4, 4);
    const std::string text = Export();
    const char* expected[] = {"start", "continue", "continue", "stop"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::string note = NoteText(text, i);
        EXPECT_EQ(note.find("<trill-mark/>") != std::string::npos, i == 0) << note;
        EXPECT_NE(note.find(std::string("<wavy-line type=\"") + expected[i] + "\" number=\"1\"/>"), std::string::npos)
            << note;
    }
    // A trill on one stem is a trill mark alone.
    EXPECT_NE(NoteText(text, 4).find("<trill-mark/>"), std::string::npos);
    EXPECT_EQ(NoteText(text, 4).find("<wavy-line"), std::string::npos);
}

TEST_F(MusicXmlNotations, OrnamentsAndArticulationsTakeTheirPlacements)
{
    CStemChunk* pTurn = Stem(0);
    SetArticulation(pTurn, CStemChunk::artTurn, -1);
    SetArticulation(pTurn, CStemChunk::artFirstOrnamentAccidental, 32);
    SetArticulation(pTurn, CStemChunk::artSecondOrnamentAccidental, 128);
    CStemChunk* pMarks = Stem(1);
    SetArticulation(pMarks, CStemChunk::artStaccato, 1);
    SetArticulation(pMarks, CStemChunk::artAccent, -1);
    SetArticulation(pMarks, CStemChunk::artSoftAccent, 1);
    SetArticulation(pMarks, CStemChunk::artTenuto, -1);
    SetArticulation(pMarks, CStemChunk::artBowing, 254);
    CStemChunk* pMordents = Stem(2);
    SetArticulation(pMordents, CStemChunk::artMordent, 1);
    SetArticulation(pMordents, CStemChunk::artInvertedMordent, -1);
    SetArticulation(pMordents, CStemChunk::artFirstOrnamentAccidental, 8);
    // An accidental code the writer does not know writes no mark.
    SetArticulation(pMordents, CStemChunk::artSecondOrnamentAccidental, 99);
    SetArticulation(pMordents, CStemChunk::artTremoloStrokes, 3);
    pMordents->ChangeFermata(nullptr, -1);
    const std::string text = Plain(Export());
    EXPECT_NE(NoteText(text, 0).find("<ornaments>\n||||||<turn placement=\"above\"/>\n"
                                     "||||||<accidental-mark placement=\"above\">flat</accidental-mark>\n"
                                     "||||||<accidental-mark placement=\"below\">sharp</accidental-mark>\n"
                                     "|||||</ornaments>"),
              std::string::npos)
        << NoteText(text, 0);
    EXPECT_NE(NoteText(text, 1).find("<technical>\n||||||<up-bow placement=\"above\"/>\n|||||</technical>\n"
                                     "|||||<articulations>\n||||||<accent placement=\"above\"/>\n"
                                     "||||||<strong-accent placement=\"below\"/>\n"
                                     "||||||<staccato placement=\"below\"/>\n"
                                     "||||||<tenuto placement=\"above\"/>\n|||||</articulations>"),
              std::string::npos)
        << NoteText(text, 1);
    EXPECT_NE(NoteText(text, 2).find("<ornaments>\n||||||<inverted-mordent placement=\"below\"/>\n"
                                     "||||||<accidental-mark>natural</accidental-mark>\n"
                                     "||||||<mordent placement=\"above\"/>\n"
                                     "||||||<tremolo>3</tremolo>\n|||||</ornaments>\n"
                                     "|||||<fermata type=\"upright\"/>"),
              std::string::npos)
        << NoteText(text, 2);
}

TEST_F(MusicXmlNotations, TwoNoteTremoloStartsAndStopsWithItsStrokes)
{
    CStemChunk* pFirst = Stem(0, scoretest::HALF);
    CStemChunk* pSecond = Stem(2, scoretest::HALF);
    COperationManager direct{nullptr, nullptr, &score.GetObjectIdCounter()};
    CLongTremoloChunkData* pTremolo = CreateTwoNoteTremolo(&direct, pFirst, pSecond);
    ASSERT_NE(pTremolo, nullptr);
    pTremolo->ChangeProperty(nullptr, CLongTremoloChunkData::PROPERTY_STROKES, 3);
    const std::string text = Export();
    EXPECT_NE(NoteText(text, 0).find("<tremolo type=\"start\">3</tremolo>"), std::string::npos) << NoteText(text, 0);
    EXPECT_NE(NoteText(text, 1).find("<tremolo type=\"stop\">3</tremolo>"), std::string::npos);
    // Each half of the pair plays half its value against the other.
    EXPECT_NE(NoteText(text, 0).find("<actual-notes>2</actual-notes>"), std::string::npos);
}

TEST_F(MusicXmlNotations, SecondHeadOfASlurredChordWritesEmptyNotations)
{
    Chord(pMeasure, 0x1000, {STAFF_STEP_BOTTOM_LINE, STAFF_STEP_BOTTOM_LINE + 4});
    Stem(1);
    ASSERT_NE(CreateSlur(nullptr, pMeasure, 0x0FFF, pMeasure, 0x2001), nullptr);
    pMeasure->GetStaff()->RefreshSpanners();
    const std::string text = Export();
    EXPECT_NE(NoteText(text, 1).find("<notations></notations>"), std::string::npos) << NoteText(text, 1);
}

TEST_F(MusicXmlNotations, GlissandoAndArpeggio)
{
    CStemChunk* pFirst = Stem(0);
    Stem(1, scoretest::QUARTER, STAFF_STEP_BOTTOM_LINE + 4);
    COperationManager direct{nullptr, nullptr, &score.GetObjectIdCounter()};
    ASSERT_NE(pFirst->GetHeads().front()->InsertGlissandoToNext(&direct), nullptr);
    CVerticalEventChunk* pChord = Chord(pMeasure, 0x3000, {STAFF_STEP_BOTTOM_LINE, STAFF_STEP_BOTTOM_LINE + 4});
    ASSERT_NE(CArpeggioChunk::Insert(&direct, pChord, 1), nullptr);
    const std::string text = Export();
    EXPECT_NE(NoteText(text, 0).find("<glissando type=\"start\" number=\"1\"/>"), std::string::npos)
        << NoteText(text, 0);
    EXPECT_NE(NoteText(text, 1).find("<glissando type=\"stop\" number=\"1\"/>"), std::string::npos);
    // Every head of the chord under the arpeggio, arrow down.
    EXPECT_NE(NoteText(text, 2).find("<arpeggiate direction=\"down\"/>"), std::string::npos) << NoteText(text, 2);
    EXPECT_NE(NoteText(text, 3).find("<arpeggiate direction=\"down\"/>"), std::string::npos);
}

TEST_F(MusicXmlTablature, FretAndStringAreTechnicalMarks)
{
    TabChord(TablatureMeasure(6), 100, {{1, 3}});
    const std::string text = Plain(Export());
    EXPECT_NE(text.find("<notations>\n|||||<technical>\n||||||<fret>3</fret>\n||||||<string>5</string>\n"
                        "|||||</technical>\n||||</notations>"),
              std::string::npos)
        << text;
}

} // namespace
} // namespace tv::musicxmltest
