/*
 * Encodes the 16-bit PCM samples of an audio file into an MP3 file through one LAME handle that
 * lives as long as the encoder. ConfigureFromSettings must succeed before EncodeFile, which
 * otherwise answers resultCannotOpen. EncodeFile reads block by block, splits each block into left
 * and right samples and writes what LAME returns, then flushes LAME and adds the tags. An encoding
 * failure or a cancel leaves the loop early but shares the same ending, which closes the progress
 * range and removes the partial output.
 */
#include "MIDI/NativeSounds/MP3Encoder.h"

#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Settings/PropertiesOwner.h"

#include <QFile>

#include <lame/lame.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <vector>

namespace tv {

namespace {

constexpr std::chrono::milliseconds CANCEL_PERIOD{201};
// Room for an ID3 tag or the LAME tag frame; a larger one gets its own.
constexpr size_t TAG_BUFFER_SIZE = 8192;

// The MP3 settings are choices of the settings dialog's "MP3 Export" page.
int SettingOf(UINT nId)
{
    const IPropertiesOwner* pSettings = GetSettings();
    return pSettings != nullptr ? pSettings->GetVisibleInt(nId) : -1;
}

const char* ModeName(int nMode)
{
    switch (nMode) {
    case MONO:
        return "Mono";
    case STEREO:
        return "Stereo";
    default:
        return "JStereo";
    }
}

// LAME's worst case for a block of frames.
size_t EncodedBufferSize(int nFrames)
{
    // A block of 8192 frames gives 10240 + 7200 = 17440 bytes.
    return static_cast<size_t>(nFrames) * 5 / 4 + 7200;
}

bool WriteAll(QFile& file, const unsigned char* pBytes, int nLength)
{
    // Nothing to write counts as success: LAME may keep a block's samples for later and return 0
    // bytes.
    return nLength <= 0 || file.write(reinterpret_cast<const char*>(pBytes), nLength) == nLength;
}

// Writes what a closing call answers, when it answers anything; a call
// that needs more room than the buffer is asked again with that room.
template <typename Call>
bool WriteTag(QFile& file, std::vector<unsigned char>& buffer, Call call)
{
    size_t nLength = call(buffer.data(), buffer.size());
    if (nLength > buffer.size()) {
        buffer.resize(nLength);
        nLength = call(buffer.data(), buffer.size());
    }
    // A length still above the buffer's size after the second call is a failure, while 0 means
    // there is no such tag to write.
    return nLength == 0 || (nLength <= buffer.size() && WriteAll(file, buffer.data(), static_cast<int>(nLength)));
}

} // namespace

// lame_init may return null. ConfigureFromSettings and the destructor test for it, and EncodeFile
// is kept from a null handle by m_bConfigured.
MP3Encoder::MP3Encoder(bool bLittleEndian) : m_pLame(lame_init()), m_bLittleEndian(bLittleEndian) {}

MP3Encoder::~MP3Encoder()
{
    if (m_pLame != nullptr)
        lame_close(m_pLame);
}

tagMp3Parameters MP3Encoder::ParametersFromSettings()
{
    static constexpr std::array<int, 3> BIT_RATES = {192, 224, 256};
    static constexpr std::array<int, 3> MODES = {MONO, STEREO, JOINT_STEREO};
    static constexpr std::array<int, 3> QUALITIES = {7, 5, 2};
    // Bit rate choice 1 gives 224; choice 3, or the -1 that SettingOf returns without settings,
    // gives the fallback 64.
    const auto pick = [](const std::array<int, 3>& values, int nChoice, int nOther) {
        return nChoice >= 0 && nChoice < 3 ? values[static_cast<size_t>(nChoice)] : nOther;
    };
    return {pick(BIT_RATES, SettingOf(PROPERTY_BIT_RATE), 64), pick(MODES, SettingOf(PROPERTY_MODE), STEREO),
            pick(QUALITIES, SettingOf(PROPERTY_QUALITY), 5)};
}

bool MP3Encoder::ConfigureFromSettings()
{
    if (m_pLame == nullptr)
        return false;
    const tagMp3Parameters parameters = ParametersFromSettings();
    VLOG(1) << "MP3Encoder parameters:\n"
            << "    number of channels: " << CHANNELS << "\n"
            << "    samplerate: " << SAMPLE_RATE << "\n"
            << "    bitrate: " << parameters.nBitRate << "\n"
            << "    mode: " << ModeName(parameters.nMode) << "\n"
            << "    quality: " << parameters.nQuality << "\n";
    lame_set_num_channels(m_pLame, CHANNELS);
    lame_set_in_samplerate(m_pLame, SAMPLE_RATE);
    lame_set_brate(m_pLame, parameters.nBitRate);
    lame_set_mode(m_pLame, static_cast<MPEG_mode>(parameters.nMode));
    lame_set_quality(m_pLame, parameters.nQuality);
    // Must follow the setters above, since LAME checks their values and derives its working state
    // from them here. The flag is what lets EncodeFile run.
    m_bConfigured = lame_init_params(m_pLame) >= 0;
    return m_bConfigured;
}

MP3Encoder::Result MP3Encoder::EncodeFile(CProgressInterface* pProgress, const CString& strInput,
                                          const CString& strOutput, const tagPcmLayout& layout)
{
    QFile input(strInput.ToQString());
    if (!m_bConfigured || !input.open(QIODevice::ReadOnly))
        return Result::resultCannotOpen;
    QFile output(strOutput.ToQString());
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Result::resultCannotOpen;
    // Keeps the start inside the file: with an input of 1000 bytes a start of 44 leaves 956 bytes,
    // and a start of 5000 leaves none, so the loop below is skipped.
    const long long nStart = std::clamp(layout.nDataStart, 0LL, input.size());
    long long nRemaining = input.size() - nStart;
    if (layout.nDataLength >= 0)
        nRemaining = std::min(nRemaining, layout.nDataLength);
    input.seek(nStart);
    const int nInputChannels = std::max(layout.nChannels, 1);
    const int nFrameBytes = 2 * nInputChannels;
    // Progress is counted in input bytes, as in AdvanceStep below. The range is an int, so a
    // longer input is capped at INT_MAX.
    pProgress->BeginSubRange(static_cast<int>(std::min<long long>(nRemaining, INT_MAX)));

    // Holds a whole number of frames, so that a full block never splits one: 8192 * 4 = 32768
    // bytes for stereo.
    std::vector<char> block(static_cast<size_t>(BLOCK_FRAMES * nFrameBytes));
    std::vector<short> left(BLOCK_FRAMES);
    std::vector<short> right(BLOCK_FRAMES);
    std::vector<unsigned char> encoded(EncodedBufferSize(BLOCK_FRAMES));
    using Clock = std::chrono::steady_clock;
    Clock::time_point noted = Clock::now();
    Result result = Result::resultDone;
    while (nRemaining > 0) {
        const qint64 nRead = input.read(block.data(), std::min<long long>(nRemaining, block.size()));
        if (nRead <= 0)
            break;
        nRemaining -= nRead;
        // Rounds down, so an incomplete frame at the end of the data is not encoded: 10 stereo
        // bytes give 2 frames.
        const int nFrames = static_cast<int>(nRead / nFrameBytes);
        for (int i = 0; i < nFrames; ++i) {
            const auto* pFrame = reinterpret_cast<const unsigned char*>(block.data()) + i * nFrameBytes;
            const auto sample = [this, pFrame](int nChannel) {
                const unsigned char* p = pFrame + 2 * nChannel;
                // The bytes are joined unsigned, so that the low one cannot spread a sign into the
                // high one; the cast to short then restores the sample's sign. Bytes 0x34 0x12
                // give 0x1234 in little-endian order and 0x3412 in big-endian order.
                return static_cast<short>(m_bLittleEndian ? p[0] | p[1] << 8 : p[1] | p[0] << 8);
            };
            left[static_cast<size_t>(i)] = sample(0);
            right[static_cast<size_t>(i)] = sample(nInputChannels > 1 ? 1 : 0);
        }
        const int nEncoded = lame_encode_buffer(m_pLame, left.data(), right.data(), nFrames, encoded.data(),
                                                static_cast<int>(encoded.size()));
        if (nEncoded < 0 || !WriteAll(output, encoded.data(), nEncoded)) {
            result = Result::resultEncoderFailed;
            break;
        }
        pProgress->AdvanceStep(static_cast<int>(nRead));
        if (Clock::now() - noted >= CANCEL_PERIOD) {
            if (pProgress->IsCancelled()) {
                result = Result::resultCancelled;
                break;
            }
            noted = Clock::now();
        }
    }
    if (result == Result::resultDone) {
        // The flush may need 7200 bytes, which the block buffer has room for.
        const int nFlushed = lame_encode_flush(m_pLame, encoded.data(), static_cast<int>(encoded.size()));
        std::vector<unsigned char> tag(TAG_BUFFER_SIZE);
        // The order matters. The flushed frames and the ID3v1 tag belong at the end of the file,
        // the ID3v2 tag and the LAME tag frame at its start, where they overwrite the room LAME
        // set aside in its first output. The LAME frame comes last because it sits behind the
        // ID3v2 tag. The first step that fails skips the rest.
        const bool bClosed = nFlushed >= 0 && WriteAll(output, encoded.data(), nFlushed)
            && WriteTag(output, tag, [this](unsigned char* p, size_t n) { return lame_get_id3v1_tag(m_pLame, p, n); })
            && output.seek(0)
            && WriteTag(output, tag, [this](unsigned char* p, size_t n) { return lame_get_id3v2_tag(m_pLame, p, n); })
            && WriteTag(output, tag,
                        [this](unsigned char* p, size_t n) { return lame_get_lametag_frame(m_pLame, p, n); });
        if (!bClosed)
            result = Result::resultEncoderFailed;
    }
    // Each way out of the loop passes here, cancel and failure included, so the range begun above
    // is closed.
    pProgress->EndSubRange();
    output.close();
    if (result != Result::resultDone)
        output.remove();
    return result;
}

} // namespace tv
