#pragma once
// The Win32 registry. There is none on this platform: a key handle is a
// settings-store object, and opening, creating, enumerating, deleting,
// setting and querying all answer that nothing is there.

#include "Mac/MacMFC/WinApi/WinDef.h"

class QDateTime;

namespace tv {

class CMacPreferences;

using HKEY = CMacPreferences*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

// The predefined root key of the machine-wide settings.
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002));

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;

// Value types.
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

// ERROR_INVALID_HANDLE for null; otherwise destroys the object behind the
// handle and answers ERROR_SUCCESS.
LONG RegCloseKey(HKEY hKey);

// These answer ERROR_OPEN_FAILED and store a null key where one is asked
// for, so that a caller closing it afterwards is safe. Opening also prints
// the not-implemented report.
LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                     REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                     DWORD* lpdwDisposition);
// These answer ERROR_OPEN_FAILED and do nothing.
LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD* lpcchName, DWORD* lpReserved, LPSTR lpClass,
                   DWORD* lpcchClass, QDateTime* lpftLastWriteTime);
LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                    DWORD cbData);
// ERROR_FILE_NOT_FOUND: no value exists; nothing is read or written.
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                      DWORD* lpcbData);

} // namespace tv
