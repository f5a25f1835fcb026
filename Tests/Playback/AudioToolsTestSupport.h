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
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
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

// In place, for a power-of-two length.
inline void Fft(std::vector<std::complex<double>>& values)
{
    const size_t n = values.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t nBit = n >> 1;
        for (; (j & nBit) != 0; nBit >>= 1)
            j ^= nBit;
        j ^= nBit;
        if (i < j)
            std::swap(values[i], values[j]);
    }
    for (size_t nLength = 2; nLength <= n; nLength <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(nLength));
        for (size_t i = 0; i < n; i += nLength) {
            std::complex<double> w(1);
            for (size_t k = 0; k < nLength / 2; ++k) {
                const std::complex<double> u = values[i + k];
                const std::complex<double> v = values[i + k + nLength / 2] * w;
                values[i + k] = u + v;
                values[i + k + nLength / 2] = u - v;
                w *= step;
            }
        }
    }
}

// Onsets by a rise of short-time energy in any pitch band, so that a note
// struck while others still sound counts as well as one struck in
// silence: every 1 ms the spectrum of the channels' mean over the 1024
// samples before, in bands of two bins up to bin 256 (43 Hz wide at 44.1
// kHz), each band as its RMS. A window's rise is the sum over the bands of
// how far each exceeds 2.5 times its loudest in the windows that ended 15
// to 30 ms earlier. A rise above a floor marks an onset, at most one in 80
// ms; the onset is where the rises leading to it first exceeded a quarter
// of the floor. In seconds.
inline std::vector<double> FindOnsets(const std::vector<int16_t>& interleavedStereo, int nRate = 44100)
{
    constexpr size_t SPAN = 1024;
    constexpr size_t BIN_PAIRS = 128;
    constexpr int GAP = 15;
    constexpr int LOOK_BACK = 30;
    constexpr double RISE = 2.5;
    constexpr int REFRACTORY = 80;
    constexpr double FLOOR = 200;
    const size_t nHop = static_cast<size_t>(nRate / 1000);
    const size_t nFrames = interleavedStereo.size() / 2;
    // Silence before the audio, so that its first windows are whole.
    std::vector<double> mean(SPAN, 0.0);
    for (size_t i = 0; i < nFrames; ++i)
        mean.push_back((interleavedStereo[2 * i] + interleavedStereo[2 * i + 1]) / 2.0);
    // bands[j]: the window that ends j ms into the audio.
    std::vector<std::vector<double>> bands;
    std::vector<std::complex<double>> spectrum(SPAN);
    for (size_t nEnd = SPAN; nEnd <= mean.size(); nEnd += nHop) {
        for (size_t i = 0; i < SPAN; ++i)
            spectrum[i] = mean[nEnd - SPAN + i];
        Fft(spectrum);
        std::vector<double> levels(BIN_PAIRS);
        for (size_t b = 0; b < BIN_PAIRS; ++b)
            levels[b] = std::sqrt(2 * (std::norm(spectrum[2 * b]) + std::norm(spectrum[2 * b + 1])))
                        / static_cast<double>(SPAN);
        bands.push_back(std::move(levels));
    }
    std::vector<double> rises(bands.size(), 0.0);
    for (int j = 0; j < static_cast<int>(bands.size()); ++j) {
        std::vector<double> before(BIN_PAIRS, 0.0);
        for (int k = std::max(0, j - LOOK_BACK); k <= j - GAP; ++k)
            for (size_t b = 0; b < BIN_PAIRS; ++b)
                before[b] = std::max(before[b], bands[static_cast<size_t>(k)][b]);
        for (size_t b = 0; b < BIN_PAIRS; ++b)
            rises[static_cast<size_t>(j)] += std::max(0.0, bands[static_cast<size_t>(j)][b] - RISE * before[b]);
    }
    std::vector<double> onsets;
    int nLast = -REFRACTORY;
    for (int j = 0; j < static_cast<int>(rises.size()); ++j) {
        if (j - nLast < REFRACTORY || rises[static_cast<size_t>(j)] <= FLOOR)
            continue;
        int nStart = j;
        while (nStart > std::max(0, j - LOOK_BACK) && rises[static_cast<size_t>(nStart - 1)] > FLOOR / 4)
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
