#pragma once
// The file a document saves through: a truncating create writes a new file
// beside the target, which replaces the target only when Close succeeds.

#include "Mac/MacMFC/IO/File.h"

#include <string_view>

namespace tv {

class CMirrorFile : public CFile {
    DECLARE_DYNAMIC(CMirrorFile)
public:
    CMirrorFile();
    // An unfinished save is discarded: the target stays as it was.
    ~CMirrorFile() override;

    // With modeCreate and without modeNoTruncate, creates a new file under
    // a fresh name in the target's folder and writes there; the file name
    // stays the target's. Fails, with the record filled, when the target is
    // a folder or marked read-only or the new file cannot be created; the
    // target is never opened then. Other modes open the target itself.
    BOOL Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    // Closes and deletes the mirror; the target stays untouched.
    void Abort() override;
    // Writes the mirror through to the disk and renames it over the target
    // in one step. On failure the mirror is deleted, the target stays as it
    // was, and a CFileException with the cause is thrown.
    void Close() override;

protected:
    CString m_strMirrorName;   // the file written in place of the target; empty when none

private:
    CString m_strMirrorTarget;   // the file the mirror replaces (links followed)
};

// Writes the bytes as the whole new content of the file through a mirror:
// false, with the old file as it was, when any step fails.
bool WriteFileThroughMirror(const CString& strPath, std::string_view bytes);

} // namespace tv
