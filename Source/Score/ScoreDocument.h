#pragma once
// What the score model needs of the document that holds a score. The score
// document implements it; clipboard and template scores have no document.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CMidi;
class CMidiHint;
class CMidiPerTrackView;
class CObject;
class CObjectIdCounter;
class COperationManager;
class CView;
class IPropertiesOwner;

class CScoreDocument {
public:
    virtual ~CScoreDocument() = default;

    // The document's own settings, stored in its files.
    virtual IPropertiesOwner& GetDocumentProperties() = 0;
    // The counter every object of the document takes its id from.
    virtual CObjectIdCounter& GetObjectIdCounter() = 0;

    // What the MIDI document reads of its document; a document without
    // undo or MIDI views keeps the answers below.
    virtual COperationManager* GetOperationManager() { return nullptr; }
    virtual CMidi* GetMidi() { return nullptr; }
    // The MIDI document as it is, perhaps with its build still to come: for
    // following it (the console) without building it.
    virtual CMidi* GetLinkedMidi() { return GetMidi(); }
    // A MIDI model left for later has just been built from the score.
    virtual void OnMidiModelBuilt(CMidi* /*pMidi*/) {}
    // Tells the MIDI views of a structure change (hint numbers 4 to 9, 19).
    virtual void UpdateMidiViews(CView* /*pSender*/, int /*nHint*/, CMidiHint* /*pHint*/) {}
    // Tells every view of the document (playback: hint 0 refresh, 1 a note
    // sounding, 2 the play time, 13 the transport state).
    virtual void UpdateAllDocumentViews(int /*nHint*/, CObject* /*pHint*/) {}
    // FALSE for a document opened from a MIDI file.
    virtual BOOL HasOwnScore() const { return TRUE; }
    virtual BOOL HasPerTrackMidiView() const { return FALSE; }
    // The recording target: two entries naming the per-track MIDI views
    // that receive recording, null when unset.
    virtual CMidiPerTrackView* GetRecordTrackView(int /*nIndex*/) const { return nullptr; }
    virtual void SetRecordTrackViews(CMidiPerTrackView* /*pFirst*/, CMidiPerTrackView* /*pSecond*/) {}
    // Marks the document busy while a long task changes it, or no longer
    // busy; answers whether it was. A document without the state keeps it
    // FALSE.
    virtual BOOL SetBusy(BOOL /*bBusy*/) { return FALSE; }
    // The document's Rewind and Play-Pause commands; nothing for a document
    // that does not play.
    virtual void Rewind() {}
    virtual void PlayPause() {}
    // The view whose window measures the score's texts; null without one.
    virtual CView* GetFirstView() const { return nullptr; }
};

} // namespace tv
