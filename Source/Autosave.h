#pragma once
// Autosave: each score document with unsaved changes writes its score to
// its own file in the autosave folder every N edits or M minutes, as set,
// with the document's path and title in an origin file beside it. Saving
// the document or closing it deletes both. A file still there at the next
// start belongs to a run that ended abnormally and is offered for
// retrieval; the retrieved document takes its path and title back.

#include "Mac/MacMFC/String.h"

namespace tv {

class CTonvia4Doc;

class CAutosave {
public:
    // What the origin file keeps of the document an autosave file was
    // written for.
    struct Origin {
        CString strPath;   // empty for a document without a file of its own
        CString strTitle;
        bool bSaveAsRequired = false;
    };

    // Takes the next file number (application property 1537 + 1, wrapping
    // at 10000) whose file is neither in the folder nor another document's,
    // and stores it back. Nothing is written yet.
    CAutosave();
    // Deletes the document's file, whether or not it was ever written.
    ~CAutosave();
    CAutosave(const CAutosave&) = delete;
    CAutosave& operator=(const CAutosave&) = delete;

    void SetDocument(CTonvia4Doc* pDocument) { m_pDocument = pDocument; }
    int GetFileNumber() const { return m_nFileNumber; }
    // "recover%04d.zuz".
    const CString& GetFileName() const { return m_strFileName; }

    // One push, undo or redo: saves every N-th edit under the rules 1 and 2.
    void OnEdit();
    // One minute: saves every M-th tick under the rules 0 and 2.
    void OnTick();
    // Writes the document's score to the file and its origin beside it,
    // unless the document is busy or not ready; a failure is ignored. A
    // document without unsaved changes writes nothing and removes the files
    // it wrote before.
    void SaveNow();
    // The document's own file holds its work: the autosave file and its
    // origin go.
    void RemoveFiles();

    // TEMP + "/Autosave", or "Autosave" in the data folder without TEMP;
    // created when missing, answered with a trailing '/'.
    static CString GetAutosaveFolder();
    // Whether the folder holds a score file left over from another run;
    // folders, origins and the files of this run's documents do not count.
    static BOOL HasAutosavedFiles();
    // Offers the first file left over: asked once per run, Yes opens it as
    // a modified document; the file and its origin are deleted either way.
    static void RecoverAutosavedFiles();
    // RecoverAutosavedFiles later, from the event loop.
    static void PostRecoverAutosavedFiles();
    // The file being retrieved while its document opens; empty otherwise.
    static const CString& GetRecoveryPath();
    // The origin written beside the file being retrieved; empty fields
    // when there is none or it does not read.
    static Origin ReadRecoveryOrigin();
    // The title a retrieved document shows until it is saved.
    static CString MarkRecovered(const CString& strTitle);

private:
    CTonvia4Doc* m_pDocument = nullptr;
    int m_nEditCounter = 0;
    int m_nTickCounter = 0;
    int m_nFileNumber = 0;
    CString m_strFileName;
};

} // namespace tv
