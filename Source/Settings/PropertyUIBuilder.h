#pragma once
// Turns an owner's declarations (pages, groups, typed properties and their
// controls, in one sequence) into the page tree and items of a property
// set, with each item's control descriptors for the settings dialog.

#include "Settings/PropertyItem.h"
#include "Settings/PropertyPageNode.h"

#include <memory>
#include <vector>

namespace tv {

class CPropertySet;

class CPropertyUIBuilder {
public:
    CPropertyUIBuilder();
    ~CPropertyUIBuilder();
    CPropertyUIBuilder(const CPropertyUIBuilder&) = delete;
    CPropertyUIBuilder& operator=(const CPropertyUIBuilder&) = delete;

    // Declarations go to the set from here on: page, counter, group and
    // last item start again.
    void SetTarget(CPropertySet* pSet);

    // Pages and groups take their keys from one running counter.
    CPropertyPageNode* AddPage(UINT nNameId);
    CPropertyGroup* AddGroup(UINT nTitleId, const CRect& rect);
    CPropertyGroup* AddGroup(const CString& strTitle, const CRect& rect);

    // The item in the current group and the target set, as the last
    // declared item; null when the set already holds the id.
    CPropertyItem* DeclareItem(std::unique_ptr<CPropertyItem> pItem);

    // Appends a descriptor of the kind to the last declared item, with its
    // control id from the binding; nothing before any item.
    void AddControl(CPropertyControlDesc desc, int nBinding);

    CPropertyPageNode* GetCurrentPage() const { return m_pPage; }
    CPropertyGroup* GetCurrentGroup() const { return m_pGroup; }
    CPropertyItem* GetLastItem() const { return m_pLastItem; }

private:
    CPropertyGroup* AddGroup(std::unique_ptr<CPropertyGroup> pGroup);

    CPropertySet* m_pSet = nullptr;
    CPropertyPageNode* m_pPage = nullptr;
    UINT m_nCounter = 0;
    CPropertyGroup* m_pGroup = nullptr;
    CPropertyItem* m_pLastItem = nullptr;
    // What had nothing to attach to: made as declared, owned here.
    std::vector<std::unique_ptr<CPropertyPageNode>> m_unattachedPages;
    std::vector<std::unique_ptr<CPropertyGroup>> m_unattachedGroups;
    std::vector<std::unique_ptr<CPropertyItem>> m_unattachedItems;
};

} // namespace tv
