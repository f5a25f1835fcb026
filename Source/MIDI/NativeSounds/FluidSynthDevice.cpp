#include "MIDI/NativeSounds/FluidSynthDevice.h"

#include "MIDI/NativeSounds/FluidSynthFileWriter.h"
#include "MIDI/NativeSounds/FluidSynthSettingsManager.h"
#include "MIDI/NativeSounds/FluidSynthSoundfontsManager.h"

#include "Mac/MacMFC/Logging/Logging.h"

#include <fluidsynth.h>

#include <algorithm>

namespace tv {

namespace {

// The length of a message by its status byte; 0 for none.
int EngineMessageLength(uint32_t dwStatus)
{
    if (dwStatus < 0x80)
        return 0;
    if (dwStatus < 0xC0 || (dwStatus >= 0xE0 && dwStatus < 0xF0) || dwStatus == 0xF2)
        return 3;
    if (dwStatus < 0xE0 || dwStatus == 0xF1 || dwStatus == 0xF3)
        return 2;
    return dwStatus >= 0xF6 ? 1 : 0;
}

struct AudioDriverNames {
    std::vector<std::string> names;
};

void CollectAudioDriverName(void* pData, const char*, const char* lpszOption)
{
    static_cast<AudioDriverNames*>(pData)->names.emplace_back(lpszOption);
}

} // namespace

bool DecodeEngineMessage(uint32_t dwWord, _fluid_midi_event_t* pEvent)
{
    const uint32_t dwStatus = dwWord & 0xFF;
    if (EngineMessageLength(dwStatus) == 0)
        return false;
    const int nData1 = static_cast<int>((dwWord >> 8) & 0xFF);
    const int nData2 = static_cast<int>((dwWord >> 16) & 0xFF);
    fluid_midi_event_set_type(pEvent, static_cast<int>(dwStatus & 0xF0));
    fluid_midi_event_set_channel(pEvent, static_cast<int>(dwStatus & 0x0F));
    switch (dwStatus & 0xF0) {
    case 0x80:
    case 0x90:
        fluid_midi_event_set_key(pEvent, nData1);
        fluid_midi_event_set_velocity(pEvent, nData2);
        return true;
    case 0xA0:
        fluid_midi_event_set_key(pEvent, nData1);
        fluid_midi_event_set_value(pEvent, nData2);
        return true;
    case 0xB0:
        fluid_midi_event_set_control(pEvent, nData1);
        fluid_midi_event_set_value(pEvent, nData2);
        return true;
    case 0xC0:
    case 0xD0:
        fluid_midi_event_set_program(pEvent, nData1);
        return true;
    case 0xE0:
        fluid_midi_event_set_pitch(pEvent, nData1 + 128 * nData2);
        return true;
    default:
        break;
    }
    // System messages: real-time ones are typed by their whole status.
    if (dwStatus < 0xF8)
        return false;
    fluid_midi_event_set_type(pEvent, static_cast<int>(dwStatus));
    if (dwStatus == 0xFD) {
        fluid_midi_event_set_type(pEvent, 0);
        return false;
    }
    return true;
}

CFluidSynthDevice::CFluidSynthDevice(int deviceIndex, int settingsPropertyId, int soundfontsPropertyId)
    : CNativeSoundsDevice(deviceIndex)
    , m_settingsPropertyId(settingsPropertyId)
    , m_soundfontsPropertyId(soundfontsPropertyId)
{
    RouteFluidSynthLog();
}

CFluidSynthDevice::~CFluidSynthDevice()
{
    m_pFileWriter.reset();
    Close();
}

bool CFluidSynthDevice::Open()
{
    Close();
    m_pSettings.reset(new_fluid_settings());
    CFluidSynthSettingsManager stored(m_settingsPropertyId);
    stored.Load();
    ApplyStoredSettings(m_pSettings.get(), stored);
    if (m_pSettings)
        m_pSynth.reset(new_fluid_synth(m_pSettings.get()));
    LoadSoundFonts();
    if (m_pSynth)
        CreateAudioDriver(stored.Contains("audio.driver"));
    return m_pSettings && m_pSynth && m_pAudioDriver;
}

void CFluidSynthDevice::LoadSoundFonts()
{
    CFluidSynthSoundfontsManager list(m_soundfontsPropertyId);
    list.Load();
    for (int i = 0; i < list.GetCount(); ++i) {
        const std::string path = list.GetPath(i);
        if (!m_pSynth)
            continue;
        const int nId = fluid_synth_sfload(m_pSynth.get(), path.c_str(), 1);
        if (nId == FLUID_FAILED)
            continue;
        const bool bKnown = std::any_of(m_loadedSoundFonts.begin(), m_loadedSoundFonts.end(),
                                        [nId](const SoundFont& soundFont) { return soundFont.nId == nId; });
        if (!bKnown)
            m_loadedSoundFonts.push_back({nId, path});
    }
}

void CFluidSynthDevice::CreateAudioDriver(bool bDriverNamed)
{
    m_pAudioDriver.reset(new_fluid_audio_driver(m_pSettings.get(), m_pSynth.get()));
    if (m_pAudioDriver || bDriverNamed)
        return;
    // A machine without the default's sound server may still have another.
    char* lpszDefault = nullptr;
    fluid_settings_dupstr(m_pSettings.get(), "audio.driver", &lpszDefault);
    const std::string defaultDriver = lpszDefault != nullptr ? lpszDefault : "";
    fluid_free(lpszDefault);
    AudioDriverNames drivers;
    fluid_settings_foreach_option(m_pSettings.get(), "audio.driver", &drivers, CollectAudioDriverName);
    std::string tried = defaultDriver;
    for (const std::string& name : drivers.names) {
        if (name == defaultDriver || name == "file")
            continue;
        tried += ", " + name;
        fluid_settings_setstr(m_pSettings.get(), "audio.driver", name.c_str());
        m_pAudioDriver.reset(new_fluid_audio_driver(m_pSettings.get(), m_pSynth.get()));
        if (m_pAudioDriver) {
            LOG(INFO) << GetNativeSoundsLogName(deviceIndex) << " plays through the audio driver \"" << name
                      << "\" after \"" << defaultDriver << "\" failed";
            return;
        }
    }
    fluid_settings_setstr(m_pSettings.get(), "audio.driver", defaultDriver.c_str());
    LOG(WARNING) << GetNativeSoundsLogName(deviceIndex) << " found no audio output (tried " << tried
                 << "); its settings can name the file driver: audio.driver:file;audio.file.name:<path>";
}

bool CFluidSynthDevice::Close()
{
    m_pAudioDriver.reset();
    m_pSynth.reset();
    m_pSettings.reset();
    return true;
}

bool CFluidSynthDevice::Reset()
{
    // The engine resets a slot before closing it: a new file driver would
    // truncate the file the device has just played into, so a device that
    // plays into a file is reset in place.
    if (m_pSettings && m_pSynth && m_pAudioDriver
        && fluid_settings_str_equal(m_pSettings.get(), "audio.driver", "file") != 0)
        return fluid_synth_system_reset(m_pSynth.get()) == FLUID_OK;
    return Open();
}

CNativeSoundsDevice::Volume CFluidSynthDevice::GetVolume()
{
    return {false, 0xFFFFFFFF};
}

bool CFluidSynthDevice::SetVolume(uint32_t)
{
    return false;
}

bool CFluidSynthDevice::ShortMsg(uint32_t dwWord)
{
    return SendToEngine(dwWord);
}

void CFluidSynthDevice::StartFileExport(const CString& strPath)
{
    m_pFileWriter = std::make_unique<CFluidSynthFileWriter>(m_settingsPropertyId, m_soundfontsPropertyId, strPath);
}

void CFluidSynthDevice::StopFileExport()
{
    m_pFileWriter.reset();
}

CAudioFileWriter* CFluidSynthDevice::GetFileWriter()
{
    return m_pFileWriter.get();
}

bool CFluidSynthDevice::SendToEngine(uint32_t dwWord)
{
    const FluidMidiEventHolder pEvent(new_fluid_midi_event());
    if (!pEvent)
        return false;
    // An undecodable word still reaches the synth, which decides.
    DecodeEngineMessage(dwWord, pEvent.get());
    return m_pSynth && fluid_synth_handle_midi_event(m_pSynth.get(), pEvent.get()) != FLUID_FAILED;
}

} // namespace tv
