#pragma once
// What a commit of the settings dialog does beyond the property set: the
// language choice goes to the language manager, the active score view's
// document takes the new values up (bar numbers, time-signature lock, MIDI
// links, vertical events, playback styles, layout, views), and the run
// marker file is written anew.

#include "Settings/PropertyPageFactory.h"

namespace tv {

class CTonvia4App;

class CTonvia4PropertiesCommit : public IPropertiesCommitHook {
public:
    explicit CTonvia4PropertiesCommit(CTonvia4App& app);

    CString GetLanguageName() const override;
    void SetLanguageByName(const CString& strName) override;
    void OnPropertiesCommitted() override;

private:
    CTonvia4App& m_app;
};

} // namespace tv
