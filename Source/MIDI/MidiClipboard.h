#pragma once
// The MIDI editor's clipboard, one per application: what the MIDI views cut
// or copy is held as a private MIDI document of one part whose bars mirror
// the copied region, with resolved copies of the instruments its events play
// on. Paste copies it back into a part at a tick, once or several times,
// into existing or new tracks, adding to, replacing or moving the events
// there. Cut, delete and paste work inside the undo step the view opened on
// the target document, which they open again; on a failure they cancel it,
// so the document is left as it was. The system clipboard is not used.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <map>
#include <memory>
#include <vector>

namespace tv {

class CMidi;
class CMidiInstrument;
class CMidiInstrumentSet;
class CMidiMeasure;
class CMidiPart;
class CMidiTrack;
class CMidiTrackEvent;
class COperationManager;

class CMidiClipboard {
public:
    // How a paste treats the events already in the range.
    enum PasteMode { pasteAdd = 0, pasteReplace = 1, pasteMoveToMakeRoom = 2 };

    CMidiClipboard();
    ~CMidiClipboard();
    CMidiClipboard(const CMidiClipboard&) = delete;
    CMidiClipboard& operator=(const CMidiClipboard&) = delete;

    // True until a copy succeeded: no content, or a content without tracks.
    BOOL IsEmpty() const;

    // The content becomes the selected events (selection-state flag set) of
    // the part, or of one track; false, keeping the old content, when there
    // is no selection or nothing could be copied.
    BOOL CopyPart(CMidiPart* pPart);
    BOOL CopyTrack(CMidiTrack* pTrack);
    // A copy, then the selected events deleted in the step "Cut".
    BOOL CutPart(CMidiPart* pPart);
    BOOL CutTrack(CMidiTrack* pTrack);
    // The selected events deleted in the step "Cut" without a copy.
    BOOL DeletePartSelection(CMidiPart* pPart);
    BOOL DeleteTrackSelection(CMidiTrack* pTrack);

    // The content nRepetitions times from the tick on, the clipboard's
    // track j (from 1) into the part's track nFirstTrack + j - 1, all into
    // nFirstTrack with bAllToOneTrack, or into new tracks after the last
    // with bNewTracks; in the step "Paste". False for an empty clipboard
    // (recording nothing) and on a failure (the step cancelled).
    BOOL Paste(CMidiPart* pPart, int nRepetitions, int nTick, int nFirstTrack, int nMode, BOOL bAllToOneTrack,
               BOOL bNewTracks);

    // The content's document, null before the first copy.
    const CMidi* GetContent() const { return m_pContent.get(); }
    // The part's track index of the first copied track (of the copied
    // track for a track copy): where a plain paste starts.
    int GetFirstTrackIndex() const { return m_nFirstTrackIndex; }
    int GetContentStart() const { return m_nContentStart; }
    UINT GetContentLength() const { return m_nContentLength; }
    // The measures the last cut, delete or paste changed; after a cut or a
    // delete by bar index, then by the track's global index.
    const std::vector<CMidiMeasure*>& GetTouchedMeasures() const { return m_touched; }

private:
    // Copying.
    // A new content document of the source's division, with a part of the
    // source part's id and a first track; its instruments are resolved
    // copies of the source's instruments in use, mapped source -> copy.
    std::unique_ptr<CMidi> CreateContent(CMidiPart* pSource, CMidiPart*& pPart);
    // The part's selected region into the content part; false without one.
    BOOL CopyPartSelection(CMidiPart* pSource, CMidiPart* pPart);
    // One clipboard bar per source bar from the index on, with its id and
    // meter and a measure for every clipboard track.
    void CreateBars(CMidiPart* pSource, int nFirstBar, int nLastBar, CMidiPart* pPart);
    // The selected events of each mapped source track into its clipboard
    // track; the number copied.
    int CopyTrackEvents(CMidiPart* pSource, int nFirstBar, int nLastBar, CMidiPart* pPart);
    // A copy of the event in the clipboard measure, or null for one that
    // is not copied.
    CMidiTrackEvent* CopyEvent(CMidiTrackEvent* pEvent, CMidiMeasure* pMeasure);
    // The content replaced by the new one.
    void KeepContent(std::unique_ptr<CMidi> pContent);
    void ComputeContentRange();

    // Deleting.
    // Opens the step "Cut" on the track's document and deletes the selected
    // events of the tracks; false (the step cancelled) when one fails.
    BOOL DeleteSelection(CMidiPart* pPart, const std::vector<CMidiTrack*>& tracks);
    BOOL DeleteSelectedEvents(CMidiTrack* pTrack);

    // Pasting.
    // The managers of a cut, delete or paste on the part's document: its
    // own, and for notes a local one without history when the part (or the
    // one track, bStaffTrack) follows a score.
    BOOL OpenSteps(CMidiPart* pPart, UINT nStepName, BOOL bStaffTrack);
    void EndSteps();
    // Cancels the steps and answers false.
    BOOL CancelSteps();
    BOOL MapTracks(CMidiPart* pPart, int nFirstTrack, BOOL bAllToOneTrack, BOOL bNewTracks);
    BOOL PrepareRange(CMidiPart* pPart, int nTick, int nLength, int nMode);
    void MapInstrumentsForPaste(CMidiPart* pPart);
    void PasteAt(int nTick);
    void PasteEvent(int nOffset, CMidiTrackEvent* pEvent, CMidiMeasure* pMeasure);
    // Replace mode: the events of the range of the track go, notes that
    // reach into it are cut at its ends.
    BOOL ClearRange(int nTick, int nLength, CMidiTrack* pTrack);
    void ClearEventInRange(int nTick, int nLength, CMidiTrackEvent* pEvent);
    // Move mode: every event of the track from the tick on moves by the
    // length, a note across the tick is split there.
    BOOL ShiftEvents(int nTick, int nLength, CMidiTrack* pTrack);
    void Touch(CMidiMeasure* pMeasure);

    std::unique_ptr<CMidi> m_pContent;
    // While copying, source -> copy; while pasting, clipboard -> target.
    std::map<CMidiInstrument*, CMidiInstrument*> m_instrumentMap;
    // While copying, clipboard -> source; while pasting, clipboard -> target.
    std::map<CMidiTrack*, CMidiTrack*> m_trackMap;
    int m_nFirstTrackIndex = 0;
    int m_nContentStart = 0;
    UINT m_nContentLength = 0;
    // Set only during a cut, delete or paste.
    COperationManager* m_pManager = nullptr;
    COperationManager* m_pNoteManager = nullptr;
    std::unique_ptr<COperationManager> m_pLocalNoteManager;
    std::vector<CMidiMeasure*> m_touched;
};

} // namespace tv
