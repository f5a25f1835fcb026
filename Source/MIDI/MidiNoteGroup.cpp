#include "MIDI/MidiNoteGroup.h"

#include "MIDI/MidiMeasure.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace tv {

void CMidiNoteGroup::AddNote(const CNoteBaseChunk* pNote)
{
    if (pNote != nullptr && !Contains(pNote))
        m_notes.push_back(pNote);
}

void CMidiNoteGroup::RemoveNote(const CNoteBaseChunk* pNote)
{
    m_notes.erase(std::remove(m_notes.begin(), m_notes.end(), pNote), m_notes.end());
}

void CMidiNoteGroup::Clear()
{
    m_notes.clear();
}

BOOL CMidiNoteGroup::Contains(const CNoteBaseChunk* pNote) const
{
    return std::find(m_notes.begin(), m_notes.end(), pNote) != m_notes.end();
}

void CMidiNoteGroup::AttachMeasure(CMidiMeasure* pMeasure)
{
    if (pMeasure == nullptr)
        return;
    if (!HasMeasure(pMeasure))
        m_measures.push_back(pMeasure);
    pMeasure->AttachNoteGroup(this);
}

void CMidiNoteGroup::DetachMeasure(CMidiMeasure* pMeasure)
{
    m_measures.erase(std::remove(m_measures.begin(), m_measures.end(), pMeasure), m_measures.end());
    if (pMeasure != nullptr)
        pMeasure->DetachNoteGroup(this);
}

BOOL CMidiNoteGroup::HasMeasure(const CMidiMeasure* pMeasure) const
{
    return std::find(m_measures.begin(), m_measures.end(), pMeasure) != m_measures.end();
}

int CMidiArticulationGroup::GetPercent(int nByte) const
{
    const BYTE nValue = m_pStem->GetArticulations()[static_cast<size_t>(nByte)];
    return (nValue & 0x80) != 0 ? -1 : nValue & 0x7F;
}

int CMidiAccent::GetVelocityRaise() const
{
    // Sforzato and sforzando always stand out the same.
    constexpr int STRONG_ACCENT_RAISE = 30;
    if (m_nType == typeSforzato || m_nType == typeSforzando)
        return STRONG_ACCENT_RAISE;
    return std::max(GetPercent(CStemChunk::artAccentStrength), 0);
}

int CMidiStaccatoTenuto::GetSoundingLength(int nLength) const
{
    const int nPercent = GetPercent(m_bStaccato ? CStemChunk::artStaccatoLength : CStemChunk::artTenutoLengthening);
    if (nPercent < 0)
        return std::max(nLength, 1);
    const int nSounding = m_bStaccato ? nLength * nPercent / 100 : nLength + nLength * nPercent / 100;
    return std::max(nSounding, 1);
}

namespace {

template <class TChord>
void CollectChordVelocities(const TChord& chord, std::vector<int>& velocities)
{
    for (int i = 0; i < chord.GetHeadCount(); ++i)
        velocities.push_back(chord.GetHead(i)->GetVelocity());
}

} // namespace

int CMidiVelocityAsMod::GetControllerValue() const
{
    constexpr int MAX_VALUE = 0x3FFF;
    constexpr int VELOCITY_RANGE = 128;
    std::vector<int> velocities;
    if (const auto* pStem = TagCast<CStemChunk>(m_pChunk))
        CollectChordVelocities(*pStem, velocities);
    else if (const auto* pChord = TagCast<CTabulatureStemChunk>(m_pChunk))
        CollectChordVelocities(*pChord, velocities);
    if (velocities.empty())
        return -1;
    const int nMean = std::accumulate(velocities.begin(), velocities.end(), 0) / static_cast<int>(velocities.size());
    return nMean * MAX_VALUE / VELOCITY_RANGE;
}

} // namespace tv
