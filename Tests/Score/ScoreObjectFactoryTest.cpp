/*
 * Checks how score objects are made from a tag through a table of creator functions. The first
 * test fills a fresh table by the registration step and compares its tags, and the classes it
 * makes, with a hand-written list. The second follows one creator as it is put in, taken out and
 * handed back. The third works on the process-wide table, so it puts back the creator it swaps,
 * and shows that the creating functions apply their own tag lists on top of the table.
 */
#include "Score/ScoreObjectFactory.h"

#include "Score/All8Chunk.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BarlineChunk.h"
#include "Score/BeamChunk.h"
#include "Score/BreathChunk.h"
#include "Score/ClefChunk.h"
#include "Score/ExpressionChunk.h"
#include "Score/GlissChunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/JumpChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LongChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/PedalChunk.h"
#include "Score/MeasureChunk.h"
#include "Score/MeasureSimplePosChunk.h"
#include "Score/NoteChunk.h"
#include "Score/OssiaChunk.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/SlurChunk.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/System.h"
#include "Score/TieChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Score/ZuzObjectReader.h"

#include "Score/AccelerandoChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TextChunk.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <typeindex>
#include <vector>

namespace tv {
namespace {

// Pairs a tag with the exact class expected for it. A std::type_index can be copied and sorted in
// a vector, which std::type_info cannot.
struct ClassOfTag {
    LONG tag;
    std::type_index type;
};

// Needs a class with its own TAG constant; CTextChunk is paired with TAG_TEXT by hand in the list
// below.
template <class T>
ClassOfTag Class()
{
    return {T::TAG, typeid(T)};
}

// Every class the score creates by tag, in tag order.
std::vector<ClassOfTag> ExpectedClasses()
{
    std::vector<ClassOfTag> classes = {
        Class<CBarlineChunk>(),       Class<CClefChunk>(), Class<CKeySignatureChunk>(),
        Class<CMeasure>(),            Class<CNoteChunk>(), Class<CPart>(),
        Class<CJumpChunk>(),          Class<CRestChunk>(), Class<CStaff>(),
        Class<CStemChunk>(),          Class<CSystem>(),    Class<CTabulatureNoteChunk>(), Class<CTabulatureStemChunk>(),    Class<CTimeSignatureChunk>(),
        Class<CVerticalEventChunk>(), Class<CBeamChunkData>(), Class<CBreathChunk>(),
        Class<CSlurChunkData>(),      Class<CTieChunkData>(),  Class<CTrillChunkData>(),
        Class<CTupletChunkData>(),    Class<CArpeggioChunk>(), Class<CExpressionChunk>(),
        Class<CDynaSymbolChunk>(),    Class<CHairpinChunkData>(), Class<CCrescendoChunkData>(),
        Class<CTempoMarkChunk>(),     Class<CTempoRubatoChunk>(), Class<CTempoSymbolChunk>(),
        Class<CAccelerandoChunkData>(), Class<CRehearsalChunk>(), {TAG_TEXT, typeid(CTextChunk)},
        Class<CAll8ChunkData>(),      Class<CGlissChunkData>(), Class<CLongTremoloChunkData>(),
        Class<COssiaChunkData>(),     Class<CControlEvChunk>(), Class<CChanPressureChunk>(),
        Class<CKeyPressureChunk>(),   Class<CPitchBendChunk>(), Class<CProgramChangeChunk>(),
        Class<CSysExEvChunk>(),       Class<CMetaEvChunk>(),    Class<CPedalChunk>(),
        Class<CGuitarChordChunk>(),
    };
    // Several tags share the class CLongChunkEnd, so a class does not identify a tag.
    for (LONG tag : SPANNER_MARKER_TAGS)
        classes.push_back({tag, typeid(CLongChunkEnd)});
    // The list above is not in tag order, while GetTags is compared element by element, so the
    // order has to be made here.
    std::sort(classes.begin(), classes.end(), [](const ClassOfTag& a, const ClassOfTag& b) { return a.tag < b.tag; });
    return classes;
}

// The registration step alone fills a table: nothing depends on which
// object files happen to be linked or on what registered itself earlier.
TEST(ScoreObjectFactory, RegistrationAloneCreatesEveryClassByItsTag)
{
    CScoreObjectFactory factory;
    EXPECT_TRUE(factory.GetTags().empty());
    RegisterScoreObjectCreators(factory);

    const std::vector<ClassOfTag> expected = ExpectedClasses();
    std::vector<LONG> expectedTags;
    for (const ClassOfTag& entry : expected)
        expectedTags.push_back(entry.tag);
    // Comparing whole vectors catches a missing tag, a surplus one and a wrong order.
    EXPECT_EQ(factory.GetTags(), expectedTags);

    for (const ClassOfTag& entry : expected) {
        SCOPED_TRACE(entry.type.name());
        std::unique_ptr<CScoreObject> pObject = factory.Create(entry.tag, 42, 7);
        ASSERT_NE(pObject, nullptr);
        // On a dereferenced pointer typeid gives the class actually built, not CScoreObject.
        EXPECT_EQ(std::type_index(typeid(*pObject)), entry.type);
        // For CLongChunkEnd the class alone cannot show that the object got the right one of its
        // tags.
        EXPECT_EQ(pObject->GetTag(), entry.tag);
        EXPECT_EQ(pObject->GetObjectId(), 42);
    }
    // A tag without a creator gives null, and the score's own tag is among these.
    for (const LONG unknown : {CScore::TAG, MakeTag("ped^"), MakeTag("zzzz"), LONG(0)})
        EXPECT_EQ(factory.Create(unknown, 1, 0), nullptr) << unknown;
}

TEST(ScoreObjectFactory, ReplaceAnswersThePreviousCreatorAndAnEmptyOneUnregisters)
{
    CScoreObjectFactory factory;
    const LONG tag = CPart::TAG;
    int nParamSeen = 0;
    // The tag had no creator yet, so Replace hands back an empty function, which tests false. The
    // new creator writes to nParamSeen by reference, so that variable must outlive it.
    EXPECT_FALSE(factory.Replace(tag, [&nParamSeen](int nId, int nParam) {
        nParamSeen = nParam;
        return std::make_unique<CPart>(nId);
    }));
    EXPECT_EQ(factory.Create(tag, 3, 9)->GetObjectId(), 3);
    EXPECT_EQ(nParamSeen, 9);

    // An empty creator removes the entry, so the tag also leaves GetTags. The old creator stays
    // callable after its removal: previous(5, 0) still builds a part with id 5.
    ScoreObjectCreator previous = factory.Replace(tag, {});
    ASSERT_TRUE(previous);
    EXPECT_EQ(factory.Create(tag, 1, 0), nullptr);
    EXPECT_TRUE(factory.GetTags().empty());
    EXPECT_EQ(previous(5, 0)->GetObjectId(), 5);
}

// Every factory creates through the one table but only the tags it lists:
// a creator in the table does not widen what a factory makes.
TEST(ScoreObjectFactory, EachFactoryKeepsToItsOwnTags)
{
    CScoreObjectFactory& table = CScoreObjectFactory::Global();
    // Shows that the table has a clef creator, so the null below comes from CreateMeasureChunk's
    // own list.
    ASSERT_NE(table.Create(CClefChunk::TAG, 1, 0), nullptr);
    EXPECT_EQ(CreateMeasureChunk(CClefChunk::TAG, 1, 0), nullptr);

    std::unique_ptr<CMeasureChunk> pEvent = CreateMeasureChunk(CVerticalEventChunk::TAG, 8, 0);
    ASSERT_NE(pEvent, nullptr);
    EXPECT_EQ(std::type_index(typeid(*pEvent)), std::type_index(typeid(CVerticalEventChunk)));
    EXPECT_EQ(pEvent->GetObjectId(), 8);

    // A score is never read as a record, even with a creator for its tag.
    const ScoreObjectCreator previous =
        table.Replace(CScore::TAG, [](int nId, int) { return std::make_unique<CPart>(nId); });
    EXPECT_EQ(CreateZuzObject(CScore::TAG, 1), nullptr);
    CMeasure measure(5);
    // A refused insertion must also leave the measure without a new chunk.
    EXPECT_EQ(InsertSimpleMeasureChunkDirectly(CScore::TAG, 2, 0, &measure, 0), nullptr);
    EXPECT_TRUE(measure.GetChunks().empty());
    // The global table outlives this test. If the tag had no creator before, previous is empty and
    // this call removes the tag again.
    table.Replace(CScore::TAG, previous);
}

} // namespace
} // namespace tv
