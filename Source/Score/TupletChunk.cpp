/*
 * Keeps the bracket between two markers tied to the notes and rests of one voice, and works out
 * its ratio, text, heights and drawing. When the markers, the voice or the views change, the data
 * collects its elements anew and has the systems concerned recompute their times. The link is held
 * on both sides: the data lists its elements and they know their tuplets, so adding and removing
 * go through the element. Edits with undo pass through the operation classes, while fitting to
 * beams writes directly. The views in the measures read heights, text and ratio from the shared
 * data and keep none themselves.
 */
#include "Score/TupletChunk.h"

#include "IO/ZuzFormat.h"
#include "Mac/MacMFC/TextConversion.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/BeamChunk.h"
#include "Score/DurationChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Measure.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/RestChunk.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>
#include <array>

namespace tv {

namespace {

// Files from these versions on store the heights and the voice.
constexpr WORD ZUZ_VERSION_TUPLET_HEIGHTS = 514;
constexpr WORD ZUZ_VERSION_TUPLET_VOICE = 524;
// Document properties: the bracket style (0 "Flat", 1 "Beamed", 2 "Round",
// 3 "None") and "Inside Bracket".
constexpr UINT PROPERTY_TUPLET_STYLE = 8208;
constexpr UINT PROPERTY_TUPLET_INSIDE = 8209;
// Three steps in 1/256 step: the bracket's distance from its elements.
constexpr int OUTSIDE_DISTANCE = 768;
// The average height at the middle line, and the limits of an automatic
// height: three staff spaces outside the staff.
constexpr LONGLONG BELOW_LIMIT_SUM = 0x11000802;
// 0xA00 below the middle line at 0x8800400, which is ten steps of 256: two staff spaces to the
// outer line and three beyond it.
constexpr int LOWEST_AUTOMATIC = 0x87FFA00;
constexpr int HIGHEST_AUTOMATIC = 0x8800E00;
// Two steps added above and below the bracket, so that a flat one still has an area with some
// height.
constexpr int TUPLET_HIT_MARGIN = 512;

// nActual elements stand in the time of nNormal.
struct StandardRatio {
    int nActual;
    int nNormal;
    int nToolId;
};
// SetRecognisedNumber looks rows up by nActual alone and uses the result without testing for the
// end. So 2 to 7 must all be present, and an nActual must not occur twice.
constexpr std::array<StandardRatio, 6> STANDARD_RATIOS = {{
    {2, 3, TOOL_DUPLET},
    {3, 2, TOOL_TRIPLET},
    {4, 3, TOOL_QUADRUPLET},
    {5, 4, TOOL_QUINTUPLET},
    {6, 4, TOOL_SEXTUPLET},
    {7, 4, TOOL_SEPTUPLET},
}};
// Recognised numbers above the standard ratios stand in the time of 12.
constexpr int RECOGNISED_LARGE_NORMAL = 12;

// Both numbers must match: 6 in the time of 4 is found, 6 in the time of 5 gives null. The pointer
// leads into the constant table and is not owned by the caller.
const StandardRatio* FindStandardRatio(int nActual, int nNormal)
{
    const auto it = std::find_if(STANDARD_RATIOS.begin(), STANDARD_RATIOS.end(), [&](const StandardRatio& ratio) {
        return ratio.nActual == nActual && ratio.nNormal == nNormal;
    });
    return it != STANDARD_RATIOS.end() ? &*it : nullptr;
}

// The position counts from 0; -1 means that the beam does not hold the stem.
int IndexInBeam(const CBeamChunkData* pBeam, const CDurationChunk* pStem)
{
    const auto& stems = pBeam->GetStems();
    const auto it = std::find(stems.begin(), stems.end(), pStem);
    return it != stems.end() ? static_cast<int>(it - stems.begin()) : -1;
}

// The systems of the chunks that entered or left a tuplet: their events'
// times and their rhythm flags follow the chunks' lengths.
void RetimeSystemsOfTupletElements(const std::vector<CDurationChunk*>& before,
                                   const std::vector<CDurationChunk*>& after)
{
    // Gathered first without duplicates, so a system shared by many elements is updated once.
    // Elements without a measure or system are passed over.
    std::vector<CSystem*> systems;
    for (const std::vector<CDurationChunk*>* pList : {&before, &after}) {
        for (const CDurationChunk* pChunk : *pList) {
            CMeasure* pMeasure = pChunk->GetMeasure();
            CSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
            if (pSystem != nullptr && std::find(systems.begin(), systems.end(), pSystem) == systems.end())
                systems.push_back(pSystem);
        }
    }
    for (CSystem* pSystem : systems)
        pSystem->UpdateTimePositions();
}

} // namespace

CTupletChunkData::CTupletChunkData(int nId) : CVoicedSpannerData(TAG, nId) {}

CTupletChunkData::~CTupletChunkData()
{
    // ClearElements rather than ReleaseElements: the elements must forget this object before it
    // goes, but no system is retimed from a destructor.
    ClearElements();
    m_views.RemoveAll();
}

void CTupletChunkData::Read(CZuzReader& reader)
{
    // The order is the file format and must match WriteBody, with the normal count before the
    // actual one. Fields that an older file lacks keep the values they had before the call.
    CLongChunkData::Read(reader);
    if (reader.GetVersion() >= ZUZ_VERSION_TUPLET_VOICE)
        m_nVoice = reader.ReadSignedByte();
    m_nNormal = reader.ReadWord();
    m_nActual = reader.ReadWord();
    reader.ReadString(m_text, TEXT_ENCODING_UTF8);
    if (reader.GetVersion() >= ZUZ_VERSION_TUPLET_HEIGHTS) {
        m_nLeft = reader.ReadInt();
        m_nRight = reader.ReadInt();
    }
}

void CTupletChunkData::RebuildViews()
{
    // Without rebuilt views the elements stay as they were and nothing is laid out.
    if (!m_views.RebuildBetweenMarkers(*this, [this](int nId) { return std::make_unique<CTupletChunk>(nId, this); }))
        return;
    CollectElements();
    LayoutViews();
}

void CTupletChunkData::LayoutViews()
{
    m_views.LayoutBetweenMarkers(*this);
}

BOOL CTupletChunkData::Delete(COperationManager* pRecorder, int)
{
    // The data is re-created with the defaults: its values go into the
    // step first (the shared deletion records the voice and visibility).
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_DELETE_TUPLET);
    if (IsRecording(pRecorder)) {
        // The present values are passed as the new ones: the aim is an entry in the step, not a
        // change. This must come before the deletion, while the values are still there.
        RecordSetData(pRecorder, m_nActual, m_nNormal, m_text);
        ChangeParam(pRecorder, END_LEFT, m_nLeft);
        ChangeParam(pRecorder, END_RIGHT, m_nRight);
    }
    const BOOL bResult = DeleteWithMarkers(pRecorder, IDS_DELETE_TUPLET);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    return bResult;
}

void CTupletChunkData::WriteBody(CZuzWriter& writer)
{
    // The widths of 1, 2 and 4 bytes are those Read expects. There is no version test here: the
    // voice and the heights are written each time.
    CLongChunkData::WriteBody(writer);
    writer.WriteInt(m_nVoice, 1);
    writer.WriteInt(m_nNormal, 2);
    writer.WriteInt(m_nActual, 2);
    writer.WriteString(m_text, TEXT_ENCODING_UTF8);
    writer.WriteInt(m_nLeft, 4);
    writer.WriteInt(m_nRight, 4);
}

// Integer arithmetic: a line spacing of 16 gives 18 + 4 = 22 on an ordinary staff and 9 + 2 = 11
// on a tablature, so the rounding falls in two places.
int CTupletChunkData::GetEndOverhang(int nLineSpacing) const
{
    const BOOL bTablature = GetStaff() != nullptr && GetStaff()->IsTablature();
    const int b = bTablature ? nLineSpacing * 9 / 16 : nLineSpacing * 9 / 8;
    return b + b / 4;
}

CLongChunkData* CTupletChunkData::PasteInto(CStaff* pStaff, COperationManager* pRecorder,
                                            CPasteAssociationsMap* pPasteMap, int, int nOffset)
{
    return PasteWithMarkers(pStaff, pRecorder, pPasteMap, nOffset);
}

void CTupletChunkData::CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source)
{
    // A source of another type changes nothing. From a tuplet, the ratio, text and voice are taken
    // over; the heights stay, as they belong to the place of the bracket.
    const auto* pSource = TagCast<CTupletChunkData>(&source);
    if (pSource == nullptr)
        return;
    RecordSetData(pRecorder, pSource->m_nActual, pSource->m_nNormal, pSource->m_text);
    ChangeVoice(pRecorder, pSource->m_nVoice);
}

void CTupletChunkData::OnVoiceChanged()
{
    // Elements are chosen by voice, so a new voice means a new set.
    CollectElements();
}

void CTupletChunkData::SetRatio(int nActual, int nNormal, const std::string& text)
{
    m_nActual = nActual;
    m_nNormal = nNormal;
    m_text = text;
}

int CTupletChunkData::GetParam(int nEnd) const
{
    // An end that is neither left nor right reads as 0, and SetParam ignores it.
    return nEnd == END_LEFT ? m_nLeft : nEnd == END_RIGHT ? m_nRight : 0;
}

void CTupletChunkData::SetParam(int nEnd, int nPosition)
{
    if (nEnd == END_LEFT)
        m_nLeft = nPosition;
    else if (nEnd == END_RIGHT)
        m_nRight = nPosition;
}

void CTupletChunkData::ChangeParam(COperationManager* pRecorder, int nEnd, int nPosition)
{
    COpTupletParam::Change(pRecorder, this, nEnd, nPosition);
}

void CTupletChunkData::RecordSetData(COperationManager* pRecorder, int nActual, int nNormal, const std::string& text)
{
    COpTupletSetData::Change(pRecorder, this, nActual, nNormal, text);
}

void CTupletChunkData::RecordStandardData(COperationManager* pRecorder, const TupletCounts& counts)
{
    // The pair holds the normal count first, while RecordSetData takes the actual count first. {2,
    // 3} thus becomes actual 3, normal 2 and the text "3".
    RecordSetData(pRecorder, counts.second, counts.first, GetDefaultText(counts.first, counts.second));
}

void CTupletChunkData::OnMarkersChanged()
{
    // With one marker gone there is no span to search, so the elements are let go and their
    // systems retimed.
    if (GetBeginMarker() != nullptr && GetEndMarker() != nullptr)
        CollectElements();
    else
        ReleaseElements();
}

void CTupletChunkData::CollectElements()
{
    // The old list is needed after the refill: chunks that dropped out change their length too,
    // and their systems can be found only through it.
    const std::vector<CDurationChunk*> before = m_elements;
    ClearElements();
    // Nothing is pushed to m_elements here; the chunk enters itself through AddElement when it
    // takes the tuplet.
    for (CDurationChunk* pChunk : CollectChunksBetweenMarkers(m_nVoice))
        pChunk->AddTuplet(this);
    // Compared by pointer and order. An unchanged set skips the retiming, which matters because
    // MoveMarker and FitToBeams collect repeatedly.
    if (m_elements != before)
        RetimeSystemsOfTupletElements(before, m_elements);
}

void CTupletChunkData::ReleaseElements()
{
    // Unlike ClearElements this also retimes. The list is empty by then, so only the systems of
    // the former elements are updated.
    const std::vector<CDurationChunk*> before = m_elements;
    ClearElements();
    RetimeSystemsOfTupletElements(before, m_elements);
}

void CTupletChunkData::ClearElements()
{
    // The loop runs over a copy, since an element that drops the tuplet may call RemoveElement,
    // which erases from m_elements and would invalidate the iteration.
    for (CDurationChunk* pElement : std::vector<CDurationChunk*>(m_elements))
        pElement->RemoveTuplet(this);
    m_elements.clear();
}

CDurationChunk* CTupletChunkData::GetNextElement(const CDurationChunk* pElement) const
{
    const auto it = std::find(m_elements.begin(), m_elements.end(), pElement);
    // Null for the last element as well as for a chunk that is not in the tuplet.
    return it != m_elements.end() && it + 1 != m_elements.end() ? *(it + 1) : nullptr;
}

void CTupletChunkData::AddElement(CDurationChunk* pElement)
{
    m_elements.push_back(pElement);
}

void CTupletChunkData::RemoveElement(CDurationChunk* pElement)
{
    m_elements.erase(std::remove(m_elements.begin(), m_elements.end(), pElement), m_elements.end());
}

// The normal count comes first here, unlike in SetRatio. 3 in the time of 2 gives "3"; 5 in the
// time of 3 is no standard ratio and gives "5:3".
std::string CTupletChunkData::GetDefaultText(int nNormal, int nActual)
{
    if (FindStandardRatio(nActual, nNormal) != nullptr)
        return std::to_string(nActual);
    return std::to_string(nActual) + ":" + std::to_string(nNormal);
}

int CTupletChunkData::GetToolIdOfRatio(int nActual, int nNormal)
{
    const StandardRatio* pRatio = FindStandardRatio(nActual, nNormal);
    return pRatio != nullptr ? pRatio->nToolId : TOOL_CUSTOM_RHYTHMIC_GROUP;
}

// 5 becomes 5 in the time of 4, and 8 becomes 8 in the time of 12. The text is the bare number
// even for 8, where GetDefaultText would give "8:12". Numbers outside 2 to 10 leave the tuplet
// unchanged, and no undo is recorded.
void CTupletChunkData::SetRecognisedNumber(int nNumber)
{
    constexpr int LARGEST_STANDARD = 7;
    constexpr int LARGEST_RECOGNISED = 10;
    if (nNumber < 2 || nNumber > LARGEST_RECOGNISED)
        return;
    int nNormal = RECOGNISED_LARGE_NORMAL;
    if (nNumber <= LARGEST_STANDARD) {
        const auto it = std::find_if(STANDARD_RATIOS.begin(), STANDARD_RATIOS.end(),
                                     [nNumber](const StandardRatio& ratio) { return ratio.nActual == nNumber; });
        nNormal = it->nNormal;
    }
    SetRatio(nNumber, nNormal, std::to_string(nNumber));
}

BOOL CTupletChunkData::IsBelow() const
{
    // The sum avoids halving. Both ends on the middle line give 0x11000800, which is under the
    // limit, so such a bracket counts as below. The 64-bit sum cannot overflow.
    return static_cast<LONGLONG>(m_nLeft) + m_nRight < BELOW_LIMIT_SUM;
}

// Keeps the side the bracket is on and gives both ends one height, so the result is level. Larger
// values are higher.
void CTupletChunkData::PlaceOutsideElements(COperationManager* pRecorder)
{
    if (m_elements.empty())
        return;
    int nHeight;
    if (IsBelow()) {
        int nBottom = m_elements.front()->GetBottomEnd();
        for (const CDurationChunk* pElement : m_elements)
            nBottom = std::min(nBottom, pElement->GetBottomEnd());
        // The lower of the two wins. A lowest end at 0x8800000 would give 0x87FFD00, so the limit
        // 0x87FFA00 is used; an end at 0x87FFB00 gives 0x87FF800, which stands.
        nHeight = std::min(nBottom - OUTSIDE_DISTANCE, LOWEST_AUTOMATIC);
    } else {
        int nTop = m_elements.front()->GetTopEnd();
        for (const CDurationChunk* pElement : m_elements)
            nTop = std::max(nTop, pElement->GetTopEnd());
        // A highest end of 0 leaves both heights as they are.
        if (nTop == 0)
            return;
        nHeight = std::max(nTop + OUTSIDE_DISTANCE, HIGHEST_AUTOMATIC);
    }
    ChangeParam(pRecorder, END_LEFT, nHeight);
    ChangeParam(pRecorder, END_RIGHT, nHeight);
}

void CTupletChunkData::MoveMarker(CLongChunkEnd* pMarker, int nPosition)
{
    if (pMarker != nullptr)
        static_cast<CMeasureChunk*>(pMarker)->MoveTo(nullptr, nPosition);
    // The elements follow the marker at once. Callers must therefore test for an empty list and
    // fetch the first and last element again after a move.
    CollectElements();
}

// Works in stages: choose the voice, widen to a nearly covered beam, settle a foreign beam at the
// end and then at the beginning, and place the bracket. A later stage starts from the elements the
// earlier one left. Nothing is recorded for undo.
void CTupletChunkData::FitToBeams()
{
    if (m_elements.empty())
        return;
    // The voice of the element nearest the bracket's side.
    const BOOL bBelow = IsBelow();
    const CDurationChunk* pOuter = m_elements.front();
    for (const CDurationChunk* pElement : m_elements) {
        // The comparison is strict, so among equally far elements the earliest decides the voice.
        if (bBelow ? pElement->GetBottomEnd() < pOuter->GetBottomEnd() : pElement->GetTopEnd() > pOuter->GetTopEnd())
            pOuter = pElement;
    }
    m_nVoice = pOuter->GetVoice();
    CollectElements();
    if (m_elements.empty())
        return;
    // Markers are put one unit before or after an event's position, which decides whether that
    // event lies inside the span.
    const auto eventPosition = [](const CDurationChunk* pChunk) { return pChunk->GetVerticalEventPosition(); };
    const CDurationChunk* pFirst = m_elements.front();
    const CDurationChunk* pLast = m_elements.back();
    const CBeamChunkData* pBeam = pFirst->GetBeam();
    // Three elements under a "3" are already complete and must not be widened to a longer beam.
    const BOOL bTriplet = m_elements.size() == 3 && m_text == "3";
    if (!bTriplet && pBeam != nullptr && pLast->GetBeam() == pBeam) {
        const int nCount = static_cast<int>(pBeam->GetStems().size());
        const int nFirst = IndexInBeam(pBeam, pFirst);
        const int nLast = IndexInBeam(pBeam, pLast);
        // At most one stem may be left out on either side. In a beam of five, elements at indexes
        // 1 to 3 grow to all five; a first element at index 2 leaves the markers alone.
        if (nLast >= nCount - 2 && nFirst <= 1) {
            MoveMarker(GetBeginMarker(), eventPosition(pBeam->GetFirstStem()) - 1);
            MoveMarker(GetEndMarker(), eventPosition(pBeam->GetLastStem()) + 1);
        }
    }
    // The last element opens another beam group.
    if (!m_elements.empty()) {
        pFirst = m_elements.front();
        pLast = m_elements.back();
        const CBeamChunkData* pLastBeam = pLast->GetBeam();
        if (pLastBeam != nullptr && pLastBeam != pFirst->GetBeam() && pLastBeam->GetFirstStem() == pLast) {
            if (pLastBeam->GetStems().size() == 2) {
                // A quarter and the first of two beamed eighths take in the second eighth, making
                // three elements. With three or more elements the marker stays.
                if (m_elements.size() < 3)
                    MoveMarker(GetEndMarker(), eventPosition(pLastBeam->GetLastStem()) + 1);
            } else {
                // Moving before the beam's first stem drops that element. The second move then
                // brings the marker up to the last element that remains, if there is one.
                MoveMarker(GetEndMarker(), eventPosition(pLastBeam->GetFirstStem()) - 1);
                if (!m_elements.empty())
                    MoveMarker(GetEndMarker(), eventPosition(m_elements.back()) + 1);
            }
        }
    }
    // The first element closes another beam group.
    if (!m_elements.empty()) {
        pFirst = m_elements.front();
        pLast = m_elements.back();
        const CBeamChunkData* pFirstBeam = pFirst->GetBeam();
        // The mirror image of the case above: a pair is completed at its first stem, and from
        // another beam the closing stem is dropped before the marker is set just ahead of the new
        // first element.
        if (pFirstBeam != nullptr && pFirstBeam != pLast->GetBeam() && pFirstBeam->GetLastStem() == pFirst) {
            if (pFirstBeam->GetStems().size() == 2) {
                if (m_elements.size() < 3)
                    MoveMarker(GetBeginMarker(), eventPosition(pFirstBeam->GetFirstStem()) - 1);
            } else {
                MoveMarker(GetBeginMarker(), eventPosition(pFirstBeam->GetLastStem()) + 1);
                if (!m_elements.empty())
                    MoveMarker(GetBeginMarker(), eventPosition(m_elements.front()) - 1);
            }
        }
    }
    CollectElements();
    PlaceOutsideElements(nullptr);
}

// Finds the written note that is the tuplet's unit: the total length without this ratio, divided
// by the actual count. With 480 divisions to a quarter, three triplet eighths of 160 become 240
// each, and 720 / 3 = 240 is an eighth. The outputs are written only when TRUE is returned.
BOOL CTupletChunkData::GetNormalNoteType(int nDivisions, int& nNoteValue, int& nDots) const
{
    if (m_elements.empty() || m_nActual <= 0)
        return FALSE;
    const int c1 = m_elements.front()->GetTimePosition();
    const int c2 = m_elements.back()->GetTimePosition();
    int nSum = 0;
    for (const CDurationChunk* pElement : m_elements) {
        int e = pElement->GetLengthInDivisions(nDivisions);
        for (int i = 0; i < pElement->GetTupletCount(); ++i) {
            const CTupletChunkData* pTuplet = pElement->GetTuplet(i);
            if (pTuplet->m_elements.empty() || pTuplet->m_nNormal == 0 || pTuplet->m_nActual == 0)
                continue;
            const int f1 = pTuplet->m_elements.front()->GetTimePosition();
            // A tuplet nested inside, for example one that starts with this one but ends earlier,
            // fails the test. Its ratio stays in the length, as its elements really take that
            // reduced share of this tuplet's time.
            const int f2 = pTuplet->m_elements.back()->GetTimePosition();
            // This tuplet or one enclosing it: its ratio is undone.
            if (f1 < c1 || (f2 >= c2 && (f1 <= c1 || f2 > c2)))
                e = e / pTuplet->m_nNormal * pTuplet->m_nActual;
        }
        nSum += e;
    }
    // The total does not divide into whole units, so no note value can stand for one.
    if (nSum % m_nActual != 0)
        return FALSE;
    constexpr int MAX_SHIFT = 8;
    constexpr int UNIT_SCALE = 128;
    // Both sides are scaled by 128 so that the shortest candidate, a 128th of four times
    // nDivisions, needs no fraction.
    const LONGLONG u = static_cast<LONGLONG>(nSum / m_nActual) * UNIT_SCALE;
    const LONGLONG w = static_cast<LONGLONG>(nDivisions) * 4;
    for (int i = 0; i <= MAX_SHIFT; ++i) {
        const LONGLONG m = w << i;
        const LONGLONG m1 = m + m / 2;
        const LONGLONG m2 = m1 + m / 4;
        // The candidates are plain, dotted (1.5) and double dotted (1.75), doubling with i; the
        // first that is not shorter than the unit wins. For 240 with 480 divisions, u is 30720 and
        // 1920 << 4 matches it without dots; for 360, u is 46080 and the same i matches with one
        // dot.
        if (m >= u || m1 >= u || m2 >= u) {
            nNoteValue = CDurationChunk::MAX_NOTE_VALUE - i;
            nDots = m >= u ? 0 : m1 >= u ? 1 : 2;
            return TRUE;
        }
    }
    return FALSE;
}

std::string CTupletChunkData::GetRhythmSignature() const
{
    std::string signature;
    // Two characters per element in list order, without positions, so tuplets with the same rhythm
    // give equal strings.
    for (const CDurationChunk* pElement : m_elements)
        signature += RhythmCode(*pElement);
    return signature;
}

std::string RhythmCode(const CDurationChunk& chunk)
{
    // Note value 4 without dots gives "D0" for a note and "d0" for a rest. Note values must stay
    // below 32, or the codes of notes would run into those of rests.
    constexpr char VALUE_BASE = 64;
    constexpr char REST_OFFSET = 32;
    const char cRest = IsA<CRestChunk>(&chunk) ? REST_OFFSET : 0;
    return {static_cast<char>(VALUE_BASE + cRest + chunk.GetNoteValue()), static_cast<char>('0' + chunk.GetDots())};
}

CTupletChunkData* CreateTuplet(COperationManager* pRecorder, CMeasure* pStart, int nStart, CMeasure* pEnd, int nEnd)
{
    // Null when the creation yields no tuplet.
    return TagCast<CTupletChunkData>(
        CreateSpannerWithMarkers(pRecorder, CTupletChunkData::TAG, pStart, nStart, pEnd, nEnd));
}

std::vector<TupletCounts> GetTupletDetectionRatios()
{
    // Pairs of normal and actual count, the order RecordStandardData and ScaleByTupletRatio take.
    // The duplet is not among them.
    return {{2, 3}, {3, 4}, {4, 5}, {4, 6}, {4, 7}};
}

int ScaleByTupletRatio(const TupletCounts& counts, int nValue)
{
    // Turns a sounding length into the written one: {2, 3} makes 160 into 240. Multiplying before
    // dividing keeps the precision; a normal count of 0 returns the value unchanged.
    return counts.first != 0 ? nValue * counts.second / counts.first : nValue;
}

// Views.

CTupletChunk::CTupletChunk(int nId, CTupletChunkData* pTuplet) : CWholeSpannerView(nId, TAG, pTuplet) {}

BOOL CTupletChunk::IsLevel() const
{
    const int nStyle = GetStyle();
    // Without document properties the style is -1, which counts as not level.
    return nStyle == CPaintContext::TUPLET_FLAT || nStyle == CPaintContext::TUPLET_NONE;
}

int CTupletChunk::GetStyle() const
{
    const IPropertiesOwner* pProperties = GetDocumentProperties();
    return pProperties != nullptr ? pProperties->GetVisibleIntOr(PROPERTY_TUPLET_STYLE, -1) : -1;
}

int CTupletChunk::GetEndHeight() const
{
    const CTupletChunkData* pTuplet = GetData();
    // In a level style the stored right height is ignored, not overwritten, so it shows again when
    // the style changes.
    return IsLevel() ? pTuplet->GetLeftPosition() : pTuplet->GetRightPosition();
}

void CTupletChunk::MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder)
{
    CTupletChunkData* pTuplet = GetData();
    if (pTuplet == nullptr)
        return;
    const int nNumber = hotSpot.GetSubKind();
    const BOOL bLevel = IsLevel();
    // The sub-kind is a set of bits. In a level style dragging either end sets both heights, since
    // the drawn line follows the left one alone.
    if ((nNumber & HOT_SPOT_LEFT) != 0 || bLevel)
        pTuplet->ChangeParam(pRecorder, CTupletChunkData::END_LEFT, nValue);
    if ((nNumber & HOT_SPOT_RIGHT) != 0 || bLevel)
        pTuplet->ChangeParam(pRecorder, CTupletChunkData::END_RIGHT, nValue);
    CLongChunk::MoveToX(hotSpot, x, nValue, pRecorder);
}

void CTupletChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    const CTupletChunkData* pTuplet = GetData();
    if (pCell == nullptr || pTuplet == nullptr)
        return;
    const int nSpacing = GetMeasure() != nullptr ? GetMeasure()->GetSpacingUnit() : 0;
    if (IsFirstView())
        AddEndHotSpot(pool, rowSlots, pCell->GetX() + GetBeginX(), pTuplet->GetLeftPosition(), HOT_SPOT_LEFT,
                      pTuplet->GetBeginOverhang(nSpacing));
    // Placed at the height that is drawn, which in a level style is the left one. A tuplet within
    // one measure has a single view and gets both spots.
    if (IsLastView())
        AddEndHotSpot(pool, rowSlots, pCell->GetX() + GetEndX(), GetEndHeight(), HOT_SPOT_RIGHT,
                      pTuplet->GetEndOverhang(nSpacing));
}

void CTupletChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    const CTupletChunkData* pTuplet = GetData();
    if (pItem == nullptr || pTuplet == nullptr)
        return;
    const BOOL bTablature = pTuplet->GetStaff() != nullptr && pTuplet->GetStaff()->IsTablature();
    // Leaves before anything is pushed, so the pushes and pops below stay paired.
    if (bTablature && !context.GetTablatureRhythmFlags(nFlags))
        return;
    const IPropertiesOwner* pProperties = GetDocumentProperties();
    const BOOL bInside = pProperties != nullptr && pProperties->GetVisibleBoolOr(PROPERTY_TUPLET_INSIDE, false);
    const int s = context.GetItemLineSpacing(*pItem);
    // The item stands at the view's begin x; the bracket is drawn in the
    // measure's coordinates, where the whole bracket starts before this view.
    context.PushXOrigin();
    context.SetXOrigin(context.GetXOrigin() + pItem->GetValue() - GetBeginX());
    context.PushColor(nFlags | (IsSelected() ? CPaintContext::COLOR_SELECTED : 0), GetVoice(), 0);
    // The ends of the whole bracket are passed beside those of this view, so that a slanted
    // bracket over several measures keeps one slope from view to view.
    context.DrawTuplet(GetBeginX() - GetDistanceFromStart(s), pTuplet->GetLeftPosition(), GetBeginX(), GetEndX(),
                       GetEndX() + GetDistanceToEnd(s), GetEndHeight(), pTuplet->GetText().c_str(), GetStyle(),
                       bTablature, bInside);
    context.PopColors(1);
    context.PopXOrigin();
}

BOOL CTupletChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & 1) != 0)
        return TRUE;
    // TOOL_SEPTUPLET is tested by itself, in addition to the range.
    const BOOL bTupletTool = nToolId == 0 || (nToolId >= TOOL_DUPLET && nToolId <= TOOL_CUSTOM_RHYTHMIC_GROUP)
                             || nToolId == TOOL_SEPTUPLET;
    if ((dwToolFlags & 0x40) != 0 && bTupletTool)
        return TRUE;
    return AcceptsCommonTool(dwToolFlags, nToolId);
}

int CTupletChunk::GetToolId() const
{
    const CTupletChunkData* pTuplet = GetData();
    return pTuplet != nullptr ? CTupletChunkData::GetToolIdOfRatio(pTuplet->GetActual(), pTuplet->GetNormal()) : 0;
}

void CTupletChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int, std::vector<int>& rowItems)
{
    const CTupletChunkData* pTuplet = GetData();
    if (pTuplet == nullptr)
        return;
    const int nSpacing = GetMeasure() != nullptr ? GetMeasure()->GetSpacingUnit() : 0;
    // Only the last view reaches past its end. Without a measure the spacing and so the overhang
    // are 0.
    const int nOverhang = IsLastView() ? pTuplet->GetEndOverhang(nSpacing) : 0;
    const int nLeft = pTuplet->GetLeftPosition();
    const int nEnd = GetEndHeight();
    // The box spans both ends of the bracket whichever is higher. The last argument is the view's
    // begin x in the row, from which Draw works back to the measure's origin.
    rowItems.push_back(pool.NewItem(this, nXOffset + GetBeginX(), nXOffset + GetEndX() + nOverhang,
                                    std::min(nLeft, nEnd) - TUPLET_HIT_MARGIN, std::max(nLeft, nEnd) + TUPLET_HIT_MARGIN,
                                    nXOffset + GetBeginX()));
}

} // namespace tv
