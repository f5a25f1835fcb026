/*
 * Gives FluidSynth's objects their release, and carries stored settings and log messages between
 * the library and the program. One deleter serves all the holders, since the pointer type picks
 * the overload and with it the matching delete call. Stored settings are plain text, and the type
 * FluidSynth reports for each name decides how that text is read and which setter gets it.
 */
#include "MIDI/NativeSounds/FluidSynthObjects.h"

#include "MIDI/NativeSounds/FluidSynthSettingsManager.h"

#include "Mac/MacMFC/Logging/Logging.h"

#include <fluidsynth.h>

#include <charconv>
#include <mutex>

namespace tv {

namespace {

// atof and atoi of the C locale: the longest number at the start, else 0.
double ReadSettingNumber(const std::string& text)
{
    // from_chars ignores the locale, so the decimal sign is a point everywhere. It leaves dValue
    // alone when it reads no number: "0.5x" gives 0.5, "abc" stays 0.
    double dValue = 0;
    std::from_chars(text.data(), text.data() + text.size(), dValue);
    return dValue;
}

int ReadSettingInt(const std::string& text)
{
    int nValue = 0;
    // Stops at the first character that is no digit, so "44100.5" gives 44100; a number too large
    // for an int leaves 0.
    std::from_chars(text.data(), text.data() + text.size(), nValue);
    return nValue;
}

void LogFluidSynthMessage(int nLevel, const char* lpszMessage, void*)
{
    switch (nLevel) {
    case FLUID_PANIC:
    case FLUID_ERR:
        LOG(ERROR) << "FluidSynth: " << lpszMessage;
        break;
    case FLUID_WARN:
        LOG(WARNING) << "FluidSynth: " << lpszMessage;
        break;
    default:
        LOG(INFO) << "FluidSynth: " << lpszMessage;
        break;
    }
}

} // namespace

void CFluidSynthDeleter::operator()(_fluid_hashtable_t* pSettings) const
{
    delete_fluid_settings(pSettings);
}

void CFluidSynthDeleter::operator()(_fluid_synth_t* pSynth) const
{
    delete_fluid_synth(pSynth);
}

void CFluidSynthDeleter::operator()(_fluid_audio_driver_t* pDriver) const
{
    delete_fluid_audio_driver(pDriver);
}

void CFluidSynthDeleter::operator()(_fluid_player_t* pPlayer) const
{
    delete_fluid_player(pPlayer);
}

void CFluidSynthDeleter::operator()(_fluid_file_renderer_t* pRenderer) const
{
    delete_fluid_file_renderer(pRenderer);
}

void CFluidSynthDeleter::operator()(_fluid_midi_event_t* pEvent) const
{
    delete_fluid_midi_event(pEvent);
}

void ApplyStoredSettings(_fluid_hashtable_t* pSettings, const CFluidSynthSettingsManager& stored)
{
    if (pSettings == nullptr)
        return;
    for (const auto& [name, value] : stored.GetValues()) {
        // The text alone does not tell its type: "1" for synth.gain has to go through setnum,
        // because FluidSynth's setters refuse a name of another type.
        switch (fluid_settings_get_type(pSettings, name.c_str())) {
        case FLUID_NUM_TYPE:
            // The setters' results are not looked at: a value FluidSynth refuses, such as one out
            // of range, leaves that setting as it was, and the loop goes on.
            fluid_settings_setnum(pSettings, name.c_str(), ReadSettingNumber(value));
            break;
        case FLUID_INT_TYPE:
            fluid_settings_setint(pSettings, name.c_str(), ReadSettingInt(value));
            break;
        case FLUID_STR_TYPE:
            fluid_settings_setstr(pSettings, name.c_str(), value.c_str());
            break;
        default:
            break;
        }
    }
}

void RouteFluidSynthLog()
{
    static std::once_flag routed;
    // The log functions belong to the whole process, while each device and renderer calls this
    // when constructed. A second thread arriving during the first call waits until the routing is
    // in place.
    std::call_once(routed, [] {
        for (int nLevel : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO})
            fluid_set_log_function(nLevel, LogFluidSynthMessage, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

} // namespace tv
