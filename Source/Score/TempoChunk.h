#pragma once
// The tempo part of gradual tempo changes: the vertical events under the
// line, a begin and an end value in per cent of the tempo in effect where
// it starts, a base pitch and the MIDI partner that steps the tempo over
// the line. Each event lists the line and the line lists the event.

#include "Score/LongChunk.h"

#include <memory>
#include <vector>

namespace tv {

class CMidiAccelerando;
class CNoteBaseChunk;
class CVerticalEventChunk;

struct tagBeginEndValues {
    int nBegin = 0;
    int nEnd = 0;
    bool operator==(const tagBeginEndValues&) const = default;
};

class CTempoChunkData : public CLongChunkData {
public:
    static BOOL MatchesTag(LONG tag) { return tag == TAG_ACCELERANDO; }
    static constexpr int DEFAULT_BASE_PITCH = 0x08801000;

    // A MIDI partner, no events.
    CTempoChunkData(LONG tag, int nId);
    // The events forget the line.
    ~CTempoChunkData() override;

    BOOL HasBasePitch() const override;
    int GetBasePitch() const override { return m_nBasePitch; }
    // Every note of every voice of the events joins the partner.
    void RebuildMidiPartner() override;
    void MarkAnchors(BOOL bFlag) override;

    int GetBeginValue() const { return m_values.nBegin; }
    int GetEndValue() const { return m_values.nEnd; }
    // Each stores the value; the MIDI measures of the notes must be made
    // again.
    void SetBeginValue(int nValue);
    void SetEndValue(int nValue);
    tagBeginEndValues GetBeginEndValues() const { return m_values; }

    // The event's own side of linking: its notes join or leave the partner.
    void AddEvent(CVerticalEventChunk* pEvent);
    void RemoveEvent(CVerticalEventChunk* pEvent);
    // A head that joins or leaves a stem of one of the events: the line
    // plays the heads its events' stems hold, and never one that is gone.
    void AddStemHead(const CNoteBaseChunk* pHead);
    void RemoveStemHead(const CNoteBaseChunk* pHead);
    void UnlinkAllEvents();
    // The events from the begin marker on, up to the end marker or (without
    // one) the staff's end; none without a begin marker.
    void RelinkEvents();
    CVerticalEventChunk* GetFirstEvent() const;
    CVerticalEventChunk* GetLastEvent() const;
    const std::vector<CVerticalEventChunk*>& GetEvents() const { return m_events; }
    // Ticks of the first event's start and the last event's end; 0 without
    // events or MIDI bars.
    int GetStartTick() const;
    int GetEndTick() const;
    CMidiAccelerando* GetMidiPartner() const { return m_pMidiPartner.get(); }

protected:
    // The read and written tempo part.
    void ReadTempoPart(CZuzReader& reader);
    void WriteTempoPart(CZuzWriter& writer) const;
    // The direct paths of ChangeBasePitch and of the begin and end values,
    // for their atoms and the kinds.
    friend struct CSpannerValueAtoms;
    void SetBasePitch(int nValue) override { m_nBasePitch = nValue; }
    void SetBeginEndValues(const tagBeginEndValues& values);

private:
    // The MIDI measures of the partner's notes must be made again, and the
    // playback learns of it.
    void InvalidatePlayback();
    // The bar's start tick plus the event's time (and duration) in ticks.
    static int TickOf(const CVerticalEventChunk* pEvent, BOOL bEnd);

    std::vector<CVerticalEventChunk*> m_events;
    int m_nBasePitch = DEFAULT_BASE_PITCH;
    tagBeginEndValues m_values;
    std::unique_ptr<CMidiAccelerando> m_pMidiPartner;
};

} // namespace tv
