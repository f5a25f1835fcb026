// The MusicXML "notations" of a note or rest: ties, slurs, tuplets,
// glissandi, ornaments, technical marks, articulations, fermata, arpeggio.
#include "IO/MusicXML_Export/MusicXmlWriter.h"

#include "Score/ArpeggioChunk.h"
#include "Score/GlissChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/SlurChunk.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TieChunk.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>

namespace tv {

namespace {

// The articulation byte as the signed value the marks are stored in.
int ArticulationByte(const CStemChunk& stem, int nIndex)
{
    // A stored 255 reads as -1 and 254 as -2. The sign is what tells a mark above from one below.
    return static_cast<signed char>(stem.GetArticulations()[static_cast<size_t>(nIndex)]);
}

// Zero would count as below, so callers first check that the mark is there at all.
const char* PlacementOfSign(int nValue)
{
    return nValue < 0 ? "above" : "below";
}

// The slur's anchors lie in two or more vertical events.
bool SlurSpansEvents(const CSlurChunkData& slur)
{
    const std::vector<CStemChunk*>& anchors = slur.GetAnchors();
    // An empty slur is turned away here, which also allows WriteSlur to use front() and back()
    // without a check of its own.
    if (anchors.empty())
        return false;
    const CVerticalEventChunk* pFirst = anchors.front()->GetVerticalEvent();
    return std::any_of(anchors.begin(), anchors.end(),
                       [pFirst](const CStemChunk* pStem) { return pStem->GetVerticalEvent() != pFirst; });
}

// The stem hands out its slurs by index and ends the list with null; no separate count is needed.
std::vector<CSlurChunkData*> SlursOf(const CStemChunk& stem)
{
    std::vector<CSlurChunkData*> slurs;
    for (int i = 0; CSlurChunkData* pSlur = stem.GetSlur(i); ++i)
        slurs.push_back(pSlur);
    return slurs;
}

std::vector<CTrillChunkData*> TrillsOf(const CStemChunk& stem)
{
    std::vector<CTrillChunkData*> trills;
    for (int i = 0; CTrillChunkData* pTrill = stem.GetTrillLine(i); ++i)
        trills.push_back(pTrill);
    return trills;
}

// Decides whether "ornaments" is opened, so it must name every source WriteOrnaments draws on. A
// mark added there but not here would be lost on stems that have no other ornament.
bool HasOrnaments(const CStemChunk& stem)
{
    return stem.GetTrillLine(0) != nullptr || ArticulationByte(stem, CStemChunk::artTurn) != 0
           || ArticulationByte(stem, CStemChunk::artMordent) != 0
           || ArticulationByte(stem, CStemChunk::artInvertedMordent) != 0
           || ArticulationByte(stem, CStemChunk::artTremoloStrokes) != 0 || stem.GetTremolo() != nullptr;
}

// The same pairing as above, with WriteArticulations: the four marks tested here are the four
// written there.
bool HasArticulations(const CStemChunk& stem)
{
    return ArticulationByte(stem, CStemChunk::artAccent) != 0 || ArticulationByte(stem, CStemChunk::artSoftAccent) != 0
           || ArticulationByte(stem, CStemChunk::artStaccato) != 0 || ArticulationByte(stem, CStemChunk::artTenuto) != 0;
}

} // namespace

// Claims the lowest free slot of the kind and returns its number, counted from 1. With the first
// slot taken, a new spanner gets 2. When all slots are in use the result is 0 and the caller
// writes nothing. As 0 marks a free slot, the object id must not be 0.
int CMusicXmlWriter::StartSpanner(SpannerKind kind, int nId)
{
    std::array<int, SPANNER_SLOTS>& slots = m_spannerNumbers[static_cast<size_t>(kind)];
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i] == 0) {
            slots[i] = nId;
            return static_cast<int>(i) + 1;
        }
    return 0;
}

int CMusicXmlWriter::FindSpanner(SpannerKind kind, int nId) const
{
    const std::array<int, SPANNER_SLOTS>& slots = m_spannerNumbers[static_cast<size_t>(kind)];
    // The test for a zero id is needed because free slots hold 0 and would otherwise match.
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i] == nId && nId != 0)
            return static_cast<int>(i) + 1;
    return 0;
}

// Frees the slot as well as looking it up, so the number is available again at once and a second
// stop of the same spanner returns 0. A caller that only needs the number must use FindSpanner.
int CMusicXmlWriter::StopSpanner(SpannerKind kind, int nId)
{
    const int nNumber = FindSpanner(kind, nId);
    if (nNumber != 0)
        m_spannerNumbers[static_cast<size_t>(kind)][static_cast<size_t>(nNumber - 1)] = 0;
    return nNumber;
}

// pHead is null where there is no ordinary note head, and then ties, glissandi and arpeggio drop
// out. bFirstHead marks the head that carries slurs and tuplets, which belong to the whole chord
// and may be numbered only once.
void CMusicXmlWriter::WriteNotations(const CDurationChunk& chunk, const CNoteChunk* pHead,
                                     const CTabulatureNoteChunk* pTabHead, bool bFirstHead)
{
    const auto* pStem = TagCast<CStemChunk>(&chunk);
    const CTieChunkData* pTieStop = pHead != nullptr ? pHead->GetTie(CNoteChunk::TIE_INCOMING) : nullptr;
    const CTieChunkData* pTieStart = pHead != nullptr ? pHead->GetTie(CNoteChunk::TIE_OUTGOING) : nullptr;
    const CGlissChunkData* pGlissStop = pHead != nullptr ? pHead->GetGlissando(TRUE) : nullptr;
    const CGlissChunkData* pGlissStart = pHead != nullptr ? pHead->GetGlissando(FALSE) : nullptr;
    const bool bArpeggio = pHead != nullptr && pHead->IsInsideArpeggio();
    const bool bOrnaments = pStem != nullptr && HasOrnaments(*pStem);
    // A tablature head always needs "technical" for its fret and string; any other stem needs it
    // only for a bowing mark.
    const bool bTechnical =
        pTabHead != nullptr || (pStem != nullptr && pStem->GetArticulations()[CStemChunk::artBowing] != 0);
    const bool bArticulations = pStem != nullptr && HasArticulations(*pStem);
    // Found out beforehand so that a plain note gets no "notations" element. Anything newly
    // written below must be added to this condition.
    const bool bAny = chunk.GetTupletCount() > 0 || (pStem != nullptr && pStem->GetSlur(0) != nullptr)
                      || pTieStop != nullptr || pTieStart != nullptr || pGlissStop != nullptr
                      || pGlissStart != nullptr || chunk.GetFermata() != 0 || bArpeggio || bOrnaments || bTechnical
                      || bArticulations;
    if (!bAny)
        return;
    CXmlTextWriter& xml = *m_pXml;
    xml.BeginElement("notations");
    // The stop comes before the start. A note tied on both sides thereby releases number 1 and can
    // take it again for the next tie; the other way round it would use up a second slot.
    WriteTied(pTieStop, false);
    WriteTied(pTieStart, true);
    if (bFirstHead && pStem != nullptr)
        for (const CSlurChunkData* pSlur : SlursOf(*pStem))
            if (SlurSpansEvents(*pSlur))
                WriteSlur(*pSlur, *pStem);
    // Nested tuplets are each passed on; WriteTuplet itself ignores those that neither begin nor
    // end at this chunk.
    if (bFirstHead)
        for (int i = 0; i < chunk.GetTupletCount(); ++i)
            WriteTuplet(*chunk.GetTuplet(i), chunk);
    // Stop before start again, so that a chain of glissandi can go on using one number.
    WriteGlissando(pGlissStop, false);
    WriteGlissando(pGlissStart, true);
    if (bOrnaments)
        WriteOrnaments(*pStem);
    if (bTechnical)
        WriteTechnical(pStem, pTabHead);
    if (bArticulations)
        WriteArticulations(*pStem);
    if (chunk.GetFermata() != 0) {
        xml.BeginElement("fermata", true, true);
        // A negative value is the upright fermata, a positive one the inverted.
        xml.WriteAttribute("type", chunk.GetFermata() < 0 ? "upright" : "inverted");
        xml.CloseStartTag();
    }
    if (bArpeggio) {
        const CVerticalEventChunk* pEvent = chunk.GetVerticalEvent();
        const CArpeggioChunk* pArpeggio = pEvent != nullptr ? pEvent->GetArpeggio() : nullptr;
        xml.BeginElement("arpeggiate", true, true);
        // Only kind 1 is given a direction. Other kinds, and a missing arpeggio chunk, produce a
        // plain "arpeggiate".
        if (pArpeggio != nullptr && pArpeggio->GetKind() == 1)
            xml.WriteAttribute("direction", "down");
        xml.CloseStartTag();
    }
    xml.EndElement();
}

// Accepts null so that WriteNotations can pass both ties unconditionally. A stop whose start got
// no number finds no slot and is left out too, which keeps the pairs complete.
void CMusicXmlWriter::WriteTied(const CTieChunkData* pTie, bool bStart)
{
    if (pTie == nullptr)
        return;
    const int nNumber = bStart ? StartSpanner(spannerTie, pTie->GetObjectId()) : StopSpanner(spannerTie, pTie->GetObjectId());
    if (nNumber == 0)
        return;
    CXmlTextWriter& xml = *m_pXml;
    xml.BeginElement("tied", true, true);
    xml.WriteAttribute("type", bStart ? "start" : "stop");
    xml.WriteIntAttribute("number", nNumber);
    xml.WriteAttribute("orientation", pTie->IsBelow() ? "under" : "over");
    xml.CloseStartTag();
}

// Needs at least one anchor, which SlurSpansEvents has ensured. The first anchor writes the start
// and the last the stop; stems between them write nothing.
void CMusicXmlWriter::WriteSlur(const CSlurChunkData& slur, const CStemChunk& stem)
{
    CXmlTextWriter& xml = *m_pXml;
    const std::vector<CStemChunk*>& anchors = slur.GetAnchors();
    auto write = [&xml](const char* lpszType, int nNumber) {
        xml.BeginElement("slur", false, true);
        xml.WriteAttribute("type", lpszType);
        xml.WriteIntAttribute("number", nNumber);
        xml.CloseStartTag();
        xml.EndElement();
    };
    if (anchors.front() == &stem)
        if (const int nNumber = StartSpanner(spannerSlur, slur.GetObjectId()); nNumber != 0)
            write("start", nNumber);
    if (anchors.back() == &stem)
        if (const int nNumber = StopSpanner(spannerSlur, slur.GetObjectId()); nNumber != 0)
            write("stop", nNumber);
}

void CMusicXmlWriter::WriteTuplet(const CTupletChunkData& tuplet, const CDurationChunk& chunk)
{
    const std::vector<CDurationChunk*>& elements = tuplet.GetElements();
    // Only the first and the last element carry a "tuplet"; those in between return here.
    if (elements.empty() || (elements.front() != &chunk && elements.back() != &chunk))
        return;
    int nType = 0;
    int nDots = 0;
    // Comes before any slot is touched: without a note type that fits the division neither end is
    // written and no number is claimed.
    if (!tuplet.GetNormalNoteType(m_nDivisions, nType, nDots))
        return;
    CXmlTextWriter& xml = *m_pXml;
    if (elements.front() == &chunk) {
        if (const int nNumber = StartSpanner(spannerTuplet, tuplet.GetObjectId()); nNumber != 0) {
            xml.BeginElement("tuplet", false, true);
            xml.WriteAttribute("type", "start");
            xml.WriteIntAttribute("number", nNumber);
            xml.CloseStartTag();
            // Actual and normal count share one note type and its dots: a triplet of eighths is
            // written as 3 eighths against 2 eighths. The schema fixes the order number, type,
            // dots.
            for (const auto& [lpszElement, nCount] :
                 {std::pair{"tuplet-actual", tuplet.GetActual()}, std::pair{"tuplet-normal", tuplet.GetNormal()}}) {
                xml.BeginElement(lpszElement);
                xml.WriteIntElement("tuplet-number", nCount);
                WriteNoteType("tuplet-type", nType);
                for (int d = 0; d < nDots; ++d)
                    xml.BeginElement("tuplet-dot", true);
                xml.EndElement();
            }
            xml.EndElement();
        }
    }
    // No "else" here: a tuplet with a single element is its own first and last and gets start and
    // stop in the same call.
    if (elements.back() == &chunk) {
        if (const int nNumber = StopSpanner(spannerTuplet, tuplet.GetObjectId()); nNumber != 0) {
            xml.BeginElement("tuplet", false, true);
            xml.WriteAttribute("type", "stop");
            xml.WriteIntAttribute("number", nNumber);
            xml.CloseStartTag();
            xml.EndElement();
        }
    }
}

void CMusicXmlWriter::WriteGlissando(const CGlissChunkData* pGlissando, bool bStart)
{
    if (pGlissando == nullptr)
        return;
    const int nId = pGlissando->GetObjectId();
    // The stop looks up the number by the object id, so both notes must refer to the same
    // glissando object.
    const int nNumber = bStart ? StartSpanner(spannerGlissando, nId) : StopSpanner(spannerGlissando, nId);
    if (nNumber == 0)
        return;
    CXmlTextWriter& xml = *m_pXml;
    xml.BeginElement("glissando", true, true);
    xml.WriteAttribute("type", bStart ? "start" : "stop");
    xml.WriteIntAttribute("number", nNumber);
    xml.CloseStartTag();
}

void CMusicXmlWriter::WriteOrnaments(const CStemChunk& stem)
{
    CXmlTextWriter& xml = *m_pXml;
    // The first accidental belongs to the upper note and the second to the lower. A turn uses
    // both, the two mordents one each.
    const int nUpper = stem.GetArticulations()[CStemChunk::artFirstOrnamentAccidental];
    const int nLower = stem.GetArticulations()[CStemChunk::artSecondOrnamentAccidental];
    xml.BeginElement("ornaments");
    for (const CTrillChunkData* pTrill : TrillsOf(stem))
        WriteTrill(*pTrill, stem);
    auto writeMark = [&xml](const char* lpszName, int nValue) {
        xml.BeginElement(lpszName, true, true);
        xml.WriteAttribute("placement", PlacementOfSign(nValue));
        xml.CloseStartTag();
    };
    if (const int nTurn = ArticulationByte(stem, CStemChunk::artTurn); nTurn != 0) {
        // An "accidental-mark" applies to the ornament written just before it, so the marks must
        // directly follow theirs.
        writeMark("turn", nTurn);
        WriteAccidentalMark(nUpper, "above");
        WriteAccidentalMark(nLower, "below");
    }
    // The upper mordent (without stroke) is MusicXML's inverted mordent.
    if (const int nMordent = ArticulationByte(stem, CStemChunk::artMordent); nMordent != 0) {
        writeMark("inverted-mordent", nMordent);
        WriteAccidentalMark(nUpper, nullptr);
    }
    if (const int nMordent = ArticulationByte(stem, CStemChunk::artInvertedMordent); nMordent != 0) {
        writeMark("mordent", nMordent);
        WriteAccidentalMark(nLower, nullptr);
    }
    // A tremolo on a single stem, written as a bare stroke count. The tremolo between two stems
    // follows separately with a type.
    if (const int nStrokes = ArticulationByte(stem, CStemChunk::artTremoloStrokes); nStrokes != 0)
        xml.WriteIntElement("tremolo", nStrokes);
    if (const CLongTremoloChunkData* pTremolo = stem.GetTremolo()) {
        // The first stem starts the tremolo and the second stops it; for another stem the type
        // stays null and nothing is written.
        const char* lpszType = pTremolo->GetFirstStem() == &stem    ? "start"
                               : pTremolo->GetSecondStem() == &stem ? "stop"
                                                                    : nullptr;
        if (lpszType != nullptr) {
            xml.BeginElement("tremolo", false, true);
            xml.WriteAttribute("type", lpszType);
            xml.CloseStartTag();
            xml.WriteIntText(pTremolo->GetStrokes());
            xml.EndElement();
        }
    }
    xml.EndElement();
}

// The trill sign and its accidental appear on the first stem alone. A wavy line needs a second
// stem to run to, so a trill on one stem ends after the sign.
void CMusicXmlWriter::WriteTrill(const CTrillChunkData& trill, const CStemChunk& stem)
{
    CXmlTextWriter& xml = *m_pXml;
    const std::vector<CStemChunk*>& stems = trill.GetStems();
    if (stems.empty())
        return;
    const bool bFirst = stems.front() == &stem;
    const bool bLast = stems.back() == &stem;
    if (bFirst) {
        xml.BeginElement("trill-mark", true);
        WriteAccidentalMark(trill.GetAccidental(), "above");
    }
    if (stems.size() < 2)
        return;
    const int nId = trill.GetObjectId();
    const char* lpszType = bFirst ? "start" : bLast ? "stop" : "continue";
    // Each stem handles the slot differently: the first claims it, those in between only look it
    // up, and the last frees it. With three stems the types are start, continue, stop, all under
    // one number.
    const int nNumber = bFirst  ? StartSpanner(spannerWavyLine, nId)
                        : bLast ? StopSpanner(spannerWavyLine, nId)
                                : FindSpanner(spannerWavyLine, nId);
    if (nNumber == 0)
        return;
    xml.BeginElement("wavy-line", true, true);
    xml.WriteAttribute("type", lpszType);
    xml.WriteIntAttribute("number", nNumber);
    xml.CloseStartTag();
}

// An unknown code writes nothing: an empty "accidental-mark" is not valid.
void CMusicXmlWriter::WriteAccidentalMark(int nAccidental, const char* lpszPlacement)
{
    const char* lpszText = AccidentalWord(nAccidental);
    if (lpszText == nullptr)
        return;
    CXmlTextWriter& xml = *m_pXml;
    xml.BeginElement("accidental-mark", false, true);
    if (lpszPlacement != nullptr)
        xml.WriteAttribute("placement", lpszPlacement);
    xml.CloseStartTag();
    xml.WriteText(lpszText);
    xml.EndElement();
}

void CMusicXmlWriter::WriteTechnical(const CStemChunk* pStem, const CTabulatureNoteChunk* pTabHead)
{
    // Read without the signed conversion of ArticulationByte, so that the comparison with 254
    // below works; the converted value would be -2.
    const int nBowing = pStem != nullptr ? pStem->GetArticulations()[CStemChunk::artBowing] : 0;
    if (pTabHead == nullptr && nBowing == 0)
        return;
    CXmlTextWriter& xml = *m_pXml;
    xml.BeginElement("technical");
    if (nBowing != 0) {
        // 254 is the up-bow; any other value except 0 counts as a down-bow.
        xml.BeginElement(nBowing == 254 ? "up-bow" : "down-bow", true, true);
        xml.WriteAttribute("placement", "above");
        xml.CloseStartTag();
    }
    if (pTabHead != nullptr) {
        const CDurationChunk* pTabStem = pTabHead->GetStem();
        const CMeasure* pMeasure = pTabStem != nullptr ? pTabStem->GetMeasure() : nullptr;
        // The line count of the staff serves as the number of strings, with 6 assumed when the
        // head has no stem or measure.
        const int nLines = pMeasure != nullptr ? pMeasure->GetStaffLineCount() : 6;
        xml.WriteIntElement("fret", pTabHead->GetFret());
        // Turns the index around to MusicXML's count from the highest string: on six lines, 0
        // becomes string 6 and 5 becomes string 1.
        xml.WriteIntElement("string", nLines - pTabHead->GetString());
    }
    xml.EndElement();
}

void CMusicXmlWriter::WriteArticulations(const CStemChunk& stem)
{
    CXmlTextWriter& xml = *m_pXml;
    xml.BeginElement("articulations");
    // Does nothing for 0, so the four calls below need no checks of their own.
    auto write = [&xml](const char* lpszName, int nValue, bool bAbove) {
        if (nValue == 0)
            return;
        xml.BeginElement(lpszName, true, true);
        xml.WriteAttribute("placement", bAbove ? "above" : "below");
        xml.CloseStartTag();
    };
    const int nAccent = ArticulationByte(stem, CStemChunk::artAccent);
    const int nStrong = ArticulationByte(stem, CStemChunk::artSoftAccent);
    const int nStaccato = ArticulationByte(stem, CStemChunk::artStaccato);
    const int nTenuto = ArticulationByte(stem, CStemChunk::artTenuto);
    // Accent and strong accent stand above for any negative value, staccato and tenuto only for
    // exactly -1. A staccato of -2 is therefore placed below.
    write("accent", nAccent, nAccent < 0);
    write("strong-accent", nStrong, nStrong < 0);
    write("staccato", nStaccato, nStaccato == -1);
    write("tenuto", nTenuto, nTenuto == -1);
    xml.EndElement();
}

} // namespace tv
