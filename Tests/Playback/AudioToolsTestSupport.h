#pragma once
// The outside tools that audio export's tests make fixtures with and
// measure results by: sox, ffmpeg and ffprobe, found by the build.

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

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

// What ffmpeg reports when it decodes the whole file; empty for a clean
// file.
inline QByteArray DecodeErrors(const QString& strPath)
{
    const ToolRun run = RunTool(TV_FFMPEG, {"-v", "error", "-i", strPath, "-f", "null", "-"});
    return run.bOk ? run.err : QByteArray("ffmpeg failed: ") + run.err;
}

} // namespace tv::audio_test
