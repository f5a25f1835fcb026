#pragma once
// The template of documents that each live in their own MDI frames.

#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/PtrList.h"

namespace tv {

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                      CRuntimeClass* pViewClass);
    // Deletes the documents still open: the template owns them.
    ~CMultiDocTemplate() override;

    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& rPos) const override;
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    // Creates the document and its frame, then starts a new document or
    // reads the file; on failure the frame (and with it the document) goes
    // and null is returned. A new untitled document counts for the next
    // default title.
    CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    // The document name with the next untitled number ("ZUZ4"), or
    // "untitled" without a document name.
    void SetDefaultTitle(CDocument* pDocument) override;

    CPtrList m_docList;
    int m_nUntitledCount = 0;

protected:
    // A new document of the class with a new frame (and view) for it; null,
    // with the user told and nothing left behind, when either cannot be
    // made.
    CDocument* CreateDocumentAndFrame(CFrameWnd*& pFrame);
    // Destroys the frame and with it the document, which has failed to fill.
    void DiscardDocumentAndFrame(CDocument* pDocument, CFrameWnd* pFrame);
};

} // namespace tv
