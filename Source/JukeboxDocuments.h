#pragma once
// The application's documents for the jukebox: each song opens as a
// CTonvia4Doc of its own that the jukebox deletes itself.

#include "MIDI/Jukebox.h"

namespace tv {

class CJukeboxDocuments : public IJukeboxDocuments {
public:
    CTonvia4Doc* OpenSong(const CString& strPath) override;
    void PlayPauseSong(CTonvia4Doc* pDoc) override;
    void CloseSong(CTonvia4Doc* pDoc) override;
};

} // namespace tv
