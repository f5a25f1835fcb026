#pragma once
// Framework exceptions: heap objects thrown as pointers, caught in protected
// blocks whose links delete the caught exception when the block ends.

#include "Mac/MacMFC/Object.h"
#include "Mac/MacMFC/String.h"

namespace tv {

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    CException();
    ~CException() override;

    // Deletes the object unless auto-delete is off.
    void Delete();

    virtual BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;
    // Shows nothing; sites that want the user to see an error report it themselves.
    virtual int ReportError(UINT nType = 0, UINT nMessageID = 0);

    int m_bAutoDelete;
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, const char* lpszArchiveName = nullptr);
    ~CFileException() override;

    // The text of the cause; the help context is IDS_FILE_ERROR_BASE + cause.
    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    // The cause for a Win32 error number; unlisted numbers are generic errors.
    static int OsErrorToException(LONG lOsError);
    // Throws the mapped exception unless the error is 0.
    static void ThrowOsError(LONG lOsError, const char* lpszFileName = nullptr);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum {
        none,
        genericException,
        readOnly,          // written while loading
        endOfFile,
        writeOnly,         // read while storing
        badIndex,
        badClass,
        badSchema,
    };

    explicit CArchiveException(int cause = none, const char* lpszArchiveName = nullptr);
    ~CArchiveException() override;

    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    int m_cause;
    CString m_strFileName;
};

class CSimpleException : public CException {
    DECLARE_DYNAMIC(CSimpleException)
public:
    CSimpleException();
    ~CSimpleException() override;

    // The loaded message and TRUE; nothing loads one, so an empty text and FALSE.
    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    BOOL m_bInitialized;
    BOOL m_bLoaded;
    char m_szMessage[128];
    UINT m_nResourceID;
};

// An error the user has already been told about.
class CUserException : public CSimpleException {
    DECLARE_DYNAMIC(CUserException)
public:
    CUserException();
    ~CUserException() override;
};

[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, const char* lpszFileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, const char* lpszArchiveName = nullptr);
[[noreturn]] void AfxThrowUserException();

// One link of the chain of protected blocks. The chain top is kept per
// thread, so blocks running at the same time on two threads stay apart.
struct AFX_EXCEPTION_LINK {
    AFX_EXCEPTION_LINK();
    ~AFX_EXCEPTION_LINK();
    AFX_EXCEPTION_LINK(const AFX_EXCEPTION_LINK&) = delete;
    AFX_EXCEPTION_LINK& operator=(const AFX_EXCEPTION_LINK&) = delete;

    AFX_EXCEPTION_LINK* m_pLinkPrev;
    CException* m_pException;
};

// The calling thread's innermost protected block, or null.
AFX_EXCEPTION_LINK* AfxGetExceptionChainTop();
// Deletes the top link's recorded exception and pops the link.
void AfxTryCleanup();

} // namespace tv

// Protected block: TRY { ... } CATCH(CFileException, e) { ... } END_CATCH
#define TRY                                                          \
    {                                                                \
        ::tv::AFX_EXCEPTION_LINK _afxExceptionLink;                  \
        try
#define CATCH(class_name, e)                                         \
        catch (class_name * e)                                       \
        {                                                            \
            _afxExceptionLink.m_pException = e;
#define AND_CATCH(class_name, e)                                     \
        }                                                            \
        catch (class_name * e)                                       \
        {                                                            \
            _afxExceptionLink.m_pException = e;
#define END_CATCH                                                    \
        }                                                            \
    }
