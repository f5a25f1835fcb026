#pragma once
// Names of the MIDI world by number: the indexed blocks of the string table
// and their fallbacks. Numbers outside a block give the empty string.

#include "Mac/MacMFC/String.h"

#include <vector>

namespace tv {

class CComboBox;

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

// The naming scheme "General Midi Drums".
constexpr int NAMING_SCHEME_GM_DRUMS = 8;
// Instrument naming schemes 0 to 12 and the numbers of their fixed tables.
CString GetNamingSchemeName(int nScheme);
CString GeneralMidiProgramName(int nProgram);   // 0 to 127
CString Mt32ProgramName(int nProgram);          // 0 to 127
CString PercussionKeyName(int nKey);            // 35 to 81
// A number without a name, shown counted from 1.
CString UnnamedNumberText(UINT nNumber);
// "C-5" for key 60: the pitch class with "#" when raised, "-", key / 12.
CString GetKeyName(int nKey);
// The pitch class alone: "C", "C#" ...
CString GetPitchClassName(int nKey);

// A program's or drum key's name under a naming scheme: schemes 6 and 12
// give the user's name as it is, even empty; scheme 5 the SoundFont preset;
// the others their string-table list. Outside schemes 6 and 12 an empty
// name becomes the unnamed number text, so numeric schemes count 1 to 128.
CString GetInstrumentName(int nNumber, int nScheme);
CString GetDrumName(int nNumber, int nScheme);
// The SoundFont's 128 preset names, translated in the interface language of
// the first call; built once, whichever thread asks first.
const std::vector<CString>& GetSoundFontPresetNames();

// The setting holding the path of the user's names file.
constexpr UINT PROPERTY_INSTRUMENT_NAME_FILE = 147;
// Fills the user's instrument and drum names from the file of setting 147;
// without a readable file, from the General MIDI program and drum lists.
// Called once at start-up, before any window lists names.
void LoadCustomNames();
// Reads a names file ("[InstrumentNames]" and "[DrumNames]" sections of
// "number = name" lines) over the user's lists and stores its path as
// setting 147. False, with nothing changed, when it cannot be opened.
bool ReadCustomNamesFile(const CString& strPath);
// Empties the user's lists, as before start-up.
void ClearCustomNames();

// 128 rows, row r for number 127 - r (also its item data), the first row
// selected: with bNames the number's name under the scheme, else its key
// name.
void FillKeyNameCombo(CComboBox& combo, bool bNames, int nScheme);

} // namespace tv
