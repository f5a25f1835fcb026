#include "MIDI/NativeSounds/AudioExport.h"

#include "MIDI/NativeSounds/FluidSynthFileWriter.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/NativeSounds/SoundFontSlots.h"

#include "Mac/MacMFC/ProgressInterface.h"

namespace tv {

namespace {

// True when the task ran to its end.
bool RunWriterTask(CAudioFileWriter& writer)
{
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

} // namespace

bool ExportDocumentAudio(CDocument* pDocument, const CString& strPath)
{
    if (CNativeSoundsDevice* pDevice = FirstNativeSoundsDevice()) {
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
    const tagSoundFontSlot& slotA = SOUNDFONT_SLOTS[0];
    CFluidSynthFileWriter writer(slotA.nSettingsProperty, slotA.nSoundfontsProperty, strPath);
    return writer.Prepare(pDocument) && RunWriterTask(writer);
}

} // namespace tv
