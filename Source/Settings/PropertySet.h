#pragma once
// A set of property items keyed by property id, owned by an owner of
// settings. A persistent set belongs to the application and saves its
// items to the settings store; a document's sets travel inside its ZUZ
// file as a property list.

#include "Mac/MacMFC/String.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertyPageNode.h"

#include <map>
#include <memory>

class QListWidget;
class QStackedWidget;
class QWidget;

namespace tv {

class CDialogPropertiesManager;
class CZuzReader;
class CZuzWriter;

class CPropertySet {
public:
    using ItemMap = std::map<UINT, std::unique_ptr<CPropertyItem>>;
    using PageMap = std::map<UINT, std::unique_ptr<CPropertyPageNode>>;

    explicit CPropertySet(bool bPersistent);
    ~CPropertySet();
    CPropertySet(const CPropertySet&) = delete;
    CPropertySet& operator=(const CPropertySet&) = delete;

    bool IsPersistent() const { return m_bPersistent; }
    const CString& GetCaption() const { return m_strCaption; }
    void SetCaption(const CString& strCaption) { m_strCaption = strCaption; }

    // Takes the item into the set and answers it. An id the set already
    // holds keeps its first item: the new one is destroyed and the answer
    // is null.
    CPropertyItem* AddItem(std::unique_ptr<CPropertyItem> pItem);
    // The item of the id, or null.
    CPropertyItem* FindItem(UINT nId) const;
    const ItemMap& GetItems() const { return m_items; }

    // Takes the page under the key and answers it.
    CPropertyPageNode* AdoptPage(UINT nKey, std::unique_ptr<CPropertyPageNode> pPage);
    const PageMap& GetPages() const { return m_pages; }
    // Per page in key order: its name into the list, its widget from the
    // map (by page-name id, a new empty one when missing) into the stack.
    void BuildPageList(QListWidget* pList, QStackedWidget* pStack, const std::map<UINT, QWidget*>& pageWidgets) const;
    // Hands every item's secondary-control descriptors to the dialog.
    void OfferSecondaryControls(CDialogPropertiesManager* pDialog) const;
    // Unbinds every item's controls and deletes the groups' window objects.
    void ReleaseControls();

    // Each runs the item operation on every item in id order; SaveAll only
    // on a persistent set.
    void SaveAll();
    void ResetAllWorkingToDefault();
    void LoadAll(bool bIntoWorking);
    void ExchangeAll(bool bToCurrent);

    // The property list: per item in id order its id (4 bytes) and its ZUZ
    // form, then a 4-byte 0. Items without a ZUZ form (binary, command) and
    // an item of id 0, which would end the list, are left out.
    void WriteZuz(CZuzWriter& writer) const;
    // Reads a property list into the items of the set. Entries of ids the
    // set lacks, or whose item has no ZUZ form, are read over by their type
    // code; an unknown type code gives nothing to read over. FALSE when the
    // stream ends before the list does.
    BOOL ReadZuz(CZuzReader& reader);

private:
    static void SkipEntry(CZuzReader& reader, UINT nId);

    bool m_bPersistent;
    CString m_strCaption;   // title of the settings dialog that shows the set
    ItemMap m_items;
    PageMap m_pages;
};

// Adds a property of the kind with its default, taking its stored value
// when bLoad is set.
template <class Item, class Value>
void DeclareProperty(CPropertySet& set, UINT nId, const Value& value, bool bLoad = true)
{
    auto pItem = std::make_unique<Item>(nId);
    pItem->Init(value, bLoad);
    set.AddItem(std::move(pItem));
}

} // namespace tv
