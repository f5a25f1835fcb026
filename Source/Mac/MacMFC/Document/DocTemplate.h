#pragma once
// A document template ties a document class, a frame class and a view class
// to one resource id and its document strings, and creates documents with
// their frames.

#include "Mac/MacMFC/CmdTarget.h"
#include "Mac/MacMFC/String.h"

#include <functional>

class QStyle;

namespace tv {

class CDocument;
class CFrameWnd;

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    // The "\n"-separated fields of the document strings.
    enum DocStringIndex {
        windowTitle,      // empty for MDI documents
        docName,          // the base of untitled documents' titles
        fileNewName,
        filterName,       // e.g. "ZUZ Files (*.zuz)"
        filterExt,        // e.g. ".zuz"; several are separated by ';'
        regFileTypeId,
        regFileTypeName,
    };

    // How well a template fits a path.
    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,   // a foreign file that may still open
        yesAttemptNative,    // the extension matches
        yesAlreadyOpen,      // a document of the template has the path
    };

    ~CDocTemplate() override;

    // Loads the document strings of the resource id when they are empty.
    virtual void LoadTemplate();
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
    // The document belongs to this template from now on.
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    // The field of the index; FALSE, with the string emptied, when there is
    // no such field.
    virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;
    // yesAlreadyOpen with the document whose path equals the path (ignoring
    // case); else yesAttemptNative when the path's extension is the filter
    // extension (ignoring case); else yesAttemptForeign.
    virtual Confidence MatchDocType(LPCSTR lpszPathName, CDocument*& rpDocMatch);
    // A new document of the document class, added to the template; null
    // when it cannot be made.
    virtual CDocument* CreateNewDocument();
    // A new frame of the frame class, loaded for the document with a view of
    // the view class; null when it cannot be made.
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    // Puts the frame into the main frame's MDI area, shows it (when asked)
    // and lets it update its views and title.
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    // SaveModified of each document; FALSE at the first that refuses.
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    // A new document (null path) or one read from the file, shown in a new
    // frame; null, with the failure reported, when that fails.
    virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;
    virtual void OnIdle();

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
    // Templates made while the static registration runs belong to whoever
    // made them; the manager deletes the others.
    BOOL m_bAutoDelete = FALSE;

protected:
    // During static registration the template joins the static list, else
    // it loads its strings.
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
};

// Makes the style of each MDI sub-window a template adds, so that the
// framework does not depend on the user interface that draws it. The
// sub-window owns the style. An empty factory leaves the application's style.
using SubWindowStyleFactory = std::function<QStyle*()>;
void SetSubWindowStyleFactory(SubWindowStyleFactory factory);

} // namespace tv
