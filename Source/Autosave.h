#pragma once
// Autosave: each score document writes its score to its own file in the
// autosave folder every N edits or M minutes, as set, and deletes the file
// when it closes. A file still there at the next start belongs to a run
// that ended abnormally and is offered for retrieval.

#include "Mac/MacMFC/String.h"

namespace tv {

class CTonvia4Doc;

class CAutosave {
public:
    // Takes the next file number (application property 1537 + 1, wrapping
    // at 10000) whose file is not in the folder, and stores it back.
    // Nothing is written yet.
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
    // Writes the document's score to the file unless the document is busy
    // or not ready; a failure is ignored.
    void SaveNow();

    // TEMP + "/Autosave", or "Autosave" in the data folder without TEMP;
    // created when missing, answered with a trailing '/'.
    static CString GetAutosaveFolder();
    // Whether the folder holds a file (folders do not count).
    static BOOL HasAutosavedFiles();
    // Offers the first file: asked once per run, Yes opens it as an
    // untitled, modified document; the file is deleted either way.
    static void RecoverAutosavedFiles();
    // RecoverAutosavedFiles later, from the event loop.
    static void PostRecoverAutosavedFiles();
    // The file being retrieved while its document opens; empty otherwise.
    static const CString& GetRecoveryPath();

private:
    CTonvia4Doc* m_pDocument = nullptr;
    int m_nEditCounter = 0;
    int m_nTickCounter = 0;
    int m_nFileNumber = 0;
    CString m_strFileName;
};

} // namespace tv
