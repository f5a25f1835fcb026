/*
 * Runs playback from one shared hub object that sits between a play controller, the sequencer
 * engine and the listeners. StartFromPosition readies the controller and hands its play tick to
 * Play or, when scrubbing, to PrepareTimer; both pass the feeder's buffer and the port table's
 * mask to the engine. The engine's notifications come back through the On...Msg methods and go on
 * to the current controller. StopEngine silences the engine and posts the stop to the listeners
 * but does not tell the controller, so its callers do that themselves. A Play during SoundFont
 * loading becomes a poll that calls Play again later.
 */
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
#include "MIDI/NativeSounds/FluidSynthDevice.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/NativeSounds/SoundFontLoader.h"
#include "MIDI/NativeSounds/SoundFontSlots.h"
#include "MIDI/Timer/MidiEngine.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/MainFrameServices.h"
#include "Mac/MacMFC/String.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// Owns the hub from the first EnsureInstance until ExitMidiPlayback. GetInstance hands out the
// bare pointer, so callers test it for null.
std::unique_ptr<CMidiPlayback> g_pMidiPlayback;

constexpr int SOUNDFONT_POLL_MS = 100;

// 120 ticks a quarter at 120 quarters a minute, without a document.
int FallbackTicksToMs(int nTicks)
{
    // A quarter lasts 500000 microseconds here, so 120 ticks give 500 ms and 60 ticks 250 ms. The
    // product is taken in 64 bits because an int would overflow above 4294 ticks.
    return static_cast<int>(static_cast<long long>(nTicks) * 500000 / 120 / 1000);
}

// Whether the listener is still registered with the playback window.
bool IsListening(const CMidiPlaybackListener* pListener)
{
    // The listener is only compared as an address and not dereferenced, so the question can be
    // asked about one that is already destroyed. Without a hub nobody listens.
    const CMidiPlayback* pPlayback = CMidiPlayback::GetInstance();
    return pPlayback != nullptr && pPlayback->HasListener(pListener);
}

// "A", "A and B", "A, B and C" ...
QString JoinedAsList(QStringList items)
{
    // One item comes back as it is, and an empty list gives an empty string.
    if (items.size() < 2)
        return items.join(QString());
    // The list is a copy, so taking its last item leaves the caller's list whole. Three items
    // become "A, B" and "C", joined by the translated "and".
    const QString strLast = items.takeLast();
    return QCoreApplication::translate("CMidiPlayback", "%1 and %2").arg(items.join(", "), strLast);
}

// The SoundFont slots of the mask that the engine could not open for want
// of an audio output, and the drivers they tried. Device n is the engine's
// slot n + 1.
struct tagSilentSoundFontSlots {
    QStringList names;
    QStringList tried;
};

// Reads the open state of the slots, so it gives a true picture only after EnableSound has tried
// to open them.
tagSilentSoundFontSlots FindSilentSoundFontSlots(DWORD dwSlotMask)
{
    tagSilentSoundFontSlots silent;
    for (size_t i = 0; i < SOUNDFONT_SLOTS.size(); ++i) {
        const int nDevice = static_cast<int>(i);
        // Bit and slot are both nDevice + 1: device 0 is tested with bit 1 and slot 1. Slots
        // outside the mask and slots that did open are passed over.
        if (((dwSlotMask >> (nDevice + 1)) & 1) == 0 || IsOutputSlotOpen(nDevice + 1))
            continue;
        const QString strTried = QString::fromStdString(GetMissingAudioOutput(nDevice));
        // An empty text means that no missing audio output was recorded for the device, so a slot
        // closed for another reason is not reported.
        if (strTried.isEmpty())
            continue;
        silent.names << QString::fromLatin1(GetNativeSoundsCapabilityName(nDevice));
        // Several slots may have tried the same drivers; each text is listed once.
        if (!silent.tried.contains(strTried))
            silent.tried << strTried;
    }
    return silent;
}

void ShowSoundFontProgress()
{
    IMainFrameServices* pServices = AfxGetMainFrameServices();
    if (pServices == nullptr)
        return;
    const CSoundFontLoader::Progress progress = CSoundFontLoader::Instance().GetProgress();
    const QString strName = QFileInfo(QString::fromStdString(progress.path)).fileName();
    // The percent sign after the second place marker is literal text, so 40 shows as "40%".
    pServices->ShowStatusText(
        CString(QCoreApplication::translate("CMidiPlayback", "Loading the SoundFont %1 for playback: %2%")
                    .arg(strName)
                    .arg(progress.nPercent)));
}

} // namespace

// The hub comes first, since its constructor registers the playback window before the engine is
// started. When the engine fails, the port table is not made here and the hub stays.
bool InitMidiPlayback(CWnd* pMainWnd)
{
    CMidiPlayback::EnsureInstance();
    if (!InitMidiEngine(pMainWnd != nullptr ? pMainWnd->m_hWnd : nullptr))
        return false;
    CMidiPortTable::GetInstance();
    return true;
}

void ExitMidiPlayback()
{
    g_pMidiPlayback.reset();
}

// The timers' lambdas capture this without a context object. That holds because the hub owns both
// timers, so the connections go when it does.
CMidiPlayback::CMidiPlayback()
    : m_pPreviewTimer(std::make_unique<QTimer>()), m_pSoundFontPoll(std::make_unique<QTimer>())
{
    // The preview ends once per start, while the SoundFont poll keeps firing until it is stopped.
    m_pPreviewTimer->setSingleShot(true);
    QObject::connect(m_pPreviewTimer.get(), &QTimer::timeout, [this] { OnTimer(PREVIEW_TIMER); });
    QObject::connect(m_pSoundFontPoll.get(), &QTimer::timeout, [this] { OnSoundFontPoll(); });
    RegisterPlaybackWindow(this);
}

CMidiPlayback::~CMidiPlayback()
{
    // The status bar may be gone by now.
    m_pSoundFontPoll->stop();
    // The poll is already stopped here, so StopEngine sees no wait and skips EndSoundFontWait,
    // which would write to the status bar.
    if (m_bPlaying) {
        StopEngine();
        if (m_pCurrent != nullptr)
            m_pCurrent->OnStopped();
    }
    // A held preview has no timer to end it, so its ending messages must go out here.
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

// Gives 0 when there is no controller or the controller has no feeder yet, so the engine calls can
// pass the result on without a check of their own.
HCIRCBUF16 CMidiPlayback::CurrentBuffer() const
{
    return m_pCurrent != nullptr && m_pCurrent->GetFeeder() != nullptr ? m_pCurrent->GetFeeder()->GetBuffer() : 0;
}

// The running playback is stopped under the old controller, so OnStopped reaches the one that was
// playing. Null is allowed and leaves the hub without a controller.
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

// Enables the outputs before sending the port levels. Both durations stay 0 when there is no
// document or no current bar.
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

// Returns true also when it only begins to wait for SoundFonts. In that case m_bPlaying is left as
// it was and no start is posted; the poll repeats the whole call later.
bool CMidiPlayback::Play(int nStartTick)
{
    DWORD dwBarMs = 0;
    DWORD dwBeatMs = 0;
    PrepareEngine(dwBarMs, dwBeatMs);
    // Must follow PrepareEngine, which enables the outputs; before that, a slot not yet opened
    // could be taken for a silent one.
    TellMissingAudioOutput();
    if (CSoundFontLoader::Instance().IsLoading()) {
        WaitForSoundFonts(nStartTick);
        return true;
    }
    const DWORD dwMask = CMidiPortTable::GetInstance().GetEnabledMask();
    m_bPlaying = StartTimer(1, dwBarMs, dwBeatMs, 0xFFFFFFFF, nStartTick, nullptr, CurrentBuffer(), 0, dwMask) != 0;
    // Posted for a failure too: the listeners are sent a start with false and then, through
    // StopEngine, a stop.
    PostStarted(m_bPlaying);
    if (!m_bPlaying)
        StopEngine();
    return m_bPlaying;
}

// Unlike Play, it neither posts a start nor waits for SoundFonts that are still loading. A failure
// is still cleaned up through StopEngine, which posts a stop.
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

// Also serves as the clean-up after a failed start, so it does not test m_bPlaying.
void CMidiPlayback::StopEngine()
{
    if (IsWaitingForSoundFonts())
        EndSoundFontWait();
    // The timer stops before the notes are silenced, so that it cannot sound new ones afterwards.
    StopTimer();
    AllNotesOff();
    m_bPlaying = false;
    PostStopped();
}

void CMidiPlayback::Stop()
{
    if (!m_bPlaying)
        return;
    // Clears m_bPlaying before the controller hears OnStopped, so a Stop called from there returns
    // at once.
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
    // Set before PrepareStart so that a stop made during the preparation can clear it. The test
    // after that call sees this, or a controller that was taken away, and gives up the start.
    m_bPlaying = true;
    m_pPreview = nullptr;
    m_pCurrent->PrepareStart();
    if (m_pCurrent == nullptr || !m_bPlaying)
        return;
    // Starts one tick before the play position but not below 0: tick 480 gives 479, and tick 0
    // stays 0.
    const int nStart = std::max(m_pCurrent->GetPlayTick() - 1, 0);
    const bool bStarted = m_pCurrent->IsScrubbing() ? PrepareTimer(nStart) : Play(nStart);
    // The failed call has already run StopEngine and cleared m_bPlaying, so Stop would do nothing
    // here; the controller is told directly instead.
    if (!bStarted && m_pCurrent != nullptr) {
        m_pCurrent->OnStopped();
        m_pCurrent->ReadRange();
    }
}

// The active poll timer is the only record of a wait, so starting or stopping that timer is what
// begins or ends it.
bool CMidiPlayback::IsWaitingForSoundFonts() const
{
    return m_pSoundFontPoll->isActive();
}

// A second Play during a wait replaces the start tick but keeps the first start time, so the
// logged duration covers the whole wait. The activity test must therefore come before the timer is
// started.
void CMidiPlayback::WaitForSoundFonts(int nStartTick)
{
    m_nWaitingStartTick = nStartTick;
    if (!IsWaitingForSoundFonts())
        m_waitStart = std::chrono::steady_clock::now();
    ShowSoundFontProgress();
    m_pSoundFontPoll->start(SOUNDFONT_POLL_MS);
}

void CMidiPlayback::OnSoundFontPoll()
{
    if (CSoundFontLoader::Instance().IsLoading()) {
        ShowSoundFontProgress();
        return;
    }
    // Ends the wait before calling Play, which may begin a new one if loading has started again;
    // stopping the poll afterwards would cancel that new wait.
    EndSoundFontWait();
    LOG(INFO) << "playback waited "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_waitStart)
                     .count()
              << " ms for the SoundFonts";
    // The Play that began the wait reported success, so a failure now has to reach the controller
    // from here.
    if (!Play(m_nWaitingStartTick) && m_pCurrent != nullptr) {
        m_pCurrent->OnStopped();
        m_pCurrent->ReadRange();
    }
}

void CMidiPlayback::EndSoundFontWait()
{
    m_pSoundFontPoll->stop();
    if (IMainFrameServices* pServices = AfxGetMainFrameServices())
        pServices->ShowIdlePrompt();
}

void CMidiPlayback::TellMissingAudioOutput()
{
    if (m_bToldMissingAudioOutput)
        return;
    const tagSilentSoundFontSlots silent = FindSilentSoundFontSlots(CMidiPortTable::GetInstance().GetEnabledMask());
    if (silent.names.isEmpty())
        return;
    // Set only once a silent slot is found. A Play without one leaves the flag clear, and a later
    // Play checks again.
    m_bToldMissingAudioOutput = true;
    const QString strText =
        QCoreApplication::translate("CMidiPlayback",
                                    "The SoundFont synthesizer found no audio output (it tried %1), so what plays "
                                    "through %2 has no sound.\n\nTo choose another output, use Playback > "
                                    "Playback Setup...")
            .arg(silent.tried.join("; "), JoinedAsList(silent.names));
    // After the Play that found it: the engine runs, and no box waits in it.
    PostTask([strText] { AfxMessageBox(CString(strText), MB_OK | MB_ICONEXCLAMATION); });
}

void CMidiPlayback::GoToTime(int nPlayTick)
{
    // Ignored while nothing plays. The namespace is spelled out because the method hides the
    // engine function of the same name.
    if (m_bPlaying)
        tv::GoToTime(nPlayTick, nullptr, CurrentBuffer(), 0);
}

void CMidiPlayback::AddListener(CMidiPlaybackListener* pListener)
{
    // The list does not own its listeners and does not check for duplicates: one added twice is
    // notified twice, and a single removal takes out both entries.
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

// Queues one task for each listener registered now, with the result copied in, so a later start
// does not change what this one reports.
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

// With three messages, step 1 and first 1 send indexes 1, 2 and 3, while step -1 and first -1 send
// -1, -2 and -3. StartPreview uses the first form and StopPreview the second.
void CMidiPlayback::SendEventMessages(const CMidiTrackEvent* pEvent, int nStep, int nFirst, int nCount)
{
    // A step of 0 would send the same message over and over.
    if (pEvent == nullptr || nStep == 0)
        return;
    if (nCount <= 0)
        nCount = pEvent->GetMessageCount();
    const int nStart = nFirst != 0 ? nFirst : nStep;
    if (nCount < std::abs(nStart))
        return;
    const DWORD dwMask = CMidiPortTable::GetInstance().GetEnabledMask();
    int nIndex = nStart;
    // The start uses up |nStart| - 1 of the count: three messages from index 2 leave 3 - 2 + 1 = 2
    // sends, indexes 2 and 3.
    for (int i = 0; i < nCount - std::abs(nStart) + 1; ++i, nIndex += nStep)
        MidiMessageLocked(pEvent->GetMessage(nIndex), dwMask);
}

// Ends the previous preview first, so at most one is recorded as sounding. A null event therefore
// just stops what sounds.
void CMidiPlayback::StartPreview(CMidiTrackEvent* pEvent, bool bHeld)
{
    if (m_pPreview != nullptr)
        StopPreview(m_pPreview);
    m_pPreview = pEvent;
    if (pEvent == nullptr)
        return;
    if (!bHeld) {
        const auto* pDuration = dynamic_cast<const CMidiDurationEvent*>(pEvent);
        // An event without a duration gets 0 ms, so its preview ends as soon as the event loop
        // runs the timer, after the messages below have gone out.
        const int nTicks = pDuration != nullptr ? pDuration->GetPlayedDuration() : 0;
        const CMidi* pMidi = GetCurrentMidi();
        const int nMs = pMidi != nullptr ? pMidi->TicksToMs(nTicks) : FallbackTicksToMs(nTicks);
        m_pPreviewTimer->start(std::max(nMs, 0));
    }
    SendEventMessages(pEvent, 1, 1, 0);
}

// Stops the timer too, so that a preview ended early leaves no timeout behind to cut off the next
// one.
void CMidiPlayback::StopPreview(CMidiTrackEvent* pEvent)
{
    m_pPreviewTimer->stop();
    if (pEvent != nullptr) {
        // The undoing messages are read from the event, so they go out before EndPreviewNote
        // handles it.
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
    // The value is narrowed to 32 signed bits before it is passed on, so a wParam of 0xFFFFFFFF
    // arrives as -1.
    if (m_pCurrent != nullptr)
        m_pCurrent->OnTakenEvent(static_cast<int>(static_cast<int32_t>(wParam)), reinterpret_cast<void*>(lParam));
    return 1;
}

LRESULT CMidiPlayback::OnBufferEmptyMsg(WPARAM, LPARAM)
{
    // The controller decides what follows an empty buffer. Without one nothing can refill it, so a
    // running engine is stopped.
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
