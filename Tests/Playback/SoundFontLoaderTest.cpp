#include "BlockingSoundFont.h"
#include "SoundFontTestSupport.h"

#include "MIDI/NativeSounds/FluidSynthDevice.h"
#include "MIDI/NativeSounds/SoundFontLoader.h"

#include <QFile>
#include <QTemporaryDir>
#include <fluidsynth.h>
#include <gtest/gtest.h>

using namespace tv;
using namespace tv::playback_test;

// Slots A and D play into files of a folder of the test's own, each with
// the SoundFont list it is given.
class SoundFontLoading : public ::testing::Test {
protected:
    // A copy of the small SoundFont under a path no other test loads.
    std::string OwnSoundFont(const char* lpszName) const
    {
        const QString strPath = folder.filePath(lpszName);
        QFile::copy(QString::fromStdString(SoundFontSettings::SmallSoundFont()), strPath);
        return strPath.toStdString();
    }
    void SetSlot(int nSettings, int nList, const char* lpszFile, const std::string& list)
    {
        settings.Set(nSettings, "audio.driver:file;audio.file.type:raw;audio.file.name:"
                                    + folder.filePath(lpszFile).toStdString());
        settings.Set(nList, list);
    }

    SoundFontSettings settings;
    QTemporaryDir folder;
};

TEST_F(SoundFontLoading, EachFileIsReadFromDiskOnceWhicheverDevicesLoadItAndHowOften)
{
    const std::string soundFont = OwnSoundFont("own.sf2");
    SetSlot(8364, 8363, "a.raw", soundFont);
    SetSlot(8384, 8383, "d.raw", soundFont);
    CFluidSynthDevice slotA(0, 8364, 8363);
    CFluidSynthDevice slotD(3, 8384, 8383);
    ASSERT_TRUE(slotA.Open());
    ASSERT_TRUE(slotD.Open());
    // A rebuild, as Reset makes it, and a close and open.
    ASSERT_TRUE(slotA.Open());
    slotD.Close();
    ASSERT_TRUE(slotD.Open());
    ASSERT_TRUE(WaitForSoundFonts());

    EXPECT_EQ(CSoundFontLoader::Instance().GetReadCount(soundFont), 1);
    for (const CFluidSynthDevice* pDevice : {&slotA, &slotD}) {
        const auto loaded = pDevice->GetLoadedSoundFonts();
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].path, soundFont);
        EXPECT_FALSE(pDevice->IsLoadingSoundFonts());
    }
    EXPECT_EQ(CSoundFontLoader::Instance().GetReadCount(folder.filePath("never.sf2").toStdString()), 0);
}

TEST_F(SoundFontLoading, OpenReturnsWhileTheFileIsReadAndTheChannelSetUpWaitsForIt)
{
    BlockingSoundFont blocking;
    ASSERT_TRUE(blocking.IsMade());
    const std::string soundFont = OwnSoundFont("after.sf2");
    SetSlot(8364, 8363, "a.raw", blocking.Path() + ";" + soundFont);
    CFluidSynthDevice device(0, 8364, 8363);
    ASSERT_TRUE(device.Open());

    // The load waits in the loader's thread, and the device is open.
    EXPECT_TRUE(device.IsLoadingSoundFonts());
    EXPECT_TRUE(CSoundFontLoader::Instance().IsLoading());
    EXPECT_EQ(CSoundFontLoader::Instance().GetProgress().path, blocking.Path());
    // A program change waits for the SoundFonts; a note would come late.
    EXPECT_TRUE(device.SendToEngine(0x000028C0));
    EXPECT_TRUE(device.SendToEngine(0x00500AB0));
    EXPECT_FALSE(device.SendToEngine(0x007F3C90));

    blocking.Release();
    ASSERT_TRUE(WaitForSoundFonts());
    EXPECT_FALSE(device.IsLoadingSoundFonts());
    EXPECT_FALSE(CSoundFontLoader::Instance().IsLoading());
    EXPECT_TRUE(CSoundFontLoader::Instance().GetProgress().path.empty());
    ASSERT_EQ(device.GetLoadedSoundFonts().size(), 1u);
    EXPECT_EQ(device.GetLoadedSoundFonts()[0].path, soundFont);
    // The kept messages reached the synth once its SoundFont was in.
    int nSoundFont = -1;
    int nBank = -1;
    int nProgram = -1;
    ASSERT_EQ(fluid_synth_get_program(device.GetSynth(), 0, &nSoundFont, &nBank, &nProgram), FLUID_OK);
    EXPECT_EQ(nProgram, 40);
    EXPECT_EQ(nSoundFont, device.GetLoadedSoundFonts()[0].nId);
    int nPan = -1;
    ASSERT_EQ(fluid_synth_get_cc(device.GetSynth(), 0, 10, &nPan), FLUID_OK);
    EXPECT_EQ(nPan, 80);
    // From now on everything goes straight to the synth.
    EXPECT_TRUE(device.SendToEngine(0x007F3C90));
}

TEST_F(SoundFontLoading, ADeviceClosedWhileItsFileIsReadLetsGoAtOnceAndTheRestIsSkipped)
{
    BlockingSoundFont blocking;
    ASSERT_TRUE(blocking.IsMade());
    const std::string soundFont = OwnSoundFont("skipped.sf2");
    SetSlot(8364, 8363, "a.raw", blocking.Path() + ";" + soundFont);
    {
        CFluidSynthDevice device(0, 8364, 8363);
        ASSERT_TRUE(device.Open());
        EXPECT_TRUE(CSoundFontLoader::Instance().IsLoading());
        EXPECT_TRUE(device.Close());
        EXPECT_FALSE(device.IsLoadingSoundFonts());
    }
    // The loader's thread still waits on the file, but nobody waits for it.
    EXPECT_FALSE(CSoundFontLoader::Instance().IsLoading());
    EXPECT_TRUE(CSoundFontLoader::Instance().GetProgress().path.empty());
    blocking.Release();
    ASSERT_TRUE(WaitForSoundFonts());
    EXPECT_EQ(CSoundFontLoader::Instance().GetReadCount(soundFont), 0);
}
