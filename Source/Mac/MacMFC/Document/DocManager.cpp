/*
 * Keeps the application's document templates in one ordered list, which opening, saving, closing
 * and counting documents all walk. Templates built before the application adopts them wait in a
 * static list; a null passed to AddDocTemplate moves them over and ends that registration. Opening
 * asks the templates in turn how well they fit a path and hands the file to the best one. The file
 * prompt builds an MFC filter text from the templates' strings, turns it into Qt's form and runs
 * the dialog.
 */
#include "Mac/MacMFC/Document/DocManager.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/View.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include <utility>

namespace tv {

namespace {

// Adds the template's entry, "name\0*.ext1;*.ext2\0", when it has both a
// filter name and a filter extension.
void AppendFilterSuffix(std::string& strFilter, const CDocTemplate& docTemplate)
{
    CString strFilterExt;
    CString strFilterName;
    if (!docTemplate.GetDocString(strFilterExt, CDocTemplate::filterExt) || strFilterExt.IsEmpty()
        || !docTemplate.GetDocString(strFilterName, CDocTemplate::filterName) || strFilterName.IsEmpty())
        return;
    strFilter += strFilterName.GetString();
    strFilter += '\0';
    int nStart = 0;
    // One round per extension: ".abc;.def" becomes "*.abc;*.def;", and the last semicolon is then
    // overwritten by the NUL that ends the entry. When no semicolon is left, the rest of the
    // string is the final extension.
    while (nStart <= strFilterExt.GetLength()) {
        int nEnd = strFilterExt.Find(';', nStart);
        if (nEnd < 0)
            nEnd = strFilterExt.GetLength();
        strFilter += '*';
        strFilter += strFilterExt.Mid(nStart, nEnd - nStart).GetString();
        strFilter += ';';
        nStart = nEnd + 1;
    }
    strFilter.back() = '\0';
}

// The dialog's start: the name in the documents folder, a full path as it is.
QString StartPath(const CString& strFileName)
{
    const QString strName = strFileName.ToQString();
    if (QDir::isAbsolutePath(strName))
        return strName;
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    return (folders.isEmpty() ? QString() : folders.first()) + "/" + strName;
}

} // namespace

IMPLEMENT_DYNAMIC(CDocManager, CObject)

BOOL CDocManager::bStaticInit = TRUE;
CPtrList* CDocManager::pStaticList = nullptr;
CDocManager* CDocManager::pStaticDocManager = nullptr;

CDocManager::CDocManager() = default;

CDocManager::~CDocManager()
{
    POSITION pos = m_templateList.GetHeadPosition();
    while (pos != nullptr) {
        // GetNext moves pos on first, so this entry can be removed without losing the place in the
        // list.
        const POSITION posTemplate = pos;
        auto* pTemplate = static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
        if (pTemplate->m_bAutoDelete) {
            m_templateList.RemoveAt(posTemplate);
            delete pTemplate;
        }
    }
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (pTemplate == nullptr) {
        // Taken from the head one by one, so the templates keep the order in which they were made;
        // OpenDocumentFile prefers the earlier of two equal matches.
        if (pStaticList != nullptr) {
            while (!pStaticList->IsEmpty())
                AddDocTemplate(static_cast<CDocTemplate*>(pStaticList->RemoveHead()));
            // The pointer must be null once the list is gone, because a template's destructor
            // searches the list whenever the pointer is set.
            delete std::exchange(pStaticList, nullptr);
        }
        // From here on a new template loads its own strings and counts as auto-delete, instead of
        // joining the static list.
        bStaticInit = FALSE;
        return;
    }
    pTemplate->LoadTemplate();
    m_templateList.AddTail(pTemplate);
}

POSITION CDocManager::GetFirstDocTemplatePosition() const
{
    return m_templateList.GetHeadPosition();
}

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const
{
    return static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
}

void CDocManager::RegisterShellFileTypes(BOOL)
{
}

CDocument* CDocManager::OpenDocumentFile(LPCSTR lpszFileName)
{
    if (lpszFileName == nullptr || *lpszFileName == '\0')
        return nullptr;
    // Open documents keep full paths.
    CString strPath(lpszFileName);
    CString strFullPath;
    if (AfxFullPath(strFullPath, lpszFileName))
        strPath = strFullPath;

    CDocTemplate* pBestTemplate = nullptr;
    CDocument* pOpenDocument = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != nullptr && bestMatch != CDocTemplate::yesAlreadyOpen) {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        CDocument* pMatch = nullptr;
        const CDocTemplate::Confidence match = pTemplate->MatchDocType(strPath, pMatch);
        // Only a strictly better match replaces the current one, so the earlier template wins a
        // tie. With a foreign match (3) first and a native one (4) second, the second is taken; an
        // open document (5) ends the search.
        if (match > bestMatch) {
            bestMatch = match;
            pBestTemplate = pTemplate;
            pOpenDocument = pMatch;
        }
    }
    if (pBestTemplate == nullptr)
        return nullptr;

    if (bestMatch == CDocTemplate::yesAlreadyOpen) {
        // The file is not read again. A document without views is returned with no frame
        // activated.
        POSITION posView = pOpenDocument->GetFirstViewPosition();
        if (CView* pView = pOpenDocument->GetNextView(posView)) {
            if (CFrameWnd* pFrame = pView->GetParentFrame())
                pFrame->ActivateFrame();
        }
        return pOpenDocument;
    }
    return pBestTemplate->OpenDocumentFile(strPath);
}

BOOL CDocManager::SaveAllModified()
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != nullptr) {
        if (!GetNextDocTemplate(pos)->SaveAllModified())
            return FALSE;
    }
    return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession)
{
    // This loop asks nothing about unsaved changes; SaveAllModified has to run first when the user
    // should be asked.
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != nullptr)
        GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

int CDocManager::GetOpenDocumentCount()
{
    int nCount = 0;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != nullptr) {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        POSITION posDoc = pTemplate->GetFirstDocPosition();
        while (posDoc != nullptr) {
            pTemplate->GetNextDoc(posDoc);
            ++nCount;
        }
    }
    return nCount;
}

BOOL CDocManager::DoPromptFileName(CString& fileName, UINT, DWORD, BOOL bOpenFileDialog, CDocTemplate* pTemplate)
{
    std::string strFilter;
    if (pTemplate != nullptr) {
        AppendFilterSuffix(strFilter, *pTemplate);
    } else {
        POSITION pos = GetFirstDocTemplatePosition();
        while (pos != nullptr)
            AppendFilterSuffix(strFilter, *GetNextDocTemplate(pos));
    }
    const CString strQtFilter = QtFilterFromMfcFilter(strFilter);
    const QString strStartPath = StartPath(fileName);

    FileDialogRequest request;
    request.strStartPath = strStartPath;
    request.strFilter = strQtFilter.ToQString();
    request.mode = bOpenFileDialog ? FileDialogRequest::Mode::Open : FileDialogRequest::Mode::Save;
    // value(0) gives an empty string when the dialog returns no file, so a cancel also empties the
    // caller's name.
    fileName = CString(RunFileDialog(request).files.value(0));
    return !fileName.IsEmpty();
}

BOOL CDocManager::OnDDECommand(LPSTR)
{
    return FALSE;
}

void CDocManager::OnFileNew()
{
}

void CDocManager::OnFileOpen()
{
}

CString QtFilterFromMfcFilter(const std::string& strMfcFilter)
{
    // The lazy match stops at the nearest NUL, so each pattern part is taken alone:
    // "A\0*.a\0B\0*.b\0" becomes "A;;B;;", and the chop leaves "A;;B". Qt reads the patterns from
    // the parentheses in the names, as in "ZUZ Files (*.zuz)".
    static const QRegularExpression patterns(QStringLiteral("\\x{0}.*?\\x{0}"));
    // The size is passed explicitly, since the text contains NULs that would otherwise end it.
    QString strFilter = QString::fromUtf8(strMfcFilter.data(), static_cast<qsizetype>(strMfcFilter.size()));
    strFilter.replace(patterns, QStringLiteral(";;"));
    if (strFilter.endsWith(QStringLiteral(";;")))
        strFilter.chop(2);
    return CString(strFilter);
}

} // namespace tv
