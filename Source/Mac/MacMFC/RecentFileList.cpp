/*
 * Keeps a fixed number of path slots, most recent first, where an empty string marks an unused
 * one. Add and Remove shift the slots in memory only, so their result lasts beyond the run only
 * after WriteList; ReadList fills the slots again. UpdateMenu turns the used slots into menu
 * items.
 */
#include "Mac/MacMFC/RecentFileList.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/Menu.h"
#include "Mac/MacMFC/WinApp.h"

#include <algorithm>
#include <cstring>

namespace tv {

CRecentFileList::CRecentFileList(UINT nStart, const char* lpszSection, const char* lpszEntryFormat, int nSize,
                                 int /*nMaxDispLen*/)
    : m_arrNames(static_cast<size_t>(std::max(nSize, 0)))
    , m_strSectionName(lpszSection)
    , m_strEntryFormat(lpszEntryFormat)
    , m_nStart(nStart)
{
}

CRecentFileList::~CRecentFileList() = default;

CString CRecentFileList::EntryName(int nIndex) const
{
    CString strEntry;
    // Entry 0 under a format such as "File%d" is stored as File1.
    strEntry.Format(m_strEntryFormat, nIndex + 1);
    return strEntry;
}

void CRecentFileList::Add(const char* lpszPathName)
{
    CString strFullPath;
    // The length is tested on the path as given and again on its full form, since a short relative
    // path can grow past the limit.
    if (lpszPathName == nullptr || std::strlen(lpszPathName) >= MAX_PATH || !AfxFullPath(strFullPath, lpszPathName)
        || strFullPath.GetLength() >= MAX_PATH)
        AfxThrowFileException(CFileException::badPath, -1, lpszPathName);
    if (m_arrNames.empty())
        return;

    // The search leaves out the last slot, so without an earlier match itMatch is that slot and
    // the shift overwrites it. From A, B, C, adding B gives B, A, C, while adding D gives D, A, B.
    const auto itMatch = std::find_if(m_arrNames.begin(), m_arrNames.end() - 1, [&](const CString& strName) {
        return AfxComparePath(strName, strFullPath);
    });
    std::move_backward(m_arrNames.begin(), itMatch, itMatch + 1);
    m_arrNames.front() = strFullPath;
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, const char*, int, BOOL) const
{
    if (nIndex < 0 || nIndex >= GetSize() || m_arrNames[static_cast<size_t>(nIndex)].IsEmpty())
        return FALSE;
    strName = m_arrNames[static_cast<size_t>(nIndex)];
    return TRUE;
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetSize())
        return;
    const auto itRemoved = m_arrNames.begin() + nIndex;
    // Removing index 0 from A, B, C leaves B, C and an empty slot; for the last index nothing
    // moves and only the clearing below counts.
    std::move(itRemoved + 1, m_arrNames.end(), itRemoved);
    m_arrNames.back().Empty();
}

void CRecentFileList::ReadList()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return;
    for (int i = 0; i < GetSize(); ++i)
        m_arrNames[static_cast<size_t>(i)] = pApp->GetProfileString(m_strSectionName, EntryName(i), "");
}

void CRecentFileList::WriteList()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return;
    // Empty slots are not written below, so without this their old paths would come back at the
    // next ReadList.
    pApp->WriteProfileString(m_strSectionName, nullptr, nullptr);
    for (int i = 0; i < GetSize(); ++i) {
        const CString& strName = m_arrNames[static_cast<size_t>(i)];
        if (!strName.IsEmpty())
            pApp->WriteProfileString(m_strSectionName, EntryName(i), strName);
    }
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI)
{
    if (pCmdUI == nullptr)
        return;
    QWidget* pMenu = pCmdUI->m_pMenu;
    // Read before the item is removed below, because the text is needed again once the list is
    // empty.
    if (m_strOriginal.IsEmpty() && pMenu != nullptr)
        CMenu::GetMenuString(pMenu, pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
    if (m_arrNames.empty() || m_arrNames.front().IsEmpty()) {
        // The items of entries shown before would keep offering files that
        // are no longer in the list.
        for (int i = 1; pMenu != nullptr && i < GetSize(); ++i)
            CMenu::RemoveMenu(pMenu, pCmdUI->m_nID + i, MF_BYCOMMAND);
        if (!m_strOriginal.IsEmpty())
            pCmdUI->SetText(m_strOriginal);
        pCmdUI->Enable(FALSE);
        return;
    }
    if (pMenu == nullptr)
        return;
    for (int i = 0; i < GetSize(); ++i)
        CMenu::RemoveMenu(pMenu, pCmdUI->m_nID + i, MF_BYCOMMAND);
    CString strName;
    // Ends at the first empty slot or at the list's size, so an entry behind a gap gets no item.
    for (int i = 0; GetDisplayName(strName, i); ++i) {
        CString strText;
        // The mask keeps the number within 0 to 15: with m_nStart 0, index 14 shows 15 and index
        // 15 shows 0.
        strText.Format("%d ", static_cast<int>((m_nStart + static_cast<UINT>(i) + 1) & 0xF));
        strText += strName;
        CMenu::InsertMenu(pMenu, pCmdUI->m_nIndex++, MF_BYPOSITION, static_cast<UINT_PTR>(pCmdUI->m_nID++), strText);
    }
    // Steps back onto the last item inserted: items put in at 4, 5 and 6 leave the index at 6.
    --pCmdUI->m_nIndex;
    pCmdUI->m_nIndexMax = CMenu::GetMenuItemCount(pMenu);
    pCmdUI->m_bEnableChanged = TRUE;
}

} // namespace tv
