#pragma once
// Plays a Standard MIDI File through FluidSynth into an audio file, block
// by block and as fast as the blocks are made: settings, a synth with one
// SoundFont and a MIDI player, and the file renderer that Start makes.

#include "MIDI/NativeSounds/FluidSynthObjects.h"

#include <string>
#include <utility>

namespace tv {

class CFluidSynthMidiRenderer {
public:
    // Loads the SoundFont (presets reset) and queues the MIDI file; a file
    // that fails to load or queue leaves the player with nothing to play.
    CFluidSynthMidiRenderer(const std::string& midiPath, const std::string& soundFontPath);
    // The file renderer, the audio driver, the player, the synth, then the
    // settings.
    ~CFluidSynthMidiRenderer();
    CFluidSynthMidiRenderer(const CFluidSynthMidiRenderer&) = delete;
    CFluidSynthMidiRenderer& operator=(const CFluidSynthMidiRenderer&) = delete;

    // FluidSynth's type of a setting: 0 number, 1 int, 2 string.
    int GetSettingType(const char* lpszName) const;
    // Each sets only a setting of its own type; true on success.
    bool SetString(const char* lpszName, const char* lpszValue);
    bool SetInt(const char* lpszName, int nValue);
    bool SetNumber(const char* lpszName, double dValue);
    _fluid_hashtable_t* GetSettings() const { return m_pSettings.get(); }

    // Makes the file renderer for the path and starts the player, with the
    // timing taken from the samples made. False when the player already
    // plays (nothing changes then) or the start fails.
    bool Start(const std::string& outputPath, const char* lpszFileType);
    // "audio.period-size": the frames of one block; 0 when unreadable.
    int GetPeriodSize() const;
    // The player's current tick and its total.
    std::pair<int, int> GetPosition() const;
    bool IsPlaying() const;
    bool RenderBlock();
    void Stop();
    // Waits for the player, then releases the audio driver and the file
    // renderer.
    void Finish();

private:
    FluidSettingsHolder m_pSettings;
    FluidSynthHolder m_pSynth;
    FluidPlayerHolder m_pPlayer;
    FluidAudioDriverHolder m_pAudioDriver;   // nothing fills it
    FluidFileRendererHolder m_pFileRenderer;
};

} // namespace tv
