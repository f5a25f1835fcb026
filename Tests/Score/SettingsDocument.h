#pragma once
// Documents for scores built outside the program: their settings hold what
// the caller gives, and they hand out object ids. Free of the test
// framework, so that benchmarks use them too.

#include "Score/ObjectIdCounter.h"
#include "Score/ScoreDocument.h"
#include "Score/SystemManager.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace tv::scoretest {

// A document whose visible settings hold the given int and bool items.
class SettingsDocument : public CScoreDocument {
public:
    explicit SettingsDocument(std::initializer_list<std::pair<UINT, int>> ints,
                              std::initializer_list<std::pair<UINT, bool>> bools = {})
    {
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
        for (auto [nId, nValue] : ints) {
            auto pItem = std::make_unique<CPropertyItem_int>(nId);
            pItem->Init(nValue, false);
            m_properties.GetVisibleSet()->AddItem(std::move(pItem));
        }
        for (auto [nId, bValue] : bools) {
            auto pItem = std::make_unique<CPropertyItem_bool>(nId);
            pItem->Init(bValue, false);
            m_properties.GetVisibleSet()->AddItem(std::move(pItem));
        }
    }
    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter;
};

// A document whose settings hold the first bar number.
class FirstBarDocument : public SettingsDocument {
public:
    explicit FirstBarDocument(int nFirstBar) : SettingsDocument({{PROPERTY_FIRST_BAR_NUMBER, nFirstBar}}) {}
};

} // namespace tv::scoretest
