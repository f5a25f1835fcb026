/*
 * Matches a path against a template's extension list, which is split at each semicolon and
 * compared piece by piece. The base class is asked first, but only its answer about an already
 * open document is used.
 */
#include "Mac/MacMFC/Document/MultiExtDocTemplate.h"

#include "Mac/MacMFC/AfxFunctions.h"

namespace tv {

IMPLEMENT_DYNAMIC(CMultiExtDocTemplate, CMultiDocTemplate)

CMultiExtDocTemplate::CMultiExtDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                           CRuntimeClass* pViewClass)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CMultiExtDocTemplate::~CMultiExtDocTemplate() = default;

CDocTemplate::Confidence CMultiExtDocTemplate::MatchDocType(LPCSTR lpszPathName, CDocument*& rpDocMatch)
{
    if (CMultiDocTemplate::MatchDocType(lpszPathName, rpDocMatch) == yesAlreadyOpen)
        return yesAlreadyOpen;
    CString strExtensions;
    if (!GetDocString(strExtensions, filterExt))
        return yesAttemptForeign;
    // For ".mid;.midi" the first round takes characters 0 to 3 and restarts at 5; the second finds
    // no semicolon, ends at length 10 and sets nStart to 11, which stops the loop.
    const CString strPathExt = FindFileExtension(lpszPathName);
    int nStart = 0;
    while (nStart <= strExtensions.GetLength()) {
        int nEnd = strExtensions.Find(';', nStart);
        if (nEnd < 0)
            nEnd = strExtensions.GetLength();
        const CString strExt = strExtensions.Mid(nStart, nEnd - nStart);
        // An empty piece would claim every path without extension.
        if (!strExt.IsEmpty() && strPathExt.CompareNoCase(strExt) == 0)
            return yesAttemptNative;
        nStart = nEnd + 1;
    }
    return yesAttemptForeign;
}

} // namespace tv
