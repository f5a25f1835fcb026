/*
 * Works as a cursor over a property set, where each declaration attaches to what the calls before
 * it left current. SetTarget comes first; then AddPage sets the page that new groups join,
 * AddGroup the group that new items join, and DeclareItem the item that AddControl describes. What
 * has no parent at that moment goes into the builder's own lists, which keep the returned pointer
 * valid.
 */
#include "Settings/PropertyUIBuilder.h"

#include "Settings/PropertySet.h"

namespace tv {

CPropertyUIBuilder::CPropertyUIBuilder() = default;

CPropertyUIBuilder::~CPropertyUIBuilder() = default;

void CPropertyUIBuilder::SetTarget(CPropertySet* pSet)
{
    m_pSet = pSet;
    m_pPage = nullptr;
    m_nCounter = 0;
    m_pGroup = nullptr;
    m_pLastItem = nullptr;
}

CPropertyPageNode* CPropertyUIBuilder::AddPage(UINT nNameId)
{
    auto pPage = std::make_unique<CPropertyPageNode>(m_pSet, nNameId);
    // Rising keys keep the ordered maps in declaration order: a page, two groups and a second page
    // get 0, 1, 2 and 3.
    const UINT nKey = m_nCounter++;
    if (m_pSet != nullptr) {
        m_pPage = m_pSet->AdoptPage(nKey, std::move(pPage));
    } else {
        m_pPage = pPage.get();
        m_unattachedPages.push_back(std::move(pPage));
    }
    return m_pPage;
}

CPropertyGroup* CPropertyUIBuilder::AddGroup(UINT nTitleId, const CRect& rect)
{
    CString strTitle;
    if (nTitleId != 0)
        strTitle.LoadString(nTitleId);
    return AddGroup(std::make_unique<CPropertyGroup>(m_pPage, nTitleId, strTitle, rect));
}

CPropertyGroup* CPropertyUIBuilder::AddGroup(const CString& strTitle, const CRect& rect)
{
    return AddGroup(std::make_unique<CPropertyGroup>(m_pPage, 0, strTitle, rect));
}

CPropertyGroup* CPropertyUIBuilder::AddGroup(std::unique_ptr<CPropertyGroup> pGroup)
{
    const UINT nKey = m_nCounter++;
    if (m_pPage != nullptr) {
        m_pGroup = m_pPage->AdoptGroup(nKey, std::move(pGroup));
    } else {
        m_pGroup = pGroup.get();
        m_unattachedGroups.push_back(std::move(pGroup));
    }
    return m_pGroup;
}

CPropertyItem* CPropertyUIBuilder::DeclareItem(std::unique_ptr<CPropertyItem> pItem)
{
    pItem->SetGroup(m_pGroup);
    CPropertyItem* pDeclared = pItem.get();
    if (m_pSet != nullptr) {
        // Null for a duplicate id: the group then gets no pointer to the destroyed item, and the
        // AddControl calls that follow do nothing.
        pDeclared = m_pSet->AddItem(std::move(pItem));
    } else {
        m_unattachedItems.push_back(std::move(pItem));
    }
    if (pDeclared != nullptr && m_pGroup != nullptr)
        m_pGroup->AddItem(pDeclared);
    m_pLastItem = pDeclared;
    return pDeclared;
}

void CPropertyUIBuilder::AddControl(CPropertyControlDesc desc, int nBinding)
{
    if (m_pLastItem == nullptr)
        return;
    const UINT nId = m_pLastItem->GetId();
    if (desc.nKind == PROPERTY_CONTROL_RADIO) {
        // The radio buttons of an item take consecutive ids: for item 500 the button with index 2
        // gets control id 502.
        desc.nControlId = nBinding == 1 ? nId + static_cast<UINT>(desc.nRadioIndex) : PROPERTY_UNBOUND_CONTROL;
    } else if (nBinding == 1) {
        desc.nControlId = nId;
    } else if (nBinding == 2) {
        desc.nControlId = nId + PROPERTY_SECONDARY_CONTROL;
    } else {
        desc.nControlId = desc.nKind == PROPERTY_CONTROL_LABEL ? 0 : PROPERTY_UNBOUND_CONTROL;
    }
    if (nBinding == 1)
        m_pLastItem->SetPrimaryKind(desc.nKind);
    m_pLastItem->AddControlDesc(desc);
}

} // namespace tv
