/*
 * Runs the operations of a settings owner over a map of items in id order and a map of pages in
 * key order. Loading, exchanging, resetting and saving are passed on to the items, while the page
 * list and the control calls serve the dialog that shows the set. WriteZuz and ReadZuz carry the
 * items as entries tagged with their id, so a reader can pass over entries its own set does not
 * have.
 */
#include "Settings/PropertySet.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"

#include <QListWidget>
#include <QStackedWidget>

namespace tv {

CPropertySet::CPropertySet(bool bPersistent) : m_bPersistent(bPersistent)
{
}

CPropertySet::~CPropertySet() = default;

CPropertyItem* CPropertySet::AddItem(std::unique_ptr<CPropertyItem> pItem)
{
    if (!pItem)
        return nullptr;
    // try_emplace leaves pItem unmoved when the id exists, so the rejected item dies with the
    // parameter on return, and a raw pointer the caller kept to it is no longer valid.
    const auto [it, bInserted] = m_items.try_emplace(pItem->GetId(), std::move(pItem));
    return bInserted ? it->second.get() : nullptr;
}

CPropertyPageNode* CPropertySet::AdoptPage(UINT nKey, std::unique_ptr<CPropertyPageNode> pPage)
{
    auto& pSlot = m_pages[nKey];
    pSlot = std::move(pPage);
    return pSlot.get();
}

void CPropertySet::BuildPageList(QListWidget* pList, QStackedWidget* pStack,
                                 const std::map<UINT, QWidget*>& pageWidgets) const
{
    for (const auto& [nKey, pPage] : m_pages) {
        CString strName;
        strName.LoadString(pPage->GetNameId());
        pList->addItem(strName.ToQString());
        const auto it = pageWidgets.find(pPage->GetNameId());
        // Each page adds one widget, if need be an empty one, so that list rows and stack indexes
        // advance together.
        pStack->addWidget(it != pageWidgets.end() && it->second != nullptr ? it->second : new QWidget(pStack));
    }
}

void CPropertySet::OfferSecondaryControls(CDialogPropertiesManager* pDialog) const
{
    for (const auto& [nId, pItem] : m_items)
        pItem->OfferSecondaryControls(pDialog);
}

void CPropertySet::ReleaseControls()
{
    for (const auto& [nId, pItem] : m_items)
        pItem->ReleaseControls();
    for (const auto& [nKey, pPage] : m_pages) {
        for (const auto& [nGroupKey, pGroup] : pPage->GetGroups())
            pGroup->ReleaseWindows();
    }
}

CPropertyItem* CPropertySet::FindItem(UINT nId) const
{
    const auto it = m_items.find(nId);
    return it != m_items.end() ? it->second.get() : nullptr;
}

void CPropertySet::SaveAll()
{
    if (!m_bPersistent)
        return;
    for (const auto& [nId, pItem] : m_items)
        pItem->Save();
}

void CPropertySet::ResetAllWorkingToDefault()
{
    for (const auto& [nId, pItem] : m_items)
        pItem->ResetWorkingToDefault();
}

void CPropertySet::LoadAll(bool bIntoWorking)
{
    for (const auto& [nId, pItem] : m_items)
        pItem->Load(bIntoWorking);
}

void CPropertySet::ExchangeAll(bool bToCurrent)
{
    for (const auto& [nId, pItem] : m_items)
        pItem->Exchange(bToCurrent);
}

void CPropertySet::WriteZuz(CZuzWriter& writer) const
{
    for (const auto& [nId, pItem] : m_items) {
        // A binary item's lone type code could not be read over, and id 0
        // ends the list.
        if (nId == 0 || !CPropertyItem::HasZuzForm(pItem->GetType()))
            continue;
        const DWORD dwId = nId;
        writer.WriteValue(&dwId, 4);
        pItem->WriteToZuz(writer);
    }
    const DWORD dwEnd = 0;
    writer.WriteValue(&dwEnd, 4);
}

BOOL CPropertySet::ReadZuz(CZuzReader& reader)
{
    for (;;) {
        // A failure here does not undo anything: items read before the list broke off keep their
        // new values.
        if (!reader.Require(4))
            return FALSE;
        const DWORD dwId = reader.ReadDword();
        if (dwId == 0)
            return TRUE;
        CPropertyItem* pItem = FindItem(dwId);
        if (pItem != nullptr && CPropertyItem::HasZuzForm(pItem->GetType()))
            pItem->ReadFromZuz(reader);
        else
            SkipEntry(reader, dwId);
        if (reader.IsExhausted())
            return FALSE;
    }
}

void CPropertySet::SkipEntry(CZuzReader& reader, UINT nId)
{
    if (!reader.Require(1))
        return;
    const BYTE byType = reader.ReadByte();
    // The type byte is only peeked at. The position goes back by one because ReadFromZuz reads the
    // entry from its type code on.
    reader.SetPosition(reader.GetPosition() - 1);
    if (const std::unique_ptr<CPropertyItem> pTemporary = CPropertyItem::CreateForZuzType(byType, nId))
        pTemporary->ReadFromZuz(reader);
}

} // namespace tv
