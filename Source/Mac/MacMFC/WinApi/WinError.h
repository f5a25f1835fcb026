#pragma once
// Win32 error codes that the emulated services return.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_OPEN_FAILED = 110;
constexpr LONG ERROR_CALL_NOT_IMPLEMENTED = 120;

} // namespace tv
