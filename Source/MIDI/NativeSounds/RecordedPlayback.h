#pragma once
// What a writer that records a real playback needs of the playback
// control: starting and stopping the document's playback on the GUI
// thread, and copies of the playback window's state that the writer reads
// from the progress thread. The playback control installs one object at
// start-up and publishes into it whenever its state changes; tests install
// their own.

#include <atomic>

namespace tv {

class CDocument;

class CRecordedPlayback {
public:
    virtual ~CRecordedPlayback() = default;

    // GUI thread. Start answers false when the document cannot play.
    virtual bool Start(CDocument* pDocument) = 0;
    virtual void Stop(CDocument* pDocument) = 0;

    // Any thread: the playing flag and the play position, as last
    // published.
    void Publish(bool bPlaying, int nPlayTick);
    bool IsPlaying() const { return m_bPlaying.load(); }
    int GetPlayTick() const { return m_nPlayTick.load(); }

    // Any thread: the play range's end tick and the piece's end tick of
    // the playing document, published when its playback starts.
    void PublishEnds(int nRangeEnd, int nPieceEnd);
    // The tick that counts as the whole playback: the range's end, the
    // piece's end when the range has none, else 1; never 0 or less.
    int GetTotalTicks() const;

private:
    std::atomic<bool> m_bPlaying{false};
    std::atomic<int> m_nPlayTick{0};
    std::atomic<int> m_nRangeEnd{0};
    std::atomic<int> m_nPieceEnd{0};
};

// Null until one is installed; the caller keeps it alive while installed.
void SetRecordedPlayback(CRecordedPlayback* pPlayback);
CRecordedPlayback* GetRecordedPlayback();

} // namespace tv
