/*
 * Gives the lane test view its content: it picks the measure of a bar that belongs to the view's
 * track and turns the notes in it into rectangles. Events of other kinds are passed over. The row
 * number plays no part, so the rows of a bar show the same items.
 */
#include "MidiLaneTestView.h"

#include "MIDI/Editor/MidiRect.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"

namespace tv {

IMPLEMENT_DYNCREATE(CMidiLaneTestView, CMidiViewBase)

CMidiMeasure* CMidiLaneTestView::GetRowMeasure(CMidiSystem* pBar, int /*nRow*/) const
{
    CMidiTrack* pTrack = m_pTrack;
    // Without a track of its own the view uses the part's second track, so the count must be above
    // 1 before index 1 is read.
    if (pTrack == nullptr && m_pPart != nullptr && m_pPart->GetTrackCount(FALSE) > 1)
        pTrack = m_pPart->GetTrack(1);
    return pTrack != nullptr ? pBar->GetMeasureOfTrack(pTrack) : nullptr;
}

void CMidiLaneTestView::FillMeasureRect(CMidiMeasureRect* pRect, CMidiMeasure* pMeasure, int /*nRow*/)
{
    for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
        auto* pNote = EventCast<CMidiNote>(pMeasure->GetEvent(i));
        if (pNote == nullptr)
            continue;
        auto pItem = std::make_unique<CMidiRect>(pNote);
        const int nStart = pNote->GetWrittenOffset();
        // Horizontal units are ticks from the bar's start: a note at offset 60 lasting 120 covers
        // 60 to 180.
        pItem->SetRect(nStart, 32, nStart + pNote->GetWrittenDuration(), 96);
        pRect->AddRect(std::move(pItem));
    }
}

} // namespace tv
