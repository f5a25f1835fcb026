#pragma once
// Audio export of a document's playback into an audio file, the step
// before its encoding: the first native sounds device of the table makes
// the file writer, or without one the SoundFont synthesizer of slot A's
// settings renders offline.

namespace tv {

class CDocument;
class CString;

// Runs the writer as a progress task that Cancel stops. False when the
// writer cannot prepare, or when the task was cancelled: a device's writer
// then finishes.
bool ExportDocumentAudio(CDocument* pDocument, const CString& strPath);

} // namespace tv
