/*
 * Moves text and images between Win32-style handles and a shared clipboard state. OpenClipboard or
 * IsClipboardFormatAvailable must have made that state before data can be read, set or cleared;
 * until then those calls fail. Text is converted between QString and a UTF-8 block on the way
 * through, while images pass as QPixmap pointers.
 */
#include "Mac/MacMFC/WinApi/Clipboard.h"

#include "Mac/MacMFC/ClipboardState.h"

#include <QPixmap>
#include <QString>

#include <cstring>
#include <memory>

namespace tv {

namespace {

HGLOBAL NewTextBlock(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // The extra byte takes the NUL that QByteArray keeps after its data: "é" needs 2 + 1 bytes,
    // and empty text still gets a one-byte block.
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(bytes.size()) + 1);
    if (hBlock != nullptr)
        std::memcpy(GlobalLock(hBlock), bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
    return hBlock;
}

// The block's text up to its first NUL; a block without one ends its text.
QString TextOfBlock(HGLOBAL hBlock)
{
    const char* pData = static_cast<const char*>(GlobalLock(hBlock));
    const size_t nSize = GlobalSize(hBlock);
    if (pData == nullptr)
        return QString();
    // The search is bounded by the block's size: "abc" and a NUL in an 8-byte block give length 3;
    // without a NUL all 8 bytes count.
    const void* pNul = std::memchr(pData, '\0', nSize);
    const size_t nLength = pNul ? static_cast<size_t>(static_cast<const char*>(pNul) - pData) : nSize;
    return QString::fromUtf8(pData, static_cast<qsizetype>(nLength));
}

} // namespace

BOOL OpenClipboard(HWND)
{
    OpenClipboardState();
    return GetClipboardState() != nullptr;
}

BOOL CloseClipboard()
{
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (GetClipboardState() == nullptr)
        return FALSE;
    return ClearClipboard();
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    OpenClipboardState();
    ClipboardState* pState = GetClipboardState();
    if (pState == nullptr)
        return FALSE;
    switch (format) {
    case CF_TEXT:
        return ClipboardHasText(*pState);
    case CF_DIB:
        return ClipboardHasImage(*pState);
    default:
        return FALSE;
    }
}

HANDLE GetClipboardData(UINT uFormat)
{
    ClipboardState* pState = GetClipboardState();
    if (pState == nullptr)
        return nullptr;
    switch (uFormat) {
    case CF_TEXT: {
        // The fetched string is owned here and freed once its text is in the block.
        const std::unique_ptr<QString> pText(GetClipboardText(*pState));
        return pText ? NewTextBlock(*pText) : nullptr;
    }
    case CF_DIB:
        return GetClipboardImage(*pState);
    default:
        return nullptr;
    }
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
    ClipboardState* pState = GetClipboardState();
    if (pState == nullptr || hMem == nullptr)
        return nullptr;
    switch (uFormat) {
    case CF_TEXT: {
        const QString text = TextOfBlock(static_cast<HGLOBAL>(hMem));
        return SetClipboardText(*pState, &text) ? hMem : nullptr;
    }
    case CF_DIB:
        // The handle is read as a QPixmap whatever it points to, so the caller must pass nothing
        // else with CF_DIB.
        return SetClipboardImage(*pState, *static_cast<const QPixmap*>(hMem)) ? hMem : nullptr;
    default:
        return nullptr;
    }
}

} // namespace tv
