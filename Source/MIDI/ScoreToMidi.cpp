/*
 * Builds the MIDI model from the score and refreshes single events of it. A whole build goes from
 * ConvertScoreToMidi down through part and staff to the measures; ConvertChunkToMidi turns one
 * chunk into its event, and SyncEventFromChunk reaches the same converters from an existing event.
 * The converters share a pattern: an event handed in is refilled and moved to its place, a missing
 * one is made, filled and only then given to the measure. Times come in as score units and go out
 * as ticks within the bar. The sync flag gates ConvertNoteToMidi alone among the functions here.
 */
#include "MIDI/ScoreToMidi.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiFermata.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiNoteGroup.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSysExEvent.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Score/ArpeggioChunk.h"
#include "Score/DurationChunk.h"
#include "Score/LongChunk.h"
#include "Score/LongPedalChunk.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/NoteChunk.h"
#include "Score/Part.h"
#include "Score/PedalChunk.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoChange.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/MidiOperations.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tv {

namespace {

BOOL g_bScoreMidiSync = FALSE;

// Ids come from the one counter of the MIDI model; a measure outside any model gives its events
// the id 0.
int NextEventId(const CMidiMeasure& measure)
{
    const CMidiPart* pPart = measure.GetPart();
    CMidi* pMidi = pPart != nullptr ? pPart->GetMidi() : nullptr;
    return pMidi != nullptr ? pMidi->NextObjectId() : 0;
}

int DivisionOf(const CMidiMeasure& measure)
{
    const CMidiPart* pPart = measure.GetPart();
    const CMidi* pMidi = pPart != nullptr ? pPart->GetMidi() : nullptr;
    return pMidi != nullptr ? pMidi->GetDivision() : CMidi::DEFAULT_DIVISION;
}

// Units to ticks in 64 bits: a time past any bar (an unplaced grace
// event) must not wrap into one.
int UnitsToTicks(const CMidiMeasure& measure, std::int64_t nUnits)
{
    // The units of one quarter give exactly one division of ticks; anything between two ticks is
    // cut off, not rounded. Only the upper end is limited, so a negative time stays negative.
    const std::int64_t nTicks = nUnits * DivisionOf(measure) / CMidiSystem::SCORE_UNITS_PER_QUARTER;
    return static_cast<int>(std::min<std::int64_t>(nTicks, INT32_MAX));
}

// An onset and a duration cut at the bar's length; one at or past the end
// sounds for nothing at the end.
void ClampToBar(int nLength, int& nOnset, int& nDuration)
{
    // The sum is made in 64 bits because UnitsToTicks can answer INT32_MAX as an onset. In a bar
    // of 1920 ticks, onset 1800 with duration 240 is cut to 120; onset 2000 leaves -80, which the
    // next step turns into onset 1920 and duration 0.
    if (static_cast<std::int64_t>(nOnset) + nDuration > nLength)
        nDuration = nLength - nOnset;
    // This also catches a duration of 0 that lies inside the bar: its onset moves to the bar's end
    // as well.
    if (nDuration <= 0) {
        nOnset = nLength;
        nDuration = 0;
    }
}

// The instrument of a staff voice 0 .. 3 of the chunk's staff; null for
// any other voice or without a staff.
CMidiInstrument* VoiceInstrument(CStaff* pStaff, int nVoice)
{
    constexpr int STAFF_VOICES = 4;
    return pStaff != nullptr && nVoice >= 0 && nVoice < STAFF_VOICES ? pStaff->GetVoiceInstrument(nVoice) : nullptr;
}

// The pointer answered is the chunk's control interface, and the same chunk gives the same pointer
// each time. SyncEventFromChunk relies on that when it looks for the chunk behind an event's
// source. Null means a chunk of another kind and lets ConvertChunkToMidi go on to its next test.
IControlChange* AsControlChange(CChunk* pChunk)
{
    if (auto* pControl = TagCast<CControlEvChunk>(pChunk))
        return pControl;
    if (auto* pPedal = TagCast<CPedalChunk>(pChunk))
        return pPedal;
    if (auto* pVisiting = TagCast<CVisitingPedalChunk>(pChunk))
        return pVisiting;
    if (auto* pStep = TagCast<CLongPedalStepChunk>(pChunk))
        return pStep;
    if (auto* pStepVisiting = TagCast<CLongPedalStepVisitingChunk>(pChunk))
        return pStepVisiting;
    return nullptr;
}

ITempoChange* AsTempoChange(CChunk* pChunk)
{
    if (auto* pMark = TagCast<CTempoMarkChunk>(pChunk))
        return pMark;
    if (auto* pRubato = TagCast<CTempoRubatoChunk>(pChunk))
        return pRubato;
    if (auto* pWord = TagCast<CTempoSymbolChunk>(pChunk))
        return pWord;
    return nullptr;
}

// Whether an event still stands in time order between its neighbours. A
// note's end event is placed after it whenever its length or offset
// changes, so the note alone is checked.
BOOL StandsInOrder(const CMidiMeasure& measure, const CMidiTrackEvent& event)
{
    const int nIndex = measure.GetEventIndex(&event);
    // An event that the measure does not hold has no place in its order.
    if (nIndex < 0)
        return FALSE;
    if (nIndex > 0 && CMidiMeasure::PlayedBefore(event, *measure.GetEvent(nIndex - 1)))
        return FALSE;
    return nIndex + 1 >= measure.GetEventCount() || !CMidiMeasure::PlayedBefore(*measure.GetEvent(nIndex + 1), event);
}

// A note of no length that moved on keeps its end event behind it.
void KeepEndEventBehind(CMidiMeasure& measure, CMidiTrackEvent& event)
{
    // The cast holds only for events that have a duration, hence the test before it. An end event
    // that lies in another measure is left where it is.
    CMidiTrackEvent* pEnd = event.HasDuration() ? static_cast<CMidiDurationEvent&>(event).GetEndEvent() : nullptr;
    if (pEnd != nullptr && pEnd->GetMeasure() == &measure
        && measure.GetEventIndex(pEnd) < measure.GetEventIndex(&event))
        measure.ReinsertEvent(pEnd, &event);
}

// A whole build puts the bar's key event before the events the chunks make
// at its tick: an event re-placed in front of it goes behind it.
void KeepBehindBarKey(CMidiMeasure& measure, CMidiTrackEvent& event)
{
    const int nIndex = measure.GetEventIndex(&event);
    // The search covers only the events behind this one that share its played offset, and stops at
    // the first with another. An event that is not in the measure has index -1 and skips the loop.
    for (int i = nIndex + 1; nIndex >= 0 && i < measure.GetEventCount(); ++i) {
        const CMidiTrackEvent* pNext = measure.GetEvent(i);
        if (pNext->GetPlayedOffset() != event.GetPlayedOffset())
            return;
        if (EventCast<CMidiMetaKeySignature>(pNext) != nullptr) {
            // Taking the event out moves the key event down by one, so index i is the place right
            // behind it: with the event at 2 and the key at 4, the key ends at 3 and the event at
            // 4.
            if (measure.MoveEventToIndex(&event, i))
                KeepEndEventBehind(measure, event);
            return;
        }
    }
}

// A refilled event takes its place in time order again, handed to this
// measure when another holds it; a tempo event stays in the bar's first
// measure. One still in order stays where it is, so that refilling the
// events of one tick in turn keeps their order.
void ReinsertOrAdd(CMidiMeasure& measure, CMidiTrackEvent* pEvent)
{
    // The holder decides the way: none leaves the event unplaced, this measure re-sorts it only
    // when it is out of order, and another measure gives it up to this one. The played offset has
    // to be set before the call, because the order is judged by it.
    CMidiMeasure* pHolder = pEvent->GetMeasure();
    if (pHolder == nullptr || (pHolder == &measure && StandsInOrder(measure, *pEvent)))
        return;
    if (pHolder == &measure || (EventCast<CMidiTempo>(pEvent) != nullptr && pHolder->GetBar() == measure.GetBar())) {
        pHolder->ReinsertEvent(pEvent, nullptr);
        KeepBehindBarKey(*pHolder, *pEvent);
    } else {
        // RemoveEvent hands over the ownership that AddEvent takes, so the event object survives
        // the change of measure and pointers to it stay good.
        measure.AddEvent(pHolder->RemoveEvent(pEvent, FALSE));
    }
}

// A head's note takes the place a whole build gives it among the notes of
// the head's event at its tick: after the note of the head before it
// (voices in slot order, heads in order), else before that of the head
// after it. So a head put back by undo, whose pitch comes back after it,
// sounds where it sounded.
void PlaceInChordOrder(CMidiMeasure& measure, CMidiNote& note, const CNoteBaseChunk& head)
{
    const CDurationChunk* pStem = head.GetStem();
    const CVerticalEventChunk* pEvent = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
    if (pEvent == nullptr || note.GetMeasure() != &measure)
        return;
    // The heads of all voice slots go into one list in build order, which makes the neighbours in
    // the list the neighbours in the chord.
    std::vector<CNoteBaseChunk*> heads;
    for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
        if (const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot))
            pVoice->CollectNoteHeads(heads);
    }
    const auto it = std::find(heads.begin(), heads.end(), &head);
    // A head its event does not list has no neighbours to go by, and its note stays where it is.
    if (it == heads.end())
        return;
    // The note of another head of the event that sounds with this one here.
    const auto beside = [&](const CNoteBaseChunk* pOther) -> const CMidiNote* {
        const CMidiNote* pOtherNote = pOther->GetMidiNote();
        return pOtherNote != nullptr && pOtherNote != &note && pOtherNote->GetMeasure() == &measure
                       && pOtherNote->GetPlayedOffset() == note.GetPlayedOffset()
                   ? pOtherNote
                   : nullptr;
    };
    const int nFrom = measure.GetEventIndex(&note);
    // The index the note takes once it is out of the list.
    int nAt = -1;
    // The reverse iterator starts at the head just before this one, so the nearest earlier head
    // with a note at this tick wins. Heads without such a note are passed over.
    for (auto before = std::make_reverse_iterator(it); before != heads.rend() && nAt < 0; ++before) {
        if (const CMidiNote* pBefore = beside(*before)) {
            const int nBefore = measure.GetEventIndex(pBefore);
            // With the note at 5 and the earlier one at 2, it goes to 3. With the earlier one at
            // 7, taking the note out moves that to 6, so 7 is right behind it.
            nAt = nBefore < nFrom ? nBefore + 1 : nBefore;
        }
    }
    // Reached with nAt still -1 only when no earlier head sounds here. The nearest later head then
    // decides: at 8 it slides to 7 once the note at 5 is out, and the note takes 7 in front of it.
    for (auto after = it + 1; after != heads.end() && nAt < 0; ++after) {
        if (const CMidiNote* pAfter = beside(*after)) {
            const int nAfter = measure.GetEventIndex(pAfter);
            nAt = nAfter < nFrom ? nAfter : nAfter - 1;
        }
    }
    // When no other head of the event sounds at this tick, nAt stays -1 and the order is left as
    // ReinsertOrAdd or AddEvent made it.
    if (nAt >= 0 && nAt != nFrom && measure.MoveEventToIndex(&note, nAt))
        KeepEndEventBehind(measure, note);
}

// The score measure's MIDI partner, else the fallback.
CMidiMeasure* MidiPartnerOr(const CMeasure* pScoreMeasure, CMidiMeasure* pFallback)
{
    CMidiMeasure* pPartner = pScoreMeasure != nullptr ? pScoreMeasure->GetMidiMeasure() : nullptr;
    return pPartner != nullptr ? pPartner : pFallback;
}

// Group-made notes along the note's tie chain go before the chain is
// linked anew.
void DeleteGroupPieces(CMidiNote& note)
{
    // The pieces are gathered first and removed afterwards, so the walk never has to ask a removed
    // piece for its successor.
    std::vector<CMidiNote*> doomed;
    for (CMidiNote* pPiece = note.GetNextPiece(); pPiece != nullptr; pPiece = pPiece->GetNextPiece()) {
        if (pPiece->GetNoteGroup() != nullptr)
            doomed.push_back(pPiece);
    }
    for (CMidiNote* pPiece : doomed) {
        if (CMidiMeasure* pHolder = pPiece->GetMeasure())
            pHolder->RemoveEvent(pPiece, TRUE);
    }
}

// ---------- controller events

void FillControlEvent(CMidiControlEvent& event, IControlChange& source, int nIndex, CStaff* pStaff,
                      const CMidiMeasure& measure)
{
    // A controller event has no written time apart from the played one, so both offsets get the
    // same tick.
    const int nTick = UnitsToTicks(measure, source.GetEventTime(nIndex));
    event.SetOffsets(nTick, nTick);
    source.AddListener(&event, nIndex);
    event.SetControlSource(&source, nIndex);
    // Without an instrument for the voice, the event keeps the one it has.
    if (CMidiInstrument* pInstrument = VoiceInstrument(pStaff, source.GetEventVoice(nIndex)))
        event.SetInstrument(pInstrument);
    event.SetController(source.GetEventController(nIndex));
    event.SetValue(source.GetEventValue(nIndex));
}

// The event stops listening and leaves its measure.
void RemoveListeningEvent(IControlChange& source, CMidiControlEvent* pListener)
{
    // The source has to forget the event before the measure removes it, or its listener list would
    // still name an event that is gone.
    source.RemoveListener(pListener);
    if (CMidiMeasure* pHolder = pListener->GetMeasure())
        pHolder->RemoveEvent(pListener, TRUE);
}

// Works in two ways. With an event given, only that one is refilled, from the source's entry at
// its control index. Without one, the whole source is matched with its listeners by position:
// entry i refills listener i, missing listeners are made, and surplus ones are removed. The first
// event is answered in that case.
CMidiTrackEvent* ConvertControlChange(IControlChange& source, CMeasureChunk& chunk, CMidiMeasure& measure,
                                      CMidiControlEvent* pEvent)
{
    CStaff* pStaff = chunk.GetStaff();
    const int nCount = source.GetEventCount();
    if (pEvent != nullptr) {
        const int nIndex = pEvent->GetControlIndex();
        // The source may have fewer entries than when the event was linked; an event whose entry
        // is gone is given back unchanged.
        if (nIndex < 0 || nIndex >= nCount)
            return pEvent;
        FillControlEvent(*pEvent, source, nIndex, pStaff, measure);
        ReinsertOrAdd(measure, pEvent);
        return pEvent;
    }
    // Worked on as a copy, because filling and removing events adds and removes listeners of the
    // source while the loops run.
    const std::vector<CMidiControlEvent*> listeners = source.GetListeners();
    CMidiTrackEvent* pFirst = nullptr;
    for (int i = 0; i < nCount; ++i) {
        CMidiControlEvent* pListener =
            i < static_cast<int>(listeners.size()) ? listeners[static_cast<size_t>(i)] : nullptr;
        if (pListener == nullptr) {
            auto pMade = std::make_unique<CMidiControlEvent>(NextEventId(measure));
            FillControlEvent(*pMade, source, i, pStaff, measure);
            pListener = static_cast<CMidiControlEvent*>(measure.AddEvent(std::move(pMade)));
        } else {
            FillControlEvent(*pListener, source, i, pStaff, measure);
            ReinsertOrAdd(measure, pListener);
        }
        if (pFirst == nullptr)
            pFirst = pListener;
    }
    // With two entries and three listeners, the first two are refilled above and the third is
    // removed here. The max keeps a negative count from turning into a huge index.
    for (size_t i = static_cast<size_t>(std::max(nCount, 0)); i < listeners.size(); ++i)
        RemoveListeningEvent(source, listeners[i]);
    return pFirst;
}

// ---------- other events

// The event refilled, or made with its data and offsets before the
// measure adopts it, so that the measure counts its instrument.
template <class Event, class Make, class Fill>
CMidiTrackEvent* PlaceChunkEvent(CMeasureChunk& chunk, CMidiMeasure& measure, Event* pEvent, int nTick, Make make,
                                 Fill fill)
{
    std::unique_ptr<CMidiTrackEvent> pMade;
    if (pEvent == nullptr) {
        pMade = make(NextEventId(measure));
        // If the factory answers another kind of event than the caller asked for, the new event is
        // dropped and null answered.
        pEvent = EventCast<Event>(pMade.get());
        if (pEvent == nullptr)
            return nullptr;
    }
    fill(*pEvent);
    if (auto* pChannel = EventCast<CMidiEvent>(pEvent)) {
        // Only channel events carry an instrument; meta and system events pass by. An event whose
        // chunk has no staff voice 0 .. 3 keeps what it has.
        if (CMidiInstrument* pInstrument = VoiceInstrument(chunk.GetStaff(), chunk.GetVoice()))
            pChannel->SetInstrument(pInstrument);
    }
    // The offsets go in before the event is added or re-placed, because its place in the measure
    // is found by them.
    pEvent->SetOffsets(nTick, nTick);
    if (pMade != nullptr)
        measure.AddEvent(std::move(pMade));
    else
        ReinsertOrAdd(measure, pEvent);
    pEvent->SyncWith(&chunk);
    return pEvent;
}

CMidiTrackEvent* ConvertMidiChunk(CMidiChunk& chunk, CMidiMeasure& measure, CMidiTrackEvent* pEvent)
{
    const CMidiChunkState& state = chunk.GetState();
    const int nTick = UnitsToTicks(measure, state.nTime);
    // Binds status and type now and leaves the id open, so that PlaceChunkEvent draws an id from
    // the model only when it really makes an event.
    const auto make = [](int nStatus, int nType) {
        return [nStatus, nType](int nId) { return CreateMidiEvent(nId, nStatus, nType); };
    };
    switch (state.kind) {
    case TAG_PITCH_BEND:
        return PlaceChunkEvent(chunk, measure, EventCast<CMidiPitchBend>(pEvent), nTick,
                               make(CMidiTrackEvent::statusPitchBend, 0),
                               [&state](CMidiPitchBend& event) { event.SetValue(state.nValue1); });
    case TAG_CHANNEL_PRESSURE:
        return PlaceChunkEvent(chunk, measure, EventCast<CMidiChannelPressure>(pEvent), nTick,
                               make(CMidiTrackEvent::statusChannelPressure, 0),
                               [&state](CMidiChannelPressure& event) { event.SetValue(state.nValue2); });
    case TAG_KEY_PRESSURE:
        return PlaceChunkEvent(chunk, measure, EventCast<CMidiKeyPressure>(pEvent), nTick,
                               make(CMidiTrackEvent::statusKeyPressure, 0), [&state](CMidiKeyPressure& event) {
                                   // Key pressure uses both values of the chunk, the key in the
                                   // first and the pressure in the second. Channel pressure also
                                   // reads its amount from the second, while pitch bend and
                                   // program change read the first.
                                   event.SetValue(state.nValue2);
                                   event.SetKeyValue(state.nValue1);
                               });
    case TAG_PROGRAM_CHANGE:
        return PlaceChunkEvent(chunk, measure, EventCast<CMidiProgramChange>(pEvent), nTick,
                               make(CMidiTrackEvent::statusProgram, 0),
                               [&state](CMidiProgramChange& event) { event.SetProgram(state.nValue1); });
    case TAG_META: {
        auto* pMeta = EventCast<CMidiMetaEvent>(pEvent);
        // An event's meta type is not changed by refilling, so an event of another type counts as
        // none and a new one is made. The system exclusive case does the same with the status.
        if (pMeta != nullptr && pMeta->GetMetaType() != state.nDetail)
            pMeta = nullptr;
        return PlaceChunkEvent(chunk, measure, pMeta, nTick, make(CMidiTrackEvent::statusMeta, state.nDetail),
                               [&state](CMidiMetaEvent& event) { event.SetData(state.data); });
    }
    case TAG_SYSTEM_EXCLUSIVE: {
        // A detail other than the system exclusive status makes a system common event, and the
        // detail itself then becomes the first data byte below.
        const int nStatus = state.nDetail == CMidiTrackEvent::statusSysEx ? CMidiTrackEvent::statusSysEx
                                                                         : CMidiTrackEvent::statusSysCommon;
        auto* pSysEx = EventCast<CMidiSysExEvent>(pEvent);
        if (pSysEx != nullptr && pSysEx->GetStatus() != nStatus)
            pSysEx = nullptr;
        return PlaceChunkEvent(chunk, measure, pSysEx, nTick, make(nStatus, state.nDetail),
                               [&state](CMidiSysExEvent& event) {
                                   // A system-common event reads its type from the first byte.
                                   std::vector<BYTE> bytes = state.data;
                                   // The chunk keeps the type apart from its data: two data bytes
                                   // become three here, with the detail in front. The insertion is
                                   // made in a copy, so refilling again does not add it twice.
                                   if (CMidiSysCommon::Matches(event))
                                       bytes.insert(bytes.begin(), static_cast<BYTE>(state.nDetail));
                                   event.SetData(bytes);
                               });
    }
    default:
        return nullptr;
    }
}

CMidiTrackEvent* ConvertTempoChunk(CMeasureChunk& chunk, ITempoChange& tempo, CMidiMeasure& measure,
                                   CMidiTempo* pEvent)
{
    // Only tempo events are linked with tempo chunks.
    if (pEvent == nullptr)
        pEvent = static_cast<CMidiTempo*>(chunk.GetSyncPartner());
    const int nTick = UnitsToTicks(measure, tempo.GetTime());
    if (pEvent == nullptr) {
        auto pMade = std::make_unique<CMidiTempo>(NextEventId(measure));
        pMade->SetTick(nTick);
        pMade->SetBpm(tempo.GetTempo());
        pEvent = static_cast<CMidiTempo*>(measure.AddEvent(std::move(pMade)));
    } else {
        pEvent->SetTick(nTick);
        pEvent->SetBpm(tempo.GetTempo());
        // An event that is in no measure gets its new tick and tempo but is neither placed nor
        // linked again.
        if (pEvent->GetMeasure() == nullptr)
            return pEvent;
        ReinsertOrAdd(measure, pEvent);
    }
    pEvent->SyncWith(&chunk);
    return pEvent;
}

// The first verse's syllable; without one the event goes.
CMidiTrackEvent* ConvertLyric(CVerticalEventChunk& chunk, CMidiMeasure& measure, CMidiLyricText* pEvent)
{
    if (pEvent == nullptr)
        pEvent = EventCast<CMidiLyricText>(chunk.GetMidiEvent());
    const tagLyric syllable = chunk.GetLyric(0);
    // Three cases count as no syllable: no lyrics at all, the empty mark, and an empty text. An
    // event that had shown one leaves its measure, so a caller must go on with the answer and not
    // with the pointer it passed in.
    if (chunk.GetLyricCount() == 0 || syllable.empty != 0 || syllable.text.IsEmpty()) {
        if (pEvent != nullptr && pEvent->GetMeasure() != nullptr)
            pEvent->GetMeasure()->RemoveEvent(pEvent, TRUE);
        return nullptr;
    }
    CString strText;
    // A syllable that is just an underscore keeps its event, with an empty text. Otherwise the
    // separator is added unless it is a hyphen or an underscore: "lo" followed by a space becomes
    // "lo ".
    if (syllable.text != "_") {
        strText = syllable.text;
        if (syllable.separator != '-' && syllable.separator != '_')
            strText += syllable.separator;
    }
    const int nTick = UnitsToTicks(measure, chunk.GetTime());
    const auto make = [](int nId) {
        return CreateMidiEvent(nId, CMidiTrackEvent::statusMeta, CMidiMetaEvent::META_LYRIC);
    };
    return PlaceChunkEvent(chunk, measure, pEvent, nTick, make,
                           [&strText](CMidiLyricText& event) { event.SetText(strText); });
}

// Stems and rests: the playback groups of their marks and fermatas.
void ConvertDurationChunk(CDurationChunk& chunk)
{
    if (auto* pStem = TagCast<CStemChunk>(&chunk))
        pStem->RebuildArticulationGroups();
    if (chunk.HasHeads())
        chunk.UpdateVelocityGroup();
    chunk.UpdateFermataGroup();
    // A group the chunk kept from before the build takes its heads' new notes.
    if (CMidiFermata* pFermata = chunk.GetFermataGroup())
        pFermata->Relink();
}

// ---------- the whole build

BOOL ConvertTrackMeasures(CStaff& staff, CMidiTrack& track)
{
    CMidiPart* pPart = track.GetPart();
    for (int k = 0; k < staff.GetMeasureCount(); ++k) {
        CMeasure* pMeasure = staff.GetMeasure(k);
        // A gap in the staff ends the build of the track, since score and MIDI measures are paired
        // by index later on.
        if (pMeasure == nullptr)
            return FALSE;
        auto pOwned = std::make_unique<CMidiMeasure>(pMeasure->GetObjectId());
        CMidiMeasure* pMidiMeasure = pOwned.get();
        if (!track.AppendMeasure(std::move(pOwned), nullptr))
            return FALSE;
        CMidiSystem* pBar = pMidiMeasure->GetBar();
        // The tracks of a part share its bars, so the bar is linked again only when it does not
        // yet point to this measure's system.
        if (pBar != nullptr && pMeasure->GetSystem() != nullptr && pBar->GetScoreSystem() != pMeasure->GetSystem())
            pBar->SyncWith(pMeasure->GetSystem());
        pMidiMeasure->SyncWith(pMeasure);
        pMeasure->ApplyMeterToMidi(pMidiMeasure);
    }
    // One measure in every bar of the part.
    for (int k = track.GetMeasureCount(); pPart != nullptr && k < pPart->GetBarCount(); ++k) {
        // In a part of 12 bars, a staff with 10 measures gets two more, for the bar indexes 10 and
        // 11. They have no score partner, so they take ids from the model's counter.
        CMidi* pMidi = pPart->GetMidi();
        track.AppendMeasure(std::make_unique<CMidiMeasure>(pMidi != nullptr ? pMidi->NextObjectId() : 0),
                            pPart->GetBarByIndex(k));
    }
    return TRUE;
}

} // namespace

void EnableScoreMidiSync()
{
    g_bScoreMidiSync = TRUE;
}

void DisableScoreMidiSync()
{
    g_bScoreMidiSync = FALSE;
}

BOOL IsScoreMidiSyncEnabled()
{
    return g_bScoreMidiSync;
}

BOOL ConvertScoreToMidi(CScore* pScore, CMidi* pMidi)
{
    if (pScore == nullptr || pMidi == nullptr)
        return FALSE;
    // The old parts go before anything is tested further, so a build that fails leaves the model
    // without parts and not with its former content.
    pMidi->RemoveAllParts();
    // Without MIDI parts the score answers the drum track's levels it keeps.
    const int nDrumPan = pScore->GetDrumPan();
    const int nDrumVolume = pScore->GetDrumVolume();
    int nBeatUnit = 0, nDots = 0, nBeats = 0;
    pScore->GetDefaultTempo(nBeatUnit, nDots, nBeats);
    // The tempo is kept per quarter, so the score's beat is converted first: 80 for a beat one and
    // a half quarters long gives 120.
    pMidi->EnsureFirstTempo()->SetBpm(NoteValueToTicks(nBeatUnit, nDots, nBeats));
    if (pScore->GetPartCount() == 0) {
        pMidi->RemoveAllParts();
        return FALSE;
    }
    for (int i = 0; i < pScore->GetPartCount(); ++i) {
        // One failing part fails the whole build: the parts already made are removed too, so the
        // model is either complete or empty of parts.
        if (AddMidiPartFromScore(pScore->GetPart(i), pMidi, i, nDrumPan, nDrumVolume) == nullptr) {
            pMidi->RemoveAllParts();
            return FALSE;
        }
    }
    pMidi->EnsureFirstTempo();
    return TRUE;
}

CMidiPart* AddMidiPartFromScore(CPart* pPart, CMidi* pMidi, int nIndex, int nDrumPan, int nDrumVolume)
{
    if (pPart == nullptr || pMidi == nullptr)
        return nullptr;
    auto pOwned = std::make_unique<CMidiPart>(pPart->GetObjectId(), pMidi);
    CMidiPart* pMidiPart = pOwned.get();
    pMidi->InsertPart(nIndex, std::move(pOwned));
    // The part is in the model before it is filled. A failed conversion answers null with the part
    // still inserted, and ConvertScoreToMidi then clears all of them.
    if (!ConvertPartToMidi(pPart, pMidiPart))
        return nullptr;
    // Only the part that holds the score's drum track passes on the two drum levels; for the
    // others the arguments have no effect.
    if (const CScore* pScore = pPart->GetScore(); pScore != nullptr && pScore->GetDrumTrackPart() == pPart) {
        CMidiInstrument* pDrums = pMidi->GetDrumInstrument();
        pDrums->SetPan(nDrumPan);
        pDrums->SetVolume(nDrumVolume);
        pMidi->SetDrumTrackPart(pMidiPart);
    }
    return pMidiPart;
}

// The steps build on each other: the link to the score part, then all bars, then the tracks whose
// measures lie in those bars, and the spanners last. Reset makes the function usable on a part
// that already has content.
BOOL ConvertPartToMidi(CPart* pPart, CMidiPart* pMidiPart)
{
    if (pPart == nullptr || pMidiPart == nullptr)
        return FALSE;
    pMidiPart->Reset();
    pMidiPart->SyncWith(pPart);
    CSystemManager* pManager = pPart->GetSystemManager();
    if (pManager == nullptr)
        return FALSE;
    for (int k = 0; k < pManager->GetSystemCount(); ++k) {
        CSystem* pSystem = pManager->GetSystem(k);
        pMidiPart->AddBar(pSystem->GetObjectId(), k, FALSE)->SyncWith(pSystem);
    }
    for (int s = 0; s < pManager->GetStaffCount(); ++s) {
        CStaff* pStaff = pManager->GetStaff(s);
        if (pStaff->GetKind() != CStaff::kindNormal)
            continue;
        auto pOwned = std::make_unique<CMidiTrack>(pStaff->GetObjectId(), FALSE);
        CMidiTrack* pTrack = pOwned.get();
        // Appended before it is converted, because ConvertTrackMeasures asks the track for its
        // part and that part's bars.
        pMidiPart->AppendTrack(std::move(pOwned));
        if (!ConvertStaffToMidiTrack(pStaff, pTrack))
            return FALSE;
    }
    // The groups of spanners reaching into later measures, or to a stem
    // moved into another staff, hold all their notes only once every
    // track has them.
    for (int s = 0; s < pManager->GetStaffCount(); ++s) {
        CStaff* pStaff = pManager->GetStaff(s);
        // The same test as in the loop above, so that only staves that were given a track are
        // visited.
        if (pStaff->GetKind() != CStaff::kindNormal)
            continue;
        pStaff->SyncSpannersToMidi();
        if (CMidiTrack* pTrack = pStaff->GetMidiTrack())
            pTrack->FlushPendingUpdates(TRUE);
    }
    return TRUE;
}

BOOL ConvertStaffToMidiTrack(CStaff* pStaff, CMidiTrack* pTrack)
{
    if (pStaff == nullptr || pTrack == nullptr)
        return FALSE;
    pTrack->SyncWith(pStaff);
    // The voices play on instruments of the set from the start, as they do
    // when the staff is loaded beside its MIDI model, so that no later note
    // makes one.
    for (int nVoice = 0; nVoice < CStaff::VOICE_COUNT; ++nVoice)
        pStaff->GetVoiceInstrument(nVoice);
    // All measures are made before the first one is filled, so that a chunk converted in one
    // measure can already find the next, as the tie test in IsMidiNoteContinuation does.
    if (!ConvertTrackMeasures(*pStaff, *pTrack))
        return FALSE;
    CMidiMeasure* pMidiMeasure = pTrack->GetFirstMeasure();
    // Both lists are walked in step, the k-th score measure filling the k-th MIDI measure. The
    // measures added for surplus bars lie behind these and stay as they are.
    for (int k = 0; k < pStaff->GetMeasureCount() && pMidiMeasure != nullptr; ++k) {
        if (!pStaff->GetMeasure(k)->ConvertToMidi(pMidiMeasure))
            return FALSE;
        pMidiMeasure = pMidiMeasure->GetNext();
    }
    pTrack->FlushPendingUpdates(TRUE);
    // The track ends with its last bar, not with its last event: a bar starting at 5760 with a
    // length of 1920 puts the end at 7680.
    if (const CMidiMeasure* pLast = pTrack->GetLastMeasure(); pLast != nullptr && pLast->GetBar() != nullptr)
        pTrack->SetEndOfTrack(pLast->GetBar()->GetStartTick() + pLast->GetBar()->GetLength());
    return TRUE;
}

// Computes the played and the written position of a head's note, refills the note or makes one,
// and then links it with its tied neighbours. The links come last because their test compares
// keys, offsets and durations, which must be the new ones by then.
CMidiNote* ConvertNoteToMidi(CNoteBaseChunk* pChunk, CMidiMeasure* pMeasure, CMidiNote* pNote)
{
    // With the sync off, the note comes back untouched, and a null stays null, so no note is made.
    if (!g_bScoreMidiSync)
        return pNote;
    if (pChunk == nullptr || pMeasure == nullptr)
        return nullptr;
    const CDurationChunk* pStem = pChunk->GetStem();
    const CVerticalEventChunk* pEvent = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
    const int nKey = std::clamp(pChunk->GetMidiKey(FALSE), 0, 127);
    const int nLength = pMeasure->GetLength();
    int nOnset = pEvent != nullptr ? UnitsToTicks(*pMeasure, pEvent->GetTime()) : 0;
    int nDuration = pStem != nullptr ? UnitsToTicks(*pMeasure, pStem->GetDuration(FALSE)) : 0;
    ClampToBar(nLength, nOnset, nDuration);
    // What preceding grace events took from the event, and what the grace
    // rule takes from a grace note, count in the written length.
    const std::int64_t nLeadUnits = pEvent != nullptr ? pEvent->GetTimeOffset() : 0;
    const std::int64_t nRawUnits = pStem != nullptr ? pStem->GetDuration(TRUE) : 0;
    const std::int64_t nPlayedUnits = pStem != nullptr ? pStem->GetDuration(FALSE) : 0;
    // The part of the shortening that the lead does not explain. In ticks: a grace note of 120
    // that plays for 60 with no lead has 60 missing, and its written duration becomes 60 + 0 + 60
    // = 120.
    const std::int64_t nShortUnits = std::max<std::int64_t>(nRawUnits - nPlayedUnits - nLeadUnits, 0);
    const int nLead = UnitsToTicks(*pMeasure, nLeadUnits);
    // Takes the lead back out. A note of 480 that gave 60 to a grace note before it plays from 60
    // for 420; written, it starts at 60 - 60 = 0 and lasts 420 + 60 = 480, with nothing else
    // missing.
    int nWrittenOnset = nOnset - nLead;
    int nWrittenDuration = nDuration + nLead + UnitsToTicks(*pMeasure, nShortUnits);
    ClampToBar(nLength, nWrittenOnset, nWrittenDuration);
    const int nVelocity = std::clamp(pChunk->GetEffectiveVelocity(), 0, 127);

    if (pNote != nullptr) {
        pNote->SetPitch(nKey);
        pNote->SetVelocities(nVelocity, nVelocity, FALSE);
        pNote->SetOffVelocities(nVelocity, nVelocity, FALSE);
        pNote->SetOffsets(nOnset, nWrittenOnset);
        pNote->SetDurations(nDuration, nWrittenDuration);
        // Comes after the new offsets, by which the order is judged, and before PlaceInChordOrder,
        // which does nothing for a note outside this measure.
        ReinsertOrAdd(*pMeasure, pNote);
        PlaceInChordOrder(*pMeasure, *pNote, *pChunk);
    } else {
        auto pMade = std::make_unique<CMidiNote>(NextEventId(*pMeasure), nKey, nVelocity, nOnset, nDuration);
        pMade->SetWrittenOffset(nWrittenOnset);
        pMade->SetWrittenDuration(nWrittenDuration);
        pNote = static_cast<CMidiNote*>(pMeasure->AddEvent(std::move(pMade)));
        PlaceInChordOrder(*pMeasure, *pNote, *pChunk);
    }
    const CMeasure* pScoreMeasure = pStem != nullptr ? pStem->GetMeasure() : nullptr;
    if (pScoreMeasure != nullptr && pScoreMeasure->GetStaff() != nullptr) {
        if (CMidiInstrument* pInstrument = pScoreMeasure->GetStaff()->GetVoiceInstrument(pChunk->GetVoice()))
            pNote->SetInstrument(pInstrument);
    }
    // Linked before the ties are looked up: a tied neighbour converted later finds this note
    // through its head.
    pNote->SyncWithChunk(pChunk);

    // Ties only between equal keys that touch.
    const CNoteBaseChunk* pTiedNext = pChunk->GetTiedNext();
    // A tied head that has not been converted has no note yet, so the tie is left open here and
    // tested again from the other side when that head's turn comes.
    CMidiNote* pNext = pTiedNext != nullptr ? pTiedNext->GetMidiNote() : nullptr;
    // Keys are compared, not spellings, so a tie between C sharp and D flat holds. A neighbour
    // that does not start where this note ends is not joined.
    if (pNext != nullptr && (pNext->GetKey() != nKey || !IsMidiNoteContinuation(pNote, pNext)))
        pNext = nullptr;
    // Has to come before SetNextPiece, because it finds the pieces by walking the old chain.
    DeleteGroupPieces(*pNote);
    pNote->SetNextPiece(pNext);
    pNote->SetNextChained(nullptr);
    const CNoteBaseChunk* pTiedPrevious = pChunk->GetTiedPrevious();
    CMidiNote* pPrevious = pTiedPrevious != nullptr ? pTiedPrevious->GetMidiNote() : nullptr;
    if (pPrevious != nullptr && (pPrevious->GetKey() != nKey || !IsMidiNoteContinuation(pPrevious, pNote)))
        pPrevious = nullptr;
    pNote->SetPrevPiece(pPrevious);
    pNote->SetPrevChained(nullptr);
    return pNote;
}

// Sends a chunk to the converter for its kind, tested in turn, with the given event cast to the
// type that converter refills. An event of another type arrives there as null and is treated as
// missing. A null answer is not always a failure: stems and rests update their groups and have no
// event of their own.
CMidiTrackEvent* ConvertChunkToMidi(CChunk* pChunk, CMidiMeasure* pMeasure, CMidiTrackEvent* pEvent)
{
    if (pChunk == nullptr || pMeasure == nullptr)
        return nullptr;
    if (auto* pHead = TagCast<CNoteBaseChunk>(pChunk))
        return ConvertNoteToMidi(pHead, pMeasure, EventCast<CMidiNote>(pEvent));
    if (auto* pDuration = TagCast<CDurationChunk>(pChunk)) {
        ConvertDurationChunk(*pDuration);
        return nullptr;
    }
    auto* pMeasureChunk = TagCast<CMeasureChunk>(pChunk);
    if (pMeasureChunk == nullptr)
        return nullptr;
    if (IControlChange* pControl = AsControlChange(pChunk))
        return ConvertControlChange(*pControl, *pMeasureChunk, *pMeasure, EventCast<CMidiControlEvent>(pEvent));
    if (auto* pMidiChunk = TagCast<CMidiChunk>(pChunk))
        return ConvertMidiChunk(*pMidiChunk, *pMeasure, pEvent);
    if (ITempoChange* pTempo = AsTempoChange(pChunk))
        return ConvertTempoChunk(*pMeasureChunk, *pTempo, *pMeasure, EventCast<CMidiTempo>(pEvent));
    if (auto* pVertical = TagCast<CVerticalEventChunk>(pChunk)) {
        // Done for each vertical event, with or without a syllable, since ConvertLyric may answer
        // null.
        if (CArpeggioChunk* pArpeggio = pVertical->GetArpeggio())
            pArpeggio->RefreshMidi();
        return ConvertLyric(*pVertical, *pMeasure, EventCast<CMidiLyricText>(pEvent));
    }
    return nullptr;
}

void RemoveControlChangeEvents(CChunk* pChunk)
{
    IControlChange* pSource = AsControlChange(pChunk);
    if (pSource == nullptr)
        return;
    // Copied first, because each removal shortens the source's own list.
    const std::vector<CMidiControlEvent*> listeners = pSource->GetListeners();
    for (CMidiControlEvent* pListener : listeners)
        RemoveListeningEvent(*pSource, pListener);
}

// Refreshes an event from the chunk it came from. The event itself comes back when there is
// nothing to refresh it from. Null comes back for a status that is not handled and for a lyric
// whose syllable is gone, so callers must replace their pointer by the answer.
CMidiTrackEvent* SyncEventFromChunk(CMidiTrackEvent* pEvent)
{
    if (pEvent == nullptr)
        return nullptr;
    CMidiMeasure* pMeasure = pEvent->GetMeasure();
    CChunk* pChunk = TagCast<CChunk>(pEvent->GetScorePartner());
    switch (pEvent->GetStatus()) {
    case CMidiTrackEvent::statusNoteOn: {
        auto* pNote = EventCast<CMidiNote>(pEvent);
        CNoteBaseChunk* pHead = pNote != nullptr ? pNote->GetNoteChunk() : nullptr;
        const CMeasure* pScoreMeasure = pHead != nullptr && pHead->GetStem() != nullptr ? pHead->GetStem()->GetMeasure()
                                                                                       : nullptr;
        // The measure is taken from where the head stands now, so a note whose head has moved is
        // carried into the new measure by ReinsertOrAdd.
        CMidiMeasure* pTarget = MidiPartnerOr(pScoreMeasure, pMeasure);
        return pHead != nullptr && pTarget != nullptr ? ConvertNoteToMidi(pHead, pTarget, pNote) : pEvent;
    }
    case CMidiTrackEvent::statusControl: {
        auto* pControl = EventCast<CMidiControlEvent>(pEvent);
        IControlChange* pSource = pControl->GetControlSource();
        const CMeasure* pScoreMeasure = pMeasure != nullptr ? pMeasure->GetScoreMeasure() : nullptr;
        if (pSource == nullptr || pScoreMeasure == nullptr)
            return pEvent;
        // The event knows its source only as an interface, but the converter needs the chunk for
        // its staff, so the score measure is searched for the chunk with that interface.
        for (const auto& pCandidate : pScoreMeasure->GetChunks()) {
            if (AsControlChange(pCandidate.get()) == pSource)
                return ConvertControlChange(*pSource, *pCandidate, *pMeasure, pControl);
        }
        return pEvent;
    }
    case CMidiTrackEvent::statusProgram:
        // A program change that follows its instrument is not driven by a chunk and is left alone.
        if (static_cast<const CMidiProgramChange*>(pEvent)->FollowsInstrument())
            return pEvent;
        break;
    case CMidiTrackEvent::statusKeyPressure:
    case CMidiTrackEvent::statusChannelPressure:
    case CMidiTrackEvent::statusPitchBend:
    case CMidiTrackEvent::statusSysEx:
    case CMidiTrackEvent::statusSysCommon:
    case CMidiTrackEvent::statusMeta:
        break;
    default:
        return nullptr;
    }
    // A chunk that moved to another measure takes its event along.
    const auto* pMeasureChunk = TagCast<CMeasureChunk>(pChunk);
    const CMeasure* pScoreMeasure = pMeasureChunk != nullptr ? pMeasureChunk->GetMeasure() : nullptr;
    CMidiMeasure* pTarget = MidiPartnerOr(pScoreMeasure, pMeasure);
    if (pChunk == nullptr || pTarget == nullptr)
        return pEvent;
    return ConvertChunkToMidi(pChunk, pTarget, pEvent);
}

// Tells whether B starts exactly where A stops, so that the two can sound as one. Inside a measure
// the ticks must match: 480 + 480 needs B at 960. Across a bar line A must reach the bar's end and
// B must start at 0 of the very next measure. Keys are not compared here; ConvertNoteToMidi does
// that itself. A note in no measure continues nothing.
BOOL IsMidiNoteContinuation(const CMidiNote* pA, const CMidiNote* pB)
{
    if (pA == nullptr || pB == nullptr)
        return FALSE;
    const CMidiMeasure* pMeasure = pA->GetMeasure();
    const int nEnd = pA->GetPlayedOffset() + pA->GetPlayedDuration();
    if (pMeasure != nullptr && pB->GetMeasure() == pMeasure)
        return nEnd == pB->GetPlayedOffset();
    return pMeasure != nullptr && pB->GetMeasure() != nullptr && pB->GetMeasure() == pMeasure->GetNext()
           && nEnd >= pMeasure->GetLength() && pB->GetPlayedOffset() == 0;
}

// Answers the played duration and sets nOnset, both in ticks and cut at the bar's end. In a bar of
// 1920, onset 1800 with duration 240 gives 120, and onset 2000 gives onset 1920 and 0. Unlike in
// ClampToBar, a duration of 0 inside the bar keeps its onset.
int GetPlayedTicks(const CDurationChunk& chunk, const CMidiMeasure& measure, int& nOnset)
{
    const CVerticalEventChunk* pEvent = chunk.GetVerticalEvent();
    nOnset = pEvent != nullptr ? UnitsToTicks(measure, pEvent->GetTime()) : 0;
    int nDuration = UnitsToTicks(measure, chunk.GetDuration(FALSE));
    const int nLength = measure.GetLength();
    if (static_cast<std::int64_t>(nOnset) + nDuration > nLength) {
        nDuration = nLength - nOnset;
        if (nDuration <= 0)
            nOnset = nLength;
    }
    return std::max(nDuration, 0);
}

// Scales a count of the given note value to quarters; the product is made in 64 bits and the
// fraction is cut off. A value one and a half quarters long turns 80 into 120.
int NoteValueToTicks(int nType, int nDots, int nValue)
{
    return static_cast<int>(static_cast<std::int64_t>(nValue) * NoteValueFactor(nType, nDots) / QUARTER_NOTE_FACTOR);
}

// The way back from NoteValueToTicks: 120 quarters become 80 of a value one and a half quarters
// long. Both cut fractions, so a round trip can lose one: 81 becomes 121 and returns as 80. A
// factor of 0 or less gives 0 instead of a division by zero.
int QuarterValueToNoteValue(int nValue, int nType, int nDots)
{
    const int nFactor = NoteValueFactor(nType, nDots);
    return nFactor > 0 ? static_cast<int>(static_cast<std::int64_t>(nValue) * QUARTER_NOTE_FACTOR / nFactor) : 0;
}

} // namespace tv
