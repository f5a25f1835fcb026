#pragma once
// Win32 private-profile records. They are kept in the user's settings
// store of the application, in the group "<file name>:<section>".

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

// TRUE only when a record of exactly uSizeStruct bytes is stored; then it is
// copied into lpStruct, otherwise lpStruct is left as it was.
BOOL GetPrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, void* lpStruct, UINT uSizeStruct,
                              LPCSTR szFile);
// Stores the bytes; FALSE, writing nothing, for null data or size 0.
BOOL WritePrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, const void* lpStruct, UINT uSizeStruct,
                                LPCSTR szFile);

} // namespace tv
