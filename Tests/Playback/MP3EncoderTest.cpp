/*
 * Makes audio files with sox, encodes them with MP3Encoder and measures the decoded result. For
 * files with a header, CAudioFileInfo first finds the samples, and its start, length and channel
 * count become the layout given to the encoder; headerless files go in with an empty layout. The
 * encoder reads its parameters from the global settings, so an Mp3Settings has to be in place
 * before ConfigureFromSettings, and that call has to succeed before EncodeFile. The remaining
 * tests cover empty input, cancelling and failures.
 */
#include "AudioToolsTestSupport.h"

#include "MIDI/NativeSounds/AudioFileInfo.h"
#include "MIDI/NativeSounds/MP3Encoder.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Settings/PropertiesOwner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <lame/lame.h>

using namespace tv;
using namespace tv::audio_test;

namespace tv::audio_test {

// The MP3 settings declared as the settings dialog's choices, in an owner
// put in place for the scope.
class Mp3Settings {
public:
    // The current owner is remembered before the body replaces it, so that the destructor can put
    // it back.
    Mp3Settings(int nMode, int nBitRate, int nQuality) : m_pPrevious(GetSettings())
    {
        m_owner.CreateVisibleSet(false);
        m_owner.DeclareInt(MP3Encoder::PROPERTY_MODE, false, nMode);
        m_owner.DeclareInt(MP3Encoder::PROPERTY_BIT_RATE, false, nBitRate);
        m_owner.DeclareInt(MP3Encoder::PROPERTY_QUALITY, false, nQuality);
        // The global settings now point into this object, so it must stay where it is for as long
        // as they are used; hence it cannot be copied.
        SetSettings(&m_owner);
    }
    // Scopes have to nest: an inner object restores the outer one's settings, as when a test
    // overrides those of the fixture.
    ~Mp3Settings() { SetSettings(m_pPrevious); }
    Mp3Settings(const Mp3Settings&) = delete;
    Mp3Settings& operator=(const Mp3Settings&) = delete;

private:
    IPropertiesOwner m_owner;
    IPropertiesOwner* m_pPrevious;
};

} // namespace tv::audio_test

class MP3EncoderTest : public ::testing::Test {
protected:
    QString Path(const char* lpszName) const { return folder.path() + "/" + lpszName; }

    // sox makes the file: its arguments before and after the output path.
    QString Make(const char* lpszName, const QStringList& format, const QStringList& effect)
    {
        const QString strPath = Path(lpszName);
        // With -n sox has no input file and the effect produces the sound. The options in between
        // describe the output file.
        const ToolRun run = RunTool(TV_SOX, QStringList{"-n"} + format + QStringList{strPath} + effect);
        // A failure is reported but the path is still returned, so the test goes on and may fail
        // again further down.
        EXPECT_TRUE(run.bOk) << run.err.toStdString();
        return strPath;
    }
    // Half volume gives a sine with a peak of about 16384 and an RMS of about 11585, far from
    // clipping.
    QString Tone(const char* lpszName, const QStringList& format, double dSeconds = 1.0)
    {
        return Make(lpszName, QStringList{"-r", "44100", "-b", "16"} + format,
                    {"synth", QString::number(dSeconds), "sine", "440", "vol", "0.5"});
    }

    // An empty layout is for headerless input: all of the file is taken as stereo samples.
    MP3Encoder::Result Encode(const QString& strInput, const QString& strOutput, const tagPcmLayout& layout,
                              bool bLittleEndian = true)
    {
        MP3Encoder encoder(bLittleEndian);
        // Reads the settings at this moment, so a test that wants others must have declared them
        // before it calls Encode.
        EXPECT_TRUE(encoder.ConfigureFromSettings());
        CProgressInterface progress{CProgressInterface::Task()};
        return encoder.EncodeFile(&progress, CString(strInput), CString(strOutput), layout);
    }

    // Encodes the probed samples of a file.
    DecodedAudio EncodeProbed(const QString& strInput, const char* lpszOutput)
    {
        CAudioFileInfo info;
        EXPECT_TRUE(info.Open(CString(strInput)));
        const tagPcmLayout layout{info.nDataStart, info.nDataLength, info.nChannels};
        // AIFF is the one accepted kind with big-endian samples; everything else is read as
        // little-endian.
        EXPECT_EQ(Encode(strInput, Path(lpszOutput), layout, info.nKind != CAudioFileInfo::KIND_AIFF),
                  MP3Encoder::Result::resultDone);
        return DecodeAudio(Path(lpszOutput));
    }

    QTemporaryDir folder;
    // The values are indexes of choices, not the parameters themselves: mode 2 is joint stereo,
    // bit rate 0 is 192 kbit/s and quality 1 is LAME's 5.
    Mp3Settings settings{2, 0, 1};
};

TEST_F(MP3EncoderTest, SettingsChooseBitRateModeAndQuality)
{
    struct Case {
        int nChoice;
        tagMp3Parameters expected;
    };
    // 3 and -1 are no choices. Both fall back to 64 kbit/s, stereo and quality 5, which for the
    // bit rate is none of the three regular values.
    for (const Case& c : {Case{0, {192, MONO, 7}}, Case{1, {224, STEREO, 5}}, Case{2, {256, JOINT_STEREO, 2}},
                          Case{3, {64, STEREO, 5}}, Case{-1, {64, STEREO, 5}}}) {
        SCOPED_TRACE(c.nChoice);
        // One index is used for all three settings. The object replaces the fixture's settings
        // until the end of the pass.
        Mp3Settings chosen(c.nChoice, c.nChoice, c.nChoice);
        const tagMp3Parameters parameters = MP3Encoder::ParametersFromSettings();
        EXPECT_EQ(parameters.nBitRate, c.expected.nBitRate);
        EXPECT_EQ(parameters.nMode, c.expected.nMode);
        EXPECT_EQ(parameters.nQuality, c.expected.nQuality);
    }
}

// Raw stereo samples become a clean MP3 at the chosen bit rate, as long as
// the input within the encoder's padding.
TEST_F(MP3EncoderTest, RawSamplesBecomeACleanMp3AtTheChosenBitRate)
{
    for (const int nChoice : {0, 2}) {
        SCOPED_TRACE(nChoice);
        Mp3Settings chosen(2, nChoice, 1);
        const QString strRaw = Tone("tone.raw", {"-c", "2", "-e", "signed", "-t", "raw"}, 3.0);
        ASSERT_EQ(Encode(strRaw, Path("tone.mp3"), {}), MP3Encoder::Result::resultDone);
        const QMap<QString, QString> probed = ProbeAudio(Path("tone.mp3"));
        EXPECT_EQ(probed.value("codec_name"), "mp3");
        EXPECT_EQ(probed.value("sample_rate"), "44100");
        EXPECT_EQ(probed.value("channels"), "2");
        EXPECT_EQ(probed.value("bit_rate"), nChoice == 0 ? "192000" : "256000");
        // The tolerance is about 2650 samples, a little over two MP3 frames of 1152.
        EXPECT_NEAR(probed.value("duration").toDouble(), 3.0, 0.06);
        EXPECT_EQ(DecodeErrors(Path("tone.mp3")), QByteArray());
        const DecodedAudio decoded = DecodeAudio(Path("tone.mp3"));
        // Expects 0.5 * 32767 / sqrt(2), about 11585. The window leaves out the first and last
        // half second, where padding would lower the level.
        EXPECT_NEAR(decoded.Rms(0, 0.5, 2.5), 0.5 * 32767 / std::sqrt(2.0), 800);
    }
}

// The probe accepts 44100 Hz PCM only, AIFF with its COMM chunk anywhere,
// and finds where the samples are and how long they run.
TEST_F(MP3EncoderTest, TheProbeAcceptsOnlyFilesTheExportCanEncode)
{
    const QString strAiff = Tone("tone.aiff", {"-c", "2"});
    QByteArray aiff;
    {
        QFile file(strAiff);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        aiff = file.readAll();
    }
    // An annotation chunk before COMM, the form's size grown by it.
    QByteArray annotated = aiff;
    // Offset 12 is just after "FORM", the size and "AIFF", where the first chunk starts. The 14
    // bytes are the name, a big-endian length of 5, the five bytes "note\0" and the literal's own
    // closing zero, which serves as the pad byte that an odd chunk needs.
    annotated.insert(12, QByteArray("ANNO\0\0\0\5note\0", 14));
    // The form's size, at offset 4, is big-endian and does not count the first 8 bytes of the
    // file.
    qToBigEndian<uint32_t>(static_cast<uint32_t>(annotated.size() - 8), annotated.data() + 4);
    {
        QFile file(Path("annotated.aiff"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(annotated);
    }
    struct Case {
        QString strPath;
        bool bAccepted;
        int nKind;
        int nChannels;
    };
    // The refused files each miss in one way: sample rate, channel count, sample format, no header
    // or no file.
    const Case cases[] = {
        {strAiff, true, CAudioFileInfo::KIND_AIFF, 2},
        {Path("annotated.aiff"), true, CAudioFileInfo::KIND_AIFF, 2},
        {Tone("mono.wav", {"-c", "1"}), true, CAudioFileInfo::KIND_WAVE, 1},
        {Tone("stereo.wav", {"-c", "2"}), true, CAudioFileInfo::KIND_WAVE, 2},
        {Make("rate48k.aiff", {"-r", "48000", "-b", "16", "-c", "2"}, {"synth", "0.1", "sine", "440"}), false, 0, 0},
        {Tone("five.aiff", {"-c", "5"}), false, 0, 0},
        {Tone("five.wav", {"-c", "5"}), false, 0, 0},
        {Make("float.wav", {"-r", "44100", "-b", "32", "-e", "floating-point", "-c", "2"},
              {"synth", "0.1", "sine", "440"}),
         false, 0, 0},
        {Tone("headerless.raw", {"-c", "2", "-e", "signed", "-t", "raw"}), false, 0, 0},
        {Path("missing.wav"), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strPath.toStdString());
        CAudioFileInfo info;
        EXPECT_EQ(info.Open(CString(c.strPath)), c.bAccepted);
        EXPECT_EQ(info.nKind, c.nKind);
        EXPECT_EQ(info.nChannels, c.nChannels);
        // The path is kept even when the file is refused, while the format fields stay at zero.
        EXPECT_EQ(info.strPath, CString(c.strPath));
        if (!c.bAccepted) {
            EXPECT_EQ(info.nSampleRate, 0);
            EXPECT_EQ(info.nDataStart, 0);
            continue;
        }
        EXPECT_EQ(info.nSampleRate, 44100);
        EXPECT_EQ(info.nBitsPerSample, 16);
        // Two bytes a sample: 2 for mono and 4 for stereo, so a stereo second is 176400 bytes.
        EXPECT_EQ(info.nBytesPerFrame, 2 * c.nChannels);
        // One second of frames, ending where the file ends.
        EXPECT_EQ(info.nDataLength, 44100LL * info.nBytesPerFrame);
        // Holds because sox writes nothing after the samples here.
        EXPECT_EQ(info.nDataStart + info.nDataLength, QFile(c.strPath).size());
    }
}

// AIFF samples are big-endian: read as such they give the tone a WAVE of
// it gives; a mono file sounds on both channels.
TEST_F(MP3EncoderTest, ProbedFilesAreEncodedByTheirByteOrderAndChannels)
{
    // The WAVE result is the reference for the others. Samples read in the wrong byte order would
    // become noise of another level.
    const DecodedAudio fromWave = EncodeProbed(Tone("tone.wav", {"-c", "2"}), "wave.mp3");
    const DecodedAudio fromAiff = EncodeProbed(Tone("tone.aiff", {"-c", "2"}), "aiff.mp3");
    const double dToneRms = fromWave.Rms(0, 0.2, 0.8);
    EXPECT_GT(dToneRms, 5000);
    EXPECT_NEAR(fromAiff.Rms(0, 0.2, 0.8), dToneRms, dToneRms * 0.02);
    EXPECT_NEAR(fromAiff.Rms(1, 0.2, 0.8), dToneRms, dToneRms * 0.02);

    const DecodedAudio fromMono = EncodeProbed(Tone("mono.wav", {"-c", "1"}), "mono.mp3");
    EXPECT_NEAR(fromMono.Seconds(), 1.0, 0.06);
    EXPECT_NEAR(fromMono.Rms(0, 0.2, 0.8), dToneRms, dToneRms * 0.02);
    // Channel 1 has to carry the full tone too, so the single channel is copied and not left on
    // one side.
    EXPECT_NEAR(fromMono.Rms(1, 0.2, 0.8), dToneRms, dToneRms * 0.02);
}

// A chunk after the samples is not sound: a silent WAVE with loud bytes
// in a trailing chunk encodes to silence.
TEST_F(MP3EncoderTest, ChunksAfterTheSamplesAreNotEncoded)
{
    // Trimming the null input gives half a second of digital silence.
    const QString strWave = Make("silent.wav", {"-r", "44100", "-b", "16", "-c", "2"}, {"trim", "0", "0.5"});
    {
        QFile file(strWave);
        ASSERT_TRUE(file.open(QIODevice::Append));
        // A chunk header with the little-endian length 0x00010000, 65536, followed by that many
        // bytes. Read as samples, 0x7F7F is nearly full scale, and the chunk would add 16384
        // frames or 0.37 s, so both checks below would notice it.
        file.write(QByteArray("junk\0\0\1\0", 8) + QByteArray(65536, '\x7f'));
    }
    const DecodedAudio decoded = EncodeProbed(strWave, "silent.mp3");
    EXPECT_NEAR(decoded.Seconds(), 0.5, 0.06);
    EXPECT_LT(decoded.Rms(0), 10.0);
}

// An empty input still gets the flush and the closing frame; a target that
// cannot be written, a cancel or an encoder that was not set up leave no
// file.
TEST_F(MP3EncoderTest, EmptyInputStillClosesAndFailuresLeaveNoFile)
{
    {
        // Opening the file for writing and closing it again is enough to create it with no bytes.
        QFile empty(Path("empty.raw"));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(Encode(Path("empty.raw"), Path("empty.mp3"), {}), MP3Encoder::Result::resultDone);
    {
        // The closing frame: an MPEG audio frame that names the stream.
        QFile mp3(Path("empty.mp3"));
        ASSERT_TRUE(mp3.open(QIODevice::ReadOnly));
        const QByteArray bytes = mp3.readAll();
        ASSERT_GT(bytes.size(), 2);
        // An MPEG frame starts with its sync bits, so the first byte is 0xFF.
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
        // LAME writes "Info" at a constant bit rate and "Xing" at a variable one.
        EXPECT_TRUE(bytes.contains("Info") || bytes.contains("Xing"));
    }

    // The folder does not exist, so the output cannot be opened. In the next case the input is
    // missing, and the writable target must not be left behind either.
    EXPECT_EQ(Encode(Path("empty.raw"), Path("missing/out.mp3"), {}), MP3Encoder::Result::resultCannotOpen);
    EXPECT_FALSE(QFile::exists(Path("missing/out.mp3")));
    EXPECT_EQ(Encode(Path("none.raw"), Path("none.mp3"), {}), MP3Encoder::Result::resultCannotOpen);
    EXPECT_FALSE(QFile::exists(Path("none.mp3")));

    const QString strLong = Make("long.raw", {"-r", "44100", "-b", "16", "-c", "2", "-e", "signed", "-t", "raw"},
                                 {"synth", "120", "whitenoise"});
    MP3Encoder encoder(true);
    ASSERT_TRUE(encoder.ConfigureFromSettings());
    CProgressInterface cancelled{CProgressInterface::Task()};
    // Cancelled before the encoding starts, so the result does not depend on how fast the machine
    // is.
    cancelled.Cancel();
    EXPECT_EQ(encoder.EncodeFile(&cancelled, CString(strLong), CString(Path("long.mp3")), {}),
              MP3Encoder::Result::resultCancelled);
    EXPECT_FALSE(QFile::exists(Path("long.mp3")));

    // ConfigureFromSettings is left out on purpose. The answer is the same as for a file that
    // cannot be opened, although both paths are usable.
    MP3Encoder unconfigured(true);
    CProgressInterface progress{CProgressInterface::Task()};
    EXPECT_EQ(unconfigured.EncodeFile(&progress, CString(Path("empty.raw")), CString(Path("raw.mp3")), {}),
              MP3Encoder::Result::resultCannotOpen);
    EXPECT_FALSE(QFile::exists(Path("raw.mp3")));
}
