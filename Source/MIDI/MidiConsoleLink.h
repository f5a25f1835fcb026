#pragma once
// What the model tells the MIDI console and the application, which sit
// above it: each installs its handler (the console when it opens, the
// application at start-up); without one the calls go nowhere.

namespace tv {

// Hints of the channel writes.
constexpr int MIDI_CONSOLE_HINT_VOLUME = 15;
constexpr int MIDI_CONSOLE_HINT_PAN = 16;
constexpr int MIDI_CONSOLE_HINT_TRANSPOSE = 17;
constexpr int MIDI_CONSOLE_HINT_PROGRAM = 18;
// The output ports or the port and channel allocation changed.
constexpr int MIDI_CONSOLE_HINT_PORTS = 18;

using MidiConsoleHandler = void (*)(int nHint);

// Installs the handler (null: none) and answers the one before.
MidiConsoleHandler SetMidiConsoleHandler(MidiConsoleHandler pHandler);
void NotifyMidiConsole(int nHint);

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

} // namespace tv
