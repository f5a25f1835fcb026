// The MusicXML "barline" elements with their bar styles, endings and
// repeats, and the jump directions (D.C., D.S., Fine, coda, segno).
#include "IO/MusicXML_Export/MusicXmlWriter.h"

#include "Score/BarlineChunk.h"

#include <iterator>

namespace tv {

namespace {

// One side of a barline in MusicXML terms. The two fields are independent: a double barline has a
// style and no repeat, and the empty value {} stands for a side that needs neither.
struct BarlineStyle {
    const char* lpszStyle;    // null: no "bar-style"
    const char* lpszRepeat;   // null: no "repeat"
};

// The style of a barline kind on the left or the right side of a system.
BarlineStyle StyleOfBarline(int nKind, bool bLeft)
{
    // Only the three start-repeat forms and the end-and-start form give a left side anything, and
    // then it is "heavy-light" with "forward". The right side carries what closes the measure, so
    // kindEndAndStartRepeat yields "light-heavy" with "backward" on the right and the forward
    // repeat on the left.
    switch (nKind) {
    case CBarlineChunk::kindDouble: return bLeft ? BarlineStyle{} : BarlineStyle{"light-light", nullptr};
    case CBarlineChunk::kindFinal: return bLeft ? BarlineStyle{} : BarlineStyle{"light-heavy", nullptr};
    case CBarlineChunk::kindStartRepeat: return bLeft ? BarlineStyle{"heavy-light", "forward"} : BarlineStyle{};
    case CBarlineChunk::kindEndRepeat: return bLeft ? BarlineStyle{} : BarlineStyle{"light-heavy", "backward"};
    case CBarlineChunk::kindEndAndStartRepeat:
        return bLeft ? BarlineStyle{"heavy-light", "forward"} : BarlineStyle{"light-heavy", "backward"};
    case CBarlineChunk::kindStartRepeatAfterDouble:
        return bLeft ? BarlineStyle{"heavy-light", "forward"} : BarlineStyle{"light-light", nullptr};
    case CBarlineChunk::kindStartRepeatAfterFinal:
        return bLeft ? BarlineStyle{"heavy-light", "forward"} : BarlineStyle{"light-heavy", nullptr};
    default: return {};
    }
}

// The jump marks in the order their words are written before a right
// barline.
constexpr int JUMP_WORD_ORDER[] = {1, 2, 3, 4, 5, 7, 9, 11, 12};
// These two kinds are left out of JUMP_WORD_ORDER because they are symbols and not words.
// WriteCodaSegno writes them after the left barline instead.
constexpr int JUMP_SEGNO = 6;
constexpr int JUMP_CODA = 8;

} // namespace

// Bit n - 1 of the mask stands for ending n, and the numbers come out ascending. The mask 5 (bits
// 0 and 2) gives "1, 3"; a zero mask gives an empty string.
CString WriteEndingNumbers(DWORD dwMask)
{
    CString strNumbers;
    for (int n = 1; n <= 32; ++n) {
        if ((dwMask & (1u << (n - 1))) == 0)
            continue;
        CString strNumber;
        strNumber.Format(strNumbers.IsEmpty() ? "%d" : ", %d", n);
        strNumbers += strNumber;
    }
    return strNumbers;
}

// Called once per side. Jump words go out before the right barline and coda or segno after the
// left one, so the directions stand inside the measure on the side they belong to.
void CMusicXmlWriter::WriteBarline(const CBarlineChunk& barline, bool bLeft)
{
    CXmlTextWriter& xml = *m_pXml;
    if (!bLeft)
        WriteJumpWords(barline);
    const BarlineStyle style = StyleOfBarline(barline.GetKind(), bLeft);
    const DWORD dwStarting = bLeft ? barline.GetEndingNumbers() : 0;
    const bool bStopping = !bLeft && barline.IsEndingStop();
    // A side with no style, no repeat and no ending writes no element at all.
    if (style.lpszStyle != nullptr || style.lpszRepeat != nullptr || dwStarting != 0 || bStopping) {
        xml.BeginElement("barline", false, true);
        xml.WriteAttribute("location", bLeft ? "left" : "right");
        xml.CloseStartTag();
        if (style.lpszStyle != nullptr)
            xml.WriteTextElement("bar-style", style.lpszStyle);
        // The right side takes its numbers from the ending that stops here. They can still be
        // zero, in which case the barline is written without an "ending". The order bar-style,
        // ending, repeat is the one the MusicXML schema demands.
        const DWORD dwEnding = bLeft ? dwStarting : barline.GetStoppingEnding(nullptr);
        if (dwEnding != 0) {
            xml.BeginElement("ending", false, true);
            xml.WriteAttribute("number", WriteEndingNumbers(dwEnding));
            xml.WriteAttribute("type", bLeft ? "start" : "stop");
            xml.CloseStartTag();
            xml.EndElement();
        }
        if (style.lpszRepeat != nullptr) {
            xml.BeginElement("repeat", true, true);
            xml.WriteAttribute("direction", style.lpszRepeat);
            xml.CloseStartTag();
        }
        xml.EndElement();
    }
    if (bLeft)
        WriteCodaSegno(barline);
}

void CMusicXmlWriter::WriteJumpWords(const CBarlineChunk& barline)
{
    for (int nKind : JUMP_WORD_ORDER)
        if (barline.HasJumpOfKind(nKind))
            WriteJumpDirection(nKind);
}

void CMusicXmlWriter::WriteJumpDirection(int nKind)
{
    // Indexed by jump kind; the null entries are kinds without words. The callers pass only kinds
    // that have a word here or are the segno or coda, so the "direction-type" is never left empty.
    static constexpr const char* WORDS[] = {nullptr,        "D.C. al Coda", "D.S. al Coda", "D.C. al Fine",
                                            "D.C. al Segno", "Fine",         nullptr,        "D.S. al Fine",
                                            nullptr,        "To Coda",      nullptr,        "D.C.",
                                            "D.S."};
    CXmlTextWriter& xml = *m_pXml;
    // The sign -1 places the direction above. The -1 given to EndDirectionType below is a staff
    // number and means that no "staff" is written.
    BeginDirection(-1);
    if (nKind == JUMP_SEGNO)
        xml.BeginElement("segno", true);
    else if (nKind == JUMP_CODA)
        xml.BeginElement("coda", true);
    else if (nKind >= 0 && nKind < static_cast<int>(std::size(WORDS)) && WORDS[nKind] != nullptr)
        xml.WriteTextElement("words", WORDS[nKind]);
    EndDirectionType(-1);
    xml.EndElement();
}

void CMusicXmlWriter::WriteCodaSegno(const CBarlineChunk& barline)
{
    if (barline.HasJumpOfKind(JUMP_CODA))
        WriteJumpDirection(JUMP_CODA);
    if (barline.HasJumpOfKind(JUMP_SEGNO))
        WriteJumpDirection(JUMP_SEGNO);
}

} // namespace tv
