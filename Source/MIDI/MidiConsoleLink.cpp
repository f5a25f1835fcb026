#include "MIDI/MidiConsoleLink.h"

#include <utility>

namespace tv {

namespace {

MidiConsoleHandler g_pMidiConsoleHandler = nullptr;
MidiAppHandler g_pMidiConsoleRefresher = nullptr;
MidiAppHandler g_pMidiLinksRebuilder = nullptr;
MidiPlayRangeFollower g_pPlayRangeFollower = nullptr;

MidiAppHandler ExchangeMidiAppHandler(MidiAppHandler& pSlot, MidiAppHandler pHandler)
{
    const MidiAppHandler pPrevious = pSlot;
    pSlot = pHandler;
    return pPrevious;
}

} // namespace

MidiConsoleHandler SetMidiConsoleHandler(MidiConsoleHandler pHandler)
{
    const MidiConsoleHandler pPrevious = g_pMidiConsoleHandler;
    g_pMidiConsoleHandler = pHandler;
    return pPrevious;
}

void NotifyMidiConsole(int nHint)
{
    if (g_pMidiConsoleHandler != nullptr)
        g_pMidiConsoleHandler(nHint);
}

MidiAppHandler SetMidiConsoleRefresher(MidiAppHandler pHandler)
{
    return ExchangeMidiAppHandler(g_pMidiConsoleRefresher, pHandler);
}

void RefreshMidiConsole()
{
    if (g_pMidiConsoleRefresher != nullptr)
        g_pMidiConsoleRefresher();
}

MidiAppHandler SetMidiLinksRebuilder(MidiAppHandler pHandler)
{
    return ExchangeMidiAppHandler(g_pMidiLinksRebuilder, pHandler);
}

void RebuildAllMidiLinks()
{
    if (g_pMidiLinksRebuilder != nullptr)
        g_pMidiLinksRebuilder();
}

MidiPlayRangeFollower SetPlayRangeFollower(MidiPlayRangeFollower pFollower)
{
    return std::exchange(g_pPlayRangeFollower, pFollower);
}

void FollowPlayRange(CScoreDocument* pDocument, bool bActivated)
{
    if (g_pPlayRangeFollower != nullptr)
        g_pPlayRangeFollower(pDocument, bActivated);
}

} // namespace tv
