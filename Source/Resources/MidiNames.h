#pragma once
// Names of the MIDI world by number: the indexed blocks of the string table
// and their fallbacks. Numbers outside a block give the empty string.

#include "Mac/MacMFC/String.h"

namespace tv {

// The kind of a channel or track event by its base status (0x80 to 0xE0,
// 0xF0, 0xF7, 0xFF); empty for any other status.
CString MidiStatusName(int nStatus);
// The kind of a system event by its full status byte; "Simple" for a status
// without a name of its own.
CString MidiSystemStatusName(int nStatus);
// The kind of a meta event by its type; "# Undefined" for a type without a
// name of its own.
CString MidiMetaTypeName(int nType);
// A key signature by its sharps, flats counted negative (-7 to 7).
CString MidiKeySignatureName(int nSharps);
// A controller by its number; numbers outside 0 to 127 read as the nearest.
CString MidiControllerName(int nController);
// A choice of the graphical controllers' list by its item value: controllers
// 1 to 127, then 254 for tempo and 255 for velocity.
CString ControllerChoiceName(int nItemValue);

// Instrument naming schemes 0 to 12 and the numbers of their fixed tables.
CString NamingSchemeName(int nScheme);
CString GeneralMidiProgramName(int nProgram);   // 0 to 127
CString Mt32ProgramName(int nProgram);          // 0 to 127
CString PercussionKeyName(int nKey);            // 35 to 81
// A number without a name, shown counted from 1.
CString UnnamedNumberText(UINT nNumber);
// A program's name under a naming scheme: the General MIDI list for schemes
// 0, 2 and 3, the MT-32 list for 1; otherwise, and for a number outside
// 0 to 127, the unnamed number text.
CString GetInstrumentName(int nProgram, int nScheme);

} // namespace tv
