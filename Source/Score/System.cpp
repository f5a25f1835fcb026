#include "Score/System.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiSystem.h"
#include "Score/BarlineChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LoadedObjects.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/ScorePage.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"
#include "Undo/SystemOperations.h"
#include "Undo/TimeSignatureOperations.h"

#include <algorithm>
#include <string>
#include <utility>

namespace tv {

CSystem::CSystem(int nId, int nMeasureSlots, CSystemManager* pOwner, int nIndex)
    : CScoreObject(TAG, nId), m_nIndex(nIndex), m_pOwner(pOwner),
      m_measures(static_cast<size_t>(std::max(nMeasureSlots, 0)))
{
}

CSystem::~CSystem()
{
    // A time signature that governs no other system goes with this one.
    // The pointer is cleared first: the measures' rhythm is not checked
    // again while the staves they name may be gone.
    if (CTimeSignatureChunk* pTimeSignature = std::exchange(m_pTimeSignature, nullptr))
        pTimeSignature->DetachSystem(this, TRUE);
    ClearBarline(TRUE, nullptr);
    ClearBarline(FALSE, nullptr);
    // The slots are empty while their measures go.
    std::vector<std::unique_ptr<CMeasure>> measures = std::move(m_measures);
    measures.clear();
}

CPart* CSystem::GetPart() const
{
    return m_pOwner != nullptr ? m_pOwner->GetPart() : nullptr;
}

CScore* CSystem::GetScore() const
{
    const CPart* pPart = GetPart();
    return pPart != nullptr ? pPart->GetScore() : nullptr;
}

IPropertiesOwner* CSystem::GetDocumentSettings() const
{
    return m_pOwner != nullptr ? m_pOwner->GetDocumentSettings() : nullptr;
}

BOOL CSystem::IsFirstSystem() const
{
    return m_pOwner != nullptr && m_pOwner->GetFirstSystem() == this;
}

CSystem* CSystem::GetNext() const
{
    return GetNeighbour(Direction::Next);
}

CSystem* CSystem::GetPrevious() const
{
    return GetNeighbour(Direction::Previous);
}

CSystem* CSystem::GetNeighbour(Direction direction) const
{
    const BOOL bNext = direction == Direction::Next;
    if (const CBarlineChunk* pBarline = bNext ? m_pRightBarline : m_pLeftBarline)
        return bNext ? pBarline->GetSystemAfter() : pBarline->GetSystemBefore();
    return m_pOwner != nullptr ? m_pOwner->GetSystem(m_nIndex + StepOf(direction)) : nullptr;
}

void CSystem::InitWithMeasures(CSystemManager* pOwner, const std::vector<CStaff*>& staves, int nIndex, int nWidth)
{
    m_pOwner = pOwner;
    SetWidth(nWidth);
    m_nIndex = nIndex;
    m_measures.clear();
    for (CStaff* pStaff : staves) {
        auto* pMeasure = m_measures.emplace_back(std::make_unique<CMeasure>(pOwner->NextObjectId())).get();
        pMeasure->SetSystem(this);
        pStaff->InsertMeasureAt(nIndex, pMeasure);
    }
}

void CSystem::InitWithOneMeasure(CSystemManager* pOwner, const std::vector<CStaff*>& staves, int nMeasureId,
                                 int nWidth)
{
    m_pOwner = pOwner;
    SetWidth(nWidth);
    m_nIndex = 0;
    m_measures.clear();
    if (staves.empty())
        return;
    auto* pMeasure = m_measures.emplace_back(std::make_unique<CMeasure>(nMeasureId)).get();
    pMeasure->SetSystem(this);
    staves.front()->InsertMeasureAt(0, pMeasure);
}

int CSystem::EnsureMeasures()
{
    const int nStaves = m_pOwner != nullptr ? m_pOwner->GetStaffCount() : 0;
    for (int s = 0; s < nStaves; ++s) {
        if (GetMeasure(s) == nullptr)
            CMeasure::CreateAt(m_pOwner->NextObjectId(), this, m_pOwner->GetStaff(s));
    }
    return nStaves;
}

void CSystem::RealignMeasures(const std::vector<CStaff*>& staves)
{
    // Measures whose staff is gone stay in the old slots and go with them.
    std::vector<std::unique_ptr<CMeasure>> old =
        std::exchange(m_measures, std::vector<std::unique_ptr<CMeasure>>(staves.size()));
    for (std::unique_ptr<CMeasure>& pMeasure : old) {
        if (pMeasure == nullptr)
            continue;
        const auto it = std::find(staves.begin(), staves.end(), pMeasure->GetStaff());
        if (it != staves.end() && pMeasure->GetStaff() != nullptr)
            m_measures[static_cast<size_t>(it - staves.begin())] = std::move(pMeasure);
    }
}

CMeasure* CSystem::GetMeasure(int nSlot) const
{
    if (nSlot < 0 || nSlot >= GetMeasureCount())
        return nullptr;
    return m_measures[static_cast<size_t>(nSlot)].get();
}

CMeasure* CSystem::AdoptMeasureAt(int nSlot, std::unique_ptr<CMeasure> pMeasure)
{
    if (nSlot < 0)
        return nullptr;
    if (nSlot >= GetMeasureCount())
        m_measures.resize(static_cast<size_t>(nSlot) + 1);
    if (pMeasure != nullptr)
        pMeasure->SetSystem(this);
    m_measures[static_cast<size_t>(nSlot)] = std::move(pMeasure);
    return m_measures[static_cast<size_t>(nSlot)].get();
}

void CSystem::SetMeasureAt(int nSlot, CMeasure* pMeasure)
{
    if (pMeasure == nullptr || pMeasure != GetMeasure(nSlot))
        AdoptMeasureAt(nSlot, std::unique_ptr<CMeasure>(pMeasure));
}

std::unique_ptr<CMeasure> CSystem::TakeMeasureAt(int nSlot)
{
    if (nSlot < 0 || nSlot >= GetMeasureCount())
        return nullptr;
    return std::move(m_measures[static_cast<size_t>(nSlot)]);
}

int CSystem::IndexOfMeasure(const CMeasure* pMeasure) const
{
    if (pMeasure == nullptr)
        return -1;
    const auto it = std::find_if(m_measures.begin(), m_measures.end(), Holds(pMeasure));
    return it != m_measures.end() ? static_cast<int>(it - m_measures.begin()) : -1;
}

CMeasure* CSystem::FindMeasureById(int nId) const
{
    const auto it = std::find_if(m_measures.begin(), m_measures.end(), [nId](const auto& p) {
        return p != nullptr && p->GetObjectId() == nId;
    });
    return it != m_measures.end() ? it->get() : nullptr;
}

CMeasure* CSystem::GetRegularMeasure(int n) const
{
    for (const auto& pMeasure : m_measures) {
        const CStaff* pStaff = pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
        if (pStaff != nullptr && !pStaff->IsOssia() && n-- == 0)
            return pMeasure.get();
    }
    return nullptr;
}

CMeasure* CSystem::GetFirstShownMeasure() const
{
    const auto it = std::find_if(m_measures.begin(), m_measures.end(),
                                 [](const auto& p) { return p != nullptr && p->IsShown(); });
    return it != m_measures.end() ? it->get() : nullptr;
}

CMeasure* CSystem::GetLastShownMeasure() const
{
    const auto it = std::find_if(m_measures.rbegin(), m_measures.rend(),
                                 [](const auto& p) { return p != nullptr && p->IsShown(); });
    return it != m_measures.rend() ? it->get() : nullptr;
}

BOOL CSystem::HasSelectedMeasure() const
{
    return std::any_of(m_measures.begin(), m_measures.end(),
                       [](const auto& p) { return p != nullptr && p->IsMeasureSelected(); });
}

BOOL CSystem::HasHighlightedMeasure() const
{
    return std::any_of(m_measures.begin(), m_measures.end(),
                       [](const auto& p) { return p != nullptr && p->IsMeasureMarked(); });
}

BOOL CSystem::HasRepeatLastMeasure() const
{
    BOOL bAny = FALSE;
    ForEachMeasure([&bAny](const CMeasure& measure) { bAny = bAny || measure.IsRepeatLast(); });
    return bAny;
}

BOOL CSystem::HasRhythmErrorAbove(int n) const
{
    for (int s = 0; s < std::min(n, GetMeasureCount()); ++s) {
        const CMeasure* pMeasure = GetMeasure(s);
        if (pMeasure != nullptr && pMeasure->HasRhythmError())
            return TRUE;
    }
    return FALSE;
}

void CSystem::MarkAllRhythmErrors()
{
    ForEachMeasure([](CMeasure& measure) { measure.SetRhythmError(TRUE); });
}

BOOL CSystem::AreAllMeasuresEmpty() const
{
    BOOL bEmpty = !StartsTimeSignature();
    ForEachMeasure([&bEmpty](const CMeasure& measure) { bEmpty = bEmpty && measure.IsEmpty(); });
    return bEmpty;
}

void CSystem::GetShownMask(std::vector<DWORD>& mask) const
{
    for (int s = 0; s < GetMeasureCount(); ++s) {
        const CMeasure* pMeasure = GetMeasure(s);
        if (pMeasure == nullptr || !pMeasure->IsShown())
            continue;
        const auto nWord = static_cast<size_t>(s / 32);
        if (mask.size() <= nWord)
            mask.resize(nWord + 1, 0);
        mask[nWord] |= DWORD{1} << (s % 32);
    }
}

void CSystem::ShiftImagePages(int nOffset)
{
    ForEachMeasure([nOffset](CMeasure& measure) {
        tagImageRegion region = measure.GetImageRegion();
        if (!region.IsSet())
            return;
        region.page += nOffset;
        measure.SetImageRegion(region);
    });
}

void CSystem::ClearMeasureSelection()
{
    ForEachMeasure([](CMeasure& measure) { measure.DeselectMeasure(); });
}

CStaff* CSystem::GetStaffOfMeasure(int nSlot) const
{
    const CMeasure* pMeasure = GetMeasure(nSlot);
    return pMeasure != nullptr ? pMeasure->GetStaff() : nullptr;
}

void CSystem::CleanUpRecognisedEvents(COperationManager* pManager)
{
    ForEachMeasure([pManager](CMeasure& measure) { measure.CleanUpRecognisedEvents(pManager); });
}

void CSystem::ReorderVoices(COperationManager* pManager, BOOL bGraceOnly)
{
    ForEachMeasure([pManager, bGraceOnly](CMeasure& measure) { measure.ReorderVoices(pManager, bGraceOnly, FALSE); });
}

void CSystem::RestateKeySignatures(COperationManager* pRecorder)
{
    ForEachMeasure([pRecorder](CMeasure& measure) {
        CKeySignatureChunk* pKeySignature = measure.GetKeySignature();
        if (pKeySignature != nullptr && pKeySignature->GetMeasure() == &measure)
            pKeySignature->Change(pRecorder, pKeySignature->GetCount(), pKeySignature->GetKind(), TRUE);
    });
}

void CSystem::UnifyKeySignatures(COperationManager* pRecorder)
{
    CMeasure* pFirst = GetFirstShownMeasure();
    if (pFirst == nullptr)
        pFirst = GetMeasure(0);
    const CKeySignatureChunk* pModel = pFirst != nullptr ? pFirst->GetKeySignature() : nullptr;
    if (pModel != nullptr && pModel->GetMeasure() != pFirst)
        pModel = nullptr;
    const int nCount = pModel != nullptr ? pModel->GetCount() : 0;
    const int nKind = pModel != nullptr ? pModel->GetKind() : 0;
    const BOOL bCourtesy = pModel != nullptr ? pModel->IsCourtesy() : FALSE;
    ForEachMeasure([&](CMeasure& measure) {
        if (&measure == pFirst)
            return;
        CKeySignatureChunk* pOwn = measure.GetKeySignature();
        if (pOwn != nullptr && pOwn->GetMeasure() != &measure)
            pOwn = nullptr;
        if (pModel == nullptr) {
            if (pOwn != nullptr)
                pOwn->Delete(pRecorder);
            return;
        }
        if (pOwn == nullptr)
            pOwn = CKeySignatureChunk::Insert(pRecorder, m_pOwner->NextObjectId(), &measure);
        if (pOwn != nullptr)
            pOwn->Change(pRecorder, nCount, nKind, bCourtesy);
    });
}

void CSystem::RemapTextStyles(COperationManager* pRecorder, const std::map<int, int>& styleMap)
{
    ForEachMeasure([&](CMeasure& measure) { measure.RemapTextStyles(pRecorder, styleMap); });
}

void CSystem::SetBarline(BOOL bLeft, CBarlineChunk* pBarline, CScoreObjectList* pRemoved)
{
    CBarlineChunk* pOld = bLeft ? m_pLeftBarline : m_pRightBarline;
    if (pOld != nullptr && pOld != pBarline)
        pOld->DetachSystem(this, pRemoved);
    (bLeft ? m_pLeftBarline : m_pRightBarline) = pBarline;
    if (pBarline == nullptr)
        return;
    // A barline has one system on each side: a former one there lets go,
    // so that it never keeps a barline that no longer counts it.
    CSystem*& pHolder = bLeft ? pBarline->m_pSystemAfter : pBarline->m_pSystemBefore;
    if (pHolder != nullptr && pHolder != this) {
        CBarlineChunk*& pHeld = bLeft ? pHolder->m_pLeftBarline : pHolder->m_pRightBarline;
        if (pHeld == pBarline)
            pHeld = nullptr;
    }
    pHolder = this;
}

void CSystem::DropUnconfirmedBarlines()
{
    if (m_pLeftBarline != nullptr && m_pLeftBarline->m_pSystemAfter != this)
        m_pLeftBarline = nullptr;
    if (m_pRightBarline != nullptr && m_pRightBarline->m_pSystemBefore != this)
        m_pRightBarline = nullptr;
}

int CSystem::GetBarNumber() const
{
    return m_pLeftBarline != nullptr ? m_pLeftBarline->GetBarNumber() : 0;
}

BOOL CSystem::StartsWithForcedBreak() const
{
    return m_pLeftBarline != nullptr && m_pLeftBarline->GetPageLayout() == CBarlineChunk::pageLayoutBreakPage;
}

BOOL CSystem::IsKeptWithPrevious() const
{
    return m_pLeftBarline != nullptr && m_pLeftBarline->GetPageLayout() == CBarlineChunk::pageLayoutKeepSystem;
}

int CSystem::GetWidthWithKeptSystems() const
{
    int nWidth = 0;
    for (const CSystem* pSystem = this; pSystem != nullptr;) {
        nWidth += pSystem->m_nWidth;
        const CBarlineChunk* pRight = pSystem->m_pRightBarline;
        pSystem = pRight != nullptr && pRight->GetPageLayout() == CBarlineChunk::pageLayoutKeepSystem
                      ? pRight->GetSystemAfter()
                      : nullptr;
    }
    return nWidth;
}

void CSystem::SetMultiRest(int nCount)
{
    m_nMultiRest = nCount;
    if (m_pOwner != nullptr)
        m_pOwner->RenumberBars();
    if (CMidiSystem* pBar = GetMidiSystem())
        pBar->SetRepeatCount(std::max(nCount, 1));
}

// A system's partner is always a MIDI bar.
CMidiSystem* CSystem::GetMidiSystem() const
{
    return static_cast<CMidiSystem*>(GetSyncPartner());
}

void CSystem::SetWidth(int nWidth)
{
    m_nWidth = std::max(nWidth, 1);
    m_nDisplayWidth = m_nWidth;
}

void CSystem::SetWidthRecorded(COperationManager* pRecorder, int nWidth)
{
    if (pRecorder != nullptr && pRecorder->IsRecording())
        pRecorder->RecordOperation(std::make_unique<COpSystemResize>(this, nWidth));
    else
        SetWidth(nWidth);
}

void CSystem::ScaleDisplayWidth(double dFactor)
{
    m_nDisplayWidth = static_cast<int>(m_nWidth * dFactor);
}

int CSystem::GetLayoutParam(int nKind) const
{
    switch (nKind) {
    case paramVerticalGap:
        return m_nVerticalGap;
    case paramLeftIndent:
        return m_nLeftIndent;
    case paramRightIndent:
        return m_nRightIndent;
    case paramNamePosition:
        return m_nNamePosition;
    case paramSpaceAbove:
        return m_nSpaceAbove;
    case paramLockToTimeSignature:
        return m_bLockToTimeSignature ? 1 : 0;
    default:
        return 0;
    }
}

void CSystem::SetLayoutParam(int nKind, int nValue)
{
    switch (nKind) {
    case paramVerticalGap:
        m_nVerticalGap = nValue;
        break;
    case paramLeftIndent:
        m_nLeftIndent = nValue;
        break;
    case paramRightIndent:
        m_nRightIndent = nValue;
        break;
    case paramNamePosition:
        m_nNamePosition = nValue;
        break;
    case paramSpaceAbove:
        m_nSpaceAbove = nValue;
        break;
    case paramLockToTimeSignature:
        m_bLockToTimeSignature = nValue != 0;
        UpdateMidiMeterLock();
        break;
    default:
        break;
    }
}

void CSystem::SetLayoutParamRecorded(COperationManager* pRecorder, int nKind, int nValue)
{
    if (pRecorder != nullptr && pRecorder->IsRecording())
        pRecorder->RecordOperation(std::make_unique<COpSystemFavSysParam>(this, nKind, nValue));
    else
        SetLayoutParam(nKind, nValue);
}

void CSystem::UpdateMidiMeterLock()
{
    if (CMidiSystem* pBar = GetMidiSystem())
        pBar->SetOwnMeter(IsLockedToTimeSignature());
}

BOOL CSystem::IsLockedToTimeSignature() const
{
    const IPropertiesOwner* pSettings = GetDocumentSettings();
    if (pSettings != nullptr && pSettings->GetVisibleInt(PROPERTY_TIME_SIGNATURE_PLAYBACK) == 1)
        return FALSE;
    return m_bLockToTimeSignature != 0;
}

void CSystem::Scale(COperationManager* pRecorder, int nPercent)
{
    for (int nKind = paramVerticalGap; nKind <= paramSpaceAbove; ++nKind)
        SetLayoutParamRecorded(pRecorder, nKind, ScaleLength(GetLayoutParam(nKind), nPercent));
    SetWidthRecorded(pRecorder, ScaleLength(m_nWidth, nPercent));
    ForEachMeasure([pRecorder, nPercent](CMeasure& measure) { measure.ScaleLayoutLengths(pRecorder, nPercent); });
}

void CSystem::AttachTimeSignaturePointer(CTimeSignatureChunk* pTimeSignature)
{
    CTimeSignatureChunk* pOld = m_pTimeSignature;
    if (pOld != nullptr && pTimeSignature != nullptr && pOld != pTimeSignature)
        pOld->DetachSystem(this, TRUE);
    m_pTimeSignature = pTimeSignature;
    // In slot order: a measure's check looks at the flags of those above.
    BOOL bMarkAll = FALSE;
    ForEachMeasure([&bMarkAll](CMeasure& measure) {
        BOOL bSystemWide = FALSE;
        measure.SetRhythmError(measure.CheckRhythm(bSystemWide));
        bMarkAll = bMarkAll || bSystemWide;
    });
    if (bMarkAll)
        MarkAllRhythmErrors();
}

CTimeSignatureChunk* CSystem::SetTimeSignature(COperationManager* pRecorder, int nNumerator, int nDenominator)
{
    if (m_pTimeSignature != nullptr && m_pTimeSignature->GetNumerator() == nNumerator
        && m_pTimeSignature->GetDenominator() == nDenominator)
        return m_pTimeSignature;
    const BOOL bRecording = IsRecording(pRecorder);
    if (!StartsTimeSignature()) {
        if (bRecording)
            pRecorder->RecordOperation(std::make_unique<COpTimeSignatureIns>(this, pRecorder->NextObjectId()));
        else if (m_pOwner != nullptr)
            InsertTimeSignatureDirectly(this, m_pOwner->NextObjectId());
    }
    if (m_pTimeSignature == nullptr)
        return nullptr;
    if (bRecording)
        pRecorder->RecordOperation(
            std::make_unique<COpTimeSignatureChg>(m_pTimeSignature, nNumerator, nDenominator, TRUE));
    else
        m_pTimeSignature->SetMeter(nNumerator, nDenominator, TRUE);
    return m_pTimeSignature;
}

void CSystem::RestateTimeSignature(COperationManager* pRecorder)
{
    if (!StartsTimeSignature())
        return;
    const int nNumerator = m_pTimeSignature->GetNumerator();
    const int nDenominator = m_pTimeSignature->GetDenominator();
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(
            std::make_unique<COpTimeSignatureChg>(m_pTimeSignature, nNumerator, nDenominator, TRUE));
    else
        m_pTimeSignature->SetMeter(nNumerator, nDenominator, TRUE);
}

BOOL CSystem::StartsTimeSignature() const
{
    if (m_pTimeSignature == nullptr)
        return FALSE;
    const CSystem* pPrevious = GetPrevious();
    return pPrevious == nullptr || pPrevious->m_pTimeSignature != m_pTimeSignature;
}

void CSystem::UpdateTimePositions()
{
    // In staff order: a measure's rhythm check looks at the measures above it.
    for (const auto& pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->UpdateTimePositions();
    }
}

void CSystem::UpdateDuration()
{
    DWORD dwDuration = 0;
    ForEachMeasure([&dwDuration](const CMeasure& measure) { dwDuration = std::max(dwDuration, measure.GetContentEnd()); });
    m_dwDuration = dwDuration;
}

void CSystem::SetCopyMark(BOOL bCopyMark)
{
    CScoreObject::SetCopyMark(bCopyMark);
    for (const auto& pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetCopyMark(bCopyMark);
    }
    if (m_pTimeSignature != nullptr)
        m_pTimeSignature->SetCopyMark(bCopyMark);
}

BOOL CSystem::MarkFromSelection()
{
    BOOL bAny = FALSE;
    for (const auto& pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->MarkFromSelection())
            bAny = TRUE;
    }
    if (m_pTimeSignature != nullptr && m_pTimeSignature->MarkFromSelection())
        bAny = TRUE;
    CScoreObject::SetCopyMark(bAny);
    return IsCopyMarked();
}

void CSystem::Read(CZuzReader& reader)
{
    EnsureReferenceLists(4);
    GetReferenceList(PART_ID_LIST).resize(1);
    GetReferenceList(BARLINE_ID_LIST).resize(2);
    GetReferenceList(TIME_SIGNATURE_ID_LIST).resize(1);
    GetReferenceList(PART_ID_LIST)[0] = reader.ReadInt(4);
    GetReferenceList(BARLINE_ID_LIST)[0] = reader.ReadInt(4);
    GetReferenceList(BARLINE_ID_LIST)[1] = reader.ReadInt(4);
    GetReferenceList(TIME_SIGNATURE_ID_LIST)[0] = reader.ReadInt(4);
    m_nMultiRest = reader.ReadInt(4);
    if (m_nMultiRest < 0 || m_nMultiRest > MAX_MULTI_REST) {
        reader.MarkDamaged("multi-measure rest count " + std::to_string(m_nMultiRest) + " outside 0.."
                           + std::to_string(MAX_MULTI_REST));
        return;
    }
    std::vector<int> measureIds;
    reader.ReadIntArray(measureIds);
    m_measures.resize(measureIds.size());
    GetReferenceList(MEASURE_ID_LIST) = std::move(measureIds);
    SetWidth(reader.ReadInt(4));
    m_nVerticalGap = static_cast<short>(reader.ReadInt(2));
    m_nLeftIndent = reader.ReadInt(4);
    m_nRightIndent = reader.ReadInt(4);
    m_nNamePosition = reader.ReadInt(4);
    m_nSpaceAbove = reader.ReadInt(4);
    m_bLockToTimeSignature = reader.ReadInt(1) != 0;
}

void CSystem::LinkReference(CScoreObject* pObject, CLoadedObjects& load)
{
    const int nId = pObject->GetObjectId();
    const auto& lists = GetReferenceLists();
    if (lists.size() <= TIME_SIGNATURE_ID_LIST)
        return;
    if (auto* pBarline = TagCast<CBarlineChunk>(pObject)) {
        // The barline links its own sides.
        if (nId == lists[BARLINE_ID_LIST][0])
            m_pLeftBarline = pBarline;
        if (nId == lists[BARLINE_ID_LIST][1])
            m_pRightBarline = pBarline;
    } else if (auto* pMeasure = TagCast<CMeasure>(pObject)) {
        const auto& ids = lists[MEASURE_ID_LIST];
        const auto it = std::find(ids.begin(), ids.end(), nId);
        // Only a measure that names this system in turn is adopted, so that
        // no measure of a damaged file has two owners.
        const auto& measureLists = pMeasure->GetReferenceLists();
        const bool bNamesThis = measureLists.size() > CMeasure::SYSTEM_ID_LIST
                                && !measureLists[CMeasure::SYSTEM_ID_LIST].empty()
                                && measureLists[CMeasure::SYSTEM_ID_LIST][0] == GetObjectId();
        const auto nSlot = static_cast<size_t>(it - ids.begin());
        if (it == ids.end() || !bNamesThis || nSlot >= m_measures.size() || m_measures[nSlot] != nullptr)
            return;
        if (std::unique_ptr<CMeasure> pTaken = load.Take(pMeasure))
            AdoptMeasureAt(static_cast<int>(nSlot), std::move(pTaken));
    } else if (auto* pPart = TagCast<CPart>(pObject)) {
        if (nId == lists[PART_ID_LIST][0])
            m_pOwner = pPart->GetSystemManager();
    } else if (auto* pTimeSignature = TagCast<CTimeSignatureChunk>(pObject)) {
        if (nId == lists[TIME_SIGNATURE_ID_LIST][0]) {
            // Its systems hold it together from here on.
            load.Take(pTimeSignature).release();
            pTimeSignature->AttachSystem(this, FALSE);
        }
    }
}

void CSystem::CollectInto(CScoreObjectList& objects)
{
    for (const auto& pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->CollectInto(objects);
    }
    if (StartsTimeSignature())
        m_pTimeSignature->CollectInto(objects);
    CScoreObject::CollectInto(objects);
}

void CSystem::Write(CZuzWriter& writer, BOOL bCopy)
{
    writer.BeginRecord(GetTag(), GetObjectId());
    WriteBody(writer);
    writer.EndRecord();
    for (const auto& pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->Write(writer, bCopy);
    }
    if (StartsTimeSignature() && (!bCopy || m_pTimeSignature->IsCopyMarked()))
        m_pTimeSignature->WriteRecord(writer, bCopy);
}

void CSystem::WriteBody(CZuzWriter& writer) const
{
    writer.WriteInt(ObjectIdOf(GetPart()), 4);
    writer.WriteInt(ObjectIdOf(m_pLeftBarline), 4);
    writer.WriteInt(ObjectIdOf(m_pRightBarline), 4);
    writer.WriteInt(ObjectIdOf(m_pTimeSignature), 4);
    writer.WriteInt(m_nMultiRest, 4);
    writer.WriteInt(GetMeasureCount() & 0xFFFF, 2);
    for (int s = 0; s < (GetMeasureCount() & 0xFFFF); ++s)
        writer.WriteInt(ObjectIdOf(GetMeasure(s)), 4);
    writer.WriteInt(m_nWidth, 4);
    writer.WriteInt(m_nVerticalGap, 2);
    writer.WriteInt(m_nLeftIndent, 4);
    writer.WriteInt(m_nRightIndent, 4);
    writer.WriteInt(m_nNamePosition, 4);
    writer.WriteInt(m_nSpaceAbove, 4);
    writer.WriteInt(m_bLockToTimeSignature ? 1 : 0, 1);
}

} // namespace tv
