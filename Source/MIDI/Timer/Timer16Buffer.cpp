// The engine's ring buffers, their pending flags and the notifications.

#include "MIDI/Timer/Timer16State.h"

#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"

#include <new>

namespace tv {

namespace {

// Flag of WM_TAKENEVENT: set from this many in flight, cleared at the lower.
constexpr int32_t TAKEN_EVENTS_BUSY = 30;
// The gap between the two limits keeps the flag from flipping on every message: it goes up at 30
// in flight, is still up at 25 on the way down, and drops at 20.
constexpr int32_t TAKEN_EVENTS_CAUGHT_UP = 20;

IEngineNotificationWindow* g_pPlaybackWindow = nullptr;

EngineEventRecord* SlotAfter(const tagCircularBuffer16& buffer, EngineEventRecord* pSlot)
{
    // pEnd is one past the last slot, so the walk wraps to pStart before it could return pEnd.
    return pSlot + 1 == buffer.pEnd ? buffer.pStart : pSlot + 1;
}

EngineEventRecord* SlotBefore(const tagCircularBuffer16& buffer, EngineEventRecord* pSlot)
{
    return pSlot == buffer.pStart ? buffer.pEnd - 1 : pSlot - 1;
}

BOOL IsWaiting(const tagCircularBuffer16& buffer)
{
    return buffer.nDirection > 0 ? buffer.dwForwardCount > 0 : buffer.dwBackwardCount > 0;
}

// Whether the slot holds a record that was written: the records lie strictly
// between pTail and pHead, one fewer than the count (the first record is
// counted in both directions).
bool HoldsRecord(const tagCircularBuffer16& buffer, const EngineEventRecord* pSlot)
{
    if (buffer.dwCount == 0)
        return false;
    // Adding the capacity before the remainder keeps the dividend from going negative when the
    // slot lies below pTail. With 8 slots, pTail at 6 and the slot at 1, the distance is (1 - 6 +
    // 8) % 8 = 3.
    const DWORD dwDistance =
        static_cast<DWORD>((pSlot - buffer.pTail + buffer.dwCapacity) % buffer.dwCapacity);
    return dwDistance >= 1 && dwDistance <= buffer.dwCount - 1;
}

// The slot the next take reads in the current direction, or null when none
// waits. Counts alone could lead a take that reverses without a clear to a
// slot that never held a record; such a slot is never handed out.
EngineEventRecord* NextSlot(const tagCircularBuffer16& buffer)
{
    if (buffer.dwCount == 0 || !IsWaiting(buffer))
        return nullptr;
    EngineEventRecord* pSlot;
    // Before the first take there is no cursor, and the walk starts from the free slot at the end:
    // pTail going forward, pHead going backward.
    if (buffer.nDirection > 0)
        pSlot = SlotAfter(buffer, buffer.pCursor != nullptr ? buffer.pCursor : buffer.pTail);
    else
        pSlot = SlotBefore(buffer, buffer.pCursor != nullptr ? buffer.pCursor : buffer.pHead);
    return HoldsRecord(buffer, pSlot) ? pSlot : nullptr;
}

// The record put last in the current direction, or null when none waits.
EngineEventRecord* LastPutSlot(const tagCircularBuffer16& buffer)
{
    if (!IsWaiting(buffer))
        return nullptr;
    return buffer.nDirection > 0 ? SlotBefore(buffer, buffer.pHead) : SlotAfter(buffer, buffer.pTail);
}

// Moves the cursor and the counts but leaves the slot's contents alone. A take shifts one from the
// count ahead to the count behind, so dwCount stays the sum of both; what exceeds dwKeepBehind is
// then given up, which frees slots for PutEvent16. The counts go down unchecked, so pSlot must
// come from NextSlot.
void TakeRecord(tagCircularBuffer16& buffer, EngineEventRecord* pSlot)
{
    buffer.pCursor = pSlot;
    if (buffer.nDirection > 0) {
        ++buffer.dwBackwardCount;
        --buffer.dwForwardCount;
        if (buffer.dwBackwardCount > buffer.dwKeepBehind) {
            const DWORD dwExcess = buffer.dwBackwardCount - buffer.dwKeepBehind;
            // With dwKeepBehind 400 and 401 behind, pTail moves up one slot and dwCount drops by
            // 1. The two have to change together, as HoldsRecord measures from one with the other.
            for (DWORD i = 0; i < dwExcess; ++i)
                buffer.pTail = SlotAfter(buffer, buffer.pTail);
            buffer.dwCount -= dwExcess;
            buffer.dwBackwardCount = buffer.dwKeepBehind;
        }
    } else {
        ++buffer.dwForwardCount;
        --buffer.dwBackwardCount;
        if (buffer.dwForwardCount > buffer.dwKeepBehind) {
            const DWORD dwExcess = buffer.dwForwardCount - buffer.dwKeepBehind;
            for (DWORD i = 0; i < dwExcess; ++i)
                buffer.pHead = SlotBefore(buffer, buffer.pHead);
            buffer.dwCount -= dwExcess;
            buffer.dwForwardCount = buffer.dwKeepBehind;
        }
    }
}

// One WM_TAKENEVENT more in flight, or one fewer.
void CountTakenEvents(tagCircularBuffer16& buffer, bool bPosted)
{
    if (bPosted) {
        if (++buffer.nTakenInFlight >= TAKEN_EVENTS_BUSY)
            buffer.nPendingTakenEvent = 1;
    } else if (--buffer.nTakenInFlight <= TAKEN_EVENTS_CAUGHT_UP) {
        buffer.nPendingTakenEvent = 0;
    }
}

// Posts the notification unless one is pending, and marks it pending.
BOOL PostWhileNotPending(int32_t& nPending, UINT nMessage, LPARAM lParam)
{
    if (nPending != 0)
        return FALSE;
    // The flag stays up until the matching SetPending call lowers it; until then further posts of
    // this kind are dropped, not queued.
    nPending = 1;
    PostEngineNotification(nMessage, 0, lParam);
    return TRUE;
}

// Leaves nDirection, the two limits, the pending flags and the in-flight count as they are, so
// messages already posted are still accounted for.
void EmptyBuffer(tagCircularBuffer16& buffer)
{
    buffer.wFullFlag = 0;
    buffer.dwCount = 0;
    buffer.pHead = buffer.pStart;
    buffer.pTail = buffer.pStart;
    buffer.pCursor = nullptr;
    buffer.dwBackwardCount = 0;
    buffer.dwForwardCount = 0;
}

} // namespace

const EngineEventRecord* PeekNextRecord(const tagCircularBuffer16& buffer)
{
    return NextSlot(buffer);
}

// The handle given out is the header's address. Both blocks stay locked while the buffer lives,
// since the header holds raw pointers into the slots. Returns 0 when either block cannot be had.
// The slots start out uninitialised, and HoldsRecord keeps them from being read.
HCIRCBUF16 AllocCircularBuffer16(DWORD dwCapacity)
{
    CMidiEngineLockTurn lock;
    HGLOBAL hHeaderBlock = GlobalAlloc(GMEM_MOVEABLE, sizeof(tagCircularBuffer16));
    if (hHeaderBlock == nullptr)
        return 0;
    TV_NOT_IMPLEMENTED_WARN("GlobalPageLock");
    HGLOBAL hSlotBlock = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(dwCapacity) * sizeof(EngineEventRecord));
    if (hSlotBlock == nullptr) {
        GlobalFree(hHeaderBlock);
        return 0;
    }
    TV_NOT_IMPLEMENTED_WARN("GlobalPageLock");
    auto* pBuffer = new (GlobalLock(hHeaderBlock)) tagCircularBuffer16{};
    pBuffer->dwCapacity = dwCapacity;
    pBuffer->pStart = static_cast<EngineEventRecord*>(GlobalLock(hSlotBlock));
    pBuffer->pEnd = pBuffer->pStart + dwCapacity;
    // For a capacity of 1200, a put is refused once 300 wait in the current direction, and up to
    // 400 are kept behind for a change of direction.
    pBuffer->dwAheadLimit = dwCapacity / 4;
    pBuffer->dwKeepBehind = dwCapacity / 3;
    pBuffer->nDirection = 1;
    pBuffer->hHeaderBlock = hHeaderBlock;
    pBuffer->hSlotBlock = hSlotBlock;
    EmptyBuffer(*pBuffer);
    return reinterpret_cast<uintptr_t>(pBuffer);
}

void FreeCircularBuffer16(HCIRCBUF16 hBuffer)
{
    CMidiEngineLockTurn lock;
    tagCircularBuffer16* pBuffer = CircularBufferOf(hBuffer);
    if (pBuffer == nullptr)
        return;
    // The engine must not go on using the play buffer once its memory is gone.
    if (EngineState().hPlayBuffer == hBuffer)
        EngineState().hPlayBuffer = 0;
    // Both block handles live in the header, so the slot block is freed first and the header's own
    // handle is copied out beforehand.
    HGLOBAL hHeaderBlock = pBuffer->hHeaderBlock;
    TV_NOT_IMPLEMENTED_WARN_SHORT();
    GlobalFree(pBuffer->hSlotBlock);
    TV_NOT_IMPLEMENTED_WARN_SHORT();
    GlobalFree(hHeaderBlock);
}

void ClearCircularBuffer16(HCIRCBUF16 hBuffer)
{
    CMidiEngineLockTurn lock;
    EmptyBuffer(*CircularBufferOf(hBuffer));
}

// wFullFlag reports on the latest put only. The first record after a clear goes through pHead and
// pTail, which then point at the same slot, and raises both counts: one record, dwCount 2, and a
// free slot on each side. From then on dwCount is one more than the records held. With direction 0
// further puts are dropped without raising the flag.
void PutEvent16(HCIRCBUF16 hBuffer, const EngineEventRecord* pRecord)
{
    CMidiEngineLockTurn lock;
    tagCircularBuffer16& buffer = *CircularBufferOf(hBuffer);
    buffer.wFullFlag = 0;
    // This test has to come first: at dwCount equal to dwCapacity pHead has met pTail again, and
    // the full buffer would pass for an empty one.
    if (buffer.dwCount >= buffer.dwCapacity) {
        buffer.wFullFlag = 1;
        return;
    }
    const bool bWasEmpty = buffer.pHead == buffer.pTail;
    if (bWasEmpty || buffer.nDirection > 0) {
        if (buffer.dwForwardCount >= buffer.dwAheadLimit) {
            buffer.wFullFlag = 1;
            return;
        }
        *buffer.pHead = *pRecord;
        buffer.pHead = SlotAfter(buffer, buffer.pHead);
        ++buffer.dwCount;
        ++buffer.dwForwardCount;
        if (!bWasEmpty)
            return;
    } else if (buffer.nDirection == 0) {
        return;
    }
    if (buffer.dwBackwardCount >= buffer.dwAheadLimit) {
        buffer.wFullFlag = 1;
        return;
    }
    *buffer.pTail = *pRecord;
    buffer.pTail = SlotBefore(buffer, buffer.pTail);
    ++buffer.dwCount;
    ++buffer.dwBackwardCount;
}

WORD GetEvent16(HCIRCBUF16 hBuffer, EngineEventRecord* pRecord)
{
    CMidiEngineLockTurn lock;
    if (hBuffer == 0)
        return 0;
    tagCircularBuffer16& buffer = *CircularBufferOf(hBuffer);
    EngineEventRecord* pSlot = NextSlot(buffer);
    if (pSlot == nullptr)
        return 0;
    // Taking before copying works because TakeRecord touches only pointers and counts, and the
    // lock keeps a put from reusing the slot in between.
    TakeRecord(buffer, pSlot);
    *pRecord = *pSlot;
    return 1;
}

EngineEventRecord* GetLastPutEvent16(HCIRCBUF16 hBuffer, EngineEventRecord* pRecord)
{
    CMidiEngineLockTurn lock;
    const EngineEventRecord* pSlot = LastPutSlot(*CircularBufferOf(hBuffer));
    if (pSlot == nullptr)
        return nullptr;
    *pRecord = *pSlot;
    return pRecord;
}

int32_t GetLastPutTime16(HCIRCBUF16 hBuffer)
{
    CMidiEngineLockTurn lock;
    const tagCircularBuffer16& buffer = *CircularBufferOf(hBuffer);
    const EngineEventRecord* pSlot = LastPutSlot(buffer);
    if (pSlot != nullptr)
        return pSlot->time;
    // With nothing waiting the answer is the earliest time, 0, going forward, and the largest
    // int32_t otherwise.
    return buffer.nDirection > 0 ? 0 : 0x7FFFFFFF;
}

// Looks at the next record without taking it. The result is in milliseconds while the record keeps
// its time in ticks; 0xFFFFFFFF means that nothing waits.
DWORD GetNextTime16(HCIRCBUF16 hBuffer, EngineEventRecord* pRecord)
{
    CMidiEngineLockTurn lock;
    const EngineEventRecord* pSlot = NextSlot(*CircularBufferOf(hBuffer));
    if (pSlot == nullptr)
        return 0xFFFFFFFF;
    if (pRecord != nullptr)
        *pRecord = *pSlot;
    return static_cast<DWORD>(EngineTickToMs(pSlot->time));
}

BOOL IsBufEmpty16(HCIRCBUF16 hBuffer)
{
    CMidiEngineLockTurn lock;
    return !IsWaiting(*CircularBufferOf(hBuffer));
}

BOOL IsBufFull16(HCIRCBUF16 hBuffer)
{
    CMidiEngineLockTurn lock;
    const tagCircularBuffer16& buffer = *CircularBufferOf(hBuffer);
    const DWORD dwWaiting = buffer.nDirection > 0 ? buffer.dwForwardCount : buffer.dwBackwardCount;
    // The limit is a quarter of the capacity, the same one PutEvent16 refuses at, so this turns
    // true well before the slots run out.
    return dwWaiting >= buffer.dwAheadLimit;
}

int32_t CBufGetDir16(HCIRCBUF16 hBuffer)
{
    CMidiEngineLockTurn lock;
    return CircularBufferOf(hBuffer)->nDirection;
}

void CBufSetDir16(HCIRCBUF16 hBuffer, int32_t nDirection)
{
    CMidiEngineLockTurn lock;
    CircularBufferOf(hBuffer)->nDirection = nDirection;
}

// Steps one record further before turning, so that the next take repeats the last one taken: with
// A, B and C queued and B just taken, C is dropped and the next backward take returns B. If C was
// already taken there is nothing to drop, and B comes next as well. GetEvent16 takes the lock a
// second time, so the lock must allow nesting.
void ChangeDir16(HCIRCBUF16 hBuffer)
{
    CMidiEngineLockTurn lock;
    EngineEventRecord dropped;
    GetEvent16(hBuffer, &dropped);
    tagCircularBuffer16& buffer = *CircularBufferOf(hBuffer);
    buffer.nDirection = -buffer.nDirection;
}

BOOL IsPending_WM_PERIOD16(HCIRCBUF16 hBuffer)
{
    CMidiEngineLockTurn lock;
    return CircularBufferOf(hBuffer)->nPendingPeriod;
}

BOOL IsPending_WM_TAKENEVENT16(HCIRCBUF16 hBuffer)
{
    CMidiEngineLockTurn lock;
    return CircularBufferOf(hBuffer)->nPendingTakenEvent;
}

BOOL IsPending_WM_BUFFEREMPTY16(HCIRCBUF16 hBuffer)
{
    CMidiEngineLockTurn lock;
    return CircularBufferOf(hBuffer)->nPendingBufferEmpty;
}

BOOL IsPending_WM_INPUTEVENT16(HCIRCBUF16 hBuffer)
{
    CMidiEngineLockTurn lock;
    return CircularBufferOf(hBuffer)->nPendingInputEvent;
}

void SetPending_WM_PERIOD16(HCIRCBUF16 hBuffer, int nPending)
{
    CMidiEngineLockTurn lock;
    CircularBufferOf(hBuffer)->nPendingPeriod = nPending;
}

void SetPending_WM_BUFFEREMPTY16(HCIRCBUF16 hBuffer, int nPending)
{
    CMidiEngineLockTurn lock;
    CircularBufferOf(hBuffer)->nPendingBufferEmpty = nPending;
}

void SetPending_WM_INPUTEVENT16(HCIRCBUF16 hBuffer, int nPending)
{
    CMidiEngineLockTurn lock;
    CircularBufferOf(hBuffer)->nPendingInputEvent = nPending;
}

// Unlike the other setters this one counts: 0 reports one message handled, anything else one more
// posted, and the flag follows from the count. The receiver has to pass 0 once for each
// WM_TAKENEVENT, or the count stays up.
void SetPending_WM_TAKENEVENT16(HCIRCBUF16 hBuffer, int nPending)
{
    CMidiEngineLockTurn lock;
    CountTakenEvents(*CircularBufferOf(hBuffer), nPending != 0);
}

void RegisterPlaybackWindow(IEngineNotificationWindow* pWindow)
{
    g_pPlaybackWindow = pWindow;
}

void UnregisterPlaybackWindow(IEngineNotificationWindow* pWindow)
{
    // A window that unregisters late, after another has registered, must not remove its successor.
    if (g_pPlaybackWindow == pWindow)
        g_pPlaybackWindow = nullptr;
}

IEngineNotificationWindow* GetPlaybackWindow()
{
    return g_pPlaybackWindow;
}

void PostEngineNotification(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // The window is looked up when the task runs: it may have gone since.
    PostTask([nMessage, wParam, lParam] {
        IEngineNotificationWindow* pWindow = GetPlaybackWindow();
        if (pWindow == nullptr)
            return;
        switch (nMessage) {
        case WM_PERIOD:
            pWindow->OnPeriodMsg(wParam, lParam);
            break;
        case WM_TAKENEVENT:
            pWindow->OnTakenEventMsg(wParam, lParam);
            break;
        case WM_BUFFEREMPTY:
            pWindow->OnBufferEmptyMsg(wParam, lParam);
            break;
        case WM_INPUTEVENT:
            pWindow->OnInputEventMsg(wParam, lParam);
            break;
        default:
            break;
        }
    });
}

BOOL PostPeriodNotification(tagCircularBuffer16& buffer, int32_t nTick)
{
    return PostWhileNotPending(buffer.nPendingPeriod, WM_PERIOD, nTick);
}

BOOL PostBufferEmptyNotification(tagCircularBuffer16& buffer)
{
    return PostWhileNotPending(buffer.nPendingBufferEmpty, WM_BUFFEREMPTY, 0);
}

BOOL PostInputEventNotification(tagCircularBuffer16& buffer)
{
    return PostWhileNotPending(buffer.nPendingInputEvent, WM_INPUTEVENT, 0);
}

// Posts whether or not the flag is up; the flag only tells that the receiver has fallen behind.
void PostTakenEventNotification(tagCircularBuffer16& buffer, const EngineEventRecord& record)
{
    CountTakenEvents(buffer, true);
    void* pUserData = buffer.nDirection > 0 ? record.userData : record.backUserData;
    // Going through uint32_t keeps a negative time from being sign-extended into a 64-bit WPARAM:
    // -1 travels as 0xFFFFFFFF.
    PostEngineNotification(WM_TAKENEVENT, static_cast<WPARAM>(static_cast<uint32_t>(record.time)),
                           reinterpret_cast<LPARAM>(pUserData));
}

} // namespace tv
