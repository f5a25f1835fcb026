#pragma once
// The MIDI pictures of the screenshot program, over a document's MIDI
// model; each answers the number of pictures it failed to save.

class QString;

namespace tv {
class CDocument;
}

// The console's channel area in the light and the dark theme:
// console_channels_NAME_light.png and _dark.png.
int SaveConsoleChannels(tv::CDocument* pDocument, const QString& strName);
// The document's Playback Console as its command opens it:
// midi_console_NAME.png; closed again without the conversion offer.
int SaveMidiConsole(tv::CDocument* pDocument, const QString& strName);
// The MIDI editor's "Create New Event" with a controller chosen, and
// "Select" over the document's MIDI model with its voices shown.
int SaveMidiEditorDialogs(tv::CDocument* pDocument);
