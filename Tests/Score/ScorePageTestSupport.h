/*
 * Puts a private set of application settings in place for one test and takes it away again. The
 * constructor remembers the current owner and installs its own, the setters create an item the
 * first time its id is used and then store the value, and the destructor puts the old owner back.
 * Scopes that overlap must therefore end in the reverse order of their creation.
 */
#pragma once
// Application settings for the page record tests, and the hand-made ZUZ
// bytes they use.

#include "../IO/ZuzTestBytes.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <memory>

namespace tv::page_test {

using Bytes = ZuzBytes;

// Application settings with int items for the test's lifetime; the previous
// owner comes back at the end.
class SettingsScope {
public:
    SettingsScope() : m_pPrevious(GetSettings())
    {
        // The visible set must exist before any of the visible setters runs, as they use it
        // without a null check.
        m_owner.CreateVisibleSet(false);
        SetSettings(&m_owner);
    }
    ~SettingsScope() { SetSettings(m_pPrevious); }
    // A copy would put the previous owner back a second time, possibly while another scope is
    // still active.
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;

    void SetInt(UINT nId, int nValue)
    {
        // The lookup goes by id alone, so the first setter used for an id decides the type of its
        // item.
        if (m_owner.GetVisibleSet()->FindItem(nId) == nullptr) {
            auto pItem = std::make_unique<CPropertyItem_int>(nId);
            pItem->Init(nValue, false);
            m_owner.GetVisibleSet()->AddItem(std::move(pItem));
        }
        m_owner.SetVisibleInt(nId, nValue);
    }

    void SetBool(UINT nId, bool bValue)
    {
        if (m_owner.GetVisibleSet()->FindItem(nId) == nullptr) {
            auto pItem = std::make_unique<CPropertyItem_bool>(nId);
            pItem->Init(bValue, false);
            m_owner.GetVisibleSet()->AddItem(std::move(pItem));
        }
        m_owner.SetVisibleBool(nId, bValue);
    }

    void SetDword(UINT nId, DWORD dwValue)
    {
        if (m_owner.GetVisibleSet()->FindItem(nId) == nullptr) {
            auto pItem = std::make_unique<CPropertyItem_dword>(nId);
            pItem->Init(dwValue, false);
            m_owner.GetVisibleSet()->AddItem(std::move(pItem));
        }
        m_owner.SetVisibleDword(nId, dwValue);
    }

    // Items of the internal set (the recognition settings among them), made
    // on first use.
    void SetInternalDword(UINT nId, DWORD dwValue)
    {
        if (InternalSet().FindItem(nId) == nullptr)
            m_owner.DeclareDword(nId, false, dwValue);
        m_owner.SetDword(nId, dwValue);
    }

    void SetInternalBool(UINT nId, bool bValue)
    {
        if (InternalSet().FindItem(nId) == nullptr)
            m_owner.DeclareBool(nId, false, bValue);
        m_owner.SetBool(nId, bValue);
    }

    void SetInternalInt(UINT nId, int nValue)
    {
        if (InternalSet().FindItem(nId) == nullptr)
            m_owner.DeclareInt(nId, false, nValue);
        m_owner.SetInt(nId, nValue);
    }

private:
    // Creates the internal set only when it is first asked for. The internal setters go through
    // here for their lookup, so the set exists before they declare or store anything.
    CPropertySet& InternalSet()
    {
        if (m_owner.GetInternalSet() == nullptr)
            m_owner.CreateInternalSet(false);
        return *m_owner.GetInternalSet();
    }

    IPropertiesOwner* m_pPrevious;
    IPropertiesOwner m_owner;
};

} // namespace tv::page_test
