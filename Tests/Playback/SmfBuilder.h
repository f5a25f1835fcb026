#pragma once
// A Standard MIDI File written from notes and events given in code, for the
// tests and benchmarks that play one.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tv::playback_test {

// A format-0 Standard MIDI File at 480 ticks per quarter and 120 beats per
// minute, so 960 ticks are one second.
class SmfBuilder {
public:
    static constexpr int TICKS_PER_SECOND = 960;

    // An event at an absolute tick; events must come in tick order.
    SmfBuilder& Add(int nTick, std::initializer_list<uint8_t> bytes)
    {
        WriteDelta(nTick - m_nLastTick);
        m_nLastTick = nTick;
        m_track.insert(m_track.end(), bytes);
        return *this;
    }
    SmfBuilder& Note(int nStartTick, int nEndTick, int nKey, int nVelocity = 100)
    {
        m_notes.push_back({nStartTick, 0x90, nKey, nVelocity});
        m_notes.push_back({nEndTick, 0x80, nKey, 0});
        return *this;
    }
    // From the tick on, a quarter lasts the microseconds; before a note of
    // the same tick when given first.
    SmfBuilder& Tempo(int nTick, int nMicrosecondsPerQuarter)
    {
        m_notes.push_back({nTick, TEMPO_STATUS, nMicrosecondsPerQuarter, 0});
        return *this;
    }
    // Writes the notes in time order and the end of track at the tick.
    bool Save(const QString& strPath, int nEndTick)
    {
        std::stable_sort(m_notes.begin(), m_notes.end(),
                         [](const NoteEvent& a, const NoteEvent& b) { return a.nTick < b.nTick; });
        for (const NoteEvent& note : m_notes) {
            if (note.nStatus == TEMPO_STATUS) {
                const auto nValue = static_cast<uint32_t>(note.nKey);
                Add(note.nTick, {0xFF, 0x51, 0x03, static_cast<uint8_t>(nValue >> 16),
                                 static_cast<uint8_t>(nValue >> 8), static_cast<uint8_t>(nValue)});
                continue;
            }
            Add(note.nTick, {static_cast<uint8_t>(note.nStatus), static_cast<uint8_t>(note.nKey),
                             static_cast<uint8_t>(note.nVelocity)});
        }
        Add(nEndTick, {0xFF, 0x2F, 0x00});
        QByteArray bytes("MThd\0\0\0\6\0\0\0\1\x01\xE0MTrk", 18);
        const uint32_t nLength = static_cast<uint32_t>(m_track.size());
        for (int nShift : {24, 16, 8, 0})
            bytes.append(static_cast<char>((nLength >> nShift) & 0xFF));
        bytes.append(reinterpret_cast<const char*>(m_track.data()), static_cast<qsizetype>(m_track.size()));
        QFile file(strPath);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private:
    static constexpr int TEMPO_STATUS = 0xFF;

    // A note's on or off, or a tempo change with its value in nKey.
    struct NoteEvent {
        int nTick;
        int nStatus;
        int nKey;
        int nVelocity;
    };

    void WriteDelta(int nDelta)
    {
        uint32_t nValue = static_cast<uint32_t>(nDelta);
        std::vector<uint8_t> reversed{static_cast<uint8_t>(nValue & 0x7F)};
        while ((nValue >>= 7) != 0)
            reversed.push_back(static_cast<uint8_t>(0x80 | (nValue & 0x7F)));
        m_track.insert(m_track.end(), reversed.rbegin(), reversed.rend());
    }

    // Tempo 500000 microseconds per quarter, then the events.
    std::vector<uint8_t> m_track{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    std::vector<NoteEvent> m_notes;
    int m_nLastTick = 0;
};

} // namespace tv::playback_test
