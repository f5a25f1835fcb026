#pragma once
// The outside tools that audio export's tests make fixtures with and
// measure results by: sox, ffmpeg and ffprobe, found by the build.

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tv::audio_test {

struct ToolRun {
    bool bOk = false;
    QByteArray out;
    QByteArray err;
};

inline ToolRun RunTool(const char* lpszProgram, const QStringList& arguments)
{
    QProcess process;
    process.start(lpszProgram, arguments);
    ToolRun run;
    run.bOk = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// What ffprobe says of the first audio stream (codec_name, sample_rate,
// channels, bit_rate) and of the file (duration); empty when it fails.
inline QMap<QString, QString> ProbeAudio(const QString& strPath)
{
    const ToolRun run = RunTool(TV_FFPROBE, {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                             "stream=codec_name,sample_rate,channels,bit_rate:format=duration",
                                             "-of", "default=noprint_wrappers=1", strPath});
    QMap<QString, QString> fields;
    for (const QString& line : QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts))
        fields.insert(line.section('=', 0, 0), line.section('=', 1).trimmed());
    return run.bOk ? fields : QMap<QString, QString>();
}

// Decoded as interleaved 16-bit stereo at 44100 Hz.
struct DecodedAudio {
    static constexpr int RATE = 44100;
    bool bOk = false;
    QByteArray errors;
    std::vector<int16_t> samples;

    size_t Frames() const { return samples.size() / 2; }
    double Seconds() const { return static_cast<double>(Frames()) / RATE; }
    // Root mean square of one channel, over [from, to) seconds.
    double Rms(int nChannel, double dFrom = 0, double dTo = 1e9) const
    {
        const size_t nFrom = std::min(Frames(), static_cast<size_t>(std::max(0.0, dFrom) * RATE));
        const size_t nTo = std::min(Frames(), static_cast<size_t>(std::max(0.0, dTo) * RATE));
        double dSum = 0;
        for (size_t i = nFrom; i < nTo; ++i) {
            const double d = samples[2 * i + static_cast<size_t>(nChannel)];
            dSum += d * d;
        }
        return nTo > nFrom ? std::sqrt(dSum / static_cast<double>(nTo - nFrom)) : 0;
    }
};

inline DecodedAudio DecodeAudio(const QString& strPath)
{
    const ToolRun run = RunTool(TV_FFMPEG, {"-v", "error", "-i", strPath, "-f", "s16le", "-ac", "2", "-ar", "44100",
                                            "-"});
    DecodedAudio audio;
    audio.bOk = run.bOk;
    audio.errors = run.err;
    audio.samples.resize(static_cast<size_t>(run.out.size()) / 2);
    std::memcpy(audio.samples.data(), run.out.constData(), audio.samples.size() * 2);
    return audio;
}

// Onsets by a rise of short-time energy: every 1 ms the RMS of the
// channels' mean over the 5 ms before. A window louder than 2.5 times the
// loudest of those that ended 15 to 30 ms earlier, and than a floor, marks
// an onset, at most one in 80 ms; the onset is where the windows leading
// to it first rose above that loudest one. In seconds.
inline std::vector<double> FindOnsets(const std::vector<int16_t>& interleavedStereo, int nRate = 44100)
{
    constexpr int WINDOW = 5;
    constexpr int GAP = 15;
    constexpr int LOOK_BACK = 30;
    constexpr double RISE = 2.5;
    constexpr int REFRACTORY = 80;
    constexpr double FLOOR = 200;
    const size_t nHop = static_cast<size_t>(nRate / 1000);
    const size_t nFrames = interleavedStereo.size() / 2;
    // envelope[j]: the window that ends j ms into the audio.
    std::vector<double> envelope(WINDOW, 0.0);
    for (size_t nEnd = WINDOW * nHop; nEnd <= nFrames; nEnd += nHop) {
        double dSum = 0;
        for (size_t i = nEnd - WINDOW * nHop; i < nEnd; ++i) {
            const double dMean = (interleavedStereo[2 * i] + interleavedStereo[2 * i + 1]) / 2.0;
            dSum += dMean * dMean;
        }
        envelope.push_back(std::sqrt(dSum / static_cast<double>(WINDOW * nHop)));
    }
    const auto at = [&envelope](int j) { return envelope[static_cast<size_t>(j)]; };
    std::vector<double> onsets;
    int nLast = -REFRACTORY;
    for (int j = WINDOW; j < static_cast<int>(envelope.size()); ++j) {
        double dBefore = 0;
        for (int k = std::max(0, j - LOOK_BACK); k <= j - GAP; ++k)
            dBefore = std::max(dBefore, at(k));
        if (j - nLast < REFRACTORY || at(j) <= RISE * dBefore + FLOOR)
            continue;
        int nStart = j;
        while (nStart > std::max(WINDOW, j - LOOK_BACK) && at(nStart - 1) > dBefore + FLOOR / 2)
            --nStart;
        onsets.push_back(static_cast<double>(nStart) / 1000.0);
        nLast = j;
    }
    return onsets;
}

// Each expected onset found once and no other, within the tolerance once
// the instrument's own attack is allowed for: what the first note, alone
// in silence, takes to sound, itself within the tolerance.
inline void ExpectOnsets(const std::vector<double>& found, const std::vector<double>& expected, double dTolerance)
{
    ASSERT_EQ(found.size(), expected.size()) << ::testing::PrintToString(found);
    const double dAttack = found[0] - expected[0];
    EXPECT_GE(dAttack, -dTolerance);
    EXPECT_LE(dAttack, dTolerance);
    for (size_t i = 1; i < expected.size(); ++i)
        EXPECT_NEAR(found[i] - dAttack, expected[i], dTolerance)
            << "onset " << i << " of " << ::testing::PrintToString(found);
}

// What ffmpeg reports when it decodes the whole file; empty for a clean
// file.
inline QByteArray DecodeErrors(const QString& strPath)
{
    const ToolRun run = RunTool(TV_FFMPEG, {"-v", "error", "-i", strPath, "-f", "null", "-"});
    return run.bOk ? run.err : QByteArray("ffmpeg failed: ") + run.err;
}

} // namespace tv::audio_test
