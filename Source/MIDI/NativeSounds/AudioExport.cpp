/*
 * Renders a document's playback to an audio file and, for MP3, encodes a temporary one.
 * ExportDocumentAudio picks the first native device or the SoundFont writer and returns the sample
 * layout and byte order, which EncodeMp3 needs to read the file back. An empty optional means
 * failure all along this path. Rendering and encoding run one after the other, each as its own
 * progress task.
 */
#include "MIDI/NativeSounds/AudioExport.h"

#include "MIDI/NativeSounds/AudioFileInfo.h"
#include "MIDI/NativeSounds/FluidSynthFileWriter.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/NativeSounds/SoundFontSlots.h"

#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/ProgressInterface.h"

#include <QCoreApplication>
#include <QFile>

namespace tv {

namespace {

constexpr const char* TEMPORARY_AUDIO_EXTENSION = "nativeAudioFile";
constexpr int ENCODED_BITS = 16;

// True when the task ran to its end.
bool RunWriterTask(CAudioFileWriter& writer)
{
    // The answer is read from the cancel flag once Run has returned.
    CProgressInterface progress([&writer](CProgressInterface* pProgress) {
        writer.Run(pProgress);
        return !pProgress->IsCancelled();
    });
    return progress.RunTask();
}

CNativeSoundsDevice* FirstNativeSoundsDevice()
{
    for (int i = 0; i < NATIVE_SOUNDS_DEVICE_COUNT; ++i) {
        if (CNativeSoundsDevice* pDevice = GetNativeSoundsDevice(i))
            return pDevice;
    }
    return nullptr;
}

// The recorded file's layout by its header; nothing for samples the
// encoder cannot read.
std::optional<tagRenderedAudio> ProbeRecordedAudio(const CString& strPath)
{
    CAudioFileInfo info;
    // A file with no known header is no failure here: the default layout stands for it.
    if (!info.Open(strPath))
        return tagRenderedAudio{};
    if (info.nBitsPerSample != ENCODED_BITS)
        return std::nullopt;
    // AIFF holds its samples with the high byte first and WAVE with the low byte first, so the
    // kind of file decides the order.
    return tagRenderedAudio{{info.nDataStart, info.nDataLength, info.nChannels},
                            info.nKind != CAudioFileInfo::KIND_AIFF};
}

bool EncodeMp3(const tagRenderedAudio& rendered, const CString& strInput, const CString& strOutput)
{
    // The encoder needs the byte order from the start, and its settings must be accepted before
    // the progress task is made.
    MP3Encoder encoder(rendered.bLittleEndian);
    if (!encoder.ConfigureFromSettings())
        return false;
    CProgressInterface progress([&](CProgressInterface* pProgress) {
        const QByteArray status = QCoreApplication::translate("AudioExport", "Exporting to MP3").toUtf8();
        pProgress->SetStatusText(status.constData());
        return encoder.EncodeFile(pProgress, strInput, strOutput, rendered.layout) == MP3Encoder::Result::resultDone;
    });
    return progress.RunTask();
}

} // namespace

bool RenderWithNativeDevice(CNativeSoundsDevice* pDevice, CDocument* pDocument, const CString& strPath)
{
    if (pDevice == nullptr)
        return false;
    // Each return from here on has to call StopFileExport, and the writer belongs to the device,
    // so it is not used after that call.
    pDevice->StartFileExport(strPath);
    CAudioFileWriter* pWriter = pDevice->GetFileWriter();
    if (pWriter == nullptr || !pWriter->Prepare(pDocument)) {
        pDevice->StopFileExport();
        return false;
    }
    const bool bDone = RunWriterTask(*pWriter);
    if (!bDone)
        pWriter->Finish(pDocument);
    pDevice->StopFileExport();
    return bDone;
}

std::optional<tagRenderedAudio> ExportDocumentAudio(CDocument* pDocument, const CString& strPath)
{
    if (CNativeSoundsDevice* pDevice = FirstNativeSoundsDevice()) {
        if (!RenderWithNativeDevice(pDevice, pDocument, strPath))
            return std::nullopt;
        // Only the VST slot's file is probed for a header; the other devices' files take the
        // default layout.
        return pDevice->deviceIndex == NATIVE_SOUNDS_VST_SLOT ? ProbeRecordedAudio(strPath) : tagRenderedAudio{};
    }
    const tagSoundFontSlot& slotA = SOUNDFONT_SLOTS[0];
    CFluidSynthFileWriter writer(slotA.nSettingsProperty, slotA.nSoundfontsProperty, strPath);
    // Prepare must succeed before the task runs; the order of the condition sees to that.
    if (!writer.Prepare(pDocument) || !RunWriterTask(writer))
        return std::nullopt;
    return tagRenderedAudio{};
}

bool ExportDocumentMp3(CDocument* pDocument, const CString& strMp3Path)
{
    const CString strAudio = MakeTempFileName(TEMPORARY_AUDIO_EXTENSION);
    if (strAudio.IsEmpty())
        return false;
    const std::optional<tagRenderedAudio> rendered = ExportDocumentAudio(pDocument, strAudio);
    const bool bDone = rendered && EncodeMp3(*rendered, strAudio, strMp3Path);
    // Removed whatever the outcome, so a cancelled or failed run leaves no partial audio behind.
    QFile::remove(strAudio.ToQString());
    return bDone;
}

} // namespace tv
