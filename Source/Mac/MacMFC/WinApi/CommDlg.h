#pragma once
// The records and flags of the Win32 common dialogs that the framework's
// font and print dialogs keep. Only the fields their callers read are
// filled; the layout is the 64-bit one.

#include "Mac/MacMFC/WinApi/GlobalMemory.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"

namespace tv {

// The hook of a common dialog.
using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// The hook the framework's common dialogs install: Qt's dialogs call no
// hook, so it does nothing.
inline UINT_PTR NoCommonDialogHook(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

// CHOOSEFONT flags.
constexpr DWORD CF_PRINTERFONTS = 0x00000002;
constexpr DWORD CF_ENABLEHOOK = 0x00000008;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;

struct CHOOSEFONT {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;                   // the printer's painter with CF_PRINTERFONTS
    LOGFONT* lpLogFont;        // where the chosen font is written
    int iPointSize;
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    HINSTANCE hInstance;
    LPSTR lpszStyle;
    WORD nFontType;
    WORD wReserved;
    int nSizeMin;
    int nSizeMax;
};
static_assert(sizeof(CHOOSEFONT) == 104);

// PRINTDLG flags.
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNIC = 0x00000200;
constexpr DWORD PD_ENABLEPRINTHOOK = 0x00001000;
constexpr DWORD PD_ENABLESETUPHOOK = 0x00002000;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;

struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnPrintHook;
    LPCCHOOKPROC lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};
static_assert(sizeof(PRINTDLG) == 120);

} // namespace tv
