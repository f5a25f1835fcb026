// The MusicXML "note" elements: the voices of a vertical event with the
// backups between them, pitches, durations, beams and lyrics.
#include "IO/MusicXML_Export/MusicXmlWriter.h"

#include "Score/BeamChunk.h"
#include "Score/DurationChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/RestChunk.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>

namespace tv {

namespace {

constexpr const char* NOTE_STEPS = "CDEFGAB";
// These marks share one integer with the pitch position. Both bits lie inside CROSS_STAFF_MASK, so
// the mask has to be cleared before the position is used as a number.
constexpr int CROSS_STAFF_BELOW = 0x10000;
constexpr int CROSS_STAFF_ABOVE = 0x200000;
constexpr int CROSS_STAFF_MASK = 0x2f0000;

// Beam levels a chunk of the note type carries.
int XmlBeamLevels(const CDurationChunk* pChunk)
{
    // Note value 5 is an eighth and gives 1 level, 7 is a 32nd and gives 3; a quarter (4) or
    // longer, or a missing neighbour, gives 0.
    return pChunk != nullptr ? std::max(0, pChunk->GetNoteValue() - 4) : 0;
}

CString StepText(int nStep)
{
    // The second modulo brings negative steps into the table: -1 % 7 is -1 in C++, then 6, which
    // is B.
    return CString(std::string(1, NOTE_STEPS[((nStep % 7) + 7) % 7]).c_str());
}

} // namespace

// nPosition is the writer's place in the measure and voicePositions the end of each voice, both in
// divisions. The event starts where the last of its voices is free. Its voices are all written
// from that point, with a backup between them, and both values are updated for the next event.
void CMusicXmlWriter::WriteVerticalEvent(const CVerticalEventChunk& event, int& nPosition,
                                         std::array<int, 4>& voicePositions, int nStaff, const ScorePart& part)
{
    const int nStaffCount = static_cast<int>(part.staves.size());
    // A part with a single staff passes -1, which makes the note writers leave out the staff
    // element. Other values count staves from 0.
    const int nStaffNumber = nStaffCount >= 2 ? nStaff : -1;
    const bool bGrace = event.IsGrace() != FALSE;
    int nFrom = 0;
    for (int i = 0; i < CStaff::VOICE_COUNT; ++i)
        if (event.GetVoiceChunk(i) != nullptr)
            nFrom = std::max(nFrom, voicePositions[static_cast<size_t>(i)]);
    WriteBackupOrForward(nFrom - nPosition);
    nPosition = nFrom;
    // The last voice is known by nWritten reaching this count, so CountVoices must count the same
    // voices that GetVoiceChunk returns.
    const int nOccupied = event.CountVoices(FALSE);
    int nWritten = 0;
    for (int i = 0; i < CStaff::VOICE_COUNT; ++i) {
        const CDurationChunk* pVoice = event.GetVoiceChunk(i);
        if (pVoice == nullptr) {
            // An empty voice is brought up to the event's start, so a later entry in it cannot
            // land before this event. The max keeps a voice that is already further on.
            if (!bGrace)
                voicePositions[static_cast<size_t>(i)] = std::max(voicePositions[static_cast<size_t>(i)], nFrom);
            continue;
        }
        const bool bFirstVoice = nWritten == 0;
        if (const auto* pStem = TagCast<CStemChunk>(pVoice))
            WriteStemNotes(event, *pStem, nStaffNumber, nStaffCount, bFirstVoice, part);
        else if (const auto* pTabStem = TagCast<CTabulatureStemChunk>(pVoice))
            WriteTabStemNotes(event, *pTabStem, nStaffNumber, bFirstVoice);
        else
            WriteRest(event, *pVoice, nStaffNumber, bFirstVoice);
        // Grace notes take no time: neither the voice's end nor the measure position moves, and no
        // backup is due.
        if (bGrace)
            continue;
        const int nDuration = pVoice->GetLengthInDivisions(m_nDivisions);
        voicePositions[static_cast<size_t>(i)] = nFrom + nDuration;
        ++nWritten;
        // With lengths 2 and 4 from position 0 this writes 2, backs up 2 and writes 4. nPosition
        // stays at the start until the last voice adds its length, here giving 4.
        if (nWritten != nOccupied)
            WriteBackupOrForward(-nDuration);
        else
            nPosition += nDuration;
    }
    int nEarliest = nPosition;
    for (int i = 0; i < CStaff::VOICE_COUNT; ++i)
        if (event.GetVoiceChunk(i) != nullptr)
            nEarliest = std::min(nEarliest, voicePositions[static_cast<size_t>(i)]);
    // The last voice written may outlast another one. With ends at 2 and 4 the position goes back
    // from 4 to 2, where the shorter voice can go on.
    if (nEarliest < nPosition) {
        WriteBackupOrForward(nEarliest - nPosition);
        nPosition = nEarliest;
    }
}

void CMusicXmlWriter::WriteRest(const CVerticalEventChunk& event, const CDurationChunk& rest, int nStaffNumber,
                                bool bFirstVoice)
{
    CXmlTextWriter& xml = *m_pXml;
    xml.BeginElement("note");
    xml.BeginElement("rest", true);
    WriteNoteBody(rest, false, false, 0, std::max(nStaffNumber, 0) + 1, false, CString());
    if (nStaffNumber >= 0)
        xml.WriteIntElement("staff", nStaffNumber + 1);
    WriteNotations(rest, nullptr, nullptr, true);
    if (bFirstVoice)
        WriteLyrics(event);
    xml.EndElement();
}

// Writes one "note" per head. The MusicXML schema fixes the order of the child elements, so the
// calls in the loop must keep their sequence.
void CMusicXmlWriter::WriteStemNotes(const CVerticalEventChunk& event, const CStemChunk& stem, int nStaffNumber,
                                     int nStaffCount, bool bFirstVoice, const ScorePart& part)
{
    CXmlTextWriter& xml = *m_pXml;
    const CMeasure* pMeasure = event.GetMeasure();
    const bool bPercussion = pMeasure != nullptr && pMeasure->IsPercussion();
    const bool bGrace = event.IsGrace() != FALSE;
    // The sforzato is written as a dynamic before the first note, outside the head loop, so that a
    // chord gets it once. Value 1 becomes sf, any other nonzero value sfz.
    if (const int nForzando = stem.GetArticulations()[CStemChunk::artSforzato]; nForzando != 0) {
        const int nKind = nForzando == 1 ? CDynaSymbolChunk::codeSF : CDynaSymbolChunk::codeSFZ;
        WriteDynamics(1, nKind, GetDynamicsVelocity(nKind), nStaffNumber);
    }
    const std::vector<CNoteChunk*> heads = stem.GetHeads();
    for (size_t h = 0; h < heads.size(); ++h) {
        const CNoteChunk& head = *heads[h];
        xml.BeginElement("note");
        if (bGrace) {
            const bool bNoSlash = stem.GetBeam() != nullptr || event.GetGraceKind() == 2;
            xml.BeginElement("grace", true, true);
            xml.WriteAttribute("slash", bNoSlash ? "no" : "yes");
            xml.CloseStartTag();
        }
        // Heads after the first share its start; without "chord" a reader would play them one
        // after another.
        if (h > 0)
            xml.BeginElement("chord", true);
        if (bPercussion) {
            // With the cross-staff bits cleared, 0x8000 is the zero of the position. On five lines
            // a head at 0x8000 gives v = 0 + 4 and w = 30, thus step 2 (E) and octave 4; with a
            // line count not listed it gives w = 26, which is A3.
            int v = (head.GetPitchPosition() & ~CROSS_STAFF_MASK) - 0x8000;
            switch (pMeasure->GetVisibleLineCount()) {
            case 2: v -= 2; break;
            case 4: v += 3; break;
            case 5: v += 4; break;
            default: break;
            }
            const int w = v + 26;
            xml.BeginElement("unpitched");
            xml.WriteTextElement("display-step", StepText(w));
            xml.WriteIntElement("display-octave", w / 7);
            xml.EndElement();
        } else {
            const int nStep = head.GetDiatonic();
            xml.BeginElement("pitch");
            xml.WriteTextElement("step", StepText(nStep));
            if (head.GetAlteration() != 0)
                xml.WriteIntElement("alter", head.GetAlteration());
            // Diatonic step 35 with no octave shift is C in octave 35 / 7 - 1 = 4, middle C.
            xml.WriteIntElement("octave", nStep / 7 + stem.GetOctaveShift() - 1);
            xml.EndElement();
        }
        int nOffset = 0;
        // A mark counts only where the part has a staff on that side: the top staff ignores the
        // mark for above, the last staff the one for below. With nStaffNumber -1 neither test
        // passes.
        if (nStaffNumber > 0 && (head.GetPitchPosition() & CROSS_STAFF_ABOVE) != 0)
            nOffset = -1;
        else if (nStaffNumber >= 0 && nStaffNumber < nStaffCount - 1 && (head.GetPitchPosition() & CROSS_STAFF_BELOW) != 0)
            nOffset = 1;
        CString strId;
        // A percussion head names its instrument by part id and MIDI key, such as P1-M38 for key
        // 38, so the heads of one chord can differ. Other heads use the entry for their staff and
        // voice; without one, strId stays empty and no instrument element is written.
        if (bPercussion)
            strId.Format("%s-M%i", part.id.GetString(), head.GetMidiKey(FALSE));
        else if (const auto found = part.voiceInstruments.find({std::max(nStaffNumber, 0), stem.GetVoiceSlot()});
                 found != part.voiceInstruments.end())
            strId = found->second;
        WriteNoteBody(stem, head.GetTiedPrevious() != nullptr, head.GetTiedNext() != nullptr, head.GetAccidental(),
                      std::max(nStaffNumber, 0) + 1 + nOffset, bGrace, strId);
        const int nType = stem.GetNoteValue();
        xml.WriteTextElement("stem", nType == 1 || nType == 2 ? "none" : (stem.IsStemDown() ? "down" : "up"));
        if (nStaffNumber >= 0)
            xml.WriteIntElement("staff", nStaffNumber + nOffset + 1);
        WriteBeams(stem);
        WriteNotations(stem, &head, nullptr, h == 0);
        if (bFirstVoice && h == 0)
            WriteLyrics(event);
        xml.EndElement();
    }
}

// The pitch comes from the MIDI key alone and is spelled with sharps: key 61 is class 1, which
// gives table step 0 (C) with alter 1, in octave 61 / 12 - 1 = 4.
void CMusicXmlWriter::WriteTabStemNotes(const CVerticalEventChunk& event, const CTabulatureStemChunk& stem,
                                        int nStaffNumber, bool bFirstVoice)
{
    static constexpr int SHARP_STEPS[] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    CXmlTextWriter& xml = *m_pXml;
    const bool bGrace = event.IsGrace() != FALSE;
    for (int h = 0; h < stem.GetHeadCount(); ++h) {
        const CTabulatureNoteChunk* pHead = stem.GetHead(h);
        if (pHead == nullptr)
            continue;
        const int nKey = pHead->GetMidiKey(FALSE);
        const int nPitchClass = ((nKey % 12) + 12) % 12;
        xml.BeginElement("note");
        if (bGrace) {
            xml.BeginElement("grace", true, true);
            xml.WriteAttribute("slash", stem.GetBeam() != nullptr || event.GetGraceKind() == 2 ? "no" : "yes");
            xml.CloseStartTag();
        }
        if (h > 0)
            xml.BeginElement("chord", true);
        xml.BeginElement("pitch");
        xml.WriteTextElement("step", StepText(SHARP_STEPS[nPitchClass]));
        if (nPitchClass == 1 || nPitchClass == 3 || nPitchClass == 6 || nPitchClass == 8 || nPitchClass == 10)
            xml.WriteIntElement("alter", 1);
        xml.WriteIntElement("octave", nKey / 12 - 1);
        xml.EndElement();
        WriteNoteBody(stem, false, false, 0, std::max(nStaffNumber, 0) + 1, bGrace, CString());
        xml.WriteTextElement("stem", "none");
        if (nStaffNumber >= 0)
            xml.WriteIntElement("staff", nStaffNumber + 1);
        WriteBeams(stem);
        WriteNotations(stem, nullptr, pHead, h == 0);
        if (bFirstVoice && h == 0)
            WriteLyrics(event);
        xml.EndElement();
    }
}

// Writes the middle of a "note", from duration to time-modification, in schema order. A grace note
// gets no duration, as the schema demands, and no time modification either.
void CMusicXmlWriter::WriteNoteBody(const CDurationChunk& chunk, bool bTieStop, bool bTieStart, int nAccidental,
                                    int nVoiceBase, bool bGrace, const CString& strInstrumentId)
{
    CXmlTextWriter& xml = *m_pXml;
    if (!bGrace)
        xml.WriteIntElement("duration", chunk.GetLengthInDivisions(m_nDivisions));
    for (const auto& [bWrite, lpszType] : {std::pair{bTieStop, "stop"}, std::pair{bTieStart, "start"}})
        if (bWrite) {
            xml.BeginElement("tie", true, true);
            xml.WriteAttribute("type", lpszType);
            xml.CloseStartTag();
        }
    if (!strInstrumentId.IsEmpty()) {
        xml.BeginElement("instrument", true, true);
        xml.WriteAttribute("id", strInstrumentId);
        xml.CloseStartTag();
    }
    // A beam keeps the voice numbers of the staff where it was first met.
    int nBase = nVoiceBase;
    // emplace leaves an entry that is already there and returns it, so later chunks of the beam
    // get the first base even when their own heads lie on another staff.
    if (const CBeamChunkData* pBeam = chunk.GetBeam())
        nBase = m_voiceBases.emplace(pBeam, nVoiceBase).first->second;
    // Each staff has four voice numbers: slots 0 to 3 give 1 to 4 with base 1 and 5 to 8 with base
    // 2.
    xml.WriteIntElement("voice", chunk.GetVoiceSlot() + 4 * nBase - 3);
    WriteNoteType("type", chunk.GetNoteValue());
    for (int d = 0; d < chunk.GetDots(); ++d)
        xml.BeginElement("dot", true);
    if (nAccidental != 0)
        WriteAccidental(nAccidental);
    int nActual = 1;
    int nNormal = 1;
    if (!bGrace && chunk.GetTimeModification(nActual, nNormal)) {
        xml.BeginElement("time-modification");
        xml.WriteIntElement("actual-notes", nActual);
        xml.WriteIntElement("normal-notes", nNormal);
        xml.EndElement();
    }
}

void CMusicXmlWriter::WriteNoteType(const CString& strElement, int nNoteType)
{
    static constexpr const char* NOTE_TYPES[] = {"breve", "whole", "half", "quarter", "eighth",
                                                 "16th",  "32nd",  "64th", "128th"};
    if (nNoteType >= 1 && nNoteType <= 9)
        m_pXml->WriteTextElement(strElement, NOTE_TYPES[nNoteType - 1]);
}

const char* CMusicXmlWriter::AccidentalWord(int nAccidental)
{
    // Bit 0x04 only marks parentheses and is removed first: 132 becomes 128, a sharp.
    // WriteAccidental reads the bit again for its attribute.
    switch (nAccidental & ~0x04) {
    case 8: return "natural";
    case 32: return "flat";
    case 48: return "flat-flat";
    case 128: return "sharp";
    case 192: return "double-sharp";
    default: return nullptr;
    }
}

// An unknown code writes no element: an empty "accidental" is not valid.
void CMusicXmlWriter::WriteAccidental(int nAccidental)
{
    const char* lpszText = AccidentalWord(nAccidental);
    if (lpszText == nullptr)
        return;
    CXmlTextWriter& xml = *m_pXml;
    xml.BeginElement("accidental", false, true);
    xml.WriteAttribute("parentheses", (nAccidental & 0x04) != 0 ? "yes" : "no");
    xml.CloseStartTag();
    xml.WriteText(lpszText);
    xml.EndElement();
}

void CMusicXmlWriter::WriteBeams(const CDurationChunk& stem)
{
    const CBeamChunkData* pBeam = stem.GetBeam();
    if (pBeam == nullptr)
        return;
    const CDurationChunk* pPrevious = nullptr;
    const CDurationChunk* pNext = nullptr;
    for (const CDurationChunk* p = pBeam->GetFirstElement(); p != nullptr; p = pBeam->GetNextElement(p)) {
        if (p == &stem) {
            pNext = pBeam->GetNextElement(p);
            break;
        }
        pPrevious = p;
    }
    const int nOwn = XmlBeamLevels(&stem);
    // In a pair of dotted eighth and sixteenth, the sixteenth has 2 levels of its own and shares 1
    // with the eighth and 0 with the missing next stem. Level 1 becomes "end" and level 2
    // "backward hook".
    const int nShared[2] = {std::min(nOwn, XmlBeamLevels(pPrevious)), std::min(nOwn, XmlBeamLevels(pNext))};
    // Levels beyond both neighbours are hooks: backward at the beam's end or
    // where the stem's partial beam points left, forward otherwise.
    const bool bBackward = pNext == nullptr || (pPrevious != nullptr && stem.GetPartialBeamSide() == 0);
    // This is the stem's full level count, not the surplus, which works because the loop below
    // tests the shared levels before the hooks.
    const int nHooks = nOwn > std::max(nShared[0], nShared[1]) ? nOwn : 0;
    const int nBackHooks = bBackward ? nHooks : 0;
    const int nForwardHooks = bBackward ? 0 : nHooks;
    const int nTop = std::max({nShared[0], nShared[1], nBackHooks, nForwardHooks});
    CXmlTextWriter& xml = *m_pXml;
    for (int i = 0; i < std::min(nTop, 6); ++i) {
        const char* lpszText = "forward hook";
        if (i < nShared[0] && i < nShared[1])
            lpszText = "continue";
        else if (i < nShared[0])
            lpszText = "end";
        else if (i < nShared[1])
            lpszText = "begin";
        else if (i < nBackHooks)
            lpszText = "backward hook";
        xml.BeginElement("beam", false, true);
        xml.WriteIntAttribute("number", i + 1);
        xml.CloseStartTag();
        xml.WriteText(lpszText);
        xml.EndElement();
    }
}

void CMusicXmlWriter::WriteLyrics(const CVerticalEventChunk& event)
{
    CXmlTextWriter& xml = *m_pXml;
    const CVerticalEventChunk* pNext = event.GetNextEvent(FALSE, TRUE);
    for (int g = 0; g < event.GetLyricCount(); ++g) {
        const tagLyric lyric = event.GetLyric(g);
        // The text "_" is no syllable but prolongs the one before, where it shows up as "extend".
        // Skipping it leaves m_syllableContinues as it was.
        if (lyric.empty || lyric.text.IsEmpty() || lyric.text == "_")
            continue;
        const bool bContinues = lyric.separator != ' ';
        // The flag is kept per lyric line from one event to the next, so events must be written in
        // score order. "hel" with a hyphen gives "begin" and sets it, "lo" with a space gives
        // "end" and clears it.
        bool& bState = m_syllableContinues[g];
        const char* lpszSyllabic = bState ? (bContinues ? "middle" : "end") : (bContinues ? "begin" : "single");
        bState = bContinues;
        xml.BeginElement("lyric", false, true);
        xml.WriteIntAttribute("number", g + 1);
        xml.CloseStartTag();
        xml.WriteTextElement("syllabic", lpszSyllabic);
        xml.WriteTextElement("text", lyric.text);
        if (pNext != nullptr && g < pNext->GetLyricCount() && pNext->GetLyric(g).text == "_")
            xml.BeginElement("extend", true);
        xml.EndElement();
    }
}

} // namespace tv
