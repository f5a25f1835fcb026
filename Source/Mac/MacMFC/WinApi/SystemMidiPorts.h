#pragma once
// The system MIDI ports (ALSA sequencer through RtMidi) with Windows
// multimedia semantics: one process-wide object owns one RtMidi output and
// one RtMidi input, and the opened output or input object is the port handle.

#include "Mac/MacMFC/WinApi/MMSystem.h"

#include <atomic>
#include <memory>
#include <vector>

class RtMidiIn;
class RtMidiOut;

namespace tv {

using HMIDIIN = RtMidiIn*;
using HMIDIOUT = RtMidiOut*;

// Called with (handle, message, instance, parameter 1, parameter 2).
using MIDIINPROC = void (*)(HMIDIIN hMidiIn, UINT wMsg, UINT_PTR dwInstance, UINT_PTR dwParam1, UINT_PTR dwParam2);

constexpr UINT MIM_OPEN = 0x3C1;
constexpr UINT MIM_DATA = 0x3C3;
constexpr WORD MOD_MIDIPORT = 1;

// The 44-byte output capability record.
struct tagMIDIOUTCAPSA {
    char szPname[32];   // NUL-terminated, at most 31 characters
    WORD wTechnology;   // MOD_MIDIPORT
    WORD wVoices;
    WORD wNotes;
    WORD wChannelMask;
    DWORD dwSupport;
};
static_assert(sizeof(tagMIDIOUTCAPSA) == 44);
using MIDIOUTCAPSA = tagMIDIOUTCAPSA;

// Callers serialise their use of the object; the input callback runs on
// RtMidi's input thread.
class CSystemMidiPorts {
public:
    // Empty; becomes the process-wide object.
    CSystemMidiPorts();
    // Stops being the process-wide object; deletes the input, then the output.
    ~CSystemMidiPorts();

    CSystemMidiPorts(const CSystemMidiPorts&) = delete;
    CSystemMidiPorts& operator=(const CSystemMidiPorts&) = delete;

    // The process-wide object, or null.
    static CSystemMidiPorts* GetInstance();

    // Makes the RtMidi input ("TVMIDIIn", queue of 100) and output
    // ("TVMIDIOut") objects on the ALSA sequencer, replacing older ones.
    // Without a usable sequencer the ports stay absent and the layer has
    // zero ports; that is no failure: TRUE.
    BOOL CreatePorts();

    // The number of output ports; 0 without the process-wide object, without
    // ports or on an RtMidi error.
    static UINT GetOutputCount();
    // MMSYSERR_INVALPARAM for a null record or a length above 44;
    // MMSYSERR_NOERROR for length 0; MMSYSERR_ERROR without the process-wide
    // object or on an RtMidi error; MMSYSERR_BADDEVICEID for a port that does
    // not exist. Otherwise copies the first cbCaps bytes of the port's record.
    static MMRESULT GetOutputCaps(UINT uPort, MIDIOUTCAPSA* pCaps, UINT cbCaps);

    // MMSYSERR_ERROR for a null phmo, flags other than 0 or an RtMidi error;
    // MMSYSERR_NOMEM without an output object. Opens the port under the name
    // "TVMIDIPort"; the handle is the output object.
    MMRESULT OpenOutput(UINT uPort, HMIDIOUT* phmo, DWORD fdwOpen);
    // Sends the status byte (the message's low byte) and the data bytes it
    // asks for, low byte first. MMSYSERR_ERROR for a null handle or an RtMidi
    // error, then MIDIERR_BADOPENMODE when the status byte starts no short
    // message, then MMSYSERR_INVALHANDLE for a handle that is not the output
    // object.
    MMRESULT SendShortMessage(HMIDIOUT hmo, DWORD dwMsg);
    // Closes the port of the handle when it is open. MMSYSERR_INVALHANDLE for
    // anything but the output (input) object, MMSYSERR_ERROR on an RtMidi
    // error.
    MMRESULT ClosePort(HMIDIOUT hmo);
    MMRESULT ClosePort(HMIDIIN hmi);

    // MMSYSERR_INVALPARAM without phmi or callback or for flags other than
    // CALLBACK_FUNCTION; MMSYSERR_NOMEM without an input object;
    // MMSYSERR_ERROR on an RtMidi error. Opens the port under the name
    // "TVMIDIPort", keeps callback and instance and calls the callback with
    // MIM_OPEN.
    MMRESULT OpenInput(HMIDIIN* phmi, UINT uPort, MIDIINPROC dwCallback, UINT_PTR dwInstance, DWORD fdwOpen);
    // Installs the input callback and records the start time.
    // MMSYSERR_INVALPARAM for a null handle, MMSYSERR_INVALHANDLE for one
    // that is not the input object, MMSYSERR_ERROR on an RtMidi error.
    MMRESULT StartInput(HMIDIIN hmi);
    // Removes the input callback; results as StartInput.
    MMRESULT StopInput(HMIDIIN hmi);

    // Bytes of the short message that a status byte starts: 1 to 3, or 0
    // when it starts none (data bytes, system exclusive, undefined).
    static int ShortMessageLength(BYTE status);

private:
    std::unique_ptr<RtMidiOut> m_pOutput;
    std::unique_ptr<RtMidiIn> m_pInput;
    std::atomic<MIDIINPROC> m_pInputCallback{nullptr};
    std::atomic<UINT_PTR> m_dwInstance{0};
    std::atomic<DWORD> m_dwStartTime{0};
    // Set by RtMidi's error callback, which also keeps RtMidi from printing.
    std::atomic<bool> m_bRtMidiError{false};

    // Runs one RtMidi call; false when it raised or reported an error.
    template <class Call>
    bool CallRtMidi(Call call);
    static void InputCallback(double deltaTime, std::vector<unsigned char>* pMessage, void* pUserData);
};

} // namespace tv
