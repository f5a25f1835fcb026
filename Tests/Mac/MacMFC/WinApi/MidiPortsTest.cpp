/*
 * Checks the result codes of the midiIn and midiOut functions in two states: with no
 * CSystemMidiPorts object alive, and with one on a machine that has no ALSA sequencer. The calls
 * of a state are rows of name, lambda and expected code, which ExpectResults runs in order.
 * Handles are null or the address of a dummy, so the rows exercise the order of the argument and
 * handle checks and send no MIDI data. The first test needs a process in which no port object is
 * left alive.
 */
#include "Mac/MacMFC/WinApi/MidiPorts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tv {
namespace {

// Does nothing; it gives midiInOpen a callback that is not null, so that a refusal has to come
// from something else.
void NoteInput(HMIDIIN, UINT, UINT_PTR, UINT_PTR, UINT_PTR) {}

// A handle value that is neither port object; never dereferenced.
HMIDIOUT ForeignOut()
{
    // A static keeps its address for the whole run, so no port object created later can have the
    // same value.
    static int dummy;
    return reinterpret_cast<HMIDIOUT>(&dummy);
}
HMIDIIN ForeignIn()
{
    static int dummy;
    return reinterpret_cast<HMIDIIN>(&dummy);
}

struct Call {
    const char* name;
    std::function<MMRESULT()> call;
    MMRESULT expected;
};

void ExpectResults(const std::vector<Call>& calls)
{
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch. The lambdas capture
    // locals by reference, so a value written by one row is still there for the next.
    for (const Call& c : calls)
        EXPECT_EQ(c.call(), c.expected) << c.name;
}

bool SequencerPresent()
{
    // The overload with an error code answers false when the path cannot be examined, where the
    // other one would throw.
    std::error_code error;
    return std::filesystem::exists("/dev/snd/seq", error);
}

TEST(MidiPorts, WithoutThePortObjectEveryCallAnswersError)
{
    ASSERT_EQ(CSystemMidiPorts::GetInstance(), nullptr);
    MIDIOUTCAPSA caps{};
    HMIDIOUT hOut = nullptr;
    HMIDIIN hIn = nullptr;
    DWORD volume = 0;
    EXPECT_EQ(midiInGetNumDevs(), 0u);
    EXPECT_EQ(midiOutGetNumDevs(), 0u);
    // Outside the capability query the missing object is noticed before the handle is judged: a
    // foreign handle gives MMSYSERR_ERROR here, and MMSYSERR_INVALHANDLE for a short message once
    // a port object exists.
    ExpectResults({
        {"caps", [&] { return midiOutGetDevCapsA(0, &caps, sizeof(caps)); }, MMSYSERR_ERROR},
        // The argument checks of the capability query come first.
        {"caps null", [&] { return midiOutGetDevCapsA(0, nullptr, sizeof(caps)); }, MMSYSERR_INVALPARAM},
        {"caps 45", [&] { return midiOutGetDevCapsA(0, &caps, 45); }, MMSYSERR_INVALPARAM},
        {"caps 0", [&] { return midiOutGetDevCapsA(0, &caps, 0); }, MMSYSERR_NOERROR},
        {"out open", [&] { return midiOutOpen(&hOut, 0, 0, 0, 0); }, MMSYSERR_ERROR},
        {"out short", [&] { return midiOutShortMsg(ForeignOut(), 0x00403C90); }, MMSYSERR_ERROR},
        {"out close", [&] { return midiOutClose(ForeignOut()); }, MMSYSERR_ERROR},
        {"out reset", [&] { return midiOutReset(ForeignOut()); }, MMSYSERR_ERROR},
        {"out get volume", [&] { return midiOutGetVolume(ForeignOut(), &volume); }, MMSYSERR_ERROR},
        {"out set volume", [&] { return midiOutSetVolume(ForeignOut(), 0xFFFFFFFF); }, MMSYSERR_ERROR},
        {"in open", [&] { return midiInOpen(&hIn, 0, &NoteInput, 0, CALLBACK_FUNCTION); }, MMSYSERR_ERROR},
        {"in start", [&] { return midiInStart(ForeignIn()); }, MMSYSERR_ERROR},
        {"in stop", [&] { return midiInStop(ForeignIn()); }, MMSYSERR_ERROR},
        {"in close", [&] { return midiInClose(ForeignIn()); }, MMSYSERR_ERROR},
        {"in reset", [&] { return midiInReset(ForeignIn()); }, MMSYSERR_ERROR},
    });
    EXPECT_EQ(hOut, nullptr);
    EXPECT_EQ(hIn, nullptr);
}

TEST(MidiPorts, PortObjectIsProcessWideWhileItLives)
{
    {
        CSystemMidiPorts ports;
        EXPECT_EQ(CSystemMidiPorts::GetInstance(), &ports);
    }
    EXPECT_EQ(CSystemMidiPorts::GetInstance(), nullptr);

    // An older object going away leaves a newer one in place.
    auto pOld = std::make_unique<CSystemMidiPorts>();
    // Built after pOld, so it takes over as the instance. The destructor of pOld may clear the
    // instance pointer only if it still points to pOld; otherwise current would be alive but no
    // longer found.
    CSystemMidiPorts current;
    pOld.reset();
    EXPECT_EQ(CSystemMidiPorts::GetInstance(), &current);
}

TEST(MidiPorts, WithoutSequencerTheLayerRunsWithZeroPorts)
{
    // A sequencer could offer real ports, and then neither the zero counts nor the codes for a
    // missing device would hold.
    if (SequencerPresent())
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    CSystemMidiPorts ports;
    EXPECT_EQ(ports.CreatePorts(), TRUE);
    EXPECT_EQ(ports.CreatePorts(), TRUE);   // again, replacing the first

    EXPECT_EQ(midiOutGetNumDevs(), 0u);
    EXPECT_EQ(midiInGetNumDevs(), 0u);

    MIDIOUTCAPSA caps;
    // The fill pattern makes a stray write by a refused query visible in the comparison at the
    // end.
    std::memset(&caps, 0xAB, sizeof(caps));
    const MIDIOUTCAPSA untouched = caps;
    HMIDIOUT hOut = nullptr;
    HMIDIIN hIn = nullptr;
    DWORD volume = 0;
    // The rows fix the order of the checks. For a short message a null handle comes first, then
    // the status byte, then the handle: 0x3C on a foreign handle gives MIDIERR_BADOPENMODE, while
    // 0x00403C90 has the valid status 0x90 in its low byte and gets as far as
    // MMSYSERR_INVALHANDLE.
    ExpectResults({
        {"caps of a missing port", [&] { return midiOutGetDevCapsA(0, &caps, sizeof(caps)); }, MMSYSERR_BADDEVICEID},
        {"caps null", [&] { return midiOutGetDevCapsA(0, nullptr, sizeof(caps)); }, MMSYSERR_INVALPARAM},
        {"caps 52", [&] { return midiOutGetDevCapsA(0, &caps, 52); }, MMSYSERR_INVALPARAM},
        {"caps 0", [&] { return midiOutGetDevCapsA(0, &caps, 0); }, MMSYSERR_NOERROR},
        {"out open, flags", [&] { return midiOutOpen(&hOut, 0, 0, 0, 1); }, MMSYSERR_ERROR},
        {"out open, no out", [&] { return midiOutOpen(nullptr, 0, 0, 0, 0); }, MMSYSERR_ERROR},
        {"out open, no output object", [&] { return midiOutOpen(&hOut, 0, 0, 0, 0); }, MMSYSERR_NOMEM},
        {"short, null", [&] { return midiOutShortMsg(nullptr, 0x00403C90); }, MMSYSERR_ERROR},
        {"short, no status", [&] { return midiOutShortMsg(ForeignOut(), 0x3C); }, MIDIERR_BADOPENMODE},
        {"short, sysex", [&] { return midiOutShortMsg(ForeignOut(), 0xF0); }, MIDIERR_BADOPENMODE},
        {"short, foreign", [&] { return midiOutShortMsg(ForeignOut(), 0x00403C90); }, MMSYSERR_INVALHANDLE},
        {"out close, null", [&] { return midiOutClose(nullptr); }, MMSYSERR_INVALHANDLE},
        {"out close, foreign", [&] { return midiOutClose(ForeignOut()); }, MMSYSERR_INVALHANDLE},
        {"out reset", [&] { return midiOutReset(ForeignOut()); }, MMSYSERR_NOERROR},
        {"out get volume", [&] { return midiOutGetVolume(ForeignOut(), &volume); }, MMSYSERR_NOTSUPPORTED},
        {"out set volume", [&] { return midiOutSetVolume(ForeignOut(), 0); }, MMSYSERR_NOTSUPPORTED},
        {"in open, flags 0", [&] { return midiInOpen(&hIn, 0, &NoteInput, 0, 0); }, MMSYSERR_INVALPARAM},
        {"in open, no callback", [&] { return midiInOpen(&hIn, 0, nullptr, 0, CALLBACK_FUNCTION); }, MMSYSERR_INVALPARAM},
        {"in open, no out", [&] { return midiInOpen(nullptr, 0, &NoteInput, 0, CALLBACK_FUNCTION); }, MMSYSERR_INVALPARAM},
        {"in open, no input object", [&] { return midiInOpen(&hIn, 0, &NoteInput, 0, CALLBACK_FUNCTION); }, MMSYSERR_NOMEM},
        {"in start, null", [&] { return midiInStart(nullptr); }, MMSYSERR_INVALPARAM},
        {"in start, foreign", [&] { return midiInStart(ForeignIn()); }, MMSYSERR_INVALHANDLE},
        {"in stop, null", [&] { return midiInStop(nullptr); }, MMSYSERR_INVALPARAM},
        {"in stop, foreign", [&] { return midiInStop(ForeignIn()); }, MMSYSERR_INVALHANDLE},
        {"in close, null", [&] { return midiInClose(nullptr); }, MMSYSERR_INVALHANDLE},
        {"in reset", [&] { return midiInReset(ForeignIn()); }, MMSYSERR_NOERROR},
    });
    EXPECT_EQ(std::memcmp(&caps, &untouched, sizeof(caps)), 0);
    EXPECT_EQ(hOut, nullptr);
    EXPECT_EQ(hIn, nullptr);
}

// The length counts the status byte itself, so a note on (0x90, note, velocity) is 3. A length of
// 0 marks a byte that cannot start a short message, such as 0x3C or the sysex start 0xF0, which
// midiOutShortMsg refuses above.
TEST(MidiPorts, ShortMessageLengthByStatusByte)
{
    struct Case {
        BYTE status;
        int length;
    };
    const Case cases[] = {
        {0x00, 0}, {0x3C, 0}, {0x7F, 0},                           // data bytes
        {0x80, 3}, {0x90, 3}, {0xBF, 3},                           // note, pressure, controller
        {0xC0, 2}, {0xDF, 2},                                      // program, channel pressure
        {0xE0, 3}, {0xEF, 3},                                      // pitch bend
        {0xF0, 0}, {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF4, 0}, {0xF5, 0},
        {0xF6, 1}, {0xF7, 1}, {0xF8, 1}, {0xFF, 1},
    };
    // The braces turn the byte into an int, since a BYTE would be printed as a character.
    for (const Case& c : cases)
        EXPECT_EQ(CSystemMidiPorts::ShortMessageLength(c.status), c.length) << std::hex << int{c.status};
}

} // namespace
} // namespace tv
