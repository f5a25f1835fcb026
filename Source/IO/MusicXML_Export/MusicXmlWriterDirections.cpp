// The MusicXML "direction" elements: tempo and accelerando words,
// metronome marks, dynamics, wedges, octave shifts, pedals, expressions,
// texts and rehearsal marks.
#include "IO/MusicXML_Export/MusicXmlWriter.h"

#include "Mac/MacMFC/TextConversion.h"
#include "Score/AccelerandoChunk.h"
#include "Score/All8Chunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/ExpressionChunk.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/PedalChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TextChunk.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The direction-type item of a dynamics kind; null for kinds without one.
const char* DynamicsElement(int nKind)
{
    // Indexed by the distance from codePPP, so the entries must keep the order of the codes:
    // codePPP + 3 gives "mp". The range check has to grow with the table.
    static constexpr const char* ELEMENTS[] = {"ppp", "pp", "p",   "mp",   "mf",   "f",  "ff",
                                               "fff", "sf", "sfz", "pppp", "ffff", "fp"};
    return nKind >= CDynaSymbolChunk::codePPP && nKind <= CDynaSymbolChunk::codeFP
               ? ELEMENTS[nKind - CDynaSymbolChunk::codePPP]
               : nullptr;
}

} // namespace

// Gives the sign that BeginDirection expects: 1 for below, -1 for above. Larger positions lie
// higher, and the limit itself already counts as above.
int CMusicXmlWriter::PlacementSign(int nVerticalPosition)
{
    // Vertical positions from a step above the top line of a five-line
    // staff on are written above the staff.
    constexpr int PLACEMENT_ABOVE_FROM = 0x8800601;
    return nVerticalPosition < PLACEMENT_ABOVE_FROM ? 1 : -1;
}

// Leaves two elements open, "direction" and "direction-type". The caller writes its content, calls
// EndDirectionType and then ends the "direction" itself. A sign of 0 leaves out the placement.
void CMusicXmlWriter::BeginDirection(int nSign)
{
    CXmlTextWriter& xml = *m_pXml;
    xml.BeginElement("direction", false, true);
    if (nSign != 0)
        xml.WriteAttribute("placement", nSign > 0 ? "below" : "above");
    xml.CloseStartTag();
    xml.BeginElement("direction-type");
}

// Closes only the "direction-type", so that a "sound" can still follow inside the direction.
// nStaff counts from 0 and MusicXML from 1: staff 0 is written as 1. A negative staff writes none.
void CMusicXmlWriter::EndDirectionType(int nStaff)
{
    CXmlTextWriter& xml = *m_pXml;
    xml.EndElement();
    if (nStaff >= 0)
        xml.WriteIntElement("staff", nStaff + 1);
}

void CMusicXmlWriter::WriteAccelWords(const CAccelerandoChunkData& marker, int nStaff)
{
    CXmlTextWriter& xml = *m_pXml;
    const int nKind = marker.GetCreateParam();
    // These three kinds have a fixed word; for the others the text comes from the marker itself.
    // The direction is placed above whatever the marker's own position.
    const bool bWord = nKind == CAccelerandoChunkData::kindAccelerando
                       || nKind == CAccelerandoChunkData::kindDecelerando
                       || nKind == CAccelerandoChunkData::kindRitenuto;
    BeginDirection(-1);
    xml.BeginElement("words", false, true);
    xml.WriteAttribute("font-style", "italic");
    xml.CloseStartTag();
    xml.WriteText(bWord ? CString(CAccelerandoChunkData::GetWord(nKind)) : marker.GetUncommonName());
    xml.EndElement();
    EndDirectionType(nStaff);
    xml.EndElement();
}

void CMusicXmlWriter::WriteOctaveShift(const CAll8ChunkData& ottava, bool bStart, int nStaff)
{
    const int nId = ottava.GetObjectId();
    // The number must be settled before any element is opened. It is 0 when all slots are taken at
    // the start, or when the stop finds no running start; the return then leaves no half-written
    // direction and no stop without its start.
    const int nNumber = bStart ? StartSpanner(spannerOctaveShift, nId) : StopSpanner(spannerOctaveShift, nId);
    if (nNumber == 0)
        return;
    CXmlTextWriter& xml = *m_pXml;
    BeginDirection(PlacementSign(ottava.GetBasePitch()));
    xml.BeginElement("octave-shift", true, true);
    // MusicXML names the shift from the sounding to the written pitch. Under an 8va the notes are
    // written lower than they sound, hence "down" for alta.
    xml.WriteAttribute("type", !bStart ? "stop" : ottava.IsAlta() ? "down" : "up");
    xml.WriteIntAttribute("number", nNumber);
    xml.CloseStartTag();
    EndDirectionType(nStaff);
    xml.EndElement();
}

void CMusicXmlWriter::WriteWedge(const CDynamicCommonChunkData& wedge, bool bStart, int nStaff)
{
    const int nId = wedge.GetObjectId();
    // Works like the octave shift: the start claims a number, the stop releases it, and 0 skips
    // the element. Wedges have slots of their own, so a wedge and an octave shift may both carry
    // number 1.
    const int nNumber = bStart ? StartSpanner(spannerWedge, nId) : StopSpanner(spannerWedge, nId);
    if (nNumber == 0)
        return;
    CXmlTextWriter& xml = *m_pXml;
    BeginDirection(PlacementSign(wedge.GetBasePitch()));
    xml.BeginElement("wedge", true, true);
    xml.WriteAttribute("type", !bStart                                                                ? "stop"
                               : wedge.GetCreateParam() == CDynamicCommonChunkData::kindCrescendo ? "crescendo"
                                                                                                      : "diminuendo");
    xml.WriteIntAttribute("number", nNumber);
    xml.CloseStartTag();
    EndDirectionType(nStaff);
    xml.EndElement();
}

// The caller chooses the sign here, unlike the neighbouring methods that derive it from the chunk.
// A kind without an element still gets its "sound", so the velocity is kept.
void CMusicXmlWriter::WriteDynamics(int nSign, int nKind, int nVelocity, int nStaff)
{
    CXmlTextWriter& xml = *m_pXml;
    BeginDirection(nSign);
    xml.BeginElement("dynamics");
    if (const char* lpszElement = DynamicsElement(nKind))
        xml.BeginElement(lpszElement, true);
    xml.EndElement();
    EndDirectionType(nStaff);
    // The schema wants "sound" after "staff", so it comes after EndDirectionType. The division
    // drops the fraction: a velocity of 64 gives 6400 / 90 = 71. "sound" is begun as an empty
    // element, so the EndElement that follows closes the "direction".
    xml.BeginElement("sound", true, true);
    // 90, the default velocity of f, is MusicXML's 100.
    xml.WriteIntAttribute("dynamics", nVelocity * 100 / 90);
    xml.CloseStartTag();
    xml.EndElement();
}

void CMusicXmlWriter::WriteExpression(const CExpressionChunk& expression, int nStaff)
{
    CXmlTextWriter& xml = *m_pXml;
    BeginDirection(PlacementSign(expression.GetPlacement()));
    xml.BeginElement("words", false, true);
    xml.WriteAttribute("font-weight", "bold");
    xml.CloseStartTag();
    xml.WriteText(expression.GetUncommonName());
    xml.EndElement();
    EndDirectionType(nStaff);
    xml.EndElement();
}

void CMusicXmlWriter::WritePedal(const CPedalChunk& pedal, int nStaff)
{
    CXmlTextWriter& xml = *m_pXml;
    BeginDirection(PlacementSign(pedal.GetPlacement()));
    xml.BeginElement("pedal", false, true);
    // Any kind other than 0 presses the pedal and 0 releases it. Pedals carry no number and
    // therefore use no spanner slot.
    xml.WriteAttribute("type", pedal.GetKind() != 0 ? "start" : "stop");
    xml.CloseStartTag();
    xml.EndElement();
    EndDirectionType(nStaff);
    xml.EndElement();
}

void CMusicXmlWriter::WriteMetronome(const CTempoMarkChunk& mark, int nStaff)
{
    CXmlTextWriter& xml = *m_pXml;
    // Kept unchanged for WriteSoundTempo, whose default case also takes an unknown unit as a
    // quarter. The printed mark and the playback tempo therefore agree even where the fallback
    // applies.
    const int nBeatUnit = mark.GetBeatUnit();
    BeginDirection(PlacementSign(mark.GetPlacement()));
    xml.BeginElement("metronome");
    // A beat unit without a note-type word is written as a quarter: an
    // empty beat-unit is not valid.
    WriteNoteType("beat-unit", nBeatUnit >= 1 && nBeatUnit <= 9 ? nBeatUnit : 4);
    // The schema requires the dots between "beat-unit" and "per-minute".
    for (int d = 0; d < mark.GetDots(); ++d)
        xml.BeginElement("beat-unit-dot", true);
    xml.WriteIntElement("per-minute", mark.GetBeatsPerMinute());
    xml.EndElement();
    EndDirectionType(nStaff);
    WriteSoundTempo(nBeatUnit, mark.GetDots(), mark.GetBeatsPerMinute());
    xml.EndElement();
}

// The rubato tempo is counted in undotted quarters, so the unit is fixed here, and type 4 with 0
// dots passes the number through to the "sound" unchanged.
void CMusicXmlWriter::WriteRubatoMetronome(const CTempoRubatoChunk& rubato, int nStaff)
{
    CXmlTextWriter& xml = *m_pXml;
    const int nTempo = rubato.GetTempo();
    BeginDirection(PlacementSign(rubato.GetPlacement()));
    xml.BeginElement("metronome");
    xml.WriteTextElement("beat-unit", "quarter");
    xml.WriteIntElement("per-minute", nTempo);
    xml.EndElement();
    EndDirectionType(nStaff);
    WriteSoundTempo(4, 0, nTempo);
    xml.EndElement();
}

// MusicXML's tempo attribute counts quarters per minute whatever the printed beat unit is. This
// converts the mark and must run while the "direction" is still open, after its "staff".
void CMusicXmlWriter::WriteSoundTempo(int nBeatType, int nDots, int nBeatsPerMinute)
{
    // The length of the beat unit in quarters. Type 4 and unknown types keep 1; each step up in
    // the type halves the length, so type 3 is 2 quarters and type 5 half a quarter.
    float u = 1.0f;
    switch (nBeatType) {
    case 1: u = 8.0f; break;
    case 2: u = 4.0f; break;
    case 3: u = 2.0f; break;
    case 5: u = 0.5f; break;
    case 6: u = 0.25f; break;
    case 7: u = 0.125f; break;
    case 8: u = 0.0625f; break;
    case 9: u = 0.03125f; break;
    default: break;
    }
    // With d dots a note lasts 2u - u / 2^d: u without dots, 1.5u with one, 1.75u with two. A
    // dotted quarter at 80 gives 80 * 1.5 + 0.5 = 120.5, cut to 120; the added 0.5 turns the cut
    // into rounding. The clamp keeps the shift within the range of an int.
    const float fTempo =
        static_cast<float>(nBeatsPerMinute) * (2.0f * u - u / static_cast<float>(1 << std::clamp(nDots, 0, 30))) + 0.5f;
    CXmlTextWriter& xml = *m_pXml;
    xml.BeginElement("sound", true, true);
    xml.WriteIntAttribute("tempo", static_cast<int>(fTempo));
    xml.CloseStartTag();
}

void CMusicXmlWriter::WriteTempoWords(const CTempoSymbolChunk& symbol, int nStaff)
{
    CXmlTextWriter& xml = *m_pXml;
    BeginDirection(PlacementSign(symbol.GetPlacement()));
    xml.BeginElement("words", false, true);
    xml.WriteAttribute("font-weight", "bold");
    xml.CloseStartTag();
    // The symbol's own text wins over the standard word of its kind.
    xml.WriteText(symbol.HasText() ? symbol.GetUncommonName() : CString(CTempoSymbolChunk::GetWord(symbol.GetKind())));
    xml.EndElement();
    EndDirectionType(nStaff);
    xml.EndElement();
}

void CMusicXmlWriter::WriteTextDirection(const CTextChunk& text, int nStaff, int nPosition, int nLength)
{
    CXmlTextWriter& xml = *m_pXml;
    BeginDirection(PlacementSign(text.GetPlacement()));
    // Both branches leave the start tag open on purpose: WriteTextFormat adds its attributes to it
    // and closes it. A CloseStartTag here would leave those attributes without a tag.
    if (IsA<CRehearsalChunk>(&text)) {
        xml.BeginElement("rehearsal", false, true);
        xml.WriteAttribute("enclosure", "rectangle");
    } else {
        xml.BeginElement("words", false, true);
    }
    WriteTextFormat(text.GetText(), text, nPosition, nLength);
    xml.EndElement();
    EndDirectionType(nStaff);
    xml.EndElement();
}

// MusicXML measures default-y in tenths from the top staff line, upward positive. The vertical
// position holds 256 units per staff step in its low 24 bits; the bits above are masked off.
double CMusicXmlWriter::DefaultY(int nVerticalPosition, const CMeasure& measure)
{
    // Neighbouring staff lines are two steps apart. With five lines and a bottom step of 30 the
    // top line is step 38; a position of 40 * 256 then lies 512 units higher, which is exactly one
    // spacing unit before the conversion to tenths.
    const int nTopLine = measure.GetBottomStep() + 2 * (measure.GetStaffLineCount() - 1);
    return static_cast<double>((nVerticalPosition & 0xFFFFFF) - nTopLine * 256) * measure.GetSpacingUnit() / 512
           / UNITS_PER_TENTH;
}

// Expects an element whose start tag is still open, writes the attributes, closes the tag and adds
// the text. Ending the element is left to the caller.
void CMusicXmlWriter::WriteTextFormat(const CChunkTextList& lines, const CMeasureChunk& chunk, int nPosition,
                                      int nLength)
{
    CXmlTextWriter& xml = *m_pXml;
    const CMeasure* pMeasure = chunk.GetMeasure();
    const CSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    const int nWidth = pSystem != nullptr ? pSystem->GetWidth() : 0;
    // The chunk's place is in 32768ths and the place reached in the output is nPosition of
    // nLength; their difference is scaled by the system's width. A chunk at 16384 written at 1 of
    // 4 gives 0.5 - 0.25, a quarter of the width to the right. A length of 0 counts as the start,
    // and without a system the width and thus the result are 0.
    const double dRelativeX =
        (chunk.GetPosition() / 32768.0 - (nLength > 0 ? static_cast<double>(nPosition) / nLength : 0.0)) * nWidth
        / UNITS_PER_TENTH;
    xml.WriteDoubleAttribute("relative-x", dRelativeX);
    if (pMeasure != nullptr)
        xml.WriteDoubleAttribute("default-y", DefaultY(chunk.GetPlacement(), *pMeasure));
    const tagETextStyle& style = m_pScore->GetTextStyles().GetStyle(lines.GetKind());
    xml.WriteAttribute("font-family", style.logFont.lfFaceName);
    xml.WriteAttribute("font-style", style.logFont.lfItalic != 0 ? "italic" : "normal");
    // In a LOGFONT a negative height is an ordinary value that asks for a character height, so
    // only its magnitude can serve as the size.
    xml.WriteIntAttribute("font-size", std::abs(static_cast<int>(style.logFont.lfHeight)));
    xml.WriteAttribute("font-weight", style.logFont.lfWeight >= 700 ? "bold" : "normal");
    xml.WriteColorAttribute("color", style.crColor);
    xml.CloseStartTag();
    std::string text;
    // The line break goes between lines and not after the last, so a single line gets none.
    for (int i = 0; i < lines.GetCount(); ++i) {
        if (i > 0)
            text += '\n';
        text += Utf32ToUtf8(lines.GetLines()[static_cast<size_t>(i)]);
    }
    xml.WriteText(CString(text.c_str()));
}

} // namespace tv
