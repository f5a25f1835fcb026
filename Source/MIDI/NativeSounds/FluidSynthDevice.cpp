#include "MIDI/NativeSounds/FluidSynthDevice.h"

#include "MIDI/NativeSounds/FluidSynthFileWriter.h"
#include "MIDI/NativeSounds/FluidSynthSettingsManager.h"
#include "MIDI/NativeSounds/FluidSynthSoundfontsManager.h"
#include "MIDI/NativeSounds/SoundFontLoader.h"

#include "Mac/MacMFC/Logging/Logging.h"

#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

namespace tv {

namespace {

// The channel messages a loading synth keeps for its SoundFonts at most.
constexpr size_t MAX_WAITING_MESSAGES = 1 << 16;

std::mutex g_missingAudioOutputMutex;
std::array<std::string, NATIVE_SOUNDS_DEVICE_COUNT> g_missingAudioOutputs;

void SetMissingAudioOutput(int nDeviceIndex, const std::string& tried)
{
    std::lock_guard lock(g_missingAudioOutputMutex);
    if (nDeviceIndex >= 0 && nDeviceIndex < NATIVE_SOUNDS_DEVICE_COUNT)
        g_missingAudioOutputs[static_cast<size_t>(nDeviceIndex)] = tried;
}

// Note-off, note-on and key pressure: what sounds, or stops sounding.
bool IsNoteMessage(uint32_t dwWord)
{
    const uint32_t dwKind = dwWord & 0xF0;
    return dwKind == 0x80 || dwKind == 0x90 || dwKind == 0xA0;
}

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

// A device's synth with its settings, shared by the device and the
// loader's thread while the loader fills it: a device closed during the
// load lets go at once, and the synth goes when the load returns. FluidSynth
// holds a synth's own lock for the whole of a load, so nothing is sent to
// the synth before its list has loaded.
class CLoadingFluidSynth : public ISoundFontTarget {
public:
    explicit CLoadingFluidSynth(FluidSettingsHolder pSettings)
        : m_pSettings(std::move(pSettings)), m_pSynth(new_fluid_synth(m_pSettings.get()))
    {
        // A new synth hands its settings to its mixer at its first call; an
        // audio driver that renders before any call meets a mixer half set
        // up and clicks at full scale. Nothing sounds yet: this call only
        // settles it.
        if (m_pSynth)
            fluid_synth_all_sounds_off(m_pSynth.get(), -1);
    }

    _fluid_hashtable_t* GetSettings() const { return m_pSettings.get(); }
    _fluid_synth_t* GetSynth() const { return m_pSynth.get(); }
    bool IsLoaded() const { return m_bLoaded; }
    void Abandon() { m_bAbandoned = true; }

    std::vector<tagLoadedSoundFont> GetLoaded() const
    {
        std::lock_guard lock(m_mutex);
        return m_loaded;
    }

    // Before the SoundFonts are in, a note would sound late or not at all:
    // it is dropped (false); what sets a channel up is kept for then.
    bool Send(uint32_t dwWord)
    {
        if (!m_bLoaded) {
            std::lock_guard lock(m_mutex);
            if (!m_bLoaded) {
                if (IsNoteMessage(dwWord) || m_waiting.size() >= MAX_WAITING_MESSAGES)
                    return false;
                m_waiting.push_back(dwWord);
                return true;
            }
        }
        return Deliver(dwWord);
    }

    // Back to the synth's start: nothing kept for the load is sent after it.
    bool ResetChannels()
    {
        std::lock_guard lock(m_mutex);
        if (!m_bLoaded) {
            m_waiting.clear();
            return true;
        }
        return fluid_synth_system_reset(m_pSynth.get()) == FLUID_OK;
    }

    void LoadSoundFont(const std::string& path) override
    {
        if (!m_pSynth)
            return;
        const int nId = fluid_synth_sfload(m_pSynth.get(), path.c_str(), 1);
        if (nId == FLUID_FAILED)
            return;
        std::lock_guard lock(m_mutex);
        const bool bKnown = std::any_of(m_loaded.begin(), m_loaded.end(),
                                        [nId](const tagLoadedSoundFont& soundFont) { return soundFont.nId == nId; });
        if (!bKnown)
            m_loaded.push_back({nId, path});
    }

    // The kept messages go first, in the order they came.
    void FinishLoading() override
    {
        std::lock_guard lock(m_mutex);
        for (uint32_t dwWord : m_waiting)
            Deliver(dwWord);
        m_waiting.clear();
        m_bLoaded = true;
    }

    bool IsAbandoned() const override { return m_bAbandoned; }

private:
    bool Deliver(uint32_t dwWord)
    {
        const FluidMidiEventHolder pEvent(new_fluid_midi_event());
        if (!pEvent || !m_pSynth)
            return false;
        // An undecodable word still reaches the synth, which decides.
        DecodeEngineMessage(dwWord, pEvent.get());
        return fluid_synth_handle_midi_event(m_pSynth.get(), pEvent.get()) != FLUID_FAILED;
    }

    // Declared first: the synth goes before its settings.
    FluidSettingsHolder m_pSettings;
    FluidSynthHolder m_pSynth;
    mutable std::mutex m_mutex;
    std::vector<tagLoadedSoundFont> m_loaded;
    std::vector<uint32_t> m_waiting;
    std::atomic<bool> m_bLoaded{false};
    std::atomic<bool> m_bAbandoned{false};
};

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
    FluidSettingsHolder pSettings(new_fluid_settings());
    CFluidSynthSettingsManager stored(m_settingsPropertyId);
    stored.Load();
    ApplyStoredSettings(pSettings.get(), stored);
    if (pSettings)
        m_pSynth = std::make_shared<CLoadingFluidSynth>(std::move(pSettings));
    if (GetSynth() != nullptr)
        CreateAudioDriver(stored.Contains("audio.driver"));
    if (!m_pAudioDriver)
        return false;
    CFluidSynthSoundfontsManager list(m_soundfontsPropertyId);
    list.Load();
    std::vector<std::string> paths;
    for (int i = 0; i < list.GetCount(); ++i)
        paths.push_back(list.GetPath(i));
    if (paths.empty())
        m_pSynth->FinishLoading();
    else
        CSoundFontLoader::Instance().Load(m_pSynth, std::move(paths));
    return true;
}

void CFluidSynthDevice::CreateAudioDriver(bool bDriverNamed)
{
    _fluid_hashtable_t* pSettings = m_pSynth->GetSettings();
    m_pAudioDriver.reset(new_fluid_audio_driver(pSettings, GetSynth()));
    char* lpszDefault = nullptr;
    fluid_settings_dupstr(pSettings, "audio.driver", &lpszDefault);
    const std::string defaultDriver = lpszDefault != nullptr ? lpszDefault : "";
    fluid_free(lpszDefault);
    std::string tried = defaultDriver;
    if (m_pAudioDriver) {
        SetMissingAudioOutput(deviceIndex, "");
        return;
    }
    // A machine without the default's sound server may still have another.
    AudioDriverNames drivers;
    if (!bDriverNamed)
        fluid_settings_foreach_option(pSettings, "audio.driver", &drivers, CollectAudioDriverName);
    for (const std::string& name : drivers.names) {
        if (name == defaultDriver || name == "file")
            continue;
        tried += ", " + name;
        fluid_settings_setstr(pSettings, "audio.driver", name.c_str());
        m_pAudioDriver.reset(new_fluid_audio_driver(pSettings, GetSynth()));
        if (m_pAudioDriver) {
            LOG(INFO) << GetNativeSoundsLogName(deviceIndex) << " plays through the audio driver \"" << name
                      << "\" after \"" << defaultDriver << "\" failed";
            SetMissingAudioOutput(deviceIndex, "");
            return;
        }
    }
    fluid_settings_setstr(pSettings, "audio.driver", defaultDriver.c_str());
    SetMissingAudioOutput(deviceIndex, tried);
    LOG(WARNING) << GetNativeSoundsLogName(deviceIndex) << " found no audio output (tried " << tried
                 << "); its settings can name the file driver: audio.driver:file;audio.file.name:<path>";
}

bool CFluidSynthDevice::Close()
{
    m_pAudioDriver.reset();
    if (m_pSynth)
        m_pSynth->Abandon();
    m_pSynth.reset();
    return true;
}

bool CFluidSynthDevice::Reset()
{
    // The engine resets a slot before closing it: a new file driver would
    // truncate the file the device has just played into, so a device that
    // plays into a file is reset in place.
    if (m_pSynth && m_pAudioDriver && fluid_settings_str_equal(m_pSynth->GetSettings(), "audio.driver", "file") != 0)
        return m_pSynth->ResetChannels();
    return Open();
}

std::vector<CFluidSynthDevice::SoundFont> CFluidSynthDevice::GetLoadedSoundFonts() const
{
    return m_pSynth ? m_pSynth->GetLoaded() : std::vector<SoundFont>();
}

bool CFluidSynthDevice::IsLoadingSoundFonts() const
{
    return m_pSynth && m_pAudioDriver && !m_pSynth->IsLoaded();
}

_fluid_synth_t* CFluidSynthDevice::GetSynth() const
{
    return m_pSynth ? m_pSynth->GetSynth() : nullptr;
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
    return m_pSynth && m_pSynth->Send(dwWord);
}

std::string GetMissingAudioOutput(int nDeviceIndex)
{
    std::lock_guard lock(g_missingAudioOutputMutex);
    if (nDeviceIndex < 0 || nDeviceIndex >= NATIVE_SOUNDS_DEVICE_COUNT)
        return std::string();
    return g_missingAudioOutputs[static_cast<size_t>(nDeviceIndex)];
}

} // namespace tv
