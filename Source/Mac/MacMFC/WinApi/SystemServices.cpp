/*
 * Answers a group of Win32 system calls from Qt, the C runtime and constant tables. GetSysColor
 * and GetLastError search their tables linearly and fall back to a fixed value on a miss, while
 * LoadStringA fetches its text through CString. The beep hook is the only state this code keeps
 * between calls. GetModuleFileNameA, the two Note16 functions and BeforeFreeDll16 do no system
 * work.
 */
#include "Mac/MacMFC/WinApi/SystemServices.h"

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Win/DynamicDataExchange.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tv {

namespace {

SHORT ModifierState(Qt::KeyboardModifier modifier)
{
    // queryKeyboardModifiers asks the window system for the present state, where keyboardModifiers
    // would give the state as of the last event Qt handled. As a 16-bit signed value 0x8000 is
    // negative, so both a sign test and a mask of the top bit see the key as down.
    return (QGuiApplication::queryKeyboardModifiers() & modifier) ? static_cast<SHORT>(0x8000) : 0;
}

// Pairs a system colour index with its fixed colour. The index is searched for, not used as a
// position, so the order of the table does not matter.
struct SysColor {
    int nIndex;
    COLORREF color;
};

constexpr SysColor kSysColors[] = {
    {COLOR_WINDOW, 0xFFFFFF},  {COLOR_APPWORKSPACE, 0xEBEBEB}, {COLOR_HIGHLIGHT, 0x96C6FB},
    {COLOR_BTNFACE, 0xEFEFEF}, {COLOR_BTNSHADOW, 0xDCDCDC},    {COLOR_GRAYTEXT, 0xC0C0C0},
    {COLOR_BTNTEXT, 0x00FF7F}, {COLOR_3DLIGHT, 0xE1E1E1},
};

// Win32 error numbers GetLastError answers with.
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_BAD_ENVIRONMENT = 10;
constexpr DWORD ERROR_BAD_FORMAT = 11;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD ERROR_SEEK = 25;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_SHARING_BUFFER_EXCEEDED = 36;
constexpr DWORD ERROR_HANDLE_DISK_FULL = 39;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_DEV_NOT_EXIST = 55;
constexpr DWORD ERROR_UNEXP_NET_ERR = 59;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_WAIT_NO_CHILDREN = 128;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_BUSY = 170;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
constexpr DWORD ERROR_ARITHMETIC_OVERFLOW = 534;
constexpr DWORD ERROR_OPERATION_ABORTED = 995;
constexpr DWORD ERROR_NOACCESS = 998;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr DWORD ERROR_IO_DEVICE = 1117;
constexpr DWORD ERROR_TOO_MANY_LINKS = 1142;
constexpr DWORD ERROR_CANCELLED = 1223;

// Pairs an errno value with the number GetLastError gives for it. The first match wins, so a
// second entry for the same errno would have no effect.
struct ErrnoError {
    int nErrno;
    DWORD dwError;
};

// A failure must never read as success, so every errno a file, folder or
// memory call can leave has a non-zero entry; aliases (EWOULDBLOCK,
// EDEADLOCK, ENOTSUP) share a value with their first spelling here.
constexpr ErrnoError kErrnoErrors[] = {
    {EPERM, ERROR_ACCESS_DENIED},
    {EACCES, ERROR_ACCESS_DENIED},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENFILE, ERROR_FILE_NOT_FOUND},
    {EIO, ERROR_IO_DEVICE},
    {EBADF, ERROR_BAD_FORMAT},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENOSPC, ERROR_HANDLE_DISK_FULL},
    {EDEADLK, ERROR_LOCK_VIOLATION},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {ELOOP, ERROR_PATH_NOT_FOUND},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EEXIST, ERROR_ALREADY_EXISTS},
    {EROFS, ERROR_WRITE_PROTECT},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {EDQUOT, ERROR_DISK_FULL},
    {EAGAIN, ERROR_LOCK_VIOLATION},
    {ENOLCK, ERROR_SHARING_BUFFER_EXCEEDED},
    {EBUSY, ERROR_BUSY},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {ENOBUFS, ERROR_NOT_ENOUGH_MEMORY},
    {ESPIPE, ERROR_SEEK},
    {EPIPE, ERROR_BROKEN_PIPE},
    {EINTR, ERROR_OPERATION_ABORTED},
    {ECANCELED, ERROR_CANCELLED},
    {EFAULT, ERROR_NOACCESS},
    {ESTALE, ERROR_INVALID_HANDLE},
    {ENXIO, ERROR_DEV_NOT_EXIST},
    {ENODEV, ERROR_DEV_NOT_EXIST},
    {ENOMEDIUM, ERROR_NOT_READY},
    {ENOTTY, ERROR_INVALID_FUNCTION},
    {ENOSYS, ERROR_CALL_NOT_IMPLEMENTED},
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
    {EOVERFLOW, ERROR_ARITHMETIC_OVERFLOW},
    {ERANGE, ERROR_INSUFFICIENT_BUFFER},
    {EDOM, ERROR_INVALID_PARAMETER},
    {E2BIG, ERROR_BAD_ENVIRONMENT},
    {ENOEXEC, ERROR_BAD_EXE_FORMAT},
    {ECHILD, ERROR_WAIT_NO_CHILDREN},
    {EMLINK, ERROR_TOO_MANY_LINKS},
    {EILSEQ, ERROR_NO_UNICODE_TRANSLATION},
    {ENOTCONN, ERROR_UNEXP_NET_ERR},
    {ECONNRESET, ERROR_UNEXP_NET_ERR},
    {ECONNREFUSED, ERROR_UNEXP_NET_ERR},
    {ECONNABORTED, ERROR_UNEXP_NET_ERR},
    {ENETDOWN, ERROR_UNEXP_NET_ERR},
    {ENETUNREACH, ERROR_UNEXP_NET_ERR},
    {EHOSTUNREACH, ERROR_UNEXP_NET_ERR},
    {ETIMEDOUT, ERROR_UNEXP_NET_ERR},
};

} // namespace

SHORT GetKeyState(int nVirtKey)
{
    if (!IsKnownVirtualKey(nVirtKey))
        return 0;
    switch (nVirtKey) {
    case VK_SHIFT:
        return ModifierState(Qt::ShiftModifier);
    case VK_CONTROL:
        return ModifierState(Qt::ControlModifier);
    case VK_CAPITAL:
        // Caps Lock reports its toggle in bit 0 and leaves bit 15 clear, so a test for a held key
        // does not see it.
        return IsCapsLockOn() ? 1 : 0;
    default:
        return 0;
    }
}

BOOL GetCursorPos(POINT* lpPoint)
{
    if (lpPoint == nullptr)
        return FALSE;
    const QPoint pos = QCursor::pos();
    *lpPoint = POINT{pos.x(), pos.y()};
    return TRUE;
}

COLORREF GetSysColor(int nIndex)
{
    for (const SysColor& entry : kSysColors) {
        if (entry.nIndex == nIndex)
            return entry.color;
    }
    // 0 is also a valid colour, so a caller cannot tell an unlisted index from black.
    return 0;
}

BOOL SystemParametersInfoA(UINT uiAction, UINT, void* pvParam, UINT fWinIni)
{
    // pvParam carries no type, so a non-null one must point to a RECT, which is overwritten whole.
    if (uiAction != SPI_GETWORKAREA || pvParam == nullptr || fWinIni != 0)
        return FALSE;
    *static_cast<RECT*>(pvParam) = GetWorkArea();
    return TRUE;
}

namespace {

std::function<void(UINT)>& MessageBeepHook()
{
    // Being local to the function, the hook is constructed on first use, so it can be set during
    // static initialisation in another source file. Nothing locks it: setting it and beeping must
    // not overlap on different threads.
    static std::function<void(UINT)> hook;
    return hook;
}

} // namespace

BOOL MessageBeep(UINT uType)
{
    // An empty std::function tests false and would throw when called. The beep type reaches only
    // the hook, since Qt's beep takes no argument.
    if (MessageBeepHook())
        MessageBeepHook()(uType);
    else
        QApplication::beep();
    return TRUE;
}

void SetMessageBeepHook(std::function<void(UINT uType)> hook)
{
    MessageBeepHook() = std::move(hook);
}

// Exact in 64-bit integers: the product of two ints always fits, and the
// remainder decides the rounding without the double's loss of precision.
int ClampToInt(LONGLONG n)
{
    // The comparison is made in 64 bits, so the cast afterwards loses nothing: 3000000000 becomes
    // 2147483647.
    return static_cast<int>(std::clamp<LONGLONG>(n, INT_MIN, INT_MAX));
}

// Divides the 64-bit product with truncation, then uses the remainder to correct the quotient by
// at most one. -1 can also be a true result, as for -3 * 1 / 3, so it does not prove a failure.
int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
    int64_t quotient = product / nDenominator;
    // For -5 * 1 / 3 the quotient is -1 and the remainder -2; 4 exceeds 3, so the result is -2.
    // For 7 * 1 / 2 the remainder is 1, and 2 does not exceed 2, so the result stays 3. The
    // direction comes from the signs of product and divisor because the quotient may be 0: -2 * 1
    // / 3 must still become -1.
    const int64_t remainder = product % nDenominator;
    // |remainder| / |c| above one half moves the result away from zero.
    if (2 * std::abs(remainder) > std::abs(static_cast<int64_t>(nDenominator)))
        quotient += ((product < 0) != (nDenominator < 0)) ? -1 : 1;
    // Tested after rounding, as the correction itself can push the quotient out of range.
    if (quotient < std::numeric_limits<int>::min() || quotient > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(quotient);
}

int LoadStringA(HINSTANCE, UINT uID, LPSTR lpBuffer, int nBufferMax)
{
    if (lpBuffer == nullptr || nBufferMax <= 0)
        return 0;
    CString text;
    text.LoadString(uID);
    // One byte is kept back for the terminator. With nBufferMax 1 nothing is copied and the buffer
    // becomes an empty string.
    int nCopy = std::min(text.GetLength(), nBufferMax - 1);
    // Never end on part of a UTF-8 sequence: back off over continuation bytes.
    if (nCopy < text.GetLength()) {
        // Looks at the first byte left out: if it is a continuation byte, the cut falls inside a
        // character. With the bytes 61 C3 A9 and nBufferMax 3, nCopy starts at 2, A9 moves it to
        // 1, and C3 ends the loop, so only 61 is copied.
        while (nCopy > 0 && (static_cast<unsigned char>(text[nCopy]) & 0xC0) == 0x80)
            --nCopy;
    }
    std::memcpy(lpBuffer, text.GetString(), nCopy);
    lpBuffer[nCopy] = '\0';
    return nCopy;
}

DWORD GetLastError()
{
    // errno is read but not cleared, and successful library calls need not reset it. The answer
    // therefore means something only straight after a call that failed.
    const int error = errno;
    if (error == 0)
        return 0;
    for (const ErrnoError& entry : kErrnoErrors) {
        if (entry.nErrno == error)
            return entry.dwError;
    }
    // An unlisted errno still gives a non-zero number, so the failure is not lost.
    return ERROR_GEN_FAILURE;
}

DWORD GetModuleFileNameA(HMODULE, LPSTR lpFilename, DWORD nSize)
{
    // The buffer is touched only when it has room for the terminator, so a caller that ignores the
    // result reads an empty string.
    if (lpFilename != nullptr && nSize != 0)
        *lpFilename = '\0';
    TV_NOT_IMPLEMENTED_WARN_SHORT();
    return 0;
}

void StartNote16()
{
}

void StopNote16()
{
}

BOOL BeforeFreeDll16()
{
    return 0;
}

} // namespace tv
