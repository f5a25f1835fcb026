#include "Mac/MacMFC/Exception.h"

namespace tv {

namespace {
thread_local AFX_EXCEPTION_LINK* t_pExceptionChainTop = nullptr;
}

IMPLEMENT_DYNAMIC(CException, CObject)

CException::CException()
    : m_bAutoDelete(1)
{
}

CException::~CException() = default;

void CException::Delete()
{
    if (m_bAutoDelete > 0)
        delete this;
}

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

void AfxTryCleanup()
{
    AFX_EXCEPTION_LINK* pLink = t_pExceptionChainTop;
    if (pLink == nullptr)
        return;
    if (pLink->m_pException != nullptr) {
        CException* pException = pLink->m_pException;
        pLink->m_pException = nullptr;
        pException->Delete();
    }
    t_pExceptionChainTop = pLink->m_pLinkPrev;
}

} // namespace tv
