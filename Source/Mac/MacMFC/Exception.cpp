/*
 * Implements the framework's exceptions and the per-thread chain that frees them. The throw
 * helpers allocate an exception and throw its pointer; a CATCH block records that pointer in its
 * link, and the link's destructor runs AfxTryCleanup, which deletes the exception and pops the
 * link. File exceptions turn an operating system error number into a cause, and the cause into a
 * message id. Message texts are cut to the caller's buffer.
 */
#include "Mac/MacMFC/Exception.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Resources/ResourceIds.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace tv {

namespace {

thread_local AFX_EXCEPTION_LINK* t_pExceptionChainTop = nullptr;

// Copies at most nMaxError - 1 bytes and terminates.
void CopyMessage(char* lpszError, UINT nMaxError, const char* lpszText)
{
    // nMaxError must be at least 1, because 0 would wrap around to a huge limit; the callers
    // return early on 0. With a buffer of 8 and a text of 20 bytes, 7 are copied and the
    // terminator goes to index 7.
    const size_t nCopy = std::min<size_t>(std::strlen(lpszText), nMaxError - 1);
    std::memcpy(lpszError, lpszText, nCopy);
    lpszError[nCopy] = '\0';
}

// The initializer_list refers to its numbers without owning them, so entries belong in a static
// table such as the one below.
struct OsErrorCause {
    int cause;
    std::initializer_list<LONG> errors;
};

// Win32 error numbers and the file-exception causes they map to.
const OsErrorCause kOsErrorCauses[] = {
    {CFileException::fileNotFound, {2, 6, 18, 107}},
    {CFileException::badPath,
     {3, 15, 17, 34, 52, 53, 55, 67, 70, 85, 111, 123, 124, 125, 144, 154, 161, 206, 208, 267}},
    {CFileException::tooManyOpenFiles, {4, 36, 68, 113}},
    {CFileException::accessDenied, {5, 12, 19, 29, 54, 58, 64, 65, 71, 80, 82, 86, 170, 183, 999}},
    {CFileException::invalidFile, {11, 26, 60, 66, 114, 182, 191, 193}},
    {CFileException::removeCurrentDir, {16, 145}},
    {CFileException::directoryFull, {62}},
    {CFileException::badSeek, {24, 25, 27, 30, 131, 132}},
    {CFileException::hardIO, {20, 21, 22, 23, 57, 59, 88, 117, 995, 996, 997}},
    {CFileException::sharingViolation, {32}},
    {CFileException::lockViolation, {33, 108, 167}},
    {CFileException::diskFull, {39, 112}},
    {CFileException::endOfFile, {38}},
};

} // namespace

IMPLEMENT_DYNAMIC(CException, CObject)

CException::CException()
    : m_bAutoDelete(1)
{
}

CException::~CException() = default;

// Uses delete this, so with auto-delete on the object must come from new, and the caller must not
// touch it afterwards.
void CException::Delete()
{
    if (m_bAutoDelete > 0)
        delete this;
}

// The base has no text of its own: it empties the buffer, zeroes the help context and answers
// FALSE.
BOOL CException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext != nullptr)
        *pnHelpContext = 0;
    if (lpszError != nullptr && nMaxError != 0)
        *lpszError = '\0';
    return FALSE;
}

int CException::ReportError(UINT, UINT)
{
    return 0;
}

IMPLEMENT_DYNAMIC(CFileException, CException)

CFileException::CFileException(int cause, LONG lOsError, const char* lpszArchiveName)
    : m_cause(cause)
    , m_lOsError(lOsError)
    , m_strFileName(lpszArchiveName)
{
}

CFileException::~CFileException() = default;

BOOL CFileException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    // Returning here leaves the help context unwritten, even when the caller passed a pointer for
    // it.
    if (lpszError == nullptr || nMaxError == 0)
        return FALSE;
    if (pnHelpContext != nullptr)
        *pnHelpContext = IDS_FILE_ERROR_BASE + m_cause;
    CString strFileName = m_strFileName;
    // The message has a place for a file name, so a nameless exception gets a substitute text.
    if (strFileName.IsEmpty())
        strFileName.LoadString(IDS_UNNAMED_FILE);
    CString strMessage;
    // The string ids must follow the order of the cause enum: fileNotFound is 2, so its text is at
    // IDS_FILE_ERROR_BASE + 2. Reordering either side would show the wrong message.
    AfxFormatString1(strMessage, IDS_FILE_ERROR_BASE + m_cause, strFileName);
    CopyMessage(lpszError, nMaxError, strMessage);
    return TRUE;
}

int CFileException::OsErrorToException(LONG lOsError)
{
    // Zero is not in the table and would otherwise come out as genericException.
    if (lOsError == 0)
        return none;
    // The first entry that lists the number decides: 32 gives sharingViolation and 112 gives
    // diskFull, while 1 is unlisted and falls through to genericException.
    for (const OsErrorCause& entry : kOsErrorCauses) {
        if (std::find(entry.errors.begin(), entry.errors.end(), lOsError) != entry.errors.end())
            return entry.cause;
    }
    return genericException;
}

// Returns normally on 0, so a caller can pass on an error number without testing it first.
void CFileException::ThrowOsError(LONG lOsError, const char* lpszFileName)
{
    if (lOsError != 0)
        AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

IMPLEMENT_DYNAMIC(CArchiveException, CException)

CArchiveException::CArchiveException(int cause, const char* lpszArchiveName)
    : m_cause(cause)
    , m_strFileName(lpszArchiveName)
{
}

CArchiveException::~CArchiveException() = default;

// Unlike the base version this leaves the buffer untouched, so the caller must not read it after
// FALSE.
BOOL CArchiveException::GetErrorMessage(char*, UINT, UINT*) const
{
    return FALSE;
}

IMPLEMENT_DYNAMIC(CSimpleException, CException)

CSimpleException::CSimpleException()
    : m_bInitialized(FALSE)
    , m_bLoaded(FALSE)
    , m_szMessage{}
    , m_nResourceID(0)
{
}

CSimpleException::~CSimpleException() = default;

BOOL CSimpleException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (lpszError == nullptr || nMaxError == 0)
        return FALSE;
    if (pnHelpContext != nullptr)
        *pnHelpContext = 0;
    if (m_bLoaded)
        CopyMessage(lpszError, nMaxError, m_szMessage);
    else
        *lpszError = '\0';
    return m_bLoaded;
}

IMPLEMENT_DYNAMIC(CUserException, CSimpleException)

CUserException::CUserException() = default;
CUserException::~CUserException() = default;

void AfxThrowFileException(int cause, LONG lOsError, const char* lpszFileName)
{
    // Thrown as a pointer, so handlers must catch CFileException* or a base pointer. Outside the
    // TRY and CATCH macros no link records it, and the handler has to call Delete itself.
    throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause, const char* lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}

void AfxThrowUserException()
{
    throw new CUserException;
}

// Links must be destroyed in the reverse order of their creation on the same thread, as local
// variables are, because the cleanup pops whichever link is on top without checking that it is the
// one going away.
AFX_EXCEPTION_LINK::AFX_EXCEPTION_LINK()
    : m_pLinkPrev(t_pExceptionChainTop)
    , m_pException(nullptr)
{
    t_pExceptionChainTop = this;
}

AFX_EXCEPTION_LINK::~AFX_EXCEPTION_LINK()
{
    AfxTryCleanup();
}

AFX_EXCEPTION_LINK* AfxGetExceptionChainTop()
{
    return t_pExceptionChainTop;
}

// Each call pops one link, and the link's destructor already makes that call.
void AfxTryCleanup()
{
    AFX_EXCEPTION_LINK* pLink = t_pExceptionChainTop;
    if (pLink == nullptr)
        return;
    if (pLink->m_pException != nullptr) {
        CException* pException = pLink->m_pException;
        // Cleared before Delete, so the link holds no dangling pointer while the exception is
        // being destroyed.
        pLink->m_pException = nullptr;
        pException->Delete();
    }
    t_pExceptionChainTop = pLink->m_pLinkPrev;
}

} // namespace tv
