#pragma once
// A playback window that keeps the notifications it receives, and whether
// they came on the GUI thread. It registers itself while it lives.

#include "MIDI/Timer/Timer16.h"

#include "Mac/MacMFC/TaskEvent.h"

#include <vector>

namespace tv::playback_test {

class RecordingPlaybackWindow : public IEngineNotificationWindow {
public:
    RecordingPlaybackWindow() { RegisterPlaybackWindow(this); }
    ~RecordingPlaybackWindow() { UnregisterPlaybackWindow(this); }
    RecordingPlaybackWindow(const RecordingPlaybackWindow&) = delete;
    RecordingPlaybackWindow& operator=(const RecordingPlaybackWindow&) = delete;

    LRESULT OnPeriodMsg(WPARAM wParam, LPARAM lParam) override { return Keep(WM_PERIOD, wParam, lParam); }
    LRESULT OnTakenEventMsg(WPARAM wParam, LPARAM lParam) override { return Keep(WM_TAKENEVENT, wParam, lParam); }
    LRESULT OnBufferEmptyMsg(WPARAM wParam, LPARAM lParam) override { return Keep(WM_BUFFEREMPTY, wParam, lParam); }
    LRESULT OnInputEventMsg(WPARAM wParam, LPARAM lParam) override { return Keep(WM_INPUTEVENT, wParam, lParam); }

    struct Call {
        UINT nMessage;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    bool bOffGuiThread = false;

    // The calls so far; none are kept after.
    std::vector<Call> TakeCalls()
    {
        std::vector<Call> taken;
        taken.swap(calls);
        return taken;
    }

private:
    LRESULT Keep(UINT nMessage, WPARAM wParam, LPARAM lParam)
    {
        bOffGuiThread = bOffGuiThread || !IsGuiThread();
        calls.push_back({nMessage, wParam, lParam});
        return 1;
    }
};

} // namespace tv::playback_test
