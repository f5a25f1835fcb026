/*
 * Answers the registry calls with no registry behind them: RegCloseKey deletes the object behind a
 * non-null handle, and the other calls return a fixed error. Opening and creating share NoKey,
 * which clears the caller's key before failing.
 */
#include "Mac/MacMFC/WinApi/RegistryFunctions.h"

#include "Mac/MacMFC/MacPreferences.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"
#include "Mac/MacMFC/WinApi/WinError.h"

namespace tv {

namespace {

LONG NoKey(PHKEY phkResult)
{
    // The out pointer is optional. Storing null means a later RegCloseKey gets
    // ERROR_INVALID_HANDLE and does not delete a stale pointer.
    if (phkResult)
        *phkResult = nullptr;
    return ERROR_OPEN_FAILED;
}

} // namespace

LONG RegCloseKey(HKEY hKey)
{
    if (!hKey)
        return ERROR_INVALID_HANDLE;
    // The handle owns its object, so it must not be used or closed again afterwards.
    delete hKey;
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExA(HKEY, LPCSTR, DWORD, REGSAM, PHKEY phkResult)
{
    TV_NOT_IMPLEMENTED_WARN("TODO: implement");
    return NoKey(phkResult);
}

LONG RegCreateKeyExA(HKEY, LPCSTR, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY phkResult, DWORD*)
{
    return NoKey(phkResult);
}

LONG RegDeleteKeyA(HKEY, LPCSTR)
{
    return ERROR_OPEN_FAILED;
}

LONG RegEnumKeyExA(HKEY, DWORD, LPSTR, DWORD*, DWORD*, LPSTR, DWORD*, QDateTime*)
{
    return ERROR_OPEN_FAILED;
}

LONG RegSetValueExA(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD)
{
    return ERROR_OPEN_FAILED;
}

LONG RegQueryValueExA(HKEY, LPCSTR, DWORD*, DWORD*, BYTE*, DWORD*)
{
    return ERROR_FILE_NOT_FOUND;
}

} // namespace tv
