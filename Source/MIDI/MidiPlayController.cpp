/*
 * Drives playback of one MIDI document by translating between score ticks, which locate a place in
 * the bars, and play ticks, which count time along the unrolled sequence of repeats and jumps.
 * ReadRange collects the sequences and rewinds to the range's start. PrepareStart then sends the
 * engine its settings, acquires the ports and restarts the feeder. While playing, OnPeriod,
 * OnTakenEvent and OnBufferEmpty advance the shared play tick and part positions or refill the
 * buffer, and SetPosition publishes the result to the listener and views. Sequences must be
 * collected before ticks are converted, because every conversion looks them up.
 */
#include "MIDI/MidiPlayController.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiConsoleLink.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiPlayFeeder.h"
#include "MIDI/MidiPlayback.h"
#include "MIDI/MidiPortTable.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/PlayHint.h"
#include "MIDI/Timer/MidiEngine.h"
#include "Score/Measure.h"
#include "Score/ScoreDocument.h"
#include "Score/SystemSequence.h"

#include <algorithm>
#include <climits>

namespace tv {

namespace {

// One slot shared by all controllers: setting a listener replaces the previous one, and null turns
// notification off.
CMidiPlayController::Listener g_pfnListener = nullptr;

constexpr DWORD CLEAR_FILTERS_WORD = 0x98000000;

DWORD DivisionWord(int nDivision)
{
    // The division sits above the low ten bits: 480 gives 0x78000, so the word is 0x88078000.
    return 0x88000000u | (static_cast<DWORD>(nDivision) << 10);
}

DWORD TransposeWord(int nSemitones)
{
    // The mask keeps a negative transposition in twelve bits of two's complement: -2 becomes 0xFFE
    // and the word 0x82FFFFFE. Without it the sign bits would overwrite the command.
    return 0x82FFF000u | (static_cast<DWORD>(nSemitones) & 0xFFF);
}

} // namespace

// Answers the stored score tick of the part, or -1 when the part is not in the document or has no
// entry. The stored value can itself be -2, which SetPosition writes for a part that has already
// ended.
int CPlayTimeHint::GetPartPosition(const CMidiPart* pPart) const
{
    if (pPart == nullptr || m_pMidi == nullptr)
        return -1;
    const int nIndex = m_pMidi->IndexOfPart(pPart);
    return nIndex >= 0 && static_cast<size_t>(nIndex) < m_partPositions.size()
               ? m_partPositions[static_cast<size_t>(nIndex)]
               : -1;
}

void CMidiPlayController::SetListener(Listener pfnListener)
{
    g_pfnListener = pfnListener;
}

void CMidiPlayController::Notify(CMidi* pMidi, int nCode)
{
    if (g_pfnListener != nullptr && pMidi != nullptr)
        g_pfnListener(pMidi, nCode);
}

CMidiPlayController::CMidiPlayController(CMidi* pMidi)
    : m_pMidi(pMidi), m_nTempo(CMidiTempo::DEFAULT_MICROSECONDS)
{
    ReadRange();
    if (m_pMidi != nullptr)
        m_pMidi->ValidateInstrumentAllocation();
}

CMidiPlayController::~CMidiPlayController()
{
    // Playback holds a plain pointer to its controller, so it is cleared here, but only if it
    // still points to this one; another controller may have taken over.
    if (CMidiPlayback* pPlayback = CMidiPlayback::GetInstance(); pPlayback != nullptr
                                                                   && pPlayback->GetController() == this)
        pPlayback->SetController(nullptr);
}

void CMidiPlayController::EnsureFeeder()
{
    if (!m_pFeeder)
        m_pFeeder = std::make_unique<CMidiPlayFeeder>(this);
}

BOOL CMidiPlayController::IsCurrent() const
{
    const CMidiPlayback* pPlayback = CMidiPlayback::GetInstance();
    return pPlayback != nullptr && pPlayback->GetController() == this;
}

BOOL CMidiPlayController::IsPlaying() const
{
    return IsCurrent() && CMidiPlayback::GetInstance()->IsPlaying();
}

void CMidiPlayController::SetPartPosition(int nPart, int nScoreTick)
{
    if (nPart >= 0 && static_cast<size_t>(nPart) < m_partPositions.size())
        m_partPositions[static_cast<size_t>(nPart)] = nScoreTick;
}

// A tempo set by SetTempoBpm wins: tempos offered here are dropped until ChaseTempo ends the
// override.
void CMidiPlayController::TakeTempo(int nMicroseconds)
{
    if (m_bTempoOverride)
        return;
    m_nTempo = nMicroseconds;
}

void CMidiPlayController::CollectSequences()
{
    m_sequences.clear();
    if (m_pMidi == nullptr)
        return;
    for (int p = 0; p < m_pMidi->GetPartCount(); ++p) {
        std::unique_ptr<CSystemSequence> pSequence = m_pMidi->GetPart(p)->CollectScoreSystems();
        // An empty sequence is stored as null, like a missing one, and still takes its slot, so
        // the index in m_sequences stays the part number.
        if (pSequence && pSequence->IsEmpty())
            pSequence.reset();
        m_sequences.push_back(std::move(pSequence));
    }
}

// Null means that play ticks and score ticks are the same for the part, which is how scrubbing
// bypasses repeats and jumps. The pointer is valid only until CollectSequences runs again.
CSystemSequence* CMidiPlayController::SequenceOf(int nPart) const
{
    if (m_bScrub || nPart < 0 || static_cast<size_t>(nPart) >= m_sequences.size())
        return nullptr;
    return m_sequences[static_cast<size_t>(nPart)].get();
}

int CMidiPlayController::ScoreToPlayTick(int nPart, int nScoreTick) const
{
    // A negative tick, such as the -1 of an unset range start, maps to the beginning.
    if (nScoreTick < 0)
        return 0;
    const CSystemSequence* pSequence = SequenceOf(nPart);
    if (pSequence == nullptr || m_pMidi == nullptr || nPart >= m_pMidi->GetPartCount())
        return nScoreTick;
    const CMidiSystem* pBar = m_pMidi->GetPart(nPart)->FindBarContaining(nScoreTick, FALSE);
    if (pBar == nullptr)
        return 0;
    const int nEntry = pSequence->IndexOfSystem(pBar->GetScoreSystem(), TRUE, TRUE);
    if (nEntry < 0)
        return 0;
    // Keeps the offset within the bar and swaps the bar's score start for its entry's play start.
    // With a bar at score tick 1920 whose entry starts at play tick 5760, score tick 2000 becomes
    // 5840.
    return nScoreTick + pSequence->SumSystemTicks(nEntry) - pBar->GetStartTick();
}

int CMidiPlayController::PlayToScoreTick(int nPart, int nPlayTick) const
{
    const CSystemSequence* pSequence = SequenceOf(nPart);
    if (pSequence == nullptr)
        return nPlayTick;
    const int nEntry = std::max(pSequence->IndexAtTick(nPlayTick), 0);
    const CMidiSystem* pBar = pSequence->MidiBarAt(nEntry);
    if (pBar == nullptr)
        return 0;
    // The reverse of ScoreToPlayTick: play tick 5840 in an entry starting at 5760, whose bar
    // starts at 1920, gives score tick 2000. A bar played twice thus yields the same score ticks
    // on both passes.
    return nPlayTick + pBar->GetStartTick() - pSequence->SumSystemTicks(nEntry);
}

// Recomputes all positions from one play tick without telling anyone; SetPosition does the
// publishing. Every part entry is written anew, so a part marked as ended comes back to life after
// a seek backwards.
void CMidiPlayController::SetPositions(int nPlayTick, BOOL bResetEnds)
{
    const int nParts = m_pMidi != nullptr ? m_pMidi->GetPartCount() : 0;
    if (bResetEnds) {
        m_partEnds.assign(static_cast<size_t>(nParts), 0);
        for (int p = 0; p < nParts; ++p) {
            const CSystemSequence* pSequence = SequenceOf(p);
            // The end is kept one tick past the part's length, in play ticks, and SetPosition
            // compares strictly: a part of 1920 ticks counts as ended from play tick 1922 on.
            m_partEnds[static_cast<size_t>(p)] =
                (pSequence != nullptr ? pSequence->TotalTicks() : m_pMidi->GetPart(p)->GetEndTick()) + 1;
        }
    }
    m_partPositions.resize(static_cast<size_t>(nParts), -1);
    for (int p = 0; p < nParts; ++p)
        m_partPositions[static_cast<size_t>(p)] = PlayToScoreTick(p, nPlayTick);
    // Part 0 supplies the document's own position; without parts the play tick is used unchanged,
    // as there is no sequence to look up.
    m_nPosition = nParts > 0 ? m_partPositions[0] : PlayToScoreTick(0, nPlayTick);
    m_nPlayTick = nPlayTick;
}

void CMidiPlayController::SetScorePositions(int nScoreTick, BOOL bResetEnds)
{
    if (m_pMidi != nullptr)
        SetPositions(ScoreToPlayTick(0, nScoreTick), bResetEnds);
}

// Publishes a score position that SetPositions or OnPeriod has already worked out. m_nPlayTick
// must be up to date before the call, since the part ends are checked against it and it goes into
// the hint.
void CMidiPlayController::SetPosition(int nScoreTick)
{
    if (m_pMidi == nullptr)
        return;
    m_nPosition = nScoreTick;
    m_nRepeatPass = 0;
    if (m_pMidi->GetPartCount() > 0) {
        CMidiPart* pPart = m_pMidi->GetPart(0);
        // The walk from the nearby bar is only valid within the same part. ReadRange may have left
        // a bar of a later part here when part 0 has no bars, hence the check and the full search.
        m_pCurrentBar = m_pCurrentBar != nullptr && m_pCurrentBar->GetPart() == pPart
                            ? pPart->FindBarFrom(m_pCurrentBar, nScoreTick, FALSE)
                            : pPart->FindBarContaining(nScoreTick, FALSE);
        if (m_pCurrentBar != nullptr && m_pCurrentBar == pPart->GetLastSystem()
            && nScoreTick > m_pCurrentBar->GetEndTick() && m_pCurrentBar->GetLength() > 0)
            m_nRepeatPass = (nScoreTick - m_pCurrentBar->GetEndTick()) % m_pCurrentBar->GetLength() + 1;
    }
    if (!m_bScrub) {
        for (size_t p = 0; p < m_partEnds.size() && p < m_partPositions.size(); ++p) {
            // The mark -2 lies below the -1 that OnPeriod still advances, so an ended part stays
            // put until SetPositions writes its entry again.
            if (m_partEnds[p] >= 0 && m_partEnds[p] < m_nPlayTick)
                m_partPositions[p] = -2;
        }
    }
    Notify(m_pMidi, NOTIFY_POSITION);
    UpdateMidiConsolePosition(m_pMidi);
    if (CScoreDocument* pDocument = m_pMidi->GetDocument()) {
        CPlayTimeHint hint(m_pMidi, m_partPositions, m_nPlayTick, 1, m_bScrub,
                           m_pFeeder ? m_pFeeder->IsForward() : TRUE);
        pDocument->UpdateMidiViews(nullptr, CPlayTimeHint::HINT, &hint);
    }
    // Running past the range end stops playback and rewinds. A range end of -1, set for the whole
    // piece, never triggers this.
    if (m_nRangeEnd >= 0 && m_nRangeEnd < nScoreTick) {
        m_bRewound = TRUE;
        CMidiPlayback::EnsureInstance().Stop();
        ReadRange();
    }
}

// Stops, moves and restarts, because ReadRange after the stop puts the positions back to the range
// start; the new positions must therefore be set after it.
void CMidiPlayController::Seek(int nPlayTick)
{
    if (m_pMidi == nullptr)
        return;
    const BOOL bWasPlaying = IsPlaying();
    const int nTempo = m_nTempo;
    const BOOL bOverride = m_bTempoOverride;
    if (bWasPlaying) {
        CMidiPlayback::EnsureInstance().Stop();
        ReadRange();
    }
    SetPositions(std::max(nPlayTick, 0), FALSE);
    SetPosition(m_nPosition);
    if (bWasPlaying) {
        // The override is restored before the restart, since SendSetupWords chases the document's
        // tempo unless an override is set.
        if (bOverride)
            m_nTempo = nTempo;
        m_bTempoOverride = bOverride;
        CMidiPlayback::EnsureInstance().StartFromPosition();
    }
}

void CMidiPlayController::MoveTo(int nScoreTick)
{
    // Keeps the target from falling before the range start; with the start at -1 there is no limit
    // beyond Seek's own floor of 0.
    if (m_pMidi != nullptr)
        Seek(ScoreToPlayTick(0, std::max(nScoreTick, m_nRangeStart)));
}

void CMidiPlayController::MoveByBars(int nCount)
{
    if (m_pMidi == nullptr || m_pMidi->GetPartCount() == 0 || nCount == 0)
        return;
    int nSteps = 0;
    if (const CSystemSequence* pSequence = SequenceOf(0)) {
        int nEntry = std::max(pSequence->IndexAtTick(m_nPlayTick), 0);
        // Steps through entries of the play order, not bars of the score, and stops at either end:
        // three bars back from entry 1 moves one step to entry 0.
        for (; nSteps < std::abs(nCount); ++nSteps) {
            const int nNext = nEntry + (nCount > 0 ? 1 : -1);
            if (nNext < 0 || nNext >= pSequence->GetCount())
                break;
            nEntry = nNext;
        }
        // Seek can run ReadRange, which rebuilds the sequences and frees pSequence. Its tick is
        // therefore taken beforehand and the pointer is not used afterwards.
        if (nSteps > 0)
            Seek(pSequence->SumSystemTicks(nEntry));
        return;
    }
    CMidiPart* pPart = m_pMidi->GetPart(0);
    CMidiSystem* pBar = m_pCurrentBar != nullptr ? m_pCurrentBar : pPart->GetFirstSystem();
    if (pBar == nullptr)
        return;
    int nPass = m_nRepeatPass;
    // Forward steps beyond the last bar have no limit and count extra passes, which backward steps
    // use up before leaving that bar. From a last bar at 3840 with length 1920, two steps forward
    // seek to 3840 + 2 * 1920 = 7680.
    for (; nSteps < std::abs(nCount); ++nSteps) {
        if (nCount > 0) {
            if (pBar->GetNext() != nullptr)
                pBar = pBar->GetNext();
            else
                ++nPass;
        } else if (nPass > 0) {
            --nPass;
        } else if (pBar->GetPrev() != nullptr) {
            pBar = pBar->GetPrev();
        } else {
            break;
        }
    }
    if (nSteps > 0)
        Seek(pBar->GetStartTick() + nPass * pBar->GetLength());
}

void CMidiPlayController::ReadRange()
{
    if (m_pMidi == nullptr)
        return;
    // Must come first: the conversions of the stop tick and the start position below read these
    // sequences.
    CollectSequences();
    const int nStart = m_pMidi->GetPlayRangeStartTick();
    m_nRangeStart = nStart < 1 ? -1 : nStart;
    m_nRangeEnd = m_pMidi->GetPlayRangeEndTick();
    if (m_pMidi->IsWholePiece()) {
        m_nRangeEnd = -1;
        m_nStopTick = -1;
    } else {
        // The range end stays in score ticks for SetPosition, while the stop tick is the same
        // place in play ticks on part 0's timeline.
        m_nStopTick = ScoreToPlayTick(0, m_nRangeEnd);
    }
    if (m_pMidi->GetScore() != nullptr) {
        // Playback begins at the first selected measure when one lies later.
        int nFirstSelected = INT_MAX;
        for (int p = 0; p < m_pMidi->GetPartCount(); ++p) {
            const CMidiPart* pPart = m_pMidi->GetPart(p);
            for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t) {
                const CMidiTrack* pTrack = pPart->GetTrack(t);
                if (pTrack->GetStaff() == nullptr)
                    continue;
                for (int m = 0; m < pTrack->GetMeasureCount(); ++m) {
                    const CMidiMeasure* pMeasure = pTrack->GetMeasureByIndex(m);
                    const CMeasure* pScoreMeasure = pMeasure != nullptr ? pMeasure->GetScoreMeasure() : nullptr;
                    if (pScoreMeasure != nullptr && pScoreMeasure->IsMeasureSelected()) {
                        nFirstSelected = std::min(nFirstSelected, pMeasure->GetBar()->GetStartTick());
                        // Only the first selected measure of each track matters, as the minimum
                        // over the tracks gives the start.
                        break;
                    }
                }
            }
        }
        // The selection can only move the start later: with a range start of 1920, a selection at
        // 960 is ignored and one at 3840 is taken.
        if (nFirstSelected != INT_MAX && m_nRangeStart < nFirstSelected)
            m_nRangeStart = nFirstSelected;
    }
    SetPositions(ScoreToPlayTick(0, m_nRangeStart), TRUE);
    if (m_pFeeder)
        m_pFeeder->Reset();
    m_pCurrentBar = nullptr;
    for (int p = 0; p < m_pMidi->GetPartCount() && m_pCurrentBar == nullptr; ++p)
        m_pCurrentBar = m_pMidi->GetPart(p)->GetFirstSystem();
    m_nRepeatPass = 0;
    m_bRewound = TRUE;
    Notify(m_pMidi, NOTIFY_TRANSPORT);
    if (CScoreDocument* pDocument = m_pMidi->GetDocument())
        pDocument->UpdateAllDocumentViews(NOTIFY_TRANSPORT, nullptr);
}

// Needs a document; both callers check for it. The tempo is chased before it is sent, so that a
// start in mid-piece gets the tempo in force there.
void CMidiPlayController::SendSetupWords()
{
    MidiMessageLocked(CLEAR_FILTERS_WORD, 0);
    CMidiPlayback::EnsureInstance().SendEngineWord(DivisionWord(m_pMidi->GetDivision()));
    if (!m_bTempoOverride)
        ChaseTempo();
    SendTempo();
    MidiMessageLocked(TransposeWord(m_pMidi->GetTranspose()), 0);
}

void CMidiPlayController::Activate()
{
    if (m_pMidi == nullptr)
        return;
    SendSetupWords();
    CMidiPortTable& table = CMidiPortTable::GetInstance();
    // Releasing first lets Activate be repeated without holding the document's ports from an
    // earlier call.
    table.ReleaseAll(*m_pMidi);
    table.AcquireAll(*m_pMidi);
}

void CMidiPlayController::PrepareStart()
{
    if (m_pMidi == nullptr)
        return;
    Activate();
    m_bRewound = FALSE;
    m_bLoop = m_pMidi->IsLoop();
    CollectSequences();
    // The play tick is kept while score positions and part ends are worked out again from the
    // fresh sequences, as the play order may have changed since ReadRange. The feeder is restarted
    // only after that.
    SetPositions(m_nPlayTick, TRUE);
    EnsureFeeder();
    m_pFeeder->Restart();
    if (CScoreDocument* pDocument = m_pMidi->GetDocument())
        pDocument->UpdateAllDocumentViews(0, nullptr);
    Notify(m_pMidi, NOTIFY_TRANSPORT);
}

void CMidiPlayController::ChaseTempo()
{
    if (m_pMidi == nullptr)
        return;
    // Looks one tick past the position: at 960 it asks for the tempo at 961. If none is found the
    // document's first tempo is used, then the default.
    const CMidiTempo* pTempo = EventCast<CMidiTempo>(m_pMidi->FindTempoAt(std::max(m_nPosition, 0) + 1));
    if (pTempo == nullptr)
        pTempo = m_pMidi->GetFirstTempo();
    m_nTempo = pTempo != nullptr ? pTempo->GetMicrosecondsPerQuarter() : CMidiTempo::DEFAULT_MICROSECONDS;
    m_bTempoOverride = FALSE;
    if (IsPlaying())
        SendTempo();
}

void CMidiPlayController::SendTempo()
{
    // An overriding tempo takes effect at once, while a tempo from the document is stamped with
    // the current play tick.
    const DWORD dwTick = m_bTempoOverride ? ENGINE_CHANGE_NOW : static_cast<DWORD>(std::max(m_nPlayTick, 0));
    MidiMessageLocked(MakeValueCommand(ENGINE_TEMPO, static_cast<DWORD>(m_nTempo)), dwTick);
}

void CMidiPlayController::SetTempoBpm(int nBpm)
{
    if (nBpm <= 0)
        return;
    // Converts to microseconds per quarter by integer division: 120 gives 500000, 130 gives
    // 461538. When not playing, the value waits for SendSetupWords to send it.
    m_nTempo = 60000000 / nBpm;
    m_bTempoOverride = TRUE;
    if (IsPlaying())
        MidiMessageLocked(MakeValueCommand(ENGINE_TEMPO, static_cast<DWORD>(m_nTempo)), ENGINE_CHANGE_NOW);
}

void CMidiPlayController::RefreshInstruments()
{
    if (m_pMidi == nullptr)
        return;
    // Also ends a tempo override, so the document's tempo returns.
    ChaseTempo();
    SendSetupWords();
    CMidiPortTable::GetInstance().SendPortVolumes();
}

void CMidiPlayController::OnPeriod(int nTick)
{
    if (IsPlaying()) {
        if (m_bScrub) {
            for (int& nPart : m_partPositions) {
                if (nPart >= -1)
                    nPart = nTick;
            }
            m_nPosition = nTick;
        } else {
            // Parts advance by the ticks elapsed since the last update, not to the tick itself,
            // because each may stand at a different score tick. From play tick 1000 to 1120, a
            // part at 400 moves to 520.
            const int nMove = nTick - m_nPlayTick;
            for (int& nPart : m_partPositions) {
                if (nPart >= -1)
                    nPart += nMove;
            }
            m_nPosition += nMove;
        }
        m_nPlayTick = nTick;
        SetPosition(m_nPosition);
    }
    // The pending mark is cleared even when playback is not running, so a late period message does
    // not leave it set.
    if (m_pFeeder)
        SetPendingPeriod(m_pFeeder->GetBuffer(), 0);
}

void CMidiPlayController::OnTakenEvent(int nTick, void* pPayload)
{
    if (!IsPlaying() || pPayload == nullptr || nTick < 0 || !m_pFeeder)
        return;
    // Moving the play tick here means the next OnPeriod counts its step from this event.
    m_nPlayTick = nTick;
    m_pFeeder->OnTaken(pPayload);
}

void CMidiPlayController::OnBufferEmpty()
{
    if (!IsPlaying()) {
        if (m_pFeeder)
            SetPendingBufferEmpty(m_pFeeder->GetBuffer(), 0);
        return;
    }
    const BOOL bRefilled = m_pFeeder ? m_pFeeder->Refill() : TRUE;
    // In normal play a refill that brings nothing ends the piece: stop, then rewind through
    // ReadRange. While scrubbing, an empty refill just leaves playback waiting.
    if (!m_bScrub && !bRefilled) {
        m_bRewound = TRUE;
        CMidiPlayback::EnsureInstance().Stop();
        ReadRange();
    } else if (m_bScrub && bRefilled) {
        CMidiPlayback::EnsureInstance().GoToTime(m_pFeeder->GetScrubPosition());
    }
    if (m_pFeeder)
        SetPendingBufferEmpty(m_pFeeder->GetBuffer(), 0);
}

void CMidiPlayController::OnStopped()
{
    if (m_pMidi == nullptr)
        return;
    if (m_pFeeder)
        m_pFeeder->Reset();
    CMidiPortTable::GetInstance().ReleaseAll(*m_pMidi);
    if (CScoreDocument* pDocument = m_pMidi->GetDocument()) {
        CPlayTimeHint hint(m_pMidi, m_partPositions, m_nPlayTick, 0, m_bScrub,
                           m_pFeeder ? m_pFeeder->IsForward() : TRUE);
        pDocument->UpdateAllDocumentViews(CPlayTimeHint::HINT, &hint);
    }
    Notify(m_pMidi, NOTIFY_TRANSPORT);
}

void CMidiPlayController::ScrubTo(int nTick)
{
    if (!IsPlaying() || !m_bScrub || !m_pFeeder)
        return;
    nTick = std::max(nTick, 0);
    // The feeder learns the target before the engine jumps to it. Outside scrubbing the call does
    // nothing; Seek serves normal playback.
    m_pFeeder->ScrubTo(nTick);
    CMidiPlayback::EnsureInstance().GoToTime(nTick);
}

void CMidiPlayController::OnTrackInserted(CMidiTrack* pTrack)
{
    if (m_pFeeder)
        m_pFeeder->OnTrackInserted(pTrack);
}

void CMidiPlayController::OnTrackRemoved(CMidiTrack* pTrack)
{
    if (m_pFeeder)
        m_pFeeder->OnTrackRemoved(pTrack);
}

void CMidiPlayController::OnEventRemoved(CMidiTrackEvent* pEvent)
{
    if (m_pFeeder)
        m_pFeeder->OnEventRemoved(pEvent);
}

// Ignores any document but its own. The feeder and playback let go while m_pMidi is still set;
// once it is null, methods such as Seek, ReadRange and PrepareStart return at once.
void CMidiPlayController::Detach(CMidi* pMidi)
{
    if (pMidi == nullptr || pMidi != m_pMidi)
        return;
    if (m_pFeeder)
        m_pFeeder->Detach(pMidi);
    if (IsCurrent()) {
        CMidiPlayback::GetInstance()->SetController(nullptr);
    }
    m_pMidi = nullptr;
}

} // namespace tv
