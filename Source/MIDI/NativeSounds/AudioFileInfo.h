#pragma once
// What the header of a rendered PCM file says: AIFF is tried first, then
// WAVE. Only 44100 Hz files with a channel layout the MP3 export can take
// are accepted; otherwise the numeric fields stay 0.

#include "Mac/MacMFC/String.h"

namespace tv {

class CAudioFileInfo {
public:
    static constexpr int KIND_NONE = 0;
    static constexpr int KIND_WAVE = 1;
    static constexpr int KIND_AIFF = 2;

    // True when the file holds an accepted AIFF or WAVE header.
    bool Open(const CString& strPath);

    int nChannels = 0;
    int nSampleRate = 0;
    int nBitsPerSample = 0;
    int nBytesPerSample = 0;
    int nBytesPerFrame = 0;
    // The sample data: its first byte and its length in bytes (clipped to
    // the file), so that chunks after it are not taken for sound.
    long long nDataStart = 0;
    long long nDataLength = 0;
    int nKind = KIND_NONE;
    CString strPath;
};

} // namespace tv
