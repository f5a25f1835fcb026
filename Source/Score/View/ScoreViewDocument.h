#pragma once
// What the score view needs of the document it shows. The score document of
// the application layer implements it.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CMultiOperation;
class COperationManager;
class CPart;
class CScore;
class CTonvia4View;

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
    // Around printing: the pages centred for the output as a step of
    // their own, and afterwards the history as it was. Apply answers the
    // step to come back to; the base centres nothing.
    virtual CMultiOperation* ApplyPageCentering(CTonvia4View* /*pView*/) { return nullptr; }
    virtual void RevertPageCentering(CMultiOperation* /*pRemembered*/, CTonvia4View* /*pView*/) {}
    // A new document holding a copy of the part, shown in a window of its
    // own; null when none could be made (the base makes none).
    virtual CScoreViewDocument* CreateDocumentFromPart(CPart* /*pPart*/) { return nullptr; }
    // The document's MIDI model plays; false without one.
    virtual bool IsMidiPlaying() const { return false; }
};

} // namespace tv
