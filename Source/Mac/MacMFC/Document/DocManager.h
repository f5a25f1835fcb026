#pragma once
// The document manager: owns the application's document templates, asks
// them to save or close their documents and runs the file dialog of Save As.

#include "Mac/MacMFC/Object.h"
#include "Mac/MacMFC/PtrList.h"
#include "Mac/MacMFC/String.h"

#include <functional>
#include <string>

namespace tv {

class CDocTemplate;
class CDocument;

class CDocManager : public CObject {
    DECLARE_DYNAMIC(CDocManager)
public:
    CDocManager();
    // Deletes the templates that are auto-delete.
    ~CDocManager() override;

    // Loads the template and appends it. Null moves the templates of the
    // static list here, deletes that list and ends the static registration.
    virtual void AddDocTemplate(CDocTemplate* pTemplate);
    virtual POSITION GetFirstDocTemplatePosition() const;
    virtual CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    // No effect: there is no shell registry.
    virtual void RegisterShellFileTypes(BOOL bCompat);
    // Opens the file through the template that fits it best; a file that is
    // open already has its frame brought to the front and is returned. Null
    // when no template fits or the open fails.
    virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
    // FALSE as soon as one template's documents refuse.
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual int GetOpenDocumentCount();
    // Lets the user pick a file, starting from the given name in the
    // documents folder (a full path as it is), with the filters of the
    // template (of every template without one). The chosen path replaces
    // the name; FALSE when the user cancels. The title and flags are not
    // used.
    virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate* pTemplate);
    // No effect: FALSE.
    virtual BOOL OnDDECommand(LPSTR lpszCommand);
    virtual void OnFileNew();
    virtual void OnFileOpen();

    // Templates made while this is set join the static list (made on first
    // need, as is the static manager) until the application adopts them.
    static BOOL bStaticInit;
    static CPtrList* pStaticList;
    static CDocManager* pStaticDocManager;

    CPtrList m_templateList;
};

// The MFC filter text ("name\0*.ext;*.ext\0" per entry) as a Qt filter list
// ("name;;name"): each NUL-delimited pattern part becomes ";;", and the
// trailing ";;" goes.
CString QtFilterFromMfcFilter(const std::string& strMfcFilter);

} // namespace tv
