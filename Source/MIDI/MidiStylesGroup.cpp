/*
 * Keeps an ordered, reference-counted list of playback styles and runs their steps on a measure.
 * ApplyToMeasure, Render and PostRender are separate passes, and each goes through the whole list.
 * A style can also queue the preceding measure when a change may reach across the bar line.
 */
#include "MIDI/MidiStylesGroup.h"

#include "MIDI/MidiMeasure.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>

namespace tv {

void CMidiStyle::InvalidateWithPrevious(CMidiMeasure* pMeasure, BOOL (*pPlays)(const CDurationChunk*))
{
    if (pMeasure == nullptr)
        return;
    pMeasure->Invalidate(FALSE);
    const CMeasure* pScore = pMeasure->GetScoreMeasure();
    CMidiMeasure* pPrevious = pMeasure->GetPrev();
    if (pScore == nullptr || pPrevious == nullptr)
        return;
    std::vector<CVerticalEventChunk*> events;
    pScore->CollectVerticalEvents(events);
    if (events.empty())
        return;
    for (const CVerticalEventChunk* pEvent : {events.front(), events.back()})
        for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot)
            if (pPlays(pEvent->GetVoiceChunk(nSlot))) {
                pPrevious->Invalidate(FALSE);
                return;
            }
}

void CMidiStylesGroup::AddStyle(CMidiStyle* pStyle)
{
    if (pStyle == nullptr)
        return;
    // The data is read before the insertion, while the front is still an older style; an empty
    // group gives 0. A style shared with other groups changes its data there too.
    pStyle->SetData(m_styles.empty() ? 0 : m_styles.front()->GetData());
    pStyle->AddRef();
    // Adding X to [swing, random] gives [X, swing, random], so in each pass the random style runs
    // after the others.
    if (pStyle->GetKind() == kindRandom)
        m_styles.push_back(pStyle);
    else
        m_styles.insert(m_styles.begin(), pStyle);
}

void CMidiStylesGroup::CopyStyles(const CMidiStylesGroup& other)
{
    // A style that both groups list survives this release, because the other group still holds its
    // count.
    ReleaseStyles();
    for (CMidiStyle* pStyle : other.m_styles) {
        pStyle->AddRef();
        m_styles.push_back(pStyle);
    }
}

CMidiStyle* CMidiStylesGroup::FindStyle(int nKind) const
{
    const auto it = std::find_if(m_styles.begin(), m_styles.end(),
                                 [nKind](const CMidiStyle* pStyle) { return pStyle->GetKind() == nKind; });
    return it != m_styles.end() ? *it : nullptr;
}

void CMidiStylesGroup::RemoveStyle(int nKind)
{
    CMidiStyle* pStyle = FindStyle(nKind);
    if (pStyle == nullptr)
        return;
    // The entry goes before the count does, so the list does not keep a pointer to a deleted
    // style.
    m_styles.erase(std::find(m_styles.begin(), m_styles.end(), pStyle));
    Release(pStyle);
}

void CMidiStylesGroup::ReleaseStyles()
{
    std::vector<CMidiStyle*> styles;
    // The swap empties the member list before the first style is deleted, so no destructor can
    // find half-released entries in it.
    styles.swap(m_styles);
    for (CMidiStyle* pStyle : styles)
        Release(pStyle);
}

void CMidiStylesGroup::Release(CMidiStyle* pStyle)
{
    if (pStyle->ReleaseRef() < 1)
        delete pStyle;
}

void CMidiStylesGroup::Render(CMidiMeasure* pMeasure)
{
    for (CMidiStyle* pStyle : m_styles)
        pStyle->Render(pMeasure);
}

void CMidiStylesGroup::ApplyToMeasure(CMidiMeasure* pMeasure)
{
    for (CMidiStyle* pStyle : m_styles)
        pStyle->ApplyToMeasure(pMeasure);
}

void CMidiStylesGroup::PostRender(CMidiMeasure* pMeasure)
{
    for (CMidiStyle* pStyle : m_styles)
        pStyle->PostRender(pMeasure);
}

} // namespace tv
