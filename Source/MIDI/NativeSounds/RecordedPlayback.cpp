/*
 * Shares playback state between threads through atomics rather than a lock, and holds the pointer
 * to the installed playback object.
 */
#include "MIDI/NativeSounds/RecordedPlayback.h"

namespace tv {

namespace {

std::atomic<CRecordedPlayback*>& InstalledPlayback()
{
    static std::atomic<CRecordedPlayback*> pPlayback{nullptr};
    return pPlayback;
}

} // namespace

void CRecordedPlayback::Publish(bool bPlaying, int nPlayTick)
{
    // The tick is stored before the flag, so a reader that sees the new flag and then reads the
    // tick gets this one or a later one.
    m_nPlayTick.store(nPlayTick);
    m_bPlaying.store(bPlaying);
}

void CRecordedPlayback::PublishEnds(int nRangeEnd, int nPieceEnd)
{
    m_nRangeEnd.store(nRangeEnd);
    m_nPieceEnd.store(nPieceEnd);
}

int CRecordedPlayback::GetTotalTicks() const
{
    if (const int nRangeEnd = m_nRangeEnd.load(); nRangeEnd > 0)
        return nRangeEnd;
    if (const int nPieceEnd = m_nPieceEnd.load(); nPieceEnd > 0)
        return nPieceEnd;
    return 1;
}

void SetRecordedPlayback(CRecordedPlayback* pPlayback)
{
    InstalledPlayback().store(pPlayback);
}

CRecordedPlayback* GetRecordedPlayback()
{
    return InstalledPlayback().load();
}

} // namespace tv
