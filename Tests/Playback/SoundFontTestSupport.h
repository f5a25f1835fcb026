#pragma once
// What the SoundFont synthesizer's tests share: the application's sound
// settings declared with their start-up defaults, a Standard MIDI File
// written from a list of events that stands in for the document, and the
// measures of a raw audio file (16-bit signed stereo at 44100 Hz), by
// reading its samples and by sox.

#include "SmfBuilder.h"

#include "MIDI/NativeSounds/AudioFileWriter.h"
#include "MIDI/NativeSounds/FluidSynthSettingsManager.h"
#include "MIDI/NativeSounds/FluidSynthSoundfontsManager.h"
#include "MIDI/NativeSounds/SoundFontSlots.h"
#include "Mac/MacMFC/String.h"
#include "Settings/PropertiesOwner.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tv::playback_test {

// The slots' settings and lists as the application declares them, in an
// owner put in place for the scope.
class SoundFontSettings {
public:
    SoundFontSettings() : m_pPrevious(GetSettings())
    {
        m_owner.CreateInternalSet(false);
        DeclareSoundFontProperties(m_owner, false);
        SetSettings(&m_owner);
    }
    ~SoundFontSettings() { SetSettings(m_pPrevious); }
    SoundFontSettings(const SoundFontSettings&) = delete;
    SoundFontSettings& operator=(const SoundFontSettings&) = delete;

    void Set(int nId, const std::string& text) { m_owner.SetString(static_cast<UINT>(nId), CString(text)); }
    std::string Get(int nId) const { return m_owner.GetString(static_cast<UINT>(nId)).ToStdString(); }
    // The MP3 settings as the settings dialog's choices.
    void DeclareMp3Choices(int nMode, int nBitRate, int nQuality)
    {
        m_owner.CreateVisibleSet(false);
        m_owner.DeclareInt(8368, false, nMode);
        m_owner.DeclareInt(8369, false, nBitRate);
        m_owner.DeclareInt(8370, false, nQuality);
    }

    // Slot A plays into the file through FluidSynth's file driver, with
    // TimGM6mb.
    void PlaySlotAIntoFile(const QString& strPath)
    {
        Set(8364, CFluidSynthSettingsManager::BuildDefaultSettings() + ";audio.driver:file;audio.file.name:"
                      + strPath.toStdString() + ";audio.file.type:raw");
        Set(8363, SmallSoundFont());
    }

    // The small General MIDI SoundFont that stands in for two of the
    // built-in ones.
    static std::string SmallSoundFont()
    {
        return CFluidSynthSoundfontsManager::ResolveBuiltIn("GeneralUser_GS_v1.442.sf2");
    }

private:
    IPropertiesOwner m_owner;
    IPropertiesOwner* m_pPrevious;
};

// The document of these tests is the MIDI file itself: the installed
// writer copies it to the temporary path.
class CopyingMidiWriter {
public:
    explicit CopyingMidiWriter(const QString& strSource)
    {
        SetTemporaryMidiWriter([strSource, this](CDocument*, const CString& strPath) {
            writtenPaths.push_back(strPath.ToQString());
            return QFile::copy(strSource, strPath.ToQString());
        });
    }
    ~CopyingMidiWriter() { SetTemporaryMidiWriter(nullptr); }
    CopyingMidiWriter(const CopyingMidiWriter&) = delete;
    CopyingMidiWriter& operator=(const CopyingMidiWriter&) = delete;

    std::vector<QString> writtenPaths;
};

// The left channel of a raw 16-bit stereo file at 44100 Hz.
class RawAudio {
public:
    static constexpr int RATE = 44100;

    explicit RawAudio(const QString& strPath)
    {
        QFile file(strPath);
        if (!file.open(QIODevice::ReadOnly))
            return;
        m_bytes = file.readAll();
        const auto* pSamples = reinterpret_cast<const int16_t*>(m_bytes.constData());
        for (qsizetype i = 0; i + 1 < m_bytes.size() / 2; i += 2)
            m_left.push_back(pSamples[i]);
    }

    double Seconds() const { return static_cast<double>(m_left.size()) / RATE; }
    qsizetype ByteCount() const { return m_bytes.size(); }

    // The root mean square over [from, to) seconds, 0 for none.
    double Rms(double dFrom, double dTo) const
    {
        const size_t nFrom = std::min(m_left.size(), static_cast<size_t>(std::max(0.0, dFrom) * RATE));
        const size_t nTo = std::min(m_left.size(), static_cast<size_t>(std::max(0.0, dTo) * RATE));
        if (nTo <= nFrom)
            return 0;
        double dSum = 0;
        for (size_t i = nFrom; i < nTo; ++i)
            dSum += static_cast<double>(m_left[i]) * m_left[i];
        return std::sqrt(dSum / static_cast<double>(nTo - nFrom));
    }

    // The fundamental over [from, to) seconds between 300 and 600 Hz: the
    // lag of the strongest autocorrelation, refined between its neighbours.
    double Frequency(double dFrom, double dTo) const
    {
        const size_t nFrom = static_cast<size_t>(dFrom * RATE);
        const size_t nTo = std::min(m_left.size(), static_cast<size_t>(dTo * RATE));
        const auto correlation = [&](int nLag) {
            double dSum = 0;
            for (size_t i = nFrom; i + static_cast<size_t>(nLag) < nTo; ++i)
                dSum += static_cast<double>(m_left[i]) * m_left[i + static_cast<size_t>(nLag)];
            return dSum;
        };
        int nBest = RATE / 600;
        double dBest = correlation(nBest);
        for (int nLag = RATE / 600 + 1; nLag <= RATE / 300; ++nLag) {
            const double dValue = correlation(nLag);
            if (dValue > dBest) {
                dBest = dValue;
                nBest = nLag;
            }
        }
        const double dBefore = correlation(nBest - 1);
        const double dAfter = correlation(nBest + 1);
        const double dDenominator = dBefore - 2 * dBest + dAfter;
        const double dShift = dDenominator != 0 ? 0.5 * (dBefore - dAfter) / dDenominator : 0;
        return RATE / (nBest + dShift);
    }

private:
    QByteArray m_bytes;
    std::vector<int16_t> m_left;
};

// sox's "stat" of a raw 16-bit stereo file: the value of one of its lines
// ("RMS     amplitude", "Maximum amplitude", ...); -1 when sox fails.
inline double SoxStat(const QString& strPath, const QString& strLabel)
{
    QProcess sox;
    sox.start(TV_SOX, {"-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2", strPath, "-n", "stat"});
    if (!sox.waitForFinished(60000) || sox.exitCode() != 0)
        return -1;
    for (const QString& line : QString::fromUtf8(sox.readAllStandardError()).split('\n')) {
        if (line.startsWith(strLabel))
            return line.section(':', 1).trimmed().toDouble();
    }
    return -1;
}

} // namespace tv::playback_test
