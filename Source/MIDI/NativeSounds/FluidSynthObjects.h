#pragma once
// Owners of FluidSynth's objects, each released with the library's own
// delete function, and what the device and the file writer share of
// FluidSynth: the stored settings applied by type, and FluidSynth's log
// routed into the program's.

#include <memory>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_audio_driver_t;
struct _fluid_player_t;
struct _fluid_file_renderer_t;
struct _fluid_midi_event_t;

namespace tv {

class CFluidSynthSettingsManager;

struct CFluidSynthDeleter {
    void operator()(_fluid_hashtable_t* pSettings) const;
    void operator()(_fluid_synth_t* pSynth) const;
    void operator()(_fluid_audio_driver_t* pDriver) const;
    void operator()(_fluid_player_t* pPlayer) const;
    void operator()(_fluid_file_renderer_t* pRenderer) const;
    void operator()(_fluid_midi_event_t* pEvent) const;
};

using FluidSettingsHolder = std::unique_ptr<_fluid_hashtable_t, CFluidSynthDeleter>;
using FluidSynthHolder = std::unique_ptr<_fluid_synth_t, CFluidSynthDeleter>;
using FluidAudioDriverHolder = std::unique_ptr<_fluid_audio_driver_t, CFluidSynthDeleter>;
using FluidPlayerHolder = std::unique_ptr<_fluid_player_t, CFluidSynthDeleter>;
using FluidFileRendererHolder = std::unique_ptr<_fluid_file_renderer_t, CFluidSynthDeleter>;
using FluidMidiEventHolder = std::unique_ptr<_fluid_midi_event_t, CFluidSynthDeleter>;

// Every stored pair, in name order, by the type FluidSynth gives the name:
// a number read as a double, an integer as an int, a string as its text;
// names of any other type, unknown ones too, are passed over. Numbers are
// read in the C locale, as they are written.
void ApplyStoredSettings(_fluid_hashtable_t* pSettings, const CFluidSynthSettingsManager& stored);

// FluidSynth's messages from panic to information go to the program's log;
// its debug messages are dropped. Once per process; any thread.
void RouteFluidSynthLog();

} // namespace tv
