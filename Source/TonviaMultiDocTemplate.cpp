/*
 * Makes a score document out of one part of another score: the document and frame are created
 * first, the part is copied in, and the frame gets its initial update last.
 */
#include "TonviaMultiDocTemplate.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Tonvia4Doc.h"

namespace tv {

IMPLEMENT_DYNAMIC(CTonviaMultiDocTemplate, CMultiExtDocTemplate)

CTonviaMultiDocTemplate::~CTonviaMultiDocTemplate() = default;

CTonvia4Doc* CTonviaMultiDocTemplate::CreateDocumentFromPart(CTonvia4Doc* pSource, CPart* pPart)
{
    CFrameWnd* pFrame = nullptr;
    CDocument* pNew = CreateDocumentAndFrame(pFrame);
    if (pNew == nullptr)
        return nullptr;
    SetDefaultTitle(pNew);
    // A window over a document without the copy would show nothing.
    auto* pDocument = dynamic_cast<CTonvia4Doc*>(pNew);
    if (pDocument == nullptr || !pDocument->InitFromPart(pSource, pPart)) {
        // Takes pNew, since pDocument is null when the cast failed.
        DiscardDocumentAndFrame(pNew, pFrame);
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_OK);
        return nullptr;
    }
    // Counted after the copy has succeeded, so a failed attempt leaves the number unchanged.
    ++m_nUntitledCount;
    InitialUpdateFrame(pFrame, pDocument, TRUE);
    return pDocument;
}

} // namespace tv
