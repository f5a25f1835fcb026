#pragma once
// The document base: title, path and modified flag of one document, the
// views that show it, and its open, save, close and save-changes logic.

#include "Mac/MacMFC/CmdTarget.h"
#include "Mac/MacMFC/PtrList.h"
#include "Mac/MacMFC/String.h"
#include "Resources/ResourceIds.h"

namespace tv {

class CDocTemplate;
class CException;
class CFile;
class CFileException;
class CFrameWnd;
class CView;
class TVQtActionManager;

// Commands the document takes.
constexpr UINT ID_FILE_CLOSE = 57602;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 57604;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    // Leaves its views (their document pointer cleared) and its template.
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    const CString& GetPathName() const { return m_strPathName; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    // Stores the title and renumbers the frames, which retitles them.
    virtual void SetTitle(LPCSTR lpszTitle);
    // Stores the full path, clears the embedded flag and takes the file
    // title as title; adds the path to the recent files when asked. A path
    // of 260 characters or more, or one without a full form, throws
    // CFileException badPath.
    virtual void SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU = TRUE);
    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL bModified = TRUE);
    virtual POSITION GetFirstViewPosition() const;
    // The view at the position, which moves on (null after the last view).
    virtual CView* GetNextView(POSITION& rPosition) const;
    // An emptied view list closes an auto-delete document; otherwise the
    // frames are renumbered.
    virtual void OnChangedViewList();
    // Empties the document's data; nothing here.
    virtual void DeleteContents();
    virtual BOOL OnNewDocument();
    // Reads the document through an archive over the file; an empty file is
    // not read. A failure is reported in one message box and leaves the
    // document empty; FALSE then.
    virtual BOOL OnOpenDocument(LPCSTR lpszPathName);
    // Writes the document through an archive over a file that replaces the
    // target only when it is complete, so a failed save leaves the target
    // as it was. A failure is reported in one message box; FALSE then.
    virtual BOOL OnSaveDocument(LPCSTR lpszPathName);
    // Destroys every frame that shows the document, empties it and, with
    // auto-delete, deletes it.
    virtual void OnCloseDocument();
    // The message box of a failed open or save: the text of a file
    // exception, else the text of the id that fits the exception (the
    // default id when none does) with the file title as "%1". A user
    // exception has been reported already; e may be null.
    virtual void ReportSaveLoadException(LPCSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault);
    // A new file object opened on the path, or null (the record filled)
    // when it does not open. Written files replace their target only when
    // closed without error.
    virtual CFile* GetFile(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError);
    // Closes (or, with bAbort, abandons) the file and deletes it; a failing
    // close throws after the file is deleted.
    virtual void ReleaseFile(CFile* pFile, BOOL bAbort);
    // TRUE when the document has several frames; else SaveModified.
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    // Asks whether to save a modified document: Yes saves (the answer is the
    // save's), No keeps the changes unsaved (TRUE), Cancel answers FALSE.
    virtual BOOL SaveModified();
    virtual void PreCloseFrame(CFrameWnd* pFrame);
    // Saves under the path; without one the user picks the name, proposed
    // from the document. With bReplace the document takes the new name.
    virtual BOOL DoSave(LPCSTR lpszPathName, BOOL bReplace = TRUE);
    // Saves under the document's path, or asks for a name when the file is
    // read-only or gone.
    virtual BOOL DoFileSave();
    // Numbers the frames of the visible views 1, 2, ... (0 when there is one
    // frame) and retitles them.
    virtual void UpdateFrameCounts();
    virtual void OnIdle();
    virtual void OnFileClose();
    virtual void OnFileSave();
    virtual void OnFileSaveAs();

    // The document's handlers, then its template's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Appends the view, makes this its document and tells OnChangedViewList.
    void AddView(CView* pView);
    // Takes the view out and tells OnChangedViewList, which may delete the
    // document.
    void RemoveView(CView* pView);
    // OnUpdate of every view but the sender, in list order.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

    // Registers the document commands (close, save, save as) with the
    // action manager.
    static void RegisterCommands(TVQtActionManager& manager);

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    CPtrList m_viewList;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;   // deleted when its last view goes
    BOOL m_bEmbedded = FALSE;

protected:
    // Only as the base of a document class.
    CDocument() = default;

private:
    // ReportSaveLoadException, whose own failure is not reported further.
    void ReportSaveLoadFailure(LPCSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault);
};

} // namespace tv
