#pragma once
// The page tree of a property set as the settings dialog shows it: pages
// named by a string id, holding titled groups of items.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/String.h"

#include <map>
#include <memory>
#include <vector>

namespace tv {

class CPropertyItem;
class CPropertyPageNode;
class CPropertySet;
class CWnd;

class CPropertyGroup {
public:
    CPropertyGroup(CPropertyPageNode* pPage, UINT nTitleId, const CString& strTitle, const CRect& rect);
    ~CPropertyGroup();
    CPropertyGroup(const CPropertyGroup&) = delete;
    CPropertyGroup& operator=(const CPropertyGroup&) = delete;

    CPropertyPageNode* GetPage() const { return m_pPage; }
    UINT GetTitleId() const { return m_nTitleId; }
    const CString& GetTitle() const { return m_strTitle; }
    const CRect& GetRect() const { return m_rect; }
    // Items by property id; the set owns them.
    const std::map<UINT, CPropertyItem*>& GetItems() const { return m_items; }
    void AddItem(CPropertyItem* pItem);
    // Window objects the dialog made for the group, deleted on release.
    void KeepWindow(std::unique_ptr<CWnd> pWnd);
    void ReleaseWindows();

private:
    CPropertyPageNode* m_pPage;
    CString m_strTitle;
    UINT m_nTitleId;
    CRect m_rect;
    std::map<UINT, CPropertyItem*> m_items;
    std::vector<std::unique_ptr<CWnd>> m_windows;
};

class CPropertyPageNode {
public:
    using GroupMap = std::map<UINT, std::unique_ptr<CPropertyGroup>>;

    CPropertyPageNode(CPropertySet* pSet, UINT nNameId);
    ~CPropertyPageNode();
    CPropertyPageNode(const CPropertyPageNode&) = delete;
    CPropertyPageNode& operator=(const CPropertyPageNode&) = delete;

    CPropertySet* GetSet() const { return m_pSet; }
    UINT GetNameId() const { return m_nNameId; }
    const GroupMap& GetGroups() const { return m_groups; }
    // Takes the group under the key and answers it.
    CPropertyGroup* AdoptGroup(UINT nKey, std::unique_ptr<CPropertyGroup> pGroup);

private:
    CPropertySet* m_pSet;
    UINT m_nNameId;
    GroupMap m_groups;
};

} // namespace tv
