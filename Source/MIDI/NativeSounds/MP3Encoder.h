#pragma once
// MP3 export's encoder over LAME: 16-bit PCM from a rendered audio file,
// always encoded as two channels at 44100 Hz with the bit rate, channel
// mode and quality of the application's MP3 settings (8368 to 8370).

#include "Mac/MacMFC/String.h"

struct lame_global_struct;

namespace tv {

class CProgressInterface;

// Where the samples of an input file are and how they are laid out.
struct tagPcmLayout {
    long long nDataStart = 0;
    // To the end of the file when negative.
    long long nDataLength = -1;
    // 1 goes to both channels; beyond 2 the first two are taken.
    int nChannels = 2;
};

// The LAME values the settings give.
struct tagMp3Parameters {
    int nBitRate;
    int nMode;
    int nQuality;
};

class MP3Encoder {
public:
    static constexpr UINT PROPERTY_MODE = 8368;
    static constexpr UINT PROPERTY_BIT_RATE = 8369;
    static constexpr UINT PROPERTY_QUALITY = 8370;
    static constexpr int CHANNELS = 2;
    static constexpr int SAMPLE_RATE = 44100;
    // Frames read and encoded at a time.
    static constexpr int BLOCK_FRAMES = 8192;

    enum class Result { resultDone, resultCannotOpen, resultEncoderFailed, resultCancelled };

    explicit MP3Encoder(bool bLittleEndian);
    ~MP3Encoder();
    MP3Encoder(const MP3Encoder&) = delete;
    MP3Encoder& operator=(const MP3Encoder&) = delete;

    // Bit rate 8369 (0/1/2: 192/224/256 kbit/s, else 64), mode 8368
    // (0/1/2: mono/stereo/joint stereo, else stereo), quality 8370 (0/1/2:
    // 7/5/2, else 5).
    static tagMp3Parameters ParametersFromSettings();
    // Sets LAME up from the settings; false when LAME refuses them.
    bool ConfigureFromSettings();
    // Encodes the layout's samples of the input into the output, which is
    // removed again unless the result is resultDone. A cancel is looked for
    // at most every 201 ms.
    Result EncodeFile(CProgressInterface* pProgress, const CString& strInput, const CString& strOutput,
                      const tagPcmLayout& layout);

private:
    lame_global_struct* m_pLame;
    bool m_bLittleEndian;
    bool m_bConfigured = false;
};

} // namespace tv
