#pragma once
// Stands in for the sequencer engine while a test runs and keeps every
// call, so that tests read what the model sent.

#include "MIDI/Timer/MidiEngine.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tv::midi_test {

class MidiEngineRecorder : public IMidiEngineSink {
public:
    MidiEngineRecorder() : m_pPrevious(SetMidiEngineSink(this)) {}
    ~MidiEngineRecorder() override { SetMidiEngineSink(m_pPrevious); }
    MidiEngineRecorder(const MidiEngineRecorder&) = delete;
    MidiEngineRecorder& operator=(const MidiEngineRecorder&) = delete;

    void MidiMessage(DWORD dwWord, DWORD dwData) override { messages.push_back(Format(dwWord, dwData)); }
    void EnableSound(DWORD dwSlotMask) override { enabledMasks.push_back(dwSlotMask); }
    BOOL StartEcho(DWORD, DWORD dwOutputMask) override
    {
        echoStarts.push_back(dwOutputMask);
        return bEchoStarts;
    }
    BOOL StopEcho() override
    {
        ++nEchoStops;
        return bEchoStops;
    }

    // "word/data" in hex, the form the expectations are written in.
    static std::string Format(DWORD dwWord, DWORD dwData)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%08X/%X", static_cast<unsigned>(dwWord), static_cast<unsigned>(dwData));
        return text;
    }

    std::vector<std::string> messages;
    std::vector<DWORD> enabledMasks;
    std::vector<DWORD> echoStarts;
    int nEchoStops = 0;
    BOOL bEchoStarts = TRUE;
    BOOL bEchoStops = TRUE;

private:
    IMidiEngineSink* m_pPrevious;
};

} // namespace tv::midi_test
