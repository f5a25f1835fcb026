#pragma once
// The settings of the four SoundFont slots: each slot's synthesizer
// settings string and SoundFont list, and the SoundFont library the set-up
// offers.

#include <array>

namespace tv {

class IPropertiesOwner;

struct tagSoundFontSlot {
    int nSettingsProperty;
    int nSoundfontsProperty;
    // The built-in SoundFont the slot's list starts with.
    int nDefaultSoundFont;
};

constexpr std::array<tagSoundFontSlot, 4> SOUNDFONT_SLOTS = {{
    {8364, 8363, 0},
    {8380, 8379, 1},
    {8382, 8381, 2},
    {8384, 8383, 0},
}};

constexpr int PROPERTY_SOUNDFONT_LIBRARY = 8392;

// Declares the four slots' settings strings with the default settings,
// their lists with their built-in SoundFont's path, and the library with
// the three built-in names; with bLoad they take their stored text.
void DeclareSoundFontProperties(IPropertiesOwner& owner, bool bLoad);

} // namespace tv
