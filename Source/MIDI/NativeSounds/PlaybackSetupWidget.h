#pragma once
// A settings page of a sound source in the playback set-up: it fills
// itself from the stored settings and stores its working choices when
// asked. The SoundFont synthesizer's page is bound to one SoundFont slot's
// pair of properties at a time.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class IPlaybackSetupWidget {
public:
    virtual ~IPlaybackSetupWidget() = default;
    // Stores the page's working choices.
    virtual void Apply() = 0;
    // Fills the page from the stored settings.
    virtual void Load() = 0;
};

class ISoundFontSetupWidget : public IPlaybackSetupWidget {
public:
    // Binds the page to a slot's settings and SoundFont-list properties and
    // reloads it.
    virtual void BindSoundFontSlot(UINT nSettingsProperty, UINT nSoundFontsProperty) = 0;
};

} // namespace tv
