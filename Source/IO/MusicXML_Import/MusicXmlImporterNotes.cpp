// The MusicXML reader's notes: rests and note heads in voice slots of
// vertical events, chords, grace notes, beams, ties, cross-staff notes,
// percussion and tablature heads, and lyrics.
#include "IO/MusicXML_Import/MusicXmlImporter.h"

#include "IO/MusicXML_Import/TVXmlDocument.h"
#include "Score/BeamChunk.h"
#include "Score/ClefChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/PercussionMap.h"
#include "Score/RestChunk.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <cstdlib>

namespace tv {
namespace {

// The staff relations of a head's position word.
constexpr int RELATION_ABOVE = static_cast<int>(PITCH_SELECTOR_ABOVE);
constexpr int RELATION_BELOW = static_cast<int>(PITCH_SELECTOR_BELOW);
// The relation used when a head shows on the staff of its stem; AddHead picks one of the other two
// for a neighbouring staff.
constexpr int RELATION_OWN = static_cast<int>(PITCH_SELECTOR_OWN);
// A head under no clef stands on the bottom line.
constexpr int NOTE_WORD_NO_CLEF = RELATION_OWN | STAFF_STEP_BOTTOM_LINE;
// A percussion head's word is this + step + 7 x octave, corrected by the
// visible line count.
constexpr int PERCUSSION_WORD_BASE = 32740;
// MusicXML octaves whose notes MIDI can play.
constexpr long long MUSICXML_MIN_OCTAVE = -1;
// ReadNote gives a note outside this range no head. The lower limit fits the key formula 12 x
// (octave + 1) + semitone, which starts at 0 for C of octave -1.
constexpr long long MUSICXML_MAX_OCTAVE = 9;
// Grace notes of a voice have beams apart from the main notes.
constexpr int GRACE_BEAM_KEY = 100;
// Indexed by step, 0 for C to 6 for B.
constexpr int SEMITONES_OF_STEPS[] = {0, 2, 4, 5, 7, 9, 11};

// Types run from 1 for a breve to 9 for a 128th, each half as long as the one before. 0 stands for
// no type.
struct tagMusicXmlNoteType {
    const char* lpszName;
    int nType;
};
constexpr tagMusicXmlNoteType MUSICXML_NOTE_TYPES[] = {
    {"256th", 9}, {"128th", 9}, {"64th", 8},    {"32nd", 7},  {"16th", 6},    {"eighth", 5},
    {"quarter", 4}, {"half", 3}, {"whole", 2}, {"breve", 1}, {"long", 1},
};

// Values the duration chunks lack, as a value they have at a ratio.
struct tagMusicXmlValueRatio {
    const char* lpszName;
    int nActual;
    int nNormal;
};
// The ratio reads actual : normal on the nearest type there is. A 256th is a 128th at 2:1 and
// lasts half as long; a maxima is a breve at 1:4 and lasts four times as long.
constexpr tagMusicXmlValueRatio MUSICXML_VALUE_RATIOS[] = {
    {"maxima", 1, 4}, {"long", 1, 2}, {"256th", 2, 1}, {"512th", 4, 1}, {"1024th", 8, 1},
};

// Rests that fill a gap: values with up to two dots, longest first, as
// their length in 128ths.
struct tagMusicXmlRestValue {
    int nType;
    int nDots;
    long long n128ths;
};
// The order matters: InsertRests takes the first value that fits, so a shorter one placed earlier
// would break a gap into more rests. A quarter is 32 units here, a dotted quarter 48.
constexpr tagMusicXmlRestValue MUSICXML_REST_VALUES[] = {
    {1, 2, 448}, {1, 1, 384}, {1, 0, 256}, {2, 2, 224}, {2, 1, 192}, {2, 0, 128}, {3, 2, 112}, {3, 1, 96},
    {3, 0, 64},  {4, 2, 56},  {4, 1, 48},  {4, 0, 32},  {5, 2, 28},  {5, 1, 24},  {5, 0, 16}, {6, 2, 14},
    {6, 1, 12},  {6, 0, 8},   {7, 2, 7},   {7, 1, 6},   {7, 0, 4},   {8, 1, 3},   {8, 0, 2},  {9, 0, 1},
};
// A gap takes at most this many rests; a hostile file cannot make more.
constexpr int MUSICXML_MAX_GAP_RESTS = 64;

struct tagMusicXmlDurationType {
    double dAtLeast;
    int nType;
    int nDots;
};
// Lengths in quarters, longest first. NoteTypeFromDuration stops at the first entry the duration
// reaches, so a duration between two entries takes the shorter value.
constexpr tagMusicXmlDurationType MUSICXML_DURATION_TYPES[] = {
    {8, 1, 0}, {6, 2, 1}, {4, 2, 0}, {3.5, 3, 2}, {3, 3, 1}, {2, 3, 0}, {1.5, 4, 1},
    {1, 4, 0}, {0.5, 5, 0}, {0.25, 6, 0}, {0.125, 7, 0}, {0.0625, 8, 0},
};

struct tagMusicXmlAccidental {
    const char* lpszText;
    int nBits;
};
// Different names may share a value, as "sharp" and "natural-sharp" do. The bits are handed
// unchanged to the head's SetAccidental.
constexpr tagMusicXmlAccidental MUSICXML_ACCIDENTALS[] = {
    {"sharp", 0x80}, {"natural-sharp", 0x80}, {"flat", 0x20},       {"natural-flat", 0x20},
    {"natural", 0x08}, {"double-sharp", 0xC0}, {"sharp-sharp", 0xC0}, {"flat-flat", 0x30},
};

// The accidental that spells an alter of -2 .. 2.
constexpr int ACCIDENTALS_OF_ALTER[] = {0x30, 0x20, 0x08, 0x80, 0xC0};

} // namespace

// Compares with the capital letters C to B. Text that is no step gives 0, the same as C.
int CMusicXmlImporter::StepFromText(const CString& strText)
{
    static constexpr const char* STEPS[] = {"C", "D", "E", "F", "G", "A", "B"};
    for (int i = 0; i < 7; ++i) {
        if (strText == STEPS[i])
            return i;
    }
    return 0;
}

// The MIDI key of a pitch: step 5 (A) in octave 4 gives 12 x 5 + 9 = 69. The clamps keep the
// arithmetic from overflowing but do not confine the result to 0 .. 127, so a caller that needs a
// MIDI key has to check the range.
long long CMusicXmlImporter::PitchKey(int nStep, long long nOctave, long long nAlter)
{
    const long long nOctaves = std::clamp(nOctave, -1000000LL, 1000000LL);
    return 12 * (nOctaves + 1) + SEMITONES_OF_STEPS[std::clamp(nStep, 0, 6)] + std::clamp(nAlter, -1000LL, 1000LL);
}

// What ReadNote read of one note element that its head needs.
struct CMusicXmlImporter::NoteRead {
    int nStep = 0;
    long long nOctave = 3;
    long long nAlter = 0;
    // Set by ReadNote from the octave alone. The default octave lies in the playable range, so a
    // note with no pitch element still counts as pitched.
    bool bPitched = true;
    // Tells an accidental element with an unknown name from no element at all: only in the second
    // case does AddHead derive the accidental from nAlter.
    bool bAccidentalElement = false;
    int nAccidental = 0;
    bool bGrace = false;
    bool bTieStart = false;
    bool bTieStop = false;
    CString strInstrument;
};

// An unknown name gives 0, and ReadNote inserts neither a stem nor a rest for type 0.
int CMusicXmlImporter::NoteTypeFromName(const CString& strName)
{
    for (const tagMusicXmlNoteType& entry : MUSICXML_NOTE_TYPES) {
        if (strName == entry.lpszName)
            return entry.nType;
    }
    return 0;
}

// Equal counts mean that the value needs no ratio, which is how ReadNote tests the result.
std::pair<int, int> CMusicXmlImporter::ValueRatioOfName(const CString& strName)
{
    for (const tagMusicXmlValueRatio& entry : MUSICXML_VALUE_RATIOS) {
        if (strName == entry.lpszName)
            return {entry.nActual, entry.nNormal};
    }
    return {1, 1};
}

// Measures the duration in quarters and takes the first table entry it reaches: 720 at 480
// divisions is 1.5, a dotted quarter. Divisions of 0 count as no length, and anything shorter than
// the last entry becomes type 9.
void CMusicXmlImporter::NoteTypeFromDuration(long long nDuration, long long nDivisions, int& nType, int& nDots)
{
    const double dQuarters = nDivisions > 0 ? static_cast<double>(nDuration) / static_cast<double>(nDivisions) : 0;
    for (const tagMusicXmlDurationType& entry : MUSICXML_DURATION_TYPES) {
        if (dQuarters >= entry.dAtLeast) {
            nType = entry.nType;
            nDots = entry.nDots;
            return;
        }
    }
    nType = 9;
    nDots = 0;
}

int CMusicXmlImporter::ReadAccidental(const CString& strText)
{
    for (const tagMusicXmlAccidental& entry : MUSICXML_ACCIDENTALS) {
        if (strText == entry.lpszText)
            return entry.nBits;
    }
    return 0;
}

// A missing step or octave gives C of octave 4. The alter is written only when its element is
// there, so the caller has to initialise it.
void CMusicXmlImporter::ReadPitch(CTVXmlElement* pElement, int& nStep, long long& nOctave, long long& nAlter)
{
    nStep = 0;
    nOctave = 4;
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        if (pChild->GetName() == "step")
            nStep = StepFromText(pChild->GetText());
        else if (pChild->GetName() == "octave")
            nOctave = ReadNumber(pChild->GetText());
        else if (pChild->GetName() == "alter")
            nAlter = ReadNumber(pChild->GetText());
    }
}

// Reads where an unpitched note is shown, with the same defaults as ReadPitch. There is no alter
// to read.
void CMusicXmlImporter::ReadUnpitched(CTVXmlElement* pElement, int& nStep, long long& nOctave)
{
    nStep = 0;
    nOctave = 4;
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        if (pChild->GetName() == "display-step")
            nStep = StepFromText(pChild->GetText());
        else if (pChild->GetName() == "display-octave")
            nOctave = ReadNumber(pChild->GetText());
    }
}

// Follows the first-level beam of one voice through m_openBeams, which lasts from note to note.
// The caller gets the beam this note belongs to, or null, and adds the stem itself.
void CMusicXmlImporter::ReadBeam(CTVXmlElement* pElement, int nVoiceKey, CStaff* pStaff, CBeamChunkData*& pBeam,
                                 int& nHook)
{
    CString strNumber;
    const long long nNumber = pElement->GetAttribute("number", strNumber) ? ReadNumber(strNumber) : 1;
    const CString& strText = pElement->GetText();
    if (nNumber != 1) {
        // Secondary beams follow from the note values; only hooks count.
        if (strText == "forward hook")
            nHook = 1;
        else if (strText == "backward hook")
            nHook = -1;
        return;
    }
    const auto found = m_openBeams.find(nVoiceKey);
    CBeamChunkData* pOpen = found != m_openBeams.end() ? found->second : nullptr;
    if (strText == "begin") {
        // A begin while the voice still has an open beam joins that beam instead of creating
        // another.
        if (pOpen == nullptr) {
            pOpen = CBeamChunkData::CreateInStaff(m_pOperations, pStaff);
            if (pOpen != nullptr)
                m_openBeams[nVoiceKey] = pOpen;
        }
        pBeam = pOpen;
    } else if (strText == "continue") {
        pBeam = pOpen;
    } else if (strText == "end") {
        pBeam = pOpen;
        // The voice forgets the beam here, but pBeam still carries it, so the last stem is added
        // as well.
        m_openBeams.erase(nVoiceKey);
    } else {
        // Other texts, a hook at the first level among them, put the note under no beam.
        pBeam = nullptr;
    }
}

// Stores one syllable at the index of its verse and updates openExtends, the verses whose extend
// line is running. That list belongs to the staff and outlives the note, so ReadNote can continue
// the line on notes without a lyric of their own.
void CMusicXmlImporter::ReadLyric(CTVXmlElement* pElement, std::vector<tagLyric>& syllables,
                                  std::vector<int>& openExtends) const
{
    CString strNumber;
    // Verse 0 is no MusicXML number; it is taken as the first, and no
    // verse lies beyond what an event holds.
    const long long nNumber = pElement->GetAttribute("number", strNumber) ? ReadNumber(strNumber) : 1;
    // From here on verses count from 0: numbers 0 and 1 both give index 0.
    const int nVerse = static_cast<int>(std::clamp(nNumber, 1LL, static_cast<long long>(CVerticalEventChunk::MAX_LYRIC_LINES))) - 1;
    // A blank ends a word and '-' joins the syllable to the next. Without a syllabic element the
    // syllable ends its word.
    char chKind = ' ';
    CString strText;
    const auto addExtend = [&openExtends, nVerse] {
        if (std::find(openExtends.begin(), openExtends.end(), nVerse) == openExtends.end())
            openExtends.push_back(nVerse);
    };
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        const CString& strName = pChild->GetName();
        if (strName == "syllabic") {
            const CString& strValue = pChild->GetText();
            if (strValue == "single" || strValue == "end")
                chKind = ' ';
            else if (strValue == "begin" || strValue == "middle")
                chKind = '-';
        } else if (strName == "text") {
            // Real text ends the verse's running extend. The order of the children therefore
            // counts: an extend element after the text opens the line again from this note on.
            strText = pChild->GetText();
            if (strText == "_")
                addExtend();
            else
                openExtends.erase(std::remove(openExtends.begin(), openExtends.end(), nVerse), openExtends.end());
        } else if (strName == "extend") {
            addExtend();
        }
    }
    // Verses skipped by the resize get default syllables, which ReadNote passes over when they are
    // empty.
    if (static_cast<size_t>(nVerse) >= syllables.size())
        syllables.resize(static_cast<size_t>(nVerse) + 1);
    syllables[static_cast<size_t>(nVerse)] = tagLyric(strText, chKind, nVerse);
}

// Places an event near the end of its grid slot and leaves the units before it to grace notes.
// With 10 units and grid time 3, offset -1 gives 39, while the grace notes of that time start at
// 31.
int CMusicXmlImporter::EventPosition(long long nTime, int nOffset) const
{
    // The grid time is bounded by the time limit and u by 0x8000, so the
    // product fits; a note past the bar's end stands at its end.
    const long long nUnits = m_nUnitsPerDivision;
    return static_cast<int>(std::clamp((GridTime(nTime) + 1) * nUnits + nOffset, 0LL, 0x8000LL));
}

CVerticalEventChunk* CMusicXmlImporter::GetOrInsertEvent(CMeasure* pMeasure, int nPosition, long long nTime)
{
    CVerticalEventChunk* pEvent = pMeasure->FindVerticalEventAtPosition(nPosition, TRUE, FALSE);
    if (pEvent == nullptr)
        pEvent = CVerticalEventChunk::Insert(m_pOperations, pMeasure, nPosition);
    // emplace keeps the time already recorded when several voices share an event. FillVoiceGaps
    // works from these times, so an event inserted by another route, as grace events are, is
    // unknown to it.
    if (pEvent != nullptr)
        m_eventTimes.emplace(pEvent, nTime);
    return pEvent;
}

// Picks the voice slot for a note or rest at nTime. It tries the voice's own slot, then the free
// slot that ended last, and only when none has ended by nTime a slot that is merely free at this
// event.
int CMusicXmlImporter::ChooseSlot(CVerticalEventChunk* pEvent, long long nVoice, long long nTime) const
{
    const CMeasure* pMeasure = pEvent->GetMeasure();
    const CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
    // A measure with nothing recorded counts as ended at 0 in each slot.
    std::array<long long, 4> ends{};
    if (const auto found = m_slotEnds.find(pMeasure); found != m_slotEnds.end())
        ends = found->second;
    // A slot used before on this staff is preferred, so a voice that once had to move stays where
    // it went.
    const auto taken = m_voiceSlots.find({pStaff, nVoice});
    // Voices 5 .. 8 of a second staff take the slots 1 .. 4 as well.
    const int nOwn = taken != m_voiceSlots.end() ? taken->second : nVoice >= 1 ? static_cast<int>((nVoice - 1) % 4) : -1;
    const auto fits = [&](int nSlot) {
        // The slot must be empty at the event and its last note must be over; without the second
        // test two sounding voices would share a slot.
        return nSlot >= 0 && pEvent->IsVoiceSlotFree(nSlot) && ends[static_cast<size_t>(nSlot)] <= nTime;
    };
    if (fits(nOwn))
        return nOwn;
    // The slot whose voice ends nearest before t leaves the smallest gap.
    int nBest = -1;
    // With ends 0, 480, 960 and 0 and nTime 960, slot 2 wins because it leaves no gap.
    for (int nSlot = 0; nSlot < 4; ++nSlot) {
        if (fits(nSlot) && (nBest < 0 || ends[static_cast<size_t>(nSlot)] > ends[static_cast<size_t>(nBest)]))
            nBest = nSlot;
    }
    if (nBest >= 0)
        return nBest;
    // No slot has ended in time: the own slot is taken if the event has room in it, even though
    // its previous note still lasts.
    return nOwn >= 0 && pEvent->IsVoiceSlotFree(nOwn) ? nOwn : pEvent->GetFirstFreeSlot();
}

// Records where a voice has got to, for ChooseSlot, HomeStaffOfVoice and FillVoiceGaps. ReadNote
// calls it for rests and new stems but not for chord or grace notes, which do not move the time
// on.
void CMusicXmlImporter::NoteVoiceChunk(CDurationChunk* pChunk, long long nVoice, long long nTime, long long nDuration)
{
    const CMeasure* pMeasure = pChunk->GetMeasure();
    const int nSlot = pChunk->GetVoiceSlot();
    if (pMeasure == nullptr || nSlot < 0 || nSlot >= 4)
        return;
    m_slotEnds[pMeasure][static_cast<size_t>(nSlot)] = nTime + nDuration;
    m_voiceSlots[{pMeasure->GetStaff(), nVoice}] = nSlot;
    m_chunkLengths[pChunk] = nDuration;
}

// Fills a stretch with rests, longest value first. At 480 divisions a duration of 1200 makes 80
// units: a half rest of 64, then an eighth rest of 16, starting 960 later. A remainder shorter
// than a 128th stays empty. The slot's end is not recorded here; that is left to the caller.
void CMusicXmlImporter::InsertRests(CMeasure* pMeasure, int nSlot, long long nFrom, long long nDuration, bool bHidden)
{
    // Lengths are counted in 128ths of a division's worth: a value of n
    // 128ths lasts n x divisions / 32 divisions.
    const long long nTotal = nDuration * 32;
    long long nDone = 0;
    int nCount = 0;
    for (const tagMusicXmlRestValue& value : MUSICXML_REST_VALUES) {
        while (nTotal - nDone >= value.n128ths * m_nDivisions && nCount < MUSICXML_MAX_GAP_RESTS) {
            const long long nStart = nFrom + nDone / 32;
            nDone += value.n128ths * m_nDivisions;
            CVerticalEventChunk* pEvent = GetOrInsertEvent(pMeasure, EventPosition(nStart, -1), nStart);
            // A slot already in use at this point ends the filling; rests inserted so far remain.
            if (pEvent == nullptr || !pEvent->IsVoiceSlotFree(nSlot))
                return;
            CDurationChunk* pRest = CRestChunk::Insert(m_pOperations, pEvent, nSlot, value.nType);
            if (pRest == nullptr)
                return;
            pRest->SetDots(m_pOperations, value.nDots, FALSE);
            if (bHidden)
                pRest->ChangeHidden(m_pOperations, TRUE);
            // The length is the difference of two rounded starts, so the recorded lengths join
            // without a gap even where a value is no whole number of divisions.
            m_chunkLengths[pRest] = nFrom + nDone / 32 - nStart;
            ++nCount;
        }
    }
}

// Puts hidden rests where a voice falls silent before the next event. It depends on the times and
// lengths recorded while the notes were read, so it has to run after the notes of the measure.
void CMusicXmlImporter::FillVoiceGaps(int nPart, int nMeasure)
{
    for (const auto& pEntry : m_partInfos[static_cast<size_t>(nPart)]->staves) {
        CMeasure* pMeasure = GetMeasure(*pEntry, nMeasure);
        if (pMeasure == nullptr)
            continue;
        // The events are gathered first because InsertRests adds events to the same measure, which
        // must not happen while its chunks are being walked.
        std::vector<CVerticalEventChunk*> events;
        for (const auto& pChunk : pMeasure->GetChunks()) {
            if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get()); pEvent != nullptr && !pEvent->IsGrace())
                events.push_back(pEvent);
        }
        std::array<long long, 4> ends{};
        for (CVerticalEventChunk* pEvent : events) {
            const auto time = m_eventTimes.find(pEvent);
            // Without a recorded time there is nothing to measure a gap against.
            if (time == m_eventTimes.end())
                continue;
            const long long nTime = time->second;
            int nLatest = -1;
            for (int v = 0; v < 4; ++v) {
                // Only voices present at this event compete, and on equal ends the lowest slot
                // wins.
                if (pEvent->GetVoiceChunk(v) != nullptr
                    && (nLatest < 0 || ends[static_cast<size_t>(v)] > ends[static_cast<size_t>(nLatest)]))
                    nLatest = v;
            }
            if (nLatest < 0)
                continue;
            // The voice that stands nearest the event's time fills up to it.
            const long long nReached = ends[static_cast<size_t>(nLatest)];
            // One voice per event is filled. If slot 0 has reached 480 and slot 1 is still at 0,
            // an event of both at 960 gives slot 0 hidden rests from 480 to 960 and slot 1 none.
            if (nReached < nTime)
                InsertRests(pMeasure, nLatest, nReached, nTime - nReached, true);
            for (int v = 0; v < 4; ++v) {
                if (const CDurationChunk* pVoice = pEvent->GetVoiceChunk(v)) {
                    const auto length = m_chunkLengths.find(pVoice);
                    // A chunk without a recorded length counts as 0 long, so its voice has reached
                    // just the event's time.
                    ends[static_cast<size_t>(v)] = nTime + (length != m_chunkLengths.end() ? length->second : 0);
                }
            }
        }
    }
}

// Decides whether a note written on pStaff keeps its stem on the staff where the voice stood last.
// That holds only for a directly neighbouring staff on which the voice's slot has ended by nTime;
// otherwise the note stays on pStaff.
CStaff* CMusicXmlImporter::HomeStaffOfVoice(CStaff* pStaff, long long nVoice, long long nTime) const
{
    const auto home = m_voiceStaves.find(nVoice);
    if (home == m_voiceStaves.end() || home->second == pStaff
        || std::abs(home->second->GetIndex() - pStaff->GetIndex()) != 1)
        return pStaff;
    const auto slot = m_voiceSlots.find({home->second, nVoice});
    if (slot == m_voiceSlots.end())
        return pStaff;
    // A note after a backup starts another voice of its own staff.
    for (const auto& [pMeasure, ends] : m_slotEnds) {
        if (pMeasure->GetStaff() == home->second)
            return ends[static_cast<size_t>(slot->second)] <= nTime ? home->second : pStaff;
    }
    // Nothing is recorded for the home staff, so there is no line to continue.
    return pStaff;
}

// Moves the time on. A forward that names a voice also writes visible rests for it, while one
// without a voice leaves the gap empty.
void CMusicXmlImporter::ReadForward(CTVXmlElement* pElement, int nPart, int nMeasure, long long& nTime)
{
    long long nDuration = 0;
    long long nVoice = 0;
    bool bVoice = false;
    long long nStaff = 1;
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        if (pChild->GetName() == "duration") {
            // Never negative, so a forward cannot act as a backup.
            nDuration = std::clamp(ReadNumber(pChild->GetText()), 0LL, TIME_LIMIT);
        } else if (pChild->GetName() == "voice") {
            nVoice = ReadNumber(pChild->GetText());
            bVoice = true;
        } else if (pChild->GetName() == "staff") {
            nStaff = ReadNumber(pChild->GetText());
        }
    }
    if (bVoice) {
        tagMusicXmlStaffEntry* pEntry = GetStaffEntry(*m_partInfos[static_cast<size_t>(nPart)], nStaff);
        CMeasure* pMeasure = pEntry != nullptr ? GetMeasure(*pEntry, nMeasure) : nullptr;
        CVerticalEventChunk* pEvent =
            pMeasure != nullptr ? GetOrInsertEvent(pMeasure, EventPosition(nTime, -1), nTime) : nullptr;
        const int nSlot = pEvent != nullptr ? ChooseSlot(pEvent, nVoice, nTime) : -1;
        if (nSlot >= 0) {
            // Rests of the values that add up to the duration: one value
            // alone may not.
            InsertRests(pMeasure, nSlot, nTime, nDuration, false);
            // The slot counts as filled for the whole duration even if the rests stopped short, so
            // the next note of the voice still finds it ended at the right time.
            m_slotEnds[pMeasure][static_cast<size_t>(nSlot)] = nTime + nDuration;
            m_voiceSlots[{pMeasure->GetStaff(), nVoice}] = nSlot;
        }
    }
    // Time moves on even when the staff, event or slot was not found, which keeps the notes that
    // follow in place.
    nTime += nDuration;
}

// Reads the note's children first, then inserts a rest, a stem with its first head, or a further
// head on pLastStem. pLastStem carries the stem of a chord from one call to the next, and nTime is
// where the note begins. The result is false only when the note's staff is not found, and that is
// settled before any stem or rest is inserted.
bool CMusicXmlImporter::ReadNote(CTVXmlElement* pElement, int nPart, int nMeasure, long long& nTime,
                                 CDurationChunk*& pLastStem)
{
    tagMusicXmlPartInfo& info = *m_partInfos[static_cast<size_t>(nPart)];
    tagMusicXmlStaffEntry* pEntry = GetStaffEntry(info, 1);
    if (pEntry == nullptr)
        return false;
    NoteRead note;
    bool bChord = false;
    bool bRest = false;
    int nGraceKind = CVerticalEventChunk::graceAppoggiatura;
    long long nDuration = 1;
    bool bTypeRead = false;
    // Stays 0 for a type name that is not known. Such a note is not given a value from its
    // duration, yet its time still passes.
    int nType = 0;
    int nDots = 0;
    std::pair<int, int> valueRatio{1, 1};
    long long nVoice = 1;
    int nStemDirection = 0;
    CBeamChunkData* pBeam = nullptr;
    int nHook = 0;
    long long nActual = 1;
    long long nNormal = 1;
    int nNormalType = 0;
    tagMusicXmlNotations notations;
    std::vector<tagLyric> syllables;
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        const CString& strName = pChild->GetName();
        CString strValue;
        if (strName == "chord") {
            bChord = true;
        } else if (strName == "rest") {
            bRest = true;
        } else if (strName == "grace") {
            note.bGrace = true;
            // A missing slash attribute means an appoggiatura.
            nGraceKind = pChild->GetAttribute("slash", strValue) && strValue == "yes"
                             ? CVerticalEventChunk::graceAcciaccatura
                             : CVerticalEventChunk::graceAppoggiatura;
        } else if (strName == "duration") {
            // A note never moves t backwards; that is backup's work.
            nDuration = std::clamp(ReadNumber(pChild->GetText()), 0LL, TIME_LIMIT);
        } else if (strName == "type") {
            bTypeRead = true;
            nType = NoteTypeFromName(pChild->GetText());
            valueRatio = ValueRatioOfName(pChild->GetText());
            if (valueRatio.first != valueRatio.second)
                nType = valueRatio.first > valueRatio.second ? 9 : 1;
        } else if (strName == "dot") {
            nDots = std::min(nDots + 1, CDurationChunk::MAX_DOTS);
        } else if (strName == "voice") {
            nVoice = ReadNumber(pChild->GetText());
        } else if (strName == "staff") {
            // Replaces the staff assumed at the start. Beams and lyrics use pEntry as they are
            // read, so the staff element has to come before them, as MusicXML orders it.
            pEntry = GetStaffEntry(info, ReadNumber(pChild->GetText()));
            if (pEntry == nullptr)
                return false;
        } else if (strName == "pitch") {
            ReadPitch(pChild, note.nStep, note.nOctave, note.nAlter);
        } else if (strName == "unpitched") {
            ReadUnpitched(pChild, note.nStep, note.nOctave);
        } else if (strName == "stem") {
            if (pChild->GetText() == "up")
                nStemDirection = 1;
            else if (pChild->GetText() == "down")
                nStemDirection = -1;
        } else if (strName == "accidental") {
            note.bAccidentalElement = true;
            note.nAccidental = ReadAccidental(pChild->GetText());
        } else if (strName == "beam") {
            // The key uses the voice and the grace flag read so far, both of which MusicXML puts
            // before the beam. The clamp makes the voice fit an int.
            const int nVoiceKey = static_cast<int>(std::clamp(nVoice, -1000LL, 1000LL)) + (note.bGrace ? GRACE_BEAM_KEY : 0);
            ReadBeam(pChild, nVoiceKey, pEntry->pStaff, pBeam, nHook);
        } else if (strName == "tie") {
            if (pChild->GetAttribute("type", strValue)) {
                if (strValue == "start")
                    note.bTieStart = true;
                else if (strValue == "stop")
                    note.bTieStop = true;
            }
        } else if (strName == "instrument") {
            pChild->GetAttribute("id", note.strInstrument);
        } else if (strName == "time-modification") {
            if (CTVXmlElement* pActual = pChild->FindChild("actual-notes"))
                nActual = ReadNumber(pActual->GetText());
            if (CTVXmlElement* pNormal = pChild->FindChild("normal-notes"))
                nNormal = ReadNumber(pNormal->GetText());
            if (CTVXmlElement* pNormalType = pChild->FindChild("normal-type"))
                nNormalType = NoteTypeFromName(pNormalType->GetText());
        } else if (strName == "notations") {
            ReadNotations(pChild, notations);
        } else if (strName == "lyric") {
            ReadLyric(pChild, syllables, pEntry->openLyricExtends);
        }
    }
    // An octave MIDI cannot play makes no head; it is never wrapped.
    note.bPitched = note.nOctave >= MUSICXML_MIN_OCTAVE && note.nOctave <= MUSICXML_MAX_OCTAVE;
    // A rest the file does not print only fills time in its voice: it stays
    // hidden, and outside a tuplet its duration gives its value, since
    // writers that fill gaps so need not give it a matching type.
    CString strPrint;
    // Only rests can be hidden this way; print-object on a sounding note is not looked at.
    const bool bHiddenRest = bRest && pElement->GetAttribute("print-object", strPrint) && strPrint == "no";
    if (!bTypeRead || (bHiddenRest && nActual == nNormal)) {
        // The value now comes from the real duration, so a ratio found from the type name would
        // shorten or lengthen it twice.
        NoteTypeFromDuration(nDuration, m_nDivisions, nType, nDots);
        valueRatio = {1, 1};
    }
    // A value the chunks lack lasts as long as the file says at a ratio,
    // and a two-note tremolo's time modification is the tremolo's.
    const bool bValueChanged = valueRatio.first != valueRatio.second && !bChord;
    // Combines the value's ratio with the tuplet's: a 256th at 3:2 becomes type 9 at 6:2. The
    // upper limit bounds the products, and a count of 0 stays 0, which ApplyTuplet refuses.
    nActual = std::clamp(nActual, 0LL, 1LL << 20) * valueRatio.first;
    nNormal = std::clamp(nNormal, 0LL, 1LL << 20) * valueRatio.second;
    // Only an even actual count can be halved. 2:1 becomes 1:1, so the tremolo does not leave an
    // implied tuplet behind.
    const bool bTremolo = notations.nTremolo != tagMusicXmlNotations::tremoloNone && nActual % 2 == 0 && nActual > 0;
    if (bTremolo)
        nActual /= 2;

    // A beam on another staff takes the stem there: the head crosses over;
    // so does a voice that goes on from a neighbouring staff.
    CStaff* pNoteStaff = pEntry->pStaff;
    // From here pNoteStaff is where the head shows and pStaff where the stem stands; they differ
    // only for cross-staff notes.
    CStaff* pStaff = pNoteStaff;
    // A chord note follows the beam its stem already has, since the file gives the beam with the
    // chord's first note.
    const CBeamChunkData* pDeciding = bChord && pLastStem != nullptr ? pLastStem->GetBeam() : pBeam;
    if (pDeciding != nullptr && pDeciding->GetStaff() != nullptr && pDeciding->GetStaff() != pStaff)
        pStaff = pDeciding->GetStaff();
    else if (!bChord && !note.bGrace && !bRest)
        pStaff = HomeStaffOfVoice(pStaff, nVoice, nTime);
    CMeasure* pMeasure = pStaff->GetMeasure(nMeasure);

    // A note that inserts nothing and carries nothing for its event makes
    // none: an empty event would only take room in the bar.
    const bool bChordOfStem = bChord && pLastStem != nullptr;
    // A running extend is enough to need an event, as its "_" has to stand somewhere.
    const bool bCarries = (nType != 0 && (bRest || note.bPitched)) || bChordOfStem || !syllables.empty()
                          || !notations.dynamics.empty() || !pEntry->openLyricExtends.empty();
    CVerticalEventChunk* pEvent = nullptr;
    if (pMeasure == nullptr || !bCarries) {
        // No event: nothing is inserted.
    } else if (note.bGrace) {
        const long long nUnits = m_nUnitsPerDivision;
        // Grace notes line up at the start of the slot in reading order: with 10 units at grid
        // time 3 they take 31, 32 and so on, ahead of the main note at 39. The counter starts
        // again at the next main note.
        const int nPosition = static_cast<int>(std::clamp(GridTime(nTime) * nUnits + 1 + m_nGraceCounter, 0LL, 0x8000LL));
        pEvent = CVerticalEventChunk::Insert(m_pOperations, pMeasure, nPosition);
        if (pEvent != nullptr)
            pEvent->SetGraceKind(m_pOperations, nGraceKind);
        ++m_nGraceCounter;
    } else {
        m_nGraceCounter = 0;
        // A chord note joins the event of its chord.
        if (bChord && pLastStem != nullptr && pLastStem->GetVerticalEvent() != nullptr)
            pEvent = pLastStem->GetVerticalEvent();
        else
            pEvent = GetOrInsertEvent(pMeasure, EventPosition(nTime, -1), nTime);
    }

    if (pEvent != nullptr) {
        int nSlot = -1;
        if (note.bGrace) {
            // Grace notes take no time, so the ends of the slots are not consulted: the voice's
            // own slot is used if free, else the first free one.
            nSlot = nVoice >= 1 ? static_cast<int>((nVoice - 1) % 4) : -1;
            if (nSlot < 0 || !pEvent->IsVoiceSlotFree(nSlot))
                nSlot = pEvent->GetFirstFreeSlot();
        } else if (!bChordOfStem) {
            // A chord note on an existing stem leaves nSlot at -1, as it uses the slot of that
            // stem.
            nSlot = ChooseSlot(pEvent, nVoice, nTime);
        }
        CDurationChunk* pTupletChunk = nullptr;
        if (bRest) {
            if (nSlot >= 0 && nType != 0) {
                if (CDurationChunk* pRest = CRestChunk::Insert(m_pOperations, pEvent, nSlot, nType)) {
                    pRest->SetDots(m_pOperations, nDots, FALSE);
                    if (bHiddenRest)
                        pRest->ChangeHidden(m_pOperations, TRUE);
                    // Rests count towards a tuplet's length just as notes do.
                    pTupletChunk = pRest;
                    if (!bChord && !note.bGrace)
                        NoteVoiceChunk(pRest, nVoice, nTime, nDuration);
                }
            }
        } else {
            // A chord note without a stem to join starts one of its own, for instance when the
            // chord's first head was out of range.
            if (!bChord || pLastStem == nullptr) {
                // Cleared before the insertion, so that if no stem comes of it, the chord notes
                // that follow do not attach to an earlier note.
                pLastStem = nullptr;
                if (nSlot >= 0 && nType != 0 && note.bPitched) {
                    CDurationChunk* pStem = pStaff->IsTablature()
                                                ? CTabulatureStemChunk::GetOrInsert(m_pOperations, pEvent, nSlot, nType)
                                                : CStemChunk::GetOrInsert(m_pOperations, pEvent, nSlot, nType);
                    if (CStemChunk* pOrdinary = TagCast<CStemChunk>(pStem)) {
                        if (nStemDirection != 0) {
                            // The sign of the length is the direction of the stem, so the size is
                            // taken without it and the new sign applied. Grace stems are half as
                            // long.
                            int nLength = std::abs(pOrdinary->GetStoredStemLength());
                            if (note.bGrace)
                                nLength /= 2;
                            pOrdinary->SetStemLength(m_pOperations, nStemDirection * nLength);
                            pOrdinary->ComputeExtent();
                        }
                        if (notations.nAccent != 0 || notations.nStrongAccent != 0 || notations.nStaccato != 0
                            || notations.nTenuto != 0) {
                            // Starts from the marks the stem has and changes only those the file
                            // names, so the others stay.
                            CStemChunk::Articulations articulations = pOrdinary->GetArticulations();
                            const std::pair<int, int> marks[] = {{CStemChunk::artStaccato, notations.nStaccato},
                                                                 {CStemChunk::artAccent, notations.nAccent},
                                                                 {CStemChunk::artSoftAccent, notations.nStrongAccent},
                                                                 {CStemChunk::artTenuto, notations.nTenuto}};
                            for (const auto& [nByte, nMark] : marks) {
                                // Turns ArticulationMark's result into the stem's byte: 2 (below)
                                // becomes 1, and 1 (above) becomes -1.
                                if (nMark != 0)
                                    articulations[static_cast<size_t>(nByte)] = static_cast<BYTE>(nMark == 2 ? 1 : -1);
                            }
                            pOrdinary->ChangeArticulations(m_pOperations, articulations);
                        }
                    }
                    if (pStem != nullptr) {
                        pStem->SetDots(m_pOperations, nDots, FALSE);
                        if (nHook != 0)
                            pStem->ChangeParam(m_pOperations, CStemChunk::paramPartialBeamSide, nHook > 0 ? 1 : 0);
                        // GetOrInsert can return a stem that is in this beam already; the test
                        // avoids adding it twice.
                        if (pBeam != nullptr && pStem->GetBeam() != pBeam) {
                            pBeam->AddStem(pStem);
                            pBeam->AlignEndStems(m_pOperations);
                        }
                        pLastStem = pStem;
                        if (!note.bGrace) {
                            NoteVoiceChunk(pStem, nVoice, nTime, nDuration);
                            // The staff of the stem is remembered, not that of the head, since
                            // HomeStaffOfVoice needs the line the voice was on.
                            m_voiceStaves[nVoice] = pStaff;
                        }
                    }
                }
            }
            if (pLastStem != nullptr && note.bPitched) {
                AddHead(pLastStem, pEvent, pNoteStaff, *pEntry, info, note, notations);
                pTupletChunk = pLastStem;
                // Once per chord, at its first note.
                if (bTremolo && !bChord)
                    ApplyTremolo(notations, pLastStem, nVoice);
            }
        }
        // Counts the notes and rests that had to be shown as another value at a ratio.
        if (pTupletChunk != nullptr && bValueChanged)
            ++m_nValuesChanged;
        if (!bChord && !note.bGrace)
            ApplyTuplet(notations, nActual, nNormal, pEvent, pTupletChunk, nVoice, nDuration,
                        nNormalType != 0 ? nNormalType : nType);
        else if (!note.bGrace)
            ApplyTuplet(notations, nActual, nNormal, pEvent, pTupletChunk, nVoice, 0, nType);
        // An open extend gives every note of its verse "_" until a syllable
        // arrives. Empty syllables leave what the event holds: another
        // voice's syllable there stays.
        for (int nVerse : pEntry->openLyricExtends) {
            // A note with fewer lyrics than the running verse needs the list lengthened before its
            // entry is tested.
            if (static_cast<size_t>(nVerse) >= syllables.size())
                syllables.resize(static_cast<size_t>(nVerse) + 1);
            if (syllables[static_cast<size_t>(nVerse)].empty)
                syllables[static_cast<size_t>(nVerse)] = tagLyric("_", '_', nVerse);
        }
        for (size_t i = 0; i < syllables.size(); ++i) {
            if (!syllables[i].empty)
                pEvent->SetLyric(m_pOperations, static_cast<int>(i), syllables[i]);
        }
        // Placed one unit ahead of the event so that a dynamic comes before the note it belongs
        // to. This is also why the elements were kept until now.
        for (CTVXmlElement* pDynamics : notations.dynamics)
            ReadDynamics(pDynamics, pEvent->GetMeasure(), std::max(pEvent->GetPosition() - 1, 0));
    }
    // Chord notes sound together with the note before and grace notes take no time, so neither
    // moves nTime. Other notes do, even if nothing was inserted for them.
    if (!bChord && !note.bGrace)
        nTime += nDuration;
    return true;
}

// Turns what ReadNote gathered into a head on pStem, then sets its accidental, ties and slurs. A
// tablature head needs only string and fret and is finished early. ReadNote has limited the octave
// to -1 .. 9 beforehand, so narrowing it is exact.
void CMusicXmlImporter::AddHead(CDurationChunk* pStem, CVerticalEventChunk* pEvent, CStaff* pNoteStaff,
                                tagMusicXmlStaffEntry& entry, tagMusicXmlPartInfo& info, const NoteRead& note,
                                const tagMusicXmlNotations& notations)
{
    CMeasure* pStemMeasure = pStem->GetMeasure();
    if (pStemMeasure == nullptr)
        return;
    // The head shows on the note's staff; one next to the stem's staff is
    // drawn there with the relation bit, any other stays on the stem's.
    int nRelation = RELATION_OWN;
    CMeasure* pDisplay = pStemMeasure;
    CStaff* pStemStaff = pStemMeasure->GetStaff();
    if (pNoteStaff != pStemStaff) {
        const bool bAbove = pNoteStaff->GetIndex() < pStemStaff->GetIndex();
        CMeasure* pNeighbour = bAbove ? pStemMeasure->GetMeasureAbove(FALSE) : pStemMeasure->GetMeasureBelow(FALSE);
        // The measure next to the stem's must really belong to the note's staff; if not, the head
        // stays on the stem's staff with the own relation.
        if (pNeighbour != nullptr && pNeighbour->GetStaff() == pNoteStaff) {
            nRelation = bAbove ? RELATION_ABOVE : RELATION_BELOW;
            pDisplay = pNeighbour;
        }
    }
    if (auto* pTabStem = TagCast<CTabulatureStemChunk>(pStem)) {
        // MusicXML counts strings from 1, while Create takes an index that runs the other way:
        // with six lines string 1 gives 5 and string 6 gives 0. Strings 0 and 7 fall outside and
        // get no head.
        const int nString = pStemMeasure->GetStaffLineCount() - notations.nString;
        if (nString < 0 || nString >= pStemMeasure->GetStaffLineCount())
            return;
        if (CTabulatureNoteChunk* pHead = CTabulatureNoteChunk::Create(m_pOperations, pTabStem, nString))
            pHead->ChangeParam(m_pOperations, CTabulatureNoteChunk::paramFret, notations.nFret);
        return;
    }
    auto* pOrdinary = TagCast<CStemChunk>(pStem);
    if (pOrdinary == nullptr)
        return;
    const int nOctave = static_cast<int>(note.nOctave);
    const int nSlot = pStem->GetVoiceSlot();
    // The clef is that of the staff showing the head, at the event's position, because a
    // cross-staff head is read by the clef it stands under.
    const CClefChunk* pClef = pDisplay->GetClefAt(pEvent->GetPosition());
    if (pClef == nullptr)
        pClef = DefaultClef(info, pDisplay, pEvent->GetPosition());
    int nWord = NOTE_WORD_NO_CLEF;
    const bool bPercussion = pClef != nullptr && pClef->GetKind() == CClefChunk::kindPercussion;
    if (bPercussion) {
        const int nLines = pDisplay->GetVisibleLineCount();
        int nCorrection = 0;
        switch (nLines) {
        case 1:
        case 3: nCorrection = 2; break;
        case 2: nCorrection = 4; break;
        case 4: nCorrection = -1; break;
        case 5: nCorrection = -2; break;
        default: break;
        }
        // On five lines step 4 (G) in octave 4 gives 32740 + 4 + 28 - 2 = 32770 before the
        // relation is added.
        nWord = (PERCUSSION_WORD_BASE + note.nStep + 7 * nOctave + nCorrection) | RELATION_OWN;
        if (!note.strInstrument.IsEmpty()) {
            const auto found = info.unpitchedKeys.find(note.strInstrument);
            // The stored key counts from 1 as in the file, so 0 can mean none. The map counts from
            // 0: 36 is entered as 35.
            const int nKey = found != info.unpitchedKeys.end() ? found->second : 0;
            // A key beyond MIDI's is never wrapped into the map's byte; a
            // word off the map leaves it alone.
            if (nKey >= 1 && nKey <= 128) {
                CStaff* pStaff = pDisplay->GetStaff();
                PercussionMap map = pStaff->GetPercussionMap();
                SetPercussionKey(map, nLines, nWord, nKey - 1);
                // The edited copy is set only when it differs, so repeated strokes of one drum do
                // not record a change each time.
                if (!EqualPercussionMaps(map, pStaff->GetPercussionMap()))
                    pStaff->SetDrumSet(m_pOperations, map);
            }
        }
    } else if (pClef != nullptr) {
        // Only the low 16 bits hold the position; masking keeps the rest of the step from
        // disturbing the relation added above them.
        nWord = (pClef->PitchIndexToStep(note.nStep, nOctave + 1) & 0xFFFF) | nRelation;
    }
    if (!bPercussion && !note.strInstrument.IsEmpty() && nSlot >= 0 && nSlot < 4) {
        const auto found = info.instruments.find(note.strInstrument);
        // The first note in a slot that names a known instrument settles it. Later notes naming
        // another do not change the voice, and ApplyDefaultInstrument passes over slots marked
        // here.
        if (found != info.instruments.end() && !entry.voiceInstrumentSet[nSlot]) {
            ApplyInstrument(pStemMeasure->GetStaff(), nSlot, found->second);
            entry.voiceInstrumentSet[nSlot] = true;
        }
    }
    CNoteChunk* pHead = CNoteChunk::Insert(m_pOperations, pOrdinary, nWord);
    if (pHead == nullptr)
        return;
    int nAccidental = note.nAccidental;
    if (!note.bAccidentalElement && pClef != nullptr && !bPercussion && note.nAlter >= -2 && note.nAlter <= 2) {
        // The head stores its line only: a pitch spelt by alter alone shows
        // the accidental the key and the bar do not already give.
        const int nKey = 12 * (nOctave + 1) + SEMITONES_OF_STEPS[note.nStep] + static_cast<int>(note.nAlter);
        // F with alter 1 in octave 4 is key 66. Where the key signature already gives 66 nothing
        // is shown; where the plain line gives 65 the sharp at index 3 is. An alter of 0 after a
        // sharp gives the natural in the same way.
        if (pHead->MidiKeyFor(nWord, 0) != nKey)
            nAccidental = ACCIDENTALS_OF_ALTER[note.nAlter + 2];
    }
    if (nAccidental != 0)
        pHead->SetAccidental(m_pOperations, nAccidental);
    // Stops are handled before starts. A note with both would otherwise find itself among the
    // pending ties and be tied to itself.
    if (note.bTieStop) {
        const auto found = std::find_if(m_pendingTies.begin(), m_pendingTies.end(), [&](const CNoteChunk* pPending) {
            const CDurationChunk* pPendingStem = pPending->GetStem();
            // The position word includes the relation, so a tie joins heads on the same line shown
            // the same way, with stems on one staff. The oldest pending start that matches is
            // taken.
            return pPending->GetPitchPosition() == nWord && pPendingStem != nullptr
                   && pPendingStem->GetMeasure() != nullptr
                   && pPendingStem->GetMeasure()->GetStaff() == pStemMeasure->GetStaff();
        });
        if (found != m_pendingTies.end()) {
            // Copied out first, since erasing ends the iterator's use.
            CNoteChunk* pStart = *found;
            m_pendingTies.erase(found);
            pStart->TieToAuto(m_pOperations, pHead, FALSE);
        }
    }
    // Waits in m_pendingTies, which lasts beyond this note, until a matching stop arrives.
    if (note.bTieStart)
        m_pendingTies.push_back(pHead);
    MatchSlurs(notations, pStem);
    // The new head may change what the stem needs, so the beam is aligned again after each head.
    if (CBeamChunkData* pBeam = pStem->GetBeam())
        pBeam->AlignEndStems(m_pOperations);
}

// Gives a staff of the part that never named a clef a treble clef at the start of its first
// measure, at most once. It returns null if a clef was named or the staff is not in the part, and
// the head then goes on the bottom line.
const CClefChunk* CMusicXmlImporter::DefaultClef(const tagMusicXmlPartInfo& info, CMeasure* pDisplay, int nPosition)
{
    CStaff* pStaff = pDisplay->GetStaff();
    const auto entry = std::find_if(info.staves.begin(), info.staves.end(),
                                    [pStaff](const auto& pEntry) { return pEntry->pStaff == pStaff; });
    CMeasure* pFirst = pStaff != nullptr ? pStaff->GetMeasure(0) : nullptr;
    if (entry == info.staves.end() || (*entry)->bClefNamed || pFirst == nullptr)
        return nullptr;
    (*entry)->bClefNamed = true;
    if (CClefChunk* pClef = CClefChunk::Insert(m_pOperations, pFirst, 0, m_pOperations->NextObjectId()))
        pClef->SetKind(CClefChunk::kindTreble);
    // Asked again rather than returning the new chunk, so the caller gets whichever clef holds at
    // its position, or null if the insertion failed.
    return pDisplay->GetClefAt(nPosition);
}

} // namespace tv
