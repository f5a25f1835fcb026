#pragma once
// The recognition settings the page benchmark and the question recorder run
// under, for the scope's lifetime.

#include "Recognition/PageRecognizer.h"
#include "Recognition/RecogList.h"
#include "Recognition/ocr/TextOcr.h"
#include "Score/ScorePageTestSupport.h"

namespace tv::page_test {

// As a user who wants everything read sets them (ossias aside; tuplets
// limited to triplets, the program's default; the default staff finder, of
// five-line staves; the English word list, the program's default), with the
// given text engine. The question recorder keeps the finder that also finds
// tablature and percussion staves, which its recorded questions were made
// with.
class CRecognitionBenchSettings {
public:
    explicit CRecognitionBenchSettings(int nTextEngine = 0, bool bNonstandardStaves = false)
    {
        m_settings.SetInternalInt(SETTING_PART_LINKING, 1);
        m_settings.SetInternalBool(SETTING_RECOGNIZE_OSSIAS, false);
        m_settings.SetInternalBool(SETTING_RECOGNIZE_TEXT, true);
        m_settings.SetInternalBool(SETTING_RECOGNIZE_TUPLETS, true);
        m_settings.SetInternalBool(SETTING_LIMIT_TO_TRIPLETS, true);
        m_settings.SetInternalBool(SETTING_RECOGNIZE_PEDALS, true);
        m_settings.SetInternalBool(SETTING_NONSTANDARD_STAVES, bNonstandardStaves);
        m_settings.SetInternalInt(PROPERTY_OCR_ENGINE, nTextEngine);
        m_settings.SetInternalInt(SETTING_OCR_DICTIONARY, 0);
    }

private:
    SettingsScope m_settings;
};

} // namespace tv::page_test
