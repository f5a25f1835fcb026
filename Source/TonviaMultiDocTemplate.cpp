#include "TonviaMultiDocTemplate.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Tonvia4Doc.h"

namespace tv {

IMPLEMENT_DYNAMIC(CTonviaMultiDocTemplate, CMultiExtDocTemplate)

CTonviaMultiDocTemplate::~CTonviaMultiDocTemplate() = default;

CTonvia4Doc* CTonviaMultiDocTemplate::CreateDocumentFromPart(CTonvia4Doc* pSource, CPart* pPart)
{
    CDocument* pNew = CreateNewDocument();
    auto* pDocument = dynamic_cast<CTonvia4Doc*>(pNew);
    if (pDocument == nullptr) {
        delete pNew;
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_OK);
        return nullptr;
    }
    // The document must outlive a view that its frame makes and drops.
    const BOOL bAutoDelete = pDocument->m_bAutoDelete;
    pDocument->m_bAutoDelete = FALSE;
    CFrameWnd* pFrame = CreateNewFrame(pDocument, nullptr);
    pDocument->m_bAutoDelete = bAutoDelete;
    if (pFrame == nullptr) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_OK);
        delete pDocument;
        return nullptr;
    }
    SetDefaultTitle(pDocument);
    // A window over a document without the copy would show nothing: it
    // goes, and its last view takes the document along.
    if (!pDocument->InitFromPart(pSource, pPart)) {
        pFrame->DestroyWindow();
        if (m_docList.Find(pDocument) != nullptr && pDocument->GetFirstViewPosition() == nullptr)
            delete pDocument;
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_OK);
        return nullptr;
    }
    ++m_nUntitledCount;
    InitialUpdateFrame(pFrame, pDocument, TRUE);
    return pDocument;
}

} // namespace tv
