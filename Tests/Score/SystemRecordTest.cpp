/*
 * Pins down how systems and barlines are stored and how barlines join systems, endings and jumps.
 * The record tests write a body, compare it with bytes put together by hand and read it into a
 * fresh object. Reading only files ids in reference lists; the pointers appear when LinkReference
 * is handed the objects that carry those ids. The barline tests work on grids from BuildGrid, in
 * which two neighbouring systems share the barline between them.
 */
#include "GridTestSupport.h"
#include "IO/ZuzReader.h"
#include "../IO/ZuzTestBytes.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/BarlineChunk.h"
#include "Score/JumpChunk.h"
#include "Score/LoadedObjects.h"
#include "Score/System.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

using scoretest::BuildGrid;
using scoretest::TestGrid;
using scoretest::TestTimeSignature;

// Gives the fields alone, without a record frame, so the bytes can be compared with a plain list
// of fields and passed straight to Read.
ZuzBytes SystemBody(const CSystem& system)
{
    CZuzWriter writer("");
    system.WriteBody(writer);
    return Written(writer);
}

// The barline counterpart. Ids are part of the bytes, so two equal bodies also agree on what the
// barlines refer to.
ZuzBytes BarlineBody(CBarlineChunk& barline)
{
    CZuzWriter writer("");
    barline.WriteBody(writer, FALSE);
    return Written(writer);
}

// The expected bytes are spelled out by hand, so a changed order or field width fails here even
// when the writer and the reader were changed alike.
TEST(SystemRecord, BodyHoldsTheFieldsInOrderAndReadsBackIntoTheReferenceLists)
{
    TestGrid grid{0, 0};
    BuildGrid(grid.manager, 2, 1);
    CSystem* pSystem = grid.manager.GetSystem(0);
    TestTimeSignature timeSignature(77, 3, 4);
    pSystem->AttachTimeSignaturePointer(&timeSignature);
    pSystem->SetMultiRest(3);
    pSystem->SetWidth(12345);
    // The first parameter is stored as a word and the last as a byte, with 32-bit values between.
    // The -1 therefore goes out as 0xFFFF and has to come back as -1, not as 65535.
    const int values[] = {-1, 200, 300, 400, 500, 0};
    for (int nKind = 0; nKind < CSystem::paramCount; ++nKind)
        pSystem->SetLayoutParam(nKind, values[nKind]);

    // The order is part, left barline, right barline, time signature, multi rest, a word with the
    // measure count, that many measure ids, the width and the layout parameters.
    const ZuzBytes expected = Concat({Int32(1), Int32(pSystem->GetLeftBarline()->GetObjectId()),
                                      Int32(pSystem->GetRightBarline()->GetObjectId()), Int32(77), Int32(3), Word(2),
                                      Int32(pSystem->GetMeasure(0)->GetObjectId()),
                                      Int32(pSystem->GetMeasure(1)->GetObjectId()), Int32(12345), Word(0xFFFF),
                                      Int32(200), Int32(300), Int32(400), Int32(500), Byte(0)});
    EXPECT_EQ(SystemBody(*pSystem), expected);

    // Built with no measure slots, so the count of 2 checked below can only come from the record.
    CSystem read(pSystem->GetObjectId(), 0, nullptr, 0);
    CZuzReader reader = ReaderOver(expected);
    read.Read(reader);
    // A body read to its last byte leaves nothing remaining, yet the reader does not count as
    // exhausted; the two are different states.
    EXPECT_FALSE(reader.IsExhausted());
    EXPECT_EQ(reader.GetRemaining(), 0);
    // The measure ids keep their slot order, and the system already reports two measures although
    // none has been linked.
    const auto& lists = read.GetReferenceLists();
    ASSERT_EQ(lists.size(), 4u);
    EXPECT_EQ(lists[CSystem::MEASURE_ID_LIST],
              (std::vector<int>{pSystem->GetMeasure(0)->GetObjectId(), pSystem->GetMeasure(1)->GetObjectId()}));
    EXPECT_EQ(lists[CSystem::PART_ID_LIST], (std::vector<int>{1}));
    EXPECT_EQ(lists[CSystem::TIME_SIGNATURE_ID_LIST], (std::vector<int>{77}));
    EXPECT_EQ(read.GetMeasureCount(), 2);
    EXPECT_EQ(read.GetMultiRest(), 3);
    EXPECT_EQ(read.GetWidth(), 12345);
    for (int nKind = 0; nKind < CSystem::paramCount; ++nKind)
        EXPECT_EQ(read.GetLayoutParam(nKind), values[nKind]) << nKind;

    // Linking takes the barlines, the part's manager and the time signature.
    CLoadedObjects load;
    read.LinkReference(pSystem->GetRightBarline(), load);
    read.LinkReference(&grid.part, load);
    read.LinkReference(&timeSignature, load);
    EXPECT_EQ(read.GetRightBarline(), pSystem->GetRightBarline());
    EXPECT_EQ(read.GetManager(), &grid.manager);
    EXPECT_EQ(read.GetTimeSignature(), &timeSignature);
    // The barline links its own side; these pointers only borrow it. The
    // time signature lists the linked system, which goes first.
    timeSignature.DetachSystem(&read, FALSE);
    EXPECT_EQ(read.GetTimeSignature(), nullptr);
    // The time signature is a local declared after the grid and is destroyed before it. Without
    // this call the grid's system would still point at it.
    pSystem->AttachTimeSignaturePointer(nullptr);
}

// The system starts with three slots and the record names none: the count from the stream replaces
// the slots given at construction.
TEST(SystemRecord, NoMeasureIdsGiveNoSlots)
{
    const ZuzBytes body = Concat({Int32(1), Int32(2), Int32(3), Int32(0), Int32(0), Word(0), Int32(10668),
                                  Word(0), Int32(0), Int32(0), Int32(0), Int32(0), Byte(7)});
    CSystem read(9, 3, nullptr, 0);
    CZuzReader reader = ReaderOver(body);
    read.Read(reader);
    EXPECT_EQ(read.GetMeasureCount(), 0);
    // The last byte of the body is 7, but the lock is a flag and comes out as 1.
    EXPECT_EQ(read.GetLayoutParam(CSystem::paramLockToTimeSignature), 1);
    EXPECT_EQ(reader.GetRemaining(), 0);
}

// Three systems have four barlines, not six, because the two inner ones are shared. One barline
// record stands before each system and one closes the sequence after the last.
TEST(SystemRecord, ManagerWritesEveryBarlineOnce)
{
    TestGrid grid{0, 0};
    BuildGrid(grid.manager, 1, 3);
    CZuzWriter writer("");
    grid.manager.WriteSystems(writer, FALSE);
    CZuzReader reader = ReaderOver(Written(writer));
    std::vector<LONG> tags;
    ZuzRecordFrame frame;
    // Only the frames matter here. Skipping to the record's end puts the reader on the next frame;
    // without it the body's bytes would be taken for a frame.
    while (reader.GetRemaining() > 0 && reader.ReadRecordFrame(frame)) {
        tags.push_back(frame.tag);
        reader.SkipToRecordEnd(frame);
    }
    const LONG brln = MakeTag("brln");
    const LONG syst = MakeTag("syst");
    const LONG meas = MakeTag("meas");
    EXPECT_EQ(tags, (std::vector<LONG>{brln, syst, meas, brln, syst, meas, brln, syst, meas, brln}));
}

TEST(BarlineRecord, NewBarlineWritesItsDefaults)
{
    CPart part(5);
    // With no systems attached both system ids go out as 0, and with no jumps the count is 0 and
    // no id follows. The part's id 5 is written all the same.
    CBarlineChunk barline(3, &part, CBarlineChunk::kindSingle);
    EXPECT_EQ(BarlineBody(barline), Concat({Int32(1), Int32(0), Int32(0), Int32(5), Word(0), Int32(0), Byte(0),
                                            Byte(2), Byte(0), Byte(0)}));
}

TEST(BarlineRecord, EveryFieldRoundTrips)
{
    TestGrid grid{0, 0};
    BuildGrid(grid.manager, 1, 2);
    // An inner barline has a system on both sides, so both system ids in the body are real ones.
    CBarlineChunk* pBarline = grid.manager.GetSystem(0)->GetRightBarline();
    pBarline->ApplyParam(CBarlineChunk::paramKind, CBarlineChunk::kindEndRepeat);
    // Any 5 given to this flag must read back as 1.
    pBarline->ApplyParam(CBarlineChunk::paramHidden, 5);
    pBarline->ApplyParam(CBarlineChunk::paramPageLayout, CBarlineChunk::pageLayoutKeepSystem);
    pBarline->ApplyParam(CBarlineChunk::paramRepeatCount, 4);
    // 0x83 sets bits 0, 1 and 7, so both ends of the low byte have to survive the trip.
    pBarline->SetEndingNumbersDirect(0x83);
    pBarline->SetEndingStopDirect(TRUE);
    const ZuzBytes body = BarlineBody(*pBarline);

    CBarlineChunk read(pBarline->GetObjectId());
    CZuzReader reader = ReaderOver(body);
    read.Read(reader);
    EXPECT_EQ(reader.GetRemaining(), 0);
    EXPECT_EQ(read.GetKind(), CBarlineChunk::kindEndRepeat);
    EXPECT_EQ(read.GetParam(CBarlineChunk::paramHidden), 1);
    EXPECT_EQ(read.GetPageLayout(), CBarlineChunk::pageLayoutKeepSystem);
    EXPECT_EQ(read.GetRepeatCount(), 4);
    EXPECT_EQ(read.GetEndingNumbers(), 0x83u);
    EXPECT_TRUE(read.IsEndingStop());
    // Linking makes the same ids come out again.
    CLoadedObjects load;
    read.LinkReference(grid.manager.GetSystem(0), load);
    read.LinkReference(grid.manager.GetSystem(1), load);
    read.LinkReference(&grid.part, load);
    EXPECT_EQ(read.GetSystemBefore(), grid.manager.GetSystem(0));
    EXPECT_EQ(read.GetSystemAfter(), grid.manager.GetSystem(1));
    EXPECT_EQ(BarlineBody(read), body);
}

TEST(BarlineRecord, StreamsBefore518HaveNoRepeatCount)
{
    const ZuzBytes body = Concat({Int32(2), Int32(0), Int32(31), Int32(5), Word(1), Int32(40), Int32(1), Byte(0),
                                  Byte(1), Byte(1)});
    CBarlineChunk read(3);
    // The version given to the reader decides whether a repeat count is expected. This body has
    // three bytes after the ending numbers where the current layout has four, and a remainder of 0
    // shows that no byte was taken for the absent field.
    CZuzReader reader = ReaderOver(body, ZUZ_VERSION_BARLINE_REPEAT_COUNT - 1);
    read.Read(reader);
    EXPECT_EQ(reader.GetRemaining(), 0);
    EXPECT_EQ(read.GetKind(), CBarlineChunk::kindDouble);
    EXPECT_EQ(read.GetRepeatCount(), CBarlineChunk::DEFAULT_REPEAT_COUNT);
    EXPECT_EQ(read.GetPageLayout(), CBarlineChunk::pageLayoutBreakPage);
    EXPECT_EQ(read.GetParam(CBarlineChunk::paramHidden), 1);
    EXPECT_EQ(read.GetEndingNumbers(), 1u);
    // An id of 0 keeps its place in the list, so 31 stays in second position.
    EXPECT_EQ(read.GetReferenceLists()[0], (std::vector<int>{0, 31}));
    EXPECT_EQ(read.GetReferenceLists()[2], (std::vector<int>{40}));
}

TEST(Barline, JumpsAreOwnedCollectedAndWrittenAfterTheBarline)
{
    TestGrid grid{0, 0};
    BuildGrid(grid.manager, 1, 2);
    CBarlineChunk* pLast = grid.manager.GetSystem(1)->GetRightBarline();
    // The jumps are allocated with new and not deleted here, since attaching hands them to the
    // barline.
    auto* pJump = new CJumpChunk(61);
    pJump->AttachToBarline(pLast);
    (new CJumpChunk(62))->AttachToBarline(pLast);
    // Jumps keep the order in which they were attached: 62 came second and stands at index 1. An
    // unknown id or an index past the end gives null.
    EXPECT_EQ(pLast->FindJumpById(62), pLast->JumpAt(1));
    EXPECT_EQ(pLast->FindJumpById(7), nullptr);
    EXPECT_EQ(pLast->JumpAt(2), nullptr);

    CScoreObjectList objects;
    // Collecting puts the jumps ahead of their barline, while WriteRecord below puts the barline
    // first. Code that relies on either order must not mix them up.
    pLast->CollectInto(objects);
    std::vector<int> ids;
    for (const CScoreObject* pObject : objects)
        ids.push_back(pObject->GetObjectId());
    EXPECT_EQ(ids, (std::vector<int>{61, 62, pLast->GetObjectId()}));

    CZuzWriter writer("");
    pLast->WriteRecord(writer, FALSE);
    CZuzReader reader = ReaderOver(Written(writer));
    std::vector<int> written;
    ZuzRecordFrame frame;
    while (reader.GetRemaining() > 0 && reader.ReadRecordFrame(frame)) {
        written.push_back(frame.id);
        reader.SkipToRecordEnd(frame);
    }
    EXPECT_EQ(written, (std::vector<int>{pLast->GetObjectId(), 61, 62}));

    // A read barline adopts the jumps its list names, once each.
    CBarlineChunk read(pLast->GetObjectId());
    CZuzReader bodyReader = ReaderOver(BarlineBody(*pLast));
    read.Read(bodyReader);
    CLoadedObjects load;
    // The body names jumps 61 and 62, but linking adds only the object it is given, and the second
    // call with the same jump adds nothing.
    read.LinkReference(pJump, load);
    read.LinkReference(pJump, load);
    EXPECT_EQ(read.GetJumps().size(), 1u);
    // The jump still belongs to pLast. Taking it out here means that the read barline no longer
    // holds it when it goes out of scope.
    read.RemoveJump(pJump);
    EXPECT_TRUE(read.GetJumps().empty());

    // The barline goes with the last system and takes its jumps along.
    CScoreObjectList removed;
    grid.manager.RemoveSystem(grid.manager.GetSystem(1), 0, &removed);
    EXPECT_EQ(removed.size(), 3u);
}

TEST(Barline, SystemsForgetADeletedBarline)
{
    TestGrid grid{0, 0};
    BuildGrid(grid.manager, 1, 2);
    CSystem* pFirst = grid.manager.GetSystem(0);
    CSystem* pSecond = grid.manager.GetSystem(1);
    // This one barline is the right side of the first system and the left side of the second, so
    // its deletion has to clear two pointers. Either one left behind would dangle.
    delete pFirst->GetRightBarline();
    EXPECT_EQ(pFirst->GetRightBarline(), nullptr);
    EXPECT_EQ(pSecond->GetLeftBarline(), nullptr);
    // The neighbour is still found with the joining barline gone, so GetNext does not depend on
    // that barline alone.
    EXPECT_EQ(pFirst->GetNext(), pSecond);
}

TEST(Barline, KindFollowsEndingsAndStops)
{
    struct Case {
        int nKind;
        DWORD dwEndings;
        BOOL bStop;
        int nExpected;
    };
    // An ending turns a double barline into a single one, and a stop without an ending turns it
    // into a final one. A single barline with both becomes an end repeat. A start repeat keeps its
    // kind despite a stop, as does a double barline with neither.
    const Case cases[] = {
        {CBarlineChunk::kindSingle, 1, FALSE, CBarlineChunk::kindSingle},
        {CBarlineChunk::kindDouble, 1, FALSE, CBarlineChunk::kindSingle},
        {CBarlineChunk::kindSingle, 2, TRUE, CBarlineChunk::kindEndRepeat},
        {CBarlineChunk::kindDouble, 0, TRUE, CBarlineChunk::kindFinal},
        {CBarlineChunk::kindStartRepeat, 0, TRUE, CBarlineChunk::kindStartRepeat},
        {CBarlineChunk::kindDouble, 0, FALSE, CBarlineChunk::kindDouble},
    };
    for (const Case& c : cases) {
        CBarlineChunk barline(1, nullptr, c.nKind);
        barline.SetEndingNumbersDirect(c.dwEndings);
        barline.SetEndingStopDirect(c.bStop);
        // NormaliseKind works from the endings and the stop as they stand at the call, so both are
        // set first.
        barline.NormaliseKind(nullptr);
        EXPECT_EQ(barline.GetKind(), c.nExpected) << c.nKind << " " << c.dwEndings << " " << c.bStop;
    }
}

TEST(Barline, EndingsFindTheirStopAcrossSystems)
{
    TestGrid grid{0, 0};
    // Counted from the left, the five barlines are 0 to 4: the ending starts at 1, the stop is at
    // 3, and the competing ending set later is at 2.
    BuildGrid(grid.manager, 1, 4);
    CBarlineChunk* pStart = grid.manager.GetSystem(1)->GetLeftBarline();
    CBarlineChunk* pStop = grid.manager.GetSystem(2)->GetRightBarline();
    pStart->SetEndingNumbersDirect(1);
    EXPECT_EQ(pStart->FindEndingStop(), grid.manager.GetSystem(3)->GetRightBarline()); // the part's end
    pStop->SetEndingStopDirect(TRUE);
    EXPECT_EQ(pStart->FindEndingStop(), pStop);
    CBarlineChunk* pFound = nullptr;
    // The search backwards returns the ending's numbers and hands out the barline where it starts
    // through the pointer.
    EXPECT_EQ(pStop->GetStoppingEnding(&pFound), 1u);
    EXPECT_EQ(pFound, pStart);
    // Other endings starting first end the search.
    grid.manager.GetSystem(2)->GetLeftBarline()->SetEndingNumbersDirect(2);
    EXPECT_EQ(pStart->FindEndingStop(), nullptr);
    // Seen from the stop, the nearer ending wins, so the answer changes from 1 to 2. The pointer
    // may be null when only the numbers are wanted.
    EXPECT_EQ(pStop->GetStoppingEnding(nullptr), 2u);
}

TEST(Barline, ToolsAndTheToolIdOfEachKind)
{
    // Indexed by kind. Kinds 0 and 9 share the id of kind 1, and kinds 7 and 8 that of kind 4, so
    // a tool id alone does not tell the kind.
    const int expected[] = {16456, 16456, 16457, 16458, 16459, 16460, 16461, 16459, 16459, 16456};
    for (int nKind = 0; nKind <= 9; ++nKind)
        EXPECT_EQ(CBarlineChunk(1, nullptr, nKind).GetToolId(), expected[nKind]) << nKind;

    TestGrid grid{0, 0};
    BuildGrid(grid.manager, 1, 2);
    CBarlineChunk* pInner = grid.manager.GetSystem(0)->GetRightBarline();
    CBarlineChunk* pOuter = grid.manager.GetSystem(0)->GetLeftBarline();
    EXPECT_TRUE(pInner->AcceptsTool(nullptr, 0x40, TOOL_DOUBLE_BARLINE, 0));
    // The left edge of the first system refuses the double barline that an inner barline takes,
    // unless the last argument is 1.
    EXPECT_FALSE(pOuter->AcceptsTool(nullptr, 0x40, TOOL_DOUBLE_BARLINE, 0));
    EXPECT_TRUE(pOuter->AcceptsTool(nullptr, 0x40, TOOL_DOUBLE_BARLINE, 1));
    // The tool for an ending's start is refused until the barline carries ending numbers.
    EXPECT_FALSE(pInner->AcceptsTool(nullptr, 0x40, TOOL_ENDING_START, 0));
    pInner->SetEndingNumbersDirect(1);
    EXPECT_TRUE(pInner->AcceptsTool(nullptr, 0x40, TOOL_ENDING_START, 0));
    // Under flag 0x10 the tool id decides: 16470 is taken, 16000 is not. Adding 0x10000 lets even
    // tool 0 through, and without flags tool 0 is refused.
    EXPECT_TRUE(pOuter->AcceptsTool(nullptr, 0x10, 16470, 0));
    EXPECT_FALSE(pOuter->AcceptsTool(nullptr, 0x10, 16000, 0));
    EXPECT_TRUE(pOuter->AcceptsTool(nullptr, 0x10 | 0x10000, 0, 0));
    EXPECT_FALSE(pOuter->AcceptsTool(nullptr, 0, 0, 0));
}

} // namespace
} // namespace tv
