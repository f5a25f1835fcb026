/*
 * Drives RtMidi's ALSA input and output through calls shaped like the Windows MIDI functions.
 * CreatePorts has to run first, since it makes the two RtMidi objects whose addresses later serve
 * as handles; calls that take a handle compare it with the object held. Once the objects exist,
 * their use goes through CallRtMidi, which folds exceptions and reported errors into one bool.
 * Incoming messages arrive in the static InputCallback, which finds the object through the
 * process-wide pointer, packs the bytes and passes them to the callback that OpenInput stored.
 */
#include "Mac/MacMFC/WinApi/SystemMidiPorts.h"

#include "Mac/MacMFC/WinApi/TimeFunctions.h"

#include <RtMidi.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace tv {

namespace {

// Does not own the object: the constructor sets it and the destructor clears it. It is atomic
// because InputCallback reads it on RtMidi's input thread.
std::atomic<CSystemMidiPorts*> g_pSystemMidiPorts{nullptr};

// RtMidi reaches the ALSA sequencer through this device. Without it every
// attempt prints ALSA's and RtMidi's complaints and fails, so it is not made.
constexpr const char* kSequencerDevice = "/dev/snd/seq";
constexpr const char* kPortName = "TVMIDIPort";

bool SequencerAvailable()
{
    std::error_code error;
    // With the error_code overload a failed look-up gives false and does not throw.
    return std::filesystem::exists(kSequencerDevice, error);
}

// Warnings (such as a port name asked for a port that is gone) are dropped
// like RtMidi's printed ones would be; anything else fails the call.
void RecordRtMidiError(RtMidiError::Type type, const std::string&, void* pUserData)
{
    // pUserData is the address of m_bRtMidiError, handed over in CreatePorts.
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
        static_cast<std::atomic<bool>*>(pUserData)->store(true);
}

} // namespace

CSystemMidiPorts::CSystemMidiPorts()
{
    g_pSystemMidiPorts = this;
}

CSystemMidiPorts::~CSystemMidiPorts()
{
    CSystemMidiPorts* pSelf = this;
    // Clears the pointer only while it still names this object, so destroying an older object
    // leaves a newer one registered. It comes before the input is deleted, so an InputCallback
    // that starts later no longer finds this object.
    g_pSystemMidiPorts.compare_exchange_strong(pSelf, nullptr);
    // Members die in reverse order of declaration, which would end the error flag and callback
    // fields before the RtMidi objects that use them. The explicit resets keep those fields alive
    // until both are gone.
    m_pInput.reset();
    m_pOutput.reset();
}

CSystemMidiPorts* CSystemMidiPorts::GetInstance()
{
    return g_pSystemMidiPorts;
}

template <class Call>
bool CSystemMidiPorts::CallRtMidi(Call call)
{
    // RtMidi reports through an installed error callback where it would otherwise throw, so both
    // ways are watched. Without this reset an error from an earlier call would fail the present
    // one.
    m_bRtMidiError = false;
    try {
        call();
    } catch (const RtMidiError&) {
        return false;
    }
    return !m_bRtMidiError;
}

BOOL CSystemMidiPorts::CreatePorts()
{
    // Replacing the objects ends the life of handles given out before.
    m_pInput.reset();
    m_pOutput.reset();
    if (!SequencerAvailable())
        return TRUE;
    // A sequencer that cannot be opened leaves the object without ports, as
    // a missing one does; the two objects are made independently.
    try {
        m_pInput = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, "TVMIDIIn", 100);
        // Installed after construction, so a failing constructor still throws and is caught below.
        m_pInput->setErrorCallback(&RecordRtMidiError, &m_bRtMidiError);
    } catch (const RtMidiError&) {
        m_pInput.reset();
    }
    try {
        m_pOutput = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, "TVMIDIOut");
        m_pOutput->setErrorCallback(&RecordRtMidiError, &m_bRtMidiError);
    } catch (const RtMidiError&) {
        m_pOutput.reset();
    }
    return TRUE;
}

UINT CSystemMidiPorts::GetOutputCount()
{
    CSystemMidiPorts* pPorts = GetInstance();
    if (!pPorts || !pPorts->m_pOutput)
        return 0;
    UINT nCount = 0;
    if (!pPorts->CallRtMidi([&] { nCount = pPorts->m_pOutput->getPortCount(); }))
        return 0;
    return nCount;
}

MMRESULT CSystemMidiPorts::GetOutputCaps(UINT uPort, MIDIOUTCAPSA* pCaps, UINT cbCaps)
{
    if (!pCaps || cbCaps > sizeof(MIDIOUTCAPSA))
        return MMSYSERR_INVALPARAM;
    // Tested before the object is looked up, so a length of 0 succeeds even without one.
    if (cbCaps == 0)
        return MMSYSERR_NOERROR;
    CSystemMidiPorts* pPorts = GetInstance();
    if (!pPorts)
        return MMSYSERR_ERROR;
    if (!pPorts->m_pOutput)
        return MMSYSERR_BADDEVICEID;
    UINT nCount = 0;
    std::string name;
    if (!pPorts->CallRtMidi([&] {
            nCount = pPorts->m_pOutput->getPortCount();
            if (uPort < nCount)
                name = pPorts->m_pOutput->getPortName(uPort);
        }))
        return MMSYSERR_ERROR;
    // RtMidi answers an unknown port with an empty name and a warning only.
    if (uPort >= nCount)
        return MMSYSERR_BADDEVICEID;
    MIDIOUTCAPSA caps{};
    // string::copy adds no terminator; the zeroed record supplies it. A 40-character name is cut
    // to 31.
    name.copy(caps.szPname, sizeof(caps.szPname) - 1);
    caps.wTechnology = MOD_MIDIPORT;
    // A shorter length gives a prefix of the record: 34 bytes cover the 32-byte name and
    // wTechnology.
    std::memcpy(pCaps, &caps, cbCaps);
    return MMSYSERR_NOERROR;
}

MMRESULT CSystemMidiPorts::OpenOutput(UINT uPort, HMIDIOUT* phmo, DWORD fdwOpen)
{
    if (!phmo || fdwOpen != 0)
        return MMSYSERR_ERROR;
    if (!m_pOutput)
        return MMSYSERR_NOMEM;
    if (!CallRtMidi([&] { m_pOutput->openPort(uPort, kPortName); }))
        return MMSYSERR_ERROR;
    *phmo = m_pOutput.get();
    return MMSYSERR_NOERROR;
}

MMRESULT CSystemMidiPorts::SendShortMessage(HMIDIOUT hmo, DWORD dwMsg)
{
    if (!hmo)
        return MMSYSERR_ERROR;
    const int nBytes = ShortMessageLength(static_cast<BYTE>(dwMsg & 0xFF));
    if (nBytes == 0)
        return MIDIERR_BADOPENMODE;
    if (hmo != m_pOutput.get())
        return MMSYSERR_INVALHANDLE;
    const unsigned char bytes[3] = {static_cast<unsigned char>(dwMsg & 0xFF),
                                    static_cast<unsigned char>((dwMsg >> 8) & 0xFF),
                                    static_cast<unsigned char>((dwMsg >> 16) & 0xFF)};
    // The message 0x643C90 goes out as 90 3C 64. For 0x05C0 the status C0 takes two bytes, so C0
    // 05 is sent and the third byte is left out.
    if (!CallRtMidi([&] { m_pOutput->sendMessage(bytes, static_cast<size_t>(nBytes)); }))
        return MMSYSERR_ERROR;
    return MMSYSERR_NOERROR;
}

MMRESULT CSystemMidiPorts::ClosePort(HMIDIOUT hmo)
{
    if (!hmo || hmo != m_pOutput.get())
        return MMSYSERR_INVALHANDLE;
    // Only the port is closed; the RtMidi object stays, so the handle remains valid for
    // comparison.
    if (!CallRtMidi([&] {
            if (hmo->isPortOpen())
                hmo->closePort();
        }))
        return MMSYSERR_ERROR;
    return MMSYSERR_NOERROR;
}

MMRESULT CSystemMidiPorts::ClosePort(HMIDIIN hmi)
{
    if (!hmi || hmi != m_pInput.get())
        return MMSYSERR_INVALHANDLE;
    if (!CallRtMidi([&] {
            if (hmi->isPortOpen())
                hmi->closePort();
        }))
        return MMSYSERR_ERROR;
    return MMSYSERR_NOERROR;
}

MMRESULT CSystemMidiPorts::OpenInput(HMIDIIN* phmi, UINT uPort, MIDIINPROC dwCallback, UINT_PTR dwInstance, DWORD fdwOpen)
{
    if (!phmi || !dwCallback || fdwOpen != CALLBACK_FUNCTION)
        return MMSYSERR_INVALPARAM;
    if (!m_pInput)
        return MMSYSERR_NOMEM;
    if (!CallRtMidi([&] { m_pInput->openPort(uPort, kPortName); }))
        return MMSYSERR_ERROR;
    // Stored after the port has opened, so a failed open leaves the previous callback and instance
    // in place.
    m_pInputCallback = dwCallback;
    m_dwInstance = dwInstance;
    *phmi = m_pInput.get();
    // Runs on the caller's thread before OpenInput returns; the handle is already stored by then.
    dwCallback(*phmi, MIM_OPEN, dwInstance, 0, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT CSystemMidiPorts::StartInput(HMIDIIN hmi)
{
    if (!hmi)
        return MMSYSERR_INVALPARAM;
    if (hmi != m_pInput.get())
        return MMSYSERR_INVALHANDLE;
    const bool bInstalled = CallRtMidi([&] { hmi->setCallback(&InputCallback, nullptr); });
    m_dwStartTime = GetTickCount();
    return bInstalled ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

MMRESULT CSystemMidiPorts::StopInput(HMIDIIN hmi)
{
    if (!hmi)
        return MMSYSERR_INVALPARAM;
    if (hmi != m_pInput.get())
        return MMSYSERR_INVALHANDLE;
    if (!CallRtMidi([&] { hmi->cancelCallback(); }))
        return MMSYSERR_ERROR;
    return MMSYSERR_NOERROR;
}

int CSystemMidiPorts::ShortMessageLength(BYTE status)
{
    if (status >= 0x80 && status <= 0xBF)
        return 3;
    if (status >= 0xC0 && status <= 0xDF)
        return 2;
    if (status >= 0xE0 && status <= 0xEF)
        return 3;
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        // A status from 0xF6 up stands alone. 0 remains for bytes below 0x80 and for 0xF0, 0xF4
        // and 0xF5.
        return status >= 0xF6 ? 1 : 0;
    }
}

void CSystemMidiPorts::InputCallback(double, std::vector<unsigned char>* pMessage, void*)
{
    CSystemMidiPorts* pPorts = GetInstance();
    if (!pPorts || !pMessage || pMessage->empty())
        return;
    const MIDIINPROC pCallback = pPorts->m_pInputCallback;
    if (!pCallback)
        return;
    // Messages without a short form, such as system exclusive starting with 0xF0, are dropped
    // here.
    const size_t nBytes = static_cast<size_t>(ShortMessageLength((*pMessage)[0]));
    if (nBytes == 0)
        return;
    // The first byte lands lowest: 90 3C 64 becomes 0x643C90, the layout SendShortMessage takes
    // apart. The loop also stops at the end of a message shorter than its status asks for.
    DWORD dwPacked = 0;
    for (size_t i = 0; i < std::min(nBytes, pMessage->size()); ++i)
        dwPacked |= DWORD{(*pMessage)[i]} << (8 * i);
    // The unsigned difference survives a wrap of the tick count: a start of 0xFFFFFFF0 and a
    // present value of 0x10 give 0x20, or 32 ms.
    pCallback(pPorts->m_pInput.get(), MIM_DATA, pPorts->m_dwInstance, dwPacked,
              GetTickCount() - pPorts->m_dwStartTime);
}

} // namespace tv
