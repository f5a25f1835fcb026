#pragma once
// Framework exceptions: heap objects thrown as pointers, caught in protected
// blocks whose links delete the caught exception when the block ends.

#include "Mac/MacMFC/Object.h"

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
