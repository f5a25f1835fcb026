#include "MIDI/MidiSystem.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Score/System.h"

#include <algorithm>
#include <limits>

namespace tv {

namespace {

// Tick counts are held in 32 bits; arithmetic runs in 64 and saturates.
} // namespace

CMidiSystem::CMidiSystem(int nId, CMidiPart* pPart)
    : CMidiObject(nId), m_pPart(pPart)
{
    if (pPart != nullptr)
        m_measures.assign(static_cast<size_t>(pPart->GetTrackCount(FALSE)), nullptr);
}

// The measures belong to their tracks.
CMidiSystem::~CMidiSystem() = default;

CMidiSystem* CMidiSystem::GetNext() const
{
    return m_pPart != nullptr && m_nBarIndex >= 0 ? m_pPart->GetBarByIndex(m_nBarIndex + 1) : nullptr;
}

CMidiSystem* CMidiSystem::GetPrev() const
{
    return m_pPart != nullptr && m_nBarIndex > 0 ? m_pPart->GetBarByIndex(m_nBarIndex - 1) : nullptr;
}

CSystem* CMidiSystem::GetScoreSystem() const
{
    return TagCast<CSystem>(GetScorePartner());
}

CMidiMeasure* CMidiSystem::GetFirstMeasure() const
{
    return m_measures.empty() ? nullptr : m_measures.front();
}

CMidiMeasure* CMidiSystem::GetMeasureOfTrack(const CMidiTrack* pTrack) const
{
    if (pTrack == nullptr || pTrack->GetPart() != m_pPart)
        return nullptr;
    const int nIndex = pTrack->GetIndex();
    return nIndex >= 0 && nIndex < GetMeasureCount() ? GetMeasure(nIndex) : nullptr;
}

void CMidiSystem::InsertMeasureSlot(int nIndex)
{
    m_measures.insert(m_measures.begin() + nIndex, nullptr);
}

void CMidiSystem::RemoveMeasureSlot(int nIndex)
{
    m_measures.erase(m_measures.begin() + nIndex);
}

CMidi* CMidiSystem::GetMidi() const
{
    return m_pPart != nullptr ? m_pPart->GetMidi() : nullptr;
}

int CMidiSystem::GetDivision() const
{
    const CMidi* pMidi = GetMidi();
    return pMidi != nullptr ? pMidi->GetDivision() : 0;
}

int CMidiSystem::GetBeatTicks() const
{
    if (m_meter.nDenominator == 0 || GetMidi() == nullptr)
        return 0;
    return GetDivision() * 4 / m_meter.nDenominator;
}

int CMidiSystem::GetBarLength() const
{
    const std::int64_t nDivision = GetDivision();
    if (!m_bOwnMeter) {
        if (const CSystem* pSystem = GetScoreSystem())
            return ClampToInt(nDivision * pSystem->GetDuration() / SCORE_UNITS_PER_QUARTER);
    }
    if (m_meter.nDenominator == 0)
        return 0;
    return ClampToInt(nDivision * m_meter.nNumerator * 4 / m_meter.nDenominator);
}

int CMidiSystem::GetLength() const
{
    return ClampToInt(static_cast<std::int64_t>(GetBarLength()) * m_nRepeatCount);
}

int CMidiSystem::GetEndTick() const
{
    if (const CMidiSystem* pNext = GetNext())
        return pNext->GetStartTick();
    return ClampToInt(static_cast<std::int64_t>(m_nStartTick) + GetLength());
}

int CMidiSystem::GetLengthAt(int nDivision) const
{
    if (m_meter.nDenominator == 0)
        return 0;
    return ClampToInt(static_cast<std::int64_t>(nDivision) * m_meter.nNumerator * 4 / m_meter.nDenominator * m_nRepeatCount);
}

int CMidiSystem::ScoreUnitsToTicks(std::int64_t nUnits) const
{
    return ClampToInt(nUnits * GetDivision() / SCORE_UNITS_PER_QUARTER);
}

int CMidiSystem::TicksToScoreUnits(int nTicks) const
{
    const int nDivision = GetDivision();
    if (nDivision == 0)
        return 0;
    return ClampToInt(nTicks * SCORE_UNITS_PER_QUARTER / nDivision);
}

int CMidiSystem::TickToBeat(int nTickInBar, int& nTickInBeat) const
{
    const int nBeatTicks = GetBeatTicks();
    if (nBeatTicks <= 0) {
        nTickInBeat = nTickInBar;
        return 0;
    }
    nTickInBeat = nTickInBar % nBeatTicks;
    return nTickInBar / nBeatTicks;
}

void CMidiSystem::SplitDuration(int nDuration, int& nMeasures, int& nBeats, int* pTicks) const
{
    int nTicks = 0;
    nMeasures = 0;
    nBeats = 0;
    AddSplitDuration(nDuration, nMeasures, nBeats, nTicks);
    if (pTicks != nullptr)
        *pTicks = nTicks;
}

void CMidiSystem::AddSplitDuration(int nDuration, int& nMeasures, int& nBeats, int& nTicks) const
{
    const int nBeatTicks = GetBeatTicks();
    const int nLength = GetLength();
    if (nBeatTicks <= 0 || nLength <= 0)
        return;
    int nRest = nDuration - nLength;
    for (const CMidiSystem* pBar = GetNext(); pBar != nullptr && nRest > 0; pBar = pBar->GetNext()) {
        if (pBar->m_meter == m_meter) {
            nRest -= nLength;
            continue;
        }
        pBar->AddSplitDuration(nRest, nMeasures, nBeats, nTicks);
        nDuration -= nRest;
        break;
    }
    nMeasures += nDuration / nLength;
    nBeats += nDuration % nLength / nBeatTicks;
    nTicks += nDuration % nLength % nBeatTicks;
}

void CMidiSystem::RecomputeStartTicks()
{
    if (m_pPart != nullptr && m_nBarIndex >= 0)
        m_pPart->RecomputeStartTicks(m_nBarIndex);
}

void CMidiSystem::SetTimeSignature(int nNumerator, int nDenominator, int nClocks, int nThirtySeconds)
{
    SetTimeSignature(CMidiMeter{nNumerator, nDenominator, nClocks, nThirtySeconds});
}

void CMidiSystem::SetTimeSignature(const CMidiMeter& meter)
{
    // Until bars carry their time-signature events, a following bar whose
    // meter differs from this one's stands where its own event would.
    const CMidiMeter old = m_meter;
    m_meter = meter;
    for (CMidiSystem* pBar = GetNext(); pBar != nullptr && pBar->m_meter == old; pBar = pBar->GetNext())
        pBar->m_meter = meter;
    RecomputeStartTicks();
}

void CMidiSystem::SetOwnMeter(BOOL bOwn)
{
    if (m_bOwnMeter == bOwn)
        return;
    m_bOwnMeter = bOwn;
    if (CSystem* pSystem = GetScoreSystem())
        pSystem->UpdateTimePositions();
    RecomputeStartTicks();
}

void CMidiSystem::SetRepeatCount(int nCount)
{
    m_nRepeatCount = std::max(nCount, 1);
    RecomputeStartTicks();
}

BOOL CMidiSystem::IsScoreMultiRest() const
{
    const CSystem* pSystem = GetScoreSystem();
    return pSystem != nullptr && pSystem->GetMultiRest() > 0;
}

} // namespace tv
