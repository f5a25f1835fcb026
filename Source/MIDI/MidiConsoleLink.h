#pragma once
// What the model tells the MIDI console and the application, which sit
// above it: each installs its handler (the console when it opens, the
// application at start-up); without one the calls go nowhere.

namespace tv {

class CScoreDocument;

// Hints of the channel writes.
constexpr int MIDI_CONSOLE_HINT_VOLUME = 15;
constexpr int MIDI_CONSOLE_HINT_PAN = 16;
constexpr int MIDI_CONSOLE_HINT_TRANSPOSE = 17;
constexpr int MIDI_CONSOLE_HINT_PROGRAM = 18;

using MidiConsoleHandler = void (*)(int nHint);

// Installs the handler (null: none) and answers the one before.
MidiConsoleHandler SetMidiConsoleHandler(MidiConsoleHandler pHandler);
void NotifyMidiConsole(int nHint);

using MidiAppHandler = void (*)();

// A new port configuration: the open console clears itself and shows the
// active score document's instruments again.
MidiAppHandler SetMidiConsoleRefresher(MidiAppHandler pHandler);
void RefreshMidiConsole();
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
