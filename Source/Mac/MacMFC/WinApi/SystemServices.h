#pragma once
// Win32 system services answered from Qt and the C runtime: key state,
// pointer, system colours and metrics, beep, arithmetic, string resources,
// error numbers, and the exported entry points that do nothing here.

#include "Mac/MacMFC/WinApi/WinUser.h"

#include <functional>

namespace tv {

using SHORT = int16_t;
using HINSTANCE = void*;
using HMODULE = void*;

// System colour indexes with a colour of their own; every other index is 0.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_3DLIGHT = 22;

constexpr UINT SPI_GETWORKAREA = 48;

// 0 for codes the virtual-key table does not know (all above 222).
// VK_SHIFT and VK_CONTROL have bit 15 set while Qt reports the modifier
// down at the call; VK_CAPITAL has bit 0 set while Caps Lock is toggled
// on; every other known key answers 0.
SHORT GetKeyState(int nVirtKey);
// The pointer's position on the screen; FALSE for a null point.
BOOL GetCursorPos(POINT* lpPoint);
// The fixed colour of the index; 0 for indexes without one.
COLORREF GetSysColor(int nIndex);
// Only SPI_GETWORKAREA with a rectangle and fWinIni 0: the available
// geometry of the first screen (empty without a screen), TRUE. Else FALSE.
BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni);
// Qt's beep, or the hook while one is set; TRUE.
BOOL MessageBeep(UINT uType);
// Tests hear the beeps through the hook; an empty one restores Qt's.
void SetMessageBeepHook(std::function<void(UINT uType)> hook);

// a * b / c rounded to the nearest int, an exact half toward zero; -1 when
// c is 0 or the result does not fit an int.
int MulDiv(int nNumber, int nNumerator, int nDenominator);
// n clamped to the range of an int.
int ClampToInt(LONGLONG n);
// Copies the string-table text of the id into the buffer, cut to whole
// UTF-8 characters within nBufferMax - 1 bytes, NUL-terminated. The number
// of bytes copied; 0 when the id has no text or there is no room.
int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int nBufferMax);
// The calling thread's errno as a Win32 error number: 0 for 0, the closest
// Win32 meaning for every other value (31, a general failure, when none is
// close).
DWORD GetLastError();
// No module path on this platform: empties the buffer, reports itself as
// not implemented and answers 0.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

// Exports of the sequencer that do nothing here.
void StartNote16();
void StopNote16();
BOOL BeforeFreeDll16();

} // namespace tv
