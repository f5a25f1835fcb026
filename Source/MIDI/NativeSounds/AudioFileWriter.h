#pragma once
// Audio export: a native sounds device makes a file writer for the target
// path; the export prepares it with the document, runs it as a progress
// task and finishes it.

#include <functional>

namespace tv {

class CDocument;
class CProgressInterface;
class CString;

class CAudioFileWriter {
public:
    virtual ~CAudioFileWriter() = default;

    // The base answers true: a writer that records a real playback starts
    // it here.
    virtual bool Prepare(CDocument* pDocument);
    // The base answers true: a writer that records a real playback stops
    // it here.
    virtual bool Finish(CDocument* pDocument);
    // The export itself, on the progress thread.
    virtual void Run(CProgressInterface* pProgress) = 0;
};

// Writes the document's MIDI model as a Standard MIDI File of format 1 for
// an export: false when the application or the document cannot. The file
// goes neither into the recent-file list nor into the last MIDI folder.
// The application installs it at start-up; without it nothing is written.
using TemporaryMidiWriter = std::function<bool(CDocument* pDocument, const CString& strPath)>;
void SetTemporaryMidiWriter(TemporaryMidiWriter writer);
bool WriteTemporaryMidi(CDocument* pDocument, const CString& strPath);

} // namespace tv
