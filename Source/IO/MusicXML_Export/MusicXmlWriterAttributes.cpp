// The MusicXML "attributes" of a measure (divisions, keys, times, clefs,
// staff details, transpositions, measure styles) and the page layout.
#include "IO/MusicXML_Export/MusicXmlWriter.h"

#include "Score/ClefChunk.h"
#include "Score/InstrumentTemplateSet.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScorePageList.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/TimeSignatureChunk.h"

namespace tv {

namespace {

// Two keys match when kind and count agree. A null on either side makes them differ, even when
// both are null, so WriteKey does not take a missing key for a repeat of a missing predecessor and
// still writes its zero fifths.
bool SameKey(const CKeySignatureChunk* pA, const CKeySignatureChunk* pB)
{
    return pA != nullptr && pB != nullptr && pA->GetKind() == pB->GetKind() && pA->GetCount() == pB->GetCount();
}

// A beat-type of 0 (the symbol forms) counts as equal to the beats.
bool SameTime(const CTimeSignatureChunk* pA, const CTimeSignatureChunk* pB)
{
    // Unlike SameKey, two missing time signatures count as equal. WriteTimes then writes a single
    // 4/4 for a part in which no staff has one.
    if (pA == nullptr || pB == nullptr)
        return pA == pB;
    // With a denominator of 0 the numerator stands in, so a symbol with numerator 4 equals a plain
    // 4/4 and one with numerator 2 equals 2/2. WriteTime derives its beat-type by the same rule,
    // and the two must stay in step.
    auto beatType = [](const CTimeSignatureChunk* p) {
        return p->GetDenominator() != 0 ? p->GetDenominator() : p->GetNumerator();
    };
    return pA->GetNumerator() == pB->GetNumerator() && beatType(pA) == beatType(pB);
}

// The transposition of the staff's first voice in semitones.
int StaffTranspose(const CStaff& staff)
{
    const int nTranspose = staff.GetVoiceSettings(0).transpose;
    // TEMPLATE_TRANSPOSE is a marker and not a number of semitones. It sends the lookup on to the
    // instrument template of the staff, while another value, 0 included, is taken as it is.
    if (nTranspose != tagVoiceInstrumentSettings::TEMPLATE_TRANSPOSE)
        return nTranspose;
    const CPart* pPart = staff.GetPart();
    const CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    if (pScore == nullptr)
        return 0;
    const CInstrumentTemplateSet& templates = pScore->GetInstrumentTemplates();
    const int nIndex = staff.GetTemplateIndex();
    // The index must lie below both the count of the set and the fixed array size, so that neither
    // an unset index nor a too large count reads outside the array. Such a staff counts as
    // untransposed.
    if (nIndex < 0 || nIndex >= std::min<int>(templates.count, MAX_INSTRUMENT_TEMPLATES))
        return 0;
    const CInstrumentTemplate& entry = templates.templates[nIndex];
    // A percussion template yields 0 whatever its transpose field holds, so WriteTranspose writes
    // nothing for it.
    return entry.percussion ? 0 : entry.transpose;
}

} // namespace

// Writes the complete attributes of system 0. The order of the calls is the child order the
// MusicXML schema demands: divisions, key, time, staves, clef, staff-details, transpose,
// measure-style. Hence the separate loops over the staves: one loop doing everything for each
// staff would mix the elements and give an invalid file.
void CMusicXmlWriter::WriteFirstAttributes(const ScorePart& part)
{
    CXmlTextWriter& xml = *m_pXml;
    const int nStaves = static_cast<int>(part.staves.size());
    xml.BeginElement("attributes");
    xml.WriteIntElement("divisions", m_nDivisions);
    WriteKeys(part, 0);
    WriteTimes(part, 0);
    if (nStaves >= 2)
        xml.WriteIntElement("staves", nStaves);
    // With a single staff the clef gets -1, which leaves out its number attribute. A staff that
    // has no measure 0 is skipped here, though WriteKeys and WriteTimes still keep an entry for
    // it.
    for (int j = 0; j < nStaves; ++j)
        if (const CMeasure* pMeasure = part.staves[static_cast<size_t>(j)]->GetMeasure(0))
            WriteClef(pMeasure->GetStartClef(), nStaves >= 2 ? j : -1);
    for (int j = 0; j < nStaves; ++j)
        if (const CMeasure* pMeasure = part.staves[static_cast<size_t>(j)]->GetMeasure(0))
            WriteStaffDetails(*pMeasure, j);
    for (int j = 0; j < nStaves; ++j)
        WriteTranspose(*part.staves[static_cast<size_t>(j)]);
    for (int j = 0; j < nStaves; ++j)
        if (const CMeasure* pMeasure = part.staves[static_cast<size_t>(j)]->GetMeasure(0))
            WriteMeasureStyle(*pMeasure, j, true);
    xml.EndElement();
}

// Writes only what changes at nSystem, in the same schema order as WriteFirstAttributes. The first
// staff must have a measure in this system, and that measure a system, because both are used
// unchecked; the other staves may lack one.
void CMusicXmlWriter::WriteSystemAttributes(const ScorePart& part, int nSystem)
{
    CXmlTextWriter& xml = *m_pXml;
    const CMeasure* pFirst = part.staves.front()->GetMeasure(nSystem);
    const CSystem* pSystem = pFirst->GetSystem();
    // System 0 is left out because WriteFirstAttributes has written its times.
    const bool bTimeChange = pSystem->StartsTimeSignature() && nSystem != 0;
    bool bSizeChange = false;
    for (const CStaff* pStaff : part.staves) {
        const CMeasure* pMeasure = pStaff->GetMeasure(nSystem);
        const CMeasure* pBefore = pMeasure != nullptr ? pMeasure->GetPreviousInStaff() : nullptr;
        if (pBefore != nullptr
            && (pBefore->GetSpacingUnit() != pMeasure->GetSpacingUnit() || pBefore->IsShown() != pMeasure->IsShown()))
            bSizeChange = true;
    }
    xml.BeginElement("attributes");
    const CKeySignatureChunk* pKey = pFirst->GetKeySignature();
    // The key found may belong to an earlier measure and merely still be in force. Only a key that
    // sits in this very measure of the first staff starts new key elements.
    if (pKey != nullptr && pKey->GetMeasure() == pFirst) {
        const CMeasure* pStart = part.staves.front()->GetMeasure(0);
        // For system 0, pStart and pFirst are the same measure, so the keys compare equal and are
        // not written a second time after WriteFirstAttributes.
        if (nSystem != 0 || !SameKey(pKey, pStart->GetKeySignature()))
            WriteKeys(part, nSystem);
    }
    if (bTimeChange)
        WriteTimes(part, nSystem);
    if (bSizeChange)
        for (int j = 0; j < static_cast<int>(part.staves.size()); ++j) {
            const CMeasure* pMeasure = part.staves[static_cast<size_t>(j)]->GetMeasure(nSystem);
            const CMeasure* pBefore = pMeasure != nullptr ? pMeasure->GetPreviousInStaff() : nullptr;
            // Staves that keep their spacing unit are passed over. One without a preceding measure
            // has nothing to compare with and is passed over too.
            if (pBefore != nullptr && pBefore->GetSpacingUnit() != pMeasure->GetSpacingUnit())
                WriteStaffDetails(*pMeasure, j);
        }
    for (int j = 0; j < static_cast<int>(part.staves.size()); ++j)
        if (const CMeasure* pMeasure = part.staves[static_cast<size_t>(j)]->GetMeasure(nSystem))
            WriteMeasureStyle(*pMeasure, j, true);
    xml.EndElement();
}

// Writes one key without a number when the staves agree, or else a numbered key for each staff.
// The entries of the list stay parallel to part.staves, null included, because the index becomes
// the staff number. The part needs at least one staff, since front() is read unconditionally.
void CMusicXmlWriter::WriteKeys(const ScorePart& part, int nSystem)
{
    std::vector<const CKeySignatureChunk*> keys;
    for (const CStaff* pStaff : part.staves) {
        const CMeasure* pMeasure = pStaff->GetMeasure(nSystem);
        keys.push_back(pMeasure != nullptr ? pMeasure->GetKeySignature() : nullptr);
    }
    if (keys.front() == nullptr) {
        WriteKey(nullptr, -1);
        return;
    }
    // A staff without a key does not count as a difference. Once another staff does differ,
    // WriteKey is called for all of them: with 2 sharps, no key and 1 flat, the second staff gets
    // a key of zero fifths. WriteKey may still drop a staff whose key repeats its predecessor.
    for (const CKeySignatureChunk* pKey : keys)
        if (pKey != nullptr && !SameKey(pKey, keys.front())) {
            for (int j = 0; j < static_cast<int>(keys.size()); ++j)
                WriteKey(keys[static_cast<size_t>(j)], j);
            return;
        }
    WriteKey(keys.front(), -1);
}

void CMusicXmlWriter::WriteTimes(const ScorePart& part, int nSystem)
{
    std::vector<const CTimeSignatureChunk*> times;
    for (const CStaff* pStaff : part.staves) {
        const CMeasure* pMeasure = pStaff->GetMeasure(nSystem);
        times.push_back(pMeasure != nullptr ? pMeasure->GetTimeSignature() : nullptr);
    }
    // The first staff is the yardstick and may itself be null, in which case a time signature on a
    // later staff forces the numbered form. Missing entries are then written as 4/4 by WriteTime.
    for (const CTimeSignatureChunk* pTime : times)
        if (pTime != nullptr && !SameTime(pTime, times.front())) {
            for (int j = 0; j < static_cast<int>(times.size()); ++j)
                WriteTime(times[static_cast<size_t>(j)], j);
            return;
        }
    WriteTime(times.front(), -1);
}

// Writes a key unless it repeats the one before it. A null pKey stands for no signature and is
// written as zero fifths; an nStaff below 0 leaves out the number, which makes the key apply to
// all staves of the part.
void CMusicXmlWriter::WriteKey(const CKeySignatureChunk* pKey, int nStaff)
{
    const CKeySignatureChunk* pPrevious = pKey != nullptr ? pKey->GetPrevious() : nullptr;
    if (SameKey(pKey, pPrevious))
        return;
    CXmlTextWriter& xml = *m_pXml;
    xml.BeginElement("key", false, true);
    if (nStaff >= 0)
        xml.WriteIntAttribute("number", nStaff + 1);
    xml.CloseStartTag();
    if (pPrevious != nullptr) {
        // Counts the accidentals that the new key drops. From 3 flats to 1 flat it is 3 - 1 = 2,
        // written as -2; from 3 flats to 2 sharps all three go, giving -3. From 1 sharp to 3
        // sharps the result is -2, so no cancel is written. pPrevious is only set when pKey is, so
        // pKey can be read here.
        int nCancel = pPrevious->GetCount();
        if (pPrevious->GetKind() == pKey->GetKind())
            nCancel -= pKey->GetCount();
        if (nCancel > 0)
            xml.WriteIntElement("cancel", pPrevious->GetKind() == CKeySignatureChunk::KIND_FLATS ? -nCancel : nCancel);
    }
    int nFifths = 0;
    // Sharps count up and flats down on the circle of fifths: 2 sharps become 2, 3 flats become
    // -3.
    if (pKey != nullptr)
        nFifths = pKey->GetKind() == CKeySignatureChunk::KIND_SHARPS ? pKey->GetCount() : -pKey->GetCount();
    xml.WriteIntElement("fifths", nFifths);
    xml.EndElement();
}

void CMusicXmlWriter::WriteTime(const CTimeSignatureChunk* pTime, int nStaff)
{
    CXmlTextWriter& xml = *m_pXml;
    xml.BeginElement("time", false, true);
    if (nStaff >= 0)
        xml.WriteIntAttribute("number", nStaff + 1);
    // Without a signature the measure is declared as 4/4, so the file still states a time.
    if (pTime == nullptr) {
        xml.CloseStartTag();
        xml.WriteIntElement("beats", 4);
        xml.WriteIntElement("beat-type", 4);
        xml.EndElement();
        return;
    }
    const int nBeats = pTime->GetNumerator();
    // A denominator of 0 marks the symbol forms. Numerator 2 gives "cut" with 2/2, and numerator 4
    // gives "common" with 4/4, the numerator serving as beat-type too. The attribute has to be
    // written before the start tag is closed.
    if (pTime->GetDenominator() == 0)
        xml.WriteAttribute("symbol", nBeats == 2 ? "cut" : "common");
    xml.CloseStartTag();
    xml.WriteIntElement("beats", nBeats);
    xml.WriteIntElement("beat-type", pTime->GetDenominator() != 0 ? pTime->GetDenominator() : nBeats);
    xml.EndElement();
}

void CMusicXmlWriter::WriteClef(const CClefChunk* pClef, int nStaff)
{
    struct ClefSign {
        const char* lpszSign;
        int nLine;          // 0: none written
        int nOctaveChange;  // 0: none written
    };
    // Indexed directly by the clef kind, so the order of the rows must match the kinds: row 6 is a
    // G clef an octave up, row 10 percussion, row 11 TAB. A new kind needs its row here and a
    // higher limit in the range test below.
    static constexpr ClefSign CLEF_SIGNS[] = {
        {"G", 2, 0},  {"G", 2, 0}, {"F", 4, 0},  {"C", 2, 0}, {"C", 3, 0},          {"C", 4, 0}, {"G", 2, 1},
        {"G", 2, -1}, {"F", 4, 1}, {"F", 4, -1}, {"percussion", 0, 0}, {"TAB", 5, 0}, {"C", 1, 0},
    };
    ClefSign sign{"none", 0, 0};
    if (pClef != nullptr) {
        const int nKind = pClef->GetKind();
        sign = nKind >= 1 && nKind <= 12 ? CLEF_SIGNS[nKind] : CLEF_SIGNS[0];
    }
    CXmlTextWriter& xml = *m_pXml;
    xml.BeginElement("clef", false, true);
    if (nStaff >= 0)
        xml.WriteIntAttribute("number", nStaff + 1);
    xml.CloseStartTag();
    xml.WriteTextElement("sign", sign.lpszSign);
    if (sign.nLine != 0)
        xml.WriteIntElement("line", sign.nLine);
    if (sign.nOctaveChange != 0)
        xml.WriteIntElement("clef-octave-change", sign.nOctaveChange);
    xml.EndElement();
}

// Writes visibility, line count, string tuning and size of one staff. The number is written even
// for a part of one staff, unlike that of the clef. The line count appears only for tablature and
// percussion staves, and the size only for a shown staff.
void CMusicXmlWriter::WriteStaffDetails(const CMeasure& measure, int nStaff)
{
    CXmlTextWriter& xml = *m_pXml;
    xml.BeginElement("staff-details", false, true);
    xml.WriteIntAttribute("number", nStaff + 1);
    xml.WriteAttribute("print-object", measure.IsShown() ? "yes" : "no");
    xml.CloseStartTag();
    const bool bTablature = measure.IsTablature() != FALSE;
    if (bTablature || measure.IsPercussion())
        xml.WriteIntElement("staff-lines", measure.GetVisibleLineCount());
    if (bTablature) {
        // Each line's string as the staff's clef tunes it, so that the
        // frets sound as they do here; a line without a tuned string (past
        // the six of the default tunings) gets none.
        static constexpr const char* TUNING_STEPS = "CDEFGAB";
        for (int i = 1; i <= measure.GetStaffLineCount(); ++i) {
            // Lines count from 1 in the file but from 0 in GetStringPitch, hence i - 1. The second
            // argument, 0, asks for the open string.
            const int nPitch = measure.GetStringPitch(i - 1, 0);
            if (nPitch <= 0)
                continue;
            int nStep = 0;
            int nAlter = 0;
            int nOctave = 0;
            SpellWithSharps(nPitch, nStep, nAlter, nOctave);
            xml.BeginElement("staff-tuning", false, true);
            xml.WriteIntAttribute("line", i);
            xml.CloseStartTag();
            xml.WriteTextElement("tuning-step", CString(std::string(1, TUNING_STEPS[nStep]).c_str()));
            if (nAlter != 0)
                xml.WriteIntElement("tuning-alter", nAlter);
            xml.WriteIntElement("tuning-octave", nOctave);
            xml.EndElement();
        }
    }
    if (measure.IsShown())
        xml.WriteIntElement("staff-size", measure.GetSpacingUnit() * 10 / UNITS_PER_TENTH);
    xml.EndElement();
}

void CMusicXmlWriter::WriteTranspose(const CStaff& staff)
{
    // Maps a chromatic shift of -11 to 11 semitones to diatonic steps; the middle entry, index 11,
    // is the shift of 0. The 23 entries cover the whole range of the remainder taken below.
    static constexpr int DIATONIC[] = {-6, -6, -5, -5, -4, -3, -3, -2, -2, -1, -1, 0,
                                       1,  1,  2,  2,  3,  4,  4,  5,  5,  6,  6};
    const int nTranspose = StaffTranspose(staff);
    if (nTranspose == 0)
        return;
    // Remainder and quotient both round toward zero, so chromatic and octave parts carry the same
    // sign. A transposition of -14 gives chromatic -2, diatonic -1 (index 9) and octave-change -1;
    // one of 12 gives 0, 0 and 1.
    const int nChromatic = nTranspose % 12;
    CXmlTextWriter& xml = *m_pXml;
    xml.BeginElement("transpose");
    xml.WriteIntElement("diatonic", DIATONIC[nChromatic + 11]);
    xml.WriteIntElement("chromatic", nChromatic);
    xml.WriteIntElement("octave-change", nTranspose / 12);
    xml.EndElement();
}

// Writes at most one style for the staff. At the start of a measure a multiple rest wins over a
// repeat sign; with bAtStart false the rest is ignored and only a "stop" for a repeated measure
// can be written.
void CMusicXmlWriter::WriteMeasureStyle(const CMeasure& measure, int nStaff, bool bAtStart)
{
    CXmlTextWriter& xml = *m_pXml;
    const int nMultiRest = measure.GetSystem() != nullptr ? measure.GetSystem()->GetMultiRest() : 0;
    if (bAtStart && nMultiRest != 0) {
        xml.BeginElement("measure-style", false, true);
        xml.WriteIntAttribute("number", nStaff + 1);
        xml.CloseStartTag();
        xml.WriteIntElement("multiple-rest", nMultiRest);
        xml.EndElement();
    } else if (measure.IsRepeatLast()) {
        xml.BeginElement("measure-style", false, true);
        xml.WriteIntAttribute("number", nStaff + 1);
        xml.CloseStartTag();
        xml.BeginElement("measure-repeat", false, true);
        xml.WriteAttribute("type", bAtStart ? "start" : "stop");
        xml.CloseStartTag();
        xml.EndElement();
        xml.EndElement();
    }
}

// Writes the break and the spacing of a layout line, in schema order: page layout, system layout,
// staff layouts. Lengths are summed in model units and divided once, so that rounding down happens
// a single time for each value.
void CMusicXmlWriter::WritePrint(CLayoutLine& line, const ScorePart& part)
{
    CXmlTextWriter& xml = *m_pXml;
    const CLayoutPage* pPage = line.GetPage();
    const bool bFirstOnPage = line.IsFirstOnPage() != FALSE;
    xml.BeginElement("print", false, true);
    // The first line of the score opens the file's first page anyway and so announces no break. A
    // later line that begins a page carries both new-system and new-page.
    if (!line.IsFirstLineOfScore()) {
        xml.WriteAttribute("new-system", "yes");
        if (bFirstOnPage)
            xml.WriteAttribute("new-page", "yes");
    }
    xml.CloseStartTag();
    if (bFirstOnPage && pPage != nullptr)
        WritePrintPageLayout(*pPage);
    xml.BeginElement("system-layout");
    xml.BeginElement("system-margins");
    xml.WriteIntElement("left-margin", line.GetLeftIndent() / UNITS_PER_TENTH);
    xml.WriteIntElement("right-margin", line.GetRightIndent() / UNITS_PER_TENTH);
    xml.EndElement();
    const CLayoutStaffRow* pFirstRow = line.GetFirstRegularRow();
    const int nAboveFirst = pFirstRow != nullptr ? pFirstRow->GetSpaceAbove() : 0;
    // Treating the first line of a page as having no predecessor selects top-system-distance,
    // measured from the page's top margin. Other lines give system-distance, measured from the
    // system above.
    CLayoutLine* pPrevious = bFirstOnPage ? nullptr : line.GetPrevLine();
    if (pPrevious == nullptr) {
        const int nPageOffsets = pPage != nullptr ? pPage->GetTitleSpace() + pPage->GetSubtitleSpace() : 0;
        // For example, 540 above the first row, a line height of 2160 and no other space give (540
        // + 1080) / 54 = 30 tenths.
        xml.WriteIntElement("top-system-distance",
                            (nAboveFirst + line.GetHeight() / 2 + nPageOffsets + line.GetSpaceAbove()) / UNITS_PER_TENTH);
    } else {
        const CLayoutStaffRow* pLastRow = pPrevious->GetLastRow();
        const int nBelowLast = pLastRow != nullptr ? pLastRow->GetSpaceBelow() : 0;
        xml.WriteIntElement("system-distance", (nBelowLast + nAboveFirst + pPrevious->GetHeight() / 2
                                                + line.GetHeight() / 2 + line.GetSpaceAbove())
                                                   / UNITS_PER_TENTH);
    }
    xml.EndElement();
    WriteStaffLayouts(line, part);
    xml.EndElement();
}

// The distance of every staff's row from the regular row above it; a staff
// without a row in the line measures from the line's last row.
void CMusicXmlWriter::WriteStaffLayouts(const CLayoutLine& line, const ScorePart& part)
{
    CXmlTextWriter& xml = *m_pXml;
    const CLayoutStaffRow* pFirstRow = line.GetFirstRegularRow();
    for (int i = 0; i < static_cast<int>(part.staves.size()); ++i) {
        const CLayoutStaffRow* pRow = nullptr;
        const CLayoutStaffRow* pBefore = nullptr;
        for (int r = 0; r < line.CountRegularRows(); ++r) {
            const CLayoutStaffRow* pEach = line.GetRegularRow(r);
            if (pEach->GetStaff() == part.staves[static_cast<size_t>(i)]) {
                pRow = pEach;
                pBefore = r > 0 ? line.GetRegularRow(r - 1) : nullptr;
                break;
            }
        }
        // Row and predecessor both become the last row, so the distance is the sum of that row's
        // own space above and below. In a line whose only row is the first regular one, the test
        // below skips the staff.
        if (pRow == nullptr)
            pRow = pBefore = line.GetLastRow();
        // The line's first row has no staff above it to measure from; its place is covered by the
        // system distance in WritePrint.
        if (pRow == nullptr || pRow == pFirstRow || pBefore == nullptr)
            continue;
        xml.BeginElement("staff-layout", false, true);
        xml.WriteIntAttribute("number", i + 1);
        xml.CloseStartTag();
        // With 270 above this row and 540 below the one before it, the distance is 810 / 54 = 15
        // tenths.
        xml.WriteIntElement("staff-distance", (pRow->GetSpaceAbove() + pBefore->GetSpaceBelow()) / UNITS_PER_TENTH);
        xml.EndElement();
    }
}

// Gives the size and margins of one laid-out page inside a print element. The margins carry no
// type, unlike those of WritePageLayout, as they belong to this page alone. Values are divided as
// doubles and keep fractions: 16065 units become 297.5 tenths.
void CMusicXmlWriter::WritePrintPageLayout(const CLayoutPage& page)
{
    CXmlTextWriter& xml = *m_pXml;
    const tagScorePage& record = page.GetPageRecord();
    const SIZE size = page.GetSize();
    xml.BeginElement("page-layout");
    xml.WriteDoubleElement("page-height", static_cast<double>(size.cy) / UNITS_PER_TENTH);
    xml.WriteDoubleElement("page-width", static_cast<double>(size.cx) / UNITS_PER_TENTH);
    xml.BeginElement("page-margins");
    xml.WriteDoubleElement("left-margin", static_cast<double>(record.leftMargin) / UNITS_PER_TENTH);
    xml.WriteDoubleElement("right-margin", static_cast<double>(record.rightMargin) / UNITS_PER_TENTH);
    xml.WriteDoubleElement("top-margin", static_cast<double>(record.topMargin) / UNITS_PER_TENTH);
    xml.WriteDoubleElement("bottom-margin", record.bottomMargin * 0.5 / UNITS_PER_TENTH);
    xml.EndElement();
    xml.EndElement();
}

void CMusicXmlWriter::WritePageLayout(const CPart& part)
{
    const CScorePageList& pages = part.GetPageList();
    const int nMode = pages.mode;
    // Pages taken from recognition and unknown modes have no common layout to declare, so the
    // element is left out altogether.
    if (nMode == PAGE_MODE_FROM_RECOGNITION || nMode < 0 || nMode > PAGE_MODE_FITTED)
        return;
    const bool bFacing = nMode == PAGE_MODE_FACING || nMode == PAGE_MODE_FACING_HEADER;
    // Facing modes read layout 2 for odd pages and layout 1 for even ones; the others use layout 0
    // for both. The page height and width are written once and come from the odd layout in the
    // facing case.
    const tagScorePage size = pages.GetPageLayout(bFacing ? 2 : 0);
    CXmlTextWriter& xml = *m_pXml;
    // The type attribute tells odd from even margins. In a facing layout two such blocks follow
    // each other, which is the most the schema allows in one page-layout.
    auto writeMargins = [&xml](const tagScorePage& page, const char* lpszType) {
        xml.BeginElement("page-margins", false, true);
        xml.WriteAttribute("type", lpszType);
        xml.CloseStartTag();
        xml.WriteDoubleElement("left-margin", static_cast<double>(page.leftMargin) / UNITS_PER_TENTH);
        xml.WriteDoubleElement("right-margin", static_cast<double>(page.rightMargin) / UNITS_PER_TENTH);
        xml.WriteDoubleElement("top-margin", static_cast<double>(page.topMargin) / UNITS_PER_TENTH);
        xml.WriteDoubleElement("bottom-margin", static_cast<double>(page.bottomMargin) / UNITS_PER_TENTH);
        xml.EndElement();
    };
    xml.BeginElement("page-layout");
    xml.WriteDoubleElement("page-height", static_cast<double>(size.height) / UNITS_PER_TENTH);
    xml.WriteDoubleElement("page-width", static_cast<double>(size.width) / UNITS_PER_TENTH);
    if (bFacing) {
        writeMargins(size, "odd");
        writeMargins(pages.GetPageLayout(1), "even");
    } else {
        writeMargins(size, "both");
    }
    xml.EndElement();
}

} // namespace tv
