#pragma once
// The built-in SoundFont synthesizer: a native sounds device that plays the
// engine's message words through FluidSynth. It owns one settings object,
// one synth and one audio driver, built at every Open from the slot's
// settings string; edits of the settings or of the slot's SoundFont list
// take effect at the next Open or Reset.
//
// The SoundFonts of the list load on the SoundFont loader's thread
// (SoundFontLoader.h), so that Open returns at once. Until they are in, the
// messages that set a channel up wait for them and notes are dropped; the
// device's Close lets go of a synth that is still loading, which goes when
// its load returns.

#include "MIDI/NativeSounds/FluidSynthObjects.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"

#include <memory>
#include <string>

namespace tv {

// A SoundFont a synth has loaded.
struct tagLoadedSoundFont {
    int nId;            // FluidSynth's SoundFont id
    std::string path;   // the file it was loaded from
};

class CLoadingFluidSynth;

class CFluidSynthDevice : public CNativeSoundsDevice {
public:
    using SoundFont = tagLoadedSoundFont;

    CFluidSynthDevice(int deviceIndex, int settingsPropertyId, int soundfontsPropertyId);
    ~CFluidSynthDevice() override;

    // Builds settings, synth and audio driver anew, then has the loader load
    // the list's SoundFonts into the synth; true only when all three exist.
    // What was made stays on failure, and nothing is loaded into it.
    bool Open() override;
    // Releases driver, synth and settings; always true.
    bool Close() override;
    // Open again; a device playing into a file only resets its synth.
    bool Reset() override;
    // No volume.
    Volume GetVolume() override;
    bool SetVolume(uint32_t dwVolume) override;
    // The word goes to the synth as it is: no expression, no scaling.
    bool ShortMsg(uint32_t dwWord) override;
    void StartFileExport(const CString& strPath) override;
    void StopFileExport() override;
    CAudioFileWriter* GetFileWriter() override;
    // Decodes the word and hands the event to the synth; false without a
    // synth or when the synth refuses it.
    bool SendToEngine(uint32_t dwWord) override;

    // What the synth has loaded so far, in list order; empty after Close.
    std::vector<SoundFont> GetLoadedSoundFonts() const;
    // Between an Open that succeeded and the end of its list's load.
    bool IsLoadingSoundFonts() const;
    _fluid_synth_t* GetSynth() const;

private:
    // The driver of the settings; when they name none and the default
    // fails, each other driver the library offers but the file writer.
    void CreateAudioDriver(bool bDriverNamed);

    int m_settingsPropertyId;
    int m_soundfontsPropertyId;
    // Shared with the loader while the SoundFonts load.
    std::shared_ptr<CLoadingFluidSynth> m_pSynth;
    FluidAudioDriverHolder m_pAudioDriver;
    std::unique_ptr<CAudioFileWriter> m_pFileWriter;
};

// Fills the event from an engine message word (status in bits 0-7, data
// in 8-15 and 16-23; the port is ignored). False for a word that does not
// decode; the event may still have been changed.
bool DecodeEngineMessage(uint32_t dwWord, _fluid_midi_event_t* pEvent);

// The audio drivers that the last open of the slot's SoundFont synthesizer
// tried in vain, joined by ", "; empty when it found an output, and for a
// slot that never made a driver. Any thread.
std::string GetMissingAudioOutput(int nDeviceIndex);

} // namespace tv
