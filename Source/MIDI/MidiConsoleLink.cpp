/*
 * Keeps one function pointer for each kind of message and passes the message on to it. The Set
 * functions swap in a handler and return the one before, so that a caller can put it back later;
 * the others test their slot and call the handler directly, returning when it has finished. The
 * slots are plain globals without a lock, so installing and notifying rely on happening on one
 * thread.
 */
#include "MIDI/MidiConsoleLink.h"

#include <utility>

namespace tv {

namespace {

// Null is a constant initializer, so the slots are already empty before constructors of global
// objects run, and a message sent that early is simply dropped.
MidiConsoleHandler g_pMidiConsoleHandler = nullptr;
MidiConsolePositionHandler g_pMidiConsolePositionHandler = nullptr;
MidiConsoleFollower g_pMidiConsoleFollower = nullptr;
MidiAppHandler g_pMidiConsoleRefresher = nullptr;
MidiAppHandler g_pMidiLinksRebuilder = nullptr;
MidiPlayRangeFollower g_pPlayRangeFollower = nullptr;
MidiAppHandler g_pMidiDevicesRefresher = nullptr;

// The slot comes by reference, so the assignment changes the global itself. The result is the same
// as that of std::exchange in the other Set functions.
MidiAppHandler ExchangeMidiAppHandler(MidiAppHandler& pSlot, MidiAppHandler pHandler)
{
    const MidiAppHandler pPrevious = pSlot;
    pSlot = pHandler;
    return pPrevious;
}

} // namespace

MidiConsoleHandler SetMidiConsoleHandler(MidiConsoleHandler pHandler)
{
    return std::exchange(g_pMidiConsoleHandler, pHandler);
}

void NotifyMidiConsole(CScoreDocument* pDocument, int nHint, void* pData)
{
    if (g_pMidiConsoleHandler != nullptr)
        g_pMidiConsoleHandler(pDocument, nHint, pData);
}

void NotifyMidiConsole(int nHint)
{
    // Three arguments select the other overload, so this does not call itself. The handler gets
    // null for both document and data and has to cope with that.
    NotifyMidiConsole(nullptr, nHint, nullptr);
}

MidiConsolePositionHandler SetMidiConsolePositionHandler(MidiConsolePositionHandler pHandler)
{
    return std::exchange(g_pMidiConsolePositionHandler, pHandler);
}

void UpdateMidiConsolePosition(CMidi* pMidi)
{
    if (g_pMidiConsolePositionHandler != nullptr)
        g_pMidiConsolePositionHandler(pMidi);
}

MidiConsoleFollower SetMidiConsoleFollower(MidiConsoleFollower pFollower)
{
    return std::exchange(g_pMidiConsoleFollower, pFollower);
}

void FollowMidiConsole(CScoreDocument* pDocument)
{
    if (g_pMidiConsoleFollower != nullptr)
        g_pMidiConsoleFollower(pDocument);
}

MidiAppHandler SetMidiConsoleRefresher(MidiAppHandler pHandler)
{
    return std::exchange(g_pMidiConsoleRefresher, pHandler);
}

void RefreshMidiConsole()
{
    if (g_pMidiConsoleRefresher != nullptr)
        g_pMidiConsoleRefresher();
}

MidiAppHandler SetMidiDevicesRefresher(MidiAppHandler pHandler)
{
    return ExchangeMidiAppHandler(g_pMidiDevicesRefresher, pHandler);
}

void RefreshMidiDevices()
{
    if (g_pMidiDevicesRefresher != nullptr)
        g_pMidiDevicesRefresher();
}

MidiAppHandler SetMidiLinksRebuilder(MidiAppHandler pHandler)
{
    return std::exchange(g_pMidiLinksRebuilder, pHandler);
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
