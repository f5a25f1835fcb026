/*
 * Keeps each MIDI thru, recording and metronome setting as one property of the application's
 * settings and caches nothing here, so a getter asks for the stored value at each call. The public
 * functions mostly pair a property number with a helper: reads pass through a check for the
 * internal property set, writes go to the settings object directly. GetLeadInMeasures adds a rule
 * of its own and combines two settings.
 */
#include "MIDI/MetronomeSettings.h"

#include "Settings/PropertiesOwner.h"

namespace tv {

namespace {

const IPropertiesOwner* MetronomeSettingsOwner()
{
    const IPropertiesOwner* pSettings = GetSettings();
    // Both the settings object and its internal set must exist; the readers see a single null for
    // either one missing.
    return pSettings != nullptr && pSettings->GetInternalSet() != nullptr ? pSettings : nullptr;
}

bool ReadMetronomeBool(UINT nId)
{
    const IPropertiesOwner* pSettings = MetronomeSettingsOwner();
    return pSettings != nullptr && pSettings->GetBool(nId);
}

int ReadMetronomeInt(UINT nId)
{
    const IPropertiesOwner* pSettings = MetronomeSettingsOwner();
    // -1 stands for no value, so a caller must test for it before using the result as a pitch,
    // port or channel.
    return pSettings != nullptr ? pSettings->GetInt(nId) : -1;
}

void WriteMetronomeBool(UINT nId, bool bValue)
{
    // Without a settings object the value is dropped silently.
    if (IPropertiesOwner* pSettings = GetSettings())
        pSettings->SetBool(nId, bValue);
}

void WriteMetronomeInt(UINT nId, int nValue)
{
    if (IPropertiesOwner* pSettings = GetSettings())
        pSettings->SetInt(nId, nValue);
}

} // namespace

bool IsEchoOn() { return ReadMetronomeBool(PROPERTY_ECHO_ON); }
void SetEchoOn(bool bOn) { WriteMetronomeBool(PROPERTY_ECHO_ON, bOn); }
bool IsExternalTimerOn() { return ReadMetronomeBool(PROPERTY_EXTERNAL_TIMER_ON); }
void SetExternalTimerOn(bool bOn) { WriteMetronomeBool(PROPERTY_EXTERNAL_TIMER_ON, bOn); }
bool IsMetronomeOn() { return ReadMetronomeBool(PROPERTY_METRONOME_ON); }
void SetMetronomeOn(bool bOn) { WriteMetronomeBool(PROPERTY_METRONOME_ON, bOn); }
bool IsPrimaryBeatOn() { return ReadMetronomeBool(PROPERTY_PRIMARY_BEAT_ON); }
void SetPrimaryBeatOn(bool bOn) { WriteMetronomeBool(PROPERTY_PRIMARY_BEAT_ON, bOn); }
bool IsSecondaryBeatOn() { return ReadMetronomeBool(PROPERTY_SECONDARY_BEAT_ON); }
void SetSecondaryBeatOn(bool bOn) { WriteMetronomeBool(PROPERTY_SECONDARY_BEAT_ON, bOn); }
int GetPrimaryBeatPitch() { return ReadMetronomeInt(PROPERTY_PRIMARY_BEAT_PITCH); }
void SetPrimaryBeatPitch(int nKey) { WriteMetronomeInt(PROPERTY_PRIMARY_BEAT_PITCH, nKey); }
int GetSecondaryBeatPitch() { return ReadMetronomeInt(PROPERTY_SECONDARY_BEAT_PITCH); }
void SetSecondaryBeatPitch(int nKey) { WriteMetronomeInt(PROPERTY_SECONDARY_BEAT_PITCH, nKey); }
int GetPrimaryBeatVolume() { return ReadMetronomeInt(PROPERTY_PRIMARY_BEAT_VOLUME); }
void SetPrimaryBeatVolume(int nVelocity) { WriteMetronomeInt(PROPERTY_PRIMARY_BEAT_VOLUME, nVelocity); }
int GetSecondaryBeatVolume() { return ReadMetronomeInt(PROPERTY_SECONDARY_BEAT_VOLUME); }
void SetSecondaryBeatVolume(int nVelocity) { WriteMetronomeInt(PROPERTY_SECONDARY_BEAT_VOLUME, nVelocity); }
int GetMetronomePort() { return ReadMetronomeInt(PROPERTY_METRONOME_PORT); }
void SetMetronomePort(int nPort) { WriteMetronomeInt(PROPERTY_METRONOME_PORT, nPort); }
int GetMetronomeChannel() { return ReadMetronomeInt(PROPERTY_METRONOME_CHANNEL); }
void SetMetronomeChannel(int nChannel) { WriteMetronomeInt(PROPERTY_METRONOME_CHANNEL, nChannel); }
bool IsSynchroStartOn() { return ReadMetronomeBool(PROPERTY_SYNCHRO_START_ON); }
void SetSynchroStartOn(bool bOn) { WriteMetronomeBool(PROPERTY_SYNCHRO_START_ON, bOn); }
void SetLeadInMeasures(int nMeasures) { WriteMetronomeInt(PROPERTY_LEAD_IN_MEASURES, nMeasures); }

int GetLeadInMeasures(int nMode)
{
    // Synchro start wins over the stored count: with 2 measures stored, a mode other than
    // LEAD_IN_MODE_NONE gives 2, and 0 once synchro start is on. Without an internal set synchro
    // start reads as false, so the answer is then -1 rather than 0.
    if (nMode == LEAD_IN_MODE_NONE || IsSynchroStartOn())
        return 0;
    return ReadMetronomeInt(PROPERTY_LEAD_IN_MEASURES);
}

} // namespace tv
