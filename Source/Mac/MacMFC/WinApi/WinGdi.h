#pragma once
// Win32 GDI records and constants shared by the settings registry, the
// drawing objects, the device context and the score's text styles.

#include "Mac/MacMFC/WinApi/WinUser.h"

namespace tv {

// A drawing object's handle is the object's own address.
using HGDIOBJ = void*;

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

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;   // x is the width; y is not used
    COLORREF lopnColor;
};

struct TEXTMETRIC {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

// The header of a device-independent bitmap; its colour table follows it.
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;   // rows are stored bottom-up
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;   // 0: 2^biBitCount entries
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// One colour-table entry of a device-independent bitmap.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

// A header with its colour table, which runs on past the one entry declared.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// The 14 bytes that open a BMP file, packed as they are stored.
#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;   // "BM"
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;   // from the start of the file to the pixels
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;

// Stock objects.
constexpr int NULL_PEN = 8;
constexpr int ANSI_VAR_FONT = 12;
constexpr int DEFAULT_GUI_FONT = 17;

// Font weight and character set.
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE SYMBOL_CHARSET = 2;

// Region types and combination modes.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Raster operations of SetROP2: how the pen or brush (P) and the destination
// (D) combine, bit by bit.
constexpr int R2_BLACK = 1;          // 0
constexpr int R2_NOTMERGEPEN = 2;    // ~(P | D)
constexpr int R2_MASKNOTPEN = 3;     // ~P & D
constexpr int R2_NOTCOPYPEN = 4;     // ~P
constexpr int R2_MASKPENNOT = 5;     // P & ~D
constexpr int R2_NOT = 6;            // ~D
constexpr int R2_XORPEN = 7;         // P ^ D
constexpr int R2_NOTMASKPEN = 8;     // ~(P & D)
constexpr int R2_MASKPEN = 9;        // P & D
constexpr int R2_NOTXORPEN = 10;     // ~(P ^ D)
constexpr int R2_NOP = 11;           // D
constexpr int R2_MERGENOTPEN = 12;   // ~P | D
constexpr int R2_COPYPEN = 13;       // P
constexpr int R2_MERGEPENNOT = 14;   // P | ~D
constexpr int R2_MERGEPEN = 15;      // P | D
constexpr int R2_WHITE = 16;         // 1

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Device capabilities.
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Text alignment of TextOut.
constexpr UINT TA_TOP = 0;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// Format flags of DrawText.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_EXTERNALLEADING = 0x0200;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// Options of ExtTextOut.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

} // namespace tv
