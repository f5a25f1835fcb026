/*
 * Turns a MIDI model into a score: ConvertMidiToScore snaps the model to the grid, splits it by
 * track, and publishes it with the options in a shared context while a callback makes the new
 * document. MidiToScoreContext::Run picks that context up and starts ConvertMidiToScoreTask under
 * a progress display. From there the work descends from part to track to measure, and inside one
 * track voices are assigned first, then measures are notated, then ties are drawn across bar
 * lines. One operation manager is passed down through all levels, and a null result from a lower
 * level stops those above it.
 */
#include "MIDI/MidiToScore.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiQuantize.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiVoiceNotation.h"
#include "Resources/ResourceIds.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Part.h"
#include "Score/PercussionMap.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace tv {

namespace {

// The one conversion in progress, null between End and the next Begin. It carries the model and
// options to Run, past a callback that takes no arguments.
std::unique_ptr<MidiToScoreContext> s_pMidiToScoreContext;

// System layout values of a converted part (1/360 mm): the gap above, the
// left indent of the first and of the other systems, the name position.
constexpr int MIDI_SCORE_SYSTEM_GAP = 304;
// The first system is indented more than the others; LayOutMeasuresPerSystem subtracts this larger
// indent when it works out the room for a line.
constexpr int MIDI_SCORE_FIRST_INDENT = 6705;
constexpr int MIDI_SCORE_INDENT = 2133;
constexpr int MIDI_SCORE_NAME_POSITION = -1524;
// The final barline kind, and the percussion channel (10, as index 9).
constexpr int MIDI_SCORE_FINAL_BARLINE = 3;
// Channels count from 0 here, so the tenth channel compares equal to 9.
constexpr int MIDI_SCORE_DRUM_CHANNEL = 9;
// Average keys that choose the clef, less the transposition.
constexpr int MIDI_SCORE_TREBLE_FROM = 60;
// The two limits lie apart so that the clef does not flicker: treble gives way to bass below 50,
// bass to treble from 70, and an average of 50 to 69 keeps the clef in use.
constexpr int MIDI_SCORE_TO_BASS_BELOW = 50;
constexpr int MIDI_SCORE_TO_TREBLE_FROM = 70;
// The beat unit of a tempo mark and of the default tempo: a quarter.
constexpr int MIDI_SCORE_QUARTER_UNIT = 4;
// Voice indexes run from 0 to 3. The arrays indexed by voice take their size from this, so an
// index must be checked against it before use.
constexpr int MIDI_SCORE_VOICES = 4;

// The progress helpers accept null, so the conversion can run without a display. Each range begun
// has to be ended on every way out, the early returns included, or the ranges around it lose their
// nesting.
void BeginProgressRange(CProgressInterface* pProgress, int nSteps)
{
    if (pProgress != nullptr)
        pProgress->BeginSubRange(nSteps);
}

void EndProgressRange(CProgressInterface* pProgress)
{
    if (pProgress != nullptr)
        pProgress->EndSubRange();
}

void AdvanceProgress(CProgressInterface* pProgress)
{
    if (pProgress != nullptr)
        pProgress->AdvanceStep(1);
}

// Without a progress object nothing can cancel, so the answer is FALSE.
BOOL IsProgressCancelled(const CProgressInterface* pProgress)
{
    return pProgress != nullptr && pProgress->IsCancelled();
}

// A note that a note group made is played, not written.
BOOL IsWrittenNote(const CMidiNote* pNote)
{
    return pNote != nullptr && pNote->GetNoteGroup() == nullptr;
}

// Maps an end event back to the note it closes. Null means that the event is no end event, that it
// has no start, or that its start is a duration event of another kind than a note.
CMidiNote* StartNoteOf(CMidiTrackEvent* pEvent)
{
    if (!CMidiDurationEndEvent::Matches(*pEvent))
        return nullptr;
    // The cast relies on the Matches test above; other event types must not reach it.
    CMidiDurationEvent* pStart = static_cast<CMidiDurationEndEvent*>(pEvent)->GetStartEvent();
    return pStart != nullptr ? EventCast<CMidiNote>(static_cast<CMidiTrackEvent*>(pStart)) : nullptr;
}

// Takes null and answers null, which lets KeyCountOf pass a bar's first measure without testing
// it. With several key events in a measure the first one wins.
const CMidiMetaKeySignature* FindKeyEvent(const CMidiMeasure* pMeasure)
{
    if (pMeasure == nullptr)
        return nullptr;
    for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
        if (const auto* pKey = EventCast<CMidiMetaKeySignature>(pMeasure->GetEvent(i)))
            return pKey;
    }
    return nullptr;
}

// The key the measure starts or that is in effect there: the measure's
// own event, else the part's first track's in the bar, else the latest one
// before the bar on either track.
int KeyCountOf(const CMidiMeasure* pMeasure)
{
    const CMidiSystem* pBar = pMeasure->GetBar();
    const CMidiMeasure* pFirst = pBar != nullptr ? pBar->GetFirstMeasure() : nullptr;
    const CMidiMetaKeySignature* pKey = FindKeyEvent(pMeasure);
    if (pKey == nullptr)
        pKey = FindKeyEvent(pFirst);
    // The search runs only while no key is found, so a key event inside the bar outranks any
    // earlier one, and the measure's own track is asked before the first track. Without a key
    // anywhere the count is 0.
    const int nTick = pMeasure->GetStartTick() + 1;
    for (const CMidiMeasure* pOwner : {pMeasure, pFirst}) {
        if (pKey == nullptr && pOwner != nullptr && pOwner->GetTrack() != nullptr)
            pKey = EventCast<CMidiMetaKeySignature>(pOwner->GetTrack()->FindEventBefore(
                nTick, CMidiTrackEvent::statusMeta, CMidiMetaEvent::META_KEY_SIGNATURE));
    }
    return pKey != nullptr ? pKey->GetKey() : 0;
}

// The voices of one measure while they are given out: onsets with their
// chord groups, and which voices sound.
class CMidiVoiceAssignment {
public:
    // The limit is the highest voice index allowed, not a number of voices: 0 allows one voice, 1
    // allows two. It is capped at 3 because m_busy has four entries.
    CMidiVoiceAssignment(CMidiMeasure* pMeasure, int nVoiceLimit)
        : m_pMeasure(pMeasure), m_nLimit(std::min(nVoiceLimit, MIDI_SCORE_VOICES - 1))
    {
    }

    // Walks the events in their stored order, taking a voice at a new chord and giving it back at
    // a note's end. If A takes voice 0 and B enters while A sounds, B gets voice 1; once A's end
    // event has passed, the next chord gets voice 0 again.
    void Run()
    {
        for (int i = 0; i < m_pMeasure->GetEventCount(); ++i) {
            CMidiTrackEvent* pEvent = m_pMeasure->GetEvent(i);
            if (CMidiNote* pNote = EventCast<CMidiNote>(pEvent); IsWrittenNote(pNote))
                TakeNote(pNote);
            else if (CMidiNote* pStart = StartNoteOf(pEvent); pStart != nullptr && pStart->GetVoice() >= 0)
                m_busy[static_cast<size_t>(pStart->GetVoice())] = false;
        }
        // The spreading asks the measure which voices are used, so the measure has to be scanned
        // after the notes got their voices. The second scan takes in the notes that were moved,
        // since ConvertMidiMeasureToScore chooses the voices to write by the same query.
        m_pMeasure->ScanVoices();
        SpreadChordsIntoSilentVoices();
        m_pMeasure->ScanVoices();
    }

private:
    // Notes with the same written onset and end, which share one voice as a chord. The times are
    // offsets within the measure.
    struct ChordGroup {
        int nOnset;
        int nEnd;
        int nVoice;
        std::vector<CMidiNote*> notes;
    };

    static int EndOf(const CMidiNote* pNote) { return pNote->GetWrittenOffset() + pNote->GetWrittenDuration(); }

    // Takes the lowest free index, which keeps the notes in as few voices as possible. The voice
    // stays busy until Run meets an end event for it; -1 means that all voices up to the limit are
    // taken.
    int TakeFreeVoice()
    {
        for (int v = 0; v <= m_nLimit; ++v) {
            if (!m_busy[static_cast<size_t>(v)]) {
                m_busy[static_cast<size_t>(v)] = true;
                return v;
            }
        }
        return -1;
    }

    void TakeNote(CMidiNote* pNote)
    {
        const int nOnset = pNote->GetWrittenOffset();
        const int nEnd = EndOf(pNote);
        // A note joins a chord only when both onset and end agree. Notes at 0 to 480 and 0 to 240
        // start together but land in different groups, and so in different voices, because one
        // voice cannot hold two lengths at once.
        auto found = std::find_if(m_groups.begin(), m_groups.end(), [&](const ChordGroup& group) {
            return group.nOnset == nOnset && group.nEnd == nEnd
                   && std::none_of(group.notes.begin(), group.notes.end(),
                                   [&](const CMidiNote* p) { return p->GetKey() == pNote->GetKey(); });
        });
        // The same key twice in a chord goes to a group of its own.
        if (found == m_groups.end()) {
            // The voice is taken once for the group, not for each note; later notes of the chord
            // reuse the number stored here.
            m_groups.push_back({nOnset, nEnd, TakeFreeVoice(), {}});
            found = m_groups.end() - 1;
        }
        pNote->SetVoice(found->nVoice);
        if (found->nVoice >= 0)
            found->notes.push_back(pNote);
    }

    // A chord alone in its span while voices used elsewhere in the measure
    // are silent hands its last notes to them, so that each voice sounds.
    void SpreadChordsIntoSilentVoices()
    {
        // The points where the set of sounding chords can change. Between two neighbouring times
        // it is constant, so testing these points is enough.
        std::set<int> times;
        for (const ChordGroup& group : m_groups) {
            times.insert(group.nOnset);
            times.insert(group.nEnd);
        }
        // For each time, marks the voices that are used somewhere in the measure but covered by no
        // group at that moment. Spans are half open: a chord from 0 to 480 covers 0 but not 480,
        // so its voice counts as silent at 480.
        std::map<int, std::array<bool, MIDI_SCORE_VOICES>> silent;
        for (int nTime : times) {
            std::array<bool, MIDI_SCORE_VOICES> flags{};
            for (int v = 0; v < MIDI_SCORE_VOICES; ++v)
                flags[static_cast<size_t>(v)] = m_pMeasure->IsVoiceUsed(v) != FALSE;
            for (const ChordGroup& group : m_groups) {
                if (group.nOnset <= nTime && nTime < group.nEnd)
                    flags[static_cast<size_t>(group.nVoice)] = false;
            }
            silent[nTime] = flags;
        }
        for (ChordGroup& group : m_groups) {
            if (group.notes.size() < 2)
                continue;
            // The group is left whole if another chord starts or ends inside its span. With times
            // 0, 240 and 480, a chord from 0 to 480 is skipped because 240 comes before its end; a
            // chord from 0 to 240 qualifies.
            const auto next = times.upper_bound(group.nOnset);
            if (next == times.end() || *next < group.nEnd)
                continue;
            // A reference, not a copy: a voice filled by one group must be seen as taken by the
            // next group with the same onset.
            auto& flags = silent[group.nOnset];
            // The first note always stays behind, so the group's own voice does not fall silent.
            // With three notes and silent voices 1 and 2, the third note goes to voice 1, the
            // second to voice 2, and the first keeps the voice it had.
            size_t nMovable = group.notes.size() - 1;
            for (int v = 0; v < MIDI_SCORE_VOICES && nMovable > 0; ++v) {
                if (!flags[static_cast<size_t>(v)])
                    continue;
                flags[static_cast<size_t>(v)] = false;
                group.notes[nMovable]->SetVoice(v);
                --nMovable;
            }
        }
    }

    CMidiMeasure* m_pMeasure;
    int m_nLimit;
    // Starts clear, and since each measure gets an assignment object of its own, no busy mark
    // carries over a bar line.
    std::array<bool, MIDI_SCORE_VOICES> m_busy{};
    std::vector<ChordGroup> m_groups;
};

// Clef per measure from the measure's average key; a percussion staff
// keeps its clef. Answers the keys the track uses.
std::array<bool, 256> SetClefsFromKeys(CMidiTrack* pTrack, CStaff* pStaff, COperationManager* pManager,
                                       int nTransposition, BOOL bPercussion)
{
    // Sized for 256 keys although only the 128 MIDI keys are filled in; the upper half stays
    // false. The percussion mapping receives this array.
    std::array<bool, 256> used{};
    int nClef = 0;
    for (int i = 0; i < pTrack->GetMeasureCount(); ++i) {
        CMeasure* pMeasure = pStaff->GetMeasure(i);
        if (pMeasure == nullptr)
            break;
        int nSum = 0;
        int nCount = 0;
        std::array<BYTE, 128> keys{};
        pTrack->GetMeasureByIndex(i)->SumNoteKeys(nSum, nCount, keys);
        for (size_t k = 0; k < keys.size(); ++k)
            used[k] = used[k] || keys[k] != 0;
        // The transposition is taken off every note, so the average is that of the written pitch.
        // A sum of 240 over 4 notes with a transposition of 12 gives (240 - 48) / 4 = 48, which
        // starts the staff in bass clef. A measure without notes gives 0, the value that stands
        // for no information below.
        const int nAverage = nCount != 0 ? (nSum - nCount * nTransposition) / nCount : 0;
        int nType = nClef;
        // The first measure has no clef to keep, so a single limit of 60 decides, and an empty one
        // gets treble. Later measures change only past the wider limits, and an empty one keeps
        // the clef before it.
        if (i == 0)
            nType = bPercussion                                            ? CClefChunk::kindPercussion
                    : nAverage == 0 || nAverage >= MIDI_SCORE_TREBLE_FROM ? CClefChunk::kindTreble
                                                                          : CClefChunk::kindBass;
        else if (!bPercussion && nAverage > 0 && nClef == CClefChunk::kindTreble && nAverage < MIDI_SCORE_TO_BASS_BELOW)
            nType = CClefChunk::kindBass;
        else if (!bPercussion && nAverage > 0 && nClef == CClefChunk::kindBass && nAverage >= MIDI_SCORE_TO_TREBLE_FROM)
            nType = CClefChunk::kindTreble;
        // A clef is recorded only at a change, so a run of measures in one clef gets a single
        // entry.
        if (nType != nClef)
            pMeasure->SetStartClefType(pManager, nType);
        nClef = nType;
    }
    return used;
}

// Instrument, name and percussion channel of the staff from the track.
// Answers the transposition the notes are written with.
int SetStaffInstrument(CMidiTrack* pTrack, CStaff* pStaff, COperationManager* pManager, BOOL& bPercussion)
{
    // A track without an instrument falls back on the one the staff already has for its first
    // voice, and program 0 stands in if that is missing too.
    const CMidiInstrument* pInstrument = pTrack->GetInstrument();
    if (pInstrument == nullptr)
        pInstrument = pStaff->FindVoiceInstrument(0);
    const int nProgram = pInstrument != nullptr ? pInstrument->GetProgram() : 0;
    bPercussion = pInstrument != nullptr && pInstrument->GetChannel() == MIDI_SCORE_DRUM_CHANNEL;
    int nTransposition = 0;
    const CString strName = pTrack->GetName();
    const CScore* pScore = pStaff->GetPart() != nullptr ? pStaff->GetPart()->GetScore() : nullptr;
    // The track name and the program together select a template; -1 means none fits, or that the
    // staff belongs to no score.
    const int nTemplate = pScore != nullptr ? pScore->GetInstrumentTemplates().FindTemplate(strName.GetString(), nProgram) : -1;
    if (nTemplate >= 0) {
        pStaff->SetTemplate(pManager, nTemplate);
        // Percussion keys choose drum sounds, not pitches, so a template's transposition is not
        // applied to them and 0 is answered.
        if (!bPercussion)
            nTransposition = pScore->GetInstrumentTemplates().templates[nTemplate].transpose;
    } else {
        pStaff->SetNameAndAbbreviation(pManager, strName, strName);
    }
    for (int v = 0; v < MIDI_SCORE_VOICES; ++v) {
        tagVoiceInstrumentSettings settings = pStaff->GetVoiceSettings(v);
        // With a template the program already in the voice settings is kept. Without one the
        // track's program is written, clamped to 0 to 127 before it is narrowed to a byte.
        if (nTemplate < 0)
            settings.program = static_cast<BYTE>(std::clamp(nProgram, 0, 127));
        // All four voices get the percussion channel, because the notes of the track may be spread
        // over any of them.
        if (bPercussion) {
            settings.channel = MIDI_SCORE_DRUM_CHANNEL;
            settings.channelFixed = 1;
        }
        pStaff->SetVoiceSettings(v, settings);
    }
    return nTransposition;
}

// The part's systems, one per bar, with their layout values and meters.
void MakeSystemsForBars(CMidiPart* pMidiPart, CSystemManager* pSystems, COperationManager* pManager)
{
    for (int i = 0; i < pMidiPart->GetBarCount(); ++i) {
        const CMidiSystem* pBar = pMidiPart->GetBarByIndex(i);
        // A new part already has its first system, so bar 0 reuses it and only later bars append
        // one. System index and bar index therefore agree, which PlaceTempoMarks depends on when
        // it pairs measure j with system j.
        CSystem* pSystem = i == 0 ? pSystems->GetSystem(0) : pSystems->InsertSystem(pManager, pSystems->GetSystemCount(), FALSE);
        if (pSystem == nullptr)
            return;
        pSystem->SetLayoutParamRecorded(pManager, CSystem::paramLeftIndent,
                                        i == 0 ? MIDI_SCORE_FIRST_INDENT : MIDI_SCORE_INDENT);
        pSystem->SetLayoutParamRecorded(pManager, CSystem::paramNamePosition, MIDI_SCORE_NAME_POSITION);
        pSystem->SetLayoutParamRecorded(pManager, CSystem::paramVerticalGap, MIDI_SCORE_SYSTEM_GAP);
        // A meter is written where it changes, not on every bar.
        const CTimeSignatureChunk* pGoverning = pSystem->GetTimeSignature();
        if (pGoverning != nullptr && pGoverning->GetNumerator() == pBar->GetNumerator()
            && pGoverning->GetDenominator() == pBar->GetDenominator())
            continue;
        if (CTimeSignatureChunk* pTime = CTimeSignatureChunk::Insert(pManager, pSystem, pManager->NextObjectId()))
            pTime->SetMeter(pBar->GetNumerator(), pBar->GetDenominator(), TRUE);
    }
    // The final barline can be set only after all systems exist, since each append makes another
    // system the last.
    const int nLast = pSystems->GetSystemCount() - 1;
    if (CBarlineChunk* pRight = nLast >= 0 ? pSystems->GetSystem(nLast)->GetRightBarline() : nullptr)
        pRight->SetParam(pManager, CBarlineChunk::paramKind, MIDI_SCORE_FINAL_BARLINE);
}

// Tempo events of the model's first track become tempo marks on the first
// shown measure of each system.
void PlaceTempoMarks(CMidi* pMidi, CSystemManager* pSystems, COperationManager* pManager)
{
    // The marks are taken from the model's first track alone, and the same ones are placed in each
    // converted part.
    const CMidiTrack* pTrack = pMidi->GetFirstTrack();
    if (pTrack == nullptr)
        return;
    for (int j = 0; j < pTrack->GetMeasureCount() && j < pSystems->GetSystemCount(); ++j) {
        const CMidiMeasure* pMidiMeasure = pTrack->GetMeasureByIndex(j);
        CMeasure* pTarget = nullptr;
        // Takes the topmost staff whose measure is shown. Measures without notes are hidden by
        // ConvertMidiMeasureToScore, so the tracks have to be converted before this runs; a bar
        // shown on no staff gets no mark.
        for (int s = 0; s < pSystems->GetStaffCount() && pTarget == nullptr; ++s) {
            CMeasure* pMeasure = pSystems->GetStaff(s)->GetMeasure(j);
            if (pMeasure != nullptr && pMeasure->IsShown())
                pTarget = pMeasure;
        }
        const CMidiSystem* pBar = pMidiMeasure->GetBar();
        if (pTarget == nullptr || pBar == nullptr)
            continue;
        const int nDenominator = pBar->GetDenominator();
        // Positions are counted in steps of 1/128 of a quarter: 128 for a quarter beat, 256 for a
        // half and 512 for a whole. Denominators above 4 also use 128 steps for their beat.
        const int nUnitsPerBeat = nDenominator == 1 ? 512 : nDenominator == 2 ? 256 : 128;
        // At least 1 here and for the beats, because both are divisors below.
        const int nBeatTicks = std::max(pBar->GetBeatTicks(), 1);
        const int nBeats = std::max(pBar->GetNumerator(), 1);
        for (int i = 0; i < pMidiMeasure->GetEventCount(); ++i) {
            const auto* pTempo = EventCast<CMidiTempo>(pMidiMeasure->GetEvent(i));
            if (pTempo == nullptr)
                continue;
            // Widened before multiplying so that a large offset cannot overflow, then rounded down
            // to a step. In 4/4 with 480 ticks a beat, an offset of 960 gives 960 * 128 / 480 =
            // 256 steps, which is beat 2 of 4, half of MEASURE_POSITION_END.
            const long long nUnits = static_cast<long long>(pTempo->GetPlayedOffset()) * nUnitsPerBeat / nBeatTicks;
            const double dBeat = static_cast<double>(nUnits) / nUnitsPerBeat;
            const auto nX = static_cast<int>(dBeat / nBeats * MEASURE_POSITION_END);
            if (CTempoMarkChunk* pMark = CTempoMarkChunk::Insert(pManager, pTarget, std::min(nX, MEASURE_POSITION_END),
                                                                 pManager->NextObjectId()))
                pMark->SetProperties(pManager, MIDI_SCORE_QUARTER_UNIT, 0, pTempo->GetBpm());
        }
    }
}

// The tempo in beats per minute at the start of the piece, with the model's default when no tempo
// event is found there.
int DefaultTempoOf(const CMidi* pMidi)
{
    // The lookup is strictly before the tick: this is the tempo at tick 1.
    if (const auto* pTempo = EventCast<CMidiTempo>(pMidi->FindTempoAt(2)))
        return pTempo->GetBpm();
    return 60000000 / CMidi::DEFAULT_MICROSECONDS_PER_QUARTER;
}

} // namespace

// Brings a key count into the range -7 to 7 that a key signature can show. Counts within it pass
// unchanged; beyond it the remainder by 8 is taken of the size and the sign put back, so 9 becomes
// 1, -10 becomes -2 and 8 becomes 0.
int FoldMidiKeyCount(int nKey)
{
    const int nSize = std::abs(nKey);
    if (nSize <= 7)
        return nKey;
    return nKey < 0 ? -(nSize % 8) : nSize % 8;
}

MidiToScoreOptions MidiToScoreOptions::FromChoices(const CMidi& midi, int nOnsetChoice, int nDurationChoice,
                                                   int nRoundingMode, int nVoiceLimit, BOOL bDetectTriplets,
                                                   BOOL bPerMeasure, BOOL bSplitByChannel, int nMeasuresPerSystem)
{
    MidiToScoreOptions options;
    options.nOnsetGrid = GetMidiGridTicks(midi, nOnsetChoice);
    options.nDurationGrid = GetMidiGridTicks(midi, nDurationChoice);
    options.nRoundingMode = nRoundingMode;
    // A third of the finer grid, but never 0. Grids of 120 and 60 ticks give 20; a grid of 2 ticks
    // would give 0 and is raised to 1.
    options.nTolerance = std::max(1, std::min(options.nOnsetGrid, options.nDurationGrid) / 3);
    options.bDetectTriplets = bDetectTriplets;
    options.bPerMeasure = bPerMeasure;
    options.nVoiceLimit = nVoiceLimit;
    options.bSplitByChannel = bSplitByChannel;
    options.nMeasuresPerSystem = nMeasuresPerSystem;
    return options;
}

// Replaces any context left from before, so pointers obtained earlier through GetCurrent become
// invalid.
void MidiToScoreContext::Begin()
{
    s_pMidiToScoreContext = std::make_unique<MidiToScoreContext>();
}

// Null outside a Begin and End pair. The context keeps ownership, so callers must not delete the
// pointer or hold it past End.
MidiToScoreContext* MidiToScoreContext::GetCurrent()
{
    return s_pMidiToScoreContext.get();
}

void MidiToScoreContext::End()
{
    s_pMidiToScoreContext.reset();
}

// Answers FALSE when no conversion is waiting or there is no score to fill. The task holds a plain
// pointer to the context, so End must not be called before RunTask returns.
BOOL MidiToScoreContext::Run(CScore* pScore)
{
    const MidiToScoreContext* pContext = GetCurrent();
    if (pContext == nullptr || pContext->m_pMidi == nullptr || pScore == nullptr)
        return FALSE;
    CProgressInterface progress([pContext, pScore](CProgressInterface* pProgress) {
        return ConvertMidiToScoreTask(pProgress, pContext->m_pMidi, pScore, pContext->m_nVoiceLimit,
                                      pContext->m_nMeasuresPerSystem)
               != FALSE;
    });
    progress.SetStatusText(IDS_MIDI_TO_SCORE_CONVERTING);
    return progress.RunTask() ? TRUE : FALSE;
}

BOOL ConvertMidiToScore(CMidi* pMidi, const MidiToScoreOptions& options, const std::function<BOOL()>& newDocument)
{
    // Everything below alters the caller's model in place: times are quantized and tracks are
    // split. A caller that needs the original has to pass a copy.
    if (pMidi == nullptr)
        return FALSE;
    QuantizeOptions quantize;
    quantize.nRoundingMode = options.nRoundingMode;
    quantize.nTolerance = options.nTolerance;
    quantize.bDetectTriplets = options.bDetectTriplets;
    if (options.bPerMeasure)
        QuantizeMidiMeasures(quantize, pMidi, options.nOnsetGrid, options.nDurationGrid);
    else
        QuantizeMidiTracks(quantize, pMidi, options.nOnsetGrid, options.nDurationGrid);
    // A limit below 1 leaves a single voice, which cannot hold chords of different lengths side by
    // side, so chord notes are evened out first.
    if (options.nVoiceLimit < 1)
        EqualizeChords(quantize, pMidi, TRUE);
    pMidi->ConvertToFormat1(options.bSplitByChannel);
    MidiToScoreContext::Begin();
    MidiToScoreContext* pContext = MidiToScoreContext::GetCurrent();
    pContext->m_pMidi = pMidi;
    pContext->m_nVoiceLimit = options.nVoiceLimit;
    pContext->m_nMeasuresPerSystem = options.nMeasuresPerSystem;
    // The context lives only for the duration of this call, so the callback has to run the
    // conversion before it returns. An empty callback makes nothing and yields FALSE, though the
    // model has been changed by then.
    const BOOL bMade = newDocument ? newDocument() : FALSE;
    MidiToScoreContext::End();
    return bMade;
}

// Both pMidi and pScore must be non-null; Run checks them beforehand. FALSE means that a part
// could not be made or the user cancelled, and parts already added are not taken out here.
BOOL ConvertMidiToScoreTask(CProgressInterface* pProgress, CMidi* pMidi, CScore* pScore, int nVoiceLimit,
                            int nMeasuresPerSystem)
{
    // Shares the score's id counter, so ids handed out during the conversion continue the score's
    // own numbering.
    COperationManager manager(nullptr, nullptr, &pScore->GetObjectIdCounter());
    BeginProgressRange(pProgress, pMidi->GetPartCount());
    manager.BeginOperation(0);
    BOOL bDone = TRUE;
    for (int p = 0; p < pMidi->GetPartCount() && bDone; ++p) {
        CPart* pPart = pScore->InsertPart(&manager, pScore->GetPartCount());
        if (pPart == nullptr || ConvertMidiPartToScore(pMidi->GetPart(p), pPart, &manager, pProgress, nVoiceLimit) == nullptr) {
            bDone = FALSE;
            break;
        }
        LayOutMeasuresPerSystem(pPart, &manager, nMeasuresPerSystem);
        AdvanceProgress(pProgress);
    }
    // Reached after a failure as well, since the loop is left by break; the operation and the
    // progress range are closed either way.
    manager.EndOperation();
    EndProgressRange(pProgress);
    return bDone;
}

CPart* ConvertMidiPartToScore(CMidiPart* pMidiPart, CPart* pPart, COperationManager* pManager,
                              CProgressInterface* pProgress, int nVoiceLimit)
{
    CSystemManager* pSystems = pPart->GetSystemManager();
    CScore* pScore = pPart->GetScore();
    CMidi* pMidi = pMidiPart->GetMidi();
    BeginProgressRange(pProgress, pMidiPart->GetTrackCount(FALSE));
    // The systems come first because the staves get their measures from them:
    // CreateMissingMeasures below needs the bars to exist.
    MakeSystemsForBars(pMidiPart, pSystems, pManager);
    if (pScore != nullptr && pMidi != nullptr)
        pScore->SetDefaultTempo(pManager, MIDI_SCORE_QUARTER_UNIT, 0, DefaultTempoOf(pMidi));
    BOOL bFirstStaff = TRUE;
    for (int t = 0; t < pMidiPart->GetTrackCount(FALSE); ++t) {
        CMidiTrack* pTrack = pMidiPart->GetTrack(t);
        // The model's first track gets no staff. Its tempo events are handled by PlaceTempoMarks,
        // and its key events by KeyCountOf.
        if (pTrack->IsFirstTrack())
            continue;
        // The part already has one staff, which the first converted track takes over; every
        // further track adds its own. A flag is used and not the index, since the skipped track
        // also counts in t.
        CStaff* pStaff = bFirstStaff ? pSystems->GetStaff(0)
                                     : pPart->InsertStaff(pManager, INT_MAX, CStaff::kindNormal, nullptr);
        bFirstStaff = FALSE;
        if (pStaff == nullptr)
            break;
        pStaff->CreateMissingMeasures(pManager);
        if (ConvertMidiTrackToStaff(pTrack, pStaff, pManager, pProgress, nVoiceLimit) == nullptr) {
            EndProgressRange(pProgress);
            return nullptr;
        }
        AdvanceProgress(pProgress);
    }
    if (pMidi != nullptr)
        PlaceTempoMarks(pMidi, pSystems, pManager);
    // Spacing is computed after the notes and tempo marks are in place, as it depends on what the
    // measures contain.
    pSystems->UpdateSpacing(pManager);
    if (pScore != nullptr)
        pScore->InvalidateLayout(pPart);
    EndProgressRange(pProgress);
    return pPart;
}

CStaff* ConvertMidiTrackToStaff(CMidiTrack* pTrack, CStaff* pStaff, COperationManager* pManager,
                                CProgressInterface* pProgress, int nVoiceLimit)
{
    BeginProgressRange(pProgress, pTrack->GetMeasureCount());
    BOOL bPercussion = FALSE;
    // Has to come first: the clefs need the transposition and the percussion flag it finds.
    const int nTransposition = SetStaffInstrument(pTrack, pStaff, pManager, bPercussion);
    const std::array<bool, 256> used = SetClefsFromKeys(pTrack, pStaff, pManager, nTransposition, bPercussion);
    int nLines = 5;
    if (bPercussion) {
        // The map is edited as a copy and handed back through the manager. The mapping also
        // answers how many staff lines the used drum keys need, which each measure receives below.
        PercussionMap map = pStaff->GetPercussionMap();
        nLines = AutoMapPercussionKeys(map, used.data());
        pStaff->SetDrumSet(pManager, map);
    }
    // Voices must be settled for the whole track before any measure is notated, because notation
    // sorts the events by voice.
    AssignMidiVoices(pTrack, nVoiceLimit);
    // Pairs of model notes, gathered while no score notes exist yet. They are resolved to score
    // notes only after the last measure, since a tie's far end lies in a later measure.
    const MidiTieList ties = CollectMidiTies(pTrack);
    tagMidiMeasureFlags flags;
    // Entries 1 to 3 switch on voice reordering, the stem flip and beaming in
    // ConvertMidiMeasureToScore.
    flags.bytes = {1, 1, 1, 1};
    flags.nTransposition = nTransposition;
    for (int i = 0; i < pTrack->GetMeasureCount(); ++i) {
        CMeasure* pMeasure = pStaff->GetMeasure(i);
        if (pMeasure == nullptr)
            continue;
        if (bPercussion)
            pMeasure->SetStaffLines(nLines);
        ConvertMidiMeasureToScore(pTrack->GetMeasureByIndex(i), pMeasure, pManager, flags);
        AdvanceProgress(pProgress);
        // Cancelling is noticed after each measure, and null travels up to the task, which then
        // stops.
        if (IsProgressCancelled(pProgress)) {
            EndProgressRange(pProgress);
            return nullptr;
        }
    }
    TieAcrossBarLines(pManager, ties);
    // The notes keep no pointers into a score that may close.
    for (int i = 0; i < pTrack->GetMeasureCount(); ++i) {
        const CMidiMeasure* pMidiMeasure = pTrack->GetMeasureByIndex(i);
        for (int e = 0; e < pMidiMeasure->GetEventCount(); ++e) {
            if (CMidiNote* pNote = EventCast<CMidiNote>(pMidiMeasure->GetEvent(e)))
                pNote->SetScoreNotes(nullptr, nullptr);
        }
    }
    EndProgressRange(pProgress);
    return pStaff;
}

CMeasure* ConvertMidiMeasureToScore(CMidiMeasure* pMidiMeasure, CMeasure* pMeasure, COperationManager* pManager,
                                    const tagMidiMeasureFlags& flags)
{
    // The sign carries the kind of accidental and the size their number: -3 becomes three flats, 0
    // a signature without accidentals.
    const int nKey = FoldMidiKeyCount(KeyCountOf(pMidiMeasure));
    pMeasure->SetKeySignature(pManager, std::abs(nKey),
                              nKey > 0   ? CKeySignatureChunk::KIND_SHARPS
                              : nKey < 0 ? CKeySignatureChunk::KIND_FLATS
                                         : 0,
                              FALSE);
    std::array<std::vector<CMidiTrackEvent*>, MIDI_SCORE_VOICES> voices;
    std::vector<CMidiTrackEvent*> lyrics;
    std::vector<CMidiTrackEvent*> all;
    BOOL bAnyNote = FALSE;
    for (int i = 0; i < pMidiMeasure->GetEventCount(); ++i) {
        CMidiTrackEvent* pEvent = pMidiMeasure->GetEvent(i);
        CMidiNote* pNote = EventCast<CMidiNote>(pEvent);
        // An end event is filed under the voice of the note it closes, which may have begun in an
        // earlier measure. It also counts as a note for bAnyNote, so a measure in which a note
        // merely ends is still shown.
        if (pNote == nullptr)
            pNote = StartNoteOf(pEvent);
        if (IsWrittenNote(pNote)) {
            const int nVoice = pNote->GetVoice();
            if (nVoice >= 0 && nVoice < MIDI_SCORE_VOICES) {
                voices[static_cast<size_t>(nVoice)].push_back(pEvent);
                bAnyNote = TRUE;
            }
        } else if (EventCast<CMidiLyricText>(pEvent) != nullptr) {
            lyrics.push_back(pEvent);
        }
        // Leaves out only notes made by a note group and their ends. Events that are no notes stay
        // in, for the case below where no voice is used.
        if (pNote == nullptr || IsWrittenNote(pNote))
            all.push_back(pEvent);
    }
    std::vector<int> rendered;
    for (int v = 0; v < MIDI_SCORE_VOICES; ++v) {
        if (pMidiMeasure->IsVoiceUsed(v))
            rendered.push_back(v);
    }
    // A measure without used voices is still notated, as voice 0, so that it does not stay
    // unwritten and its lyrics and other events reach the notation.
    if (rendered.empty()) {
        NotateMidiVoice(all, pMidiMeasure, pMeasure, pManager, 0, flags.nTransposition);
    } else {
        // Lyrics go with the first voice written, in time order.
        auto& first = voices[static_cast<size_t>(rendered.front())];
        for (CMidiTrackEvent* pLyric : lyrics) {
            // The insertion point is after all events at the same offset, so a lyric follows the
            // note it belongs to, and two lyrics at one offset keep their order. This needs the
            // voice's events sorted by written offset.
            const auto at = std::upper_bound(first.begin(), first.end(), pLyric, [](const auto* a, const auto* b) {
                return a->GetWrittenOffset() < b->GetWrittenOffset();
            });
            first.insert(at, pLyric);
        }
        for (int v : rendered)
            NotateMidiVoice(voices[static_cast<size_t>(v)], pMidiMeasure, pMeasure, pManager, v, flags.nTransposition);
    }
    // These steps work on finished voices, so they follow all NotateMidiVoice calls; beaming is
    // last because reordering and flipping can change voices and stems.
    if (flags.bytes[1] != 0)
        pMeasure->ReorderVoices(pManager, FALSE, TRUE);
    if (flags.bytes[2] != 0)
        pMeasure->FlipSecondAndFourthVoiceStems(pManager);
    if (flags.bytes[3] != 0)
        pMeasure->BeamVoices(pManager);
    if (pMeasure->IsShown() != bAnyNote)
        pMeasure->SetShown(pManager, bAnyNote);
    return pMeasure;
}

// Every measure is handled on its own, so the pieces of a note that crosses a bar line can have
// different voices; the ties are found by the piece links and not by voice.
void AssignMidiVoices(CMidiTrack* pTrack, int nVoiceLimit)
{
    for (int i = 0; i < pTrack->GetMeasureCount(); ++i)
        CMidiVoiceAssignment(pTrack->GetMeasureByIndex(i), nVoiceLimit).Run();
}

MidiTieList CollectMidiTies(CMidiTrack* pTrack)
{
    MidiTieList ties;
    for (int i = 0; i < pTrack->GetMeasureCount(); ++i) {
        const CMidiMeasure* pMeasure = pTrack->GetMeasureByIndex(i);
        for (int e = 0; e < pMeasure->GetEventCount(); ++e) {
            CMidiNote* pNote = EventCast<CMidiNote>(pMeasure->GetEvent(e));
            // The link must hold in both directions, so a one-sided link left in the model makes
            // no tie. Each pair is recorded once, from its earlier note.
            if (pNote != nullptr && pNote->GetNextPiece() != nullptr && pNote->GetNextPiece()->GetPrevPiece() == pNote)
                ties.emplace_back(pNote, pNote->GetNextPiece());
        }
    }
    return ties;
}

// Runs after all measures of the track are notated and before the notes' score pointers are
// cleared. A pair with a side that was never written is passed over.
void TieAcrossBarLines(COperationManager* pManager, const MidiTieList& ties)
{
    for (const auto& [pEarlier, pLater] : ties) {
        CNoteBaseChunk* pFrom = pEarlier->GetLastScoreNote() != nullptr ? pEarlier->GetLastScoreNote()
                                                                         : pEarlier->GetNoteChunk();
        CNoteBaseChunk* pTo = pLater->GetFirstScoreNote() != nullptr ? pLater->GetFirstScoreNote()
                                                                     : pLater->GetNoteChunk();
        if (pFrom == nullptr || pTo == nullptr)
            continue;
        // One MIDI note can be written as several tied chunks, so the new tie starts at the end of
        // that chain. If the chain already ends at the target, there is nothing left to tie.
        while (pFrom->GetTiedNext() != nullptr)
            pFrom = pFrom->GetTiedNext();
        if (pFrom != pTo)
            pFrom->TieToAuto(pManager, pTo, FALSE);
    }
}

// Adds the measures of all pieces of a note, whichever piece is given. The list must be empty or
// already in the order of before, so several notes can be collected into one list; null adds
// nothing.
void CollectNoteMeasures(CMidiNote* pNote, std::vector<CMidiMeasure*>& measures)
{
    // Back to the first piece along the tie links, else the split links.
    while (pNote != nullptr) {
        CMidiNote* pPrevious = pNote->GetPrevPiece() != nullptr ? pNote->GetPrevPiece() : pNote->GetPrevChained();
        if (pPrevious == nullptr)
            break;
        pNote = pPrevious;
    }
    // Orders by bar, then by track. A measure without a bar or track gets -1 and sorts ahead of
    // the rest.
    auto before = [](const CMidiMeasure* a, const CMidiMeasure* b) {
        const int nBarA = a->GetBar() != nullptr ? a->GetBar()->GetBarIndex() : -1;
        const int nBarB = b->GetBar() != nullptr ? b->GetBar()->GetBarIndex() : -1;
        const int nTrackA = a->GetTrack() != nullptr ? a->GetTrack()->GetIndex() : -1;
        const int nTrackB = b->GetTrack() != nullptr ? b->GetTrack()->GetIndex() : -1;
        return std::pair{nBarA, nTrackA} < std::pair{nBarB, nTrackB};
    };
    for (; pNote != nullptr; pNote = pNote->GetNextPiece() != nullptr ? pNote->GetNextPiece() : pNote->GetNextChained()) {
        CMidiMeasure* pMeasure = pNote->GetMeasure();
        if (pMeasure == nullptr)
            continue;
        const auto at = std::lower_bound(measures.begin(), measures.end(), pMeasure, before);
        // Several pieces can lie in one measure, which is listed once.
        if (at == measures.end() || *at != pMeasure)
            measures.insert(at, pMeasure);
    }
}

void LayOutMeasuresPerSystem(CPart* pPart, COperationManager* pManager, int nMeasuresPerSystem)
{
    CSystemManager* pSystems = pPart->GetSystemManager();
    // A count of 0 or less means no fixed number, and the layout is left as it is.
    if (nMeasuresPerSystem <= 0 || pSystems->GetSystemCount() == 0)
        return;
    // Each line holds one group of kept systems: a group fills the widest
    // line's room, so that two never share a line.
    const tagScorePage page = pPart->GetPageList().GetPageLayout(0);
    const CSystem* pFirst = pSystems->GetSystem(0);
    const int nRoom = page.width - page.leftMargin - page.rightMargin - MIDI_SCORE_FIRST_INDENT
                      - pFirst->GetLayoutParam(CSystem::paramRightIndent);
    // Rounded down so that a full group fits the line: a room of 40000 for 3 measures gives 13333
    // each, 39999 together. At least 1, so that a narrow page gives no zero or negative width.
    const int nWidth = std::max(nRoom / nMeasuresPerSystem, 1);
    for (int i = 0; i < pSystems->GetSystemCount(); ++i) {
        CSystem* pSystem = pSystems->GetSystem(i);
        pSystem->SetWidthRecorded(pManager, nWidth);
        // The first system of a group is left free to start a line; the others are held to the one
        // before. With 4 per line, systems 0, 4 and 8 are unmarked.
        if (CBarlineChunk* pLeft = pSystem->GetLeftBarline(); pLeft != nullptr && i % nMeasuresPerSystem != 0)
            pLeft->SetParam(pManager, CBarlineChunk::paramPageLayout, CBarlineChunk::pageLayoutKeepSystem);
    }
}

} // namespace tv
