#pragma once
// The most-recently-used file list of the application, kept in the profile.

#include "Mac/MacMFC/Object.h"
#include "Mac/MacMFC/String.h"

#include <vector>

namespace tv {

class CCmdUI;

class CRecentFileList : public CObject {
public:
    // nSize empty entries. Entry i (from 0) is stored in the profile section
    // under the entry format filled with i + 1. The display length is kept
    // for the callers' sake and changes nothing.
    CRecentFileList(UINT nStart, const char* lpszSection, const char* lpszEntryFormat, int nSize,
                    int nMaxDispLen = 30);
    ~CRecentFileList() override;

    int GetSize() const { return static_cast<int>(m_arrNames.size()); }
    // The full path of an entry, most recent first; empty for an unused one.
    const CString& operator[](int nIndex) const { return m_arrNames.at(static_cast<size_t>(nIndex)); }

    // Puts the full path of the file first. An entry naming the same path
    // (ignoring case) moves up from its place, else every entry moves down
    // and the last one drops out. Throws CFileException (badPath) for a path
    // of 260 bytes or more, or one without a full form shorter than that.
    void Add(const char* lpszPathName);
    // The entry's full path, unabbreviated (the folder arguments change
    // nothing); FALSE for an empty entry or an index out of range.
    BOOL GetDisplayName(CString& strName, int nIndex, const char* lpszCurDir = nullptr, int nCurDir = 0,
                        BOOL bAtLeastName = TRUE) const;
    // Empties the entry; the later entries move up. Indexes out of range
    // change nothing.
    void Remove(int nIndex);

    // Through the application's profile; nothing without an application.
    void ReadList();
    // Replaces the whole section by the entries that are in use.
    void WriteList();

    // The update of the list's first command. In a menu the command's item
    // gives way to one numbered item per entry in use; while the list is
    // empty the item shows its own text again, disabled.
    void UpdateMenu(CCmdUI* pCmdUI);

private:
    CString EntryName(int nIndex) const;

    std::vector<CString> m_arrNames;
    CString m_strSectionName;
    CString m_strEntryFormat;
    CString m_strOriginal;   // the menu item's own text, kept at the first update
    UINT m_nStart;           // added to the entry numbers of the item texts
};

} // namespace tv
