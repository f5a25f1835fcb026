#include "MIDI/MidiConsoleLink.h"

namespace tv {

namespace {

MidiConsoleHandler g_pMidiConsoleHandler = nullptr;
MidiAppHandler g_pMidiConsoleRefresher = nullptr;
MidiAppHandler g_pMidiLinksRebuilder = nullptr;
MidiAppHandler g_pMidiDevicesRefresher = nullptr;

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
    return ExchangeMidiAppHandler(g_pMidiLinksRebuilder, pHandler);
}

void RebuildAllMidiLinks()
{
    if (g_pMidiLinksRebuilder != nullptr)
        g_pMidiLinksRebuilder();
}

} // namespace tv
