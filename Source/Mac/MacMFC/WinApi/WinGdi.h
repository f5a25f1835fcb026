#pragma once
// Win32 GDI records shared by the settings registry, the fonts and the
// score's text styles.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

// The face name holds 256 bytes (not Windows' 32), so that any family name
// the platform offers fits.
constexpr int LF_FACESIZE = 256;

struct LOGFONT {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];   // UTF-8, NUL-terminated
};

// Stored byte for byte in the settings store and in documents.
static_assert(sizeof(LOGFONT) == 284);

} // namespace tv
