#include "Score/Staff.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/AccelerandoChunk.h"
#include "Score/BeamChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DurationChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/EntryRecorder.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LoadedObjects.h"
#include "Score/LyricCorrection.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/NoteChunk.h"
#include "Score/OssiaChunk.h"
#include "Score/Part.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/Score.h"
#include "Score/SlurChunk.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/SystemManager.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationManager.h"
#include "Undo/MeasureOperations.h"
#include "Undo/PartStaffOperations.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <type_traits>
#include <utility>

namespace tv {

namespace {

// Voice blocks from this version on; volume, pan, mute and solo from 527;
// the byte announcing volume and pan from 530.
constexpr WORD ZUZ_VERSION_VOICE_INSTRUMENTS = 521;
constexpr WORD ZUZ_VERSION_VOICE_MIXER = 527;
constexpr WORD ZUZ_VERSION_VOICE_PRESENCE = 530;

constexpr BYTE VOICE_HAS_VOLUME = 0x1;
constexpr BYTE VOICE_HAS_PAN = 0x2;

void ReadVoiceSettings(CZuzReader& reader, tagVoiceInstrumentSettings& voice)
{
    voice.port = reader.ReadInt(4);
    voice.channel = static_cast<BYTE>(reader.ReadInt(1));
    voice.channelFixed = static_cast<BYTE>(reader.ReadInt(1));
    voice.transpose = reader.ReadInt(4);
    voice.program = static_cast<BYTE>(reader.ReadInt(1));
    const WORD wVersion = reader.GetVersion();
    if (wVersion < ZUZ_VERSION_VOICE_MIXER)
        return;
    const BYTE presence =
        wVersion >= ZUZ_VERSION_VOICE_PRESENCE ? static_cast<BYTE>(reader.ReadInt(1)) : static_cast<BYTE>(VOICE_HAS_VOLUME | VOICE_HAS_PAN);
    if ((presence & VOICE_HAS_VOLUME) != 0) {
        voice.volume = static_cast<BYTE>(reader.ReadInt(1));
        voice.volumeSet = 1;
    }
    if ((presence & VOICE_HAS_PAN) != 0) {
        voice.pan = static_cast<BYTE>(reader.ReadInt(1));
        voice.panSet = 1;
    }
    voice.mute = static_cast<BYTE>(reader.ReadInt(1)) != 0;
    voice.solo = static_cast<BYTE>(reader.ReadInt(1)) != 0;
}

void WriteVoiceSettings(CZuzWriter& writer, const tagVoiceInstrumentSettings& voice)
{
    writer.WriteInt(voice.port, 4);
    writer.WriteInt(voice.channel, 1);
    writer.WriteInt(voice.channelFixed, 1);
    writer.WriteInt(voice.transpose, 4);
    writer.WriteInt(voice.program, 1);
    const int nPresence = (voice.volumeSet ? VOICE_HAS_VOLUME : 0) | (voice.panSet ? VOICE_HAS_PAN : 0);
    writer.WriteInt(nPresence, 1);
    if (voice.volumeSet)
        writer.WriteInt(voice.volume, 1);
    if (voice.panSet)
        writer.WriteInt(voice.pan, 1);
    writer.WriteInt(voice.mute ? 1 : 0, 1);
    writer.WriteInt(voice.solo ? 1 : 0, 1);
}

// A NUL-padded text field of a template, which may fill its field whole.
CString FieldString(const char* lpszField, size_t nSize)
{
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
    m_spanners.clear();
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetStaff(nullptr);
    }
}

void CStaff::Attach(CSystemManager* pOwner, int nIndex, int nSystemCount)
{
    m_pOwner = pOwner;
    m_nIndex = nIndex;
    m_measures.resize(static_cast<size_t>(std::max(nSystemCount, 0)), nullptr);
}

CPart* CStaff::GetPart() const
{
    return m_pOwner != nullptr ? m_pOwner->GetPart() : nullptr;
}

int CStaff::GetRegularIndex() const
{
    if (IsOssia() || m_pOwner == nullptr)
        return -1;
    const int nIndex = m_pOwner->IndexOfRegularStaff(this);
    return nIndex != CSystemManager::NOT_FOUND ? nIndex : -1;
}

CStaff* CStaff::GetStaffBelow() const
{
    return m_pOwner != nullptr ? m_pOwner->GetStaff(m_nIndex + 1) : nullptr;
}

CStaff* CStaff::GetStaffAbove() const
{
    return m_pOwner != nullptr ? m_pOwner->GetStaff(m_nIndex - 1) : nullptr;
}

BOOL CStaff::IsSameBraceGroup(const CStaff* pOther) const
{
    if ((m_nFlags & (flagBraceGroup | flagBraceFirst | flagBraceLast)) == 0 || pOther == nullptr)
        return FALSE;
    if (pOther == this)
        return (m_nFlags & flagBraceGroup) != 0;
    if (pOther->m_nIndex > m_nIndex) {
        if ((m_nFlags & flagBraceLast) != 0)
            return FALSE;
        for (const CStaff* pStaff = GetStaffBelow(); pStaff != nullptr && pStaff != pOther;
             pStaff = pStaff->GetStaffBelow()) {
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
    return FirstClefKind(*this) == CClefChunk::kindPercussion;
}

BOOL CStaff::IsTablature() const
{
    return FirstClefKind(*this) == CClefChunk::kindTablature;
}

int CStaff::CountOssiaAbove() const
{
    if (IsOssia())
        return -1;
    int nCount = 0;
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
    return m_pOwner->GetStaff(m_nIndex - nCount + i);
}

CStaff* CStaff::GetOssiaBelow(int i) const
{
    if (i < 0 || i >= CountOssiaBelow())
        return nullptr;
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
    if (m_pOwner == nullptr || nCount < 0 || i < 0 || i > nCount)
        return nullptr;
    if (i < nCount)
        return bAbove ? GetOssiaAbove(i) : GetOssiaBelow(i);
    CStaff* pOssia = m_pOwner->InsertStaff(pRecorder, bAbove ? kindOssiaAbove : kindOssiaBelow,
                                           bAbove ? GetIndex() : GetIndex() + nCount + 1);
    if (pOssia == nullptr)
        return nullptr;
    const CMeasure* pModel = pSource != nullptr ? pSource->GetMeasure(0) : nullptr;
    if (pModel != nullptr)
        pOssia->SetMeasureParams(pRecorder, pModel->GetParam(CMeasure::paramLayoutLength0),
                                 pModel->GetParam(CMeasure::paramLayoutLength1),
                                 pModel->GetParam(CMeasure::paramLayoutLength2));
    return pOssia;
}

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
    if (m_nTemplateIndex < 0 || m_nTemplateIndex >= std::min<int>(templates.count, MAX_INSTRUMENT_TEMPLATES))
        return nullptr;
    return &templates.templates[m_nTemplateIndex];
}

CString CStaff::GetName() const
{
    if (m_nKind == kindOssiaAbove)
        return LoadStringResource(IDS_OSSIA_TOP);
    if (m_nKind != kindNormal)
        return LoadStringResource(IDS_OSSIA_BOTTOM);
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
    if (const CInstrumentTemplate* pTemplate = GetTemplateEntry()) {
        if (texts.strName == FieldString(pTemplate->name, INSTRUMENT_NAME_SIZE))
            texts.strName.Empty();
        if (texts.strAbbreviation == FieldString(pTemplate->abbreviation, INSTRUMENT_ABBREVIATION_SIZE))
            texts.strAbbreviation.Empty();
    }
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpStaffNameAbbr>(this, texts));
    else
        SetStaffNameAbbr(*this, texts);
    SyncTrackNameEvent(pRecorder);
}

void CStaff::SetTemplate(COperationManager* pRecorder, int nIndex)
{
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpStaffTemplate>(this, nIndex));
    else
        SetTemplateIndex(nIndex);
    SyncTrackNameEvent(pRecorder);
}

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
        if (pEvent->GetText() != strName)
            pEvent->SetText(pRecorder, strName);
        return pEvent;
    }
    CMeasure* pFirst = GetMeasure(0);
    CObjectIdCounter* pCounter = GetObjectIdCounter();
    if (pFirst == nullptr || (pRecorder == nullptr && pCounter == nullptr))
        return nullptr;
    const int nId = pRecorder != nullptr ? pRecorder->NextObjectId() : pCounter->Next();
    return CMetaEvChunk::CreateText(pRecorder, pFirst, nId, CMetaEvChunk::TYPE_TRACK_NAME, 0, strName);
}

void CStaff::ShowAllMeasures(COperationManager* pRecorder)
{
    for (CMeasure* pMeasure : m_measures) {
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
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpStaffBracketing>(this, nFlags));
    else
        SetFlags(nFlags);
}

void CStaff::SetDrumSet(COperationManager* pRecorder, const PercussionMap& map)
{
    if (!IsRecording(pRecorder)) {
        SetPercussionMap(map);
        return;
    }
    pRecorder->BeginOperation(IDS_CHANGE_DRUM_SET);
    pRecorder->RecordOperation(std::make_unique<COpStaffDrumSet>(this, map));
    pRecorder->EndOperation();
}

void CStaff::SetVoicesPan(COperationManager* pRecorder, int nPan)
{
    CMeasure* pFirst = GetMeasure(0);
    CObjectIdCounter* pCounter = GetObjectIdCounter();
    if (pFirst == nullptr || (pRecorder == nullptr && pCounter == nullptr))
        return;
    const int nValue = (nPan & 0x7F) << 7;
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
    if (nSystemIndex < 0 || nSystemIndex >= GetMeasureCount())
        return nullptr;
    return m_measures[static_cast<size_t>(nSystemIndex)];
}

void CStaff::SetMeasureAt(int nSystemIndex, CMeasure* pMeasure)
{
    if (nSystemIndex < 0)
        return;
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
    const int nAt = std::clamp(nSystemIndex, 0, GetMeasureCount());
    m_measures.insert(m_measures.begin() + nAt, pMeasure);
}

CMeasure* CStaff::RemoveMeasureAt(int nSystemIndex, BOOL bKeepSlot)
{
    if (nSystemIndex < 0 || nSystemIndex >= GetMeasureCount())
        return nullptr;
    CMeasure* pMeasure = std::exchange(m_measures[static_cast<size_t>(nSystemIndex)], nullptr);
    if (!bKeepSlot)
        m_measures.erase(m_measures.begin() + nSystemIndex);
    return pMeasure;
}

int CStaff::IndexOfMeasure(const CMeasure* pMeasure) const
{
    if (pMeasure == nullptr)
        return -1;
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
    const int nEnd = std::min(nLast, GetMeasureCount() - 1) + 1;
    if (nBegin >= nEnd)
        return {};
    return {m_measures.begin() + nBegin, m_measures.begin() + nEnd};
}

CMeasure* CStaff::GetNeighbourMeasure(const CMeasure* pMeasure, Direction direction) const
{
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
    decltype(ask(std::declval<const CMeasure&>(), TRUE)) pFound = nullptr;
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
    if (pFrom == nullptr)
        return direction == Direction::Next ? 0 : GetMeasureCount() - 1;
    return IndexOfMeasure(pFrom->GetMeasure());
}

CMeasureChunk* CStaff::FindChunkFrom(const CMeasureChunk* pFrom, LONG tag, Direction direction) const
{
    return AskMeasures(*this, GetWalkStart(pFrom, direction), direction, [&](const CMeasure& measure, BOOL bStart) {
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
    if (pFrom != nullptr && pEvent == nullptr)
        return nullptr;
    return AskMeasures(*this, GetWalkStart(pEvent, direction), direction, [&](const CMeasure& measure, BOOL bStart) {
        const CDurationChunk* pStart = bStart ? pFrom : nullptr;
        return direction == Direction::Next ? measure.FindNextInVoice(pStart, nVoice)
                                            : measure.FindPreviousInVoice(pStart, nVoice);
    });
}

CDurationChunk* CStaff::NextDurationChunk(const CDurationChunk* pAfter) const
{
    const CVerticalEventChunk* pEvent = pAfter != nullptr ? pAfter->GetVerticalEvent() : nullptr;
    if (pAfter != nullptr) {
        if (pEvent == nullptr)
            return nullptr;
        if (CDurationChunk* pNext = pEvent->GetNextVoiceChunk(pAfter))
            return pNext;
    }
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
    for (size_t k = 0; k < m_measures.size(); ++k) {
        const CSystem* pSystem = m_pOwner->GetSystem(static_cast<int>(k));
        if (pSystem == nullptr || pSystem->GetMeasure(m_nIndex) != m_measures[k])
            m_measures[k] = nullptr;
    }
    for (;;) {
        const auto it = std::find(m_measures.begin(), m_measures.end(), nullptr);
        if (it == m_measures.end())
            return;
        const int k = static_cast<int>(it - m_measures.begin());
        CSystem* pSystem = m_pOwner->GetSystem(k);
        if (pSystem == nullptr) {
            RemoveMeasureAt(k, FALSE);
            continue;
        }
        if (CMeasure* pMeasure = pSystem->GetMeasure(m_nIndex))
            SetMeasureAt(k, pMeasure);
        else
            CMeasure::CreateAt(m_pOwner->NextObjectId(), pSystem, this);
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

// Clef and key chaining.

void CStaff::ChainKeySignatures()
{
    CKeySignatureChunk* pCurrent = nullptr;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        CKeySignatureChunk* pOwn = pMeasure->GetKeySignature();
        if (pOwn != nullptr && pOwn->GetMeasure() == pMeasure) {
            if (pCurrent != nullptr)
                pCurrent->SetNext(pOwn);
            pOwn->SetPrevious(pCurrent);
            pCurrent = pOwn;
        } else if (pCurrent != nullptr && pOwn != pCurrent) {
            // A key signature that stood here before has nothing left.
            if (pOwn != nullptr)
                pOwn->DetachMeasure(pMeasure, TRUE, nullptr);
            pCurrent->AttachMeasure(pMeasure);
        }
    }
    if (pCurrent != nullptr)
        pCurrent->SetNext(nullptr);
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->ResolveClefs();
    }
}

void CStaff::ChainClefs()
{
    if (!m_bRefreshEnabled)
        return;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr) {
            pMeasure->SetStartClefOnly(nullptr);
            pMeasure->SetEndClefOnly(nullptr);
        }
    }
    RechainClefs();
}

void CStaff::RechainClefs()
{
    if (!m_bRefreshEnabled)
        return;
    CClefChunk* pInForce = nullptr;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pInForce = pMeasure->SetStartClef(pInForce);
    }
}

void CStaff::ResumeRefresh()
{
    m_bRefreshEnabled = 1;
    ChainClefs();
}

void CStaff::RemoveRedundantClefs(COperationManager* pRecorder)
{
    const BOOL bRecording = IsRecording(pRecorder);
    if (bRecording)
        pRecorder->BeginOperation(IDS_REMOVE_USELESS_CLEFS);
    SuspendRefresh();
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->RemoveRedundantClefs(pRecorder);
    }
    ResumeRefresh();
    if (bRecording)
        pRecorder->EndOperation();
}

// Start symbols.

CMeasure* CStaff::FirstVisibleMeasure() const
{
    const auto it = std::find_if(m_measures.begin(), m_measures.end(),
                                 [](const CMeasure* pMeasure) { return pMeasure != nullptr && pMeasure->IsShown(); });
    return it != m_measures.end() ? *it : nullptr;
}

void CStaff::PullStartSymbolsIntoHiddenFirstMeasure(COperationManager* pRecorder)
{
    CMeasure* pFirst = GetMeasure(0);
    if (pFirst == nullptr || pFirst->IsShown())
        return;
    const BOOL bRecording = IsRecording(pRecorder);
    if (bRecording)
        pRecorder->BeginOperation(0);
    // The hidden measures after the first, then the first visible one.
    std::vector<CMeasure*> sources;
    for (size_t i = 1; i < m_measures.size(); ++i) {
        if (m_measures[i] == nullptr)
            continue;
        sources.push_back(m_measures[i]);
        if (m_measures[i]->IsShown())
            break;
    }
    if (pFirst->GetStartClef() == nullptr) {
        for (CMeasure* pSource : sources) {
            if (CClefChunk* pClef = pSource->FindClefAtStart()) {
                pClef->MoveToMeasure(pRecorder, pFirst, 0);
                break;
            }
        }
    }
    if (pFirst->GetKeySignature() == nullptr) {
        for (CMeasure* pSource : sources) {
            if (!pSource->StartsKeySignature())
                continue;
            CKeySignatureChunk* pFound = pSource->GetKeySignature();
            const int nCount = pFound->GetCount();
            const int nKind = pFound->GetKind();
            const BOOL bCourtesy = pFound->IsCourtesy();
            CKeySignatureChunk* pMoved = pFirst->StartsKeySignature()
                                             ? pFirst->GetKeySignature()
                                             : CKeySignatureChunk::Insert(pRecorder, NextObjectId(), pFirst);
            if (pMoved == nullptr)
                break;
            pMoved->Change(pRecorder, nCount, nKind, bCourtesy);
            if (pSource->StartsKeySignature())
                pSource->GetKeySignature()->Delete(pRecorder);
        }
    }
    ChainClefs();
    ChainKeySignatures();
    if (bRecording)
        pRecorder->EndOperation();
}

void CStaff::ResetClefs(COperationManager* pRecorder, BOOL bForce)
{
    CMeasure* pFirst = GetMeasure(0);
    if (pFirst == nullptr)
        return;
    const CMeasure* pVisible = FirstVisibleMeasure();
    const CClefChunk* pKept = pVisible != nullptr ? pVisible->GetStartClef() : nullptr;
    const int nKind = pKept != nullptr ? pKept->GetKind() : static_cast<int>(CClefChunk::kindTreble);
    const BOOL bRecording = IsRecording(pRecorder);
    if (bRecording)
        pRecorder->BeginOperation(0);
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->DeleteChunksByTag(pRecorder, CClefChunk::TAG, bForce);
    }
    if (CClefChunk* pClef = CClefChunk::Insert(pRecorder, pFirst, 0, NextObjectId()))
        pClef->ChangeType(pRecorder, nKind);
    if (bRecording)
        pRecorder->EndOperation();
}

void CStaff::ResetKeySignatures(COperationManager* pRecorder)
{
    CMeasure* pFirst = GetMeasure(0);
    if (pFirst == nullptr)
        return;
    const CMeasure* pVisible = FirstVisibleMeasure();
    const CKeySignatureChunk* pKept = pVisible != nullptr ? pVisible->GetKeySignature() : nullptr;
    const int nCount = pKept != nullptr ? pKept->GetCount() : 0;
    const int nKind = pKept != nullptr ? pKept->GetKind() : CKeySignatureChunk::KIND_SHARPS;
    const BOOL bRecording = IsRecording(pRecorder);
    if (bRecording)
        pRecorder->BeginOperation(0);
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->StartsKeySignature())
            pMeasure->GetKeySignature()->Delete(pRecorder);
    }
    if (CKeySignatureChunk* pKey = CKeySignatureChunk::Insert(pRecorder, NextObjectId(), pFirst))
        pKey->Change(pRecorder, nCount, nKind, TRUE);
    if (bRecording)
        pRecorder->EndOperation();
}

void CStaff::RemoveRepeatedKeySignatures(COperationManager* pRecorder)
{
    const BOOL bRecording = IsRecording(pRecorder);
    if (bRecording)
        pRecorder->BeginOperation(0);
    const CKeySignatureChunk* pInForce = nullptr;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr || !pMeasure->StartsKeySignature())
            continue;
        CKeySignatureChunk* pKey = pMeasure->GetKeySignature();
        if (pInForce != nullptr && pKey->GetCount() == pInForce->GetCount() && pKey->GetKind() == pInForce->GetKind())
            pKey->Delete(pRecorder);
        else
            pInForce = pKey;
    }
    ChainKeySignatures();
    if (bRecording)
        pRecorder->EndOperation();
}

void CStaff::ChainDynamics()
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr) {
            pMeasure->SetStartDynamicOnly(nullptr);
            pMeasure->SetEndDynamicOnly(nullptr);
        }
    }
    CDynaSymbolChunk* pInEffect = nullptr;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pInEffect = pMeasure->SetStartDynamic(pInEffect);
    }
}

namespace {

// Default-table entries a tablature staff takes: the nylon guitar for six
// strings, the fingered bass otherwise.
constexpr int TABLATURE_GUITAR_TEMPLATE = 9;
constexpr int TABLATURE_BASS_TEMPLATE = 13;
constexpr int TABLATURE_GUITAR_STRINGS = 6;
// A tablature of fewer lines reads as a bass part.
constexpr int TABLATURE_TREBLE_MIN_LINES = 6;
constexpr int NORMAL_STAFF_LINES = 5;
// The bottom line's step lies this far below the count (0x8000 for five).
constexpr int FIRST_LINE_STEP_BASE = 0x8005;

// A conversion's progress: the staff-wide phase, then the measure by
// measure one, each stepped per measure.
class CStaffConversionProgress {
public:
    CStaffConversionProgress(CProgressInterface* pProgress, int nMeasures)
        : m_pProgress(pProgress), m_nMeasures(nMeasures)
    {
        if (m_pProgress != nullptr)
            m_pProgress->BeginSubRange(2);
    }
    ~CStaffConversionProgress()
    {
        if (m_pProgress == nullptr)
            return;
        if (m_bInPhase)
            m_pProgress->EndSubRange();
        m_pProgress->EndSubRange();
    }
    CStaffConversionProgress(const CStaffConversionProgress&) = delete;
    CStaffConversionProgress& operator=(const CStaffConversionProgress&) = delete;

    void BeginPhase(int nPhase)
    {
        if (m_pProgress == nullptr)
            return;
        if (m_bInPhase)
            m_pProgress->EndSubRange();
        m_pProgress->SetStep(nPhase);
        m_pProgress->BeginSubRange(m_nMeasures);
        m_bInPhase = TRUE;
    }
    void Advance()
    {
        if (m_pProgress != nullptr)
            m_pProgress->AdvanceStep(1);
    }

private:
    CProgressInterface* m_pProgress;
    int m_nMeasures;
    BOOL m_bInPhase = FALSE;
};

// Every measure takes the line count at the same staff height (a measure of
// fewer than nScaleFrom lines keeps its line distance) and the bottom line's
// step that goes with it.
void SetConvertedLines(const CStaff& staff, COperationManager* pOp, int nLines, int nScaleFrom,
                       CStaffConversionProgress& progress)
{
    for (int k = 0; k < staff.GetMeasureCount(); ++k) {
        CMeasure* pMeasure = staff.GetMeasure(k);
        if (pMeasure == nullptr)
            continue;
        const int nOldLines = pMeasure->GetStaffLineCount();
        if (nOldLines >= nScaleFrom)
            pMeasure->SetParamRecorded(pOp, CMeasure::paramLayoutLength2,
                                       (nOldLines - 1) * pMeasure->GetParam(CMeasure::paramLayoutLength2)
                                           / (nLines - 1));
        pMeasure->SetParamRecorded(pOp, CMeasure::paramStaffLineCount, nLines);
        pMeasure->SetParamRecorded(pOp, CMeasure::paramFirstLineStep, FIRST_LINE_STEP_BASE - nLines);
        progress.Advance();
    }
}

} // namespace

void CStaff::StoreNoteKeys()
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->UpdateVoiceChunks();
    }
}

void CStaff::DeleteClefsAndKeySignatures(COperationManager* pRecorder, BOOL bKeySignatures)
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        pMeasure->DeleteChunksByTag(pRecorder, CClefChunk::TAG, FALSE);
        if (bKeySignatures && pMeasure->StartsKeySignature())
            pMeasure->GetKeySignature()->Delete(pRecorder);
    }
}

CClefChunk* CStaff::InsertStartClef(COperationManager* pRecorder, int nKind)
{
    CClefChunk* pClef = CClefChunk::Insert(pRecorder, GetMeasure(0), 0, pRecorder->NextObjectId());
    if (pClef != nullptr && pClef->GetKind() != nKind)
        pClef->ChangeType(pRecorder, nKind);
    return pClef;
}

void CStaff::ConvertToNormal(COperationManager* pRecorder, CProgressInterface* pProgress)
{
    const CMeasure* pFirst = GetMeasure(0);
    const CEntryRecorder entry(pRecorder, m_pOwner);
    COperationManager* pOp = entry.Get();
    if (pFirst == nullptr || pOp == nullptr)
        return;
    const BOOL bBass = IsTablature() && pFirst->GetStaffLineCount() < TABLATURE_TREBLE_MIN_LINES;
    CStaffConversionProgress progress(pProgress, GetMeasureCount());
    pOp->BeginOperation(IDS_INSERT_CLEF);
    progress.BeginPhase(0);
    // Every key is stored before the first clef changes.
    StoreNoteKeys();
    SetConvertedLines(*this, pOp, NORMAL_STAFF_LINES, 3, progress);
    DeleteClefsAndKeySignatures(pOp, FALSE);
    InsertStartClef(pOp, bBass ? CClefChunk::kindBass : CClefChunk::kindTreble);
    progress.BeginPhase(1);
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        if (!pMeasure->IsTablature())
            pMeasure->ConvertTablatureStems(pOp);
        pMeasure->BeamVoices(pOp);
        progress.Advance();
    }
    pOp->EndOperation();
}

void CStaff::ConvertToPercussion(COperationManager* pRecorder, CProgressInterface* pProgress)
{
    const CEntryRecorder entry(pRecorder, m_pOwner);
    COperationManager* pOp = entry.Get();
    if (GetMeasure(0) == nullptr || pOp == nullptr || IsPercussion())
        return;
    pOp->BeginOperation(IDS_INSERT_CLEF);
    if (IsTablature())
        ConvertToNormal(pOp, pProgress);
    DeleteClefsAndKeySignatures(pOp, TRUE);
    InsertStartClef(pOp, CClefChunk::kindPercussion);
    pOp->EndOperation();
}

BOOL CStaff::ConvertToTablature(COperationManager* pRecorder, int nStringCount, const int* pStringPitches,
                                BOOL bReconvert, CProgressInterface* pProgress)
{
    // The line distance is shared out over stringCount - 1 gaps.
    if (nStringCount < 2)
        return FALSE;
    const CEntryRecorder entry(pRecorder, m_pOwner);
    COperationManager* pOp = entry.Get();
    if (GetMeasure(0) == nullptr || pOp == nullptr)
        return FALSE;
    pOp->BeginOperation(IDS_INSERT_CLEF);
    if (IsPercussion() || (bReconvert && IsTablature()))
        ConvertToNormal(pOp, nullptr);
    CStaffConversionProgress progress(pProgress, GetMeasureCount());
    progress.BeginPhase(0);
    StoreNoteKeys();
    // A single line has no distance to share out.
    SetConvertedLines(*this, pOp, nStringCount, 2, progress);
    DeleteClefsAndKeySignatures(pOp, TRUE);
    CClefChunk* pClef = InsertStartClef(pOp, CClefChunk::kindTablature);
    if (pClef != nullptr && pStringPitches != nullptr) {
        for (int j = 0; j < nStringCount; ++j)
            pClef->SetStringPitch(pOp, nStringCount - 1 - j, pStringPitches[j]);
    }
    progress.BeginPhase(1);
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        pMeasure->ConvertTablatureStems(pOp);
        pMeasure->RemoveEmptyVerticalEvents(pOp);
        progress.Advance();
    }
    SetNameAndAbbreviation(pOp, CString(), CString());
    for (int nVoice = 0; nVoice < VOICE_COUNT; ++nVoice) {
        if (IsRecording(pOp))
            pOp->RecordOperation(
                std::make_unique<COpStaffVoiceInstr>(this, nVoice, tagVoiceInstrumentSettings::TEMPLATE_PROGRAM));
        else
            SetVoiceProgram(nVoice, tagVoiceInstrumentSettings::TEMPLATE_PROGRAM);
    }
    SetTemplate(pOp, nStringCount == TABLATURE_GUITAR_STRINGS ? TABLATURE_GUITAR_TEMPLATE : TABLATURE_BASS_TEMPLATE);
    RefreshSpanners();
    UpdateSpannerAnchors();
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->UpdateTimePositions();
    }
    pOp->EndOperation();
    return TRUE;
}

void CStaff::SetHairpinPermill(COperationManager* pRecorder, int nBegin, int nEnd, int nKind)
{
    for (const auto& pSpanner : m_spanners) {
        auto* pLine = TagCast<CCrescendoChunkData>(pSpanner.get());
        if (pLine != nullptr && pLine->GetCreateParam() == nKind)
            pLine->ChangeBeginEndPermill(pRecorder, nBegin, nEnd);
    }
}

void CStaff::SetDynamicSpanPermill(COperationManager* pRecorder, int nBegin, int nEnd, int nKind)
{
    for (const auto& pSpanner : m_spanners) {
        auto* pHairpin = TagCast<CHairpinChunkData>(pSpanner.get());
        if (pHairpin != nullptr && pHairpin->GetCreateParam() == nKind)
            pHairpin->ChangeBeginEndPermill(pRecorder, nBegin, nEnd);
    }
}

void CStaff::SetAccelerandoValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind)
{
    for (const auto& pSpanner : m_spanners) {
        auto* pLine = TagCast<CAccelerandoChunkData>(pSpanner.get());
        if (pLine != nullptr && pLine->GetCreateParam() == nKind)
            pLine->ChangeBeginEndValues(pRecorder, nBegin, nEnd);
    }
}

void CStaff::SetDynamicVolume(COperationManager* pRecorder, int nVolume, int nCode)
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetDynamicsVolume(pRecorder, nVolume, nCode);
    }
}

void CStaff::SetTempoMarkValue(COperationManager* pRecorder, int nValue, int nCode)
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetTempoSymbolTempo(pRecorder, nValue, nCode);
    }
}

BOOL CStaff::DeleteRubatos(COperationManager* pRecorder)
{
    BOOL bDeleted = FALSE;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->DeleteRubatos(pRecorder))
            bDeleted = TRUE;
    }
    return bDeleted;
}

void CStaff::RelinkPedals()
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->RelinkPedals();
    }
}

BOOL CStaff::CompressTempoMarks(COperationManager* pRecorder, double dFactor)
{
    BOOL bChanged = FALSE;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->EvenOutTempos(pRecorder, dFactor))
            bChanged = TRUE;
    }
    return bChanged;
}

namespace {

// Runs the measure operation on each measure in order, as one step of the
// name when a recorder is given; TRUE when any measure answers TRUE.
template <typename Operation>
BOOL RunOnStaffMeasures(COperationManager* pRecorder, UINT nNameId, const std::vector<CMeasure*>& measures,
                        Operation&& operation)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(nNameId);
    BOOL bAny = FALSE;
    for (CMeasure* pMeasure : measures) {
        if (pMeasure == nullptr)
            continue;
        if constexpr (std::is_void_v<std::invoke_result_t<Operation&, CMeasure&>>)
            operation(*pMeasure);
        else if (operation(*pMeasure))
            bAny = TRUE;
    }
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    return bAny;
}

} // namespace

void CStaff::SetArpeggioProperty(COperationManager* pRecorder, int nValue)
{
    RunOnStaffMeasures(pRecorder, 0, m_measures,
                       [&](CMeasure& measure) { measure.SetArpeggioProperty(pRecorder, nValue); });
}

void CStaff::ChangeDurationParams(COperationManager* pRecorder, int nParam, int nValue, BOOL bStems, BOOL bRests)
{
    RunOnStaffMeasures(pRecorder, 0, m_measures, [&](CMeasure& measure) {
        measure.ChangeDurationParam(pRecorder, nParam, nValue, bRests, bStems);
    });
}

BOOL CStaff::ResetVelocities(COperationManager* pRecorder)
{
    return RunOnStaffMeasures(pRecorder, 0, m_measures,
                              [&](CMeasure& measure) { return measure.ResetVelocities(pRecorder); });
}

BOOL CStaff::CompressVelocities(COperationManager* pRecorder, double dFraction)
{
    return RunOnStaffMeasures(pRecorder, 0, m_measures,
                              [&](CMeasure& measure) { return measure.EvenOutVelocities(pRecorder, dFraction); });
}

void CStaff::ResetSelectedStems(COperationManager* pRecorder)
{
    RunOnStaffMeasures(pRecorder, IDS_CHANGE_ARTICULATION, m_measures,
                       [&](CMeasure& measure) { measure.ClearSelectedArticulations(pRecorder); });
}

void CStaff::ToggleSelectedParam5(COperationManager* pRecorder)
{
    RunOnStaffMeasures(pRecorder, 0, m_measures,
                       [&](CMeasure& measure) { measure.ToggleSelectedStemsParam5(pRecorder); });
}

void CStaff::ChangeSelectedArticulation(COperationManager* pRecorder, int nType, BOOL bAbove)
{
    RunOnStaffMeasures(pRecorder, IDS_CHANGE_ARTICULATION, m_measures,
                       [&](CMeasure& measure) { measure.ChangeSelectedArticulations(pRecorder, nType, bAbove); });
}

void CStaff::ApplyToSelectedChunks(COperationManager* pRecorder, int nParam, int nValue)
{
    RunOnStaffMeasures(pRecorder, 0, m_measures,
                       [&](CMeasure& measure) { measure.SetSelectedVoiceParams(pRecorder, nParam, nValue); });
}

void CStaff::SetNoteParam4Matching(COperationManager* pRecorder, const CNoteChunk* pModel, int nShape)
{
    RunOnStaffMeasures(pRecorder, 0, m_measures,
                       [&](CMeasure& measure) { measure.SetMatchingNoteHeadParam(pRecorder, pModel, nShape); });
}

void CStaff::SetSelectedNotesParam4(COperationManager* pRecorder, int nShape)
{
    RunOnStaffMeasures(pRecorder, 0, m_measures,
                       [&](CMeasure& measure) { measure.SetSelectedNoteHeadParam(pRecorder, nShape); });
}

void CStaff::RelinkTies(COperationManager* pRecorder)
{
    RunOnStaffMeasures(pRecorder, IDS_INSERT_MULTIPLE_TIE, m_measures,
                       [&](CMeasure& measure) { measure.InsertTiesOnStems(pRecorder); });
}

void CStaff::RefreshEventLayouts()
{
    RunOnStaffMeasures(nullptr, 0, m_measures, [](CMeasure& measure) { measure.RefreshEventLayout(); });
}

void CStaff::SwapSelectedStemOffsets(COperationManager* pRecorder)
{
    RunOnStaffMeasures(pRecorder, 0, m_measures,
                       [&](CMeasure& measure) { measure.SwapSelectedVoices(pRecorder); });
}

void CStaff::ReleaseSelectedFixedVoices(COperationManager* pRecorder)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(0);
    for (CDurationChunk* pChunk = NextDurationChunk(nullptr); pChunk != nullptr; pChunk = NextDurationChunk(pChunk)) {
        if (pChunk->IsSelected())
            pChunk->ClearPermanentVoice(pRecorder);
    }
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

std::vector<CStemChunk*> CStaff::CollectSelectedStems() const
{
    std::vector<CStemChunk*> stems;
    for (CDurationChunk* pChunk = NextDurationChunk(nullptr); pChunk != nullptr; pChunk = NextDurationChunk(pChunk)) {
        if (auto* pStem = TagCast<CStemChunk>(pChunk); pStem != nullptr && pStem->IsSelected())
            stems.push_back(pStem);
    }
    return stems;
}

BOOL CStaff::FlipSelectedStems(COperationManager* pRecorder)
{
    // Collected first: a flip may re-sort the voices of an event.
    const std::vector<CStemChunk*> stems = CollectSelectedStems();
    if (stems.empty())
        return FALSE;
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(0);
    for (CStemChunk* pStem : stems)
        pStem->FlipStem(pRecorder, FALSE);
    if (CMeasure* pFirst = GetNextMeasure(nullptr))
        pFirst->ReorderVoices(pRecorder, FALSE, FALSE);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    return TRUE;
}

void CStaff::SplitSelectedChords(COperationManager* pRecorder)
{
    // Collected first: every split adds a stem.
    const std::vector<CStemChunk*> stems = CollectSelectedStems();
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(0);
    for (CStemChunk* pStem : stems)
        pStem->SplitChord(pRecorder);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CStaff::MergeSelectedEvents(COperationManager* pRecorder)
{
    RegroupSelectedEvents(pRecorder, &CMeasure::JoinSelectedEvents);
}

void CStaff::SpreadSelectedEvents(COperationManager* pRecorder)
{
    RegroupSelectedEvents(pRecorder, &CMeasure::SplitSelectedEvents);
}

void CStaff::RegroupSelectedEvents(COperationManager* pRecorder, void (CMeasure::*pRegroup)(COperationManager*))
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(0);
    RunOnStaffMeasures(pRecorder, 0, m_measures, [&](CMeasure& measure) { (measure.*pRegroup)(pRecorder); });
    if (CMeasure* pFirst = GetNextMeasure(nullptr))
        pFirst->ReorderVoices(pRecorder, FALSE, FALSE);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CStaff::DeleteVoiceInRange(COperationManager* pRecorder, const CMeasure* pFirst, const CMeasure* pLast,
                                int nVoice)
{
    const int nFirst = pFirst != nullptr ? IndexOfMeasure(pFirst) : 0;
    const int nLast = pLast != nullptr ? IndexOfMeasure(pLast) : GetMeasureCount() - 1;
    if (nFirst < 0 || nLast < 0)
        return;
    RunOnStaffMeasures(pRecorder, 0, MeasuresInRange(nFirst, nLast),
                       [&](CMeasure& measure) { measure.DeleteVoice(pRecorder, nVoice); });
}

void CStaff::ApplyToChunks(COperationManager* pRecorder, LONG tag, BOOL bSelectedOnly, int nPlacement)
{
    RunOnStaffMeasures(pRecorder, 0, m_measures, [&](CMeasure& measure) {
        measure.SetChunkPlacement(pRecorder, tag, bSelectedOnly, nPlacement);
    });
}

void CStaff::SetMeasureParams(COperationManager* pRecorder, int nLength0, int nLength1, int nLength2)
{
    RunOnStaffMeasures(pRecorder, 0, m_measures, [&](CMeasure& measure) {
        measure.SetLayoutLengths(pRecorder, nLength0, nLength1, nLength2);
    });
}

void CStaff::SetLineSpacingRange(COperationManager* pRecorder, int nSpacing, int nFirst, int nLast)
{
    RunOnStaffMeasures(pRecorder, 0, MeasuresInRange(nFirst, nLast), [&](CMeasure& measure) {
        measure.SetParamRecorded(pRecorder, CMeasure::paramLayoutLength2, nSpacing);
    });
}

void CStaff::SetLineLayoutRange(COperationManager* pRecorder, int nFirst, int nLast, int nLineCount,
                                int nFirstLineStep, int nHiddenLines)
{
    RunOnStaffMeasures(pRecorder, 0, MeasuresInRange(nFirst, nLast), [&](CMeasure& measure) {
        measure.SetParamRecorded(pRecorder, CMeasure::paramStaffLineCount, nLineCount);
        measure.SetParamRecorded(pRecorder, CMeasure::paramFirstLineStep, nFirstLineStep);
        measure.SetParamRecorded(pRecorder, CMeasure::paramHiddenLineMask, nHiddenLines);
    });
}

void CStaff::SetParam0(int nValue)
{
    RunOnStaffMeasures(nullptr, 0, m_measures,
                       [&](CMeasure& measure) { measure.SetParam(CMeasure::paramLayoutLength0, nValue); });
}

void CStaff::SetParam1(int nValue)
{
    RunOnStaffMeasures(nullptr, 0, m_measures,
                       [&](CMeasure& measure) { measure.SetParam(CMeasure::paramLayoutLength1, nValue); });
}

void CStaff::SetParam2(int nValue)
{
    RunOnStaffMeasures(nullptr, 0, m_measures,
                       [&](CMeasure& measure) { measure.SetParam(CMeasure::paramLayoutLength2, nValue); });
}

void CStaff::CopyParamsToHiddenStart(COperationManager* pRecorder)
{
    const CMeasure* pVisible = FirstVisibleMeasure();
    if (pVisible == nullptr || pVisible->GetParam(CMeasure::paramLayoutLength2) == -1)
        return;
    const int nLength0 = pVisible->GetParam(CMeasure::paramLayoutLength0);
    const int nLength1 = pVisible->GetParam(CMeasure::paramLayoutLength1);
    const int nLength2 = pVisible->GetParam(CMeasure::paramLayoutLength2);
    RunOnStaffMeasures(pRecorder, 0, MeasuresInRange(0, IndexOfMeasure(pVisible) - 1), [&](CMeasure& measure) {
        measure.SetLayoutLengths(pRecorder, nLength0, nLength1, nLength2);
    });
}

void CStaff::UpdateTimePositions()
{
    RunOnStaffMeasures(nullptr, 0, m_measures, [](CMeasure& measure) { measure.UpdateTimePositions(); });
}

void CStaff::ShowHiddenMeasures(COperationManager* pRecorder, int nFirst, int nLast, BOOL bWithRest)
{
    RunOnStaffMeasures(pRecorder, IDS_SHOW_HIDE_MEASURE, MeasuresInRange(nFirst, nLast), [&](CMeasure& measure) {
        if (measure.IsShown())
            return;
        measure.SetShown(pRecorder, TRUE);
        if (bWithRest)
            measure.InsertCentredWholeRest(pRecorder);
    });
}

void CStaff::FixSpannerMarkersAtEnds(COperationManager* pRecorder, CScoreObjectList* pRemoved)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(0);
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        pMeasure->FixLeadingSpannerMarkers(pRecorder, pRemoved);
        if (pMeasure->CountVerticalEvents() > 0)
            break;
    }
    for (auto it = m_measures.rbegin(); it != m_measures.rend(); ++it) {
        if (*it == nullptr)
            continue;
        (*it)->FixTrailingSpannerMarkers(pRecorder, pRemoved);
        if ((*it)->CountVerticalEvents() > 0)
            break;
    }
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CStaff::SetCopyMarkByVoices(const int* pVoices, int nCount, BOOL bClearOthers)
{
    RunOnStaffMeasures(nullptr, 0, m_measures,
                       [&](CMeasure& measure) { measure.MarkVoicesForCopy(pVoices, nCount, bClearOthers, FALSE); });
    for (const auto& pSpanner : m_spanners)
        pSpanner->CopyMarkVoices(pVoices, nCount);
}

const tagVoiceInstrumentSettings& CStaff::GetVoiceSettings(int nVoice) const
{
    return m_voices[nVoice >= 0 && nVoice < VOICE_COUNT ? nVoice : 0];
}

tagVoiceInstrumentSettings& CStaff::GetVoiceSettings(int nVoice)
{
    return m_voices[nVoice >= 0 && nVoice < VOICE_COUNT ? nVoice : 0];
}

int CStaff::GetVoiceProgram(int nVoice) const
{
    return GetVoiceSettings(nVoice).program;
}

void CStaff::SetVoiceProgram(int nVoice, int nProgram)
{
    GetVoiceSettings(nVoice).program = static_cast<BYTE>(nProgram);
}

void CStaff::Write(CZuzWriter& writer, BOOL bCopy) const
{
    writer.BeginRecord(GetTag(), GetObjectId());
    const CPart* pPart = GetPart();
    writer.WriteInt(pPart != nullptr ? pPart->GetObjectId() : 0, 4);
    writer.WriteInt(m_nIndex, 4);
    writer.WriteString(m_strName, TEXT_ENCODING_UTF8);
    writer.WriteString(m_strAbbreviation, TEXT_ENCODING_UTF8);
    writer.WriteInt(m_nFlags, 4);
    writer.WriteInt(m_nTemplateIndex, 4);
    writer.WriteInt(m_nKind, 1);
    for (const tagVoiceInstrumentSettings& voice : m_voices)
        WriteVoiceSettings(writer, voice);
    WritePercussionMap(m_percussionMap, writer);
    const int nMeasures = GetMeasureCount() & 0xFFFF;
    writer.WriteInt(nMeasures, 2);
    for (int k = 0; k < nMeasures; ++k) {
        const CMeasure* pMeasure = m_measures[static_cast<size_t>(k)];
        writer.WriteInt(pMeasure != nullptr ? pMeasure->GetObjectId() : 0, 4);
    }
    // A spanner that lost an end it needs (a tie without one of its heads)
    // is left out: its record could not name it.
    const auto written = [bCopy](const CLongChunkData& spanner) {
        return spanner.IsComplete() && (!bCopy || spanner.IsCopyMarked());
    };
    std::vector<int> spannerIds;
    for (const auto& pSpanner : m_spanners) {
        if (written(*pSpanner))
            spannerIds.push_back(pSpanner->GetObjectId());
    }
    WriteIntArray(writer, spannerIds);
    writer.EndRecord();
    for (const auto& pSpanner : m_spanners) {
        if (written(*pSpanner))
            pSpanner->WriteRecord(writer);
    }
}

void CStaff::Read(CZuzReader& reader)
{
    ResizeReferenceLists(3);
    GetReferenceList(PART_ID_LIST).assign(1, reader.ReadInt(4));
    m_nIndex = reader.ReadInt(4);
    reader.ReadString(m_strName, TEXT_ENCODING_UTF8);
    reader.ReadString(m_strAbbreviation, TEXT_ENCODING_UTF8);
    m_nFlags = reader.ReadInt(4);
    m_nTemplateIndex = reader.ReadInt(4);
    m_nKind = static_cast<BYTE>(reader.ReadInt(1));
    if (reader.GetVersion() >= ZUZ_VERSION_VOICE_INSTRUMENTS) {
        for (tagVoiceInstrumentSettings& voice : m_voices)
            ReadVoiceSettings(reader, voice);
    }
    if (reader.GetVersion() >= ZUZ_VERSION_FULL_PERCUSSION_MAP) {
        ReadPercussionMap(m_percussionMap, reader);
    } else {
        const std::vector<BYTE>& shared = reader.GetSharedPercussionMap();
        if (shared.size() == sizeof(PercussionMap))
            std::memcpy(&m_percussionMap, shared.data(), sizeof(PercussionMap));
    }
    std::vector<int> measureIds;
    reader.ReadIntArray(measureIds);
    m_measures.assign(measureIds.size(), nullptr);
    GetReferenceList(MEASURE_ID_LIST) = std::move(measureIds);
    reader.ReadIntArray(GetReferenceList(SPANNER_ID_LIST));
}

void CStaff::LinkReference(CScoreObject* pObject, CLoadedObjects& load)
{
    const auto& lists = GetReferenceLists();
    if (lists.size() <= SPANNER_ID_LIST)
        return;
    const int nId = pObject->GetObjectId();
    if (auto* pMeasure = TagCast<CMeasure>(pObject)) {
        const auto& ids = lists[MEASURE_ID_LIST];
        const auto it = std::find(ids.begin(), ids.end(), nId);
        const auto nSlot = static_cast<size_t>(it - ids.begin());
        // Only a measure that names this staff in turn takes a slot, so
        // that no measure of a damaged file sits in two staves.
        const auto& measureLists = pMeasure->GetReferenceLists();
        const bool bNamesThis = measureLists.size() > CMeasure::STAFF_ID_LIST
                                && !measureLists[CMeasure::STAFF_ID_LIST].empty()
                                && measureLists[CMeasure::STAFF_ID_LIST][0] == GetObjectId();
        if (it != ids.end() && bNamesThis && nSlot < m_measures.size() && m_measures[nSlot] == nullptr)
            SetMeasureAt(static_cast<int>(nSlot), pMeasure);
    } else if (auto* pPart = TagCast<CPart>(pObject);
               pPart != nullptr && m_pOwner == nullptr && nId == lists[PART_ID_LIST].front()) {
        m_pOwner = pPart->GetSystemManager();
    } else if (auto* pSpanner = TagCast<CLongChunkData>(pObject)) {
        // Only a spanner that names this staff in turn: one whose staff is
        // missing stays with the load, which frees it.
        const auto& spannerLists = pSpanner->GetReferenceLists();
        const bool bNamesThis = !spannerLists.empty() && !spannerLists[CLongChunkData::STAFF_ID_LIST].empty()
                                && spannerLists[CLongChunkData::STAFF_ID_LIST][0] == GetObjectId();
        if (bNamesThis && HasReference(SPANNER_ID_LIST, nId) && FindSpannerById(nId) == nullptr) {
            if (std::unique_ptr<CLongChunkData> pTaken = load.Take(pSpanner))
                AddSpanner(std::move(pTaken));
        }
    }
}

void CStaff::PostLoad()
{
    FillMissingMeasures();
    RefreshSpanners();
    UpdateSpannerAnchors();
}

void CStaff::CollectInto(CScoreObjectList& objects)
{
    CScoreObject::CollectInto(objects);
    for (const auto& pSpanner : m_spanners)
        pSpanner->CollectInto(objects);
}

CLongChunkData* CStaff::AddSpanner(std::unique_ptr<CLongChunkData> pSpanner)
{
    pSpanner->SetStaffPointer(this);
    m_spanners.push_back(std::move(pSpanner));
    return m_spanners.back().get();
}

std::unique_ptr<CLongChunkData> CStaff::RemoveSpanner(const CLongChunkData* pSpanner)
{
    const auto it = std::find_if(m_spanners.begin(), m_spanners.end(), Holds(pSpanner));
    if (it == m_spanners.end())
        return nullptr;
    std::unique_ptr<CLongChunkData> pReleased = std::move(*it);
    m_spanners.erase(it);
    return pReleased;
}

CLongChunkData* CStaff::FindSpannerById(int nId) const
{
    const auto it = std::find_if(m_spanners.begin(), m_spanners.end(),
                                 [nId](const auto& pSpanner) { return pSpanner->GetObjectId() == nId; });
    return it != m_spanners.end() ? it->get() : nullptr;
}

void CStaff::AppendStaffContent(CStaff& other)
{
    for (CMeasure* pMeasure : std::exchange(other.m_measures, {}))
        InsertMeasureAt(GetMeasureCount(), pMeasure);
    for (auto& pSpanner : std::exchange(other.m_spanners, {}))
        AddSpanner(std::move(pSpanner));
}

void CStaff::RefreshSpanners()
{
    for (const auto& pSpanner : m_spanners)
        pSpanner->RebuildViews();
    if (auto* pTrack = static_cast<CMidiTrack*>(GetSyncPartner()))
        pTrack->FlushPendingUpdates();
}

void CStaff::UpdateSpannerAnchors()
{
    for (const auto& pSpanner : m_spanners)
        pSpanner->LayoutViews();
}

void CStaff::ClearSpannerMarks()
{
    for (const auto& pSpanner : m_spanners)
        pSpanner->ClearMarked();
}

void CStaff::DeleteInvalidSpanners(COperationManager* pRecorder)
{
    std::vector<CLongChunkData*> invalid;
    for (const auto& pSpanner : m_spanners) {
        if (!pSpanner->IsValid())
            invalid.push_back(pSpanner.get());
    }
    for (CLongChunkData* pSpanner : invalid)
        pSpanner->Delete(pRecorder, 0);
}

void CStaff::SetSlurExtension(COperationManager* pRecorder, int nValue, BOOL bOn)
{
    for (const auto& pSpanner : m_spanners) {
        if (auto* pSlur = TagCast<CSlurChunkData>(pSpanner.get()))
            pSlur->SetExtendDuration(pRecorder, nValue, bOn);
    }
}

void CStaff::SetTrillValue(COperationManager* pRecorder, int nLevel)
{
    for (const auto& pSpanner : m_spanners) {
        if (auto* pTrill = TagCast<CTrillChunkData>(pSpanner.get()))
            pTrill->ChangePermutationLevel(pRecorder, nLevel);
    }
}

void CStaff::DeleteContent(COperationManager* pRecorder)
{
    if (!IsOssia()) {
        std::vector<CStaff*> ossias;
        for (int i = 0; i < CountOssiaAbove(); ++i)
            ossias.push_back(GetOssiaAbove(i));
        for (int i = 0; i < CountOssiaBelow(); ++i)
            ossias.push_back(GetOssiaBelow(i));
        for (CStaff* pOssia : ossias)
            pOssia->DeleteContent(pRecorder);
    }
    DeleteAllSpanners(pRecorder);
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_measures)) {
        if (pMeasure != nullptr)
            pMeasure->ClearContents(pRecorder, FALSE);
    }
}

void CStaff::CopyInto(CStaff* pTarget, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                      int nBarIndex, int nOffset) const
{
    if (pTarget == nullptr || pRecorder == nullptr || pPasteMap == nullptr)
        return;
    std::vector<CLongChunkData*> spanners;
    for (const auto& pSpanner : m_spanners)
        spanners.push_back(pSpanner.get());
    for (CLongChunkData* pSpanner : spanners)
        pSpanner->PasteInto(pTarget, pRecorder, pPasteMap, nBarIndex, nOffset);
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
    for (int k = GetMeasureCount() - 1; k >= 0; --k) {
        if (CMeasure* pMeasure = GetMeasure(k))
            pMeasure->DeleteMeasure(pRecorder);
    }
    CPart* pPart = GetPart();
    if (bRecording) {
        pRecorder->RecordOperation(std::make_unique<COpStaffBracketing>(this, m_nFlags));
        pRecorder->BeginOperation(IDS_CHANGE_DRUM_SET);
        pRecorder->RecordOperation(std::make_unique<COpStaffDrumSet>(this, m_percussionMap));
        pRecorder->EndOperation();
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

void CStaff::DeleteAllSpanners(COperationManager* pRecorder)
{
    while (!m_spanners.empty()) {
        CLongChunkData* pFirst = m_spanners.front().get();
        pFirst->Delete(pRecorder, 0);
        // A spanner that refuses to go would be met again and again.
        if (!m_spanners.empty() && m_spanners.front().get() == pFirst)
            break;
    }
    if (CPart* pPart = GetPart())
        pPart->InvalidateLayout();
}

BOOL CStaff::UpdateOssiaVisibility(COperationManager* pRecorder)
{
    if (!IsOssia())
        return TRUE;
    BOOL bAnyView = FALSE;
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_measures)) {
        if (pMeasure == nullptr)
            continue;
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
    if (&other == this)
        return;
    for (auto& pSpanner : std::exchange(m_spanners, {}))
        other.AddSpanner(std::move(pSpanner));
    const int nCount = std::min(GetMeasureCount(), other.GetMeasureCount());
    for (int i = 0; i < nCount; ++i) {
        if (m_measures[i] != nullptr)
            m_measures[i]->MoveChunksTo(other.GetMeasure(i));
    }
}

void CStaff::SetTupletText(COperationManager* pRecorder, int nActual, int nNormal, const std::string& text)
{
    for (const auto& pSpanner : m_spanners) {
        auto* pTuplet = TagCast<CTupletChunkData>(pSpanner.get());
        if (pTuplet != nullptr && pTuplet->GetActual() == nActual && pTuplet->GetNormal() == nNormal)
            pTuplet->RecordSetData(pRecorder, nActual, nNormal, text);
    }
}

void CStaff::RefreshTrillsAndTuplets()
{
    for (const auto& pSpanner : m_spanners) {
        if (IsA<CTrillChunkData>(pSpanner.get()) || IsA<CTupletChunkData>(pSpanner.get())) {
            pSpanner->RebuildViews();
            pSpanner->LayoutViews();
        }
    }
}

void CStaff::ShowHideTupletRun(COperationManager* pRecorder, int nActual, int nNormal, const CLongChunkData* pTuplet,
                               BOOL bHidden)
{
    const CLongChunkEnd* pStart = pTuplet != nullptr ? pTuplet->GetBeginMarker() : nullptr;
    if (pStart == nullptr || pStart->GetMeasure() == nullptr)
        return;
    int nPrevious = IndexOfMeasure(pStart->GetMeasure());
    std::vector<CTupletChunkData*> run;
    for (int k = nPrevious; k >= 0 && k < GetMeasureCount() && k <= nPrevious + 1; ++k) {
        const CMeasure* pMeasure = GetMeasure(k);
        if (pMeasure == nullptr)
            break;
        for (const auto& pChunk : pMeasure->GetChunks()) {
            if (pChunk->GetTag() != TAG_TUPLET_BEGIN)
                continue;
            nPrevious = k;
            auto* pFound = TagCast<CTupletChunkData>(static_cast<CLongChunkEnd*>(pChunk.get())->GetSpanner());
            if (pFound != nullptr && pFound->GetActual() == nActual && pFound->GetNormal() == nNormal)
                run.push_back(pFound);
        }
    }
    for (CTupletChunkData* pMember : run)
        pMember->SetHidden(pRecorder, bHidden);
}

namespace {

// Whether the beaming of the run fits the tuplet pattern's mode.
BOOL PatternBeamingFits(const std::vector<CDurationChunk*>& chunks, int nFirst, int nEnd, int nMode)
{
    switch (nMode) {
    case 0:
        return IsWholeBeam(chunks, nFirst, nEnd);
    case 1:
        return CommonBeam(chunks, nFirst, nEnd) != nullptr && !IsWholeBeam(chunks, nFirst, nEnd);
    case 2:
        return HasBeamedChunk(chunks, nFirst, nEnd);
    case 3:
        return !HasBeamedChunk(chunks, nFirst, nEnd);
    default:
        return TRUE;
    }
}

BOOL HasTupletInVoice(const CDurationChunk& chunk, int nVoice)
{
    for (int i = 0; i < chunk.GetTupletCount(); ++i) {
        if (chunk.GetTuplet(i)->GetVoice() == nVoice)
            return TRUE;
    }
    return FALSE;
}

// Stems and tablature stems, not rests.
BOOL IsStemKind(const CDurationChunk* pChunk)
{
    return IsA<CStemChunk>(pChunk) || IsA<CTabulatureStemChunk>(pChunk);
}

} // namespace

void CStaff::CreateTupletsByPattern(COperationManager* pRecorder, const std::string& pattern, int nMode, int nVoice,
                                    const tagTupletData& values)
{
    if (pattern.empty())
        return;
    const BOOL bRecording = IsRecording(pRecorder);
    if (bRecording)
        pRecorder->BeginOperation(0);
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_measures)) {
        if (pMeasure == nullptr)
            continue;
        std::vector<CVerticalEventChunk*> events;
        pMeasure->CollectVerticalEvents(events);
        std::vector<CDurationChunk*> chunks;
        std::string text;
        for (CVerticalEventChunk* pEvent : events) {
            if (CDurationChunk* pChunk = pEvent->GetVoiceChunk(nVoice)) {
                chunks.push_back(pChunk);
                text += RhythmCode(*pChunk);
            }
        }
        const size_t nPatternChunks = pattern.size() / 2;
        for (size_t b = text.find(pattern); b != std::string::npos;) {
            const size_t c = std::min(b / 2, chunks.size() - 1);
            const size_t e = std::min(chunks.size(), std::max(c + nPatternChunks, c + 1));
            if (HasTupletInVoice(*chunks[c], nVoice)
                || !PatternBeamingFits(chunks, static_cast<int>(c), static_cast<int>(e), nMode)) {
                b = text.find(pattern, b + 1);
                continue;
            }
            const int nStart = std::max(chunks[c]->GetVerticalEventPosition() - 1, 0);
            const int nEnd = chunks[e - 1]->GetVerticalEventPosition() + 1;
            if (CTupletChunkData* pTuplet = CreateTuplet(pRecorder, pMeasure, nStart, pMeasure, nEnd)) {
                pTuplet->RecordSetData(pRecorder, values.nActual, values.nNormal, values.text);
                pTuplet->ChangeVoice(pRecorder, nVoice);
                pTuplet->RebuildViews();
            }
            b = text.find(pattern, b + pattern.size());
        }
    }
    RefreshSpanners();
    UpdateSpannerAnchors();
    if (bRecording)
        pRecorder->EndOperation();
}

void CStaff::BeamSelectedStems(COperationManager* pRecorder, int nVoice, BOOL bGrace)
{
    constexpr int QUARTER_VALUE = 4;
    std::vector<CDurationChunk*> stems;
    for (CDurationChunk* pChunk = NextDurationChunk(nullptr); pChunk != nullptr; pChunk = NextDurationChunk(pChunk)) {
        if (IsStemKind(pChunk) && pChunk->IsSelected() && pChunk->GetNoteValue() > QUARTER_VALUE
            && pChunk->GetVoiceSlot() == nVoice && (pChunk->GetGraceKind() != 0) == (bGrace != FALSE))
            stems.push_back(pChunk);
    }
    if (stems.empty())
        return;
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(pRecorder, this);
    if (pBeam == nullptr)
        return;
    for (CDurationChunk* pStem : stems)
        pBeam->AssociateStem(pRecorder, pStem);
    pBeam->AlignEndStems(pRecorder);
}

BOOL CStaff::DetachSelectedFromBeams(COperationManager* pRecorder)
{
    std::vector<CDurationChunk*> beamed;
    for (CDurationChunk* pChunk = NextDurationChunk(nullptr); pChunk != nullptr; pChunk = NextDurationChunk(pChunk)) {
        if (IsStemKind(pChunk) && pChunk->IsSelected() && pChunk->GetBeam() != nullptr)
            beamed.push_back(pChunk);
    }
    const CBeamChunkData* pCommon = beamed.empty() ? nullptr : beamed.front()->GetBeam();
    BOOL bOneBeam = pCommon != nullptr;
    for (CDurationChunk* pStem : beamed) {
        bOneBeam = bOneBeam && pStem->GetBeam() == pCommon;
        pStem->GetBeam()->DeassociateStem(pRecorder, pStem);
    }
    return bOneBeam;
}

void CStaff::RemoveLonelyBeams(COperationManager* pRecorder)
{
    std::vector<CDurationChunk*> lonely;
    for (CDurationChunk* pChunk = NextDurationChunk(nullptr); pChunk != nullptr; pChunk = NextDurationChunk(pChunk)) {
        const CBeamChunkData* pBeam = IsStemKind(pChunk) ? pChunk->GetBeam() : nullptr;
        if (pBeam != nullptr && pBeam->GetStemCount() <= 1)
            lonely.push_back(pChunk);
    }
    for (CDurationChunk* pStem : lonely)
        pStem->GetBeam()->DeassociateStem(pRecorder, pStem);
}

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
        pProgress->BeginSubRange(static_cast<int>(lines.size()));
    }
    for (tagLyricLineText& line : lines) {
        if (pDictionary != nullptr && !line.events.empty())
            pDictionary->CorrectLyricLine(line, pProgress);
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
                const int nLength = std::max(line.offsets[j + 1] - nStart - 1, 0);
                CVerticalEventChunk* pEvent = line.events[j];
                const tagLyric old = pEvent->GetLyric(static_cast<int>(nLine));
                const CString strText = pRoutines->ReplaceShapeWildcards(line.strText.Mid(nStart, nLength), FALSE);
                pEvent->StoreLyric(tagLyric(strText, old.separator, old.line), static_cast<int>(nLine));
            }
        }
    }
    if (pProgress != nullptr)
        pProgress->EndSubRange();
}

int CStaff::CommonDivisions() const
{
    constexpr int FIRST_SUBDIVIDED_VALUE = 5;
    int nCommon = 1;
    for (CDurationChunk* pChunk = NextDurationChunk(nullptr); pChunk != nullptr; pChunk = NextDurationChunk(pChunk)) {
        const int nValue = pChunk->GetNoteValue();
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

void CStaff::CollectUsedKeys(bool used[256]) const
{
    for (CDurationChunk* pChunk = NextDurationChunk(nullptr); pChunk != nullptr; pChunk = NextDurationChunk(pChunk)) {
        const auto* pStem = TagCast<CStemChunk>(pChunk);
        for (int i = 0; pStem != nullptr && i < pStem->GetHeadCount(); ++i) {
            const int nKey = pStem->GetHead(i)->GetMidiKey(FALSE);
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
    return m_pOwner != nullptr ? m_pOwner->NextObjectId() : 0;
}

CObjectIdCounter* CStaff::GetObjectIdCounter() const
{
    return m_pOwner != nullptr ? m_pOwner->GetObjectIdCounter() : nullptr;
}

} // namespace tv
