/*
 * Stores fixed-size binary records in the preferences store instead of real profile files. Reading
 * and writing build the same group name and open the store under the same two names, which is how
 * a written record is found again.
 */
#include "Mac/MacMFC/WinApi/ProfileFunctions.h"

#include "Mac/MacMFC/MacPreferences.h"
#include "Mac/MacMFC/String.h"

#include <cstring>
#include <memory>

namespace tv {

namespace {

constexpr const char* kOrganisation = "Halvorn";
constexpr const char* kApplication = "Tonvia 64";

CString ProfileGroup(LPCSTR szFile, LPCSTR lpszSection)
{
    // File "a.ini" and section "Window" give the group "a.ini:Window".
    return CString(szFile) + ":" + lpszSection;
}

} // namespace

BOOL GetPrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, void* lpStruct, UINT uSizeStruct,
                              LPCSTR szFile)
{
    if (!lpStruct || !lpszSection || !szFile)
        return FALSE;
    BYTE* pData = nullptr;
    UINT nBytes = 0;
    CMacPreferences preferences(kOrganisation, kApplication, 0);
    if (!preferences.GetBinary(ProfileGroup(szFile, lpszSection), lpszKey, &pData, &nBytes))
        return FALSE;
    // Owns the array from GetBinary, so the size mismatch below frees it too.
    const std::unique_ptr<BYTE[]> data(pData);
    // A record of another size, such as 12 stored bytes for a 16-byte struct, is refused rather
    // than partly copied.
    if (nBytes != uSizeStruct)
        return FALSE;
    if (nBytes != 0)
        std::memcpy(lpStruct, data.get(), nBytes);
    return TRUE;
}

BOOL WritePrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, const void* lpStruct, UINT uSizeStruct,
                                LPCSTR szFile)
{
    if (!lpszSection || !szFile)
        return FALSE;
    CMacPreferences preferences(kOrganisation, kApplication, 0);
    return preferences.WriteBinary(ProfileGroup(szFile, lpszSection), lpszKey,
                                   static_cast<const BYTE*>(lpStruct), uSizeStruct);
}

} // namespace tv
