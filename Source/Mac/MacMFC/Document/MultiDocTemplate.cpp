/*
 * Keeps the list of open documents for one template and builds each document together with its
 * frame. Opening runs in a fixed order: create document and frame, fill the document by
 * OnNewDocument or OnOpenDocument, then run InitialUpdateFrame. A document that fails to fill is
 * discarded along with its frame before that last step. The list is shared state: the destructor
 * and the discard step both read it to learn which documents still exist.
 */
#include "Mac/MacMFC/Document/MultiDocTemplate.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FrameWnd.h"

namespace tv {

IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
    // A template constructed while bStaticInit is set leaves this constructor without LoadTemplate
    // having run.
    if (!CDocManager::bStaticInit)
        LoadTemplate();
}

// The loop ends only because deleting a document takes it out of the list; one that stayed would
// be deleted again in the next round.
CMultiDocTemplate::~CMultiDocTemplate()
{
    // Each document leaves the list as it goes.
    while (!m_docList.IsEmpty())
        delete static_cast<CDocument*>(m_docList.GetHead());
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const
{
    return m_docList.GetHeadPosition();
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const
{
    return static_cast<CDocument*>(m_docList.GetNext(rPos));
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    // Find answers null for a document that is not listed, and the list then stays as it is.
    if (POSITION pos = m_docList.Find(pDoc))
        m_docList.RemoveAt(pos);
}

CDocument* CMultiDocTemplate::CreateDocumentAndFrame(CFrameWnd*& pFrame)
{
    pFrame = nullptr;
    CDocument* pDocument = CreateNewDocument();
    if (pDocument == nullptr) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_OK);
        return nullptr;
    }

    // The document must outlive a view that its frame makes and drops.
    const BOOL bAutoDelete = pDocument->m_bAutoDelete;
    pDocument->m_bAutoDelete = FALSE;
    pFrame = CreateNewFrame(pDocument, nullptr);
    // The saved setting is put back before the result is checked, so a document that survives
    // closes in its usual way.
    pDocument->m_bAutoDelete = bAutoDelete;
    if (pFrame == nullptr) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_OK);
        // With auto-delete off during frame creation, a failed frame leaves the document alive, so
        // it is deleted here.
        delete pDocument;
        return nullptr;
    }
    return pDocument;
}

void CMultiDocTemplate::DiscardDocumentAndFrame(CDocument* pDocument, CFrameWnd* pFrame)
{
    // The frame's last view takes the document along; a document that is
    // left without views is deleted here.
    pFrame->DestroyWindow();
    // The order of the tests matters: Find compares only the pointer value, so a document already
    // deleted with its frame is not dereferenced.
    if (m_docList.Find(pDocument) != nullptr && pDocument->GetFirstViewPosition() == nullptr)
        delete pDocument;
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible)
{
    CFrameWnd* pFrame = nullptr;
    CDocument* pDocument = CreateDocumentAndFrame(pFrame);
    if (pDocument == nullptr)
        return nullptr;

    if (lpszPathName == nullptr) {
        SetDefaultTitle(pDocument);
        if (!bMakeVisible)
            pDocument->m_bEmbedded = TRUE;
        if (!pDocument->OnNewDocument()) {
            DiscardDocumentAndFrame(pDocument, pFrame);
            return nullptr;
        }
        // Counted only after success, so a failed new document leaves its number to the next one.
        ++m_nUntitledCount;
    } else {
        pDocument->BeginWaitCursor();
        const BOOL bOpened = pDocument->OnOpenDocument(lpszPathName);
        // Ends the wait cursor before the result is checked, so success and failure both leave it
        // balanced.
        pDocument->EndWaitCursor();
        if (!bOpened) {
            DiscardDocumentAndFrame(pDocument, pFrame);
            return nullptr;
        }
        // Comes after the read, so a file that failed to open is not added to the recent files
        // here.
        pDocument->SetPathName(lpszPathName);
    }

    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    return pDocument;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString strDocName;
    if (GetDocString(strDocName, docName) && !strDocName.IsEmpty()) {
        CString strNumber;
        // With three untitled documents counted so far, the name gets the suffix 4. The count
        // itself changes in OpenDocumentFile.
        strNumber.Format("%d", m_nUntitledCount + 1);
        strDocName += strNumber;
    } else {
        strDocName.LoadString(AFX_IDS_UNTITLED);
    }
    pDocument->SetTitle(strDocName);
}

} // namespace tv
