/*
 * Renders a MIDI file by making audio blocks, with no clock involved: each block moves the synth's
 * sample count on, and the player follows it. The constructor builds settings, synth and player in
 * turn, each only when the one before exists, so a null m_pPlayer stands for a failure of any of
 * the three. A caller applies its settings, calls Start, repeats RenderBlock while IsPlaying, then
 * calls Stop and Finish in that order.
 */
#include "MIDI/NativeSounds/FluidSynthMidiRenderer.h"

#include <fluidsynth.h>

namespace tv {

CFluidSynthMidiRenderer::CFluidSynthMidiRenderer(const std::string& midiPath, const std::string& soundFontPath)
{
    RouteFluidSynthLog();
    m_pSettings.reset(new_fluid_settings());
    if (m_pSettings)
        m_pSynth.reset(new_fluid_synth(m_pSettings.get()));
    if (m_pSynth)
        m_pPlayer.reset(new_fluid_player(m_pSynth.get()));
    if (!m_pPlayer)
        return;
    fluid_synth_sfload(m_pSynth.get(), soundFontPath.c_str(), 1);
    fluid_player_add(m_pPlayer.get(), midiPath.c_str());
}

// The members go in the reverse of their declaration order.
CFluidSynthMidiRenderer::~CFluidSynthMidiRenderer() = default;

int CFluidSynthMidiRenderer::GetSettingType(const char* lpszName) const
{
    // Without settings the answer matches none of the types the setters ask for, so their first
    // test also keeps them from using a null m_pSettings.
    return m_pSettings ? fluid_settings_get_type(m_pSettings.get(), lpszName) : FLUID_NO_TYPE;
}

bool CFluidSynthMidiRenderer::SetString(const char* lpszName, const char* lpszValue)
{
    return GetSettingType(lpszName) == FLUID_STR_TYPE
        && fluid_settings_setstr(m_pSettings.get(), lpszName, lpszValue) == FLUID_OK;
}

bool CFluidSynthMidiRenderer::SetInt(const char* lpszName, int nValue)
{
    return GetSettingType(lpszName) == FLUID_INT_TYPE
        && fluid_settings_setint(m_pSettings.get(), lpszName, nValue) == FLUID_OK;
}

bool CFluidSynthMidiRenderer::SetNumber(const char* lpszName, double dValue)
{
    return GetSettingType(lpszName) == FLUID_NUM_TYPE
        && fluid_settings_setnum(m_pSettings.get(), lpszName, dValue) == FLUID_OK;
}

bool CFluidSynthMidiRenderer::Start(const std::string& outputPath, const char* lpszFileType)
{
    // Going on while the player runs would replace the file renderer in the middle of its output.
    if (!m_pPlayer || IsPlaying())
        return false;
    // The file renderer reads its file name and type when it is made, so these have to be set
    // before it.
    SetString("audio.driver", "file");
    SetString("audio.file.name", outputPath.c_str());
    SetString("audio.file.type", lpszFileType);
    SetString("player.timing-source", "sample");
    SetInt("synth.lock-memory", 0);
    m_pFileRenderer.reset(new_fluid_file_renderer(m_pSynth.get()));
    return m_pFileRenderer && fluid_player_play(m_pPlayer.get()) != FLUID_FAILED;
}

int CFluidSynthMidiRenderer::GetPeriodSize() const
{
    int nFrames = 0;
    if (!m_pSettings || fluid_settings_getint(m_pSettings.get(), "audio.period-size", &nFrames) != FLUID_OK)
        return 0;
    return nFrames;
}

std::pair<int, int> CFluidSynthMidiRenderer::GetPosition() const
{
    if (!m_pPlayer)
        return {0, 0};
    // Both are ticks, not time: 480 of 1920 is a quarter of the ticks, but not of the duration if
    // the tempo changes.
    return {fluid_player_get_current_tick(m_pPlayer.get()), fluid_player_get_total_ticks(m_pPlayer.get())};
}

bool CFluidSynthMidiRenderer::IsPlaying() const
{
    return m_pPlayer && fluid_player_get_status(m_pPlayer.get()) == FLUID_PLAYER_PLAYING;
}

bool CFluidSynthMidiRenderer::RenderBlock()
{
    // Also false before Start and after Finish, when there is no file renderer, so a caller's loop
    // ends there too.
    return m_pFileRenderer && fluid_file_renderer_process_block(m_pFileRenderer.get()) == FLUID_OK;
}

void CFluidSynthMidiRenderer::Stop()
{
    if (m_pPlayer)
        fluid_player_stop(m_pPlayer.get());
}

void CFluidSynthMidiRenderer::Finish()
{
    if (m_pPlayer)
        fluid_player_join(m_pPlayer.get());
    m_pAudioDriver.reset();
    // Releasing the renderer closes the output file, so the audio is complete for a reader only
    // after this.
    m_pFileRenderer.reset();
}

} // namespace tv
