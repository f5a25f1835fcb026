#pragma once
// The sequencer engine's exported entry points that the MIDI model calls,
// and the builders of their message words. Every call goes through one
// sink: the default drops it until the engine lands, and tests put a
// recorder in its place.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class IMidiEngineSink {
public:
    virtual ~IMidiEngineSink() = default;
    virtual void MidiMessage(DWORD dwWord, DWORD dwData) = 0;
    virtual void EnableSound(DWORD dwSlotMask) = 0;
    virtual BOOL StartEcho(DWORD dwInputMask, DWORD dwOutputMask) = 0;
    virtual BOOL StopEcho() = 0;
};

// Puts the sink in place (null: the default) and answers the one before.
IMidiEngineSink* SetMidiEngineSink(IMidiEngineSink* pSink);

void MidiMessage16(DWORD dwWord, DWORD dwData);
void EnableSound16(DWORD dwSlotMask);
BOOL StartEcho16(DWORD dwInputMask, DWORD dwOutputMask);
BOOL StopEcho16();

// Engine commands the instruments and the port table send.
constexpr BYTE ENGINE_CHANNEL_FLAGS = 0x81;
constexpr BYTE ENGINE_CHANNEL_TRANSPOSE = 0x82;
constexpr BYTE ENGINE_SLOT_VOLUME_LEFT = 0x83;
constexpr BYTE ENGINE_SLOT_VOLUME_RIGHT = 0x84;
// The slot's velocity scale in percent, set without asking the device.
constexpr BYTE ENGINE_SLOT_VELOCITY_SCALE = 0x85;
constexpr BYTE ENGINE_REROUTE = 0x9C;

// Filter bits of ENGINE_CHANNEL_FLAGS.
constexpr int CHANNEL_FLAG_VOLUME_SET = 2;
constexpr int CHANNEL_FLAG_PAN_SET = 4;
constexpr int CHANNEL_FLAG_MUTED = 128;

// A channel address: slot × 16 + channel, 11 bits.
constexpr DWORD MakeChannelAddress(int nSlot, int nChannel)
{
    return static_cast<DWORD>(nSlot * 16 + nChannel) & 0x7FF;
}
// A short message for a slot: status, then the two data bytes.
constexpr DWORD MakeShortMessage(int nSlot, int nStatus, int nData1, int nData2)
{
    return (static_cast<DWORD>(nSlot & 0xFF) << 24) | (static_cast<DWORD>(nData2 & 0xFF) << 16)
         | (static_cast<DWORD>(nData1 & 0xFF) << 8) | static_cast<DWORD>(nStatus & 0xFF);
}
// An engine command in address form: address in bits 12-23, value in 0-11.
constexpr DWORD MakeAddressCommand(BYTE nCommand, int nSlot, int nChannel, int nValue)
{
    return (static_cast<DWORD>(nCommand) << 24) | (MakeChannelAddress(nSlot, nChannel) << 12)
         | (static_cast<DWORD>(nValue) & 0xFFF);
}
// An engine command in slot form: slot in bits 16-22, value in 0-15.
constexpr DWORD MakeSlotCommand(BYTE nCommand, int nSlot, int nValue)
{
    return (static_cast<DWORD>(nCommand) << 24) | ((static_cast<DWORD>(nSlot) & 0x7F) << 16)
         | (static_cast<DWORD>(nValue) & 0xFFFF);
}
// The re-route command: old address in bits 12-23, new one in 0-11.
constexpr DWORD MakeRerouteCommand(int nOldSlot, int nOldChannel, int nNewSlot, int nNewChannel)
{
    return (static_cast<DWORD>(ENGINE_REROUTE) << 24) | (MakeChannelAddress(nOldSlot, nOldChannel) << 12)
         | MakeChannelAddress(nNewSlot, nNewChannel);
}

} // namespace tv
