// The MusicXML reader's directions: dynamics, wedges, pedal marks,
// metronome marks and tempo words.
#include "IO/MusicXML_Import/MusicXmlImporter.h"

#include "IO/MusicXML_Import/TVXmlDocument.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Score/DurationChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/PedalChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/Staff.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace tv {
namespace {

// Pairs the name of a child element of dynamics with the code of the symbol to insert.
struct tagMusicXmlDynamics {
    const char* lpszName;
    int nCode;
};
// Five and six letters fold into the fourfold symbols, so "ppppp" and "pppppp" both give codePPPP.
// Names without a row, "sfz" for one, are passed over by ReadDynamics.
constexpr tagMusicXmlDynamics MUSICXML_DYNAMICS[] = {
    {"ppp", CDynaSymbolChunk::codePPP},   {"pp", CDynaSymbolChunk::codePP},       {"p", CDynaSymbolChunk::codeP},
    {"mp", CDynaSymbolChunk::codeMP},     {"mf", CDynaSymbolChunk::codeMF},       {"f", CDynaSymbolChunk::codeF},
    {"ff", CDynaSymbolChunk::codeFF},     {"fff", CDynaSymbolChunk::codeFFF},     {"pppp", CDynaSymbolChunk::codePPPP},
    {"ppppp", CDynaSymbolChunk::codePPPP}, {"pppppp", CDynaSymbolChunk::codePPPP}, {"ffff", CDynaSymbolChunk::codeFFFF},
    {"fffff", CDynaSymbolChunk::codeFFFF}, {"ffffff", CDynaSymbolChunk::codeFFFF}, {"fp", CDynaSymbolChunk::codeFP},
};

// The order is part of the data: ReadWords uses the index plus 1 as the symbol's number, so
// "Lento" is 1 and "a tempo" is 9. Inserting a word in the middle would renumber those after it.
constexpr const char* MUSICXML_TEMPO_WORDS[] = {"Lento",  "Largo",       "Adagio",  "Andante", "Allegro",
                                                "Allegretto", "Presto", "Prestissimo", "a tempo"};

// The crescendo and diminuendo values are handed on to the hairpin as its kind, so their numbers
// matter; wedgeNone marks a free slot.
enum MusicXmlWedgeType { wedgeNone, wedgeCrescendo, wedgeDiminuendo, wedgeStop };

constexpr int MUSICXML_MIN_TEMPO = 30;
constexpr int MUSICXML_MAX_TEMPO = 200;

// A decimal number as a standard conversion reads it: leading blanks, a
// sign, the leading digits. False without digits or beyond 32 bits.
bool ReadTempoNumber(const CString& strText, int& nValue)
{
    const char* p = strText.GetString();
    // The cast is needed because isspace is undefined for negative char values, which bytes
    // outside ASCII can have.
    while (*p != 0 && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool bNegative = false;
    // The pointer moves past either sign, but just a minus sets the flag.
    if (*p == '-' || *p == '+')
        bNegative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    long long nRead = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        nRead = nRead * 10 + (*p - '0');
        // Stops before a long run of digits could overflow the 64-bit value. The bound is one
        // above the largest int so that the digits of -2147483648 get through; the check after
        // applying the sign rejects the same digits without a minus.
        if (nRead > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    nRead = bNegative ? -nRead : nRead;
    if (nRead > std::numeric_limits<int>::max() || nRead < std::numeric_limits<int>::min())
        return false;
    // Reached with at least one digit, and text after the digits is ignored: "120.5" gives 120,
    // while "c. 120" has already failed. On failure nValue keeps the caller's value.
    nValue = static_cast<int>(nRead);
    return true;
}

} // namespace

// Looks up staff and voice before walking the direction types, because MusicXML places those
// elements after them. Staff 2 becomes index 1, and a missing staff means index 0.
void CMusicXmlImporter::ReadDirection(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime)
{
    long long nStaff = 0;
    int nVoice = -1;
    if (CTVXmlElement* pStaff = pElement->FindChild("staff"))
        nStaff = ReadNumber(pStaff->GetText()) - 1;
    // Voices are folded into four per staff, so voice 5 becomes (5 - 1) % 4 = 0. The value stays
    // -1 when no voice is given.
    if (CTVXmlElement* pVoice = pElement->FindChild("voice"))
        nVoice = static_cast<int>((ReadNumber(pVoice->GetText()) - 1) % 4);
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        // The clamp keeps a huge staff number within int before the cast.
        if (pChild->GetName() == "direction-type")
            ReadDirectionType(pChild, nPart, nMeasure, nTime, static_cast<int>(std::clamp(nStaff, -1LL, 1000LL)),
                              nVoice);
    }
}

// Takes a zero-based index and adds 1, as GetStaffEntry counts staves from 1. Callers must expect
// null, both for a missing staff and for a missing measure.
CMeasure* CMusicXmlImporter::GetStaffMeasure(int nPart, int nMeasure, long long nStaffIndex)
{
    // Index -1 (staff 0) is taken as the first staff.
    tagMusicXmlStaffEntry* pEntry = GetStaffEntry(*m_partInfos[static_cast<size_t>(nPart)], nStaffIndex + 1);
    return pEntry != nullptr ? GetMeasure(*pEntry, nMeasure) : nullptr;
}

// Hands each known child to its reader and ignores the rest. False is returned just for an element
// without children; a child that inserts nothing does not affect the result.
bool CMusicXmlImporter::ReadDirectionType(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime, int nStaff,
                                          int nVoice)
{
    if (pElement->GetChildCount() == 0)
        return false;
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        const CString& strName = pChild->GetName();
        if (strName == "wedge") {
            ReadWedge(pChild, nPart, nMeasure, nTime, nStaff, nVoice);
        } else if (strName == "dynamics") {
            if (CMeasure* pMeasure = GetStaffMeasure(nPart, nMeasure, nStaff))
                ReadDynamics(pChild, pMeasure, EventPosition(nTime, -2));
        } else if (strName == "pedal") {
            // A pedal element without attributes says nothing about its kind and is skipped.
            if (pChild->GetFirstAttribute() == nullptr)
                continue;
            CString strType;
            // "stop" gives 0, while a missing or different type gives 1.
            const int nKind = pChild->GetAttribute("type", strType) && strType == "stop" ? 0 : 1;
            if (CMeasure* pMeasure = GetStaffMeasure(nPart, nMeasure, nStaff))
                CPedalChunk::Create(m_pOperations, pMeasure, nKind, EventPosition(nTime, -1));
        } else if (strName == "metronome") {
            ReadMetronome(pChild, nPart, nMeasure, nTime, nStaff);
        } else if (strName == "words") {
            ReadWords(pChild, nPart, nMeasure, nTime, nStaff);
        }
    }
    return true;
}

// The mark is the child's element name, not its text. Several marks in one element are inserted at
// the same position.
void CMusicXmlImporter::ReadDynamics(CTVXmlElement* pElement, CMeasure* pMeasure, int nPosition)
{
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        const auto found = std::find_if(std::begin(MUSICXML_DYNAMICS), std::end(MUSICXML_DYNAMICS),
                                        [pChild](const tagMusicXmlDynamics& entry) {
                                            return pChild->GetName() == entry.lpszName;
                                        });
        if (found != std::end(MUSICXML_DYNAMICS))
            CDynaSymbolChunk::Insert(m_pOperations, pMeasure, found->nCode, nPosition);
    }
}

// A hairpin comes from two calls: the start stores measure, position and kind in a slot of
// m_wedges, and the stop with the same number creates the chunk from them. The slot lives on
// between directions and measures, so the stored measure pointer must remain valid until the stop
// arrives.
void CMusicXmlImporter::ReadWedge(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime, int nStaff,
                                  int nVoice)
{
    CString strValue;
    int nType = wedgeNone;
    if (pElement->GetAttribute("type", strValue)) {
        if (strValue == "crescendo")
            nType = wedgeCrescendo;
        else if (strValue == "diminuendo")
            nType = wedgeDiminuendo;
        else if (strValue == "stop")
            nType = wedgeStop;
    }
    strValue = CString();
    // Wedge numbers count from 1, so number 2 uses slot 1 and a missing number uses slot 0.
    // Numbers outside the slots are ignored.
    const long long nSlot = pElement->GetAttribute("number", strValue) ? ReadNumber(strValue) - 1 : 0;
    if (nType == wedgeNone || nSlot < 0 || nSlot >= WEDGE_SLOTS)
        return;
    CMeasure* pMeasure = GetStaffMeasure(nPart, nMeasure, nStaff);
    if (pMeasure == nullptr)
        return;
    const int nAt = EventPosition(nTime, 0);
    // Must be a reference, since the start is written into the slot and the stop clears it there.
    OpenWedge& open = m_wedges[nSlot];
    // A second start with the same number replaces the open one, which then never becomes a
    // hairpin.
    if (nType != wedgeStop) {
        open.nKind = nType;
        open.pMeasure = pMeasure;
        open.nPosition = nAt - 1;
        return;
    }
    // A stop without an open start has nothing to finish.
    if (open.nKind == wedgeNone)
        return;
    // A hairpin lies in one staff: a stop on another staff ends it in the
    // start's staff, in the stop's measure.
    CMeasure* pEnd = open.pMeasure->GetStaff()->GetMeasure(nMeasure);
    if (pEnd != nullptr) {
        // The start lies two units before its event and not before 0: an event at 1000 is stored
        // as 999 and used as 998, one at 0 is stored as -1 and raised to 0. The voice is that of
        // the stop, because the slot does not record the start's.
        if (CHairpinChunkData* pHairpin = CHairpinChunkData::Create(m_pOperations, open.pMeasure,
                                                                    std::max(open.nPosition - 1, 0), pEnd, nAt,
                                                                    open.nKind))
            pHairpin->ChangeVoice(m_pOperations, nVoice);
    }
    // The slot is freed even if no hairpin could be made, so a later stop does not reuse this
    // start.
    open = OpenWedge();
}

// Gathers beat unit, dots and tempo, then inserts one mark. m_nTempo outlives the call: a mark
// whose per-minute is missing or unreadable takes the tempo read before it.
void CMusicXmlImporter::ReadMetronome(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime, int nStaff)
{
    if (pElement->GetChildCount() == 0)
        return;
    int nBeatUnit = 0;
    int nDots = 0;
    for (CTVXmlElement* pChild = pElement->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling()) {
        const CString& strName = pChild->GetName();
        if (strName == "beat-unit") {
            nBeatUnit = NoteTypeFromName(pChild->GetText());
        } else if (strName == "beat-unit-dot") {
            nDots = std::min(nDots + 1, CDurationChunk::MAX_DOTS);
        } else if (strName == "per-minute") {
            int nTempo = 0;
            // The tempo is stored as read and limited when used; it is kept even if the staff
            // below turns out to have no measure.
            if (ReadTempoNumber(pChild->GetText(), nTempo))
                m_nTempo = nTempo;
            else
                LOG(ERROR) << "MusicXml import: cannot convert " << pChild->GetText().GetString() << " to tempo value";
        }
    }
    CMeasure* pMeasure = GetStaffMeasure(nPart, nMeasure, nStaff);
    if (pMeasure == nullptr)
        return;
    // A beat unit of 0 falls back to 4. The tempo is held between 30 and 200, so 240 is written as
    // 200.
    if (CTempoMarkChunk* pMark =
            CTempoMarkChunk::Insert(m_pOperations, pMeasure, EventPosition(nTime, -1), m_pOperations->NextObjectId()))
        pMark->SetProperties(m_pOperations, nBeatUnit != 0 ? nBeatUnit : 4, nDots,
                             std::clamp(m_nTempo, MUSICXML_MIN_TEMPO, MUSICXML_MAX_TEMPO));
}

// Accepts just a text that equals one of the tempo words in full, including case: "Allegro" is
// inserted, "Allegro moderato" is logged and dropped.
void CMusicXmlImporter::ReadWords(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime, int nStaff)
{
    const CString& strText = pElement->GetText();
    const auto found = std::find_if(std::begin(MUSICXML_TEMPO_WORDS), std::end(MUSICXML_TEMPO_WORDS),
                                    [&strText](const char* lpszWord) { return strText == lpszWord; });
    if (found == std::end(MUSICXML_TEMPO_WORDS)) {
        LOG(ERROR) << "MusicXML import: invalid Tempo Symbol word " << strText.GetString();
        return;
    }
    if (CMeasure* pMeasure = GetStaffMeasure(nPart, nMeasure, nStaff))
        CTempoSymbolChunk::Insert(m_pOperations, pMeasure, static_cast<int>(found - std::begin(MUSICXML_TEMPO_WORDS)) + 1,
                                  EventPosition(nTime, -1), m_pOperations->NextObjectId());
}

} // namespace tv
