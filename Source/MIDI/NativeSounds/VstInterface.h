#pragma once
// The binary interface between a VST 2 host and its plug-ins, as far as the
// host uses it: the plug-in record, the event blocks, the time record and
// the editor rectangle, with the opcodes the host sends and answers. The
// layouts are those of the published interface on 64-bit Linux; the
// asserts pin the offsets the host reads, and the cross-check test plays
// an outside plug-in through them.

#include <cstddef>
#include <cstdint>

namespace tv {

struct AEffect;

using VstHostCallback = intptr_t (*)(AEffect* pEffect, int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr,
                                     float fOpt);
using VstDispatcherProc = intptr_t (*)(AEffect* pEffect, int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr,
                                       float fOpt);
using VstProcessProc = void (*)(AEffect* pEffect, float** ppInputs, float** ppOutputs, int32_t nFrames);
using VstProcessDoubleProc = void (*)(AEffect* pEffect, double** ppInputs, double** ppOutputs, int32_t nFrames);
using VstSetParameterProc = void (*)(AEffect* pEffect, int32_t nIndex, float fValue);
using VstGetParameterProc = float (*)(AEffect* pEffect, int32_t nIndex);
// The library's entry point.
using VstPluginEntry = AEffect* (*)(VstHostCallback pHost);

// "VstP" read as a big-endian 32-bit number.
constexpr int32_t VST_MAGIC = 0x56737450;
constexpr int32_t VST_FLAG_HAS_EDITOR = 1 << 0;
constexpr int32_t VST_FLAG_CAN_REPLACE = 1 << 4;

struct AEffect {
    int32_t nMagic;
    VstDispatcherProc pDispatcher;
    VstProcessProc pProcess;
    VstSetParameterProc pSetParameter;
    VstGetParameterProc pGetParameter;
    int32_t nPrograms;
    int32_t nParams;
    int32_t nInputs;
    int32_t nOutputs;
    int32_t nFlags;
    intptr_t reserved1;
    intptr_t reserved2;
    int32_t nInitialDelay;
    int32_t nRealQualities;
    int32_t nOffQualities;
    float fIoRatio;
    void* pObject;
    void* pUser;
    int32_t nUniqueId;
    int32_t nVersion;
    VstProcessProc pProcessReplacing;
    VstProcessDoubleProc pProcessDoubleReplacing;
    char future[56];
};
static_assert(offsetof(AEffect, pDispatcher) == 8);
static_assert(offsetof(AEffect, pProcess) == 16);
static_assert(offsetof(AEffect, nInputs) == 48);
static_assert(offsetof(AEffect, nOutputs) == 52);
static_assert(offsetof(AEffect, nFlags) == 56);
static_assert(offsetof(AEffect, pProcessReplacing) == 120);
static_assert(sizeof(AEffect) == 192);

constexpr int32_t VST_EVENT_MIDI = 1;
constexpr int32_t VST_MIDI_EVENT_REALTIME = 1;

// The common head of every event; MIDI events are the only kind sent.
struct VstEvent {
    int32_t nType;
    int32_t nByteSize;
    int32_t nDeltaFrames;
    int32_t nFlags;
    char data[16];
};
static_assert(sizeof(VstEvent) == 32);

struct VstMidiEvent {
    int32_t nType;
    int32_t nByteSize;
    int32_t nDeltaFrames;
    int32_t nFlags;
    int32_t nNoteLength;
    int32_t nNoteOffset;
    char midiData[4];
    char nDetune;
    char nNoteOffVelocity;
    char reserved1;
    char reserved2;
};
static_assert(offsetof(VstMidiEvent, nDeltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(sizeof(VstMidiEvent) == 32);

// A count and that many event pointers; the array is declared with two
// entries and allocated longer.
struct VstEvents {
    int32_t nEvents;
    intptr_t reserved;
    VstEvent* events[2];
};
static_assert(offsetof(VstEvents, events) == 16);

struct VstTimeInfo {
    double dSamplePos;
    double dSampleRate;
    double dNanoSeconds;
    double dPpqPos;
    double dTempo;
    double dBarStartPos;
    double dCycleStartPos;
    double dCycleEndPos;
    int32_t nTimeSigNumerator;
    int32_t nTimeSigDenominator;
    int32_t nSmpteOffset;
    int32_t nSmpteFrameRate;
    int32_t nSamplesToNextClock;
    int32_t nFlags;
};
static_assert(offsetof(VstTimeInfo, nTimeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, nFlags) == 84);
static_assert(sizeof(VstTimeInfo) == 88);

struct VstEditorRect {
    int16_t nTop;
    int16_t nLeft;
    int16_t nBottom;
    int16_t nRight;
};
static_assert(sizeof(VstEditorRect) == 8);

// Dispatcher opcodes the host sends.
enum : int32_t {
    effOpen = 0,
    effClose = 1,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effProcessEvents = 25,
    effGetPlugCategory = 35,
    effSetBypass = 44,
    effGetEffectName = 45,
    effCanDo = 51,
};

// Host-callback opcodes with answers of their own.
enum : int32_t {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterGetTime = 7,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
};

constexpr intptr_t VST_PLUG_CATEGORY_SYNTH = 2;
// Parameter names are read into a buffer of this size.
constexpr int VST_PARAM_NAME_BUFFER = 112;
constexpr int VST_EFFECT_NAME_BUFFER = 40;

} // namespace tv
