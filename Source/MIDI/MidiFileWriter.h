#pragma once
// Writes a MIDI model as a Standard MIDI File in the model's SMF format.
// This version writes nothing: writing the model's events is still to come,
// and an empty file in their place would lose the music.

#include "Mac/MacMFC/String.h"

namespace tv {

class CMidi;

class CMidiFileWriter {
public:
    explicit CMidiFileWriter(CMidi& midi) : m_midi(midi) {}

    // Whether the file was written; GetErrorText says why not.
    bool Save(bool bRemoveArticulations, const CString& strPath);
    const CString& GetErrorText() const { return m_strError; }

private:
    CMidi& m_midi;
    CString m_strError;
};

} // namespace tv
