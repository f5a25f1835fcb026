#pragma once
// The MIDI document: the root of the MIDI model. A score document's MIDI
// document mirrors its score; one read from a MIDI file has no score; the
// MIDI clipboard's has no document at all. It holds the parts, the
// division, the play range and the mixer and editor settings, and it is
// how the model reaches playback, object ids, undo and the views. GUI
// thread only: structural changes stop playback instead of locking.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "MIDI/MidiRangeSelectionObject.h"
#include "MIDI/MidiStylesGroup.h"
#include "Undo/ObjectPath.h"

#include <array>
#include <memory>
#include <vector>

namespace tv {

class CMidiHint;
class CMidiInstrument;
class CMidiInstrumentSet;
class CMidiPart;
class CMidiPlayController;
class CMidiTempo;
class CMidiTrack;
class CMidiTrackEvent;
class CObjectIdCounter;
class COperationManager;
class CScore;
class CScoreDocument;

// Ticks at the division into milliseconds at the tempo, in 64-bit so that
// long spans at slow tempi do not overflow.
int TicksToMilliseconds(int nDivision, int nTicks, int nMicrosecondsPerQuarter);

class CMidi : public CMidiRangeSelectionObject, public CMidiPathRoot {
public:
    static constexpr int DEFAULT_DIVISION = 120;
    static constexpr int PORT_COUNT = 32;
    static constexpr int FULL_VOLUME = 0xFFFF;
    static constexpr int MAX_TRANSPOSE = 24;
    // 100 quarter notes a minute, the tempo a piece starts with.
    static constexpr int DEFAULT_MICROSECONDS_PER_QUARTER = 600000;

    // Snap commands of the MIDI editor views.
    enum SnapCommand {
        snapNone = 22401,
        snapWhole = 22402,
        snapHalf = 22403,
        snapEighth = 22404,
        snapEighthTriplet = 22405,
        snapQuarter = 22406,
        snapSixteenth = 22407,
        snapSixteenthTriplet = 22408,
        snapThirtySecond = 22409,
        snapThirtySecondTriplet = 22410,
    };

    CMidi();
    ~CMidi() override;
    CMidi(const CMidi&) = delete;
    CMidi& operator=(const CMidi&) = delete;
    CMidi* AsMidi() override { return this; }

    // Construction and attachment.
    void AttachDocument(CScoreDocument* pDocument);
    CScoreDocument* GetDocument() const { return m_pDocument; }
    // Links the score and builds the whole model from it at the default
    // division; a score without parts leaves the model without parts.
    void SyncWithScore(CScore* pScore);
    // The parts built again from the linked score at the default division,
    // for a score that gained its music after the link; the instrument set
    // its voices play on stays. FALSE without a score and as the whole
    // build answers.
    BOOL RebuildFromScore();
    // Links the score as SyncWithScore does but leaves the build to the
    // first EnsureBuilt, so that a large score is drawn before its model is
    // made. Whoever reads or changes the model's parts builds it first.
    void SyncWithScoreLater(CScore* pScore);
    BOOL IsBuildPending() const { return m_bBuildPending; }
    // Builds a model left for later, then tells the document, which sets
    // up what the open would have (CScoreDocument::OnMidiModelBuilt).
    // No-op for a built model.
    void EnsureBuilt();
    CScore* GetScore() const;
    // The document's next object id; 0 without a document.
    int NextObjectId();
    CObjectIdCounter* GetObjectIdCounter() const;
    COperationManager* GetOperationManager() const;

    // Parts.
    int GetPartCount() const { return static_cast<int>(m_parts.size()); }
    CMidiPart* GetPart(int nIndex) const { return m_parts[static_cast<size_t>(nIndex)].get(); }
    int IndexOfPart(const CMidiPart* pPart) const;
    CMidiPart* FindPartById(int nId) const;
    // The part after (before) the given one; null gives the first (last).
    CMidiPart* GetNextPart(const CMidiPart* pPart) const;
    CMidiPart* GetPrevPart(const CMidiPart* pPart) const;
    // A new part with one empty first track.
    CMidiPart* AddPart(int nIndex);
    BOOL InsertPart(int nIndex, std::unique_ptr<CMidiPart> pPart);
    // Takes the part out with its hints; answers it when not deleted, null
    // for a part of another document.
    std::unique_ptr<CMidiPart> RemovePart(CMidiPart* pPart, BOOL bDelete);
    void RemoveAllParts();
    // Part indexes and first track numbers from that part on.
    void RenumberPartsFrom(int nIndex);

    // Every other part's automatic drum track goes; the part's is made when
    // missing and rebuilt. Null for no part.
    CMidiTrack* SetDrumTrackPart(CMidiPart* pPart);

    // Tracks across parts, in part order.
    CMidiTrack* GetFirstTrack() const;
    CMidiTrack* GetNextTrack(const CMidiTrack* pTrack) const;
    CMidiTrack* GetPrevTrack(const CMidiTrack* pTrack) const;

    // Time, through the first part.
    int GetDivision() const { return m_nDivision; }
    int GetEndTick() const;
    int GetMeasureCount() const;
    void TickToPosition(int nTick, int& nMeasure, int& nBeat, int* pTickInBeat) const;
    int PositionToTick(int nMeasure, int nBeat, int nTick) const;
    CString FormatTime(int nTick) const;
    int ParseTime(const CString& strText) const;
    // Type codes: 1 breve, 2 whole ... 9 hundred-twenty-eighth note.
    int GetNoteTypeTicks(int nCode) const;
    int GetDurationTicks(int nNumerator, int nDenominator, int nCode, int nDots) const;
    int TicksToMs(int nTicks) const;
    // The first tempo's; 100 quarters a minute while there is none.
    int GetFirstTempoMicroseconds() const;
    // The tempo the piece starts with, which ticks become time by; the
    // document keeps it. Null until EnsureFirstTempo made it.
    CMidiTempo* GetFirstTempo() const { return m_pFirstTempo; }
    // Makes the first tempo when there is none: the score's default tempo,
    // else 100 quarters a minute. With a score it sits at tick 0 of the
    // first track's first measure, which then owns it. Answers it.
    CMidiTempo* EnsureFirstTempo();
    // The first tempo event is going away.
    void ClearFirstTempo(const CMidiTempo* pTempo);
    // Stores the division without rescaling events; bar lengths follow it.
    void SetDivisionValue(int nTicks);
    void ChangeDivision(COperationManager* pManager, int nTicks);
    int GetSmfFormat() const { return m_nSmfFormat; }
    void SetSmfFormat(int nFormat) { m_nSmfFormat = nFormat; }
    // A format-0 document splits every part's first track by channel (or
    // into one other track) and becomes format 1; nothing for format 1.
    void ConvertToFormat1(BOOL bByChannel);
    // The latest tempo event before the tick (played time strictly below)
    // on the first track; null without one.
    CMidiTrackEvent* FindTempoAt(int nTick) const;
    // Every measure sorts its events: 1 by written time, else by played time.
    void ResortEvents(int nOrder);

    // Playback styles of the whole document, given to every part too.
    CMidiStylesGroup& GetStyles() { return m_styles; }
    void AddStyle(CMidiStyle* pStyle);
    void RemoveStyle(int nKind);
    void RerenderAllTracks();
    void FlushPendingUpdates(BOOL bRegroup);

    // Play range (measure numbers counted with repetitions).
    int GetPlayRangeFrom() const { return m_nPlayFrom; }
    int GetPlayRangeTo() const { return m_nPlayTo; }
    void SetPlayRange(int nFrom, int nTo);
    BOOL IsWholePiece() const { return m_bWholePiece; }
    void SetWholePiece(BOOL bWhole) { m_bWholePiece = bWhole; }
    BOOL IsLoop() const { return m_bLoop; }
    void SetLoop(BOOL bLoop) { m_bLoop = bLoop; }
    int GetPlayRangeStartTick() const;
    int GetPlayRangeEndTick() const;

    // Playback.
    CMidiPlayController* GetPlayController(BOOL bWithRecorder);
    // Whether the controller was made, without making it.
    BOOL HasPlayController() const { return m_pPlayController != nullptr; }
    // Stops a playback of this document and rewinds it.
    void StopPlayback();
    // Makes the controller current and plays from its position; scrub
    // mode lets the position follow the user.
    void Play();
    void PlayPositionDriven();
    // Stops where it is.
    void Pause();
    // Stops and rewinds to the range start.
    void Stop();
    void DetachPlayController();
    BOOL IsPlaying() const;
    BOOL IsPaused() const;
    BOOL IsPlayingPositionDriven() const;
    BOOL IsRecording() const;
    BOOL HasPerTrackView() const;
    // The play controller drops what it holds of an event leaving its
    // measure or of a track leaving its part, and walks an inserted track.
    void OnEventLeaving(CMidiTrackEvent* pEvent);
    void OnTrackInserted(CMidiTrack* pTrack);
    void OnTrackRemoved(CMidiTrack* pTrack);

    // Instruments.
    CMidiInstrumentSet& GetInstrumentSet() { return *m_pInstruments; }
    const CMidiInstrumentSet& GetInstrumentSet() const { return *m_pInstruments; }
    // A new instrument of the set.
    CMidiInstrument* AddInstrument();
    // The percussion instrument of the automatic drum track, made on first use.
    CMidiInstrument* GetDrumInstrument();
    // A fixed instrument of program 0 for an explicit channel on the lowest
    // enabled port, percussion where that port plays percussion.
    CMidiInstrument* CreateInstrumentForChannel(int nChannel);
    BOOL ValidateInstrumentAllocation();

    // Settings.
    int GetSnapCommand() const { return m_nSnapCommand; }
    int GetSnapTicks() const { return m_nSnapTicks; }
    void SetSnap(int nCommandId);
    int GetTranspose() const { return m_nTranspose; }
    void SetTranspose(int nSemitones);
    int GetCursorTick() const { return m_nCursorTick; }
    void SetCursorTick(int nTick) { m_nCursorTick = nTick; }
    // Ports 0 to 31; other ports read 0 and ignore writes.
    int GetPortVolumeLeft(int nPort) const;
    int GetPortVolumeRight(int nPort) const;
    void SetPortVolumeLeft(int nValue, int nPort);
    void SetPortVolumeRight(int nValue, int nPort);
    BOOL HasFixedChannels() const { return m_bFixedChannels; }
    // The instruments every track's notes play on take the flag too.
    void SetFixedChannels(BOOL bFixed);
    void InvalidateScoreLayout();

    // CMidiPathRoot: the lookups of undo paths.
    void* FindPartById(int nId) override;
    void* FindTrackById(void* pPart, int nId) override;
    void* FindSystemById(void* pPart, int nId) override;
    void* FindSystemMeasureById(void* pSystem, int nId) override;
    void* FindTrackMeasureById(void* pTrack, int nId) override;
    void* FindEventById(void* pMeasure, int nId) override;
    void* FindTrackEventById(void* pTrack, int nId, void** ppMeasure, void** ppSystem) override;

    // Sends a hint to the document's MIDI views; nothing without a document.
    void SendHint(CMidiHint& hint);

protected:
    int GetRangeChildCount() const override { return GetPartCount(); }
    CMidiRangeSelectionObject* GetRangeChild(int nIndex) const override;
    int GetRangeEndTick() const override { return GetEndTick(); }

private:
    // The direct twin of ChangeDivision, for its atom: events keep their
    // ticks; only the bars' start ticks follow.
    friend struct CMidiValueAtoms;
    friend class COpMidiDivisionChg;
    void SetDivision(int nTicks);
    // The undo of SetDivision: the bars take the division back and the
    // events stay in their measures, for the atom to put back where they lay.
    void RestoreDivision(int nTicks);
    void StartPlayback(BOOL bScrub);
    CMidiPart* GetAdjacentPart(const CMidiPart* pPart, int nStep) const;
    CMidiTrack* GetAdjacentTrack(const CMidiTrack* pTrack, int nStep) const;
    // The play range's measure (the smaller or larger end) clamped to the
    // piece; -1 for a piece without measures.
    int ClampedRangeMeasure(int nMeasure) const;

    CScoreDocument* m_pDocument = nullptr;
    BOOL m_bFixedChannels = FALSE;
    BOOL m_bBuildPending = FALSE;
    int m_nDivision = DEFAULT_DIVISION;
    int m_nSmfFormat = 1;
    // Before the parts, which hold events that use the instruments.
    std::unique_ptr<CMidiInstrumentSet> m_pInstruments;
    std::vector<std::unique_ptr<CMidiPart>> m_parts;
    std::unique_ptr<CMidiPlayController> m_pPlayController;
    // The first tempo, held here while no measure holds it.
    std::unique_ptr<CMidiTempo> m_pOwnedFirstTempo;
    CMidiTempo* m_pFirstTempo = nullptr;
    std::array<int, PORT_COUNT> m_portVolumeLeft;
    std::array<int, PORT_COUNT> m_portVolumeRight;
    int m_nTranspose = 0;
    CMidiStylesGroup m_styles;
    int m_nSnapTicks = 1;
    int m_nSnapCommand = snapEighth;
    int m_nCursorTick = -1;
    int m_nPlayFrom = 0;
    int m_nPlayTo = 0;
    BOOL m_bWholePiece = TRUE;
    BOOL m_bLoop = FALSE;
};

} // namespace tv
