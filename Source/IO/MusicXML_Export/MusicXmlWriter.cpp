/*
 * Writes one part of a score as a partwise MusicXML file. WritePartFile drives the rest: it writes
 * the header, works out the time unit, groups the staves into score parts, writes the part list
 * and then the parts measure by measure. The methods share the XML writer, the divisions and the
 * score parts, which WritePartFile sets up in that order, so they cannot run outside it. Within a
 * measure the staves follow one another, and time is wound back before the next one starts.
 */
#include "IO/MusicXML_Export/MusicXmlWriter.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Score/AccelerandoChunk.h"
#include "Score/All8Chunk.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DurationChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/ExpressionChunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/InstrumentTemplateSet.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/NoteChunk.h"
#include "Score/Part.h"
#include "Score/PedalChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TextChunk.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"

#include <QDate>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace tv {

namespace {

constexpr const char* MUSICXML_DOCTYPE = "score-partwise PUBLIC \"-//Recordare//DTD MusicXML 1.1 Partwise//EN\" "
                                         "\"http://www.musicxml.org/dtds/partwise.dtd\"";

// nB is passed even when the format has no place for it, which printf-style formatting ignores:
// "%s-M%i" uses nA alone, "%s-S%dV%d" uses both.
CString FormatId(const char* lpszFormat, const CString& strPartId, int nA, int nB = 0)
{
    CString text;
    text.Format(lpszFormat, strPartId.GetString(), nA, nB);
    return text;
}

// Calls visit with every voice chunk of the staff's vertical events.
template <class Visit>
void ForEachVoiceChunk(const CStaff& staff, Visit visit)
{
    // Visits measure by measure, within a measure chunk by chunk, and within an event by voice
    // slot. Missing measures and empty slots are passed over, so visit always gets a real chunk.
    for (int m = 0; m < staff.GetMeasureCount(); ++m) {
        const CMeasure* pMeasure = staff.GetMeasure(m);
        if (pMeasure == nullptr)
            continue;
        for (const auto& pChunk : pMeasure->GetChunks()) {
            const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
            if (pEvent == nullptr)
                continue;
            for (int v = 0; v < CStaff::VOICE_COUNT; ++v) {
                if (const CDurationChunk* pVoice = pEvent->GetVoiceChunk(v))
                    visit(*pVoice);
            }
        }
    }
}

} // namespace

// A score of one part keeps the chosen path. Otherwise the number, from 1, goes before the
// extension: "/a/song.xml" with index 1 of 3 becomes "/a/song_part2.xml".
CString MakeMusicXmlPartPath(const CString& strPath, int nIndex, int nPartCount)
{
    if (nPartCount <= 1)
        return strPath;
    // The extension is whatever follows the last dot of the file name, so
    // ".musicxml" and names without one keep their whole stem.
    const int nSlash = strPath.ReverseFind('/');
    int nDot = strPath.ReverseFind('.');
    // A dot at or before this position belongs to a folder or starts the file name, so the number
    // goes to the end: "/a.b/song" has its slash at 4 and its dot at 2 and becomes
    // "/a.b/song_part1". Without a slash nSlash is -1, and the same test covers a missing dot.
    if (nDot <= nSlash + 1)
        nDot = strPath.GetLength();
    CString strNumber;
    strNumber.Format("_part%d", nIndex + 1);
    return strPath.Left(nDot) + strNumber + strPath.Mid(nDot);
}

// The score must not be null and must outlive the writer, which keeps the bare pointer. The date
// is taken once, so all files of one export carry the same date even past midnight. The pages are
// laid out anew because WriteMeasure reads system widths and line starts from the layout.
CMusicXmlWriter::CMusicXmlWriter(CScore* pScore, const CString& strPath)
    : m_pScore(pScore)
    , m_strPath(strPath)
{
    const QDate today = QDate::currentDate();
    m_strEncodingDate.Format("%04i-%02i-%02i", today.year(), today.month(), today.day());
    m_pScore->RelayoutPages();
}

CMusicXmlWriter::~CMusicXmlWriter() = default;

// A part index without a part fails before the progress is touched. From there on there is no
// early return, so the progress range is closed and the writer released whether or not the file
// could be saved.
bool CMusicXmlWriter::WritePartFile(CProgressInterface* pProgress, int nPartIndex)
{
    const CPart* pPart = m_pScore->GetPart(nPartIndex);
    if (pPart == nullptr)
        return false;
    if (pProgress != nullptr)
        pProgress->BeginSubRange(1);
    m_pXml = std::make_unique<CXmlTextWriter>();
    CXmlTextWriter& xml = *m_pXml;
    xml.WriteDeclaration(false);
    xml.WriteDocType(MUSICXML_DOCTYPE);
    // With the third argument true the start tag stays open for attributes; CloseStartTag has to
    // follow before any content is written.
    xml.BeginElement("score-partwise", false, true);
    xml.WriteAttribute("version", "2.0");
    xml.CloseStartTag();
    xml.WriteTextElement("movement-title", m_pScore->GetTitle());
    xml.BeginElement("identification");
    xml.BeginElement("creator", false, true);
    xml.WriteAttribute("type", "composer");
    xml.CloseStartTag();
    xml.WriteText(m_pScore->GetComposer());
    xml.EndElement();
    WriteEncoding();
    xml.EndElement();
    xml.BeginElement("defaults");
    xml.BeginElement("scaling");
    // In MusicXML 40 tenths are the height of a five-line staff, so this makes a staff 6 mm high
    // and one tenth 0.15 mm.
    xml.WriteDoubleElement("millimeters", 6);
    xml.WriteIntElement("tenths", 40);
    xml.EndElement();
    WritePageLayout(*pPart);
    xml.EndElement();

    // Divisions per quarter note, ten times what the rhythms need: voices needing 2 and 3 give 6,
    // hence 60. It has to be set before WritePart, since measure lengths are multiples of it.
    m_nDivisions = 10 * ComputeDivisions(*pPart);
    m_scoreParts.clear();
    const CSystemManager* pManager = pPart->GetSystemManager();
    for (int s = 0; s < pManager->GetStaffCount(); ++s)
        AddStaffToScorePart(pManager->GetStaff(s));
    // The list comes before the parts because MusicXML asks for that order, and because it fills
    // the voiceInstruments of the score parts, which have to be ready before their notes are
    // written.
    WritePartList();
    for (ScorePart& part : m_scoreParts)
        WritePart(part);
    xml.EndElement();

    const bool bSaved =
        xml.SaveToFile(MakeMusicXmlPartPath(m_strPath, nPartIndex, m_pScore->GetPartCount())) != FALSE;
    if (pProgress != nullptr) {
        pProgress->AdvanceStep(1);
        pProgress->EndSubRange();
    }
    m_voiceBases.clear();
    m_pXml.reset();
    return bSaved;
}

void CMusicXmlWriter::WriteEncoding()
{
    CXmlTextWriter& xml = *m_pXml;
    xml.BeginElement("encoding");
    xml.WriteTextElement("software", "Tonvia 64");
    xml.WriteTextElement("encoding-date", m_strEncodingDate);
    // Tells readers that system and page breaks are stated in the "print" elements. The second
    // argument true makes an empty element, so no EndElement follows.
    for (const char* lpszAttribute : {"new-system", "new-page"}) {
        xml.BeginElement("supports", true, true);
        xml.WriteAttribute("attribute", lpszAttribute);
        xml.WriteAttribute("element", "print");
        xml.WriteAttribute("type", "yes");
        xml.WriteAttribute("value", "yes");
        xml.CloseStartTag();
    }
    xml.EndElement();
}

// The least common multiple of what every voice chunk of the part needs.
int CMusicXmlWriter::ComputeDivisions(const CPart& part) const
{
    int nNeeded = 1;
    const CSystemManager* pManager = part.GetSystemManager();
    for (int s = 0; s < pManager->GetStaffCount(); ++s) {
        ForEachVoiceChunk(*pManager->GetStaff(s), [&](const CDurationChunk& voice) {
            // At least 1 is taken from each voice: a least common multiple with 0 is 0 and would
            // leave the file without a time unit. Needs of 2, 3 and 4 give 2, then 6, then 12.
            nNeeded = std::lcm(nNeeded, std::max(1, voice.GetDivisionsNeeded()));
        });
    }
    return nNeeded;
}

void CMusicXmlWriter::AddStaffToScorePart(CStaff* pStaff)
{
    // Staves of other kinds are left out and do not break a group: a braced staff after one still
    // joins the last score part.
    if (pStaff == nullptr || pStaff->GetKind() != CStaff::kindNormal)
        return;
    // Both bits of the mask are compared, so a staff with the other bit set as well opens its own
    // score part. The first normal staff always opens one, having none to join. Three normal
    // staves of which the second is braced give P1 with two staves and P2 with one.
    if ((pStaff->GetFlags() & 0x300) == CStaff::flagBraceGroup && !m_scoreParts.empty()) {
        m_scoreParts.back().staves.push_back(pStaff);
        return;
    }
    ScorePart part;
    part.staves.push_back(pStaff);
    part.id.Format("P%d", static_cast<int>(m_scoreParts.size()) + 1);
    m_scoreParts.push_back(std::move(part));
}

void CMusicXmlWriter::WritePartList()
{
    CXmlTextWriter& xml = *m_pXml;
    xml.BeginElement("part-list");
    for (ScorePart& part : m_scoreParts) {
        xml.BeginElement("score-part", false, true);
        xml.WriteAttribute("id", part.id);
        xml.CloseStartTag();
        const CStaff* pFirst = part.staves.front();
        CString strName = pFirst->GetName();
        CString strAbbreviation = pFirst->GetAbbreviation();
        // The two hands have staff names of their own, but the score part takes its name from its
        // first staff alone, so the name of one hand is replaced by that of the instrument.
        if (strName == "PianoR" || strName == "PianoL") {
            strName = "Piano";
            strAbbreviation = "Pno";
        }
        xml.WriteTextElement("part-name", strName);
        xml.WriteTextElement("part-abbreviation", strAbbreviation);
        if (pFirst->IsPercussion())
            WritePercussionInstruments(part);
        else
            WriteScoreInstruments(part);
        xml.EndElement();
    }
    xml.EndElement();
}

namespace {

// Whether some measure of the staff has a chunk in the voice slot.
bool StaffUsesVoice(const CStaff& staff, int nVoice)
{
    for (int m = 0; m < staff.GetMeasureCount(); ++m)
        if (const CMeasure* pMeasure = staff.GetMeasure(m); pMeasure != nullptr && pMeasure->HasVoice(nVoice))
            return true;
    return false;
}

// The staff's instrument template; null when it names none.
const CInstrumentTemplate* TemplateOfStaff(const CStaff& staff)
{
    const CPart* pPart = staff.GetPart();
    const CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    if (pScore == nullptr)
        return nullptr;
    const CInstrumentTemplateSet& templates = pScore->GetInstrumentTemplates();
    const int nIndex = staff.GetTemplateIndex();
    // The index is held against both the count and the size of the array, so a count larger than
    // the array cannot lead past its end.
    if (nIndex < 0 || nIndex >= std::min<int>(templates.count, MAX_INSTRUMENT_TEMPLATES))
        return nullptr;
    return &templates.templates[nIndex];
}

// The MIDI keys of the notes of the staves, as 256 flags.
std::array<bool, 256> UsedMidiKeys(const std::vector<CStaff*>& staves)
{
    std::array<bool, 256> keys{};
    for (const CStaff* pStaff : staves) {
        ForEachVoiceChunk(*pStaff, [&](const CDurationChunk& voice) {
            if (const auto* pStem = TagCast<CStemChunk>(&voice)) {
                // The mask keeps the index within the 256 flags whatever key a head reports.
                for (const CNoteChunk* pHead : pStem->GetHeads())
                    keys[static_cast<size_t>(pHead->GetMidiKey(FALSE) & 0xFF)] = true;
            }
        });
    }
    return keys;
}

// One "score-instrument" per set key, named by its MIDI number from 1.
void WriteKeyScoreInstruments(CXmlTextWriter& xml, const CString& strPartId, const std::array<bool, 256>& keys)
{
    // The id carries the key from 0 and the name the number from 1: key 35 of P1 becomes "P1-M35"
    // named "MIDI36". WriteKeyMidiInstruments builds the same id, and the two must stay alike.
    for (int k = 0; k < 256; ++k)
        if (keys[static_cast<size_t>(k)]) {
            xml.BeginElement("score-instrument", false, true);
            xml.WriteAttribute("id", FormatId("%s-M%i", strPartId, k));
            xml.CloseStartTag();
            CString strName;
            strName.Format("MIDI%i", k + 1);
            xml.WriteTextElement("instrument-name", strName);
            xml.EndElement();
        }
}

// One "midi-instrument" per set key on the drum channel.
void WriteKeyMidiInstruments(CXmlTextWriter& xml, const CString& strPartId, const std::array<bool, 256>& keys)
{
    for (int k = 0; k < 256; ++k)
        if (keys[static_cast<size_t>(k)]) {
            xml.BeginElement("midi-instrument", false, true);
            xml.WriteAttribute("id", FormatId("%s-M%i", strPartId, k));
            xml.CloseStartTag();
            // MusicXML counts channels, programs and unpitched keys from 1, so key 35 is written
            // as 36 below.
            xml.WriteIntElement("midi-channel", 10);
            xml.WriteIntElement("midi-program", 1);
            xml.WriteIntElement("midi-unpitched", k + 1);
            xml.EndElement();
        }
}

} // namespace

// One instrument per sound the voices of the staves use, from the voice's
// settings and the staff's template: voices on the same port, channel and
// program share the first one's id. When that leaves one instrument for
// the whole part, its notes name none, so that readers see no instrument
// change that does not sound; otherwise every id a note names is declared
// here.
void CMusicXmlWriter::WriteScoreInstruments(ScorePart& part)
{
    CXmlTextWriter& xml = *m_pXml;
    // The settings are pointed to, not copied, and belong to the staff. The program is kept apart
    // because it may come from the template instead.
    struct Declared {
        CString id;
        const tagVoiceInstrumentSettings* pSettings;
        int nProgram;
    };
    std::vector<Declared> declared;
    part.voiceInstruments.clear();
    // The index of the staff within the score part and the voice slot together are the key under
    // which voiceInstruments holds the id.
    for (int i = 0; i < static_cast<int>(part.staves.size()); ++i) {
        const CStaff& staff = *part.staves[static_cast<size_t>(i)];
        if (staff.IsPercussion())
            continue;
        const CInstrumentTemplate* pTemplate = TemplateOfStaff(staff);
        for (int j = 0; j < CStaff::VOICE_COUNT; ++j) {
            if (!StaffUsesVoice(staff, j))
                continue;
            const tagVoiceInstrumentSettings& settings = staff.GetVoiceSettings(j);
            // TEMPLATE_PROGRAM is a marker, not a program: the template's program replaces it, or
            // 0 when the staff has no template. This has to happen before the comparison below, so
            // that a voice naming a program and one inheriting it count as the same.
            int nProgram = settings.program;
            if (nProgram == tagVoiceInstrumentSettings::TEMPLATE_PROGRAM)
                nProgram = pTemplate != nullptr ? pTemplate->program : 0;
            // Volume and pan are not compared: of voices sharing an instrument, the first one's
            // values are written. If slots 0 and 1 of the first staff of P1 share port, channel
            // and program, both get "P1-S0V0".
            const auto same = std::find_if(declared.begin(), declared.end(), [&](const Declared& entry) {
                return entry.pSettings->port == settings.port && entry.pSettings->channel == settings.channel
                       && entry.nProgram == nProgram;
            });
            if (same != declared.end()) {
                part.voiceInstruments[{i, j}] = same->id;
                continue;
            }
            const CString id = FormatId("%s-S%dV%d", part.id, i, j);
            xml.BeginElement("score-instrument", false, true);
            xml.WriteAttribute("id", id);
            xml.CloseStartTag();
            xml.WriteTextElement("instrument-name",
                                 pTemplate != nullptr ? CString(pTemplate->name) : staff.GetName());
            xml.EndElement();
            declared.push_back({id, &settings, nProgram});
            part.voiceInstruments[{i, j}] = id;
        }
    }
    // A percussion staff below the first declares the keys its notes name.
    std::vector<CStaff*> percussion;
    for (CStaff* pStaff : part.staves)
        if (pStaff->IsPercussion())
            percussion.push_back(pStaff);
    const std::array<bool, 256> keys = UsedMidiKeys(percussion);
    // All "score-instrument" elements, those of the keys included, have to precede the first
    // "midi-instrument" in a MusicXML score part. That is why the MIDI data wait for the second
    // loop.
    WriteKeyScoreInstruments(xml, part.id, keys);
    // Only the names on the notes go; the instrument written above stays declared. One voice
    // instrument and one drum key make two, and the names are kept.
    if (declared.size() + static_cast<size_t>(std::count(keys.begin(), keys.end(), true)) <= 1)
        part.voiceInstruments.clear();
    // The order is that of the text, not of the staff numbers: "P1-S10V0" comes before "P1-S2V0".
    // The ids tie the entries to their declarations, so the differing order does no harm.
    std::sort(declared.begin(), declared.end(),
              [](const Declared& a, const Declared& b) { return std::strcmp(a.id, b.id) < 0; });
    for (const Declared& entry : declared) {
        const tagVoiceInstrumentSettings& settings = *entry.pSettings;
        xml.BeginElement("midi-instrument", false, true);
        xml.WriteAttribute("id", entry.id);
        xml.CloseStartTag();
        xml.WriteIntElement("midi-channel", settings.channel + 1);
        xml.WriteIntElement("midi-program", entry.nProgram + 1);
        // From 0..127 to per cent, rounded down: 127 gives 100, 64 gives 50.
        xml.WriteIntElement("volume", settings.volume * 100 / 127);
        // From 0..127 to degrees from -90 to 90 around the middle of 63.5. The cast cuts towards
        // zero, so 63 and 64 both give 0.
        xml.WriteIntElement("pan", static_cast<int>((settings.pan - 63.5) * 90 / 63.5));
        xml.EndElement();
    }
    WriteKeyMidiInstruments(xml, part.id, keys);
}

void CMusicXmlWriter::WritePercussionInstruments(const ScorePart& part)
{
    CXmlTextWriter& xml = *m_pXml;
    const std::array<bool, 256> keys = UsedMidiKeys(part.staves);
    // The same flags serve both calls, so each declared key gets exactly one MIDI entry.
    WriteKeyScoreInstruments(xml, part.id, keys);
    WriteKeyMidiInstruments(xml, part.id, keys);
}

void CMusicXmlWriter::WritePart(ScorePart& part)
{
    CXmlTextWriter& xml = *m_pXml;
    // Lyric state belongs to one score part; a syllable left open at the end of the part before
    // must not carry on here.
    m_syllableContinues.clear();
    xml.WriteSeparatorComment();
    xml.BeginElement("part", false, true);
    xml.WriteAttribute("id", part.id);
    xml.CloseStartTag();
    part.voices.clear();
    for (int j = 0; j < CStaff::VOICE_COUNT; ++j)
        if (StaffUsesVoice(*part.staves.front(), j))
            part.voices.push_back(j);
    // The first staff sets the number of measures; the other staves are read at the same index,
    // and those without a measure there are passed over in WriteMeasure.
    for (int s = 0; s < part.staves.front()->GetMeasureCount(); ++s)
        WriteMeasure(part, s);
    xml.EndElement();
}

void CMusicXmlWriter::WriteMeasure(const ScorePart& part, int nSystem)
{
    CXmlTextWriter& xml = *m_pXml;
    const CMeasure* pFirstMeasure = part.staves.front()->GetMeasure(nSystem);
    const CSystem* pSystem = pFirstMeasure != nullptr ? pFirstMeasure->GetSystem() : nullptr;
    if (pSystem == nullptr)
        return;
    if (nSystem > 0)
        xml.WriteSeparatorComment();
    // A system standing for a rest of several bars is written as that many measures: a count of 4
    // with bar number 9 gives measures 9 to 12. Counts of 0 and 1 mean an ordinary measure.
    const int nCount = pSystem->GetMultiRest() >= 2 ? pSystem->GetMultiRest() : 1;
    const CBarlineChunk* pLeft = pSystem->GetLeftBarline();
    const int nFirstNumber = pLeft != nullptr ? pLeft->GetBarNumber() : nSystem + 1;
    for (int m = 0; m < nCount; ++m) {
        xml.BeginElement("measure", false, true);
        xml.WriteIntAttribute("number", m + nFirstNumber);
        // Width, line break, attributes and left barline belong to the system as a whole and go
        // into its first measure alone; the right barline waits for the last one.
        if (m == 0) {
            xml.WriteIntAttribute("width", pSystem->GetWidth() / UNITS_PER_TENTH);
            xml.CloseStartTag();
            CLayoutLine* pLine = pSystem->GetPart() != nullptr ? pSystem->GetPart()->FindLineOfSystem(pSystem) : nullptr;
            // A part that was never paginated has no lines to tell.
            if (pLine != nullptr && pLine->GetFirstSystem() == pSystem) {
                WritePrint(*pLine, part);
            } else if (pLine != nullptr) {
                xml.BeginElement("print", false, true);
                xml.WriteAttribute("new-system", "no");
                xml.CloseStartTag();
                xml.EndElement();
            }
            if (pSystem->IsFirstSystem())
                WriteFirstAttributes(part);
            WriteSystemAttributes(part, nSystem);
            if (pLeft != nullptr)
                WriteBarline(*pLeft, true);
        } else {
            xml.CloseStartTag();
        }
        // A measure without a time signature counts as four quarters. With 60 divisions, 3/4 gives
        // 4 * 60 * 3 / 4 = 180 and 6/8 also 180; multiplying first keeps the integer division from
        // losing parts of a beat. A denominator of 0 takes the numerator in its place, which gives
        // four quarters again.
        int nLength = 4 * m_nDivisions;
        if (const CTimeSignatureChunk* pTime = pSystem->GetTimeSignature()) {
            const int nBeats = pTime->GetNumerator();
            const int nBeatType = pTime->GetDenominator() != 0 ? pTime->GetDenominator() : nBeats;
            if (nBeatType > 0)
                nLength = 4 * m_nDivisions * nBeats / nBeatType;
        }
        int nPosition = 0;
        bool bRepeat = false;
        for (int j = 0; j < static_cast<int>(part.staves.size()); ++j) {
            const CMeasure* pMeasure = part.staves[static_cast<size_t>(j)]->GetMeasure(nSystem);
            if (pMeasure == nullptr)
                continue;
            // Goes back to the start of the measure by what the staff before has covered; before
            // the first staff that is 0 and nothing is written. A staff without a measure leaves
            // nPosition alone, so the next one still goes back by the right amount.
            WriteBackupOrForward(-nPosition);
            nPosition = WriteStaffMeasure(part, j, *pMeasure, nSystem, nLength);
            bRepeat = bRepeat || pMeasure->IsRepeatLast();
        }
        // Leaves the time at the end of the measure whatever the last staff covered: with a length
        // of 240, a position of 180 gives a forward of 60 and one of 300 a backup of 60.
        if (nPosition != nLength)
            WriteBackupOrForward(nLength - nPosition);
        // One staff ending a repeat is enough to write the element, and then all staves with a
        // measure here are handed to WriteMeasureStyle. It comes after the notes, when the time
        // stands at the end of the measure.
        if (bRepeat) {
            xml.BeginElement("attributes");
            for (int j = 0; j < static_cast<int>(part.staves.size()); ++j)
                if (const CMeasure* pMeasure = part.staves[static_cast<size_t>(j)]->GetMeasure(nSystem))
                    WriteMeasureStyle(*pMeasure, j, false);
            xml.EndElement();
        }
        if (m == nCount - 1 && pSystem->GetRightBarline() != nullptr)
            WriteBarline(*pSystem->GetRightBarline(), false);
        xml.EndElement();
    }
}

// The chunks of one staff's measure; the position reached, in divisions.
int CMusicXmlWriter::WriteStaffMeasure(const ScorePart& part, int nStaff, const CMeasure& measure, int nSystem,
                                       int nLength)
{
    CXmlTextWriter& xml = *m_pXml;
    int nPosition = 0;
    std::array<int, 4> voicePositions{};
    // Collected ahead of the main loop, because the test for a lone rest needs the number of
    // events before the first one is written.
    std::vector<const CVerticalEventChunk*> events;
    for (const auto& pChunk : measure.GetChunks())
        if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get()))
            events.push_back(pEvent);
    ChordAssignment chords;
    // Chords are sorted to their events first, since each harmony has to be written directly
    // before the event it sounds with.
    AssignChordsToEvents(chords, measure);
    for (const auto& pChunk : measure.GetChunks()) {
        CMeasureChunk* pEach = pChunk.get();
        const LONG tag = pEach->GetTag();
        const auto* pMarker = TagCast<CLongChunkEnd>(pEach);
        const CLongChunkData* pSpanner = pMarker != nullptr ? pMarker->GetSpanner() : nullptr;
        // Markers at the beginning and the end of a spanner take their data from the spanner
        // itself; one that leads to none has nothing to write.
        if (pMarker != nullptr && pSpanner == nullptr)
            continue;
        if (tag == TAG_ACCELERANDO_BEGIN) {
            if (const auto* pAccelerando = TagCast<CAccelerandoChunkData>(pSpanner))
                WriteAccelWords(*pAccelerando, nStaff);
        } else if (tag == TAG_OTTAVA_BEGIN || tag == TAG_OTTAVA_END) {
            if (const auto* pOttava = TagCast<CAll8ChunkData>(pSpanner))
                WriteOctaveShift(*pOttava, tag == TAG_OTTAVA_BEGIN, nStaff);
        } else if (tag == TAG_CRESCENDO_BEGIN || tag == TAG_HAIRPIN_BEGIN || tag == TAG_CRESCENDO_END
                   || tag == TAG_HAIRPIN_END) {
            if (const auto* pWedge = TagCast<CDynamicCommonChunkData>(pSpanner))
                WriteWedge(*pWedge, tag == TAG_CRESCENDO_BEGIN || tag == TAG_HAIRPIN_BEGIN, nStaff);
        } else if (const auto* pClef = TagCast<CClefChunk>(pEach)) {
            // The clef opening the first system is left out here because WriteMeasure has
            // WriteFirstAttributes write that system's opening attributes; a second one would
            // repeat it. Clefs further into the measure, or in later systems, are written as
            // changes.
            if (pClef->GetPosition() == 0 && nSystem == 0)
                continue;
            xml.BeginElement("attributes");
            // -1 stands for a score part of a single staff, where the clef needs no staff number.
            WriteClef(pClef, part.staves.size() >= 2 ? nStaff : -1);
            xml.EndElement();
        } else if (const auto* pDynamics = TagCast<CDynaSymbolChunk>(pEach)) {
            WriteDynamics(PlacementSign(pDynamics->GetPlacement()), pDynamics->GetKind(), pDynamics->GetVolume(),
                          nStaff);
        } else if (const auto* pExpression = TagCast<CExpressionChunk>(pEach)) {
            WriteExpression(*pExpression, nStaff);
        } else if (const auto* pText = TagCast<CTextChunk>(pEach)) {
            WriteTextDirection(*pText, nStaff, nPosition, nLength);
        } else if (const auto* pPedal = TagCast<CPedalChunk>(pEach)) {
            WritePedal(*pPedal, nStaff);
        } else if (const auto* pMark = TagCast<CTempoMarkChunk>(pEach)) {
            WriteMetronome(*pMark, nStaff);
        } else if (const auto* pSymbol = TagCast<CTempoSymbolChunk>(pEach)) {
            WriteTempoWords(*pSymbol, nStaff);
        } else if (const auto* pRubato = TagCast<CTempoRubatoChunk>(pEach)) {
            WriteRubatoMetronome(*pRubato, nStaff);
        } else if (const auto* pEvent = TagCast<CVerticalEventChunk>(pEach)) {
            if (const auto found = chords.find(pEvent); found != chords.end())
                for (const CGuitarChordChunk* pChord : found->second)
                    WriteHarmony(*pChord, nStaff, nPosition, nLength, pEvent->GetPosition());
            // A measure holding nothing but one undotted rest of note value 2 gets no note. The
            // position stays where it is, and WriteMeasure covers the gap with a forward. Chords
            // of the event have been written by then, so they are not lost with the rest.
            if (events.size() == 1 && pEvent->CountVoices(FALSE) == 1) {
                const CDurationChunk* pOnly = nullptr;
                for (int v = 0; v < CStaff::VOICE_COUNT && pOnly == nullptr; ++v)
                    pOnly = pEvent->GetVoiceChunk(v);
                if (IsA<CRestChunk>(pOnly) && pOnly->GetNoteValue() == 2 && pOnly->GetDots() == 0)
                    continue;
            }
            // The position reached and the positions of the voices carry over from event to event
            // within the staff's measure and start at 0 again in the next.
            WriteVerticalEvent(*pEvent, nPosition, voicePositions, nStaff, part);
        }
    }
    return nPosition;
}

void CMusicXmlWriter::WriteBackupOrForward(int nDuration)
{
    if (nDuration == 0)
        return;
    CXmlTextWriter& xml = *m_pXml;
    // The sign picks the element, since a MusicXML duration is itself positive: -180 becomes a
    // backup of 180, 60 a forward of 60.
    xml.BeginElement(nDuration < 0 ? "backup" : "forward");
    xml.WriteIntElement("duration", std::abs(nDuration));
    xml.EndElement();
}

} // namespace tv
