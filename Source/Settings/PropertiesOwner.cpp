#include "Settings/PropertiesOwner.h"

#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <atomic>
#include <cstring>

namespace tv {

namespace {

// Set once at start-up on the GUI thread and read from every thread.
std::atomic<IPropertiesOwner*> g_pSettings{nullptr};

template <typename Item>
Item* FindOfKind(const CPropertySet* pSet, UINT nId, int nType)
{
    CPropertyItem* pItem = pSet != nullptr ? pSet->FindItem(nId) : nullptr;
    return pItem != nullptr && pItem->GetType() == nType ? static_cast<Item*>(pItem) : nullptr;
}

template <typename Item, typename Assign>
void SetOfKind(CPropertySet* pSet, UINT nId, int nType, Assign assign)
{
    Item* pItem = FindOfKind<Item>(pSet, nId, nType);
    if (pItem == nullptr)
        return;
    assign(*pItem);
    if (pSet->IsPersistent())
        pItem->Save();
}

constexpr const char* kMissingString = "error";

} // namespace

IPropertiesOwner::IPropertiesOwner() : m_defaultFont{}
{
    m_defaultFont.lfHeight = 10;
    std::strcpy(m_defaultFont.lfFaceName, "Times New Roman");
}

IPropertiesOwner::~IPropertiesOwner()
{
    IPropertiesOwner* pThis = this;
    g_pSettings.compare_exchange_strong(pThis, nullptr);
}

void IPropertiesOwner::CreateInternalSet(bool bPersistent)
{
    m_pInternalSet = std::make_unique<CPropertySet>(bPersistent);
}

void IPropertiesOwner::CreateVisibleSet(bool bPersistent)
{
    m_pVisibleSet = std::make_unique<CPropertySet>(bPersistent);
}

void IPropertiesOwner::SetVisibleSetCaption(const CString& strCaption)
{
    if (m_pVisibleSet)
        m_pVisibleSet->SetCaption(strCaption);
}

const std::vector<BYTE>& IPropertiesOwner::GetBinary(UINT nId) const
{
    static const std::vector<BYTE> empty;
    const auto* pItem = FindOfKind<CPropertyItem_binary>(m_pInternalSet.get(), nId, PROPERTY_TYPE_BINARY);
    return pItem != nullptr ? pItem->m_current : empty;
}

bool IPropertiesOwner::GetBool(UINT nId) const
{
    const auto* pItem = FindOfKind<CPropertyItem_bool>(m_pInternalSet.get(), nId, PROPERTY_TYPE_BOOL);
    return pItem != nullptr && pItem->m_current;
}

DWORD IPropertiesOwner::GetDword(UINT nId) const
{
    const auto* pItem = FindOfKind<CPropertyItem_dword>(m_pInternalSet.get(), nId, PROPERTY_TYPE_DWORD);
    return pItem != nullptr ? pItem->GetValue() : 0;
}

int IPropertiesOwner::GetInt(UINT nId) const
{
    if (!m_pInternalSet)
        return 0;
    const auto* pItem = FindOfKind<CPropertyItem_int>(m_pInternalSet.get(), nId, PROPERTY_TYPE_INT);
    return pItem != nullptr ? pItem->m_current : -1;
}

CString IPropertiesOwner::GetString(UINT nId) const
{
    if (!m_pInternalSet)
        return CString();
    const auto* pItem = FindOfKind<CPropertyItem_string>(m_pInternalSet.get(), nId, PROPERTY_TYPE_STRING);
    return pItem != nullptr ? pItem->m_current : CString(kMissingString);
}

bool IPropertiesOwner::GetVisibleBool(UINT nId) const
{
    const auto* pItem = FindOfKind<CPropertyItem_bool>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_BOOL);
    return pItem != nullptr && pItem->m_current;
}

double IPropertiesOwner::GetVisibleDouble(UINT nId) const
{
    if (!m_pVisibleSet)
        return 0.0;
    const auto* pItem = FindOfKind<CPropertyItem_double>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_DOUBLE);
    return pItem != nullptr ? pItem->m_current : -1.0;
}

DWORD IPropertiesOwner::GetVisibleDword(UINT nId) const
{
    const auto* pItem = FindOfKind<CPropertyItem_dword>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_DWORD);
    return pItem != nullptr ? pItem->GetValue() : 0;
}

int IPropertiesOwner::GetVisibleInt(UINT nId) const
{
    if (!m_pVisibleSet)
        return 0;
    const auto* pItem = FindOfKind<CPropertyItem_int>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_INT);
    return pItem != nullptr ? pItem->m_current : -1;
}

bool IPropertiesOwner::GetVisibleBoolOr(UINT nId, bool bDefault) const
{
    const auto* pItem = m_pVisibleSet ? FindOfKind<CPropertyItem_bool>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_BOOL)
                                      : nullptr;
    return pItem != nullptr ? pItem->m_current : bDefault;
}

int IPropertiesOwner::GetVisibleIntOr(UINT nId, int nDefault) const
{
    const auto* pItem = m_pVisibleSet ? FindOfKind<CPropertyItem_int>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_INT)
                                      : nullptr;
    return pItem != nullptr ? pItem->m_current : nDefault;
}

CString IPropertiesOwner::GetVisibleString(UINT nId) const
{
    if (!m_pVisibleSet)
        return CString();
    const auto* pItem = FindOfKind<CPropertyItem_string>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_STRING);
    return pItem != nullptr ? pItem->m_current : CString(kMissingString);
}

void IPropertiesOwner::SetBinary(UINT nId, const std::vector<BYTE>& value)
{
    SetOfKind<CPropertyItem_binary>(m_pInternalSet.get(), nId, PROPERTY_TYPE_BINARY,
                                    [&](CPropertyItem_binary& item) { item.m_current = value; });
}

void IPropertiesOwner::SetBool(UINT nId, bool bValue)
{
    SetOfKind<CPropertyItem_bool>(m_pInternalSet.get(), nId, PROPERTY_TYPE_BOOL,
                                  [&](CPropertyItem_bool& item) { item.m_current = bValue; });
}

void IPropertiesOwner::SetDword(UINT nId, DWORD dwValue)
{
    SetOfKind<CPropertyItem_dword>(m_pInternalSet.get(), nId, PROPERTY_TYPE_DWORD,
                                   [&](CPropertyItem_dword& item) { item.SetValue(dwValue); });
}

void IPropertiesOwner::SetInt(UINT nId, int nValue)
{
    SetOfKind<CPropertyItem_int>(m_pInternalSet.get(), nId, PROPERTY_TYPE_INT,
                                 [&](CPropertyItem_int& item) { item.m_current = nValue; });
}

void IPropertiesOwner::SetString(UINT nId, const CString& strValue)
{
    SetOfKind<CPropertyItem_string>(m_pInternalSet.get(), nId, PROPERTY_TYPE_STRING,
                                    [&](CPropertyItem_string& item) { item.m_current = strValue; });
}

void IPropertiesOwner::SetVisibleBool(UINT nId, bool bValue)
{
    SetOfKind<CPropertyItem_bool>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_BOOL,
                                  [&](CPropertyItem_bool& item) { item.m_current = bValue; });
}

void IPropertiesOwner::SetVisibleDword(UINT nId, DWORD dwValue)
{
    SetOfKind<CPropertyItem_dword>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_DWORD,
                                   [&](CPropertyItem_dword& item) { item.SetValue(dwValue); });
}

void IPropertiesOwner::SetVisibleInt(UINT nId, int nValue)
{
    SetOfKind<CPropertyItem_int>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_INT,
                                 [&](CPropertyItem_int& item) { item.m_current = nValue; });
}

void IPropertiesOwner::ResetToDefaults()
{
    for (CPropertySet* pSet : {m_pVisibleSet.get(), m_pInternalSet.get()}) {
        if (pSet == nullptr)
            continue;
        pSet->ResetAllWorkingToDefault();
        pSet->ExchangeAll(true);
    }
}

void IPropertiesOwner::ReloadFromStore()
{
    for (CPropertySet* pSet : {m_pVisibleSet.get(), m_pInternalSet.get()}) {
        if (pSet == nullptr)
            continue;
        pSet->LoadAll(true);
        pSet->ExchangeAll(true);
    }
}

void IPropertiesOwner::WriteZuz(CZuzWriter& writer) const
{
    for (const CPropertySet* pSet : {m_pVisibleSet.get(), m_pInternalSet.get()}) {
        if (pSet != nullptr)
            pSet->WriteZuz(writer);
    }
}

BOOL IPropertiesOwner::ReadZuz(CZuzReader& reader)
{
    for (CPropertySet* pSet : {m_pVisibleSet.get(), m_pInternalSet.get()}) {
        if (pSet != nullptr && !pSet->ReadZuz(reader))
            return FALSE;
    }
    return TRUE;
}

IPropertiesOwner* GetSettings()
{
    return g_pSettings.load();
}

void SetSettings(IPropertiesOwner* pOwner)
{
    g_pSettings.store(pOwner);
}

int GetSettingIntOr(UINT nId, int nDefault)
{
    const IPropertiesOwner* pSettings = GetSettings();
    return pSettings != nullptr ? pSettings->GetVisibleIntOr(nId, nDefault) : nDefault;
}

} // namespace tv
