#include "MIDI/MidiConsoleLink.h"

namespace tv {

namespace {

MidiConsoleHandler g_pMidiConsoleHandler = nullptr;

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

} // namespace tv
