#pragma once
// Win32 virtual-key codes and the two process-wide tables between them and
// Qt key codes. The tables are not inverses of each other: each lists only
// the keys its users meet.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <map>

namespace tv {

constexpr int VK_CANCEL = 3;
constexpr int VK_BACK = 8;
constexpr int VK_TAB = 9;
constexpr int VK_RETURN = 13;
constexpr int VK_SHIFT = 16;
constexpr int VK_CONTROL = 17;
constexpr int VK_CAPITAL = 20;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_PRIOR = 33;
constexpr int VK_NEXT = 34;
constexpr int VK_END = 35;
constexpr int VK_HOME = 36;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
constexpr int VK_INSERT = 45;
constexpr int VK_DELETE = 46;
constexpr int VK_NUMPAD0 = 96;     // up to VK_NUMPAD9 (105)
constexpr int VK_MULTIPLY = 106;
constexpr int VK_ADD = 107;
constexpr int VK_SUBTRACT = 109;
constexpr int VK_F1 = 112;         // up to VK_F15 (126)
constexpr int VK_NUMLOCK = 144;
constexpr int VK_OEM_1 = 186;      // ';'
constexpr int VK_OEM_COMMA = 188;
constexpr int VK_OEM_PERIOD = 190;
constexpr int VK_OEM_2 = 191;      // '/'
constexpr int VK_OEM_4 = 219;      // '['
constexpr int VK_OEM_5 = 220;      // '\'
constexpr int VK_OEM_6 = 221;      // ']'
constexpr int VK_OEM_7 = 222;

// Virtual key -> Qt key (Qt::Key values), built on first use. The keys
// tv::GetKeyState knows; the number pad maps to the plain digit keys.
const std::map<BYTE, int>& VirtualKeyTable();
// Qt key -> virtual key, built on first use; how Qt key events become
// OnKeyDown/OnKeyUp codes.
const std::map<int, BYTE>& QtKeyToVirtualKeyTable();

// TRUE when the table maps the code to a non-zero Qt key; codes outside
// 0..222 never are.
BOOL IsKnownVirtualKey(int nVirtKey);
// The virtual key of a Qt key; 0 for keys the table lacks and for codes
// above 0x1FFFFFF.
BYTE QtKeyToVirtualKey(int nQtKey);

} // namespace tv
