/*
 * Implements a staff as a list of measure slots indexed by system, together with its spanners,
 * voice settings, drum map, names and attached ossia staves. Slots are plain pointers and may be
 * empty while the staff is being built, so loops over them test for null. Neighbouring staves, the
 * part, the score and new object ids are reached through the owning system manager, and an
 * unattached staff answers those questions with null, -1 or 0. The searches for chunks, events and
 * voice entries share one walk over the slots, which resumes inside the starting measure and then
 * takes the further measures whole. Edits take an operation recorder; several of them also work
 * with a null one, then changing the staff directly.
 */
#include "Score/Staff.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "MIDI/MidiEvent.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/ClefChunk.h"
#include "Score/DurationChunk.h"
#include "Score/EntryRecorder.h"
#include "Score/LongChunk.h"
#include "Score/LyricCorrection.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/NoteChunk.h"
#include "Score/OssiaChunk.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/MeasureOperations.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <utility>

namespace tv {

namespace {

// A NUL-padded text field of a template, which may fill its field whole.
CString FieldString(const char* lpszField, size_t nSize)
{
    // strnlen stops at the NUL or at the end of the field, so a text that fills its field without
    // a terminator is not read past its end.
    return CString(lpszField, static_cast<int>(strnlen(lpszField, nSize)));
}

// The kind of the clef that starts the staff's first measure; 0 without one.
int FirstClefKind(const CStaff& staff)
{
    const CMeasure* pFirst = staff.GetMeasure(0);
    const CClefChunk* pClef = pFirst != nullptr ? pFirst->GetStartClef() : nullptr;
    return pClef != nullptr ? pClef->GetKind() : 0;
}

} // namespace

CStaff::CStaff(int nId) : CScoreObject(TAG, nId)
{
    InitDefaultPercussionMap(m_percussionMap);
}

CStaff::~CStaff()
{
    for (int nVoice = 0; nVoice < VOICE_COUNT; ++nVoice)
        SetVoiceInstrument(nullptr, nVoice);
    // The spanners go while the measures still point to this staff, because a spanner such as a
    // slur detaches itself from its stems when it is destroyed.
    m_spanners.clear();
    // The slots do not own their measures: here they only lose the back pointer, which would
    // otherwise point to a destroyed staff.
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetStaff(nullptr);
    }
}

void CStaff::Attach(CSystemManager* pOwner, int nIndex, int nSystemCount)
{
    m_pOwner = pOwner;
    m_nIndex = nIndex;
    // Slots that already exist below the count keep their measures, surplus ones are cut off and
    // new ones start empty. A negative count is taken as 0.
    m_measures.resize(static_cast<size_t>(std::max(nSystemCount, 0)), nullptr);
}

CPart* CStaff::GetPart() const
{
    return m_pOwner != nullptr ? m_pOwner->GetPart() : nullptr;
}

// Gives -1 for an ossia, for an unattached staff and for one its owner does not list among the
// regular staves, so callers need to test for one value only.
int CStaff::GetRegularIndex() const
{
    if (IsOssia() || m_pOwner == nullptr)
        return -1;
    const int nIndex = m_pOwner->IndexOfRegularStaff(this);
    return nIndex != CSystemManager::NOT_FOUND ? nIndex : -1;
}

CStaff* CStaff::GetStaffBelow() const
{
    // The neighbour is found by index, so m_nIndex has to match the staff's place in the owner's
    // list. The ossia counts and the brace test walk by these two getters and stop at the first
    // null.
    return m_pOwner != nullptr ? m_pOwner->GetStaff(m_nIndex + 1) : nullptr;
}

CStaff* CStaff::GetStaffAbove() const
{
    return m_pOwner != nullptr ? m_pOwner->GetStaff(m_nIndex - 1) : nullptr;
}

// Walks from this staff towards pOther and fails when the group ends on the way. With staves 0
// (first), 1 and 2 (last) all flagged as group, staff 0 asked about 2 passes over 1 and gives
// TRUE; asked about 3 it meets the last flag of 2 and gives FALSE.
BOOL CStaff::IsSameBraceGroup(const CStaff* pOther) const
{
    if ((m_nFlags & (flagBraceGroup | flagBraceFirst | flagBraceLast)) == 0 || pOther == nullptr)
        return FALSE;
    // Compared with itself a staff needs the group flag proper; a first or last flag alone is not
    // enough.
    if (pOther == this)
        return (m_nFlags & flagBraceGroup) != 0;
    if (pOther->m_nIndex > m_nIndex) {
        // A staff that closes its group has no partner below it. The upward branch makes the same
        // test with the first flag.
        if ((m_nFlags & flagBraceLast) != 0)
            return FALSE;
        for (const CStaff* pStaff = GetStaffBelow(); pStaff != nullptr && pStaff != pOther;
             pStaff = pStaff->GetStaffBelow()) {
            // Only the staves strictly between the two are tested here, since reaching pOther ends
            // the loop.
            if ((pStaff->m_nFlags & flagBraceLast) != 0 || (pStaff->m_nFlags & flagBraceGroup) == 0)
                return FALSE;
        }
        return TRUE;
    }
    if ((m_nFlags & flagBraceFirst) != 0)
        return FALSE;
    for (const CStaff* pStaff = GetStaffAbove(); pStaff != nullptr && pStaff != pOther;
         pStaff = pStaff->GetStaffAbove()) {
        if ((pStaff->m_nFlags & flagBraceFirst) != 0 || (pStaff->m_nFlags & flagBraceGroup) == 0)
            return FALSE;
    }
    return TRUE;
}

BOOL CStaff::IsPercussion() const
{
    // Only the clef that starts the first measure decides, so a clef change later in the staff
    // does not alter the answer. The same holds for tablature.
    return FirstClefKind(*this) == CClefChunk::kindPercussion;
}

BOOL CStaff::IsTablature() const
{
    return FirstClefKind(*this) == CClefChunk::kindTablature;
}

int CStaff::CountOssiaAbove() const
{
    // An ossia has no ossias of its own. The -1 makes the getters below refuse any index and
    // GetOrCreateOssia give up, while 0 still allows a first one to be created.
    if (IsOssia())
        return -1;
    int nCount = 0;
    // Ossias above stand directly over their staff without a gap, so the first staff of another
    // kind ends the count.
    for (const CStaff* pStaff = GetStaffAbove(); pStaff != nullptr && pStaff->m_nKind == kindOssiaAbove;
         pStaff = pStaff->GetStaffAbove())
        ++nCount;
    return nCount;
}

int CStaff::CountOssiaBelow() const
{
    if (IsOssia())
        return -1;
    int nCount = 0;
    for (const CStaff* pStaff = GetStaffBelow(); pStaff != nullptr && pStaff->m_nKind == kindOssiaBelow;
         pStaff = pStaff->GetStaffBelow())
        ++nCount;
    return nCount;
}

CStaff* CStaff::GetOssiaAbove(int i) const
{
    const int nCount = CountOssiaAbove();
    if (i < 0 || i >= nCount)
        return nullptr;
    // Index 0 is the topmost: for a staff at 5 with two ossias above, 0 gives staff 3 and 1 gives
    // staff 4. The owner needs no test, as a count above 0 could only be reached through it.
    return m_pOwner->GetStaff(m_nIndex - nCount + i);
}

CStaff* CStaff::GetOssiaBelow(int i) const
{
    if (i < 0 || i >= CountOssiaBelow())
        return nullptr;
    // Below, index 0 is the nearest: for a staff at 5 it gives staff 6.
    return m_pOwner->GetStaff(m_nIndex + 1 + i);
}

CStaff* CStaff::GetOrCreateOssiaAbove(COperationManager* pRecorder, int i, const CStaff* pSource)
{
    return GetOrCreateOssia(pRecorder, i, pSource, Direction::Previous);
}

CStaff* CStaff::GetOrCreateOssiaBelow(COperationManager* pRecorder, int i, const CStaff* pSource)
{
    return GetOrCreateOssia(pRecorder, i, pSource, Direction::Next);
}

CStaff* CStaff::GetOrCreateOssia(COperationManager* pRecorder, int i, const CStaff* pSource, Direction side)
{
    const BOOL bAbove = side == Direction::Previous;
    const int nCount = bAbove ? CountOssiaAbove() : CountOssiaBelow();
    // An index equal to the count asks for a new ossia next to the existing ones. A larger one
    // would leave a gap and is refused, as is any request made to an ossia.
    if (m_pOwner == nullptr || nCount < 0 || i < 0 || i > nCount)
        return nullptr;
    if (i < nCount)
        return bAbove ? GetOssiaAbove(i) : GetOssiaBelow(i);
    // Both places keep the numbering of the getters. With two ossias above a staff at 5, the new
    // one goes in at 5 and pushes the staff to 6, where index 2 finds it at 6 - 3 + 2 = 5. With
    // two below, at 6 and 7, it goes in at 8.
    CStaff* pOssia = m_pOwner->InsertStaff(pRecorder, bAbove ? kindOssiaAbove : kindOssiaBelow,
                                           bAbove ? GetIndex() : GetIndex() + nCount + 1);
    if (pOssia == nullptr)
        return nullptr;
    // The new staff takes its three layout lengths from the source's first measure; without a
    // source, or when that slot is empty, it keeps the ones it was created with.
    const CMeasure* pModel = pSource != nullptr ? pSource->GetMeasure(0) : nullptr;
    if (pModel != nullptr)
        pOssia->SetMeasureParams(pRecorder, pModel->GetParam(CMeasure::paramLayoutLength0),
                                 pModel->GetParam(CMeasure::paramLayoutLength1),
                                 pModel->GetParam(CMeasure::paramLayoutLength2));
    return pOssia;
}

// Sets the index directly, without a history; an index outside the score's template set, or a
// staff not yet in a score, leaves the old one in place. SetTemplate is the way that can be
// undone.
void CStaff::SetTemplateIndex(int nIndex)
{
    const CPart* pPart = GetPart();
    const CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    if (pScore == nullptr || nIndex < 0 || nIndex >= pScore->GetInstrumentTemplates().count)
        return;
    m_nTemplateIndex = nIndex;
}

const CInstrumentTemplate* CStaff::GetTemplateEntry() const
{
    const CPart* pPart = GetPart();
    const CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    if (pScore == nullptr)
        return nullptr;
    const CInstrumentTemplateSet& templates = pScore->GetInstrumentTemplates();
    // The index is tested again on reading, against both the set's count and the table size, so
    // one that no longer fits gives null instead of an entry past the end.
    if (m_nTemplateIndex < 0 || m_nTemplateIndex >= std::min<int>(templates.count, MAX_INSTRUMENT_TEMPLATES))
        return nullptr;
    return &templates.templates[m_nTemplateIndex];
}

CString CStaff::GetName() const
{
    // The fixed ossia labels come first, even when the staff has a name of its own.
    if (m_nKind == kindOssiaAbove)
        return LoadStringResource(IDS_OSSIA_TOP);
    if (m_nKind != kindNormal)
        return LoadStringResource(IDS_OSSIA_BOTTOM);
    // An empty own name means that the staff follows its template. SetNameAndAbbreviation relies
    // on this when it stores an empty text.
    if (!m_strName.IsEmpty())
        return m_strName;
    const CInstrumentTemplate* pTemplate = GetTemplateEntry();
    return pTemplate != nullptr ? FieldString(pTemplate->name, INSTRUMENT_NAME_SIZE) : CString();
}

CString CStaff::GetAbbreviation() const
{
    if (m_nKind != kindNormal)
        return CString();
    if (!m_strAbbreviation.IsEmpty())
        return m_strAbbreviation;
    const CInstrumentTemplate* pTemplate = GetTemplateEntry();
    return pTemplate != nullptr ? FieldString(pTemplate->abbreviation, INSTRUMENT_ABBREVIATION_SIZE) : CString();
}

void CStaff::SetNameAndAbbreviation(COperationManager* pRecorder, const CString& strName,
                                    const CString& strAbbreviation)
{
    tagStaffNameAbbr texts{strName, strAbbreviation};
    // A text equal to the template's is stored as empty. With a template named Flute, entering
    // Flute stores nothing, so that after a change to an Oboe template the staff shows Oboe; a
    // name such as Flute 1 would stay.
    if (const CInstrumentTemplate* pTemplate = GetTemplateEntry()) {
        if (texts.strName == FieldString(pTemplate->name, INSTRUMENT_NAME_SIZE))
            texts.strName.Empty();
        if (texts.strAbbreviation == FieldString(pTemplate->abbreviation, INSTRUMENT_ABBREVIATION_SIZE))
            texts.strAbbreviation.Empty();
    }
    COpStaffNameAbbr::Change(pRecorder, this, texts);
    // This has to follow the change, because the event takes its text from GetName, which reads
    // the stored values.
    SyncTrackNameEvent(pRecorder);
}

void CStaff::SetTemplate(COperationManager* pRecorder, int nIndex)
{
    COpStaffTemplate::Change(pRecorder, this, nIndex);
    // A staff without a name of its own has just changed its displayed name with the template, so
    // the event has to follow.
    SyncTrackNameEvent(pRecorder);
}

// Brings the track name event in line with GetName and returns it. The first such event in slot
// order is the one used, whichever measure it is in; an ossia keeps none.
CMetaEvChunk* CStaff::SyncTrackNameEvent(COperationManager* pRecorder)
{
    CMetaEvChunk* pEvent = nullptr;
    for (const CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        const auto& chunks = pMeasure->GetChunks();
        const auto it = std::find_if(chunks.begin(), chunks.end(), [](const auto& pChunk) {
            const auto* pMeta = TagCast<CMetaEvChunk>(pChunk.get());
            return pMeta != nullptr && pMeta->GetCreateParam() == CMetaEvChunk::TYPE_TRACK_NAME;
        });
        if (it != chunks.end()) {
            // The cast rests on the search above, which matched only a CMetaEvChunk.
            pEvent = static_cast<CMetaEvChunk*>(it->get());
            break;
        }
    }
    if (IsOssia()) {
        if (pEvent != nullptr) {
            if (pRecorder != nullptr)
                pEvent->Delete(pRecorder);
            else
                DeleteMeasureChunkDirectly(pEvent);
        }
        return nullptr;
    }
    const CString strName = GetName();
    if (pEvent != nullptr) {
        // An unchanged text is left alone, so that no needless change reaches the history.
        if (pEvent->GetText() != strName)
            pEvent->SetText(pRecorder, strName);
        return pEvent;
    }
    CMeasure* pFirst = GetMeasure(0);
    CObjectIdCounter* pCounter = GetObjectIdCounter();
    // A new event needs a first measure to hold it and an id, which comes from the recorder or,
    // without one, from the owner's counter. When either is lacking there is no event and the
    // result is null.
    if (pFirst == nullptr || (pRecorder == nullptr && pCounter == nullptr))
        return nullptr;
    const int nId = pRecorder != nullptr ? pRecorder->NextObjectId() : pCounter->Next();
    return CMetaEvChunk::CreateText(pRecorder, pFirst, nId, CMetaEvChunk::TYPE_TRACK_NAME, 0, strName);
}

void CStaff::ShowAllMeasures(COperationManager* pRecorder)
{
    for (CMeasure* pMeasure : m_measures) {
        // Only hidden measures are touched, so measures that were shown already add nothing to the
        // history.
        if (pMeasure != nullptr && !pMeasure->IsShown())
            pMeasure->SetShown(pRecorder, TRUE);
    }
}

void CStaff::HideAllMeasures(COperationManager* pRecorder)
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->IsShown())
            pMeasure->SetShown(pRecorder, FALSE);
    }
}

void CStaff::SetBracketing(COperationManager* pRecorder, int nFlags)
{
    COpStaffBracketing::Change(pRecorder, this, nFlags);
}

void CStaff::SetDrumSet(COperationManager* pRecorder, const PercussionMap& map)
{
    COpStaffDrumSet::ChangeInStep(pRecorder, IDS_CHANGE_DRUM_SET, this, map);
}

void CStaff::SetVoicesPan(COperationManager* pRecorder, int nPan)
{
    CMeasure* pFirst = GetMeasure(0);
    CObjectIdCounter* pCounter = GetObjectIdCounter();
    if (pFirst == nullptr || (pRecorder == nullptr && pCounter == nullptr))
        return;
    // The pan fills the upper seven of fourteen bits: 64 becomes 8192 and 127 becomes 16256. The
    // mask drops higher bits, so 200 counts as 72.
    const int nValue = (nPan & 0x7F) << 7;
    // The outer operation encloses those of the single voices. Each begin here needs its end
    // below, on the same condition.
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_CHANGE_CONTROLLER_VALUE);
    for (int nVoice = 0; nVoice < CSystemManager::VOICES; ++nVoice) {
        if (pRecorder != nullptr)
            pRecorder->BeginOperation(IDS_CHANGE_CONTROLLER_VALUE);
        const int nId = pRecorder != nullptr ? pRecorder->NextObjectId() : pCounter->Next();
        CControlEvChunk::Create(pRecorder, pFirst, nId, 0, nVoice, CMidiEvent::CONTROLLER_PAN, nValue);
        if (pRecorder != nullptr)
            pRecorder->EndOperation();
    }
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

CMeasure* CStaff::GetMeasure(int nSystemIndex) const
{
    // Walks and neighbour lookups step past either edge on purpose and rely on the null given
    // here.
    if (nSystemIndex < 0 || nSystemIndex >= GetMeasureCount())
        return nullptr;
    return m_measures[static_cast<size_t>(nSystemIndex)];
}

void CStaff::SetMeasureAt(int nSystemIndex, CMeasure* pMeasure)
{
    if (nSystemIndex < 0)
        return;
    // A slot beyond the end extends the list; the slots in between stay empty.
    if (nSystemIndex >= GetMeasureCount())
        m_measures.resize(static_cast<size_t>(nSystemIndex) + 1, nullptr);
    m_measures[static_cast<size_t>(nSystemIndex)] = pMeasure;
    if (pMeasure != nullptr)
        pMeasure->SetStaff(this);
}

void CStaff::InsertMeasureAt(int nSystemIndex, CMeasure* pMeasure)
{
    if (pMeasure != nullptr)
        pMeasure->SetStaff(this);
    // An index outside the list goes to its nearer end: with four slots, 9 appends and -2 inserts
    // at the front. A null measure inserts an empty slot, which still moves the later ones up.
    const int nAt = std::clamp(nSystemIndex, 0, GetMeasureCount());
    m_measures.insert(m_measures.begin() + nAt, pMeasure);
}

CMeasure* CStaff::RemoveMeasureAt(int nSystemIndex, BOOL bKeepSlot)
{
    if (nSystemIndex < 0 || nSystemIndex >= GetMeasureCount())
        return nullptr;
    // The measure is handed back, not deleted, and its staff pointer is left as it was.
    CMeasure* pMeasure = std::exchange(m_measures[static_cast<size_t>(nSystemIndex)], nullptr);
    // A kept slot leaves the later measures at the index of their system; erasing it moves each of
    // them down by one.
    if (!bKeepSlot)
        m_measures.erase(m_measures.begin() + nSystemIndex);
    return pMeasure;
}

int CStaff::IndexOfMeasure(const CMeasure* pMeasure) const
{
    if (pMeasure == nullptr)
        return -1;
    // The system's index is a shortcut and counts only when that slot really holds the measure.
    // While slots and systems are out of step the search below finds it instead.
    if (const CSystem* pSystem = pMeasure->GetSystem(); pSystem != nullptr && GetMeasure(pSystem->GetIndex()) == pMeasure)
        return pSystem->GetIndex();
    const auto it = std::find(m_measures.begin(), m_measures.end(), pMeasure);
    return it != m_measures.end() ? static_cast<int>(it - m_measures.begin()) : -1;
}

CMeasure* CStaff::GetNextMeasure(const CMeasure* pMeasure) const
{
    return GetNeighbourMeasure(pMeasure, Direction::Next);
}

CMeasure* CStaff::GetPreviousMeasure(const CMeasure* pMeasure) const
{
    return GetNeighbourMeasure(pMeasure, Direction::Previous);
}

std::vector<CMeasure*> CStaff::MeasuresInRange(int nFirst, int nLast) const
{
    const int nBegin = std::max(nFirst, 0);
    // nLast is included and both ends are clipped. With five measures, 3 to 9 gives nBegin 3 and
    // nEnd 5, hence measures 3 and 4. Empty slots in the range come back as null.
    const int nEnd = std::min(nLast, GetMeasureCount() - 1) + 1;
    if (nBegin >= nEnd)
        return {};
    return {m_measures.begin() + nBegin, m_measures.begin() + nEnd};
}

CMeasure* CStaff::GetNeighbourMeasure(const CMeasure* pMeasure, Direction direction) const
{
    // Without a measure the answer is the first one, in both directions.
    if (pMeasure == nullptr)
        return GetMeasure(0);
    const int nSlot = IndexOfMeasure(pMeasure);
    return nSlot >= 0 ? GetMeasure(nSlot + StepOf(direction)) : nullptr;
}

BOOL CStaff::HasDisplayedMeasure() const
{
    return std::any_of(m_measures.begin(), m_measures.end(),
                       [](const CMeasure* p) { return p != nullptr && p->IsDisplayed(); });
}

BOOL CStaff::HasVisibleMeasure() const
{
    return std::any_of(m_measures.begin(), m_measures.end(),
                       [](const CMeasure* p) { return p != nullptr && p->IsShown(); });
}

BOOL CStaff::UsesVoice(int nVoice) const
{
    return std::any_of(m_measures.begin(), m_measures.end(),
                       [nVoice](const CMeasure* p) { return p != nullptr && p->HasVoice(nVoice); });
}

// Walking the chunks of the staff.

CMeasureChunk* CStaff::FindNextChunk(const CMeasureChunk* pAfter, LONG tag) const
{
    return FindChunkFrom(pAfter, tag, Direction::Next);
}

CMeasureChunk* CStaff::FindPreviousChunk(const CMeasureChunk* pBefore, LONG tag) const
{
    return FindChunkFrom(pBefore, tag, Direction::Previous);
}

namespace {

// Asks ask(measure, bStart) of the staff's measures from the slot on in the
// direction until one answers; bStart marks the measure the walk starts in.
// Empty slots, which occur while the staff is being built, are passed over.
template <class Ask>
auto AskMeasures(const CStaff& staff, int nSlot, Direction direction, Ask ask)
{
    // The result type is that of the question asked, which has to return a pointer: null means
    // that the walk goes on.
    decltype(ask(std::declval<const CMeasure&>(), TRUE)) pFound = nullptr;
    // A start slot of -1, as for a chunk whose measure is not in this staff, ends the walk before
    // anything is asked.
    for (BOOL bStart = TRUE; pFound == nullptr && nSlot >= 0 && nSlot < staff.GetMeasureCount();
         nSlot += StepOf(direction), bStart = FALSE) {
        if (const CMeasure* pMeasure = staff.GetMeasure(nSlot))
            pFound = ask(*pMeasure, bStart);
    }
    return pFound;
}

} // namespace

int CStaff::GetWalkStart(const CMeasureChunk* pFrom, Direction direction) const
{
    // Without a starting chunk the walk covers the whole staff, from its first slot forwards or
    // its last backwards. For a staff without slots the latter is -1, which also finds nothing.
    if (pFrom == nullptr)
        return direction == Direction::Next ? 0 : GetMeasureCount() - 1;
    return IndexOfMeasure(pFrom->GetMeasure());
}

CMeasureChunk* CStaff::FindChunkFrom(const CMeasureChunk* pFrom, LONG tag, Direction direction) const
{
    return AskMeasures(*this, GetWalkStart(pFrom, direction), direction, [&](const CMeasure& measure, BOOL bStart) {
        // The starting chunk is passed only to its own measure. Later measures get null and are
        // searched from their edge, as the chunk has no place in them.
        return measure.FindChunkByTagFrom(bStart ? pFrom : nullptr, tag, direction);
    });
}

CVerticalEventChunk* CStaff::FindNextVerticalEvent(const CMeasureChunk* pAfter) const
{
    return FindVerticalEventFrom(pAfter, Direction::Next, FALSE);
}

CVerticalEventChunk* CStaff::FindPreviousVerticalEvent(const CMeasureChunk* pBefore) const
{
    return FindVerticalEventFrom(pBefore, Direction::Previous, FALSE);
}

CVerticalEventChunk* CStaff::FindNextMainVerticalEvent(const CMeasureChunk* pAfter) const
{
    return FindVerticalEventFrom(pAfter, Direction::Next, TRUE);
}

CVerticalEventChunk* CStaff::FindPreviousMainVerticalEvent(const CMeasureChunk* pBefore) const
{
    return FindVerticalEventFrom(pBefore, Direction::Previous, TRUE);
}

CVerticalEventChunk* CStaff::FindVerticalEventFrom(const CMeasureChunk* pFrom, Direction direction,
                                                   BOOL bSkipGrace) const
{
    return AskMeasures(*this, GetWalkStart(pFrom, direction), direction, [&](const CMeasure& measure, BOOL bStart) {
        // Grace events are passed over only for the two Main searches, which set bSkipGrace.
        return measure.FindVerticalEventFrom(bStart ? pFrom : nullptr, direction, bSkipGrace);
    });
}

CDurationChunk* CStaff::FindNextInVoice(const CDurationChunk* pAfter, int nVoice) const
{
    return FindInVoice(pAfter, nVoice, Direction::Next);
}

CDurationChunk* CStaff::FindPreviousInVoice(const CDurationChunk* pBefore, int nVoice) const
{
    return FindInVoice(pBefore, nVoice, Direction::Previous);
}

CDurationChunk* CStaff::FindInVoice(const CDurationChunk* pFrom, int nVoice, Direction direction) const
{
    const CVerticalEventChunk* pEvent = pFrom != nullptr ? pFrom->GetVerticalEvent() : nullptr;
    // A chunk is placed in the staff through its vertical event. Without this test a chunk that
    // has none would look like no chunk at all, and the search would start over at the edge of the
    // staff.
    if (pFrom != nullptr && pEvent == nullptr)
        return nullptr;
    return AskMeasures(*this, GetWalkStart(pEvent, direction), direction, [&](const CMeasure& measure, BOOL bStart) {
        const CDurationChunk* pStart = bStart ? pFrom : nullptr;
        return direction == Direction::Next ? measure.FindNextInVoice(pStart, nVoice)
                                            : measure.FindPreviousInVoice(pStart, nVoice);
    });
}

// Steps through the entries of all voices, event by event; null starts at the beginning. If event
// A holds voices 0 and 2, B holds none and C holds voice 1, the calls give A's two entries, then
// C's, then null.
CDurationChunk* CStaff::NextDurationChunk(const CDurationChunk* pAfter) const
{
    const CVerticalEventChunk* pEvent = pAfter != nullptr ? pAfter->GetVerticalEvent() : nullptr;
    if (pAfter != nullptr) {
        if (pEvent == nullptr)
            return nullptr;
        // The remaining voices of the same event come first. Going straight to the next event
        // would lose them.
        if (CDurationChunk* pNext = pEvent->GetNextVoiceChunk(pAfter))
            return pNext;
    }
    // Events without a voice entry are passed over; grace events take part in this walk.
    for (CVerticalEventChunk* pNext = FindNextVerticalEvent(pEvent); pNext != nullptr;
         pNext = FindNextVerticalEvent(pNext)) {
        if (CDurationChunk* pVoice = pNext->GetNextVoiceChunk(nullptr))
            return pVoice;
    }
    return nullptr;
}

void CStaff::EnsureMeasures()
{
    if (m_pOwner == nullptr)
        return;
    // The list takes exactly the number of systems, so surplus slots are dropped here, whereas
    // FillMissingMeasures takes them out one by one.
    m_measures.resize(static_cast<size_t>(m_pOwner->GetSystemCount()), nullptr);
    for (int k = 0; k < GetMeasureCount(); ++k) {
        if (GetMeasure(k) == nullptr)
            CMeasure::CreateAt(m_pOwner->NextObjectId(), m_pOwner->GetSystem(k), this);
    }
}

void CStaff::FillMissingMeasures()
{
    if (m_pOwner == nullptr)
        return;
    // A damaged list may name a measure of another system, or one twice;
    // such a slot is empty too. Every system has its slot.
    m_measures.resize(std::max(m_measures.size(), static_cast<size_t>(m_pOwner->GetSystemCount())), nullptr);
    // Slot k has to hold the measure that system k has at this staff's index. If slots 0 and 1
    // both name the measure of system 0, slot 1 is emptied here and gets its own measure below.
    for (size_t k = 0; k < m_measures.size(); ++k) {
        const CSystem* pSystem = m_pOwner->GetSystem(static_cast<int>(k));
        if (pSystem == nullptr || pSystem->GetMeasure(m_nIndex) != m_measures[k])
            m_measures[k] = nullptr;
    }
    for (;;) {
        // The search starts afresh each round, since removing a slot moves the later ones down.
        const auto it = std::find(m_measures.begin(), m_measures.end(), nullptr);
        if (it == m_measures.end())
            return;
        const int k = static_cast<int>(it - m_measures.begin());
        CSystem* pSystem = m_pOwner->GetSystem(k);
        // A slot without a system cannot hold a measure, so it is removed instead of filled.
        if (pSystem == nullptr) {
            RemoveMeasureAt(k, FALSE);
            continue;
        }
        // A measure the system already has at this index is taken up again; creating another would
        // leave two for one place.
        if (CMeasure* pMeasure = pSystem->GetMeasure(m_nIndex))
            SetMeasureAt(k, pMeasure);
        else
            CMeasure::CreateAt(m_pOwner->NextObjectId(), pSystem, this);
        // If the slot is still empty, the next round would find the same one again and the loop
        // would not end.
        if (GetMeasure(k) == nullptr)
            return;
    }
}

void CStaff::CreateMissingMeasures(COperationManager* pRecorder)
{
    if (m_pOwner != nullptr)
        m_pOwner->CreateMissingMeasures(m_nIndex, pRecorder);
}

CMeasure* CStaff::CreateMeasureInSystem(int nSystemIndex, COperationManager* pRecorder)
{
    return m_pOwner != nullptr ? m_pOwner->CreateMeasureAt(nSystemIndex, m_nIndex, pRecorder) : nullptr;
}

void CStaff::DeleteContent(COperationManager* pRecorder)
{
    // The staff's ossias lose their content with it. The recursion stops there, as an ossia takes
    // no ossias of its own.
    if (!IsOssia()) {
        std::vector<CStaff*> ossias;
        for (int i = 0; i < CountOssiaAbove(); ++i)
            ossias.push_back(GetOssiaAbove(i));
        for (int i = 0; i < CountOssiaBelow(); ++i)
            ossias.push_back(GetOssiaBelow(i));
        for (CStaff* pOssia : ossias)
            pOssia->DeleteContent(pRecorder);
    }
    // Spanners go before the chunks in the measures, because they refer to them, as a slur does to
    // its stems.
    DeleteAllSpanners(pRecorder);
    // The loop runs over a copy of the list, so it does not depend on m_measures staying unchanged
    // during the calls.
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_measures)) {
        if (pMeasure != nullptr)
            pMeasure->ClearContents(pRecorder, FALSE);
    }
}

void CStaff::Delete(COperationManager* pRecorder)
{
    CSystemManager* pOwner = m_pOwner;
    if (pOwner == nullptr)
        return;
    const BOOL bRecording = IsRecording(pRecorder);
    if (bRecording)
        pRecorder->BeginOperation(IDS_DELETE_STAFF);
    if (!IsOssia()) {
        // The neighbour is asked for anew each time, because each deletion removes a staff and so
        // changes what stands next to this one.
        while (CStaff* pAbove = GetStaffAbove()) {
            if (pAbove->m_nKind != kindOssiaAbove)
                break;
            pAbove->Delete(pRecorder);
        }
        while (CStaff* pBelow = GetStaffBelow()) {
            if (pBelow->m_nKind != kindOssiaBelow)
                break;
            pBelow->Delete(pRecorder);
        }
    }
    DeleteAllSpanners(pRecorder);
    // Going backwards keeps the slots still to be visited in place should a deletion shorten the
    // list.
    for (int k = GetMeasureCount() - 1; k >= 0; --k) {
        if (CMeasure* pMeasure = GetMeasure(k))
            pMeasure->DeleteMeasure(pRecorder);
    }
    // The part is fetched now, because the staff can no longer be asked for it once it has been
    // removed.
    CPart* pPart = GetPart();
    if (bRecording) {
        // The values are recorded before the removal. Undo runs backwards, so it brings the staff
        // back first and then restores them on it.
        RecordOwnValues(pRecorder);
        // With a history, recording the operation is what takes the staff out; there is no direct
        // removal in this branch.
        pRecorder->RecordOperation(std::make_unique<COpStaffDel>(this));
    } else {
        pOwner->RemoveStaff(this);
    }
    // This staff is gone from here on.
    if (pPart != nullptr)
        pPart->NormalizeStaffGrouping(pRecorder);
    if (bRecording)
        pRecorder->EndOperation();
}

// Records each value the staff has now, so that undoing the deletion can restore it. Needs a
// recorder: Delete calls it only while recording. A new staff value that should survive undo has
// to be added here.
void CStaff::RecordOwnValues(COperationManager* pRecorder)
{
    pRecorder->RecordOperation(std::make_unique<COpStaffBracketing>(this, m_nFlags));
    pRecorder->BeginOperation(IDS_CHANGE_DRUM_SET);
    pRecorder->RecordOperation(std::make_unique<COpStaffDrumSet>(this, m_percussionMap));
    pRecorder->EndOperation();
    pRecorder->RecordOperation(std::make_unique<COpStaffNameAbbr>(this, GetStaffNameAbbr(*this)));
    pRecorder->RecordOperation(std::make_unique<COpStaffTemplate>(this, m_nTemplateIndex));
    for (int nVoice = 0; nVoice < VOICE_COUNT; ++nVoice)
        pRecorder->RecordOperation(std::make_unique<COpStaffVoiceSettings>(this, nVoice, GetVoiceSettings(nVoice)));
}

BOOL CStaff::UpdateOssiaVisibility(COperationManager* pRecorder)
{
    // A regular staff is not governed by ossia views, so it reports TRUE. For an ossia, FALSE
    // tells the caller that no measure has a view left.
    if (!IsOssia())
        return TRUE;
    BOOL bAnyView = FALSE;
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_measures)) {
        if (pMeasure == nullptr)
            continue;
        // An ossia measure is shown exactly when it holds a view. One that has lost its view is
        // emptied down to its clefs before it is hidden; one that was hidden already is left
        // alone.
        if (pMeasure->HasChunkWithTag(COssiaChunk::TAG)) {
            bAnyView = TRUE;
            if (!pMeasure->IsShown())
                pMeasure->SetShown(pRecorder, TRUE);
        } else if (pMeasure->IsShown()) {
            pMeasure->ClearContentsExcept(pRecorder, {CClefChunk::TAG});
            pMeasure->SetShown(pRecorder, FALSE);
        }
    }
    return bAnyView;
}

void CStaff::MergeInto(CStaff& other)
{
    // Merging a staff into itself would move its chunks into the very measures they come from.
    if (&other == this)
        return;
    // The list is emptied before the spanners are handed over, so this staff no longer holds any
    // of them while the other takes them.
    for (auto& pSpanner : std::exchange(m_spanners, {}))
        other.AddSpanner(std::move(pSpanner));
    // Only slots that both staves have are merged; chunks in measures beyond the shorter list stay
    // where they are.
    const int nCount = std::min(GetMeasureCount(), other.GetMeasureCount());
    for (int i = 0; i < nCount; ++i) {
        if (m_measures[i] != nullptr)
            m_measures[i]->MoveChunksTo(other.GetMeasure(i));
    }
}

// Works in three phases that share the progress range: collecting the text of each lyric line over
// all measures, correcting it by the dictionary, and writing the syllables back to their events.
// It takes no recorder, so it records no undo step itself. Without a dictionary the text is still
// split and written back.
void CStaff::CorrectLyrics(const ILyricDictionary* pDictionary, CProgressInterface* pProgress)
{
    constexpr int PHASES = 3;
    if (pProgress != nullptr)
        pProgress->BeginSubRange(PHASES);
    std::vector<tagLyricLineText> lines;
    for (const CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->CollectLyricText(lines);
    }
    if (pProgress != nullptr) {
        pProgress->SetStep(1);
        // The second phase has a range of its own, one step per line. It has to be closed before
        // the outer range moves on to step 2.
        pProgress->BeginSubRange(static_cast<int>(lines.size()));
    }
    for (tagLyricLineText& line : lines) {
        if (pDictionary != nullptr && !line.events.empty())
            pDictionary->CorrectLyricLine(line, pProgress);
        // Lines that were not corrected count as well, so that the range is used up in full.
        if (pProgress != nullptr)
            pProgress->AdvanceStep(1);
    }
    if (pProgress != nullptr) {
        pProgress->EndSubRange();
        pProgress->SetStep(2);
    }
    if (const ILyricTextRoutines* pRoutines = GetLyricTextRoutines()) {
        for (size_t nLine = 0; nLine < lines.size(); ++nLine) {
            tagLyricLineText& line = lines[nLine];
            pRoutines->SplitLyricSyllables(line);
            // A correction that merged syllables leaves the later events as
            // they were.
            const size_t nCount = std::min(line.events.size(), line.offsets.size() - 1);
            for (size_t j = 0; j < nCount; ++j) {
                const int nStart = line.offsets[j];
                // Two neighbouring offsets enclose a syllable and the one character after it,
                // which is left off. Offsets 0, 4 and 9 give a text of 3 characters at 0 and one
                // of 4 at 4. The lower bound keeps the length from going below 0.
                const int nLength = std::max(line.offsets[j + 1] - nStart - 1, 0);
                CVerticalEventChunk* pEvent = line.events[j];
                // Only the text is replaced; the separator and line of the old lyric are carried
                // over.
                const tagLyric old = pEvent->GetLyric(static_cast<int>(nLine));
                const CString strText = pRoutines->ReplaceShapeWildcards(line.strText.Mid(nStart, nLength), FALSE);
                pEvent->StoreLyric(tagLyric(strText, old.separator, old.line), static_cast<int>(nLine));
            }
        }
    }
    if (pProgress != nullptr)
        pProgress->EndSubRange();
}

// Finds a number that the divisions of every entry divide, as the least common multiple over all
// voices. A staff without entries gives 1.
int CStaff::CommonDivisions() const
{
    constexpr int FIRST_SUBDIVIDED_VALUE = 5;
    int nCommon = 1;
    for (CDurationChunk* pChunk = NextDurationChunk(nullptr); pChunk != nullptr; pChunk = NextDurationChunk(pChunk)) {
        const int nValue = pChunk->GetNoteValue();
        // Each value from 5 on doubles the divisions and so does each dot: value 5 with one dot
        // gives 2, then 4. Value 6 in a tuplet of 3 gives 4 × 3 = 12, and the two together give
        // 12.
        int nDivisions = nValue < FIRST_SUBDIVIDED_VALUE ? 1 : 1 << (nValue - 4);
        nDivisions <<= pChunk->GetDots();
        for (int i = 0; i < pChunk->GetTupletCount(); ++i)
            nDivisions *= std::max(pChunk->GetTuplet(i)->GetActual(), 1);
        nCommon = std::lcm(nCommon, nDivisions);
    }
    return nCommon;
}

int CStaff::MinimumChunkValue(LONG tag, BOOL bSelectedOnly) const
{
    // INT_MAX is the starting point for the minimum, so a staff without measures returns it;
    // callers have to treat it as nothing found.
    int nMinimum = INT_MAX;
    for (const CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            nMinimum = std::min(nMinimum, pMeasure->GetChunkPlacementMin(tag, bSelectedOnly));
    }
    return nMinimum;
}

BOOL CStaff::HasSelection(LONG tag) const
{
    return std::any_of(m_measures.begin(), m_measures.end(), [tag](const CMeasure* pMeasure) {
        return pMeasure != nullptr && pMeasure->HasSelection(tag);
    });
}

// Only sets entries and clears none, so the caller has to initialise the array and can gather the
// keys of several staves in it.
void CStaff::CollectUsedKeys(bool used[256]) const
{
    for (CDurationChunk* pChunk = NextDurationChunk(nullptr); pChunk != nullptr; pChunk = NextDurationChunk(pChunk)) {
        const auto* pStem = TagCast<CStemChunk>(pChunk);
        // Entries that are not stems have no heads to ask; the null test in the condition skips
        // them.
        for (int i = 0; pStem != nullptr && i < pStem->GetHeadCount(); ++i) {
            const int nKey = pStem->GetHead(i)->GetMidiKey(FALSE);
            // Keys outside the array, negative ones included, are left out.
            if (nKey >= 0 && nKey < 256)
                used[nKey] = true;
        }
    }
}

const CInstrumentTemplateSet* CStaff::GetTemplateSet() const
{
    const CPart* pPart = GetPart();
    const CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    return pScore != nullptr ? &pScore->GetInstrumentTemplates() : nullptr;
}

int CStaff::NextObjectId() const
{
    // An unattached staff has no source of ids and gives 0. Code that has to tell this case apart
    // asks for the counter below, which is then null.
    return m_pOwner != nullptr ? m_pOwner->NextObjectId() : 0;
}

CObjectIdCounter* CStaff::GetObjectIdCounter() const
{
    return m_pOwner != nullptr ? m_pOwner->GetObjectIdCounter() : nullptr;
}

} // namespace tv
