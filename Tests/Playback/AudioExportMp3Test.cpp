#include "AudioToolsTestSupport.h"
#include "SoundFontTestSupport.h"
#include "StandInWaveSource.h"
#include "../ScopedEnv.h"

#include "MIDI/NativeSounds/AudioExport.h"
#include "MIDI/NativeSounds/MP3Encoder.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/NativeSounds/WaveFileWriter.h"

#include "Mac/MacMFC/ProgressInterface.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tv;
using namespace tv::audio_test;
using namespace tv::playback_test;

namespace {

constexpr int QUARTER = 480;

// Quarters and chords at 120 beats per minute, from the fifth beat at 90;
// the onsets in seconds that their ticks and tempi give.
struct TempoChangeScore {
    SmfBuilder smf;
    std::vector<double> onsets;

    TempoChangeScore()
    {
        const std::vector<std::vector<int>> beats = {{60},         {64}, {60, 64, 67}, {72},
                                                     {57, 60, 64}, {64}, {62, 65, 69}, {72}};
        smf.Tempo(4 * QUARTER, 666667);
        for (size_t i = 0; i < beats.size(); ++i) {
            const int nTick = static_cast<int>(i) * QUARTER;
            for (const int nKey : beats[i])
                smf.Note(nTick, nTick + QUARTER * 3 / 4, nKey);
            onsets.push_back(i < 4 ? 0.5 * static_cast<double>(i) : 2.0 + 0.666667 * static_cast<double>(i - 4));
        }
    }
    int EndTick() const { return 9 * QUARTER; }
};

// Stands in for the VST device in slot 4: its file export runs the writer
// the test makes for the path.
class TestVstDevice : public CNativeSoundsDevice {
public:
    using WriterFactory = std::function<std::unique_ptr<CAudioFileWriter>(const CString& strPath)>;

    explicit TestVstDevice(WriterFactory factory)
        : CNativeSoundsDevice(NATIVE_SOUNDS_VST_SLOT), m_factory(std::move(factory))
    {
    }
    bool Open() override { return true; }
    bool Close() override { return true; }
    bool Reset() override { return true; }
    Volume GetVolume() override { return {false, 0}; }
    bool SetVolume(uint32_t) override { return false; }
    bool SendToEngine(uint32_t) override { return true; }
    void StartFileExport(const CString& strPath) override { m_pWriter = m_factory(strPath); }
    void StopFileExport() override { m_pWriter.reset(); }
    CAudioFileWriter* GetFileWriter() override { return m_pWriter.get(); }

private:
    WriterFactory m_factory;
    std::unique_ptr<CAudioFileWriter> m_pWriter;
};

// A recording that gives a file made before: copies it to the path.
class CopyingAudioWriter : public CAudioFileWriter {
public:
    CopyingAudioWriter(QString strSource, const CString& strPath)
        : m_strSource(std::move(strSource)), m_strPath(strPath.ToQString())
    {
    }
    void Run(CProgressInterface*) override { QFile::copy(m_strSource, m_strPath); }

private:
    QString m_strSource;
    QString m_strPath;
};

} // namespace

class AudioExportMp3Test : public ::testing::Test {
protected:
    AudioExportMp3Test()
    {
        CProgressInterface::s_bNoProgressDialog = true;
        ShutdownNativeSoundsDevices();
        settings.Set(8363, SoundFontSettings::SmallSoundFont());
        settings.DeclareMp3Choices(2, 0, 1);
    }
    ~AudioExportMp3Test() override
    {
        ShutdownNativeSoundsDevices();
        CProgressInterface::s_bNoProgressDialog = false;
    }

    QString Path(const char* lpszName) const { return folder.path() + "/" + lpszName; }
    // What the export left in the temporary folder.
    QStringList TemporaryFiles() const { return QDir(temporary.path()).entryList(QDir::Files, QDir::Name); }
    // The device in slot 4 gives a copy of the file.
    void RecordAs(const QString& strSource)
    {
        SetNativeSoundsDevice(std::make_unique<TestVstDevice>(
            [strSource](const CString& strPath) { return std::make_unique<CopyingAudioWriter>(strSource, strPath); }));
    }
    QString Sox(const char* lpszName, const QStringList& format)
    {
        const QStringList tone = {Path(lpszName), "synth", "1", "sine", "440", "vol", "0.5"};
        const ToolRun run = RunTool(TV_SOX, QStringList{"-n", "-r", "44100", "-b", "16"} + format + tone);
        EXPECT_TRUE(run.bOk) << run.err.toStdString();
        return Path(lpszName);
    }

    SoundFontSettings settings;
    QTemporaryDir folder;
    QTemporaryDir temporary;
    ScopedEnv temporaryFolder{"TMPDIR", temporary.path().toUtf8().constData()};
};

// The render holds one onset per note onset of the score where its ticks
// and tempi put it, and the MP3 keeps them; nothing temporary is left.
TEST_F(AudioExportMp3Test, TheMp3PlaysEveryOnsetOfTheScoreWhereItsTempoPutsIt)
{
    TempoChangeScore score;
    ASSERT_TRUE(score.smf.Save(Path("score.mid"), score.EndTick()));
    CopyingMidiWriter midiWriter(Path("score.mid"));

    const std::optional<tagRenderedAudio> rendered = ExportDocumentAudio(nullptr, CString(Path("score.raw")));
    ASSERT_TRUE(rendered);
    EXPECT_EQ(rendered->layout.nDataStart, 0);
    EXPECT_TRUE(rendered->bLittleEndian);
    QFile raw(Path("score.raw"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray rawBytes = raw.readAll();
    std::vector<int16_t> rawSamples(static_cast<size_t>(rawBytes.size()) / 2);
    std::memcpy(rawSamples.data(), rawBytes.constData(), rawSamples.size() * 2);
    ExpectOnsets(FindOnsets(rawSamples), score.onsets, 0.010);

    ASSERT_TRUE(ExportDocumentMp3(nullptr, CString(Path("score.mp3"))));
    EXPECT_EQ(DecodeErrors(Path("score.mp3")), QByteArray());
    EXPECT_EQ(ProbeAudio(Path("score.mp3")).value("bit_rate"), "192000");
    const DecodedAudio decoded = DecodeAudio(Path("score.mp3"));
    ExpectOnsets(FindOnsets(decoded.samples), score.onsets, 0.020);
    EXPECT_EQ(TemporaryFiles(), QStringList());
}

// The VST device's recording is read by its header: a WAVE from the
// recorded playback, an AIFF big-endian from its sample offset, a mono
// file on both channels, an unknown file from its start.
TEST_F(AudioExportMp3Test, TheVstDevicesFileIsEncodedByItsHeader)
{
    StandInWaveSource source(50, 0.5);
    source.SetEnds(source.EndTick(), 0);
    SetNativeSoundsDevice(std::make_unique<TestVstDevice>([&source](const CString& strPath) {
        auto pWriter = std::make_unique<CWaveFileWriter>(strPath);
        source.Install(*pWriter);
        return pWriter;
    }));
    ASSERT_TRUE(ExportDocumentMp3(nullptr, CString(Path("played.mp3"))));
    const DecodedAudio played = DecodeAudio(Path("played.mp3"));
    // One second played, then the writer's 0.52 s of silence.
    EXPECT_NEAR(played.Seconds(), 1.52, 0.03);
    const double dToneRms = played.Rms(0, 0.2, 0.8);
    EXPECT_NEAR(dToneRms, 0.5 * 32767 / std::sqrt(2.0), 800);
    EXPECT_LT(played.Rms(0, 1.1, 1.5), 30);
    EXPECT_EQ(TemporaryFiles(), QStringList());

    struct Case {
        QString strSource;
        double dSeconds;
    };
    const Case cases[] = {
        {Sox("tone.aiff", {"-c", "2"}), 1.0},
        {Sox("mono.wav", {"-c", "1"}), 1.0},
        {Sox("tone.raw", {"-c", "2", "-e", "signed", "-t", "raw"}), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strSource.toStdString());
        RecordAs(c.strSource);
        ASSERT_TRUE(ExportDocumentMp3(nullptr, CString(Path("recorded.mp3"))));
        const DecodedAudio decoded = DecodeAudio(Path("recorded.mp3"));
        EXPECT_NEAR(decoded.Seconds(), c.dSeconds, 0.03);
        EXPECT_NEAR(decoded.Rms(0, 0.2, 0.8), dToneRms, dToneRms * 0.03);
        EXPECT_NEAR(decoded.Rms(1, 0.2, 0.8), dToneRms, dToneRms * 0.03);
    }
    EXPECT_EQ(TemporaryFiles(), QStringList());
}

// A render that fails, a recording in 24 bits and a target that cannot be
// written fail the export, leaving neither an MP3 nor a temporary file.
TEST_F(AudioExportMp3Test, AFailedExportLeavesNoFile)
{
    EXPECT_FALSE(ExportDocumentMp3(nullptr, CString(Path("unrendered.mp3"))));
    EXPECT_FALSE(QFile::exists(Path("unrendered.mp3")));

    // A PCM header that says 24 bits.
    QFile deep(Sox("deep.wav", {"-c", "2"}));
    ASSERT_TRUE(deep.open(QIODevice::ReadWrite));
    QByteArray header = deep.read(CWaveFileWriter::HEADER_BYTES);
    ASSERT_EQ(header.mid(36, 4), QByteArray("data"));
    header[32] = 6;
    header[34] = 24;
    deep.seek(0);
    deep.write(header);
    deep.close();
    RecordAs(deep.fileName());
    EXPECT_FALSE(ExportDocumentMp3(nullptr, CString(Path("deep.mp3"))));
    EXPECT_FALSE(QFile::exists(Path("deep.mp3")));

    RecordAs(Sox("tone.wav", {"-c", "2"}));
    EXPECT_FALSE(ExportDocumentMp3(nullptr, CString(Path("missing/out.mp3"))));
    EXPECT_FALSE(QFile::exists(Path("missing/out.mp3")));
    EXPECT_EQ(TemporaryFiles(), QStringList());
}
