/*
 * Holds the base writer's do-nothing Prepare and Finish, and the one process-wide callback through
 * which an export gets its temporary MIDI file.
 */
#include "MIDI/NativeSounds/AudioFileWriter.h"

#include "Mac/MacMFC/String.h"

namespace tv {

namespace {

TemporaryMidiWriter& InstalledMidiWriter()
{
    static TemporaryMidiWriter writer;
    return writer;
}

} // namespace

bool CAudioFileWriter::Prepare(CDocument*)
{
    return true;
}

bool CAudioFileWriter::Finish(CDocument*)
{
    return true;
}

void SetTemporaryMidiWriter(TemporaryMidiWriter writer)
{
    InstalledMidiWriter() = std::move(writer);
}

bool WriteTemporaryMidi(CDocument* pDocument, const CString& strPath)
{
    const TemporaryMidiWriter& writer = InstalledMidiWriter();
    // Calling an empty std::function throws, so an absent writer is tested for first and answers
    // false.
    return writer && writer(pDocument, strPath);
}

} // namespace tv
