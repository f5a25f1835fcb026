/*
 * Tests the base score object, the linking of objects after a load, and casts decided by tag.
 * Loading runs in steps: objects are appended in stream order, a map from id to object is built,
 * the id lists of each object are resolved through it, and fresh ids are then handed out from a
 * counter. CLinkingObject records the targets it is offered, which makes the result of that path
 * visible. The cast tests check which classes and families a tag belongs to, with and without an
 * object.
 */
#include "IO/ZuzFormat.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LoadedObjects.h"
#include "Score/Measure.h"
#include "Score/MeasureSimplePosChunk.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/ObjectTags.h"
#include "Score/RestChunk.h"
#include "Score/ScoreObject.h"
#include "Score/StemChunk.h"
#include "Score/VerticalEventChunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace tv {
namespace {

// Keeps the reference lists it is given and records what it is offered.
class CLinkingObject : public CScoreObject {
public:
    // The lists must exist before GetReferenceList can assign to them, so EnsureReferenceLists
    // comes first. {{4, 5}, {}, {5}} gives three lists, the middle one empty.
    CLinkingObject(int nId, std::vector<std::vector<int>> references = {})
        : CScoreObject(MakeTag("meas"), nId)
    {
        EnsureReferenceLists(references.size());
        for (size_t i = 0; i < references.size(); ++i)
            GetReferenceList(i) = references[i];
    }

    // Records the target instead of linking it, so a test can compare which references were
    // resolved and in what order.
    void LinkReference(CScoreObject* pObject, CLoadedObjects&) override { linked.push_back(pObject); }

    // Not owned; a target referenced twice appears twice.
    std::vector<CScoreObject*> linked;
};

// The first character fills the highest byte: 'm' 0x6D, 'e' 0x65, 'a' 0x61 and 's' 0x73 give
// 0x6D656173.
TEST(ScoreObject, TagsCompareAsBigEndianIntegers)
{
    struct Case {
        const char* text;
        LONG tag;
    };
    const Case cases[] = {
        {"meas", 0x6D656173}, {"part", 0x70617274}, {"scor", 0x73636F72},
        {"staf", 0x73746166}, {"syst", 0x73797374},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Five zeroed elements leave a terminator after the four copied characters.
        char chars[5] = {};
        std::copy(c.text, c.text + 4, chars);
        const CScoreObject object(MakeTag(chars), 1);
        EXPECT_EQ(object.GetTag(), c.tag);
    }
    // The first character decides the order, so the tags sort like their text.
    for (size_t i = 1; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_LT(cases[i - 1].tag, cases[i].tag);
        EXPECT_LT(std::string(cases[i - 1].text), std::string(cases[i].text));
    }
}

TEST(ScoreObject, BaseSlots)
{
    CScoreObject object(MakeTag("syst"), 42);
    EXPECT_EQ(object.GetObjectId(), 42);
    EXPECT_EQ(object.GetCreateParam(), 0);
    EXPECT_FALSE(object.IsSelected());
    EXPECT_FALSE(object.IsMarked());
    EXPECT_FALSE(object.IsCopyMarked());
    EXPECT_TRUE(object.GetReferenceLists().empty());
    EXPECT_EQ(object.GetSyncPartner(), nullptr);

    object.SetMarked();
    EXPECT_TRUE(object.IsMarked());
    object.ClearMarked();
    EXPECT_FALSE(object.IsMarked());

    object.SetCopyMark(5);
    // The 5 must come back as exactly TRUE, so the mark is normalised and not kept as given.
    EXPECT_EQ(object.IsCopyMarked(), TRUE);
    object.Select();
    // The mark is cleared while the object stays selected, so the TRUE from MarkFromSelection can
    // only come from the selection. After Deselect the same call clears the mark again.
    object.SetCopyMark(FALSE);
    EXPECT_TRUE(object.IsSelected());
    EXPECT_EQ(object.MarkFromSelection(), TRUE);
    EXPECT_TRUE(object.IsCopyMarked());
    object.Deselect();
    EXPECT_EQ(object.MarkFromSelection(), FALSE);
    EXPECT_FALSE(object.IsCopyMarked());

    EXPECT_FALSE(object.RemoveIfEmpty(nullptr, nullptr));
    CScoreObjectList collected;
    // A plain object adds just itself to the list.
    object.CollectInto(collected);
    EXPECT_EQ(collected, CScoreObjectList{&object});
}

TEST(ScoreObject, HasReferenceLooksInOneList)
{
    const CLinkingObject object(1, {{4, 5}, {}, {5}});
    struct Case {
        size_t nList;
        int nId;
        BOOL bFound;
    };
    // Id 4 is in list 0 alone, so a search across all lists would fail the {2, 4} case. List 3 is
    // past the last one: such an index means not found, not an error.
    const Case cases[] = {
        {0, 4, TRUE}, {0, 5, TRUE}, {0, 6, FALSE}, {1, 4, FALSE},
        {2, 5, TRUE}, {2, 4, FALSE}, {3, 5, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.nList << " id " << c.nId);
        EXPECT_EQ(object.HasReference(c.nList, c.nId), c.bFound);
    }
}

TEST(ScoreObjectLoading, IdMapKeepsTheLaterOfTwoObjectsWithOneId)
{
    CScoreObject first(MakeTag("staf"), 7);
    CScoreObject other(MakeTag("syst"), 8);
    CScoreObject later(MakeTag("meas"), 7);
    // Starts with a stale entry, because building the map must drop id 99 and not add to what is
    // there. Three objects then leave two entries, since id 7 occurs twice.
    CObjectIdMap idMap{{99, &other}};
    BuildObjectIdMap({&first, &other, &later}, idMap);
    EXPECT_EQ(idMap.size(), 2u);
    EXPECT_EQ(idMap.Get(7), &later);
    EXPECT_EQ(idMap.Get(8), &other);
    EXPECT_FALSE(idMap.Contains(99));
}

TEST(ScoreObjectLoading, ReferencesResolveListByListInOrder)
{
    CScoreObject staff(MakeTag("staf"), 2);
    CScoreObject system(MakeTag("syst"), 3);
    CScoreObject chunk(MakeTag("vert"), 4);
    const CObjectIdMap idMap{{2, &staff}, {3, &system}, {4, &chunk}, {5, nullptr}};

    // 0 names no object, 9 is not in the load, 5 maps to nothing.
    CLinkingObject measure(1, {{3, 0, 2}, {}, {9, 4, 5, 4}});
    // A copy, used below to show that resolving leaves the id lists as they were.
    const auto lists = measure.GetReferenceLists();
    // Stays empty, as the targets are found through idMap and not in the load.
    CLoadedObjects load;
    measure.ResolveReferences(idMap, load);
    // List 0 gives system and then staff, following its own order 3, 2 and not the ids. List 2
    // gives the chunk twice, since repeats are kept.
    EXPECT_EQ(measure.linked, (std::vector<CScoreObject*>{&system, &staff, &chunk, &chunk}));
    EXPECT_EQ(measure.GetReferenceLists(), lists);
}

TEST(ScoreObjectLoading, LinkingAndRenumberingALoad)
{
    // Stream order; the two objects with id 2 are a duplicate in the file.
    CLoadedObjects load;
    // The raw pointer is taken before the move hands ownership to load, and stays usable while
    // load holds the object.
    const auto read = [&load](int nId, std::vector<std::vector<int>> references = {}) {
        auto pObject = std::make_unique<CLinkingObject>(nId, std::move(references));
        CLinkingObject* pRead = pObject.get();
        load.Append(std::move(pObject));
        return pRead;
    };
    // Names ids 2 and 3 before either object is read, so linking has to wait until the whole load
    // is there.
    CLinkingObject* pMeasure = read(10, {{2, 3}});
    CLinkingObject* pDuplicate = read(2);
    CLinkingObject* pSystem = read(3, {{10}});
    CLinkingObject* pStaff = read(2, {{10, 11}});
    const CScoreObjectOrder& objects = load.GetObjects();

    LinkLoadedObjects(load);
    // Id 2 means the later of the two duplicates, which is pStaff.
    EXPECT_EQ(pMeasure->linked, (std::vector<CScoreObject*>{pStaff, pSystem}));
    EXPECT_TRUE(pDuplicate->linked.empty());
    EXPECT_EQ(pSystem->linked, std::vector<CScoreObject*>{pMeasure});
    // Id 11 is not in the load and is skipped, leaving the one link to the measure.
    EXPECT_EQ(pStaff->linked, std::vector<CScoreObject*>{pMeasure});

    // Fresh ids continue the document's counter in list order.
    CObjectIdCounter counter(40);
    // Linking ran first, while the objects still carried the ids their lists name. From 40 the
    // four objects get 41 to 44, so the two that shared id 2 now differ, with 42 and 44.
    RenumberObjects(counter, objects);
    EXPECT_EQ(counter.GetValue(), 44);
    std::vector<int> ids;
    for (const CScoreObject* pObject : objects)
        ids.push_back(pObject->GetObjectId());
    EXPECT_EQ(ids, (std::vector<int>{41, 42, 43, 44}));

    // A clone target starts again from 0.
    counter.SetValue(0);
    // Next adds one and returns the result. Renumbering an empty list takes no id, so the value
    // stays 1.
    EXPECT_EQ(counter.Next(), 1);
    RenumberObjects(counter, {});
    EXPECT_EQ(counter.GetValue(), 1);
}

TEST(TagCast, NullIsNoObjectOfAnyClass)
{
    CScoreObject* pNone = nullptr;
    const CScoreObject* pConstNone = nullptr;
    EXPECT_FALSE(IsA<CStemChunk>(pNone));
    EXPECT_FALSE(IsA<CChunk>(pNone));
    EXPECT_EQ(TagCast<CStemChunk>(pNone), nullptr);
    EXPECT_EQ(TagCast<CDurationChunk>(pConstNone), nullptr);
}

TEST(TagCast, AnObjectCastsToItsClassAndFamiliesOnly)
{
    CStemChunk stem(1);
    CRestChunk rest(2);
    CMeasure measure(3);
    // A cast that does not fit gives null. A rest counts as a CDurationChunk and a CChunk but not
    // as a CMeasureChunk, and a measure is itself no chunk.
    EXPECT_EQ(TagCast<CStemChunk>(&stem), &stem);
    EXPECT_EQ(TagCast<CStemChunk>(&rest), nullptr);
    EXPECT_EQ(TagCast<CDurationChunk>(&rest), &rest);
    EXPECT_EQ(TagCast<CChunk>(&rest), &rest);
    EXPECT_EQ(TagCast<CMeasureChunk>(&rest), nullptr);
    EXPECT_EQ(TagCast<CChunk>(&measure), nullptr);
    EXPECT_EQ(TagCast<CMeasure>(&measure), &measure);

    // Through a base pointer the object keeps its address in every class.
    CScoreObject* pObject = &stem;
    EXPECT_EQ(TagCast<CDurationChunk>(pObject), static_cast<CDurationChunk*>(&stem));

    // And through the owner's pointer.
    const std::unique_ptr<CChunk> pOwned = std::make_unique<CRestChunk>(4);
    // Ownership stays with pOwned; the cast gives a plain pointer that is valid as long as pOwned
    // holds the rest.
    EXPECT_TRUE(IsA<CRestChunk>(pOwned));
    EXPECT_EQ(TagCast<CDurationChunk>(pOwned), pOwned.get());
    EXPECT_EQ(TagCast<CStemChunk>(pOwned), nullptr);
}

TEST(TagCast, AConstObjectCastsToAConstPointer)
{
    const CClefChunk clef(1);
    const CScoreObject* pObject = &clef;
    // Checked at compile time: the const of the source pointer must survive into the result.
    static_assert(std::is_same_v<decltype(TagCast<CClefChunk>(pObject)), const CClefChunk*>);
    EXPECT_EQ(TagCast<CClefChunk>(pObject), &clef);
    EXPECT_EQ(TagCast<CMeasureChunk>(pObject), &clef);
    EXPECT_EQ(TagCast<CVeBaseChunk>(pObject), nullptr);
}

// Which family each kind belongs to, including kinds that have no class yet.
TEST(TagCast, FamiliesByTag)
{
    // The flags follow the order of the checks in the loop. In these rows a simple chunk is also
    // positioned, a positioned one is a measure chunk, and a measure chunk is a chunk.
    struct Case {
        LONG tag;
        bool bChunk, bMeasureChunk, bDuration, bNoteBase, bEvent, bPositioned, bSimple;
    };
    const Case cases[] = {
        {CStemChunk::TAG, true, false, true, false, false, false, false},
        {TAG_TAB_STEM, true, false, true, false, false, false, false},
        {CNoteChunk::TAG, true, false, false, true, false, false, false},
        {TAG_TAB_NOTE, true, false, false, true, false, false, false},
        {TAG_ARPEGGIO, true, false, false, false, false, false, false},
        {CKeySignatureChunk::TAG, true, false, false, false, false, false, false},
        {CVerticalEventChunk::TAG, true, true, false, false, true, false, false},
        {TAG_VISITING_EVENT, true, true, false, false, true, false, false},
        {CClefChunk::TAG, true, true, false, false, false, false, false},
        {TAG_TEXT, true, true, false, false, false, true, false},
        {TAG_BREATH, true, true, false, false, false, true, true},
        {TAG_SLUR_VIEW, true, true, false, false, false, false, false},
        {TAG_SLUR_END, true, true, false, false, false, false, false},
        {TAG_SLUR, false, false, false, false, false, false, false},
        {CMeasure::TAG, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // MatchesTagOf needs just the tag, which is why tags without a class can be tested.
        // TAG_SLUR belongs to no family here, while TAG_SLUR_VIEW and TAG_SLUR_END are measure
        // chunks.
        EXPECT_EQ(MatchesTagOf<CChunk>(c.tag), c.bChunk);
        EXPECT_EQ(MatchesTagOf<CMeasureChunk>(c.tag), c.bMeasureChunk);
        EXPECT_EQ(MatchesTagOf<CDurationChunk>(c.tag), c.bDuration);
        EXPECT_EQ(MatchesTagOf<CNoteBaseChunk>(c.tag), c.bNoteBase);
        EXPECT_EQ(MatchesTagOf<CVeBaseChunk>(c.tag), c.bEvent);
        EXPECT_EQ(MatchesTagOf<CMeasureSimplePosChunk>(c.tag), c.bPositioned);
        EXPECT_EQ(MatchesTagOf<CSimpleMeasureChunk>(c.tag), c.bSimple);
    }
}

} // namespace
} // namespace tv
