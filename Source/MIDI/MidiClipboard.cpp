/*
 * Keeps the selected events of a part or track as a small CMidi document of its own, and deletes
 * the selection for a cut. A copy runs through CreateContent, CreateBars and CopyTrackEvents, with
 * m_instrumentMap and m_trackMap linking source objects and copies while it runs; KeepContent then
 * swaps the result in, so a copy that fails leaves the former content in place. A delete opens its
 * operations with OpenSteps, removes events track by track and closes with EndSteps. The measures
 * that lost events stay listed in m_touched after it.
 */
#include "MIDI/MidiClipboard.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Score/ScoreDocument.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <climits>

namespace tv {

CMidiClipboard::CMidiClipboard() = default;

CMidiClipboard::~CMidiClipboard() = default;

BOOL CMidiClipboard::IsEmpty() const
{
    return m_pContent == nullptr || m_pContent->GetPartCount() == 0
           || m_pContent->GetPart(0)->GetTrackCount(FALSE) == 0;
}

// Builds a document with one part that holds just a first track, and fills m_instrumentMap for
// CopyEvent. pPart receives a plain pointer; the returned document owns the part, so the pointer
// is good only as long as that document lives.
std::unique_ptr<CMidi> CMidiClipboard::CreateContent(CMidiPart* pSource, CMidiPart*& pPart)
{
    auto pContent = std::make_unique<CMidi>();
    CMidi* pSourceMidi = pSource->GetMidi();
    // Offsets are copied as plain ticks, so the content needs the source's division: 960 ticks are
    // a half note at 480 a quarter but a whole note at 240.
    if (pSourceMidi != nullptr)
        pContent->SetDivisionValue(pSourceMidi->GetDivision());
    pContent->RemoveAllParts();
    m_instrumentMap.clear();
    if (pSourceMidi != nullptr) {
        CMidiInstrumentSet& instruments = pSourceMidi->GetInstrumentSet();
        for (int i = 0; i < instruments.GetCount(); ++i) {
            CMidiInstrument* pInstrument = instruments.GetInstrument(i);
            // Instruments no event uses are left behind and get no map entry.
            if (pInstrument->GetEventUseCount() != 0)
                m_instrumentMap[pInstrument] =
                    pContent->GetInstrumentSet().AddExisting(pInstrument->CreateResolvedCopy());
        }
    }
    auto pNewPart = std::make_unique<CMidiPart>(pSource->GetObjectId(), pContent.get());
    pPart = pNewPart.get();
    pContent->InsertPart(0, std::move(pNewPart));
    const CMidiTrack* pSourceFirst = pSource->GetFirstTrack();
    const int nFirstId = pSourceFirst != nullptr ? pSourceFirst->GetObjectId() : 0;
    pPart->InsertTrack(0, std::make_unique<CMidiTrack>(nFirstId, TRUE));
    return pContent;
}

// The new content is built beside the old one. With nothing selected it is dropped on return, and
// the maps, whose pointers lead into it, are emptied with it.
BOOL CMidiClipboard::CopyPart(CMidiPart* pSource)
{
    if (pSource == nullptr)
        return FALSE;
    CMidiPart* pPart = nullptr;
    std::unique_ptr<CMidi> pContent = CreateContent(pSource, pPart);
    const int nFirstTrackIndex = m_nFirstTrackIndex;
    if (!CopyPartSelection(pSource, pPart)) {
        m_nFirstTrackIndex = nFirstTrackIndex;
        m_instrumentMap.clear();
        m_trackMap.clear();
        return FALSE;
    }
    KeepContent(std::move(pContent));
    return TRUE;
}

// Finds the bars and tracks the selection spans and builds that whole rectangle. The two scans run
// from either end and stop at the first bar with a selection; without one the result is false.
BOOL CMidiClipboard::CopyPartSelection(CMidiPart* pSource, CMidiPart* pPart)
{
    int nFirstBar = -1;
    int nLastBar = -1;
    for (int i = 0; i < pSource->GetBarCount() && nFirstBar < 0; ++i) {
        if (pSource->GetBarByIndex(i)->GetSelStateTrackRange(nullptr, nullptr))
            nFirstBar = i;
    }
    for (int i = pSource->GetBarCount() - 1; i >= 0 && nLastBar < 0; --i) {
        if (pSource->GetBarByIndex(i)->GetSelStateTrackRange(nullptr, nullptr))
            nLastBar = i;
    }
    if (nFirstBar < 0 || nLastBar < 0)
        return FALSE;
    int nLowTrack = INT_MAX;
    int nHighTrack = 0;
    for (int i = nFirstBar; i <= nLastBar; ++i) {
        int nLow = 0;
        int nHigh = 0;
        pSource->GetBarByIndex(i)->GetSelStateTrackRange(&nLow, &nHigh);
        if (nLow > 0) {
            nLowTrack = std::min(nLowTrack, nLow);
            nHighTrack = std::max(nHighTrack, nHigh);
        }
    }
    // No bar gave a low index above 0. nHighTrack is still 0 too, so the loop below adds no track
    // and the content keeps its first track alone.
    if (nLowTrack == INT_MAX)
        nLowTrack = 0;
    m_nFirstTrackIndex = nLowTrack;

    m_trackMap.clear();
    // The key is the new track, since CreateBars and CopyTrackEvents walk the content's tracks and
    // look up where each came from.
    m_trackMap[pPart->GetFirstTrack()] = pSource->GetFirstTrack();
    // Tracks between the lowest and the highest are taken even with nothing selected on them,
    // which keeps the spacing: a selection on tracks 2 and 4 gives copies of 2, 3 and 4 after the
    // first track.
    for (int i = std::max(nLowTrack, 1); i <= nHighTrack && i < pSource->GetTrackCount(FALSE); ++i) {
        CMidiTrack* pSourceTrack = pSource->GetTrack(i);
        if (pSourceTrack->IsFirstTrack())
            continue;
        auto pTrack = std::make_unique<CMidiTrack>(pSourceTrack->GetObjectId(), FALSE);
        m_trackMap[pTrack.get()] = pSourceTrack;
        pPart->AppendTrack(std::move(pTrack));
    }
    CreateBars(pSource, nFirstBar, nLastBar, pPart);
    CopyTrackEvents(pSource, nFirstBar, nLastBar, pPart);
    return TRUE;
}

// Copies the selection of one track, over the bars from its first to its last measure with a
// selected event.
BOOL CMidiClipboard::CopyTrack(CMidiTrack* pSource)
{
    CMidiPart* pSourcePart = pSource != nullptr ? pSource->GetPart() : nullptr;
    if (pSourcePart == nullptr)
        return FALSE;
    const CMidiMeasure* pFirst = nullptr;
    const CMidiMeasure* pLast = nullptr;
    for (int i = 0; i < pSource->GetMeasureCount() && pFirst == nullptr; ++i) {
        if (pSource->GetMeasureByIndex(i)->HasSelStateEvent())
            pFirst = pSource->GetMeasureByIndex(i);
    }
    for (int i = pSource->GetMeasureCount() - 1; i >= 0 && pLast == nullptr; --i) {
        if (pSource->GetMeasureByIndex(i)->HasSelStateEvent())
            pLast = pSource->GetMeasureByIndex(i);
    }
    if (pFirst == nullptr || pLast == nullptr)
        return FALSE;
    const int nFirstBar = pSourcePart->IndexOfBar(pFirst->GetBar());
    const int nLastBar = pSourcePart->IndexOfBar(pLast->GetBar());
    if (nFirstBar < 0 || nLastBar < nFirstBar)
        return FALSE;

    CMidiPart* pPart = nullptr;
    std::unique_ptr<CMidi> pContent = CreateContent(pSourcePart, pPart);
    m_trackMap.clear();
    // Because the first track is mapped as well, CopyTrackEvents also brings along its selected
    // events in these bars.
    m_trackMap[pPart->GetFirstTrack()] = pSourcePart->GetFirstTrack();
    if (!pSource->IsFirstTrack()) {
        auto pTrack = std::make_unique<CMidiTrack>(pSource->GetObjectId(), FALSE);
        m_trackMap[pTrack.get()] = pSource;
        pPart->AppendTrack(std::move(pTrack));
    }
    CreateBars(pSourcePart, nFirstBar, nLastBar, pPart);
    const int nCopied = CopyTrackEvents(pSourcePart, nFirstBar, nLastBar, pPart);
    m_instrumentMap.clear();
    m_trackMap.clear();
    // The selection may hold only events that CopyEvent refuses, such as an end of track. Nothing
    // has been stored yet, so the former content and m_nFirstTrackIndex still belong together.
    if (nCopied == 0)
        return FALSE;
    m_nFirstTrackIndex = pSource->GetIndex();
    KeepContent(std::move(pContent));
    return TRUE;
}

// Gives the content one bar for each source bar, counted from 0, with a measure for every content
// track. This has to happen before any event is copied, because long notes are split at these bar
// lines.
void CMidiClipboard::CreateBars(CMidiPart* pSource, int nFirstBar, int nLastBar, CMidiPart* pPart)
{
    for (int k = 0; k <= nLastBar - nFirstBar; ++k) {
        const CMidiSystem* pSourceBar = pSource->GetBarByIndex(nFirstBar + k);
        CMidiSystem* pBar = pPart->AddBar(pSourceBar->GetObjectId(), k, FALSE);
        // The meter alone: a made time-signature event would count as
        // content and move the content's start to the region's start.
        pBar->SetMeterValues(pSourceBar->GetMeter());
        pBar->SetRepeatCount(pSourceBar->GetRepeatCount());
        for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t) {
            CMidiTrack* pTrack = pPart->GetTrack(t);
            const auto it = m_trackMap.find(pTrack);
            const CMidiMeasure* pSourceMeasure =
                it != m_trackMap.end() ? pSourceBar->GetMeasureOfTrack(it->second) : nullptr;
            // A track without a source measure in this bar still gets one, with id 0, so that the
            // tracks stay equally long.
            const int nMeasureId = pSourceMeasure != nullptr ? pSourceMeasure->GetObjectId() : 0;
            pTrack->AppendMeasure(std::make_unique<CMidiMeasure>(nMeasureId), pBar);
        }
    }
}

// Returns how many events were copied. A note tied over several bars counts once, as its later
// pieces are refused.
int CMidiClipboard::CopyTrackEvents(CMidiPart* pSource, int nFirstBar, int nLastBar, CMidiPart* pPart)
{
    int nCopied = 0;
    for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t) {
        CMidiTrack* pTrack = pPart->GetTrack(t);
        const auto it = m_trackMap.find(pTrack);
        if (it == m_trackMap.end() || it->second == nullptr)
            continue;
        for (int k = 0; k <= nLastBar - nFirstBar; ++k) {
            CMidiMeasure* pSourceMeasure = pSource->GetBarByIndex(nFirstBar + k)->GetMeasureOfTrack(it->second);
            CMidiMeasure* pMeasure = pPart->GetBarByIndex(k)->GetMeasureOfTrack(pTrack);
            if (pSourceMeasure == nullptr || pMeasure == nullptr)
                continue;
            for (int i = 0; i < pSourceMeasure->GetEventCount(); ++i) {
                CMidiTrackEvent* pEvent = pSourceMeasure->GetEvent(i);
                if (pEvent->GetSelState() != 0 && CopyEvent(pEvent, pMeasure) != nullptr)
                    ++nCopied;
            }
        }
    }
    return nCopied;
}

// Puts a copy of the event into the measure and returns it, or returns null for an event that is
// not copied by itself: one that belongs to a note group, a later piece of a tied note, a duration
// end or an end of track.
CMidiTrackEvent* CMidiClipboard::CopyEvent(CMidiTrackEvent* pEvent, CMidiMeasure* pMeasure)
{
    auto* pNote = EventCast<CMidiNote>(pEvent);
    if (pEvent->GetNoteGroup() != nullptr || (pNote != nullptr && pNote->GetPrevPiece() != nullptr)
        || CMidiDurationEndEvent::Matches(*pEvent) || pEvent->IsEndOfTrack())
        return nullptr;
    std::unique_ptr<CMidiTrackEvent> pCopy = pEvent->Clone();
    if (pCopy == nullptr)
        return nullptr;
    // Swing and other played-time shifts stay behind.
    pCopy->SetOffsets(pEvent->GetWrittenOffset(), pEvent->GetWrittenOffset());
    // The copy must not point at an instrument of the source document: it gets the content's
    // counterpart, or null when the map has none.
    const auto it = m_instrumentMap.find(pEvent->GetInstrument());
    CMidiInstrument* pMapped = it != m_instrumentMap.end() ? it->second : nullptr;
    if (auto* pChannelEvent = EventCast<CMidiEvent>(pCopy.get()))
        pChannelEvent->SetInstrument(pMapped);
    else if (auto* pName = EventCast<CMidiInstrumentNameText>(pCopy.get()))
        pName->SetInstrument(pMapped);
    if (pNote == nullptr)
        return pMeasure->AddEvent(std::move(pCopy));
    // The whole written length over all tied pieces, split again at the
    // clipboard's bar lines.
    const int nLength = pNote->GetTotalDuration(CMidiTrackEvent::timeWritten);
    auto* pAdded = static_cast<CMidiNote*>(pMeasure->AddEvent(std::move(pCopy)));
    // The note is already in its measure when the track places it. Its offset in the bar is the
    // source's, the bar's start tick the content's: offset 240 in a content bar starting at 3840
    // lands on 4080.
    pMeasure->GetTrack()->PlaceNote(pAdded, pMeasure->GetStartTick() + pEvent->GetWrittenOffset(), nLength);
    return pAdded;
}

void CMidiClipboard::KeepContent(std::unique_ptr<CMidi> pContent)
{
    m_instrumentMap.clear();
    m_trackMap.clear();
    m_pContent = std::move(pContent);
    // Reads m_pContent, so it has to follow the move.
    ComputeContentRange();
}

// Spans the tracks from the earliest first event to the latest last one, each taken by its own
// time. Tracks running from 480 to 1440 and from 960 to 1920 give a start of 480 and a length of
// 1440. Without events nStart stays above nEnd and both results are 0.
void CMidiClipboard::ComputeContentRange()
{
    int nStart = INT_MAX;
    int nEnd = INT_MIN;
    const CMidiPart* pPart = m_pContent != nullptr && m_pContent->GetPartCount() > 0 ? m_pContent->GetPart(0) : nullptr;
    for (int t = 0; pPart != nullptr && t < pPart->GetTrackCount(FALSE); ++t) {
        const CMidiTrack* pTrack = pPart->GetTrack(t);
        if (const CMidiTrackEvent* pFirst = pTrack->GetNextEvent(nullptr))
            nStart = std::min(nStart, pFirst->GetAbsoluteTime());
        if (const CMidiTrackEvent* pLast = pTrack->GetPrevEvent(nullptr))
            nEnd = std::max(nEnd, pLast->GetAbsoluteTime());
    }
    m_nContentStart = nStart <= nEnd ? nStart : 0;
    m_nContentLength = nStart <= nEnd ? static_cast<UINT>(nEnd - nStart) : 0;
}

BOOL CMidiClipboard::CutPart(CMidiPart* pPart)
{
    // Nothing is deleted unless the copy succeeded, since && stops at a failed one.
    return CopyPart(pPart) && DeletePartSelection(pPart);
}

BOOL CMidiClipboard::CutTrack(CMidiTrack* pTrack)
{
    return CopyTrack(pTrack) && DeleteTrackSelection(pTrack);
}

BOOL CMidiClipboard::DeletePartSelection(CMidiPart* pPart)
{
    if (pPart == nullptr)
        return FALSE;
    std::vector<CMidiTrack*> tracks;
    for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t)
        tracks.push_back(pPart->GetTrack(t));
    return DeleteSelection(pPart, tracks);
}

BOOL CMidiClipboard::DeleteTrackSelection(CMidiTrack* pTrack)
{
    if (pTrack == nullptr || pTrack->GetPart() == nullptr)
        return FALSE;
    return DeleteSelection(pTrack->GetPart(), {pTrack});
}

// Deletes the selected events of the given tracks as one operation. m_touched is emptied at the
// start and afterwards holds the changed measures, sorted by bar and then by track; a measure
// without a bar counts as -1 and comes first.
BOOL CMidiClipboard::DeleteSelection(CMidiPart* pPart, const std::vector<CMidiTrack*>& tracks)
{
    const BOOL bStaffTrack = tracks.size() == 1 && tracks.front()->GetStaff() != nullptr;
    if (!OpenSteps(pPart, IDS_CUT, bStaffTrack))
        return FALSE;
    m_touched.clear();
    for (CMidiTrack* pTrack : tracks) {
        if (!DeleteSelectedEvents(pTrack))
            return CancelSteps();
    }
    std::stable_sort(m_touched.begin(), m_touched.end(), [](const CMidiMeasure* pA, const CMidiMeasure* pB) {
        const int nBarA = pA->GetBar() != nullptr ? pA->GetBar()->GetBarIndex() : -1;
        const int nBarB = pB->GetBar() != nullptr ? pB->GetBar()->GetBarIndex() : -1;
        if (nBarA != nBarB)
            return nBarA < nBarB;
        return pA->GetTrack()->GetGlobalIndex() < pB->GetTrack()->GetGlobalIndex();
    });
    EndSteps();
    return TRUE;
}

BOOL CMidiClipboard::DeleteSelectedEvents(CMidiTrack* pTrack)
{
    for (int m = 0; m < pTrack->GetMeasureCount(); ++m) {
        CMidiMeasure* pMeasure = pTrack->GetMeasureByIndex(m);
        // The events are gathered before anything is deleted, because a deletion changes the list
        // the index runs over. Duration ends and later tied pieces stay out, as in CopyEvent.
        std::vector<CMidiTrackEvent*> events;
        for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
            CMidiTrackEvent* pEvent = pMeasure->GetEvent(i);
            const auto* pNote = EventCast<CMidiNote>(pEvent);
            if (!CMidiDurationEndEvent::Matches(*pEvent) && (pNote == nullptr || pNote->GetPrevPiece() == nullptr))
                events.push_back(pEvent);
        }
        BOOL bRemoved = FALSE;
        for (CMidiTrackEvent* pEvent : events) {
            const auto* pProgram = EventCast<CMidiProgramChange>(pEvent);
            // An end of track and a program change that follows its instrument stay in the measure
            // even when selected.
            if (pEvent->GetSelState() == 0 || pEvent->IsEndOfTrack()
                || (pProgram != nullptr && pProgram->FollowsInstrument()))
                continue;
            // An event of a note group leaves the measure without an operation manager; a note
            // goes through m_pNoteManager, which may be the local one, and other events through
            // m_pManager.
            if (pEvent->GetNoteGroup() != nullptr)
                pMeasure->RemoveEvent(pEvent, TRUE);
            else if (EventCast<CMidiNote>(pEvent) != nullptr)
                pEvent->Delete(m_pNoteManager);
            else
                pEvent->Delete(m_pManager);
            bRemoved = TRUE;
        }
        if (bRemoved)
            Touch(pMeasure);
    }
    return TRUE;
}

// Begins the operations a delete works in; after TRUE they must be closed by EndSteps or
// CancelSteps. m_pNoteManager is the document's manager too, unless the part belongs to a score or
// a single staff track is edited.
BOOL CMidiClipboard::OpenSteps(CMidiPart* pPart, UINT nStepName, BOOL bStaffTrack)
{
    CMidi* pMidi = pPart != nullptr ? pPart->GetMidi() : nullptr;
    COperationManager* pManager = pMidi != nullptr ? pMidi->GetOperationManager() : nullptr;
    if (pManager == nullptr)
        return FALSE;
    m_pManager = pManager;
    m_pManager->BeginOperation(nStepName);
    m_pNoteManager = m_pManager;
    if (pPart->GetScorePart() != nullptr || bStaffTrack) {
        // Notes of a score change through the score when it is mirrored
        // again: their changes stay out of the document's history.
        auto* pDocument = dynamic_cast<COperationDocument*>(pMidi->GetDocument());
        m_pLocalNoteManager = std::make_unique<COperationManager>(pDocument, nullptr, pMidi->GetObjectIdCounter());
        m_pLocalNoteManager->BeginOperation(0);
        m_pNoteManager = m_pLocalNoteManager.get();
    }
    return TRUE;
}

// Closes the local operation before the document's, the reverse of the order they began in.
// m_pNoteManager may point at the local manager, so it is cleared along with it.
void CMidiClipboard::EndSteps()
{
    if (m_pLocalNoteManager != nullptr)
        m_pLocalNoteManager->EndOperation();
    if (m_pManager != nullptr)
        m_pManager->EndOperation();
    m_pLocalNoteManager.reset();
    m_pManager = nullptr;
    m_pNoteManager = nullptr;
    m_instrumentMap.clear();
    m_trackMap.clear();
}

// The counterpart of EndSteps for a delete that is given up. It also empties m_touched and returns
// FALSE, so that a caller can return its result directly.
BOOL CMidiClipboard::CancelSteps()
{
    if (m_pLocalNoteManager != nullptr)
        m_pLocalNoteManager->CancelOperation();
    if (m_pManager != nullptr)
        m_pManager->CancelOperation();
    m_pLocalNoteManager.reset();
    m_pManager = nullptr;
    m_pNoteManager = nullptr;
    m_instrumentMap.clear();
    m_trackMap.clear();
    m_touched.clear();
    return FALSE;
}

// Lists a measure once however often it is passed, and ignores null.
void CMidiClipboard::Touch(CMidiMeasure* pMeasure)
{
    if (pMeasure != nullptr && std::find(m_touched.begin(), m_touched.end(), pMeasure) == m_touched.end())
        m_touched.push_back(pMeasure);
}

} // namespace tv
