#pragma once
// Files for the outside check of written Standard MIDI Files: when
// TV_SMF_CHECK_DIR names a folder, a test leaves each file it wrote there
// as NAME.mid, beside NAME.txt, the events the model holds in the normal
// form Tools/smfcheck/smfcheck.py prints, which compares the two.
//
// The normal form, one line each: "format F division D tracks N"; per
// chunk "track I", then in the order of their first message "note CH KEY
// START LENGTH VELOCITY" for a note (its note-off paired last in, first
// out) and "TICK STATUS DATA" for any other event, in upper-case hex
// without spaces (a meta event's data begins with its type; a
// system-exclusive event's leaves out a final F7).

#include "MIDI/MidiByteBuffer.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <string>

namespace tv::midi_test {

inline void LeaveForSmfCheck(const std::string& strName, const CMidiByteBuffer& buffer, const std::string& strListing)
{
    const char* pszFolder = std::getenv("TV_SMF_CHECK_DIR");
    if (pszFolder == nullptr || *pszFolder == '\0')
        return;
    const QDir folder(QString::fromUtf8(pszFolder));
    QFile file(folder.filePath(QString::fromStdString(strName + ".mid")));
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
    QFile listing(folder.filePath(QString::fromStdString(strName + ".txt")));
    if (listing.open(QIODevice::WriteOnly))
        listing.write(strListing.data(), static_cast<qint64>(strListing.size()));
}

} // namespace tv::midi_test
