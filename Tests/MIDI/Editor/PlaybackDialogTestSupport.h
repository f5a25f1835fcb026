#pragma once
// The playback dialogs' tests: the application settings of the metronome
// in a set of the test's own, the engine's immediate calls recorded, and a
// dialog run modally under a step that drives its form.

#include "../../Mac/MacMFC/ModalDriver.h"
#include "../MidiEngineRecorder.h"
#include "Mac/MacMFC/QtDialog.h"
#include "MIDI/MetronomeSettings.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tv::playbackdialogtest {

// The metronome settings 1431 to 1441 at their defaults, as the settings
// the dialogs read and write, while the object lives.
class MetronomeSettingsScope {
public:
    MetronomeSettingsScope() : m_pPrevious(GetSettings())
    {
        m_settings.CreateInternalSet(false);
        for (const auto& [nId, bValue] : {std::pair{PROPERTY_METRONOME_ON, true}, std::pair{PROPERTY_PRIMARY_BEAT_ON, true},
                                         std::pair{PROPERTY_SECONDARY_BEAT_ON, true},
                                         std::pair{PROPERTY_SYNCHRO_START_ON, false}}) {
            auto pItem = std::make_unique<CPropertyItem_bool>(nId);
            pItem->Init(bValue, false);
            m_settings.GetInternalSet()->AddItem(std::move(pItem));
        }
        for (const auto& [nId, nValue] :
             {std::pair{PROPERTY_PRIMARY_BEAT_PITCH, 42}, std::pair{PROPERTY_SECONDARY_BEAT_PITCH, 42},
              std::pair{PROPERTY_PRIMARY_BEAT_VOLUME, 120}, std::pair{PROPERTY_SECONDARY_BEAT_VOLUME, 90},
              std::pair{PROPERTY_METRONOME_PORT, 0}, std::pair{PROPERTY_METRONOME_CHANNEL, 9},
              std::pair{PROPERTY_LEAD_IN_MEASURES, 2}}) {
            auto pItem = std::make_unique<CPropertyItem_int>(nId);
            pItem->Init(nValue, false);
            m_settings.GetInternalSet()->AddItem(std::move(pItem));
        }
        SetSettings(&m_settings);
    }
    ~MetronomeSettingsScope() { SetSettings(m_pPrevious); }
    MetronomeSettingsScope(const MetronomeSettingsScope&) = delete;
    MetronomeSettingsScope& operator=(const MetronomeSettingsScope&) = delete;

private:
    IPropertiesOwner m_settings;
    IPropertiesOwner* m_pPrevious;
};

// Runs the dialog modally; the step drives the form of that object name
// and ends the run. The dialog's result.
inline int RunPlaybackDialog(CDialog& dialog, const char* pszFormName, const std::function<void(TVQtDialog*)>& step)
{
    bool bRan = false;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        if (pDialog->objectName() != pszFormName)
            return false;
        bRan = true;
        step(pDialog);
        return true;
    });
    ModalFailSafe failSafe;
    const int nResult = dialog.DoModal();
    EXPECT_TRUE(bRan) << pszFormName;
    EXPECT_FALSE(failSafe.Fired()) << pszFormName;
    return nResult;
}

template <typename Widget>
Widget* FormItem(TVQtDialog* pDialog, const char* pszName)
{
    auto* pWidget = pDialog->findChild<Widget*>(pszName);
    EXPECT_NE(pWidget, nullptr) << pszName;
    return pWidget;
}

} // namespace tv::playbackdialogtest
