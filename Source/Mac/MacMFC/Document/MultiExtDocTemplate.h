#pragma once
// A multi-document template whose filter extension may list several
// extensions, separated by ';' (".mid;.midi;.rmi").

#include "Mac/MacMFC/Document/MultiDocTemplate.h"

namespace tv {

class CMultiExtDocTemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(CMultiExtDocTemplate)
public:
    CMultiExtDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                         CRuntimeClass* pViewClass);
    ~CMultiExtDocTemplate() override;

    // yesAlreadyOpen for an open document of the path; yesAttemptNative when
    // the path's extension is one of the listed ones (ignoring case); else
    // yesAttemptForeign.
    Confidence MatchDocType(LPCSTR lpszPathName, CDocument*& rpDocMatch) override;
};

} // namespace tv
