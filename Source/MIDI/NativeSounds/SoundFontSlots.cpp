/*
 * Declares the string settings of the SoundFont slots and the library, working out each default
 * text before handing it to the owner.
 */
#include "MIDI/NativeSounds/SoundFontSlots.h"

#include "MIDI/NativeSounds/FluidSynthSettingsManager.h"
#include "MIDI/NativeSounds/FluidSynthSoundfontsManager.h"

#include "Settings/PropertiesOwner.h"

namespace tv {

void DeclareSoundFontProperties(IPropertiesOwner& owner, bool bLoad)
{
    const CString strSettings(CFluidSynthSettingsManager::BuildDefaultSettings());
    for (const tagSoundFontSlot& slot : SOUNDFONT_SLOTS) {
        owner.DeclareStringProperty(static_cast<UINT>(slot.nSettingsProperty), bLoad, strSettings, false);
        // The slot's number indexes the built-in names, so it has to stay within that array. The
        // first and last slots both hold 0 and start with the same SoundFont.
        const char* lpszName = CFluidSynthSoundfontsManager::BUILT_IN_NAMES[static_cast<size_t>(slot.nDefaultSoundFont)];
        owner.DeclareStringProperty(static_cast<UINT>(slot.nSoundfontsProperty), bLoad,
                                    CString(CFluidSynthSoundfontsManager::ResolveBuiltIn(lpszName)), false);
    }
    owner.DeclareStringProperty(PROPERTY_SOUNDFONT_LIBRARY, bLoad,
                                CString(CFluidSynthSoundfontsManager::BuildLibraryDefault()), false);
}

} // namespace tv
