/*
 * Keeps the ownership side of the page tree: a page owns its groups and a group its window
 * objects, while items are held as plain pointers.
 */
#include "Settings/PropertyPageNode.h"

#include "Mac/MacMFC/Wnd.h"
#include "Settings/PropertyItem.h"

namespace tv {

CPropertyGroup::CPropertyGroup(CPropertyPageNode* pPage, UINT nTitleId, const CString& strTitle, const CRect& rect)
    : m_pPage(pPage), m_strTitle(strTitle), m_nTitleId(nTitleId), m_rect(rect)
{
}

CPropertyGroup::~CPropertyGroup() = default;

void CPropertyGroup::AddItem(CPropertyItem* pItem)
{
    // A second item with the same id takes the place of the first.
    m_items[pItem->GetId()] = pItem;
}

void CPropertyGroup::KeepWindow(std::unique_ptr<CWnd> pWnd)
{
    m_windows.push_back(std::move(pWnd));
}

void CPropertyGroup::ReleaseWindows()
{
    m_windows.clear();
}

CPropertyPageNode::CPropertyPageNode(CPropertySet* pSet, UINT nNameId) : m_pSet(pSet), m_nNameId(nNameId) {}

CPropertyPageNode::~CPropertyPageNode() = default;

CPropertyGroup* CPropertyPageNode::AdoptGroup(UINT nKey, std::unique_ptr<CPropertyGroup> pGroup)
{
    auto& pSlot = m_groups[nKey];
    // A group already under the key is destroyed here, so pointers to it become invalid.
    pSlot = std::move(pGroup);
    return pSlot.get();
}

} // namespace tv
