#pragma once
// What the model tells the MIDI console and the application, which sit
// above it: each installs its handlers (the console when it opens, the
// application at start-up); without one the calls go nowhere.

namespace tv {

class CMidi;
class CScoreDocument;

// Hints of the channel writes.
constexpr int MIDI_CONSOLE_HINT_VOLUME = 15;
constexpr int MIDI_CONSOLE_HINT_PAN = 16;
constexpr int MIDI_CONSOLE_HINT_TRANSPOSE = 17;
// A channel's program, or the output ports or the port and channel
// allocation, changed: the strips' channel to instrument fields.
constexpr int MIDI_CONSOLE_HINT_PROGRAM = 18;

// The document that sent the hint (null: the port table, the device dialog
// or the application) and the hint's object, which may be null.
using MidiConsoleHandler = void (*)(CScoreDocument* pDocument, int nHint, void* pData);

// Installs the handler (null: none) and answers the one before.
MidiConsoleHandler SetMidiConsoleHandler(MidiConsoleHandler pHandler);
void NotifyMidiConsole(CScoreDocument* pDocument, int nHint, void* pData);
// A hint of no document.
void NotifyMidiConsole(int nHint);

// The play controller of the MIDI document moved.
using MidiConsolePositionHandler = void (*)(CMidi* pMidi);
MidiConsolePositionHandler SetMidiConsolePositionHandler(MidiConsolePositionHandler pHandler);
void UpdateMidiConsolePosition(CMidi* pMidi);

// A window of the document became active: the console follows it.
using MidiConsoleFollower = void (*)(CScoreDocument* pDocument);
MidiConsoleFollower SetMidiConsoleFollower(MidiConsoleFollower pFollower);
void FollowMidiConsole(CScoreDocument* pDocument);

using MidiAppHandler = void (*)();

// A new port configuration: the open console clears itself and shows the
// active score document's instruments again.
MidiAppHandler SetMidiConsoleRefresher(MidiAppHandler pHandler);
void RefreshMidiConsole();
// The output ports changed: every open score document re-allocates the
// channels of its instruments and the console shows everything anew.
MidiAppHandler SetMidiDevicesRefresher(MidiAppHandler pHandler);
void RefreshMidiDevices();
// The application rebuilds the MIDI links of every open score document.
MidiAppHandler SetMidiLinksRebuilder(MidiAppHandler pHandler);
void RebuildAllMidiLinks();

using MidiPlayRangeFollower = void (*)(CScoreDocument* pDocument, bool bActivated);
// The open playback range dialog follows the document whose window became
// active (a null document closes it), or reloads the limits of the document
// it shows after an edit of it. Without an open dialog nothing happens.
MidiPlayRangeFollower SetPlayRangeFollower(MidiPlayRangeFollower pFollower);
void FollowPlayRange(CScoreDocument* pDocument, bool bActivated);

} // namespace tv
