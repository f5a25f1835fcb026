/*
 * Starts the sequencer engine, owns its lock and forwards calls to the engine functions whose
 * names end in 16. Immediate sends go through the current sink, which a test can replace;
 * everything else reaches the engine directly, whatever sink is in place. InitMidiEngine has to
 * run first, since the lock functions have nothing to take until it has published the lock.
 */
#include "MIDI/Timer/MidiEngine.h"

#include "Mac/MacMFC/Threads/SyncObject.h"
#include "Mac/MacMFC/WinApi/SystemMidiPorts.h"
#include "MIDI/NativeSounds/NativeSoundsPlayer.h"
#include "MIDI/Timer/Timer16State.h"

#include <atomic>
#include <memory>

namespace tv {

namespace {

std::unique_ptr<CSystemMidiPorts> g_pMidiPortManager;
// Made once and kept to the end of the process.
std::unique_ptr<CCriticalSection> g_pEngineLockOwner;
// Non-owning view of the lock above. It is atomic so that a thread can look for the lock without
// holding one, and it goes from null to the lock only once.
std::atomic<CCriticalSection*> g_pEngineLock{nullptr};

// The sink in place unless a test replaces it.
class CEngineSink : public IMidiEngineSink {
public:
    void MidiMessage(DWORD dwWord, DWORD dwData) override { MidiMessage16(dwWord, dwData); }
    void EnableSound(DWORD dwSlotMask) override { EnableSound16(dwSlotMask); }
    BOOL StartEcho(DWORD dwInputMask, DWORD dwOutputMask) override { return StartEcho16(dwInputMask, dwOutputMask); }
    BOOL StopEcho() override { return StopEcho16(); }
};

CEngineSink g_engineSink;
// Never null, because SetMidiEngineSink turns null into the engine's own sink; the senders below
// rely on that and do not check. The pointer does not own its sink, so a replacement must live for
// as long as it is in place.
IMidiEngineSink* g_pMidiEngineSink = &g_engineSink;

} // namespace

bool InitMidiEngine(HWND hNotificationWindow)
{
    g_pMidiPortManager = std::make_unique<CSystemMidiPorts>();
    if (CSystemMidiPorts::GetInstance() == nullptr)
        return false;
    if (!g_pMidiPortManager->CreatePorts()) {
        g_pMidiPortManager.reset();
        return false;
    }
    // A repeated call makes the port manager anew but keeps the first lock, so a pointer that
    // another thread has loaded stays valid. The lock is published only once fully built, and
    // before InitializeDll16, which as an engine function runs under it.
    if (!g_pEngineLockOwner) {
        g_pEngineLockOwner = std::make_unique<CCriticalSection>();
        g_pEngineLock = g_pEngineLockOwner.get();
    }
    RegisterNativeSoundsProcedures();
    return InitializeDll16(hNotificationWindow) == 1;
}

// FALSE means nothing was taken. A lock and its unlock must not straddle the first InitMidiEngine:
// the unlock would then release a lock that this thread never took.
BOOL LockMidiEngine()
{
    CCriticalSection* pLock = g_pEngineLock.load();
    return pLock != nullptr ? pLock->Lock() : FALSE;
}

void UnlockMidiEngine()
{
    if (CCriticalSection* pLock = g_pEngineLock.load())
        pLock->Unlock();
}

BOOL TryLockMidiEngine()
{
    CCriticalSection* pLock = g_pEngineLock.load();
    return pLock != nullptr ? pLock->TryLock(0) : FALSE;
}

IMidiEngineSink* SetMidiEngineSink(IMidiEngineSink* pSink)
{
    // The built-in sink is reported as null, so the answer can be passed back later to restore the
    // earlier state. Setting A and then B answers null and then A; setting A again answers B.
    IMidiEngineSink* pPrevious = g_pMidiEngineSink == &g_engineSink ? nullptr : g_pMidiEngineSink;
    g_pMidiEngineSink = pSink != nullptr ? pSink : &g_engineSink;
    return pPrevious;
}

// Does not pass through the sink, so a recorder put in place by a test does not see this call.
void AllNotesOff()
{
    AllNotesOff16();
}

HCIRCBUF16 AllocCircularBuffer(DWORD dwCapacity)
{
    return AllocCircularBuffer16(dwCapacity);
}

void CBufSetDir(HCIRCBUF16 hBuffer, int32_t nDirection)
{
    CBufSetDir16(hBuffer, nDirection);
}

void ClearCircularBuffer(HCIRCBUF16 hBuffer)
{
    ClearCircularBuffer16(hBuffer);
}

void EnableSound(DWORD dwSlotMask)
{
    g_pMidiEngineSink->EnableSound(dwSlotMask);
}

void FreeCircularBuffer(HCIRCBUF16 hBuffer)
{
    FreeCircularBuffer16(hBuffer);
}

int GetEvent(HCIRCBUF16 hBuffer, EngineEventRecord* pRecord)
{
    return GetEvent16(hBuffer, pRecord);
}

int GetLastPutTime(HCIRCBUF16 hBuffer)
{
    return GetLastPutTime16(hBuffer);
}

void GoToTime(int32_t nTick, HWND hWindow, HCIRCBUF16 hBuffer, int nReset)
{
    GoToTime16(nTick, hWindow, hBuffer, nReset);
}

int IsBufFull(HCIRCBUF16 hBuffer)
{
    return IsBufFull16(hBuffer);
}

// Takes no lock itself: MidiMessage16 does so when the engine's sink is in place, while a
// replacement sink is called without it.
void MidiMessageLocked(DWORD dwWord, DWORD dwData)
{
    g_pMidiEngineSink->MidiMessage(dwWord, dwData);
}

bool IsOutputSlotOpen(int nSlot)
{
    // Held until the return, so the answer is a snapshot; a slot may open or close as soon as the
    // lock is released.
    CMidiEngineLockTurn lock;
    return IsSlotOpen(nSlot);
}

MMRESULT MidiOutGetDevCapsA(UINT uDeviceID, MIDIOUTCAPSA* pCaps, UINT cbCaps)
{
    return MidiOutGetDevCapsA16(uDeviceID, pCaps, cbCaps);
}

UINT MidiOutGetNumDevs()
{
    return MidiOutGetNumDevs16();
}

void PutEvent(HCIRCBUF16 hBuffer, const EngineEventRecord* pRecord)
{
    PutEvent16(hBuffer, pRecord);
}

void SetPendingBufferEmpty(HCIRCBUF16 hBuffer, int nPending)
{
    SetPending_WM_BUFFEREMPTY16(hBuffer, nPending);
}

void SetPendingInputEvent(HCIRCBUF16 hBuffer, int nPending)
{
    SetPending_WM_INPUTEVENT16(hBuffer, nPending);
}

void SetPendingPeriod(HCIRCBUF16 hBuffer, int nPending)
{
    SetPending_WM_PERIOD16(hBuffer, nPending);
}

// Calls must balance, as the engine counts messages in flight: non-zero when one is posted, zero
// when one is handled. The flag set at 30 stays set while the count falls through 21 and clears at
// 20.
void SetPendingTakenEvent(HCIRCBUF16 hBuffer, int nPending)
{
    SetPending_WM_TAKENEVENT16(hBuffer, nPending);
}

int SetTimerData(DWORD dwPeriod, DWORD dwBarLength, DWORD dwBeatLength, DWORD dwMsPerClock, int32_t nStartTick,
                 HWND hWindow, HCIRCBUF16 hBuffer, WORD wFlags, DWORD dwSlotMask)
{
    return SetTimerData16(dwPeriod, dwBarLength, dwBeatLength, dwMsPerClock, nStartTick, hWindow, hBuffer, wFlags,
                          dwSlotMask);
}

bool StartEcho(DWORD dwInputMask, DWORD dwOutputMask)
{
    // Only an answer of exactly 1 counts as success, so a replacement sink has to return 1 and not
    // just some non-zero value.
    return g_pMidiEngineSink->StartEcho(dwInputMask, dwOutputMask) == 1;
}

int StartTimer(DWORD dwPeriod, DWORD dwBarLength, DWORD dwBeatLength, DWORD dwMsPerClock, int32_t nStartTick,
               HWND hWindow, HCIRCBUF16 hBuffer, WORD wFlags, DWORD dwSlotMask)
{
    return StartTimer16(dwPeriod, dwBarLength, dwBeatLength, dwMsPerClock, nStartTick, hWindow, hBuffer, wFlags,
                        dwSlotMask);
}

bool StopEcho()
{
    return g_pMidiEngineSink->StopEcho() == 1;
}

void StopTimer()
{
    // Stops the real tick even while a replacement sink is in place.
    StopTimer16();
}

} // namespace tv
