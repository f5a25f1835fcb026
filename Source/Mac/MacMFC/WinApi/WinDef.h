#pragma once
// Win32 base types, records and constants that the framework keeps.

#include <cstddef>
#include <cstdint>

class QWidget;

// Macros, as other C libraries (Leptonica among them) define the same names.
#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif

namespace tv {

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using ULONG = uint32_t;
using LONGLONG = int64_t;
using HRESULT = int32_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using LPSTR = char*;
using LPCSTR = const char*;
using HWND = QWidget*;
using HANDLE = void*;
// A brush's handle is the brush object's own address, as for every drawing
// object.
using HBRUSH = void*;

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// The result code a framework function throws (as an integer) when it meets
// an argument it cannot represent.
constexpr HRESULT E_INVALIDARG_RESULT = static_cast<HRESULT>(0x80000003u);

[[noreturn]] inline void AfxThrowInvalidArgument()
{
    throw E_INVALIDARG_RESULT;
}

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

// Iteration position of the framework's lists and maps.
struct __POSITION {};
using POSITION = __POSITION*;

// Longest path, terminator included, that Win32 path buffers hold.
constexpr int MAX_PATH = 260;

constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_REFLECT_BASE = 0xBC00;

inline WORD LOWORD(DWORD value) { return static_cast<WORD>(value & 0xFFFF); }
inline WORD HIWORD(DWORD value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }

} // namespace tv

// The handle value that Win32 services return when they fail.
#define INVALID_HANDLE_VALUE (reinterpret_cast<::tv::HANDLE>(static_cast<::tv::INT_PTR>(-1)))
