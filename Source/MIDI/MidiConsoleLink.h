#pragma once
// What the model tells the MIDI console, which sits above it: the console
// installs its handler when it opens; without one the hints go nowhere.

namespace tv {

// Hints of the channel writes.
constexpr int MIDI_CONSOLE_HINT_VOLUME = 15;
constexpr int MIDI_CONSOLE_HINT_PAN = 16;
constexpr int MIDI_CONSOLE_HINT_TRANSPOSE = 17;
constexpr int MIDI_CONSOLE_HINT_PROGRAM = 18;

using MidiConsoleHandler = void (*)(int nHint);

// Installs the handler (null: none) and answers the one before.
MidiConsoleHandler SetMidiConsoleHandler(MidiConsoleHandler pHandler);
void NotifyMidiConsole(int nHint);

} // namespace tv
