#pragma once
// The built-in SoundFont synthesizer: a native sounds device that plays the
// engine's message words through FluidSynth. It owns one settings object,
// one synth and one audio driver, built at every Open from the slot's
// settings string and loaded with the SoundFonts of the slot's list; edits
// of either take effect at the next Open or Reset.

#include "MIDI/NativeSounds/FluidSynthObjects.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"

#include <string>

namespace tv {

class CFluidSynthDevice : public CNativeSoundsDevice {
public:
    struct SoundFont {
        int nId;            // FluidSynth's SoundFont id
        std::string path;   // the file it was loaded from
    };

    CFluidSynthDevice(int deviceIndex, int settingsPropertyId, int soundfontsPropertyId);
    ~CFluidSynthDevice() override;

    // Builds settings, synth and audio driver anew; true only when all
    // three exist. What was made stays on failure.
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

    const std::vector<SoundFont>& GetLoadedSoundFonts() const { return m_loadedSoundFonts; }
    _fluid_synth_t* GetSynth() const { return m_pSynth.get(); }

private:
    void LoadSoundFonts();
    // The driver of the settings; when they name none and the default
    // fails, each other driver the library offers but the file writer.
    void CreateAudioDriver(bool bDriverNamed);

    int m_settingsPropertyId;
    int m_soundfontsPropertyId;
    std::vector<SoundFont> m_loadedSoundFonts;
    FluidSettingsHolder m_pSettings;
    FluidSynthHolder m_pSynth;
    FluidAudioDriverHolder m_pAudioDriver;
    std::unique_ptr<CAudioFileWriter> m_pFileWriter;
};

// Fills the event from an engine message word (status in bits 0-7, data
// in 8-15 and 16-23; the port is ignored). False for a word that does not
// decode; the event may still have been changed.
bool DecodeEngineMessage(uint32_t dwWord, _fluid_midi_event_t* pEvent);

} // namespace tv
