#pragma once
// Audio export of a document's playback into an audio file, and its
// encoding as MP3: the first native sounds device of the table makes the
// file writer, or without one the SoundFont synthesizer of slot A's
// settings renders offline.

#include "MIDI/NativeSounds/MP3Encoder.h"

#include <optional>

namespace tv {

class CDocument;
class CNativeSoundsDevice;
class CString;

// Where the rendered file's samples are and their byte order.
struct tagRenderedAudio {
    tagPcmLayout layout;
    bool bLittleEndian = true;
};

// The device's file export: its writer prepared with the document and run
// as a progress task that Cancel stops; false when the writer cannot
// prepare or the task was cancelled, and the writer then finishes.
bool RenderWithNativeDevice(CNativeSoundsDevice* pDevice, CDocument* pDocument, const CString& strPath);

// Renders through the first device, or through slot A's SoundFont writer.
// The VST device's file is read by its header (AIFF or WAVE, 16-bit); a
// file it does not recognise, and the SoundFont devices' headerless files,
// from their start as little-endian stereo. Nothing when rendering failed.
std::optional<tagRenderedAudio> ExportDocumentAudio(CDocument* pDocument, const CString& strPath);

// Renders into a temporary file, encodes that into the MP3 file as a
// progress task and removes it. False when anything failed or was
// cancelled; no MP3 is left then.
bool ExportDocumentMp3(CDocument* pDocument, const CString& strMp3Path);

} // namespace tv
