#include "MIDI/MidiFileWriter.h"

namespace tv {

bool CMidiFileWriter::Save(bool /*bRemoveArticulations*/, const CString& /*strPath*/)
{
    m_strError = "Writing Standard MIDI Files is not supported by this version.";
    return false;
}

} // namespace tv
