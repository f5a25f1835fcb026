// How well a score plays through the program's own path: the application
// opens a score (by default the 120-bar song many_pages.zuz; --score=PATH
// for another) into its score view and plays it at real time into a
// capture device for 180 s (--seconds=N), the feeder refilling the engine's
// ring buffer and the view lighting the sounding notes and repainting on
// the GUI thread. First the same playback is driven at explicit engine
// times, one ms apart, which gives the time the engine itself schedules
// each note message for. Reported:
//   late_*        each note-on's send time minus its scheduled time (ms);
//   gui_max_ms    the longest event the GUI thread handled (a paint, a
//                 refill, a highlight);
//   notify_max_ms the longest engine notification handler;
//   paints        paint events the GUI thread handled while playing;
//   dry_turns     timer turns that found the ring buffer empty before the
//                 last scheduled message was sent;
//   mismatched    note messages missing from or differing with the
//                 scheduled sequence (0 when every note-on was timed).

#include "../ApplicationRun.h"
#include "App/AppTestSupport.h"
#include "MIDI/CaptureInstruments.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiPlayback.h"
#include "MIDI/Timer/MidiEngine.h"
#include "Playback/CaptureMidiDevices.h"
#include "Playback/StillEngineTick.h"
#include "Score/Pagging/MusicFont.h"
#include "TimingSupport.h"
#include "Tonvia4Doc.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace tv {
namespace {

using Clock = std::chrono::steady_clock;
using playback_test::CaptureMidiDevices;

int g_nSeconds = 180;
QString g_strScore = TV_TEST_DATA "/zuz/many_pages.zuz";

double MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The application with a stopwatch round every event the GUI thread
// handles; events handled inside another count with the outer one.
class TimedApp : public CTonvia4App {
public:
    using CTonvia4App::CTonvia4App;

    bool notify(QObject* pReceiver, QEvent* pEvent) override
    {
        if (!bTiming)
            return CTonvia4App::notify(pReceiver, pEvent);
        // A paint comes inside the update request that asked for it.
        nPaints += pEvent->type() == QEvent::Paint ? 1 : 0;
        if (m_nDepth > 0)
            return CTonvia4App::notify(pReceiver, pEvent);
        const Clock::time_point start = Clock::now();
        ++m_nDepth;
        const bool bResult = CTonvia4App::notify(pReceiver, pEvent);
        --m_nDepth;
        dLongestMs = std::max(dLongestMs, MsBetween(start, Clock::now()));
        return bResult;
    }

    bool bTiming = false;
    double dLongestMs = 0;
    long nPaints = 0;

private:
    int m_nDepth = 0;
};

// Stands between the engine and the playback window, timing each
// notification handler.
class TimedNotifications : public IEngineNotificationWindow {
public:
    explicit TimedNotifications(IEngineNotificationWindow* pWindow) : m_pWindow(pWindow)
    {
        RegisterPlaybackWindow(this);
    }
    ~TimedNotifications()
    {
        UnregisterPlaybackWindow(this);
        RegisterPlaybackWindow(m_pWindow);
    }
    TimedNotifications(const TimedNotifications&) = delete;
    TimedNotifications& operator=(const TimedNotifications&) = delete;

    LRESULT OnPeriodMsg(WPARAM w, LPARAM l) override { return Timed(&IEngineNotificationWindow::OnPeriodMsg, w, l); }
    LRESULT OnTakenEventMsg(WPARAM w, LPARAM l) override
    {
        return Timed(&IEngineNotificationWindow::OnTakenEventMsg, w, l);
    }
    LRESULT OnBufferEmptyMsg(WPARAM w, LPARAM l) override
    {
        return Timed(&IEngineNotificationWindow::OnBufferEmptyMsg, w, l);
    }
    LRESULT OnInputEventMsg(WPARAM w, LPARAM l) override
    {
        return Timed(&IEngineNotificationWindow::OnInputEventMsg, w, l);
    }

    double dLongestMs = 0;

private:
    LRESULT Timed(LRESULT (IEngineNotificationWindow::*pHandler)(WPARAM, LPARAM), WPARAM w, LPARAM l)
    {
        const Clock::time_point start = Clock::now();
        const LRESULT result = (m_pWindow->*pHandler)(w, l);
        dLongestMs = std::max(dLongestMs, MsBetween(start, Clock::now()));
        return result;
    }

    IEngineNotificationWindow* m_pWindow;
};

bool IsNoteOn(DWORD dwMessage)
{
    return (dwMessage & 0xF0) == 0x90 && ((dwMessage >> 16) & 0x7F) != 0;
}

// Note-ons and note-offs; the channels' set-up before them depends on the
// order in which the ports were opened.
bool IsNoteMessage(DWORD dwMessage)
{
    return (dwMessage & 0xE0) == 0x80;
}

// The timer thread's turns, counting the note messages sent and the turns
// that find the ring buffer empty while scheduled ones are still to come.
// Under the engine lock.
struct DryWatch {
    CaptureMidiDevices* pDevices = nullptr;
    size_t nScheduled = 0;
    size_t nChecked = 0;
    size_t nNotesSent = 0;
    long nDryTurns = 0;

    void Count()
    {
        for (; nChecked < pDevices->stamps.size(); ++nChecked)
            nNotesSent += IsNoteMessage(pDevices->stamps[nChecked].dwMessage) ? 1 : 0;
    }
};
DryWatch g_dryWatch;

void WatchedTick(UINT_PTR uTimerID, UINT uMsg, UINT_PTR dwUser, UINT_PTR dw1, UINT_PTR dw2)
{
    Timer16Tick(uTimerID, uMsg, dwUser, dw1, dw2);
    if (!TryLockMidiEngine())
        return;
    g_dryWatch.Count();
    const tagEngineState16& state = EngineState();
    if (state.clock.bRunning && state.hPlayBuffer != 0 && IsBufEmpty16(state.hPlayBuffer)
        && g_dryWatch.nNotesSent < g_dryWatch.nScheduled)
        ++g_dryWatch.nDryTurns;
    UnlockMidiEngine();
}

// The scheduled time of each note message: the playback driven at explicit
// engine times one ms apart, a message scheduled for the first ms at which
// it goes out.
struct ScheduledMessage {
    int32_t nMs;
    DWORD dwMessage;
};

std::vector<ScheduledMessage> ScheduleByExplicitTimes(CTonvia4Doc& document, CaptureMidiDevices& devices)
{
    std::vector<ScheduledMessage> schedule;
    const playback_test::StillEngineTick still;
    devices.stamps.clear();
    document.PlayPause();
    size_t nSeen = 0;
    for (int32_t nMs = 0; nMs <= g_nSeconds * 1000 && document.GetMidi()->IsPlaying(); ++nMs) {
        Timer16Tick(1, 0, static_cast<UINT_PTR>(nMs), 0, 0);
        QCoreApplication::sendPostedEvents();
        for (size_t i = nSeen; i < devices.stamps.size(); ++i) {
            if (IsNoteMessage(devices.stamps[i].dwMessage))
                schedule.push_back({nMs, devices.stamps[i].dwMessage});
        }
        nSeen = devices.stamps.size();
    }
    document.Stop();
    QCoreApplication::processEvents();
    return schedule;
}

void BM_PlaybackTiming(benchmark::State& state)
{
    auto& app = static_cast<TimedApp&>(apptest::PreparedApp());
    apptest::MainWindow();
    for (auto _ : state) {
        // The capture devices stand in for the slots that start-up opened.
        DisableSound16();
        CaptureMidiDevices devices(2);
        devices.bCountOnly = true;
        devices.bStampSends = true;
        auto* pDocument = dynamic_cast<CTonvia4Doc*>(app.OpenDocumentFile(g_strScore.toUtf8().constData()));
        if (pDocument == nullptr || pDocument->GetMidi() == nullptr) {
            state.SkipWithError("the score does not open");
            return;
        }
        playback_test::RouteAllToCapture(*pDocument->GetMidi());
        QCoreApplication::processEvents();

        const std::vector<ScheduledMessage> schedule = ScheduleByExplicitTimes(*pDocument, devices);
        devices.stamps.clear();
        devices.stamps.reserve(schedule.size() + 1024);
        g_dryWatch = {&devices, schedule.size()};
        EngineState().clock.lpTickProc = WatchedTick;
        TimedNotifications notifications(CMidiPlayback::GetInstance());
        app.bTiming = true;
        app.dLongestMs = 0;
        app.nPaints = 0;

        pDocument->PlayPause();
        int32_t nOrigin;
        {
            CMidiEngineLockTurn lock;
            nOrigin = EngineState().clock.nOrigin;
        }
        // The GUI thread runs its event loop as in the program, looking every
        // 10 ms whether the schedule is through.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            CMidiEngineLockTurn lock;
            g_dryWatch.Count();
            if (g_dryWatch.nNotesSent >= schedule.size() || !pDocument->GetMidi()->IsPlaying())
                loop.quit();
        });
        poll.start(10);
        QTimer::singleShot(std::chrono::seconds(g_nSeconds + 2), &loop, &QEventLoop::quit);
        loop.exec();
        poll.stop();
        app.bTiming = false;
        size_t nNotesSent;
        {
            CMidiEngineLockTurn lock;
            g_dryWatch.Count();
            nNotesSent = g_dryWatch.nNotesSent;
        }
        // What the stop sends is not scheduled.
        pDocument->Stop();
        EngineState().clock.lpTickProc = Timer16Tick;
        QCoreApplication::processEvents();

        const int64_t nOriginMs = timing::EngineOriginOnSteadyClock(nOrigin);
        std::vector<CaptureMidiDevices::Stamp> sent;
        for (const CaptureMidiDevices::Stamp& stamp : devices.stamps) {
            if (sent.size() < nNotesSent && IsNoteMessage(stamp.dwMessage))
                sent.push_back(stamp);
        }
        std::vector<double> lateness;
        size_t nMismatched = std::max(schedule.size(), sent.size()) - std::min(schedule.size(), sent.size());
        for (size_t i = 0; i < schedule.size() && i < sent.size(); ++i) {
            if (sent[i].dwMessage != schedule[i].dwMessage) {
                ++nMismatched;
                continue;
            }
            if (!IsNoteOn(schedule[i].dwMessage))
                continue;
            const double dSentMs = std::chrono::duration<double, std::milli>(sent[i].when.time_since_epoch()).count();
            lateness.push_back(dSentMs - static_cast<double>(nOriginMs + schedule[i].nMs));
        }
        state.counters["notes"] = static_cast<double>(lateness.size());
        state.counters["late_mean_ms"] = timing::Mean(lateness);
        state.counters["late_p99_ms"] = timing::Percentile(lateness, 0.99);
        state.counters["late_max_ms"] = timing::Max(lateness);
        state.counters["gui_max_ms"] = app.dLongestMs;
        state.counters["notify_max_ms"] = notifications.dLongestMs;
        state.counters["paints"] = static_cast<double>(app.nPaints);
        state.counters["dry_turns"] = static_cast<double>(g_dryWatch.nDryTurns);
        state.counters["mismatched"] = static_cast<double>(nMismatched);
        pDocument->OnCloseDocument();
        QCoreApplication::processEvents();
    }
}

} // namespace
} // namespace tv

// Start-up as the test program's: per-user locations in a folder of this
// run, the offscreen platform and a preset that opens no modal window.
int main(int argc, char** argv)
{
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            tv::g_nSeconds = std::max(1, std::atoi(argv[i] + 10));
        else if (std::strncmp(argv[i], "--score=", 8) == 0)
            tv::g_strScore = QString::fromLocal8Bit(argv[i] + 8);
        else
            arguments.push_back(argv[i]);
    }
    int nArguments = static_cast<int>(arguments.size());
    QTemporaryDir home;
    if (!tv::PrepareApplicationRun(home))
        return 2;
    tv::TimedApp app(nArguments, arguments.data());
    tv::RegisterMusicFont();
    if (!tv::InitMidiPlayback(nullptr))
        return 1;
    benchmark::RegisterBenchmark("playback_timing", tv::BM_PlaybackTiming)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&nArguments, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tv::ExitMidiPlayback();
    return 0;
}
