#pragma once
// A tempo event (meta type 0x51): the tempo in microseconds per quarter
// note, at its offset from its bar's start. A tempo chunk of the score
// keeps its linked event current; the document's first tempo is one too.

#include "MIDI/MidiMetaEvent.h"

#include <algorithm>

namespace tv {

class ITempoChange;

class CMidiTempo : public CMidiMetaEvent {
public:
    // 120 quarter notes per minute.
    static constexpr int DEFAULT_MICROSECONDS = 500000;
    // The largest tempo 24 bits hold.
    static constexpr int MAX_MICROSECONDS = 0xFFFFFF;

    explicit CMidiTempo(int nId) : CMidiMetaEvent(nId, META_TEMPO) {}
    // The document whose first tempo this is forgets it.
    ~CMidiTempo() override;
    static BOOL Matches(const CMidiTrackEvent& event) { return IsMetaOf(event, {META_TEMPO}); }

    std::unique_ptr<CMidiTrackEvent> Clone() const override;
    // The document that keeps this event as its first tempo, null for
    // any other tempo event.
    void SetOwnerMidi(CMidi* pMidi) { m_pOwnerMidi = pMidi; }
    // 60,000,000 / value: microseconds per quarter to quarters a minute and
    // back; 0 for a value of 0 or less.
    static int Convert(int nValue) { return nValue > 0 ? 60000000 / nValue : 0; }
    int GetBpm() const { return Convert(m_nMicroseconds); }
    int GetMessageCount() const override { return 1; }
    // 0x89 and the low 24 bits; below 0 the word of the tempo before it.
    DWORD GetMessage(int nIndex) const override;
    BOOL ReadData(int nLength, CMidiByteBuffer& buffer) override;
    CString GetColumnName(int nColumn) const override;
    CString GetColumnText(int nColumn, int nKind) const override;
    std::unique_ptr<CMidiParam> CreateParam(int nColumn) override;
    BOOL ApplyParam(COperationManager* pManager, CMidiParam* pParam) override;
    void SetTime(COperationManager* pManager, int nTick) override;
    void Delete(COperationManager* pManager) override;
    CMidiTrackEvent* CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset) override;

    // The score tempo object the event mirrors, null for none.
    ITempoChange* GetTempoChange() const;
    // Through the score tempo object, or the score's default tempo for
    // the first tempo of a score document; in the caller's step.
    void ChangeTempo(COperationManager* pManager, int nMicroseconds);
    // A hidden score tempo mark when the bar follows a score system, else
    // an event in the bar's first measure; in a step of its own.
    static CMidiTempo* Insert(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset, int nMicroseconds);

    // The offset from the bar's start, played and written alike.
    int GetTick() const { return GetPlayedOffset(); }
    void SetTick(int nTick) { SetOffsets(nTick, nTick); }
    int GetMicrosecondsPerQuarter() const { return m_nMicroseconds; }
    void SetMicrosecondsPerQuarter(int nMicroseconds) { m_nMicroseconds = nMicroseconds; }
    // 60,000,000 / bpm microseconds per quarter, at most MAX_MICROSECONDS
    // (1 to 3 bpm): the file and the engine's tempo word keep 24 bits, and a
    // longer value would spill into the word's command byte. 0 for no tempo
    // (bpm 0 or less), which no division may meet.
    void SetBpm(int nBpm) { m_nMicroseconds = nBpm > 0 ? std::min(60000000 / nBpm, MAX_MICROSECONDS) : 0; }

    // The low 24 bits, most significant byte first.
    std::vector<BYTE> GetData() const override
    {
        return {static_cast<BYTE>(m_nMicroseconds >> 16), static_cast<BYTE>(m_nMicroseconds >> 8),
                static_cast<BYTE>(m_nMicroseconds)};
    }

protected:
    void RecordValues(COperationManager& manager) override;

private:
    int m_nMicroseconds = DEFAULT_MICROSECONDS;
    CMidi* m_pOwnerMidi = nullptr;
};

} // namespace tv
