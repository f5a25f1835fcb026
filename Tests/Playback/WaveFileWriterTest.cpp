#include "StandInWaveSource.h"

#include "MIDI/NativeSounds/WaveFileWriter.h"

#include "Mac/MacMFC/ProgressInterface.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

using namespace tv;
using namespace tv::playback_test;

namespace {

constexpr qsizetype HEADER = CWaveFileWriter::HEADER_BYTES;
constexpr qsizetype SILENCE = CWaveFileWriter::TRAILING_SILENCE_BYTES;

// A file that does not open gives an empty array, so callers check the size before they read at
// fixed offsets.
QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The caller must make sure that four bytes exist from the offset on. WAVE header numbers are
// little-endian whatever the host.
uint32_t LongAt(const QByteArray& bytes, qsizetype nOffset)
{
    return qFromLittleEndian<uint32_t>(bytes.constData() + nOffset);
}

// What sox says of the file: channels, rate and bits, as "2 44100 16".
QString SoxInfo(const QString& strPath)
{
    QStringList values;
    // sox is started once per option, so that each output is a single value. Any failure gives an
    // empty string, which cannot match the expected text.
    for (const char* lpszOption : {"-c", "-r", "-b"}) {
        QProcess sox;
        sox.start(TV_SOX, {"--i", lpszOption, strPath});
        if (!sox.waitForFinished(30000) || sox.exitCode() != 0)
            return QString();
        values << QString::fromUtf8(sox.readAllStandardOutput()).trimmed();
    }
    return values.join(' ');
}

// Also true for an empty array, so it proves silence only once the size has been checked.
bool AllZero(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

} // namespace

class WaveFileWriterTest : public ::testing::Test {
protected:
    QString Path(const char* lpszName) const { return folder.path() + "/" + lpszName; }

    QTemporaryDir folder;
    CProgressInterface progress{CProgressInterface::Task()};
};

// A recorded playback gives a PCM WAVE file whose sizes match its length:
// the played blocks, then 0.52 s of silence; the progress reaches its end
// even though the play range has no end of its own.
TEST_F(WaveFileWriterTest, RecordedPlaybackBecomesAWaveFileWithItsSizesAndTrailingSilence)
{
    StandInWaveSource source(40, 0.5);
    source.SetEnds(0, source.EndTick());
    CWaveFileWriter writer(CString(Path("played.wav")));
    source.Install(writer);
    ASSERT_TRUE(writer.Prepare(nullptr));
    std::atomic<bool> bRunning{true};
    // Keeps the highest position seen, sampled every 2 ms. The future's destructor waits for this
    // loop, so no ASSERT may return from the test between here and the line that clears bRunning.
    auto farthest = std::async(std::launch::async, [&] {
        double dFarthest = 0;
        while (bRunning) {
            dFarthest = std::max(dFarthest, progress.GetPosition());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return dFarthest;
    });
    writer.Run(&progress);
    bRunning = false;
    writer.Finish(nullptr);

    EXPECT_FALSE(progress.IsCancelled());
    // Sampling can miss the last position before the run ends, so the check asks for more than 0.9
    // and not for 1.
    EXPECT_GT(farthest.get(), 0.9);
    const QByteArray bytes = ReadAll(Path("played.wav"));
    ASSERT_EQ(bytes.size(), HEADER + 40 * StandInWaveSource::BLOCK_BYTES + SILENCE);
    EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
    EXPECT_EQ(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    // The RIFF size leaves out the 8 bytes of its own tag and size field; the data size leaves out
    // the whole 44-byte header.
    EXPECT_EQ(LongAt(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(LongAt(bytes, 40), bytes.size() - 44);
    EXPECT_EQ(bytes.mid(36, 4), QByteArray("data"));
    EXPECT_EQ(SoxInfo(Path("played.wav")), "2 44100 16");
    EXPECT_TRUE(AllZero(bytes.right(SILENCE)));
    EXPECT_FALSE(AllZero(bytes.mid(HEADER, StandInWaveSource::BLOCK_BYTES)));
}

TEST_F(WaveFileWriterTest, SilentPlaybackGivesTheHeaderAndTheTrailingSilenceOnly)
{
    // Ten blocks at level 0.0 add no bytes: the data size is that of the trailing silence alone.
    StandInWaveSource source(10, 0.0);
    CWaveFileWriter writer(CString(Path("silent.wav")));
    source.Install(writer);
    ASSERT_TRUE(writer.Prepare(nullptr));
    writer.Run(&progress);

    const QByteArray bytes = ReadAll(Path("silent.wav"));
    ASSERT_EQ(bytes.size(), HEADER + SILENCE);
    EXPECT_EQ(LongAt(bytes, 40), static_cast<uint32_t>(SILENCE));
    EXPECT_TRUE(AllZero(bytes.right(SILENCE)));
}

// A cancel while the playback runs, or while the format has not come,
// ends the run and leaves no file.
TEST_F(WaveFileWriterTest, ACancelledExportLeavesNoFileAlsoWhileWaitingForTheFormat)
{
    for (const bool bFormatComes : {true, false}) {
        SCOPED_TRACE(bFormatComes ? "playing" : "no format");
        CProgressInterface cancelled{CProgressInterface::Task()};
        StandInWaveSource source(1000, 0.5);
        const QString strPath = Path(bFormatComes ? "cancelled.wav" : "noformat.wav");
        CWaveFileWriter writer{CString(strPath)};
        // Without the source no format reaches the writer, so the second round cancels a run that
        // is still waiting for one.
        if (bFormatComes)
            source.Install(writer);
        ASSERT_TRUE(writer.Prepare(nullptr));
        auto cancel = std::async(std::launch::async, [&cancelled] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            cancelled.Cancel();
        });
        const auto t0 = std::chrono::steady_clock::now();
        writer.Run(&cancelled);
        // The limit includes the 200 ms before the cancel, which leaves the run about 1.8 s to
        // notice it.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
        writer.Finish(nullptr);
        EXPECT_FALSE(QFile::exists(strPath));
    }
}

// The pool holds the chunks in arrival order until the run drains them:
// a chunk larger than a buffer and the chunks beyond the pool are lost.
// Without a playback the run writes what is filled and ends.
TEST_F(WaveFileWriterTest, ChunksBeyondThePoolOrLargerThanABufferAreDropped)
{
    CWaveFileWriter writer(CString(Path("pool.wav")));
    // Three buffers of 4 bytes. The 8-byte chunk is dropped whole and uses up no buffer; "1111",
    // "22" and "3333" fill the three, and "4444" finds none.
    writer.CreateBuffers(3, 4);
    writer.SetFormat(1, 44100, 16);
    writer.WriteChunk("abcdefgh", 8);
    for (const char* lpszChunk : {"1111", "22", "3333", "4444"})
        writer.WriteChunk(lpszChunk, static_cast<int>(strlen(lpszChunk)));
    EXPECT_FALSE(writer.Prepare(nullptr));
    // Run is called although Prepare returned false: the chunks already in the pool must still
    // reach the file.
    writer.Run(&progress);

    const QByteArray bytes = ReadAll(Path("pool.wav"));
    // A short chunk is written at its own length, without padding: 4 + 2 + 4 = 10 bytes.
    EXPECT_EQ(bytes.mid(HEADER, 10), QByteArray("1111223333"));
    EXPECT_EQ(bytes.size(), HEADER + 10 + SILENCE);
    // Mono at 16 bits has frames of 2 bytes, the value at offset 32, so a second takes 44100 x 2 =
    // 88200 bytes.
    EXPECT_EQ(LongAt(bytes, 28), 88200u);
    EXPECT_EQ(qFromLittleEndian<uint16_t>(bytes.constData() + 32), 2);
}

TEST_F(WaveFileWriterTest, AFileThatCannotBeMadeFailsTheTask)
{
    CWaveFileWriter writer(CString(Path("missing/folder.wav")));
    // The format is given beforehand, so the run does not wait for one and gets as far as making
    // the file. The folder "missing" does not exist, and the failure shows as a cancelled
    // progress.
    writer.SetFormat(2, 44100, 16);
    writer.Run(&progress);
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_FALSE(QFile::exists(Path("missing/folder.wav")));
}
