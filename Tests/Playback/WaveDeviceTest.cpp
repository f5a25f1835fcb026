/*
 * Drives the wave output device, and below it the waveOut calls it stands on, against ALSA's
 * "null" PCM, so no sound card is needed. The fixture names that PCM before each test. Blocks of
 * float samples go in through WriteBlock, and buffers come back on a playback thread through
 * OnDone or a callback. The tests therefore poll for the return or hold the buffers back with a
 * callback that does nothing.
 */
#include "MIDI/NativeSounds/WaveDevice.h"

#include "Mac/MacMFC/WinApi/TimeFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace tv {
namespace {

// ALSA's "null" PCM takes everything at once, with or without a sound card.
class WaveDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { waveOutSetPcmName("null"); }
    // Set again after each test, so that neither "null" nor a name the test chose itself reaches
    // the tests that follow.
    void TearDown() override { waveOutSetPcmName(""); }

    static WAVEFORMATEX StereoFormat()
    {
        // The derived fields must agree: 2 channels x 2 bytes make a frame of 4, and 44100 x 4 =
        // 176400 bytes a second.
        return WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    }
};

// Records the length of every buffer that comes back played.
class RecordingWaveDevice : public CVstOutWaveDevice {
public:
    void OnDone(WAVEHDR* pHeader) override
    {
        {
            std::lock_guard guard(lock);
            lengths.push_back(pHeader->dwBufferLength);
        }
        // Called after the length is stored and with the lock released. A test that sees no buffer
        // in use can then rely on every length being in the list.
        CVstOutWaveDevice::OnDone(pHeader);
    }
    std::vector<DWORD> Lengths()
    {
        std::lock_guard guard(lock);
        return lengths;
    }
    std::mutex lock;
    std::vector<DWORD> lengths;
};

// Passed as the callback in place of the device's own handling: played buffers are not handed
// back, so they go on counting as in use.
void KeepBuffers(HWAVEOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}

TEST_F(WaveDeviceTest, FloatSamplesAreClampedAndScaledTo16Bits)
{
    const struct {
        float x;
        // Values beyond full scale stop at the 16-bit limits. For 0.5 the expected 16383 is half
        // of 32767, 16383.5, without its fraction.
        int nSample;
    } cases[] = {{1.0f, 32767}, {1.5f, 32767}, {-1.0f, -32768}, {-1.5f, -32768}, {0.0f, 0}, {0.5f, 16383}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(CVstOutWaveDevice::ToSample(c.x), c.nSample);
    }
}

TEST_F(WaveDeviceTest, OpensTenBuffersOfTwentyMillisecondsAndPlaysABlockInChunksOfOneBuffer)
{
    RecordingWaveDevice device;
    ASSERT_EQ(device.GetDeviceCount(), 1u);
    ASSERT_TRUE(device.Open(StereoFormat(), WAVE_MAPPER, nullptr, 0, CALLBACK_FUNCTION));
    EXPECT_EQ(device.GetBufferCount(), 10);
    std::vector<float> left(2000, 0.25f), right(2000, -0.25f);
    ASSERT_TRUE(device.WriteBlock(left.data(), right.data(), 2000));
    // Waits at most 200 x 5 ms = 1 s, so a buffer that never returns fails the next check instead
    // of hanging the test.
    for (int i = 0; i < 200 && device.GetBuffersInUse() > 0; ++i)
        Sleep(5);
    EXPECT_EQ(device.GetBuffersInUse(), 0);
    // 20 ms at 44100 Hz are 882 frames, so 2000 frames split into 882 + 882 + 236, at 4 bytes
    // each.
    EXPECT_EQ(device.Lengths(), (std::vector<DWORD>{882 * 4, 882 * 4, 236 * 4}));
    // A buffer used for a short chunk holds a whole one again.
    ASSERT_TRUE(device.WriteBlock(left.data(), right.data(), 2000));
    EXPECT_TRUE(device.Close());
    EXPECT_EQ(device.GetBufferCount(), 0);
}

TEST_F(WaveDeviceTest, ABlockIsRefusedWhileAllTenBuffersPlay)
{
    CVstOutWaveDevice device;
    ASSERT_TRUE(device.Open(StereoFormat(), WAVE_MAPPER, KeepBuffers, 0, CALLBACK_FUNCTION));
    // 882 frames fill one buffer exactly, so each of the ten writes takes one and the eleventh
    // finds none.
    std::vector<float> block(882, 0.5f);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(device.WriteBlock(block.data(), block.data(), 882)) << i;
    EXPECT_EQ(device.GetBuffersInUse(), 10);
    EXPECT_FALSE(device.WriteBlock(block.data(), block.data(), 882));
    EXPECT_TRUE(device.Close());
}

TEST_F(WaveDeviceTest, OnlyTheCallbackFunctionModeOpens)
{
    for (const DWORD dwMode : {CALLBACK_NULL, CALLBACK_WINDOW, CALLBACK_THREAD, CALLBACK_EVENT}) {
        SCOPED_TRACE(dwMode);
        CVstOutWaveDevice device;
        EXPECT_FALSE(device.Open(StereoFormat(), WAVE_MAPPER, nullptr, 0, dwMode));
        EXPECT_EQ(device.GetBufferCount(), 0);
    }
}

TEST_F(WaveDeviceTest, APcmThatDoesNotOpenOffersNoDevice)
{
    waveOutSetPcmName("tonvia-no-such-pcm");
    CVstOutWaveDevice device;
    EXPECT_EQ(device.GetDeviceCount(), 0u);
    EXPECT_FALSE(device.Open(StereoFormat(), WAVE_MAPPER, nullptr, 0, CALLBACK_FUNCTION));
}

TEST_F(WaveDeviceTest, ThePlaybackThreadSendsOpenDoneAndClose)
{
    // Static, because the lambda must capture nothing to convert to the plain function pointer
    // that waveOutOpen takes. They outlive the test, hence the clear.
    static std::vector<UINT> messages;
    static std::mutex lock;
    messages.clear();
    const auto record = [](HWAVEOUT, UINT uMsg, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
        std::lock_guard guard(lock);
        messages.push_back(uMsg);
    };
    WAVEFORMATEX format = StereoFormat();
    HWAVEOUT hwo = nullptr;
    ASSERT_EQ(waveOutOpen(&hwo, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(+record), 0, CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    std::vector<char> data(3528);
    WAVEHDR header{};
    header.lpData = data.data();
    header.dwBufferLength = 3528;
    // A header must be prepared before it is written; the refused write must also leave no message
    // behind, as the final list shows.
    EXPECT_EQ(waveOutWrite(hwo, &header, sizeof(header)), WAVERR_UNPREPARED);
    ASSERT_EQ(waveOutPrepareHeader(hwo, &header, sizeof(header)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(hwo, &header, sizeof(header)), MMSYSERR_NOERROR);
    const auto done = [] {
        std::lock_guard guard(lock);
        return std::find(messages.begin(), messages.end(), WOM_DONE) != messages.end();
    };
    // The header and its data belong to the output until WOM_DONE, so unprepare and close wait for
    // it.
    for (int i = 0; i < 200 && !done(); ++i)
        Sleep(5);
    EXPECT_EQ(waveOutUnprepareHeader(hwo, &header, sizeof(header)), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(hwo), MMSYSERR_NOERROR);
    EXPECT_EQ(messages, (std::vector<UINT>{WOM_OPEN, WOM_DONE, WOM_CLOSE}));
}

} // namespace
} // namespace tv
