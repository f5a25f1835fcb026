#pragma once
// Enumerates the entries of one folder that match a pattern, over the
// emulated Win32 find functions.
//
//   CFileFind finder;
//   BOOL bWorking = finder.FindFile("/music/*.zuz");
//   while (bWorking) {
//       bWorking = finder.FindNextFile();
//       Use(finder.GetFilePath());
//   }

#include "Mac/MacMFC/Object.h"
#include "Mac/MacMFC/String.h"

#include <memory>

class QDateTime;

namespace tv {

class CTime;
struct WIN32_FIND_DATAA;

class CFileFind : public CObject {
    DECLARE_DYNAMIC(CFileFind)
public:
    CFileFind();
    ~CFileFind() override;
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // The current entry's name; empty without one.
    virtual CString GetFileName() const;
    // The root, a '/' unless the root ends with '/' or '\', and the name;
    // empty without a current entry.
    virtual CString GetFilePath() const;
    // "file://" and the file path; empty without a current entry.
    virtual CString GetFileURL() const;
    // The pattern's folder: the text before its last '/' or '\'.
    virtual CString GetRoot() const;
    // FALSE without a current entry or for a null target. The CTime forms
    // take the time as local time, leaving daylight saving to the C library.
    virtual BOOL GetLastWriteTime(CTime& refTime) const;
    virtual BOOL GetLastWriteTime(QDateTime* pTimeStamp) const;
    virtual BOOL GetLastAccessTime(CTime& refTime) const;
    virtual BOOL GetLastAccessTime(QDateTime* pTimeStamp) const;
    // The entry's metadata-change time: there is no creation time here.
    virtual BOOL GetCreationTime(CTime& refTime) const;
    virtual BOOL GetCreationTime(QDateTime* pTimeStamp) const;
    // Whether the current entry has one of the FILE_ATTRIBUTE_ bits.
    virtual BOOL MatchesMask(DWORD dwMask) const;
    virtual BOOL IsDots() const;
    // Ends an earlier search and starts one for "folder/name pattern" (the
    // name pattern as FindFirstFileA reads it). FALSE when nothing matches,
    // the pattern has no '/' or is MAX_PATH bytes or longer; a null pattern
    // is "*.*". The first entry becomes current with FindNextFile.
    virtual BOOL FindFile(const char* pstrName = "*.*");
    // Makes the next entry current; answers whether one more follows. After
    // a FALSE the current entry stays, and every further call answers FALSE.
    virtual BOOL FindNextFile();

    BOOL IsDirectory() const;
    // Frees both entries and ends the search; the root is kept.
    void Close();

private:
    std::unique_ptr<WIN32_FIND_DATAA> m_pFoundInfo;   // the current entry
    std::unique_ptr<WIN32_FIND_DATAA> m_pNextInfo;    // the entry after it
    HANDLE m_hContext = nullptr;                      // null: no search
    CString m_strRoot;
};

} // namespace tv
