/*
 * Checks how ReadZuzObjects turns a stream of records, which carry their own lengths, into objects
 * at the end of a CLoadedObjects list. The streams are built in memory: parts are written through
 * CZuzWriter and their length fields patched, then joined with hand-made records and read back
 * through a CZuzReader. Good streams must yield their objects in order; damaged ones must fail and
 * leave the list as it was before the call.
 */
#include "../IO/ZuzTestBytes.h"
#include "IO/ZuzWriter.h"
#include "Score/LoadedObjects.h"
#include "Score/Part.h"
#include "Score/StemChunk.h"
#include "Score/ZuzObjectReader.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

const LONG TAG_PART = MakeTag("part");

// The record of an empty part with n filler bytes after its body, which the
// part does not read: the short-reading record case.
void AppendPartRecord(ZuzBytes& bytes, int nId, int nExtraBytes)
{
    CPart part(nId);
    CZuzWriter writer("");
    part.Write(writer, FALSE);
    ZuzBytes record = Written(writer);
    record.insert(record.end(), static_cast<size_t>(nExtraBytes), 0xEE);
    const size_t nLength = record.size();
    // The length counts the whole record, so it is set after the filler is in. It takes two bytes,
    // high byte first: 300 bytes, 0x012C, are stored as 0x01 and 0x2C.
    record[4] = static_cast<BYTE>(nLength >> 8);
    record[5] = static_cast<BYTE>(nLength);
    bytes.insert(bytes.end(), record.begin(), record.end());
}

void AppendBytes(ZuzBytes& bytes, const ZuzBytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

TEST(ZuzObjectReader, CreatesObjectsByTagWithTheRecordId)
{
    std::unique_ptr<CScoreObject> pPart = CreateZuzObject(TAG_PART, 17);
    ASSERT_NE(pPart, nullptr);
    EXPECT_EQ(pPart->GetTag(), TAG_PART);
    EXPECT_EQ(pPart->GetObjectId(), 17);
    EXPECT_EQ(CreateZuzObject(MakeTag("scor"), 1), nullptr);
    EXPECT_EQ(CreateZuzObject(MakeTag("zzzz"), 1), nullptr);
}

TEST(ZuzObjectReader, SkipsUnknownRecordsAndResynchronisesOnLengths)
{
    ZuzBytes bytes;
    AppendPartRecord(bytes, 5, 0);
    // An unknown record of length 12 in the middle: skipped by its length.
    AppendBytes(bytes, Record(MakeTag("zzzz"), 99, Word(0xABCD)));
    // A body longer than what the object reads: the next record starts
    // where the length says.
    AppendPartRecord(bytes, 6, 7);
    // This record proves the resynchronisation: a reader going on from where part 6 stopped
    // reading would take the 0xEE filler for a frame and not find id 7.
    AppendPartRecord(bytes, 7, 0);
    CZuzReader reader = ReaderOver(bytes);

    CLoadedObjects objects;
    ASSERT_TRUE(ReadZuzObjects(objects, reader));
    ASSERT_EQ(objects.GetObjects().size(), 3u);
    auto it = objects.GetObjects().begin();
    EXPECT_EQ((*it++)->GetObjectId(), 5);
    EXPECT_EQ((*it++)->GetObjectId(), 6);
    EXPECT_EQ((*it)->GetObjectId(), 7);
    EXPECT_EQ(reader.GetPosition(), reader.GetLength());
}

TEST(ZuzObjectReader, ReadsFromTheCurrentPositionAndAppends)
{
    ZuzBytes bytes = {1, 2, 3};
    AppendPartRecord(bytes, 8, 0);
    CZuzReader reader = ReaderOver(bytes);
    // Steps over the three leading bytes, which form no record.
    reader.SetPosition(3);

    CLoadedObjects objects;
    objects.Append(std::make_unique<CScoreObject>(MakeTag("test"), 1));
    ASSERT_TRUE(ReadZuzObjects(objects, reader));
    ASSERT_EQ(objects.GetObjects().size(), 2u);
    EXPECT_EQ(objects.GetObjects().back()->GetObjectId(), 8);
}

// Damaged streams: every case fails, deletes only what the call appended
// and leaves objects that were in the list before.
TEST(ZuzObjectReader, DamagedStreamsFailWithoutLeftovers)
{
    struct Case {
        const char* name;
        ZuzBytes tail;
        const char* lpszReason = nullptr;   // null: not checked
    };
    // A length of 0 would keep a reader that steps by lengths on the same record.
    const ZuzBytes zeroLength = RecordFrame(TAG_PART, 0, 3);
    const ZuzBytes shorterThanFrame = RecordFrame(TAG_PART, 9, 3);
    ZuzBytes lengthPastEnd;
    AppendPartRecord(lengthPastEnd, 3, 4);
    // One of the four filler bytes goes, so the part's own data is complete and only the length
    // reaches past the end, by one byte.
    lengthPastEnd.pop_back();
    ZuzBytes cutFrame;
    AppendPartRecord(cutFrame, 3, 0);
    // Seven bytes keep the length field, at offsets 4 and 5, but not the whole frame.
    cutFrame.resize(7);
    const ZuzBytes unknownCut = RecordFrame(MakeTag("zzzz"), 20, 3);
    CZuzWriter stemWriter("");
    // Id 2 belongs to the second part that the loop below puts before each tail, so the clash is
    // between objects of different kinds.
    CStemChunk(2).WriteRecord(stemWriter, FALSE);
    ZuzBytes sharedId;
    AppendPartRecord(sharedId, 3, 0);
    AppendBytes(sharedId, Written(stemWriter));
    ZuzBytes idOfTheLoad;
    AppendPartRecord(idOfTheLoad, 42, 0);
    const Case cases[] = {
        {"record of length 0", zeroLength},
        {"length shorter than its frame", shorterThanFrame},
        {"record cut by the end of the stream", lengthPastEnd},
        {"frame cut by the end of the stream", cutFrame},
        {"unknown record cut by the end of the stream", unknownCut},
        {"a stem carrying a part's id", sharedId, "id 2 carried by an earlier record too"},
        {"an id an object of the load carries", idOfTheLoad, "id 42 carried by an earlier record too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuzBytes bytes;
        AppendPartRecord(bytes, 1, 0);
        AppendPartRecord(bytes, 2, 0);
        AppendBytes(bytes, c.tail);
        CZuzReader reader = ReaderOver(bytes);

        CLoadedObjects objects;
        auto pOwnedEarlier = std::make_unique<CScoreObject>(MakeTag("test"), 42);
        // Kept because the list takes ownership; comparing it at the end shows that the same
        // object survived.
        CScoreObject* pEarlier = pOwnedEarlier.get();
        objects.Append(std::move(pOwnedEarlier));
        EXPECT_FALSE(ReadZuzObjects(objects, reader));
        if (c.lpszReason) {
            EXPECT_EQ(reader.GetFailure().strReason, c.lpszReason);
        }
        // Parts 1 and 2 were sound and came before the damage, yet they must be gone too.
        ASSERT_EQ(objects.GetObjects().size(), 1u);
        EXPECT_EQ(objects.GetObjects().front(), pEarlier);
    }
}

} // namespace
} // namespace tv
