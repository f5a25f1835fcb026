/*
 * Exercises the engine's circular event buffer through its handle functions, then reads the
 * structure's counters and pointers to see what each call did. The fixture allocates one small
 * buffer per test and resets the engine state, which the tick conversion depends on. Tests put
 * records whose fields all derive from one time, take them back, and compare times, counts and
 * flags. A cursor divides the buffer into records waiting ahead and records kept behind, and the
 * direction decides which side a take draws from. Clearing keeps the direction, so a test that
 * needs another direction sets it itself.
 */
#include "CaptureMidiDevices.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv::playback_test {

namespace {

// A buffer of 12 slots: at most 3 records wait ahead, 4 are kept behind.
constexpr DWORD TEST_CAPACITY = 12;

// Lets unique_ptr return the buffer through the engine's own free function, since the engine
// allocated it. The handle is the buffer's address as an integer, so the cast gives back the value
// that AllocCircularBuffer16 returned.
struct BufferDeleter {
    void operator()(tagCircularBuffer16* pBuffer) const
    {
        FreeCircularBuffer16(reinterpret_cast<uintptr_t>(pBuffer));
    }
};

class CircularBufferTest : public ::testing::Test {
protected:
    CircularBufferTest()
        : m_pBuffer(CircularBufferOf(AllocCircularBuffer16(TEST_CAPACITY))),
          m_hBuffer(reinterpret_cast<uintptr_t>(m_pBuffer.get()))
    {
        // The engine state outlives a single test, so without this reset a tempo or handle left by
        // an earlier test could change the results here.
        CaptureMidiDevices::ResetEngine();
    }

    static EngineEventRecord Record(int32_t nTime)
    {
        // The time goes into the second byte of both messages, and the pointers get different
        // bases, so no two fields of a record are alike. Time 5 gives messages 0x590 and 0x580 and
        // user data 0x1005 and 0x2005. The pointers are just numbers to compare and must not be
        // dereferenced.
        const uint32_t dwKey = static_cast<uint32_t>(nTime) << 8;
        return EngineEventRecord{nTime, 0x90 | dwKey, 0x80 | dwKey,
                                 reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + nTime)),
                                 reinterpret_cast<void*>(static_cast<uintptr_t>(0x2000 + nTime))};
    }
    void Put(int32_t nTime)
    {
        const EngineEventRecord record = Record(nTime);
        // A refused put is not reported here; tests see it in wFullFlag and the counts.
        PutEvent16(m_hBuffer, &record);
    }
    // The time of the record taken, or -1 when none was.
    int32_t Take()
    {
        EngineEventRecord record{};
        // Records must not use time -1, or a successful take would look like an empty buffer.
        return GetEvent16(m_hBuffer, &record) == 1 ? record.time : -1;
    }
    tagCircularBuffer16& Buffer() { return *m_pBuffer; }

    std::unique_ptr<tagCircularBuffer16, BufferDeleter> m_pBuffer;
    // The same buffer as m_pBuffer in handle form, owning nothing. It must stay declared after
    // m_pBuffer, because members are initialised in declaration order and this one is computed
    // from that pointer.
    HCIRCBUF16 m_hBuffer;
};

TEST_F(CircularBufferTest, StartsEmptyForwardWithItsLimitsFromTheCapacity)
{
    EXPECT_EQ(Buffer().dwCapacity, TEST_CAPACITY);
    EXPECT_EQ(Buffer().dwAheadLimit, 3u);
    EXPECT_EQ(Buffer().dwKeepBehind, 4u);
    EXPECT_EQ(CBufGetDir16(m_hBuffer), 1);
    EXPECT_EQ(Buffer().dwCount, 0u);
    EXPECT_EQ(Buffer().pCursor, nullptr);
    EXPECT_EQ(Buffer().pHead, Buffer().pStart);
    EXPECT_EQ(Buffer().pTail, Buffer().pStart);
    EXPECT_TRUE(IsBufEmpty16(m_hBuffer));
    EXPECT_EQ(Take(), -1);
    // A zero handle answers 0, the same as having nothing to take.
    EXPECT_EQ(GetEvent16(0, nullptr), 0);
}

// The first record adds one to the forward and one to the backward count, so dwCount is 2 for a
// single record. The second take shows that this double count does not hand the record out twice.
TEST_F(CircularBufferTest, FirstRecordIsCountedBothWaysAndTakenOnceWhicheverTheDirection)
{
    for (int32_t nDirection : {1, 0, -1}) {
        SCOPED_TRACE(nDirection);
        ClearCircularBuffer16(m_hBuffer);
        CBufSetDir16(m_hBuffer, nDirection);
        Put(7);
        EXPECT_EQ(Buffer().wFullFlag, 0);
        EXPECT_EQ(Buffer().dwCount, 2u);
        EXPECT_EQ(Buffer().dwForwardCount, 1u);
        EXPECT_EQ(Buffer().dwBackwardCount, 1u);
        EXPECT_EQ(Take(), 7);
        EXPECT_EQ(Take(), -1);
    }
}

// One row of the put test: a direction, a number of puts into a cleared buffer, and the state
// expected afterwards.
struct PutCase {
    const char* lpszName;
    int32_t nDirection;
    int nPuts;
    // After the puts.
    WORD wFullFlag;
    DWORD dwCount;
    DWORD dwForward;
    DWORD dwBackward;
    // What IsBufFull16 should say. It differs from wFullFlag: three forward puts reach the limit,
    // so this is TRUE, while the flag stays 0 until a fourth put is refused.
    BOOL bFull;
};

TEST_F(CircularBufferTest, PutsStopAtTheAheadLimitOfTheirDirection)
{
    const PutCase cases[] = {
        {"forward, up to the limit", 1, 3, 0, 4, 3, 1, TRUE},
        {"forward, one past the limit", 1, 4, 1, 4, 3, 1, TRUE},
        {"forward, below the limit", 1, 2, 0, 3, 2, 1, FALSE},
        {"backward, up to the limit", -1, 3, 0, 4, 1, 3, TRUE},
        {"backward, one past the limit", -1, 4, 1, 4, 1, 3, TRUE},
        // Stopped: only the first put, into the empty buffer, writes.
        {"stopped", 0, 3, 0, 2, 1, 1, FALSE},
    };
    for (const PutCase& test : cases) {
        SCOPED_TRACE(test.lpszName);
        ClearCircularBuffer16(m_hBuffer);
        CBufSetDir16(m_hBuffer, test.nDirection);
        for (int i = 0; i < test.nPuts; ++i)
            Put(10 * (i + 1));
        EXPECT_EQ(Buffer().wFullFlag, test.wFullFlag);
        EXPECT_EQ(Buffer().dwCount, test.dwCount);
        EXPECT_EQ(Buffer().dwForwardCount, test.dwForward);
        EXPECT_EQ(Buffer().dwBackwardCount, test.dwBackward);
        EXPECT_EQ(IsBufFull16(m_hBuffer) != 0, test.bFull != 0);
    }
}

TEST_F(CircularBufferTest, AcceptedPutClearsTheFullFlagOfARefusedOne)
{
    for (int i = 0; i < 4; ++i)
        Put(i);
    ASSERT_EQ(Buffer().wFullFlag, 1);
    // Puts 0, 1 and 2 filled the three places ahead and 3 was refused. This take makes room for
    // the next put.
    EXPECT_EQ(Take(), 0);
    Put(4);
    EXPECT_EQ(Buffer().wFullFlag, 0);
    // A stopped buffer that holds records writes nothing and refuses nothing.
    CBufSetDir16(m_hBuffer, 0);
    const DWORD dwCount = Buffer().dwCount;
    Put(5);
    EXPECT_EQ(Buffer().wFullFlag, 0);
    EXPECT_EQ(Buffer().dwCount, dwCount);
}

TEST_F(CircularBufferTest, TakesComeInPutOrderInBothDirections)
{
    for (int32_t nTime : {1, 2, 3})
        Put(nTime);
    EXPECT_EQ(Take(), 1);
    EXPECT_EQ(Take(), 2);
    EXPECT_EQ(Take(), 3);
    EXPECT_EQ(Take(), -1);
    EXPECT_TRUE(IsBufEmpty16(m_hBuffer));

    ClearCircularBuffer16(m_hBuffer);
    // Playing backward, times fall from put to put, yet takes still follow put order.
    CBufSetDir16(m_hBuffer, -1);
    for (int32_t nTime : {9, 8, 7})
        Put(nTime);
    EXPECT_EQ(Take(), 9);
    EXPECT_EQ(Take(), 8);
    EXPECT_EQ(Take(), 7);
    EXPECT_EQ(Take(), -1);
}

TEST_F(CircularBufferTest, TakeCopiesTheWholeRecord)
{
    Put(5);
    EngineEventRecord record{};
    ASSERT_EQ(GetEvent16(m_hBuffer, &record), 1);
    const EngineEventRecord expected = Record(5);
    EXPECT_EQ(record.time, expected.time);
    EXPECT_EQ(record.message, expected.message);
    EXPECT_EQ(record.backMessage, expected.backMessage);
    EXPECT_EQ(record.userData, expected.userData);
    EXPECT_EQ(record.backUserData, expected.backUserData);
}

// In each step dwCount is the sum of the two side counts. A take moves one record from ahead to
// behind until four are counted behind; from then on the oldest goes. At index 8 the counts 2 and
// 4 become 1 and 4, so the total falls from 6 to 5.
TEST_F(CircularBufferTest, RecordsTakenBeyondKeepBehindAreDropped)
{
    struct Step {
        bool bPut;
        DWORD dwCount;
        DWORD dwForward;
        DWORD dwBackward;
    };
    // Three waiting at most; behind the cursor at most four (counting the
    // first record's second count), after which every take drops one.
    const Step steps[] = {
        {true, 2, 1, 1},  {true, 3, 2, 1},  {true, 4, 3, 1},  {false, 4, 2, 2}, {false, 4, 1, 3},
        {false, 4, 0, 4}, {true, 5, 1, 4},  {true, 6, 2, 4},  {false, 5, 1, 4}, {false, 4, 0, 4},
        {true, 5, 1, 4},  {false, 4, 0, 4},
    };
    int32_t nNextPut = 0;
    int32_t nNextTake = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        if (steps[i].bPut)
            Put(nNextPut++);
        else
            EXPECT_EQ(Take(), nNextTake++);
        EXPECT_EQ(Buffer().dwCount, steps[i].dwCount);
        EXPECT_EQ(Buffer().dwForwardCount, steps[i].dwForward);
        EXPECT_EQ(Buffer().dwBackwardCount, steps[i].dwBackward);
    }
}

// Each put is followed by its take, so the ahead limit is not reached and 40 records travel
// through 12 slots. The backward half uses rising times too, which shows that the order comes from
// the puts and not from the time values.
TEST_F(CircularBufferTest, WrapsRoundTheSlotsInBothDirections)
{
    // Far more records than slots pass through, forward and then backward.
    for (int32_t nTime = 0; nTime < 40; ++nTime) {
        Put(nTime);
        ASSERT_EQ(Take(), nTime);
    }
    ClearCircularBuffer16(m_hBuffer);
    CBufSetDir16(m_hBuffer, -1);
    for (int32_t nTime = 0; nTime < 40; ++nTime) {
        Put(nTime);
        ASSERT_EQ(Take(), nTime);
    }
    EXPECT_LE(Buffer().dwCount, TEST_CAPACITY);
}

// An empty buffer gives the lowest time, 0, when running forward, and the highest, 0x7FFFFFFF,
// when backward or stopped. The next time is 0xFFFFFFFF in every direction.
TEST_F(CircularBufferTest, LastPutAndNextTimeAnswerForEmptyBuffers)
{
    EngineEventRecord record{};
    for (int32_t nDirection : {1, 0, -1}) {
        SCOPED_TRACE(nDirection);
        CBufSetDir16(m_hBuffer, nDirection);
        EXPECT_EQ(GetLastPutTime16(m_hBuffer), nDirection > 0 ? 0 : 0x7FFFFFFF);
        EXPECT_EQ(GetLastPutEvent16(m_hBuffer, &record), nullptr);
        EXPECT_EQ(GetNextTime16(m_hBuffer, &record), 0xFFFFFFFFu);
    }
}

TEST_F(CircularBufferTest, LastPutIsTheNewestRecordOfTheCurrentDirection)
{
    Put(10);
    Put(20);
    EngineEventRecord record{};
    EXPECT_EQ(GetLastPutTime16(m_hBuffer), 20);
    // Success returns the caller's own record pointer; the empty case returns null.
    ASSERT_EQ(GetLastPutEvent16(m_hBuffer, &record), &record);
    EXPECT_EQ(record.message, Record(20).message);

    ClearCircularBuffer16(m_hBuffer);
    CBufSetDir16(m_hBuffer, -1);
    Put(50);
    Put(40);
    Put(30);
    EXPECT_EQ(GetLastPutTime16(m_hBuffer), 30);
}

TEST_F(CircularBufferTest, NextTimeConvertsTheNextRecordAndTakesNothing)
{
    // 96 ticks a second at start-up.
    Put(96);
    Put(192);
    EngineEventRecord record{};
    // 96 ticks at 96 ticks a second are 1000 ms, and 192 ticks are 2000 ms. The record argument
    // may be null when just the time is wanted.
    EXPECT_EQ(GetNextTime16(m_hBuffer, &record), 1000u);
    EXPECT_EQ(record.time, 96);
    EXPECT_EQ(GetNextTime16(m_hBuffer, nullptr), 1000u);
    EXPECT_EQ(Buffer().dwForwardCount, 2u);
    EXPECT_EQ(Take(), 96);
    EXPECT_EQ(GetNextTime16(m_hBuffer, nullptr), 2000u);
}

TEST_F(CircularBufferTest, ClearEmptiesButKeepsDirectionAndPendingFlags)
{
    CBufSetDir16(m_hBuffer, -1);
    Put(1);
    Put(2);
    EXPECT_EQ(Take(), 1);
    SetPending_WM_PERIOD16(m_hBuffer, 1);
    SetPending_WM_BUFFEREMPTY16(m_hBuffer, 1);
    SetPending_WM_INPUTEVENT16(m_hBuffer, 1);
    // The taken-event flag comes from a counter and rises at 30, so it needs thirty calls where
    // the other flags need one.
    for (int i = 0; i < 30; ++i)
        SetPending_WM_TAKENEVENT16(m_hBuffer, 1);

    ClearCircularBuffer16(m_hBuffer);
    EXPECT_EQ(Buffer().dwCount, 0u);
    EXPECT_EQ(Buffer().dwForwardCount, 0u);
    EXPECT_EQ(Buffer().dwBackwardCount, 0u);
    EXPECT_EQ(Buffer().pCursor, nullptr);
    EXPECT_EQ(Buffer().pHead, Buffer().pStart);
    EXPECT_EQ(Buffer().pTail, Buffer().pStart);
    EXPECT_EQ(CBufGetDir16(m_hBuffer), -1);
    EXPECT_TRUE(IsPending_WM_PERIOD16(m_hBuffer));
    EXPECT_TRUE(IsPending_WM_BUFFEREMPTY16(m_hBuffer));
    EXPECT_TRUE(IsPending_WM_INPUTEVENT16(m_hBuffer));
    EXPECT_TRUE(IsPending_WM_TAKENEVENT16(m_hBuffer));
    EXPECT_EQ(Buffer().nTakenInFlight, 30);
}

// The record at the cursor is not handed out again after a turn. With 1, 2 and 3 taken the cursor
// stands on 3, so backward gives 2 and 1; it then stands on 1, so forward gives 2 and 3. The
// backward count had reached 4 before the turn, so that count alone does not tell how many records
// can be taken back.
TEST_F(CircularBufferTest, TurningRoundWithoutAClearNeverHandsOutAnUnwrittenSlot)
{
    // One record taken forward: nothing lies behind it.
    Put(1);
    EXPECT_EQ(Take(), 1);
    CBufSetDir16(m_hBuffer, -1);
    EXPECT_EQ(GetNextTime16(m_hBuffer, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(Take(), -1);

    // Three taken forward: the two before the cursor come back, then none.
    ClearCircularBuffer16(m_hBuffer);
    CBufSetDir16(m_hBuffer, 1);
    for (int32_t nTime : {1, 2, 3})
        Put(nTime);
    for (int32_t nTime : {1, 2, 3})
        EXPECT_EQ(Take(), nTime);
    CBufSetDir16(m_hBuffer, -1);
    EXPECT_EQ(Take(), 2);
    EXPECT_EQ(Take(), 1);
    EXPECT_EQ(Take(), -1);
    // And forward again from there: the records after the cursor.
    CBufSetDir16(m_hBuffer, 1);
    EXPECT_EQ(Take(), 2);
    EXPECT_EQ(Take(), 3);
    EXPECT_EQ(Take(), -1);
}

// The first call uses up record 1, leaving two of the three ahead. Turning back again costs no
// further forward record, so the next take gives 2.
TEST_F(CircularBufferTest, ChangeDirDropsOneRecordThenTurnsRound)
{
    for (int32_t nTime : {1, 2, 3})
        Put(nTime);
    ChangeDir16(m_hBuffer);
    EXPECT_EQ(CBufGetDir16(m_hBuffer), -1);
    EXPECT_EQ(Buffer().dwForwardCount, 2u);
    ChangeDir16(m_hBuffer);
    EXPECT_EQ(CBufGetDir16(m_hBuffer), 1);
    EXPECT_EQ(Take(), 2);
}

// The gap between the two thresholds keeps the flag from flickering: once set at 30 it holds down
// to 21 and clears at 20. The second loop goes on to 15 to show that it stays clear.
TEST_F(CircularBufferTest, TakenEventFlagIsSetAtThirtyAndClearedAtTwenty)
{
    for (int i = 1; i <= 30; ++i) {
        SetPending_WM_TAKENEVENT16(m_hBuffer, 1);
        EXPECT_EQ(IsPending_WM_TAKENEVENT16(m_hBuffer) != 0, i >= 30) << i;
    }
    for (int nInFlight = 29; nInFlight >= 15; --nInFlight) {
        SetPending_WM_TAKENEVENT16(m_hBuffer, 0);
        EXPECT_EQ(IsPending_WM_TAKENEVENT16(m_hBuffer) != 0, nInFlight > 20) << nInFlight;
    }
}

TEST_F(CircularBufferTest, PendingFlagsHoldWhatIsStored)
{
    SetPending_WM_PERIOD16(m_hBuffer, 1);
    SetPending_WM_BUFFEREMPTY16(m_hBuffer, 1);
    EXPECT_TRUE(IsPending_WM_PERIOD16(m_hBuffer));
    EXPECT_TRUE(IsPending_WM_BUFFEREMPTY16(m_hBuffer));
    EXPECT_FALSE(IsPending_WM_INPUTEVENT16(m_hBuffer));
    SetPending_WM_PERIOD16(m_hBuffer, 0);
    EXPECT_FALSE(IsPending_WM_PERIOD16(m_hBuffer));
}

// Runs without the fixture, so it resets the engine and frees both handles itself. Freeing the
// other buffer first shows that the play handle is cleared just when its own buffer goes.
TEST(CircularBufferLifetimeTest, FreeingThePlayBufferMakesTheEngineForgetIt)
{
    CaptureMidiDevices::ResetEngine();
    const HCIRCBUF16 hBuffer = AllocCircularBuffer16(8);
    ASSERT_NE(hBuffer, 0u);
    const HCIRCBUF16 hOther = AllocCircularBuffer16(8);
    EngineState().hPlayBuffer = hBuffer;
    FreeCircularBuffer16(hOther);
    EXPECT_EQ(EngineState().hPlayBuffer, hBuffer);
    FreeCircularBuffer16(hBuffer);
    EXPECT_EQ(EngineState().hPlayBuffer, 0u);
}

} // namespace

} // namespace tv::playback_test
