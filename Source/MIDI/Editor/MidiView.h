#pragma once
// The interfaces every MIDI editor view carries. CMidiView reaches the
// document's MIDI model, passes update hints on to the view that carries it
// and keeps the time kind the view reads events in. CMidiPerPartView and
// CMidiPerTrackView are the mix-ins of views that show one part or one
// track, with the clipboard and velocity operations on its selection, each
// an undo step of the document.
//
// The changing operations refuse a part linked to a score part and a track
// linked to a staff: their notes change through the score, and until the
// score is notated again from the MIDI measures that would leave the two
// apart.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "MIDI/MidiTrackEvent.h"

namespace tv {

class CMidi;
class CMidiClipboard;
class CMidiPart;
class CMidiTrack;
class CObject;
class CView;
class CWnd;

// The application's MIDI clipboard, which the application installs (null:
// none, and the clipboard operations answer false).
void SetMidiEditorClipboard(CMidiClipboard* pClipboard);
CMidiClipboard* GetMidiEditorClipboard();

class CMidiView {
public:
    virtual ~CMidiView() = default;

    // The MIDI model of the view's document; null without one.
    virtual CMidi* GetMidi() const = 0;
    // The carrying view's OnUpdate with the same values.
    virtual void UpdateView(CView* pSender, LPARAM lHint, CObject* pHint) = 0;
    virtual void SetTimeKind(int nKind) { m_nTimeKind = nKind; }
    int GetTimeKind() const { return m_nTimeKind; }

    // Points a newly opened view at a part and a track: a per-part view
    // takes the part, else the track's part, else the model's first part; a
    // per-track view takes a given track; then the view updates itself.
    void SetPartAndTrack(CMidiPart* pPart, CMidiTrack* pTrack);

protected:
    // Written (notated) times and values, or played ones.
    int m_nTimeKind = CMidiTrackEvent::timeWritten;
};

class CMidiPerPartView {
public:
    virtual ~CMidiPerPartView() = default;

    virtual CMidiPart* GetPart() const { return m_pPart; }
    virtual void SetPart(CMidiPart* pPart) { m_pPart = pPart; }

    // The part's committed marks into the clipboard; false without a part,
    // its model or a clipboard, or when nothing was copied.
    BOOL CopySelection();
    // Steps "Cut": the marks committed, then cut or deleted.
    BOOL CutSelection();
    BOOL DeleteSelection();
    // Step "Paste": the clipboard once at the tick, from the track the
    // clipboard was copied from.
    BOOL PasteAt(int nTick);
    // The paste-special dialog preset with the tick and the part's track of
    // the index (the last one past the end, none below 0); after OK a paste
    // as it chose. True when the dialog was cancelled.
    BOOL PasteSpecial(int nTick, int nTrackIndex, CWnd* pParent);
    // The velocity/duration dialog; after OK with a change, the part's
    // marked notes scaled in step "Change velocities/durations". True once
    // the dialog ran, false without a part or model and for a part whose
    // notes follow a score.
    BOOL ChangeVelocitiesDurations(CWnd* pParent);
    // The clipboard's paste into the open step, without a step of its own.
    BOOL PasteEx(int nTick, int nCount, int nTrackIndex, int nPlacement, BOOL bOneTrack, BOOL bNewTracks);

protected:
    CMidiPart* m_pPart = nullptr;   // not owned
};

class CMidiPerTrackView {
public:
    virtual ~CMidiPerTrackView() = default;

    virtual CMidiTrack* GetTrack() const = 0;
    virtual void SetTrack(CMidiTrack* pTrack) = 0;
    // The track's committed marks into the clipboard.
    virtual BOOL CopySelection();
    // What the document reads from the view armed for recording.
    virtual int GetRecordParameter() const { return 0; }

    // As the part's operations, on the track alone: a paste goes into the
    // track (all of the clipboard into it), a special one as chosen.
    BOOL CutSelection();
    BOOL DeleteSelection();
    BOOL PasteAt(int nTick);
    BOOL PasteSpecial(int nTick, CWnd* pParent);
    // Nothing for a track that cannot be edited (the automatic drum track).
    BOOL ChangeVelocitiesDurations(CWnd* pParent);
    BOOL PasteEx(int nTick, int nCount, int nPlacement, BOOL bNewTracks);
};

} // namespace tv
