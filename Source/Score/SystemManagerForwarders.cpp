// Part-wide commands the manager carries down to every staff or every
// system in order, passing their arguments on and ORing the answers.

#include "Score/SystemManager.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Score/Measure.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/TabulatureStemChunk.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <climits>

namespace tv {

namespace {

// fn(staff) for every staff, one progress step each in a range of their own.
template <typename Fn>
void ForEachStaffStepping(const std::vector<CStaff*>& staves, CProgressInterface* pProgress, Fn fn)
{
    // The sub-range is sized to the staff count, so the single step per staff fills it exactly. An
    // empty list opens a range of zero steps and closes it again.
    if (pProgress != nullptr)
        pProgress->BeginSubRange(static_cast<int>(staves.size()));
    // The work runs whether or not there is a progress object; a null pProgress only drops the
    // reporting.
    for (CStaff* pStaff : staves) {
        fn(*pStaff);
        if (pProgress != nullptr)
            pProgress->AdvanceStep(1);
    }
    if (pProgress != nullptr)
        pProgress->EndSubRange();
}

// Calls fn with the systems nFirst to nLast that exist; -1 for nFirst is
// the first system, for nLast the last.
template <typename Fn>
void ForSystemsInRange(const CSystemManager& manager, int nFirst, int nLast, Fn fn)
{
    // Both ends are clamped to the systems present. With 10 systems, -1 and -1 give 0 to 9, and 3
    // and 20 give 3 to 9. A first index past the end, or a manager with no systems (nEnd is then
    // -1), makes the loop run zero times.
    const int nEnd = nLast == -1 ? manager.GetSystemCount() - 1 : std::min(nLast, manager.GetSystemCount() - 1);
    for (int k = std::max(nFirst, 0); k <= nEnd; ++k)
        fn(*manager.GetSystem(k));
}

// fn(staff) for every staff, none skipped; TRUE when any answered TRUE.
template <typename Fn>
BOOL AnyStaff(const std::vector<std::unique_ptr<CStaff>>& staves, Fn fn)
{
    // The answer is gathered in a flag rather than returned at the first TRUE, because fn does the
    // actual editing and stopping early would leave the later staves unchanged.
    BOOL bAny = FALSE;
    for (const auto& pStaff : staves) {
        if (fn(*pStaff))
            bAny = TRUE;
    }
    return bAny;
}

// The chunks of the tag on every staff (only selected ones with
// bApplyToSelected) take the smallest placement word among them (among the
// selected ones with bMinimumOfSelected); FALSE when there is none.
BOOL AlignChunks(const std::vector<std::unique_ptr<CStaff>>& staves, COperationManager* pRecorder, LONG tag,
                 BOOL bMinimumOfSelected, BOOL bApplyToSelected)
{
    // INT_MAX stands for "no chunk found", and MinimumChunkValue has to answer it for a staff
    // without a match. The search needs a full pass of its own, since the smallest value is known
    // only after the last staff has been asked.
    int nMinimum = INT_MAX;
    for (const auto& pStaff : staves)
        nMinimum = std::min(nMinimum, pStaff->MinimumChunkValue(tag, bMinimumOfSelected));
    // Leaving here comes before the first write, so a FALSE answer means that no staff was
    // touched.
    if (nMinimum == INT_MAX)
        return FALSE;
    for (const auto& pStaff : staves)
        pStaff->ApplyToChunks(pRecorder, tag, bApplyToSelected, nMinimum);
    return TRUE;
}

} // namespace

// Dynamics are chained as well as key signatures and clefs, staff by staff. No recorder is
// involved, so callers can't hand one in to have this step recorded.
void CSystemManager::ChainClefsAndKeys()
{
    for (auto& pStaff : m_staves) {
        pStaff->ChainKeySignatures();
        pStaff->ChainClefs();
        pStaff->ChainDynamics();
    }
}

void CSystemManager::ShiftImagePages(int nOffset)
{
    for (auto& pSystem : m_systems)
        pSystem->ShiftImagePages(nOffset);
}

void CSystemManager::RemapTextStyles(COperationManager* pRecorder, const std::map<int, int>& styleMap)
{
    for (auto& pSystem : m_systems)
        pSystem->RemapTextStyles(pRecorder, styleMap);
}

// The map is keyed by the staff's template index, not by a voice number within the staff. With {2
// -> 5}, a staff on template 2 moves to 5, while staves whose index is absent from the map or maps
// to itself get no SetTemplate call. Each staff is looked up once, so {1 -> 2, 2 -> 1} swaps the
// two rather than chaining them.
void CSystemManager::RemapVoices(COperationManager* pRecorder, const std::map<int, int>& voiceMap)
{
    for (CStaff* pStaff : GetStaves()) {
        const auto it = voiceMap.find(pStaff->GetTemplateIndex());
        if (it != voiceMap.end() && it->second != it->first)
            pStaff->SetTemplate(pRecorder, it->second);
    }
}

void CSystemManager::RemoveRepeatedKeySignatures(COperationManager* pRecorder, CProgressInterface* pProgress)
{
    ForEachStaffStepping(GetStaves(), pProgress, [pRecorder](CStaff& staff) { staff.RemoveRepeatedKeySignatures(pRecorder); });
}

void CSystemManager::RemoveRedundantClefs(COperationManager* pRecorder, CProgressInterface* pProgress)
{
    ForEachStaffStepping(GetStaves(), pProgress, [pRecorder](CStaff& staff) { staff.RemoveRedundantClefs(pRecorder); });
}

void CSystemManager::CopyParamsToHiddenStart(COperationManager* pRecorder)
{
    for (const auto& pStaff : m_staves)
        pStaff->CopyParamsToHiddenStart(pRecorder);
}

// No operation is opened on the recorder here. FinishStaves wraps this call in one; other callers
// have to take care of that themselves.
void CSystemManager::PullStartSymbolsIntoHiddenFirstMeasure(COperationManager* pRecorder)
{
    for (const auto& pStaff : m_staves)
        pStaff->PullStartSymbolsIntoHiddenFirstMeasure(pRecorder);
}

void CSystemManager::FinishStaves(COperationManager* pRecorder)
{
    // A null recorder skips only the operation bracket; the staves are still processed, with the
    // null passed on. BeginOperation and EndOperation must stay paired under the same condition.
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(0);
    PullStartSymbolsIntoHiddenFirstMeasure(pRecorder);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

// One flag fills both roles: either all chunks of the tag take the minimum of all, or the selected
// ones take the minimum of the selected. AlignChunksToSelectedMinimum offers the mixed case.
BOOL CSystemManager::AlignChunksToMinimum(COperationManager* pRecorder, LONG tag, BOOL bSelectedOnly)
{
    return AlignChunks(m_staves, pRecorder, tag, bSelectedOnly, bSelectedOnly);
}

// Marks the staves of a two-staff score as a braced pair. With any other number of regular staves
// it returns before changing a flag, so existing bracketing stays as it was.
void CSystemManager::SetTwoStaffBraceFlags(COperationManager* pRecorder)
{
    // The mask covers more than the three values below use: bits in 0x070 are cleared and not set
    // again, so no earlier bracketing survives. BRACE_FIRST and BRACE_SECOND both contain the
    // BRACE_MEMBER bit.
    constexpr int BRACE_BITS = 0x770;
    constexpr int BRACE_MEMBER = 0x100;
    constexpr int BRACE_FIRST = 0x300;
    constexpr int BRACE_SECOND = 0x500;
    if (CountRegularStaves() != 2)
        return;
    int nRegularSeen = 0;
    for (const auto& pStaff : m_staves) {
        // An ossia is a member only between the two regular staves. The order regular, ossia,
        // regular yields 0x300, 0x100, 0x500, while an ossia above the first or below the second
        // keeps 0 and so loses its bracketing bits.
        int nBits = 0;
        if (!pStaff->IsOssia())
            nBits = ++nRegularSeen == 1 ? BRACE_FIRST : BRACE_SECOND;
        else if (nRegularSeen == 1)
            nBits = BRACE_MEMBER;
        // Flags outside the mask are preserved: 0x775 on the first regular staff becomes 0x005
        // after masking and 0x305 in the end.
        pStaff->SetBracketing(pRecorder, (pStaff->GetFlags() & ~BRACE_BITS) | nBits);
    }
}

// Either pointer may be null, and the other staff is then still set. The two pans lie 100 apart,
// 50 to each side of 64.
void CSystemManager::SetVoicePansApart(COperationManager* pRecorder, CStaff* pUpper, CStaff* pLower)
{
    constexpr int UPPER_STAFF_PAN = 114;
    constexpr int LOWER_STAFF_PAN = 14;
    if (pUpper != nullptr)
        pUpper->SetVoicesPan(pRecorder, UPPER_STAFF_PAN);
    if (pLower != nullptr)
        pLower->SetVoicesPan(pRecorder, LOWER_STAFF_PAN);
}

void CSystemManager::RemoveInvalidContent(COperationManager* pRecorder)
{
    // Systems drop their invalid chunks first, so the spanner pass below looks at staves that no
    // longer hold them. Keep the two loops in this order.
    for (auto& pSystem : m_systems)
        pSystem->RemoveInvalidChunks(pRecorder);
    for (const auto& pStaff : m_staves)
        pStaff->DeleteInvalidSpanners(pRecorder);
}

void CSystemManager::CollectSelection(ISelectionCollector& collector)
{
    for (auto& pSystem : m_systems)
        pSystem->CollectSelection(collector);
}

// Range limits and the meaning of -1 come from ForSystemsInRange; nStaff is handed to each system
// as given. GetSystem on a const manager still yields systems that may be changed, which lets one
// helper serve both overloads.
void CSystemManager::ForSystemRange(int nFirst, int nLast, int nStaff, ISelectionCollector& collector)
{
    ForSystemsInRange(*this, nFirst, nLast, [&](CSystem& system) { system.ForStaffFilter(collector, nStaff); });
}

void CSystemManager::ForSystemRange(int nFirst, int nLast, int nStaff, std::vector<CMeasure*>& measures) const
{
    ForSystemsInRange(*this, nFirst, nLast, [&](const CSystem& system) { system.ForStaffFilter(measures, nStaff); });
}

void CSystemManager::SetAllSystemGaps(COperationManager* pRecorder, int nValue)
{
    for (auto& pSystem : m_systems)
        pSystem->SetLayoutParamRecorded(pRecorder, CSystem::paramVerticalGap, nValue);
}

void CSystemManager::UpdateTimePositions()
{
    for (auto& pSystem : m_systems)
        pSystem->UpdateTimePositions();
}

void CSystemManager::SetSlurValues(COperationManager* pRecorder, int nValue, BOOL bOn)
{
    for (const auto& pStaff : m_staves)
        pStaff->SetSlurExtension(pRecorder, nValue, bOn);
}

void CSystemManager::SetTrillValue(COperationManager* pRecorder, int nLevel)
{
    for (const auto& pStaff : m_staves)
        pStaff->SetTrillValue(pRecorder, nLevel);
}

void CSystemManager::SetHairpinValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind)
{
    for (const auto& pStaff : m_staves)
        pStaff->SetHairpinPermill(pRecorder, nBegin, nEnd, nKind);
}

void CSystemManager::SetDynamicSpannerValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind)
{
    for (const auto& pStaff : m_staves)
        pStaff->SetDynamicSpanPermill(pRecorder, nBegin, nEnd, nKind);
}

void CSystemManager::SetAccelerandoValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind)
{
    for (const auto& pStaff : m_staves)
        pStaff->SetAccelerandoValues(pRecorder, nBegin, nEnd, nKind);
}

// The staff method takes the volume before the code, the reverse of this signature. Both are int,
// so the compiler won't catch a mix-up.
void CSystemManager::SetDynamicMarkVolume(COperationManager* pRecorder, int nCode, int nVolume)
{
    for (const auto& pStaff : m_staves)
        pStaff->SetDynamicVolume(pRecorder, nVolume, nCode);
}

// As with SetDynamicMarkVolume, value and code change places on the way to the staff.
void CSystemManager::SetTempoSymbolValues(COperationManager* pRecorder, int nCode, int nValue)
{
    for (const auto& pStaff : m_staves)
        pStaff->SetTempoMarkValue(pRecorder, nValue, nCode);
}

BOOL CSystemManager::RemoveRubatoMarks(COperationManager* pRecorder)
{
    return AnyStaff(m_staves, [&](CStaff& staff) { return staff.DeleteRubatos(pRecorder); });
}

void CSystemManager::RelinkPedals()
{
    for (const auto& pStaff : m_staves)
        pStaff->RelinkPedals();
}

BOOL CSystemManager::ScaleTempoMarks(COperationManager* pRecorder, double dFactor)
{
    return AnyStaff(m_staves, [&](CStaff& staff) { return staff.CompressTempoMarks(pRecorder, dFactor); });
}

// What gets scaled is the velocities, through CompressVelocities. The answer is TRUE if at least
// one staff reported TRUE, and every staff is processed either way.
BOOL CSystemManager::ScaleVerticalEvents(COperationManager* pRecorder, double dFactor)
{
    return AnyStaff(m_staves, [&](CStaff& staff) { return staff.CompressVelocities(pRecorder, dFactor); });
}

BOOL CSystemManager::ResetVelocities(COperationManager* pRecorder)
{
    return AnyStaff(m_staves, [&](CStaff& staff) { return staff.ResetVelocities(pRecorder); });
}

void CSystemManager::CreateTupletsByPattern(COperationManager* pRecorder, const std::string& pattern, int nMode,
                                            int nVoice, const tagTupletData& values)
{
    for (const auto& pStaff : m_staves)
        pStaff->CreateTupletsByPattern(pRecorder, pattern, nMode, nVoice, values);
}

void CSystemManager::SetArpeggioProperty(COperationManager* pRecorder, int nValue)
{
    for (const auto& pStaff : m_staves)
        pStaff->SetArpeggioProperty(pRecorder, nValue);
}

void CSystemManager::SetStemParam(COperationManager* pRecorder, int nParam, int nValue, BOOL bStems, BOOL bRests)
{
    for (const auto& pStaff : m_staves)
        pStaff->ChangeDurationParams(pRecorder, nParam, nValue, bStems, bRests);
}

void CSystemManager::SetTupletText(COperationManager* pRecorder, int nActual, int nNormal, const std::string& text)
{
    for (const auto& pStaff : m_staves)
        pStaff->SetTupletText(pRecorder, nActual, nNormal, text);
}

// There is no selection test here or in most of the other commands on selected items: each staff
// is called and left to find its own selection. BeamSelection differs in checking first.
void CSystemManager::ReleaseSelectedFixedVoices(COperationManager* pRecorder)
{
    for (const auto& pStaff : m_staves)
        pStaff->ReleaseSelectedFixedVoices(pRecorder);
}

void CSystemManager::ResetSelectedStems(COperationManager* pRecorder)
{
    for (const auto& pStaff : m_staves)
        pStaff->ResetSelectedStems(pRecorder);
}

BOOL CSystemManager::FlipSelectedStems(COperationManager* pRecorder)
{
    return AnyStaff(m_staves, [&](CStaff& staff) { return staff.FlipSelectedStems(pRecorder); });
}

void CSystemManager::ToggleSelectedParam5(COperationManager* pRecorder)
{
    for (const auto& pStaff : m_staves)
        pStaff->ToggleSelectedParam5(pRecorder);
}

void CSystemManager::ChangeSelectedArticulation(COperationManager* pRecorder, int nType, BOOL bAbove)
{
    for (const auto& pStaff : m_staves)
        pStaff->ChangeSelectedArticulation(pRecorder, nType, bAbove);
}

void CSystemManager::SetSelectedNotesParam4(COperationManager* pRecorder, int nShape)
{
    for (const auto& pStaff : m_staves)
        pStaff->SetSelectedNotesParam4(pRecorder, nShape);
}

void CSystemManager::SplitSelectedChords(COperationManager* pRecorder)
{
    for (const auto& pStaff : m_staves)
        pStaff->SplitSelectedChords(pRecorder);
}

void CSystemManager::BeamSelection(COperationManager* pRecorder)
{
    for (const auto& pStaff : m_staves) {
        // Selected stems of either kind, normal or tabulature, are enough to go on. A staff with
        // neither is skipped entirely, including the clean-up at the end of the loop.
        if (!pStaff->HasSelection(CStemChunk::TAG) && !pStaff->HasSelection(CTabulatureStemChunk::TAG))
            continue;
        // Works as a toggle, decided for each staff separately: when detaching answers TRUE no new
        // beams are made, so one staff may lose beams while another gains them in the same
        // command.
        if (!pStaff->DetachSelectedFromBeams(pRecorder)) {
            for (int nVoice = 0; nVoice < 4; ++nVoice) {
                pStaff->BeamSelectedStems(pRecorder, nVoice, FALSE);
                pStaff->BeamSelectedStems(pRecorder, nVoice, TRUE);
            }
        }
        // Clean-up runs on both paths, as detaching and beaming can each leave remains. Lonely
        // beams go first, so that the spanner repair sees the final set.
        pStaff->RemoveLonelyBeams(pRecorder);
        pStaff->RepairSpanners(pRecorder);
    }
}

void CSystemManager::RecreateSpannerMarkers(COperationManager* pRecorder)
{
    for (const auto& pStaff : m_staves)
        pStaff->RecreateSpannerMarkers(pRecorder);
}

void CSystemManager::SwapSelectedStemOffsets(COperationManager* pRecorder)
{
    for (const auto& pStaff : m_staves)
        pStaff->SwapSelectedStemOffsets(pRecorder);
}

void CSystemManager::RefreshEventLayouts()
{
    for (const auto& pStaff : m_staves)
        pStaff->RefreshEventLayouts();
}

void CSystemManager::UpdateSpannerAnchors()
{
    for (const auto& pStaff : m_staves)
        pStaff->UpdateSpannerAnchors();
}

void CSystemManager::RefreshStaves()
{
    for (const auto& pStaff : m_staves) {
        // Spanners are refreshed before their anchors are updated, staff by staff.
        // UpdateSpannerAnchors on the manager does only the second half.
        pStaff->RefreshSpanners();
        pStaff->UpdateSpannerAnchors();
    }
}

// A zero entry deletes that voice from that staff, and nonzero entries leave it alone: table[2][1]
// == 0 removes voice 1 from staff 2. Staves from index MAX_STAVES on are not looked up and keep
// their voices.
void CSystemManager::SetVoiceUse(COperationManager* pRecorder, const VoiceUseTable& table)
{
    for (int i = 0; i < std::min(GetStaffCount(), MAX_STAVES); ++i) {
        for (int nVoice = 0; nVoice < VOICES; ++nVoice) {
            if (table[static_cast<size_t>(i)][static_cast<size_t>(nVoice)] == 0)
                GetStaff(i)->DeleteVoiceInRange(pRecorder, nullptr, nullptr, nVoice);
        }
    }
}

// The minimum comes from the selected chunks alone but is applied to all chunks of the tag,
// selected or not. Without a selected one it returns FALSE and changes nothing.
BOOL CSystemManager::AlignChunksToSelectedMinimum(COperationManager* pRecorder, LONG tag)
{
    return AlignChunks(m_staves, pRecorder, tag, TRUE, FALSE);
}

// The vector is indexed by the old template, and a negative entry means "keep". With {0, -1, 1},
// templates 0 and 1 stay and 2 becomes 1. RemapVoices has no such rule for negative targets.
void CSystemManager::RemapStaffTemplates(COperationManager* pRecorder, const std::vector<int>& templateMap)
{
    for (const auto& pStaff : m_staves) {
        const int nIndex = pStaff->GetTemplateIndex();
        // The range check must come before the lookup: a negative index cast to size_t would turn
        // into a huge one.
        if (nIndex < 0 || nIndex >= static_cast<int>(templateMap.size()))
            continue;
        const int nMapped = templateMap[static_cast<size_t>(nIndex)];
        if (nMapped >= 0 && nMapped != nIndex)
            pStaff->SetTemplate(pRecorder, nMapped);
    }
}

BOOL CSystemManager::RebeamMarkedMeasures(COperationManager* pRecorder)
{
    BOOL bRebeamed = FALSE;
    // The call is kept as its own condition on every pass; folding it into bRebeamed || ... would
    // skip the remaining systems after the first success.
    for (const auto& pSystem : m_systems) {
        if (pSystem->RebeamSelectedMeasures(pRecorder))
            bRebeamed = TRUE;
    }
    return bRebeamed;
}

// Always answers TRUE, even with no systems, so the result says nothing about whether spacing
// changed.
BOOL CSystemManager::UpdateSpacing(COperationManager* pRecorder)
{
    for (const auto& pSystem : m_systems)
        pSystem->UpdateSpacing(pRecorder);
    return TRUE;
}

// TRUE means that at least one system held a selected measure and was respaced. Such a system is
// updated as a whole, not just in its selected measures.
BOOL CSystemManager::UpdateSpacingOfMarked(COperationManager* pRecorder)
{
    BOOL bUpdated = FALSE;
    for (const auto& pSystem : m_systems) {
        if (!pSystem->HasSelectedMeasure())
            continue;
        pSystem->UpdateSpacing(pRecorder);
        bUpdated = TRUE;
    }
    return bUpdated;
}

void CSystemManager::UpdateMidiMeterLocks()
{
    for (const auto& pSystem : m_systems)
        pSystem->UpdateMidiMeterLock();
}

// The same device context goes to every system; it is neither created nor released here.
void CSystemManager::MeasureTexts(CDC* pDC)
{
    for (const auto& pSystem : m_systems)
        pSystem->MeasureTexts(pDC);
}

void CSystemManager::DeselectAll()
{
    for (const auto& pSystem : m_systems)
        pSystem->DeselectAll();
}

void CSystemManager::ResetTextStyle(COperationManager* pRecorder, int nStyle)
{
    for (const auto& pSystem : m_systems)
        pSystem->ResetTextStyle(pRecorder, nStyle);
}

// Every system is called, with or without a selection; picking out the selected texts is left to
// it.
void CSystemManager::SetSelectedTextStyle(COperationManager* pRecorder, int nStyle)
{
    for (const auto& pSystem : m_systems)
        pSystem->SetSelectedTextStyle(pRecorder, nStyle);
}

} // namespace tv
