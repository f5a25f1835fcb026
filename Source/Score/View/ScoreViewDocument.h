#pragma once
// What the score view needs of the document it shows. The score document of
// the application layer implements it.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class COperationManager;
class CScore;

class CScoreViewDocument {
public:
    virtual ~CScoreViewDocument() = default;

    // Null while the document has no score.
    virtual CScore* GetScore() const = 0;
    virtual COperationManager* GetOperationManager() const = 0;
    // While a long task works on the document the view only says so.
    virtual bool IsBusy() const = 0;
    // Set once creating or opening the document has completed.
    virtual BOOL IsReady() const = 0;
    // The view's timers that neither it nor its editing context handle.
    virtual void OnTimer(UINT_PTR nIDEvent) = 0;
    // The view shows the opened document for the first time.
    virtual void OnShownAfterOpening() {}
    // A view has painted the document on the screen.
    virtual void OnViewPainted() {}
    // The name when it is not empty, else where an export of a document
    // without a path goes: the score document proposes a file named after
    // the score with the extension; the base has no proposal.
    virtual CString GetDefaultExportPath(const CString& strName, const CString& /*strExtension*/) const
    {
        return strName;
    }
};

} // namespace tv
