#pragma once
// The stored MIDI thru, recording and metronome settings of the application
// (its internal property set). A getter answers false or -1 when there is
// no such set; a setter saves the value at once.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

constexpr UINT PROPERTY_ECHO_ON = 1429;
constexpr UINT PROPERTY_EXTERNAL_TIMER_ON = 1430;
constexpr UINT PROPERTY_METRONOME_ON = 1431;
constexpr UINT PROPERTY_PRIMARY_BEAT_ON = 1432;
constexpr UINT PROPERTY_SECONDARY_BEAT_ON = 1433;
constexpr UINT PROPERTY_PRIMARY_BEAT_PITCH = 1434;
constexpr UINT PROPERTY_SECONDARY_BEAT_PITCH = 1435;
constexpr UINT PROPERTY_PRIMARY_BEAT_VOLUME = 1436;
constexpr UINT PROPERTY_SECONDARY_BEAT_VOLUME = 1437;
constexpr UINT PROPERTY_METRONOME_PORT = 1438;
constexpr UINT PROPERTY_METRONOME_CHANNEL = 1439;
constexpr UINT PROPERTY_SYNCHRO_START_ON = 1440;
constexpr UINT PROPERTY_LEAD_IN_MEASURES = 1441;

// The lead-in mode that never counts in.
constexpr int LEAD_IN_MODE_NONE = 2;

// MIDI thru ("Echo recorded events to output devices").
bool IsEchoOn();
void SetEchoOn(bool bOn);
// Recording timed by external clock messages.
bool IsExternalTimerOn();
void SetExternalTimerOn(bool bOn);
bool IsMetronomeOn();
void SetMetronomeOn(bool bOn);
bool IsPrimaryBeatOn();
void SetPrimaryBeatOn(bool bOn);
bool IsSecondaryBeatOn();
void SetSecondaryBeatOn(bool bOn);
int GetPrimaryBeatPitch();
void SetPrimaryBeatPitch(int nKey);
int GetSecondaryBeatPitch();
void SetSecondaryBeatPitch(int nKey);
int GetPrimaryBeatVolume();
void SetPrimaryBeatVolume(int nVelocity);
int GetSecondaryBeatVolume();
void SetSecondaryBeatVolume(int nVelocity);
// The index of the metronome's port in the port table.
int GetMetronomePort();
void SetMetronomePort(int nPort);
// 0-based: 9 is channel 10.
int GetMetronomeChannel();
void SetMetronomeChannel(int nChannel);
// Recording starts with the first external message.
bool IsSynchroStartOn();
void SetSynchroStartOn(bool bOn);
// The measures counted in before recording: 0 for LEAD_IN_MODE_NONE or
// with synchro start on, else the stored count.
int GetLeadInMeasures(int nMode);
void SetLeadInMeasures(int nMeasures);

} // namespace tv
