#pragma once
// Reads a Standard MIDI File, bare or in a RIFF "RMID" container, into a
// MIDI model. This version checks the file's chunk structure and then
// refuses it: reading the events into the model is still to come. A
// failure leaves its text (empty for a damaged structure) and the byte
// position it was found at.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QByteArray>

namespace tv {

class CMidi;

class CMidiFileReader {
public:
    explicit CMidiFileReader(const CString& strPath);

    // Whether the file was read into the model.
    bool Read(CMidi& midi);

    const CString& GetErrorText() const { return m_strError; }
    // Offsets from the start of the file: where reading stopped, and where
    // the MIDI data begins (after a RIFF container's headers).
    LONG GetPosition() const { return m_nPosition; }
    LONG GetDataStart() const { return m_nDataStart; }

private:
    // Finds the MIDI data inside a RIFF "RMID" container; true for a file
    // without one.
    bool LocateData();
    // Walks the header and the chunks after it up to the data's end.
    bool CheckChunks();
    // The 4-byte big-endian (RIFF: little-endian) number at the offset.
    DWORD ReadNumber(LONG nOffset, bool bBigEndian) const;
    bool Fail(LONG nPosition, const CString& strText = CString());

    CString m_strPath;
    QByteArray m_data;
    LONG m_nPosition = 0;
    LONG m_nDataStart = 0;
    LONG m_nDataEnd = 0;
    CString m_strError;
};

} // namespace tv
