#include "MIDI/MidiPlayback.h"

#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/Wnd.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPlayController.h"
#include "MIDI/MidiPlayFeeder.h"
#include "MIDI/MidiPortTable.h"
#include "MIDI/MidiPreviewNote.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/Timer/MidiEngine.h"

#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

std::unique_ptr<CMidiPlayback> g_pMidiPlayback;

// 120 ticks a quarter at 120 quarters a minute, without a document.
int FallbackTicksToMs(int nTicks)
{
    return static_cast<int>(static_cast<long long>(nTicks) * 500000 / 120 / 1000);
}

// Whether the listener is still registered with the playback window.
bool IsListening(const CMidiPlaybackListener* pListener)
{
    const CMidiPlayback* pPlayback = CMidiPlayback::GetInstance();
    return pPlayback != nullptr && pPlayback->HasListener(pListener);
}

} // namespace

bool InitMidiPlayback(CWnd* pMainWnd)
{
    CMidiPlayback::EnsureInstance();
    return InitMidiEngine(pMainWnd != nullptr ? pMainWnd->m_hWnd : nullptr);
}

void ExitMidiPlayback()
{
    g_pMidiPlayback.reset();
}

CMidiPlayback::CMidiPlayback() : m_pPreviewTimer(std::make_unique<QTimer>())
{
    m_pPreviewTimer->setSingleShot(true);
    QObject::connect(m_pPreviewTimer.get(), &QTimer::timeout, [this] { OnTimer(PREVIEW_TIMER); });
    RegisterPlaybackWindow(this);
}

CMidiPlayback::~CMidiPlayback()
{
    if (m_bPlaying) {
        StopEngine();
        if (m_pCurrent != nullptr)
            m_pCurrent->OnStopped();
    }
    if (m_pPreview != nullptr)
        StopPreview(m_pPreview);
    m_pCurrent = nullptr;
    UnregisterPlaybackWindow(this);
}

CMidiPlayback* CMidiPlayback::GetInstance()
{
    return g_pMidiPlayback.get();
}

CMidiPlayback& CMidiPlayback::EnsureInstance()
{
    if (!g_pMidiPlayback)
        g_pMidiPlayback = std::make_unique<CMidiPlayback>();
    return *g_pMidiPlayback;
}

int CMidiPlayback::GetPlayTick() const
{
    return m_pCurrent != nullptr ? m_pCurrent->GetPlayTick() : -1;
}

CMidi* CMidiPlayback::GetCurrentMidi() const
{
    return m_pCurrent != nullptr ? m_pCurrent->GetMidi() : nullptr;
}

HCIRCBUF16 CMidiPlayback::CurrentBuffer() const
{
    return m_pCurrent != nullptr && m_pCurrent->GetFeeder() != nullptr ? m_pCurrent->GetFeeder()->GetBuffer() : 0;
}

void CMidiPlayback::SetController(CMidiPlayController* pController)
{
    if (m_bPlaying) {
        StopEngine();
        if (m_pCurrent != nullptr)
            m_pCurrent->OnStopped();
    }
    m_pCurrent = pController;
    if (m_pCurrent != nullptr)
        m_pCurrent->Activate();
}

void CMidiPlayback::PrepareEngine(DWORD& dwBarMs, DWORD& dwBeatMs)
{
    CMidiPortTable& table = CMidiPortTable::GetInstance();
    EnableSound(table.GetEnabledMask());
    table.SendPortVolumes();
    dwBarMs = dwBeatMs = 0;
    CMidi* pMidi = GetCurrentMidi();
    const CMidiSystem* pBar = m_pCurrent != nullptr ? m_pCurrent->GetCurrentBar() : nullptr;
    if (pMidi != nullptr && pBar != nullptr) {
        dwBarMs = static_cast<DWORD>(pMidi->TicksToMs(pBar->GetBarLength()));
        dwBeatMs = static_cast<DWORD>(pMidi->TicksToMs(pBar->GetBeatTicks()));
    }
}

bool CMidiPlayback::Play(int nStartTick)
{
    DWORD dwBarMs = 0;
    DWORD dwBeatMs = 0;
    PrepareEngine(dwBarMs, dwBeatMs);
    const DWORD dwMask = CMidiPortTable::GetInstance().GetEnabledMask();
    m_bPlaying = StartTimer(1, dwBarMs, dwBeatMs, 0xFFFFFFFF, nStartTick, nullptr, CurrentBuffer(), 0, dwMask) != 0;
    PostStarted(m_bPlaying);
    if (!m_bPlaying)
        StopEngine();
    return m_bPlaying;
}

bool CMidiPlayback::PrepareTimer(int nStartTick)
{
    DWORD dwBarMs = 0;
    DWORD dwBeatMs = 0;
    PrepareEngine(dwBarMs, dwBeatMs);
    const DWORD dwMask = CMidiPortTable::GetInstance().GetEnabledMask();
    m_bPlaying =
        SetTimerData(1, dwBarMs, dwBeatMs, 0xFFFFFFFF, nStartTick, nullptr, CurrentBuffer(), 0, dwMask) != 0;
    if (!m_bPlaying)
        StopEngine();
    return m_bPlaying;
}

void CMidiPlayback::StopEngine()
{
    StopTimer();
    AllNotesOff();
    m_bPlaying = false;
    PostStopped();
}

void CMidiPlayback::Stop()
{
    if (!m_bPlaying)
        return;
    StopEngine();
    if (m_pCurrent != nullptr)
        m_pCurrent->OnStopped();
}

void CMidiPlayback::StartFromPosition()
{
    if (m_pCurrent == nullptr)
        return;
    m_pCurrent->EnsureFeeder();
    if (m_pPreview != nullptr)
        StopPreview(m_pPreview);
    m_bPlaying = true;
    m_pPreview = nullptr;
    m_pCurrent->PrepareStart();
    if (m_pCurrent == nullptr || !m_bPlaying)
        return;
    const int nStart = std::max(m_pCurrent->GetPlayTick() - 1, 0);
    const bool bStarted = m_pCurrent->IsScrubbing() ? PrepareTimer(nStart) : Play(nStart);
    if (!bStarted && m_pCurrent != nullptr) {
        m_pCurrent->OnStopped();
        m_pCurrent->ReadRange();
    }
}

void CMidiPlayback::GoToTime(int nPlayTick)
{
    if (m_bPlaying)
        tv::GoToTime(nPlayTick, nullptr, CurrentBuffer(), 0);
}

void CMidiPlayback::AddListener(CMidiPlaybackListener* pListener)
{
    m_listeners.push_back(pListener);
}

void CMidiPlayback::RemoveListener(CMidiPlaybackListener* pListener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), pListener), m_listeners.end());
}

bool CMidiPlayback::HasListener(const CMidiPlaybackListener* pListener) const
{
    return std::find(m_listeners.begin(), m_listeners.end(), pListener) != m_listeners.end();
}

void CMidiPlayback::PostStarted(bool bStarted)
{
    for (CMidiPlaybackListener* pListener : m_listeners) {
        // A listener removed before the task runs hears nothing.
        PostTask([pListener, bStarted] {
            if (IsListening(pListener))
                pListener->OnPlaybackStarted(bStarted);
        });
    }
}

void CMidiPlayback::PostStopped()
{
    for (CMidiPlaybackListener* pListener : m_listeners) {
        PostTask([pListener] {
            if (IsListening(pListener))
                pListener->OnPlaybackStopped();
        });
    }
}

void CMidiPlayback::SendEventNow(DWORD dwWord, DWORD dwPortMask)
{
    MidiMessageLocked(dwWord, dwPortMask);
}

void CMidiPlayback::SendEngineWord(DWORD dwWord)
{
    MidiMessageLocked(dwWord, CMidiPortTable::GetInstance().GetEnabledMask());
}

void CMidiPlayback::SendEventMessages(const CMidiTrackEvent* pEvent, int nStep, int nFirst, int nCount)
{
    if (pEvent == nullptr || nStep == 0)
        return;
    if (nCount <= 0)
        nCount = pEvent->GetMessageCount();
    const int nStart = nFirst != 0 ? nFirst : nStep;
    if (nCount < std::abs(nStart))
        return;
    const DWORD dwMask = CMidiPortTable::GetInstance().GetEnabledMask();
    int nIndex = nStart;
    for (int i = 0; i < nCount - std::abs(nStart) + 1; ++i, nIndex += nStep)
        MidiMessageLocked(pEvent->GetMessage(nIndex), dwMask);
}

void CMidiPlayback::StartPreview(CMidiTrackEvent* pEvent, bool bHeld)
{
    if (m_pPreview != nullptr)
        StopPreview(m_pPreview);
    m_pPreview = pEvent;
    if (pEvent == nullptr)
        return;
    if (!bHeld) {
        const auto* pDuration = dynamic_cast<const CMidiDurationEvent*>(pEvent);
        const int nTicks = pDuration != nullptr ? pDuration->GetPlayedDuration() : 0;
        const CMidi* pMidi = GetCurrentMidi();
        const int nMs = pMidi != nullptr ? pMidi->TicksToMs(nTicks) : FallbackTicksToMs(nTicks);
        m_pPreviewTimer->start(std::max(nMs, 0));
    }
    SendEventMessages(pEvent, 1, 1, 0);
}

void CMidiPlayback::StopPreview(CMidiTrackEvent* pEvent)
{
    m_pPreviewTimer->stop();
    if (pEvent != nullptr) {
        SendEventMessages(pEvent, -1, -1, 0);
        EndPreviewNote(pEvent);
    }
    m_pPreview = nullptr;
}

bool CMidiPlayback::IsPreviewTimerActive() const
{
    return m_pPreviewTimer->isActive();
}

void CMidiPlayback::OnTimer(UINT_PTR nId)
{
    if (nId == PREVIEW_TIMER && m_pPreview != nullptr)
        StopPreview(m_pPreview);
}

bool CMidiPlayback::StartEcho()
{
    return tv::StartEcho(0, CMidiPortTable::GetInstance().GetEnabledMask());
}

bool CMidiPlayback::StopEcho()
{
    return tv::StopEcho();
}

LRESULT CMidiPlayback::OnPeriodMsg(WPARAM, LPARAM lParam)
{
    if (m_pCurrent != nullptr)
        m_pCurrent->OnPeriod(static_cast<int>(lParam));
    return 1;
}

LRESULT CMidiPlayback::OnTakenEventMsg(WPARAM wParam, LPARAM lParam)
{
    if (m_pCurrent != nullptr)
        m_pCurrent->OnTakenEvent(static_cast<int>(static_cast<int32_t>(wParam)), reinterpret_cast<void*>(lParam));
    return 1;
}

LRESULT CMidiPlayback::OnBufferEmptyMsg(WPARAM, LPARAM)
{
    if (m_pCurrent != nullptr)
        m_pCurrent->OnBufferEmpty();
    else if (m_bPlaying)
        StopEngine();
    return 1;
}

LRESULT CMidiPlayback::OnInputEventMsg(WPARAM, LPARAM)
{
    if (m_pCurrent != nullptr)
        m_pCurrent->OnInputEvent();
    return 1;
}

} // namespace tv
