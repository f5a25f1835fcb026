/*
 * Carries a subclass's fields to and from one string setting: Load hands the stored text to its
 * Parse, Save stores what its Serialize wrote.
 */
#include "MIDI/NativeSounds/PropertyStringManager.h"

#include "Settings/PropertiesOwner.h"

namespace tv {

void CPropertyStringManager::Load()
{
    const IPropertiesOwner* pSettings = GetSettings();
    Parse(pSettings != nullptr ? pSettings->GetString(static_cast<UINT>(propertyId)).ToStdString() : std::string());
}

void CPropertyStringManager::Save() const
{
    std::string text;
    Serialize(text);
    if (IPropertiesOwner* pSettings = GetSettings())
        pSettings->SetString(static_cast<UINT>(propertyId), CString(text));
}

} // namespace tv
