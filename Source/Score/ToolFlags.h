#pragma once
// The bits of the tool flags a chunk's AcceptsTool is asked with.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

constexpr DWORD TOOL_FLAG_INSERT = 0x10;
constexpr DWORD TOOL_FLAG_REMOVE = 0x40;
constexpr DWORD TOOL_FLAG_PROPERTIES = 0x100;
// A voice tool: the click moves what it hits to the tool's voice.
constexpr DWORD TOOL_FLAG_VOICE = 0x400;
constexpr DWORD TOOL_FLAG_SELECT = 0x10000;
// Properties asked from a text or symbol dialog.
constexpr DWORD TOOL_FLAG_PROPERTIES_DIALOG = 0x100000;

// The modifiers AcceptsTool is asked with: the click picks whatever it hits
// (Ctrl), and the item hit is the accidental of a head.
constexpr DWORD TOOL_MODIFIER_ACCEPT_ALL = 0x1;
constexpr DWORD TOOL_MODIFIER_ACCIDENTAL_PART = 0x2;

} // namespace tv
