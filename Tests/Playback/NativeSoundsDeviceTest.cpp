/*
 * Checks the native sounds devices, the table of five slots that owns them, and the procedures
 * that open, close and play them by MME result codes. A short message goes from a procedure to the
 * device's ShortMsg, which may turn it into several SendToEngine calls, and a recording device
 * stands at that end to keep the words and fail on demand. The table is shared by the whole
 * process, so tests that fill it use a fixture that empties it on both sides. One test opens real
 * SoundFont devices that play into a file, and the last one covers editor windows.
 */
#include "BlockingSoundFont.h"
#include "SoundFontTestSupport.h"

#include "MIDI/NativeSounds/FluidSynthDevice.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/NativeSounds/NativeSoundsPlayer.h"

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WaveOut.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/Wnd.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace tv;
using namespace tv::playback_test;

namespace {

// Records what reaches its engine; each answer can be made to fail.
class RecordingNativeDevice : public CNativeSoundsDevice {
public:
    using CNativeSoundsDevice::CNativeSoundsDevice;

    bool Open() override { return true; }
    bool Close() override
    {
        ++nCloseCalls;
        return bCloses;
    }
    bool Reset() override { return bResets; }
    // The false marks the volume as not available, which NativeSoundsGetVolume reports as
    // MMSYSERR_NOTSUPPORTED.
    Volume GetVolume() override { return {false, 0}; }
    bool SetVolume(uint32_t) override { return false; }
    bool SendToEngine(uint32_t dwWord) override
    {
        // The word is kept before the answer is worked out, so a failed send is recorded too and
        // the size is already its 1-based number. With nFailingSend at 1 just the first send
        // fails, and 0 never matches.
        sent.push_back(dwWord);
        return sent.size() != static_cast<size_t>(nFailingSend);
    }

    std::vector<uint32_t> sent;
    int nFailingSend = 0;   // the 1-based send that fails; 0 none
    bool bCloses = true;
    bool bResets = true;
    int nCloseCalls = 0;
};

// The table takes ownership; the returned pointer is valid only until the slot is closed, replaced
// or shut down.
RecordingNativeDevice* PutRecordingDevice(int nIndex)
{
    auto pDevice = std::make_unique<RecordingNativeDevice>(nIndex);
    RecordingNativeDevice* pRaw = pDevice.get();
    SetNativeSoundsDevice(std::move(pDevice));
    return pRaw;
}

} // namespace

// Every slot empty before and after.
class NativeSoundsTable : public ::testing::Test {
protected:
    NativeSoundsTable() { ShutdownNativeSoundsDevices(); }
    ~NativeSoundsTable() override { ShutdownNativeSoundsDevices(); }
};

TEST(NativeSoundsDevice, ANoteOnSendsItsVelocityAsExpressionFirstAndSoftVelocitiesAreScaled)
{
    // Bytes from the top are port, velocity, key and status. The expression is controller 0x0B on
    // the note's own channel and carries the velocity as played, while the note may get a lower
    // one. The scaled rows fit 7/9 cut to a whole number: 90 gives 70, 45 gives 35 and 1 gives 0,
    // and from 91 on the velocity passes unchanged.
    const struct {
        uint32_t dwWord;
        std::vector<uint32_t> sent;
    } CASES[] = {
        // Port 2, channel 3.
        {0x025A3C93, {0x025A0BB3, 0x02463C93}},   // 90 -> 70
        {0x022D3C93, {0x022D0BB3, 0x02233C93}},   // 45 -> 35
        {0x025B3C93, {0x025B0BB3, 0x025B3C93}},   // 91 stays
        {0x007F4090, {0x007F0BB0, 0x007F4090}},   // 127 stays
        {0x00014090, {0x00010BB0, 0x00004090}},   // 1 -> 0
        // A note-on of velocity 0 ends its note and nothing else.
        {0x02003C93, {0x02003C93}},
        {0x00404083, {0x00404083}},
        {0x00074BB1, {0x00074BB1}},
        {0x000005C2, {0x000005C2}},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.dwWord);
        RecordingNativeDevice device(4);
        EXPECT_TRUE(device.ShortMsg(c.dwWord));
        EXPECT_EQ(device.sent, c.sent);
    }
}

TEST(NativeSoundsDevice, ANoteOnIsDroppedWhenItsExpressionFailsAndAFailedSendIsReported)
{
    RecordingNativeDevice device(4);
    // With the expression refused, the note itself is not tried, so one word is recorded. In the
    // second device the expression gets through and the note fails, which leaves two words and the
    // same false result.
    device.nFailingSend = 1;
    EXPECT_FALSE(device.ShortMsg(0x00403C90));
    EXPECT_EQ(device.sent, (std::vector<uint32_t>{0x00400BB0}));
    RecordingNativeDevice second(4);
    second.nFailingSend = 2;
    EXPECT_FALSE(second.ShortMsg(0x00403C90));
    EXPECT_EQ(second.sent.size(), 2u);
}

TEST(NativeSoundsDevice, TheDefaultPortsAreTheFirstTwoSoundFontSlots)
{
    EXPECT_EQ(GetSoundFontDeviceNames(), (std::vector<CString>{CString("Soundfont A"), CString("Soundfont B")}));
    const char* LOG_NAMES[] = {"FluidSynth Device", "FluidSynth Device 2", "FluidSynth Device 3",
                               "FluidSynth Device 4", "VST Device", ""};
    // Runs one past the five slots: index 5 has an empty name, as has -1 below.
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(GetNativeSoundsLogName(i), LOG_NAMES[i]);
    EXPECT_STREQ(GetNativeSoundsLogName(-1), "");
}

TEST(NativeSoundsProcedures, CapabilitiesNameTheFiveSlotsAsSoftwareSynthesizers)
{
    EXPECT_EQ(NativeSoundsGetNumDevs(), 5u);
    const struct {
        UINT uIndex;
        const char* lpszName;
        DWORD dwSupport;
    } CASES[] = {{0, "Soundfont A", 5}, {1, "Soundfont B", 5}, {2, "Soundfont C", 5}, {3, "Soundfont D", 5},
                 {4, "VST", 0}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.uIndex);
        MIDIOUTCAPSA caps;
        // Fills the structure with a non-zero pattern, so a field the call leaves unwritten can't
        // pass for a zero. It also shows that the name is padded, since a plain string copy would
        // leave the pattern in its last byte.
        std::memset(&caps, 0xAB, sizeof caps);
        ASSERT_EQ(NativeSoundsGetDevCaps(c.uIndex, &caps, sizeof caps), MMSYSERR_NOERROR);
        EXPECT_STREQ(caps.szPname, c.lpszName);
        // NUL-padded to the end of the name field.
        EXPECT_EQ(caps.szPname[31], '\0');
        EXPECT_EQ(caps.wTechnology, 7);
        EXPECT_EQ(caps.wVoices, 0);
        EXPECT_EQ(caps.wNotes, 0);
        EXPECT_EQ(caps.wChannelMask, 0);
        EXPECT_EQ(caps.dwSupport, c.dwSupport);
    }
    MIDIOUTCAPSA caps{};
    // A mark that must survive the refused calls. Sizes 52 and 0 are both turned down, where
    // sizeof caps was accepted above.
    caps.wTechnology = 99;
    EXPECT_EQ(NativeSoundsGetDevCaps(0, &caps, 52), MMSYSERR_INVALPARAM);
    EXPECT_EQ(NativeSoundsGetDevCaps(0, &caps, 0), MMSYSERR_INVALPARAM);
    EXPECT_EQ(caps.wTechnology, 99);
    EXPECT_EQ(NativeSoundsGetDevCaps(0, nullptr, sizeof caps), MMSYSERR_INVALPARAM);
    EXPECT_EQ(NativeSoundsGetDevCaps(5, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
}

TEST_F(NativeSoundsTable, ProceduresAnswerTheirCodesForNoHandleAndForRefusingDevices)
{
    CNativeSoundsDevice* pOpened = nullptr;
    // A mark as well: a volume call that fails must leave the caller's variable at 7.
    DWORD dwVolume = 7;
    EXPECT_EQ(NativeSoundsOpen(&pOpened, 5, 0, 0, 0), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(NativeSoundsOpen(nullptr, 0, 0, 0, 0), MMSYSERR_INVALPARAM);
    // Without wave output the VST instrument does not open.
    waveOutSetPcmName("tonvia-no-such-pcm");
    testing::internal::CaptureStderr();
    EXPECT_EQ(NativeSoundsOpen(&pOpened, 4, 0, 0, 0), MIDIERR_NODEVICE);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), ::testing::HasSubstr("Engine initialization failed"));
    waveOutSetPcmName("");
    // A failed open must leave no trace, neither in the caller's pointer nor in a slot.
    EXPECT_EQ(pOpened, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(GetNativeSoundsDevice(i), nullptr);
    EXPECT_EQ(GetNativeSoundsDevice(5), nullptr);

    EXPECT_EQ(NativeSoundsClose(nullptr), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(NativeSoundsReset(nullptr), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(NativeSoundsGetVolume(nullptr, &dwVolume), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(NativeSoundsSetVolume(nullptr, 0), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(NativeSoundsShortMsg(nullptr, 0x90), MMSYSERR_INVALHANDLE);

    RecordingNativeDevice* pDevice = PutRecordingDevice(4);
    EXPECT_EQ(NativeSoundsGetVolume(pDevice, &dwVolume), MMSYSERR_NOTSUPPORTED);
    EXPECT_EQ(dwVolume, 7u);
    EXPECT_EQ(NativeSoundsSetVolume(pDevice, 0xFFFFFFFF), MMSYSERR_NOTSUPPORTED);
    // A note-off passes through as a single send, so send numbers match the calls here: the first
    // is refused and the second succeeds.
    pDevice->nFailingSend = 1;
    EXPECT_EQ(NativeSoundsShortMsg(pDevice, 0x00000080), MIDIERR_NOTREADY);
    EXPECT_EQ(NativeSoundsShortMsg(pDevice, 0x00000080), MMSYSERR_NOERROR);
    // A reset the device refuses is still answered with MMSYSERR_NOERROR, unlike a refused close
    // or message.
    pDevice->bResets = false;
    EXPECT_EQ(NativeSoundsReset(pDevice), MMSYSERR_NOERROR);
    // A refused close keeps the device in its slot, so pDevice stays usable and the close can be
    // tried again. Once a close succeeds the slot is empty and pDevice must not be used any more.
    pDevice->bCloses = false;
    EXPECT_EQ(NativeSoundsClose(pDevice), MIDIERR_STILLPLAYING);
    EXPECT_EQ(GetNativeSoundsDevice(4), pDevice);
    pDevice->bCloses = true;
    EXPECT_EQ(NativeSoundsClose(pDevice), MMSYSERR_NOERROR);
    EXPECT_EQ(GetNativeSoundsDevice(4), nullptr);
}

TEST_F(NativeSoundsTable, ShutdownClosesEveryDeviceAndEmptiesTheTable)
{
    RecordingNativeDevice* pFirst = PutRecordingDevice(0);
    PutRecordingDevice(3);
    EXPECT_EQ(GetNativeSoundsDevice(0), pFirst);
    // Putting a device into a held slot deletes the one there.
    RecordingNativeDevice* pSecond = PutRecordingDevice(0);
    EXPECT_EQ(GetNativeSoundsDevice(0), pSecond);
    // Slots 0 and 3 are filled with empty ones between them, so the shutdown has to pass over gaps
    // to reach the last device.
    ShutdownNativeSoundsDevices();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(GetNativeSoundsDevice(i), nullptr);
}

TEST_F(NativeSoundsTable, ASoundFontSlotOpensIntoItsSlotAndAFailedOpenLeavesTheSlotAsItWas)
{
    SoundFontSettings settings;
    QTemporaryDir folder;
    // FluidSynth's file driver writes the sound to a raw file, so the test needs no audio
    // hardware.
    settings.PlaySlotAIntoFile(folder.path() + "/a.raw");
    CNativeSoundsDevice* pFirst = nullptr;
    ASSERT_EQ(NativeSoundsOpen(&pFirst, 0, 0, 0, 0), MMSYSERR_NOERROR);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(GetNativeSoundsDevice(0), pFirst);
    EXPECT_EQ(pFirst->deviceIndex, 0);

    // A driver that does not exist: the device cannot open.
    settings.Set(8380, "audio.driver:no-such-driver");
    // The list names a real SoundFont, which leaves the driver as the reason for the failure.
    settings.Set(8379, SoundFontSettings::SmallSoundFont());
    CNativeSoundsDevice* pFailed = nullptr;
    EXPECT_EQ(NativeSoundsOpen(&pFailed, 1, 0, 0, 0), MIDIERR_NODEVICE);
    EXPECT_EQ(pFailed, nullptr);
    EXPECT_EQ(GetNativeSoundsDevice(1), nullptr);

    // Opening slot A again replaces its device.
    CNativeSoundsDevice* pSecond = nullptr;
    // Slot A still holds the first device here, and pFirst is dead once the new one takes its
    // place.
    ASSERT_EQ(NativeSoundsOpen(&pSecond, 0, 0, 0, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(GetNativeSoundsDevice(0), pSecond);
    // SoundFonts are read on another thread and a note is refused until they are in, so without
    // this wait the note-on below could fail.
    ASSERT_TRUE(WaitForSoundFonts());
    EXPECT_EQ(NativeSoundsShortMsg(pSecond, 0x00403C90), MMSYSERR_NOERROR);
    EXPECT_EQ(NativeSoundsReset(pSecond), MMSYSERR_NOERROR);
    DWORD dwVolume = 0;
    EXPECT_EQ(NativeSoundsGetVolume(pSecond, &dwVolume), MMSYSERR_NOTSUPPORTED);
    EXPECT_EQ(NativeSoundsClose(pSecond), MMSYSERR_NOERROR);
    EXPECT_EQ(GetNativeSoundsDevice(0), nullptr);
}

namespace {

// An editor window over a top-level widget of its own.
class NativeEditorWindow : public CWnd {
public:
    NativeEditorWindow() : m_pWidget(new QWidget)
    {
        // The size doubles as the mark by which the test finds this widget among the application's
        // top-level ones.
        m_pWidget->resize(200, 100);
        Attach(m_pWidget);
    }
    // Qt deletes the widget later, from its event loop, so it can outlive this window object for a
    // while.
    ~NativeEditorWindow() override { m_pWidget->deleteLater(); }

private:
    QWidget* m_pWidget;
};

// Key 1 has an editor with a widget, key 2 one without, others none.
class EditorNativeDevice : public RecordingNativeDevice {
public:
    using RecordingNativeDevice::RecordingNativeDevice;

    std::unique_ptr<CWnd> CreateEditorWindow(uint32_t nKey) override
    {
        // Counts each request, even one that yields no usable window.
        ++nMade;
        if (nKey == 1)
            return std::make_unique<NativeEditorWindow>();
        return nKey == 2 ? std::make_unique<CWnd>() : nullptr;
    }

    int nMade = 0;
};

} // namespace

TEST(NativeSoundsDevice, AnEditorShowsAtTheScreensRightEdgeAndIsMadeOnce)
{
    EditorNativeDevice device(4);
    ASSERT_TRUE(device.ShowEditor(1, 50));
    EXPECT_TRUE(device.IsEditorVisible(1));
    QWidget* pShown = nullptr;
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (pWidget->isVisible() && pWidget->size() == QSize(200, 100))
            pShown = pWidget;
    }
    ASSERT_NE(pShown, nullptr);
    // The window is placed by its right side: on a work area ending at 1920, a width of 200 would
    // put x at 1720. The second argument of ShowEditor is the top.
    EXPECT_EQ(pShown->x() + pShown->width(), GetWorkArea().right);
    EXPECT_EQ(pShown->y(), 50);
    EXPECT_TRUE(device.HideEditor(1));
    EXPECT_FALSE(device.IsEditorVisible(1));
    // Hiding kept the window, so showing it again must not ask for a new one and the count stays
    // at 1.
    ASSERT_TRUE(device.ShowEditor(1));
    EXPECT_EQ(device.nMade, 1);
    // Without a widget, or without a window, nothing is kept.
    EXPECT_FALSE(device.ShowEditor(2));
    EXPECT_FALSE(device.ShowEditor(3));
    EXPECT_FALSE(device.HideEditor(2));
    EXPECT_FALSE(device.IsEditorVisible(3));
    // Closing drops the kept windows, so hiding key 1 now fails where it succeeded before.
    device.CloseEditors();
    EXPECT_FALSE(device.IsEditorVisible(1));
    EXPECT_FALSE(device.HideEditor(1));
}
