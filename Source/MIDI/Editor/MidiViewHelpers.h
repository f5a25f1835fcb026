#pragma once
// What the MIDI views, the MIDI editor's dialogs and the score editor
// share: the document's snap grid, whether a view shows an event, and
// deleting or editing one event and editing the file settings as undo
// steps. Without the model object they need they do nothing.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CMidi;
class CMidiMeasure;
class CMidiPart;
class CMidiSystem;
class CMidiTrack;
class CMidiTrackEvent;
class CMidiView;
class COperationManager;
class CWnd;

// The snap grid of the view's model in ticks, never below 1 (a division
// below 12 makes the finer grids 0 ticks); 1 without a model.
int SnapTicks(const CMidiView* pView);
// The grid point nearest the tick (an exact half rounds down), or the
// reference tick when that is strictly nearer; the tick itself without a
// model.
int SnapTime(const CMidiView* pView, int nTick, int nReference);
// Whether the event plays in the view's time kind.
BOOL IsEventShown(const CMidiView* pView, const CMidiTrackEvent* pEvent);

// Deletes the event in a step "Delete midi event" and updates every view.
// A given manager's open step is cancelled first, and the event is looked
// up again after it: one that the cancelled step had inserted is gone.
void DeleteMidiEvent(CMidi* pMidi, CMidiTrackEvent* pEvent, COperationManager* pManager);
// Runs the event dialog (Delete offered only when allowed and the event is
// a program change with its own program) and acts on its result: IDOK ends
// the given manager's step and updates the views, IDCANCEL cancels it,
// Delete cancels it and deletes the event, if it still exists, in a step
// of its own. Answers the dialog's result.
int EditMidiEventProperties(CMidiView* pView, CMidiTrackEvent* pEvent, COperationManager* pManager,
                            BOOL bAllowDelete);
int EditMidiEventProperties(CMidi* pMidi, CWnd* pParent, CMidiTrackEvent* pEvent, COperationManager* pManager,
                            BOOL bAllowDelete);
// Runs the file settings dialog for the part; after IDOK one step "Chagne
// file settings" gives the first bar the time signature, the key (on the
// track's measure when a track is given, else on the bar) and the tempo,
// and the model the division (a division below 1 leaves it as it is); the
// score takes the naming scheme when the document owns it.
void EditMidiFileSettings(CMidiPart* pPart, CMidiTrack* pTrack, CWnd* pParent = nullptr);
// Into the open step: the bar's time signature, the key (on the measure
// when one is given, else on every measure of the bar) and its tempo in
// quarters a minute (0: none).
void SetMidiBarSignatures(COperationManager* pManager, CMidiSystem* pBar, CMidiMeasure* pKeyMeasure,
                          int nNumerator, int nDenominator, int nKey, int nMode, int nBpm);

} // namespace tv
