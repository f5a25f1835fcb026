/*
 * Creates documents and frames from their runtime classes and looks after the documents a template
 * holds. The document list itself is left to derived classes and reached here through
 * GetFirstDocPosition and GetNextDoc. A template made during static registration waits in the
 * document manager's static list and gets its strings on adoption; a later one loads them at once.
 * CreateNewDocument makes the document, CreateNewFrame loads a frame for it, and
 * InitialUpdateFrame then puts that frame into the MDI area.
 */
#include "Mac/MacMFC/Document/DocTemplate.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CreateContext.h"
#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/MDIFrameWnd.h"
#include "Mac/MacMFC/PtrList.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <memory>
#include <utility>
#include <vector>

namespace tv {

namespace {

constexpr const char* kSubWindowIcon = ":/icons/sub_window/TV64_logo.png";

SubWindowStyleFactory& SubWindowStyleMaker()
{
    static SubWindowStyleFactory factory;   // GUI thread only
    return factory;
}

// A widget does not own its style: as the sub-window's child the style goes
// with it.
void InstallSubWindowStyle(QMdiSubWindow* pSubWindow)
{
    const SubWindowStyleFactory& factory = SubWindowStyleMaker();
    if (pSubWindow == nullptr || !factory)
        return;
    // A factory that returns null also leaves the sub-window with the application's style.
    QStyle* pStyle = factory();
    if (pStyle == nullptr)
        return;
    pStyle->setParent(pSubWindow);
    pSubWindow->setStyle(pStyle);
}

// Whether the document is still one of the template's.
bool HasDocument(const CDocTemplate& docTemplate, const CDocument* pDocument)
{
    // Only addresses are compared, so the pointer may be that of a document already deleted.
    POSITION pos = docTemplate.GetFirstDocPosition();
    while (pos != nullptr) {
        if (docTemplate.GetNextDoc(pos) == pDocument)
            return true;
    }
    return false;
}

} // namespace

void SetSubWindowStyleFactory(SubWindowStyleFactory factory)
{
    SubWindowStyleMaker() = std::move(factory);
}

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource)
    , m_pDocClass(pDocClass)
    , m_pFrameClass(pFrameClass)
    , m_pViewClass(pViewClass)
{
    if (CDocManager::bStaticInit) {
        if (CDocManager::pStaticList == nullptr)
            CDocManager::pStaticList = new CPtrList;
        if (CDocManager::pStaticDocManager == nullptr)
            CDocManager::pStaticDocManager = new CDocManager;
        CDocManager::pStaticList->AddTail(this);
    } else {
        m_bAutoDelete = TRUE;
        // Inside the constructor this runs the base version, even when a derived class overrides
        // it.
        LoadTemplate();
    }
}

CDocTemplate::~CDocTemplate()
{
    // A template made during static registration may go before the
    // application adopts the list.
    if (CDocManager::pStaticList != nullptr) {
        if (POSITION pos = CDocManager::pStaticList->Find(this))
            CDocManager::pStaticList->RemoveAt(pos);
    }
}

void CDocTemplate::LoadTemplate()
{
    // Loading twice does nothing, which matters because AddDocTemplate calls this again for a
    // template whose constructor has loaded the strings.
    if (m_strDocStrings.IsEmpty())
        m_strDocStrings.LoadString(m_nIDResource);
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    // The base only sets the back pointer; a derived class that keeps a list adds to it in its
    // override.
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    pDoc->m_pDocTemplate = nullptr;
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    // The index is the field's position: in "\nPlan\nPlan\nZUZ Files (*.zuz)\n.zuz" filterExt is 4
    // and gives ".zuz", while windowTitle is 0 and gives an empty string.
    return AfxExtractSubString(rString, m_strDocStrings, static_cast<int>(index));
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCSTR lpszPathName, CDocument*& rpDocMatch)
{
    rpDocMatch = nullptr;
    POSITION pos = GetFirstDocPosition();
    while (pos != nullptr) {
        CDocument* pDoc = GetNextDoc(pos);
        // An untitled document has no path to match.
        if (!pDoc->GetPathName().IsEmpty() && AfxComparePath(pDoc->GetPathName(), lpszPathName)) {
            rpDocMatch = pDoc;
            return yesAlreadyOpen;
        }
    }
    // Without an open document the extension decides, and a mismatch still counts as foreign, so
    // this version never turns a path down.
    CString strFilterExt;
    if (GetDocString(strFilterExt, filterExt) && !strFilterExt.IsEmpty())
        return FindFileExtension(lpszPathName).CompareNoCase(strFilterExt) == 0 ? yesAttemptNative : yesAttemptForeign;
    return yesAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (m_pDocClass == nullptr)
        return nullptr;
    std::unique_ptr<CObject> pObject(m_pDocClass->CreateObject());
    // A class that makes something other than a document ends here, and the smart pointer deletes
    // the object.
    auto* pDocument = dynamic_cast<CDocument*>(pObject.get());
    if (pDocument == nullptr)
        return nullptr;   // the trace of the failed creation goes nowhere
    pObject.release();
    AddDocument(pDocument);
    return pDocument;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    if (m_pFrameClass == nullptr)
        return nullptr;
    // The context lives on the stack, so it is valid only while LoadFrame runs.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;

    std::unique_ptr<CObject> pObject(m_pFrameClass->CreateObject());
    auto* pFrame = dynamic_cast<CFrameWnd*>(pObject.get());
    if (pFrame == nullptr)
        return nullptr;   // the trace of the failed creation goes nowhere
    // A frame that fails to load has no window yet and stays ours.
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    pObject.release();
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    auto* pMainFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    QMdiArea* pArea = pMainFrame != nullptr ? pMainFrame->GetMDIArea() : nullptr;
    QWidget* pWidget = pFrame->m_hWnd;
    if (pArea != nullptr && !IsSpecialHandle(pWidget)) {
        // The widget enters the MDI area before the frame's first update, so that the frame is
        // shown as a sub-window and not as a window of its own.
        InstallSubWindowStyle(pArea->addSubWindow(pWidget));
        if (pArea->viewMode() != QMdiArea::TabbedView)
            pWidget->adjustSize();
    }
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
    // The icon is set whether or not there is an MDI area.
    if (!IsSpecialHandle(pFrame->m_hWnd))
        pFrame->m_hWnd->setWindowIcon(QIcon(kSubWindowIcon));
}

BOOL CDocTemplate::SaveAllModified()
{
    POSITION pos = GetFirstDocPosition();
    while (pos != nullptr) {
        if (!GetNextDoc(pos)->SaveModified())
            return FALSE;
    }
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // Closing one document may close others: each is looked for again.
    std::vector<CDocument*> documents;
    POSITION pos = GetFirstDocPosition();
    while (pos != nullptr)
        documents.push_back(GetNextDoc(pos));
    // A closed auto-delete document is gone, so a pointer in the copy may no longer be valid; it
    // is used only while the template's own list still shows it.
    for (CDocument* pDoc : documents) {
        if (HasDocument(*this, pDoc))
            pDoc->OnCloseDocument();
    }
}

void CDocTemplate::OnIdle()
{
    POSITION pos = GetFirstDocPosition();
    while (pos != nullptr)
        GetNextDoc(pos)->OnIdle();
}

} // namespace tv
