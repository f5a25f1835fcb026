// The MusicXML "harmony" elements of guitar chord symbols, with their
// fretboard frames, and their assignment to the vertical events.
#include "IO/MusicXML_Export/MusicXmlWriter.h"

#include "Score/ChordHarmony.h"
#include "Score/GuitarChordChunk.h"
#include "Score/Measure.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// Every fret of a diagram beyond the first raises the symbol's name by this
// much of a vertical position (negative: upward).
constexpr double FRET_RAISE = -CGuitarChunkData::POINTS_PER_CENTIMETRE * 16;
// The frame's top below the raised symbol, in position units.
constexpr int FRAME_DROP = 408;

} // namespace

// Gives each chord symbol of the measure to a vertical event near it, in the order of the chunks.
// Without events nothing is assigned. The walk relies on events and chords following each other by
// position.
void CMusicXmlWriter::AssignChordsToEvents(ChordAssignment& assignment, const CMeasure& measure)
{
    std::vector<const CVerticalEventChunk*> events;
    for (const auto& pChunk : measure.GetChunks())
        if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get()))
            events.push_back(pEvent);
    if (events.empty())
        return;
    // p is kept from one chord to the next, so the search goes on from the last nearer event and
    // does not start over.
    size_t p = 0;
    for (const auto& pChunk : measure.GetChunks()) {
        const auto* pChord = TagCast<CGuitarChordChunk>(pChunk.get());
        if (pChord == nullptr)
            continue;
        const int x = pChord->GetPosition();
        // a is the distance to the candidate so far, k the candidate. With events at 0, 100 and
        // 200 and a chord at 130, the distances run 130, 30, 70: the walk stops at the third event
        // and the chord goes to the one at 100.
        int a = std::abs(events[p]->GetPosition() - x);
        size_t k = p;
        for (size_t s = p + 1; s < events.size(); ++s) {
            const int b = std::abs(events[s]->GetPosition() - x);
            // An event exactly at the chord stops the walk: the chord goes
            // to the event before, whose offset carries the distance.
            if (b == 0 || b > a)
                break;
            k = s;
            // At equal distance the later event gets the chord, but p stays behind. For a chord at
            // 50 between events at 0 and 100, k moves to the second while the next chord still
            // starts from the first.
            if (b < a)
                p = s;
            a = b;
        }
        assignment[events[k]].push_back(pChord);
    }
}

void CMusicXmlWriter::WriteHarmony(const CGuitarChordChunk& chord, int nStaff, int nPosition, int nLength,
                                   int nEventX)
{
    const CGuitarChunkData& data = chord.GetData();
    // If the low six bits of the root are 0, nothing is written, since a "harmony" cannot do
    // without its root.
    if ((data.root & 0x3f) == 0)
        return;
    ChordHarmony harmony;
    ParseChordSymbol(data, harmony, chord.GetDocumentProperties());
    CXmlTextWriter& xml = *m_pXml;
    const bool bHidden = chord.IsHidden() != FALSE;
    const int nMode = chord.GetDisplayOverride();
    xml.BeginElement("harmony", false, true);
    if (bHidden)
        xml.WriteAttribute("print-object", "no");
    // The override decides about symbol and frame. The check for bHidden keeps "print-object" from
    // being written twice, which would make the XML ill-formed. Other modes leave both to the
    // reader's default.
    if (nMode == 1) {
        if (!bHidden)
            xml.WriteAttribute("print-object", "yes");
        xml.WriteAttribute("print-frame", "yes");
    } else if (nMode == 2) {
        xml.WriteAttribute("print-frame", "yes");
    } else if (nMode == 3) {
        xml.WriteAttribute("print-frame", "no");
    }
    const CMeasure* pMeasure = chord.GetMeasure();
    // FRET_RAISE is negative, so subtracting it moves the name up: a fret count of 4 raises it by
    // three times its magnitude, cut to whole units. The frame below is placed from the same
    // raised value.
    const int nRaised =
        chord.GetPlacement() - static_cast<int>((data.GetFretCount() - 1) * FRET_RAISE);
    if (pMeasure != nullptr)
        xml.WriteDoubleAttribute("default-y", DefaultY(nRaised, *pMeasure));
    xml.CloseStartTag();

    // From here the children keep the order of the schema: root, kind, bass, degree, frame,
    // offset, staff. Moving a block makes the document invalid.
    xml.BeginElement("root");
    xml.WriteTextElement("root-step", harmony.rootStep.c_str());
    if (harmony.nRootAlter != 0)
        xml.WriteIntElement("root-alter", harmony.nRootAlter);
    xml.EndElement();
    xml.BeginElement("kind", false, true);
    if (harmony.nParentheses != 0)
        xml.WriteAttribute("parentheses-degrees", "yes");
    if (!harmony.kindText.empty())
        xml.WriteAttribute("text", harmony.kindText.c_str());
    xml.CloseStartTag();
    xml.WriteText(harmony.kind.c_str());
    xml.EndElement();
    // Both the chord's own bass value and a parsed step are needed; otherwise "bass-step" would be
    // empty.
    if (data.bass != 0 && !harmony.bassStep.empty()) {
        xml.BeginElement("bass");
        xml.WriteTextElement("bass-step", harmony.bassStep.c_str());
        if (harmony.nBassAlter != 0)
            xml.WriteIntElement("bass-alter", harmony.nBassAlter);
        xml.EndElement();
    }
    if (!harmony.degreeType.empty()) {
        xml.BeginElement("degree", false, true);
        if (!harmony.bDegreePrinted)
            xml.WriteAttribute("print-object", "no");
        xml.CloseStartTag();
        xml.WriteIntElement("degree-value", harmony.nDegreeValue);
        xml.BeginElement("degree-alter", false, true);
        if (harmony.bPlusMinus)
            xml.WriteAttribute("plus-minus", "yes");
        xml.CloseStartTag();
        xml.WriteIntText(harmony.nDegreeAlter);
        xml.EndElement();
        xml.WriteTextElement("degree-type", harmony.degreeType.c_str());
        xml.EndElement();
    }
    if (const int nStrings = data.GetStringCount(); nStrings != 0) {
        const int nFirstFret = data.GetFirstFret();
        xml.BeginElement("frame", false, true);
        if (pMeasure != nullptr)
            xml.WriteDoubleAttribute("default-y", DefaultY(nRaised - FRAME_DROP, *pMeasure));
        xml.WriteAttribute("valign", "top");
        xml.CloseStartTag();
        xml.WriteIntElement("frame-strings", nStrings);
        // The diagram counts the lines below the nut, the frets lie between.
        xml.WriteIntElement("frame-frets", std::max(data.GetFretCount() - 1, 1));
        if (nFirstFret > 1)
            xml.WriteIntElement("first-fret", nFirstFret);
        for (int i = 0; i < nStrings; ++i) {
            // A muted string has no frame note.
            if ((data.strings[i] & CGuitarChunkData::MARK_MUTED) != 0)
                continue;
            // The low four bits hold the fret counted within the diagram. With a first fret of 5,
            // a 2 becomes 2 + 5 - 1 = 6. A 0 is an open string and is not shifted.
            int nFret = data.strings[i] & 0x0F;
            if (nFret != 0 && nFirstFret > 1)
                nFret += nFirstFret - 1;
            xml.BeginElement("frame-note");
            // MusicXML gives number 1 to the highest string. With six strings, entry 0 becomes
            // string 6 and entry 5 string 1.
            xml.WriteIntElement("string", nStrings - i);
            xml.WriteIntElement("fret", nFret);
            xml.EndElement();
        }
        xml.EndElement();
    }
    // The distance from the event, in 32768ths, is converted to the units of nLength: 8192 with a
    // length of 4096 gives 1024. The product is formed in 64 bits because it can exceed an int. A
    // chord left of its event gets a negative offset, which at position 0 would point before the
    // measure and is therefore set to 0.
    int nOffset = static_cast<int>(static_cast<long long>(chord.GetPosition() - nEventX) * nLength / 32768);
    if (nPosition == 0 && nOffset < 0)
        nOffset = 0;
    xml.WriteIntElement("offset", nOffset);
    xml.WriteIntElement("staff", nStaff + 1);
    xml.EndElement();
}

} // namespace tv
