/*
 * Holds a MIDI document as a list of parts, whose tracks, bars and events do the detailed work,
 * and keeps part order, track numbers, the first tempo, the division and the play controller in
 * step. When it is tied to a score, the parts are built from that score, at once or on the first
 * EnsureBuilt. Inserting or removing a part renumbers what follows and tells the views through
 * hints sent to the document. Conversions between ticks and positions rely on the first part's
 * bars. Playback goes through one shared CMidiPlayback, which is given this document's own
 * controller.
 */
#include "MIDI/Midi.h"

#include "MIDI/MidiHint.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiPlayController.h"
#include "MIDI/MidiPlayback.h"
#include "MIDI/MidiPreviewNote.h"
#include "MIDI/MidiPortTable.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/ScoreToMidi.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Undo/MidiOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <cstdint>

namespace tv {

int TicksToMilliseconds(int nDivision, int nTicks, int nMicrosecondsPerQuarter)
{
    if (nDivision <= 0)
        return 0;
    // The product needs 64 bits: at 500000 microseconds per quarter it passes the int range above
    // 4294 ticks. Division 480, 960 ticks and 500000 give 1000 ms.
    return static_cast<int>(static_cast<std::int64_t>(nTicks) * nMicrosecondsPerQuarter / nDivision / 1000);
}

CMidi::CMidi() : m_pInstruments(std::make_unique<CMidiInstrumentSet>(this))
{
    m_portVolumeLeft.fill(FULL_VOLUME);
    m_portVolumeRight.fill(FULL_VOLUME);
}

// Teardown deletes the parts silently: no view may hear of a document that
// is going away.
CMidi::~CMidi()
{
    // The first tempo may sit in a measure of one of the parts, so its link back to this object is
    // cut before they are deleted. The controller goes before them too, as it follows their tracks
    // and events.
    if (m_pFirstTempo != nullptr)
        m_pFirstTempo->SetOwnerMidi(nullptr);
    DetachPlayController();
    m_parts.clear();
}

void CMidi::AttachDocument(CScoreDocument* pDocument)
{
    StopPlayback();
    // Set before the parts are removed, so the removal hints go to the new document and a tempo
    // made by RemoveAllParts takes its id there.
    m_pDocument = pDocument;
    RemoveAllParts();
    m_nDivision = DEFAULT_DIVISION;
}

void CMidi::SyncWithScore(CScore* pScore)
{
    SyncWithScoreLater(pScore);
    if (m_bBuildPending)
        RebuildFromScore();
}

void CMidi::SyncWithScoreLater(CScore* pScore)
{
    StopPlayback();
    if (pScore != nullptr && GetSyncPartner() == pScore)
        return;
    SyncWith(pScore);
    // Null ends here, so the existing parts and division stay; with a new score they are dropped
    // and the build is left to EnsureBuilt or SyncWithScore.
    if (pScore == nullptr)
        return;
    AttachDocument(pScore->GetDocument());
    pScore->AttachMidi(this, FALSE);
    m_bBuildPending = TRUE;
}

void CMidi::EnsureBuilt()
{
    if (!m_bBuildPending)
        return;
    RebuildFromScore();
    if (m_pDocument != nullptr)
        m_pDocument->OnMidiModelBuilt(this);
}

BOOL CMidi::RebuildFromScore()
{
    // The build reaches the score's GetMidi, which must not start it again.
    m_bBuildPending = FALSE;
    CScore* pScore = GetScore();
    // The pending flag is already off: without a score the request is dropped and not tried again.
    if (pScore == nullptr)
        return FALSE;
    StopPlayback();
    SetDivisionValue(DEFAULT_DIVISION);
    EnableScoreMidiSync();
    return ConvertScoreToMidi(pScore, this);
}

CScore* CMidi::GetScore() const
{
    return TagCast<CScore>(GetScorePartner());
}

int CMidi::NextObjectId()
{
    // Without a document each object gets id 0, so lookups by id can't tell them apart.
    return m_pDocument != nullptr ? m_pDocument->GetObjectIdCounter().Next() : 0;
}

CObjectIdCounter* CMidi::GetObjectIdCounter() const
{
    return m_pDocument != nullptr ? &m_pDocument->GetObjectIdCounter() : nullptr;
}

COperationManager* CMidi::GetOperationManager() const
{
    return m_pDocument != nullptr ? m_pDocument->GetOperationManager() : nullptr;
}

int CMidi::IndexOfPart(const CMidiPart* pPart) const
{
    // Compares pointers without reading through pPart; -1 is how the other methods recognise a
    // part that is not in this document.
    for (int i = 0; i < GetPartCount(); ++i) {
        if (GetPart(i) == pPart)
            return i;
    }
    return -1;
}

CMidiPart* CMidi::FindPartById(int nId) const
{
    for (const auto& pPart : m_parts) {
        if (pPart->GetObjectId() == nId)
            return pPart.get();
    }
    return nullptr;
}

CMidiPart* CMidi::GetAdjacentPart(const CMidiPart* pPart, int nStep) const
{
    if (m_parts.empty())
        return nullptr;
    // Null stands for the place outside the list, so a walk can begin with it: step 1 gives the
    // first part, step -1 the last. The walk ends with null as well.
    if (pPart == nullptr)
        return nStep > 0 ? m_parts.front().get() : m_parts.back().get();
    const int nIndex = IndexOfPart(pPart);
    if (nIndex < 0)
        return nullptr;
    const int nNext = nIndex + nStep;
    return nNext >= 0 && nNext < GetPartCount() ? GetPart(nNext) : nullptr;
}

CMidiPart* CMidi::GetNextPart(const CMidiPart* pPart) const
{
    return GetAdjacentPart(pPart, 1);
}

CMidiPart* CMidi::GetPrevPart(const CMidiPart* pPart) const
{
    return GetAdjacentPart(pPart, -1);
}

CMidiPart* CMidi::AddPart(int nIndex)
{
    auto pPart = std::make_unique<CMidiPart>(NextObjectId(), this);
    CMidiPart* pAdded = pPart.get();
    InsertPart(nIndex, std::move(pPart));
    pAdded->Reset();
    return pAdded;
}

BOOL CMidi::InsertPart(int nIndex, std::unique_ptr<CMidiPart> pPart)
{
    StopPlayback();
    // -1 goes to the front, and 10 in a list of 3 becomes 3, the end. pPart must not be null, as
    // the renumbering reads through it.
    nIndex = std::clamp(nIndex, 0, GetPartCount());
    CMidiPart* pInserted = pPart.get();
    m_parts.insert(m_parts.begin() + nIndex, std::move(pPart));
    RenumberPartsFrom(nIndex);
    CMidiPartInsertHint hint(pInserted);
    SendHint(hint);
    return TRUE;
}

std::unique_ptr<CMidiPart> CMidi::RemovePart(CMidiPart* pPart, BOOL bDelete)
{
    const int nIndex = IndexOfPart(pPart);
    if (nIndex < 0)
        return nullptr;
    const int nId = pPart->GetObjectId();
    CMidiPartRemoveHint removing(CMidiHint::partRemoving, pPart, nId);
    SendHint(removing);
    // The hint above finds the part still in the list. The one below comes after the renumbering,
    // yet its pointer is valid, since pRemoved owns the part until the method returns.
    std::unique_ptr<CMidiPart> pRemoved = std::move(m_parts[static_cast<size_t>(nIndex)]);
    m_parts.erase(m_parts.begin() + nIndex);
    RenumberPartsFrom(nIndex);
    CMidiPartRemoveHint removed(CMidiHint::partRemoved, pPart, nId);
    SendHint(removed);
    if (bDelete)
        return nullptr;
    return pRemoved;
}

void CMidi::RemoveAllParts()
{
    while (!m_parts.empty())
        RemovePart(m_parts.front().get(), TRUE);
    // The first tempo may have gone with the measure that held it; this leaves the empty document
    // with one of its own.
    EnsureFirstTempo();
}

CMidiTrack* CMidi::SetDrumTrackPart(CMidiPart* pPart)
{
    // One part at most is to have a drum track, so the others lose theirs first. Null removes them
    // all and answers null.
    for (const auto& pOther : m_parts) {
        if (pOther.get() != pPart && pOther->GetDrumTrackIfAny() != nullptr)
            pOther->RemoveTrack(pOther->GetDrumTrackIfAny(), TRUE);
    }
    return pPart != nullptr ? pPart->GetDrumTrack() : nullptr;
}

void CMidi::RenumberPartsFrom(int nIndex)
{
    // Track numbers run through the whole document: parts with 2, 3 and 1 tracks begin at 0, 2 and
    // 5. The parts before nIndex must already be right, since the count continues from the one
    // just before it.
    const CMidiPart* pPrev = nIndex > 0 ? GetPart(nIndex - 1) : nullptr;
    int nNumber = pPrev != nullptr ? pPrev->GetFirstTrackNumber() + pPrev->GetTrackCount(FALSE) : 0;
    for (int i = nIndex; i < GetPartCount(); ++i) {
        CMidiPart* pPart = GetPart(i);
        pPart->SetPartIndex(i);
        pPart->SetFirstTrackNumber(nNumber);
        nNumber += pPart->GetTrackCount(FALSE);
    }
}

CMidiTrack* CMidi::GetFirstTrack() const
{
    const CMidiPart* pPart = m_parts.empty() ? nullptr : m_parts.front().get();
    return pPart != nullptr ? pPart->GetFirstTrack() : nullptr;
}

CMidiTrack* CMidi::GetAdjacentTrack(const CMidiTrack* pTrack, int nStep) const
{
    const CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
    if (pPart == nullptr) {
        // Without a track, or with one that has no part, the walk begins at an end of the
        // document: the first part's first track for step 1, the last part's last track for step
        // -1.
        const CMidiPart* pEnd = GetAdjacentPart(nullptr, nStep);
        if (pEnd == nullptr || pEnd->GetTrackCount(FALSE) == 0)
            return nullptr;
        return pEnd->GetTrack(nStep > 0 ? 0 : pEnd->GetTrackCount(FALSE) - 1);
    }
    if (IndexOfPart(pPart) < 0)
        return nullptr;
    const int nNext = pTrack->GetIndex() + nStep;
    if (nNext >= 0 && nNext < pPart->GetTrackCount(FALSE))
        return pPart->GetTrack(nNext);
    // Only the direct neighbour is tried, so a part without tracks ends the walk. Step 1 from a
    // part's last track gives index 0 of the next part; step -1 from index 0 gives the previous
    // part's last track.
    const CMidiPart* pOther = GetAdjacentPart(pPart, nStep);
    if (pOther == nullptr || pOther->GetTrackCount(FALSE) == 0)
        return nullptr;
    return pOther->GetTrack(nStep > 0 ? 0 : pOther->GetTrackCount(FALSE) - 1);
}

CMidiTrack* CMidi::GetNextTrack(const CMidiTrack* pTrack) const
{
    return GetAdjacentTrack(pTrack, 1);
}

CMidiTrack* CMidi::GetPrevTrack(const CMidiTrack* pTrack) const
{
    return GetAdjacentTrack(pTrack, -1);
}

int CMidi::GetEndTick() const
{
    int nEnd = 0;
    for (const auto& pPart : m_parts)
        nEnd = std::max(nEnd, pPart->GetEndTick());
    return nEnd;
}

int CMidi::GetMeasureCount() const
{
    if (m_parts.empty())
        return 0;
    int nMeasure = 0;
    int nBeat = 0;
    int nTickInBeat = 0;
    // A begun measure counts as whole: with bars of 1920 ticks, an end tick of 1920 falls on
    // measure 1, beat 0 and gives 1, while 1921 gives 2.
    m_parts.front()->TickToPosition(GetEndTick(), nMeasure, nBeat, &nTickInBeat);
    return nBeat > 0 || nTickInBeat > 0 ? nMeasure + 1 : nMeasure;
}

void CMidi::TickToPosition(int nTick, int& nMeasure, int& nBeat, int* pTickInBeat) const
{
    // The first part's bars stand for the whole document. Without parts the measure and beat are 0
    // but the tick in the beat is not written, so a caller must set it beforehand.
    nMeasure = nBeat = 0;
    if (!m_parts.empty())
        m_parts.front()->TickToPosition(nTick, nMeasure, nBeat, pTickInBeat);
}

int CMidi::PositionToTick(int nMeasure, int nBeat, int nTick) const
{
    return m_parts.empty() ? 0 : m_parts.front()->PositionToTick(nMeasure, nBeat, nTick);
}

CString CMidi::FormatTime(int nTick) const
{
    return m_parts.empty() ? CString() : m_parts.front()->FormatTime(nTick);
}

int CMidi::ParseTime(const CString& strText) const
{
    return m_parts.empty() ? 0 : m_parts.front()->ParseTime(strText);
}

int CMidi::GetNoteTypeTicks(int nCode) const
{
    if (nCode == 1)
        return m_nDivision * 8;
    // Code 1 is a double whole note, 2 a whole, and each step up halves: at division 480 codes 2,
    // 4 and 5 give 1920, 480 and 240. The modulo keeps the shift width below 32, beyond which it
    // would be undefined.
    return (m_nDivision * 4) / static_cast<int>(1u << (static_cast<unsigned>(nCode - 2) % 32u));
}

int CMidi::GetDurationTicks(int nNumerator, int nDenominator, int nCode, int nDots) const
{
    if (nDenominator == 0)
        return 0;
    const int nPlain = GetNoteTypeTicks(nCode);
    std::int64_t nTicks = nPlain;
    // Each dot adds half of the step before: at division 480 a dotted quarter is 480 + 240 = 720
    // ticks, with two dots 840. Multiplying by the fraction before dividing keeps precision: 480
    // at 2/3 gives 320.
    for (int nDot = 1; nDot <= nDots && nDot < 32; ++nDot)
        nTicks += nPlain >> nDot;
    return static_cast<int>(nTicks * nNumerator / nDenominator);
}

int CMidi::TicksToMs(int nTicks) const
{
    return TicksToMilliseconds(m_nDivision, nTicks, GetFirstTempoMicroseconds());
}

int CMidi::GetFirstTempoMicroseconds() const
{
    return m_pFirstTempo != nullptr ? m_pFirstTempo->GetMicrosecondsPerQuarter() : DEFAULT_MICROSECONDS_PER_QUARTER;
}

CMidiTempo* CMidi::EnsureFirstTempo()
{
    const CScore* pScore = GetScore();
    // m_pFirstTempo only points; m_pOwnedFirstTempo owns the tempo as long as no measure does. A
    // new one starts there and, with a score, moves into a measure further down.
    if (m_pFirstTempo == nullptr) {
        m_pOwnedFirstTempo = std::make_unique<CMidiTempo>(NextObjectId());
        m_pFirstTempo = m_pOwnedFirstTempo.get();
        m_pFirstTempo->SetOwnerMidi(this);
        m_pFirstTempo->SetBpm(pScore != nullptr ? pScore->GetDefaultTempoValue()
                                                : 60000000 / DEFAULT_MICROSECONDS_PER_QUARTER);
    }
    // A document read from a file places its own tempo events.
    if (pScore == nullptr)
        return m_pFirstTempo;
    const CMidiTrack* pTrack = GetFirstTrack();
    CMidiMeasure* pMeasure = pTrack != nullptr ? pTrack->GetFirstMeasure() : nullptr;
    CMidiMeasure* pHolder = m_pFirstTempo->GetMeasure();
    // Held by another measure, as after a new first track or part, the tempo is taken back into
    // this object's ownership before it can be placed again.
    if (pHolder != nullptr && pHolder != pMeasure)
        m_pOwnedFirstTempo.reset(static_cast<CMidiTempo*>(pHolder->RemoveEvent(m_pFirstTempo, FALSE).release()));
    m_pFirstTempo->SetOffsets(0, 0);
    if (pMeasure == nullptr)
        return m_pFirstTempo;
    if (m_pFirstTempo->GetMeasure() == pMeasure)
        pMeasure->ReinsertEvent(m_pFirstTempo, nullptr);
    else
        pMeasure->AddEvent(std::move(m_pOwnedFirstTempo));
    return m_pFirstTempo;
}

void CMidi::ClearFirstTempo(const CMidiTempo* pTempo)
{
    if (pTempo != m_pFirstTempo)
        return;
    // The release() below gives the pointer up without deleting it; reset() would delete the very
    // object the caller passed in.
    m_pFirstTempo = nullptr;
    // Only a tempo no measure holds is the document's to free.
    if (m_pOwnedFirstTempo.get() == pTempo)
        static_cast<void>(m_pOwnedFirstTempo.release());
}

void CMidi::SetDivisionValue(int nTicks)
{
    // Unlike SetDivision, this does not hand the parts the old value; they learn only that the bar
    // lengths changed.
    m_nDivision = nTicks;
    for (const auto& pPart : m_parts)
        pPart->OnAllBarLengthsChanged();
}

void CMidi::SetDivision(int nTicks)
{
    const int nOld = m_nDivision;
    m_nDivision = nTicks;
    for (const auto& pPart : m_parts)
        pPart->OnDivisionChanged(nOld, nTicks);
}

void CMidi::RestoreDivision(int nTicks)
{
    m_nDivision = nTicks;
    for (const auto& pPart : m_parts)
        pPart->OnDivisionRestored();
}

void CMidi::ChangeDivision(COperationManager* pManager, int nTicks)
{
    if (nTicks == m_nDivision)
        return;
    COpMidiKeepEventOrder::Record(pManager, *this);
    if (GetScore() == nullptr) {
        for (const auto& pPart : m_parts) {
            // The bars must still hold the old end tick at the new division.
            std::int64_t nRemaining = pPart->GetEndTick();
            int nLastLength = 0;
            // The old end tick is measured against the new bar lengths: 3840 ticks fill two 4/4
            // bars at division 480, but at 240 those bars hold only 1920 of them, so two more are
            // needed.
            for (CMidiSystem* pBar = pPart->GetFirstSystem(); pBar != nullptr; pBar = pBar->GetNext()) {
                nLastLength = pBar->GetLengthAt(nTicks);
                nRemaining -= nLastLength;
            }
            while (nRemaining > 0 && nLastLength > 0) {
                const CMidiSystem* pLast = pPart->GetLastSystem();
                const CMidiSystem* pBar = pPart->EnsureBarAt(pManager, pLast->GetEndTick() + 1, TRUE);
                if (pBar == nullptr || pBar == pLast)
                    break;
                nLastLength = pPart->GetLastSystem()->GetLengthAt(nTicks);
                nRemaining -= nLastLength;
            }
            // Re-placing can put an event into any bar: a track with events
            // gets back the measures it lacks.
            for (int i = 0; i < pPart->GetTrackCount(FALSE); ++i) {
                CMidiTrack* pTrack = pPart->GetTrack(i);
                BOOL bHasEvents = FALSE;
                for (const CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr && !bHasEvents;
                     pMeasure = pMeasure->GetNext())
                    bHasEvents = pMeasure->GetEventCount() > 0;
                for (CMidiSystem* pBar = pPart->GetFirstSystem(); bHasEvents && pBar != nullptr; pBar = pBar->GetNext()) {
                    if (pBar->GetMeasureOfTrack(pTrack) == nullptr)
                        CMidiMeasure::Insert(pManager, pTrack, pBar);
                }
            }
        }
    }
    // Done last, because the loops above still read the bars in the old division and ask for the
    // new lengths through GetLengthAt.
    COpMidiDivisionChg::Change(pManager, this, nTicks);
}

void CMidi::ConvertToFormat1(BOOL bByChannel)
{
    // Format 0 keeps all channels in a single track, format 1 has several. Setting the format
    // afterwards makes a second call do nothing.
    if (m_nSmfFormat != 0)
        return;
    for (const auto& pPart : m_parts)
        pPart->SplitByChannel(bByChannel);
    m_nSmfFormat = 1;
}

CMidiTrackEvent* CMidi::FindTempoAt(int nTick) const
{
    // Only the first track is searched, where a format 1 file keeps its tempo events.
    const CMidiTrack* pTrack = GetFirstTrack();
    return pTrack != nullptr ? pTrack->FindEventBefore(nTick, CMidiTrackEvent::statusMeta, CMidiTrackEvent::META_TEMPO)
                             : nullptr;
}

void CMidi::ResortEvents(int nOrder)
{
    for (const auto& pPart : m_parts)
        pPart->ResortEvents(nOrder);
}

void CMidi::AddStyle(CMidiStyle* pStyle)
{
    m_styles.AddStyle(pStyle);
    for (const auto& pPart : m_parts)
        pPart->AddStyle(pStyle);
}

void CMidi::RemoveStyle(int nKind)
{
    m_styles.RemoveStyle(nKind);
    for (const auto& pPart : m_parts)
        pPart->RemoveStyle(nKind);
}

void CMidi::RerenderAllTracks()
{
    for (const auto& pPart : m_parts)
        pPart->RerenderTracks();
}

void CMidi::FlushPendingUpdates(BOOL bRegroup)
{
    for (const auto& pPart : m_parts)
        pPart->FlushPendingUpdates(bRegroup);
}

void CMidi::SetFixedChannels(BOOL bFixed)
{
    m_bFixedChannels = bFixed;
    for (const CMidiTrack* pTrack = GetFirstTrack(); pTrack != nullptr; pTrack = GetNextTrack(pTrack)) {
        for (CMidiInstrument* pInstrument : pTrack->GetUsedInstruments(TRUE))
            pInstrument->SetChannelFixed(bFixed);
    }
}

void CMidi::SetPlayRange(int nFrom, int nTo)
{
    // Stored as given: the order and the limits are settled when the range is read, as the measure
    // count can change in between.
    m_nPlayFrom = nFrom;
    m_nPlayTo = nTo;
}

int CMidi::ClampedRangeMeasure(int nMeasure) const
{
    const int nCount = GetMeasureCount();
    if (nCount < 1)
        return -1;
    return std::clamp(nMeasure, 0, nCount - 1);
}

int CMidi::GetPlayRangeStartTick() const
{
    if (m_bWholePiece || m_parts.empty())
        return 0;
    // With 5 measures and a range from 7 to 3, the smaller number gives the start, measure 3; the
    // larger is clamped to 4 for the end, which is the start of measure 5.
    const int nMeasure = ClampedRangeMeasure(std::min(m_nPlayFrom, m_nPlayTo));
    return nMeasure < 0 ? -1 : PositionToTick(nMeasure, 0, 0);
}

int CMidi::GetPlayRangeEndTick() const
{
    // Both ways give the first tick after the range; -1 means that a chosen range has no measure
    // to stand on.
    if (m_bWholePiece)
        return GetEndTick() + 1;
    if (m_parts.empty())
        return -1;
    const int nMeasure = ClampedRangeMeasure(std::max(m_nPlayFrom, m_nPlayTo));
    return nMeasure < 0 ? -1 : PositionToTick(nMeasure + 1, 0, 0);
}

CMidiPlayController* CMidi::GetPlayController(BOOL /*bWithRecorder*/)
{
    if (!m_pPlayController)
        m_pPlayController = std::make_unique<CMidiPlayController>(this);
    m_pPlayController->EnsureFeeder();
    return m_pPlayController.get();
}

void CMidi::StopPlayback()
{
    // The playback is shared, so it is stopped only if this document's controller is the one that
    // plays.
    if (m_pPlayController && m_pPlayController->IsPlaying()) {
        CMidiPlayback::EnsureInstance().Stop();
        m_pPlayController->ReadRange();
    }
}

void CMidi::StartPlayback(BOOL bScrub)
{
    CMidiPlayController* pController = GetPlayController(FALSE);
    CMidiPlayback& playback = CMidiPlayback::EnsureInstance();
    if (playback.GetController() != pController)
        playback.SetController(pController);
    pController->SetScrubMode(bScrub);
    playback.StartFromPosition();
}

void CMidi::Play()
{
    StartPlayback(FALSE);
}

void CMidi::PlayPositionDriven()
{
    StartPlayback(TRUE);
}

void CMidi::Pause()
{
    if (IsPlaying())
        CMidiPlayback::EnsureInstance().Stop();
}

void CMidi::Stop()
{
    if (IsPlaying())
        CMidiPlayback::EnsureInstance().Stop();
    // Runs even when nothing plays, so that Stop also takes effect on a paused document; Pause
    // leaves this out.
    if (m_pPlayController)
        m_pPlayController->ReadRange();
}

void CMidi::OnEventLeaving(CMidiTrackEvent* pEvent)
{
    if (m_pPlayController)
        m_pPlayController->OnEventRemoved(pEvent);
}

void CMidi::OnTrackInserted(CMidiTrack* pTrack)
{
    if (m_pPlayController)
        m_pPlayController->OnTrackInserted(pTrack);
}

void CMidi::OnTrackRemoved(CMidiTrack* pTrack)
{
    if (m_pPlayController)
        m_pPlayController->OnTrackRemoved(pTrack);
}

CMidiInstrument* CMidi::AddInstrument()
{
    return m_pInstruments->AddInstrument();
}

CMidiInstrument* CMidi::GetDrumInstrument()
{
    return m_pInstruments->GetDrumInstrument();
}

// Without an enabled port the lowest enabled slot would be -1: the mapper
// takes the instrument, and channel 10 decides percussion.
CMidiInstrument* CMidi::CreateInstrumentForChannel(int nChannel)
{
    const CMidiPortTable& table = CMidiPortTable::GetInstance();
    const int nSlot = std::max(table.GetLowestEnabledSlot(), 0);
    const CMidiOutPort* pPort = table.GetPort(nSlot);
    CMidiInstrument* pInstrument = m_pInstruments->AddInstrument();
    pInstrument->SetProgram(0);
    pInstrument->SetTranspose(0);
    pInstrument->SetPort(nSlot);
    pInstrument->SetChannel(nChannel);
    pInstrument->SetPercussion(pPort != nullptr ? pPort->IsPercussionChannel(nChannel)
                                                : nChannel == CMidiInstrument::PERCUSSION_CHANNEL);
    pInstrument->SetChannelFixed(TRUE);
    return pInstrument;
}

BOOL CMidi::ValidateInstrumentAllocation()
{
    return m_pInstruments ? m_pInstruments->ValidateAllocation() : FALSE;
}

void CMidi::DetachPlayController()
{
    StopPreviewOfMidi(this);
    if (m_pPlayController)
        m_pPlayController->Detach(this);
    m_pPlayController.reset();
}

BOOL CMidi::IsPlaying() const
{
    return m_pPlayController && m_pPlayController->IsPlaying();
}

BOOL CMidi::IsPaused() const
{
    return m_pPlayController && !m_pPlayController->IsPlaying() && !m_pPlayController->IsRewound();
}

BOOL CMidi::IsPlayingPositionDriven() const
{
    return IsPlaying() && m_pPlayController->IsScrubbing();
}

BOOL CMidi::IsRecording() const
{
    return m_pPlayController && m_pPlayController->IsRecording();
}

BOOL CMidi::HasPerTrackView() const
{
    return m_pDocument != nullptr && m_pDocument->HasPerTrackMidiView();
}

void CMidi::SetSnap(int nCommandId)
{
    m_nSnapCommand = nCommandId;
    if (nCommandId == snapNone) {
        m_nSnapTicks = 1;
        return;
    }
    // The type codes are those of GetNoteTypeTicks; a command not listed keeps 9, which at
    // division 480 is 1920 / 128 = 15 ticks.
    int nType = 9;
    switch (nCommandId) {
    case snapWhole: nType = 2; break;
    case snapHalf: nType = 3; break;
    case snapEighth:
    case snapEighthTriplet: nType = 5; break;
    case snapQuarter: nType = 4; break;
    case snapSixteenth:
    case snapSixteenthTriplet: nType = 6; break;
    case snapThirtySecond:
    case snapThirtySecondTriplet: nType = 7; break;
    default: break;
    }
    const BOOL bTriplet = nCommandId == snapEighthTriplet || nCommandId == snapSixteenthTriplet
                          || nCommandId == snapThirtySecondTriplet;
    // A triplet takes two thirds: at division 480 an eighth is 240 ticks, its triplet 160.
    m_nSnapTicks = bTriplet ? GetDurationTicks(2, 3, nType, 0) : GetDurationTicks(1, 1, nType, 0);
}

void CMidi::SetTranspose(int nSemitones)
{
    m_nTranspose = std::clamp(nSemitones, -MAX_TRANSPOSE, MAX_TRANSPOSE);
}

int CMidi::GetPortVolumeLeft(int nPort) const
{
    // Ports outside 0 to PORT_COUNT - 1 read as 0, and the setters ignore them; the volume itself
    // is not limited.
    return nPort >= 0 && nPort < PORT_COUNT ? m_portVolumeLeft[static_cast<size_t>(nPort)] : 0;
}

int CMidi::GetPortVolumeRight(int nPort) const
{
    return nPort >= 0 && nPort < PORT_COUNT ? m_portVolumeRight[static_cast<size_t>(nPort)] : 0;
}

void CMidi::SetPortVolumeLeft(int nValue, int nPort)
{
    if (nPort >= 0 && nPort < PORT_COUNT)
        m_portVolumeLeft[static_cast<size_t>(nPort)] = nValue;
}

void CMidi::SetPortVolumeRight(int nValue, int nPort)
{
    if (nPort >= 0 && nPort < PORT_COUNT)
        m_portVolumeRight[static_cast<size_t>(nPort)] = nValue;
}

void CMidi::InvalidateScoreLayout()
{
    CScore* pScore = GetScore();
    if (pScore == nullptr)
        return;
    for (int i = 0; i < pScore->GetPartCount(); ++i)
        pScore->InvalidateLayout(pScore->GetPart(i));
}

void* CMidi::FindPartById(int nId)
{
    // The cast picks the const overload with the typed search; without it the method would call
    // itself without end.
    return static_cast<const CMidi*>(this)->FindPartById(nId);
}

void* CMidi::FindTrackById(void* pPart, int nId)
{
    // The void pointers carry no type to check: pPart must be what FindPartById answered, and the
    // finders below rely in the same way on the matching kind of parent.
    return pPart != nullptr ? static_cast<CMidiPart*>(pPart)->FindTrackById(nId) : nullptr;
}

void* CMidi::FindSystemById(void* pPart, int nId)
{
    return pPart != nullptr ? static_cast<CMidiPart*>(pPart)->FindBarById(nId) : nullptr;
}

void* CMidi::FindSystemMeasureById(void* pSystem, int nId)
{
    return pSystem != nullptr ? static_cast<CMidiSystem*>(pSystem)->FindMeasureById(nId) : nullptr;
}

void* CMidi::FindTrackMeasureById(void* pTrack, int nId)
{
    return pTrack != nullptr ? static_cast<CMidiTrack*>(pTrack)->FindMeasureById(nId) : nullptr;
}

void* CMidi::FindEventById(void* pMeasure, int nId)
{
    return pMeasure != nullptr ? static_cast<CMidiMeasure*>(pMeasure)->FindEventById(nId) : nullptr;
}

void* CMidi::FindTrackEventById(void* pTrack, int nId, void** ppMeasure, void** ppSystem)
{
    const auto* pMidiTrack = static_cast<const CMidiTrack*>(pTrack);
    // The measures are searched in order; ppMeasure and ppSystem must not be null, and are written
    // only when the event is found.
    for (int i = 0; pMidiTrack != nullptr && i < pMidiTrack->GetMeasureCount(); ++i) {
        CMidiMeasure* pMeasure = pMidiTrack->GetMeasureByIndex(i);
        if (CMidiTrackEvent* pEvent = pMeasure->FindEventById(nId)) {
            *ppMeasure = pMeasure;
            *ppSystem = pMeasure->GetBar();
            return pEvent;
        }
    }
    return nullptr;
}

void CMidi::SendHint(CMidiHint& hint)
{
    // InsertPart and RemovePart build their hints on the stack, so a view may use one only during
    // this call. Without a document the hint is dropped.
    if (m_pDocument != nullptr)
        m_pDocument->UpdateMidiViews(nullptr, hint.GetCode(), &hint);
}

CMidiRangeSelectionObject* CMidi::GetRangeChild(int nIndex) const
{
    return GetPart(nIndex);
}

} // namespace tv
