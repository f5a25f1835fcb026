#pragma once
// The user-interface language: the stored choice and the translators that
// show the program in it. A changed choice takes effect at the next start,
// when start-up installs the translators once.

#include "Mac/MacMFC/String.h"

#include <QtGlobal>

#include <map>
#include <memory>
#include <vector>

class QString;
class QTranslator;

namespace tv {

// Qt's QLocale::Language values; 0 means that no language has been chosen.
constexpr quint16 LANGUAGE_NONE = 0;
constexpr quint16 LANGUAGE_ENGLISH = 75;
constexpr quint16 LANGUAGE_GERMAN = 94;

class CLanguageManager {
public:
    CLanguageManager();
    ~CLanguageManager();
    CLanguageManager(const CLanguageManager&) = delete;
    CLanguageManager& operator=(const CLanguageManager&) = delete;

    // English, then German.
    static const std::vector<quint16>& GetSupportedLanguages();
    // "English", "Deutsch"; empty for any other value.
    static CString GetLanguageName(quint16 nLanguage);
    // The names of the supported languages, in their order.
    static std::vector<CString> GetSupportedLanguageNames();
    // "eng", "ger"; empty for any other value. Picks language-specific pictures.
    static CString GetLanguageCode(quint16 nLanguage);

    // The stored choice: exactly "English" or "Deutsch" (case counts), else
    // LANGUAGE_NONE.
    static quint16 GetLanguage();
    // Stores the display name (empty for an unsupported value); the
    // installed translators stay as they are.
    static void SetLanguage(quint16 nLanguage);
    static void SetLanguageByName(const CString& strName);

    // Key 0 is the program's translator, key 1 Qt's own; made on first ask.
    QTranslator* GetTranslator(int nKey);
    // Installs the program's translation of the stored language from the
    // "translations" folder beside the executable, then Qt's own. A missing
    // file leaves the program in English and is only logged; English, or no
    // language chosen, looks for nothing.
    void LoadTranslations();
    // The same from the folder (with its final '/').
    void LoadTranslations(const QString& strFolder);

private:
    std::map<int, std::unique_ptr<QTranslator>> m_translators;
};

} // namespace tv
