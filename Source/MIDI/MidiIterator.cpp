/*
 * Answers the measure, part and tick of the position an iterator stands on, from an event, a bar's
 * measure or both. SetEvent, Set and ClearPosition replace the whole position, and GetMeasure lets
 * the bar's measure go before the event's own.
 */
#include "MIDI/MidiIterator.h"

#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiTrackEvent.h"

namespace tv {

CMidiMeasure* IMidiIterator::GetMeasure() const
{
    if (m_pMeasure != nullptr)
        return m_pMeasure;
    return m_pEvent != nullptr ? m_pEvent->GetMeasure() : nullptr;
}

CMidiPart* IMidiIterator::GetPart() const
{
    const CMidiMeasure* pMeasure = GetMeasure();
    return pMeasure != nullptr ? pMeasure->GetPart() : nullptr;
}

int IMidiIterator::GetPositionTime() const
{
    if (m_pMeasure != nullptr)
        return m_pMeasure->GetStartTick() + (m_pEvent != nullptr ? m_pEvent->GetPlayedOffset() : 0);
    return m_pEvent != nullptr && m_pEvent->GetMeasure() != nullptr ? m_pEvent->GetAbsoluteTime() : 0;
}

void IMidiIterator::SetEvent(CMidiTrackEvent* pEvent, int nStep)
{
    m_pMeasure = nullptr;
    m_pEvent = pEvent;
    m_nStep = nStep;
}

void IMidiIterator::Set(CMidiTrackEvent* pEvent, CMidiMeasure* pBarMeasure, int nStep)
{
    m_pEvent = pEvent;
    // An event of this very bar leaves the measure null; one of another measure keeps it, so that
    // the position counts from the playing bar's start.
    m_pMeasure = pEvent == nullptr || pEvent->GetMeasure() != pBarMeasure ? pBarMeasure : nullptr;
    m_nStep = nStep;
}

void IMidiIterator::ClearPosition()
{
    m_pMeasure = nullptr;
    m_pEvent = nullptr;
    m_nStep = 0;
}

void IMidiIterator::CopyPositionFrom(const IMidiIterator& other)
{
    m_pMeasure = other.m_pMeasure;
    m_pEvent = other.m_pEvent;
    m_nStep = other.m_nStep;
}

} // namespace tv
