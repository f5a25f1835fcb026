/*
 * Renders small generated MIDI files to raw audio and measures the sound that comes out.
 * SmfBuilder saves a score, CopyingMidiWriter provides it where a document would be written, and
 * CFluidSynthFileWriter takes it through Prepare, then Run. The settings and the table of devices
 * are shared state, so the fixtures put them in place before a test and the device tests clear
 * them again afterwards. Other tests drive CFluidSynthMidiRenderer block by block, or go through
 * ExportDocumentAudio from the outside.
 */
#include "SoundFontTestSupport.h"
#include "../ScopedEnv.h"

#include "MIDI/NativeSounds/AudioExport.h"
#include "MIDI/NativeSounds/FluidSynthDevice.h"
#include "MIDI/NativeSounds/FluidSynthFileWriter.h"
#include "MIDI/NativeSounds/FluidSynthMidiRenderer.h"

#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/ProgressInterface.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace tv;
using namespace tv::playback_test;

namespace {

// Note positions and file lengths are given in ticks, so SECOND / 2 is half a second of music.
constexpr int SECOND = SmfBuilder::TICKS_PER_SECOND;

// The export's task result: true when the render was not cancelled.
bool RunWriter(CFluidSynthFileWriter& writer)
{
    CProgressInterface progress{CProgressInterface::Task()};
    writer.Run(&progress);
    return !progress.IsCancelled();
}

} // namespace

class FluidSynthFileWriterTest : public ::testing::Test {
protected:
    // The writers below are given 8364 and 8363: the first holds the synthesizer's settings
    // string, the second the sound font. Only the sound font is set here, and a test that needs
    // another gain sets 8364 itself.
    FluidSynthFileWriterTest() { settings.Set(8363, SoundFontSettings::SmallSoundFont()); }

    QString Path(const char* lpszName) const { return folder.path() + "/" + lpszName; }

    // Renders the MIDI file through slot A's settings into out.raw.
    bool Render(const QString& strMidi, const QString& strOutput)
    {
        // Must be in place before Prepare, which fails when there is no document writer. The
        // document itself can then be null.
        CopyingMidiWriter midiWriter(strMidi);
        CFluidSynthFileWriter writer(8364, 8363, CString(strOutput));
        // A failed Prepare ends the render here, so Run is not reached without a MIDI file.
        return writer.Prepare(nullptr) && RunWriter(writer);
    }

    SoundFontSettings settings;
    QTemporaryDir folder;
};

TEST_F(FluidSynthFileWriterTest, ARenderHoldsEachNoteAtItsOnsetAndSilenceAfterTheLastRelease)
{
    // Three notes of half a second, a second apart, then 1.5 s of rest.
    SmfBuilder smf;
    smf.Note(0, SECOND / 2, 60).Note(SECOND, SECOND * 3 / 2, 64).Note(2 * SECOND, 2 * SECOND + SECOND / 2, 67);
    ASSERT_TRUE(smf.Save(Path("three.mid"), 4 * SECOND));
    ASSERT_TRUE(Render(Path("three.mid"), Path("three.raw")));
    const RawAudio audio(Path("three.raw"));
    // Stereo 16-bit frames for the file's four seconds and the two that
    // FluidSynth's player gives the last voices to fade, to a block or so.
    EXPECT_EQ(audio.ByteCount() % 4, 0);
    EXPECT_NEAR(audio.Seconds(), 4.0 + 2.0, 0.05);
    // The key is the label of sox's stat output and must keep its run of spaces to be found.
    EXPECT_GT(SoxStat(Path("three.raw"), "RMS     amplitude"), 0.01);
    for (double dOnset : {0.0, 1.0, 2.0}) {
        SCOPED_TRACE(dOnset);
        // The window starts 20 ms after the onset and ends at 300 ms, well inside the half-second
        // note: for the second note it is 1.02 to 1.3 s.
        EXPECT_GT(audio.Rms(dOnset + 0.02, dOnset + 0.3), 500);
    }
    // The last note is released at 2.5 s, so its release has 1.1 s to die away before the window
    // opens.
    EXPECT_LT(audio.Rms(3.6, 6.0), 20);
}

TEST_F(FluidSynthFileWriterTest, ASilentScoreRendersSilence)
{
    SmfBuilder smf;
    // A score without notes still has a length, the one passed to Save, so the render has two
    // seconds to fill.
    ASSERT_TRUE(smf.Save(Path("rest.mid"), 2 * SECOND));
    ASSERT_TRUE(Render(Path("rest.mid"), Path("rest.raw")));
    EXPECT_NEAR(RawAudio(Path("rest.raw")).Seconds(), 2.0 + 2.0, 0.05);
    // Compared with exactly zero: a single sample above it fails the test.
    EXPECT_EQ(SoxStat(Path("rest.raw"), "Maximum amplitude"), 0.0);
}

TEST_F(FluidSynthFileWriterTest, ACancelStopsTheRenderWithinAProgressPeriod)
{
    // Ten minutes of music would take seconds to render.
    SmfBuilder smf;
    // One half-second note each second on keys 60 to 71, the last from 599 to 599.5 s.
    for (int i = 0; i < 600; ++i)
        smf.Note(i * SECOND, i * SECOND + SECOND / 2, 60 + i % 12);
    ASSERT_TRUE(smf.Save(Path("long.mid"), 600 * SECOND));
    CopyingMidiWriter midiWriter(Path("long.mid"));
    CFluidSynthFileWriter writer(8364, 8363, CString(Path("long.raw")));
    ASSERT_TRUE(writer.Prepare(nullptr));
    CProgressInterface progress{CProgressInterface::Task()};
    // Run blocks until the render ends, so it gets a thread of its own while this one cancels.
    // Writer and progress are captured by reference; both are declared before the future, whose
    // destructor waits for the task, so they outlive the thread.
    auto running = std::async(std::launch::async, [&] { writer.Run(&progress); });
    // Gives the render time to get past the one second of audio that is required below.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Taken before Cancel, so the measured time covers the call as well as the wait for Run to
    // return.
    const auto cancelled = std::chrono::steady_clock::now();
    progress.Cancel();
    running.wait();
    const auto stopped = std::chrono::steady_clock::now();
    // One progress period and a block, with room for a loaded machine.
    EXPECT_LT(stopped - cancelled, std::chrono::milliseconds(400));
    const double dSeconds = RawAudio(Path("long.raw")).Seconds();
    // The lower bound shows that the render was under way when it was cancelled, the upper one
    // that it did not run to its end, which would give about 602 s.
    EXPECT_GT(dSeconds, 1.0);
    EXPECT_LT(dSeconds, 590.0);
}

TEST_F(FluidSynthFileWriterTest, PrepareNamesATemporaryMidiFileThatGoesWithTheWriter)
{
    SmfBuilder smf;
    ASSERT_TRUE(smf.Save(Path("one.mid"), SECOND));
    // Declared outside the block so that the path can still be checked once the writer is gone.
    QString strMidi;
    {
        CopyingMidiWriter midiWriter(Path("one.mid"));
        CFluidSynthFileWriter writer(8364, 8363, CString(Path("one.raw")));
        ASSERT_TRUE(writer.Prepare(nullptr));
        strMidi = writer.GetMidiPath().ToQString();
        // One path in the list means that Prepare wrote the document once, and to the very file
        // that GetMidiPath names.
        ASSERT_EQ(midiWriter.writtenPaths, std::vector<QString>{strMidi});
        EXPECT_TRUE(strMidi.endsWith(".mid"));
        EXPECT_TRUE(QFileInfo(strMidi).fileName().startsWith("mid"));
        EXPECT_TRUE(QFile::exists(strMidi));
        // Finish is called without a Run. The test does not tell whether the file goes here or
        // with the destructor, only that it is gone after both.
        EXPECT_TRUE(writer.Finish(nullptr));
    }
    EXPECT_FALSE(QFile::exists(strMidi));
}

// The temporary folder's length decides: a name that leaves no room for
// ".mid" within 260 characters is used as it is, and a folder too long for
// any name gives none.
TEST_F(FluidSynthFileWriterTest, ATemporaryNameTooLongForItsExtensionIsUsedWithoutIt)
{
    SmfBuilder smf;
    ASSERT_TRUE(smf.Save(Path("t.mid"), SECOND));
    // "<folder>/Tonvia 64/mid<n>_<m>": the folder is grown a character at a
    // time from where the name nears the limit.
    const QString strRoot = folder.path() + "/";
    // The sample tail is 26 characters long. The real numbers may have other lengths, so this only
    // places the start of the search.
    const int nNameRoom = static_cast<int>(std::string("/Tonvia 64/mid1_1234567890").size());
    bool bWithExtension = false;
    bool bWithout = false;
    bool bNone = false;
    // Runs from 259 - 26 - 12 = 221 to 261. With a 26-character tail a folder of 228 still leaves
    // room for the extension (228 + 26 + 5 = 259), while 229 gives 260 and the bare name.
    for (int nLength = 259 - nNameRoom - 12; nLength < 262; ++nLength) {
        SCOPED_TRACE(nLength);
        QString strFolder = strRoot;
        // A slash at every hundredth position keeps each folder name below 100 characters, as file
        // systems limit a single name too. Within the lengths tried none ends in a slash, which
        // the prefix check below relies on.
        while (strFolder.size() < nLength)
            strFolder += strFolder.size() % 100 == 99 ? QChar('/') : QChar('d');
        // Qt takes the temporary folder only when it exists.
        ASSERT_TRUE(QDir().mkpath(strFolder));
        // Declared before the writer, so the variable still points to this folder when the writer
        // is destroyed at the end of the pass.
        ScopedEnv tmp("TMPDIR", strFolder.toUtf8().constData());
        CopyingMidiWriter midiWriter(Path("t.mid"));
        CFluidSynthFileWriter writer(8364, 8363, CString(Path("t.raw")));
        if (!writer.Prepare(nullptr)) {
            // The name is decided before anything is written: without one the document writer is
            // not called at all.
            EXPECT_TRUE(midiWriter.writtenPaths.empty());
            bNone = true;
            continue;
        }
        const QString strPath = writer.GetMidiPath().ToQString();
        ASSERT_TRUE(strPath.startsWith(strFolder + "/Tonvia 64/mid"));
        if (strPath.endsWith(".mid")) {
            // The path holds ".mid" already, so its 4 characters come off before 5 are added, for
            // the extension and one more. Both branches thus test the same sum, length without
            // extension + 5, against 260, in UTF-8 bytes.
            EXPECT_LT(strPath.toUtf8().size() - 4 + 5, 260);
            bWithExtension = true;
        } else {
            EXPECT_GE(strPath.toUtf8().size() + 5, 260);
            bWithout = true;
        }
        EXPECT_TRUE(QFile::exists(strPath));
    }
    // Each outcome must have been met at least once, or the sweep missed one of the two limits and
    // the checks in the loop proved less than they seem to.
    EXPECT_TRUE(bWithExtension);
    EXPECT_TRUE(bWithout);
    EXPECT_TRUE(bNone);
}

TEST_F(FluidSynthFileWriterTest, AFailedWriteAndAnEarlierPrepareLeaveNoTemporaryFile)
{
    std::vector<QString> paths;
    bool bSucceeds = false;
    // The file is written first and the result decided afterwards, so a failing call leaves a real
    // file behind for Prepare to remove. bSucceeds is captured by reference, and changing it below
    // changes what the next call answers.
    SetTemporaryMidiWriter([&](CDocument*, const CString& strPath) {
        paths.push_back(strPath.ToQString());
        QFile file(strPath.ToQString());
        return file.open(QIODevice::WriteOnly) && file.write("MThd", 4) == 4 && bSucceeds;
    });
    CFluidSynthFileWriter writer(8364, 8363, CString(Path("x.raw")));
    EXPECT_FALSE(writer.Prepare(nullptr));
    bSucceeds = true;
    EXPECT_TRUE(writer.Prepare(nullptr));
    // Preparing again writes a second file, and the first must not stay behind.
    EXPECT_TRUE(writer.Prepare(nullptr));
    // The function holds references to locals of this test, so it has to be taken out before they
    // go.
    SetTemporaryMidiWriter(nullptr);
    ASSERT_EQ(paths.size(), 3u);
    // In the order of the calls: the file of the failed write, the one replaced by the later
    // Prepare, and the one in use.
    EXPECT_FALSE(QFile::exists(paths[0]));
    EXPECT_FALSE(QFile::exists(paths[1]));
    EXPECT_TRUE(QFile::exists(paths[2]));
    EXPECT_EQ(writer.GetMidiPath().ToQString(), paths[2]);
}

TEST_F(FluidSynthFileWriterTest, WithoutADocumentWriterOrPrepareNothingIsRendered)
{
    // No document writer is set here, so this relies on other tests having removed theirs.
    CFluidSynthFileWriter refused(8364, 8363, CString(Path("refused.raw")));
    EXPECT_FALSE(refused.Prepare(nullptr));
    EXPECT_TRUE(refused.GetMidiPath().IsEmpty());
    CFluidSynthFileWriter unprepared(8364, 8363, CString(Path("unprepared.raw")));
    // True only says that the progress was not cancelled. Run returns without rendering, and the
    // missing output file is what shows it.
    EXPECT_TRUE(RunWriter(unprepared));
    EXPECT_FALSE(QFile::exists(Path("unprepared.raw")));
}

TEST_F(FluidSynthFileWriterTest, StoredSettingsApplyUnknownOnesArePassedOverAndAnEmptyListUsesFluidR3)
{
    SmfBuilder smf;
    smf.Note(0, SECOND / 2, 69);
    ASSERT_TRUE(smf.Save(Path("a.mid"), SECOND));
    // The unknown name comes first, so the gain behind it takes effect only if reading goes on
    // after it.
    settings.Set(8364, "no.such.setting:1;synth.gain:0.1");
    // Replaces the small sound font of the fixture with an empty list, so the sound has to come
    // from the default one.
    settings.Set(8363, "");
    ASSERT_TRUE(Render(Path("a.mid"), Path("quiet.raw")));
    settings.Set(8364, "synth.gain:0.8");
    ASSERT_TRUE(Render(Path("a.mid"), Path("loud.raw")));
    const double dQuiet = RawAudio(Path("quiet.raw")).Rms(0.0, 0.5);
    const double dLoud = RawAudio(Path("loud.raw")).Rms(0.0, 0.5);
    EXPECT_GT(dQuiet, 50);
    // The gains differ by a factor of 8; asking for 4 leaves a wide margin.
    EXPECT_GT(dLoud, 4 * dQuiet);
}

TEST(FluidSynthMidiRenderer, StartingWhilePlayingAnswersFalseAndChangesNothing)
{
    QTemporaryDir folder;
    SmfBuilder smf;
    smf.Note(0, SECOND, 60);
    ASSERT_TRUE(smf.Save(folder.path() + "/r.mid", 2 * SECOND));
    CFluidSynthMidiRenderer renderer((folder.path() + "/r.mid").toStdString(), SoundFontSettings::SmallSoundFont());
    // The type codes are 0 for a floating-point setting, 1 for an integer and 2 for a string.
    EXPECT_EQ(renderer.GetSettingType("synth.gain"), 0);
    EXPECT_EQ(renderer.GetSettingType("synth.polyphony"), 1);
    EXPECT_EQ(renderer.GetSettingType("audio.driver"), 2);
    // The gain is a floating-point setting, so the integer setter refuses it even though 1 would
    // be a valid gain.
    EXPECT_FALSE(renderer.SetInt("synth.gain", 1));
    EXPECT_TRUE(renderer.SetNumber("synth.gain", 0.5));
    ASSERT_TRUE(renderer.Start((folder.path() + "/first.raw").toStdString(), "raw"));
    EXPECT_TRUE(renderer.IsPlaying());
    EXPECT_GT(renderer.GetPeriodSize(), 0);
    EXPECT_FALSE(renderer.Start((folder.path() + "/second.raw").toStdString(), "raw"));
    // The refusal has to come before the output is opened, or an empty file would be left.
    EXPECT_FALSE(QFile::exists(folder.path() + "/second.raw"));
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(renderer.RenderBlock());
    // The second value is the score's whole length in ticks, as given to Save, read while blocks
    // are still being rendered.
    EXPECT_EQ(renderer.GetPosition().second, 2 * SECOND);
    renderer.Stop();
    renderer.Finish();
    EXPECT_FALSE(renderer.IsPlaying());
}

// Each built-in name loads, and a held A4 through it is within 3 % of
// 440 Hz.
TEST(BuiltInSoundFonts, EachNameLoadsAndPlaysA4InTune)
{
    QTemporaryDir folder;
    SmfBuilder smf;
    smf.Note(0, 2 * SECOND, 69);
    ASSERT_TRUE(smf.Save(folder.path() + "/a4.mid", 2 * SECOND));
    for (const char* lpszName : CFluidSynthSoundfontsManager::BUILT_IN_NAMES) {
        SCOPED_TRACE(lpszName);
        const std::string path = CFluidSynthSoundfontsManager::ResolveBuiltIn(lpszName);
        const QString strOutput = folder.path() + "/" + lpszName + ".raw";
        CFluidSynthMidiRenderer renderer((folder.path() + "/a4.mid").toStdString(), path);
        ASSERT_TRUE(renderer.Start(strOutput.toStdString(), "raw"));
        // Ends when the player has finished or a block fails. A failure is not reported here; it
        // shows in the measurements below if it cuts the note short.
        while (renderer.IsPlaying() && renderer.RenderBlock()) {
        }
        renderer.Stop();
        renderer.Finish();
        const RawAudio audio(strOutput);
        EXPECT_GT(audio.Rms(0.2, 1.0), 50);
        // Allows 13.2 Hz either way, 426.8 to 453.2 Hz. The window lies inside the two-second
        // note, clear of attack and release.
        EXPECT_NEAR(audio.Frequency(0.3, 0.8), 440.0, 440.0 * 0.03);
    }
}

// Audio export takes the first device of the table, else slot A's settings.
class AudioExportTest : public FluidSynthFileWriterTest {
protected:
    AudioExportTest()
    {
        // The exports below start without a progress object from the test, so the dialog is turned
        // off through this global flag and turned on again in the destructor.
        CProgressInterface::s_bNoProgressDialog = true;
        // Empties the table of devices that an earlier test may have filled.
        ShutdownNativeSoundsDevices();
        SmfBuilder smf;
        smf.Note(0, SECOND / 2, 69);
        smf.Save(Path("export.mid"), SECOND);
    }
    ~AudioExportTest() override
    {
        // Runs before the base class's members are destroyed, so a device is closed while its
        // settings and the folder it plays into still exist.
        ShutdownNativeSoundsDevices();
        CProgressInterface::s_bNoProgressDialog = false;
    }
};

TEST_F(AudioExportTest, WithoutADeviceSlotAsSettingsRenderTheDocument)
{
    CopyingMidiWriter midiWriter(Path("export.mid"));
    ASSERT_TRUE(ExportDocumentAudio(nullptr, CString(Path("a.raw"))));
    EXPECT_GT(RawAudio(Path("a.raw")).Rms(0.0, 0.5), 50);
    // at() throws when nothing was written, so that case fails the test instead of reading past
    // the end.
    EXPECT_FALSE(QFile::exists(midiWriter.writtenPaths.at(0)));
}

TEST_F(AudioExportTest, TheFirstDeviceRendersThroughItsOwnSettingsAndReleasesItsWriter)
{
    // Slot C plays into a file of its own and renders at no gain.
    settings.Set(8382, "audio.driver:file;audio.file.name:" + Path("slot-c-live.raw").toStdString()
                           + ";audio.file.type:raw;synth.gain:0");
    settings.Set(8381, SoundFontSettings::SmallSoundFont());
    auto pDevice = std::make_unique<CFluidSynthDevice>(2, 8382, 8381);
    ASSERT_TRUE(pDevice->Open());
    // The table takes ownership in the next line. The plain pointer stays valid until the
    // destructor shuts the devices down.
    CFluidSynthDevice* pSlotC = pDevice.get();
    SetNativeSoundsDevice(std::move(pDevice));
    CopyingMidiWriter midiWriter(Path("export.mid"));
    ASSERT_TRUE(ExportDocumentAudio(nullptr, CString(Path("c.raw"))));
    // Checked along with the level, since an empty file would pass as silent too.
    EXPECT_GT(RawAudio(Path("c.raw")).Seconds(), 0.9);
    // Silence is the proof that slot C rendered: slot A's settings give the same score a level
    // above 50.
    EXPECT_LT(RawAudio(Path("c.raw")).Rms(0.0, 0.5), 5);
    // The export lends the device a file writer, which must be gone afterwards, on success and on
    // failure alike.
    EXPECT_EQ(pSlotC->GetFileWriter(), nullptr);
    // A document that cannot be written fails the export.
    SetTemporaryMidiWriter(nullptr);
    EXPECT_FALSE(ExportDocumentAudio(nullptr, CString(Path("none.raw"))));
    EXPECT_FALSE(QFile::exists(Path("none.raw")));
    EXPECT_EQ(pSlotC->GetFileWriter(), nullptr);
}
