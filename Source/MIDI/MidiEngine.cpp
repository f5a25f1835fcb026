#include "MIDI/MidiEngine.h"

namespace tv {

namespace {

// Until the engine lands nothing sounds; the thru routing reports success
// so that a port change is not refused for want of it.
class CSilentMidiEngine : public IMidiEngineSink {
public:
    void MidiMessage(DWORD, DWORD) override {}
    void EnableSound(DWORD) override {}
    BOOL StartEcho(DWORD, DWORD) override { return TRUE; }
    BOOL StopEcho() override { return TRUE; }
};

CSilentMidiEngine g_silentMidiEngine;
IMidiEngineSink* g_pMidiEngineSink = &g_silentMidiEngine;

} // namespace

IMidiEngineSink* SetMidiEngineSink(IMidiEngineSink* pSink)
{
    IMidiEngineSink* pPrevious = g_pMidiEngineSink == &g_silentMidiEngine ? nullptr : g_pMidiEngineSink;
    g_pMidiEngineSink = pSink != nullptr ? pSink : &g_silentMidiEngine;
    return pPrevious;
}

void MidiMessage16(DWORD dwWord, DWORD dwData)
{
    g_pMidiEngineSink->MidiMessage(dwWord, dwData);
}

void EnableSound16(DWORD dwSlotMask)
{
    g_pMidiEngineSink->EnableSound(dwSlotMask);
}

BOOL StartEcho16(DWORD dwInputMask, DWORD dwOutputMask)
{
    return g_pMidiEngineSink->StartEcho(dwInputMask, dwOutputMask);
}

BOOL StopEcho16()
{
    return g_pMidiEngineSink->StopEcho();
}

} // namespace tv
