/*
 * Keeps the chosen language in the application profile and installs the matching Qt translators.
 * The choice is stored as the language's display name and turned back into a number through one
 * table when it is read. LoadTranslations reads that stored choice, so a call to SetLanguage
 * affects only loads that come after it. The manager owns the translators and has to live as long
 * as their texts are wanted, since a QTranslator leaves the application when it is destroyed.
 */
#include "LanguageManager.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/WinApp.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace tv {
namespace {

constexpr const char* kLanguageSection = "Language";
constexpr const char* kLanguageEntry = "Language";
constexpr int kProgramTranslator = 0;
constexpr int kQtTranslator = 1;

struct LanguageRow {
    quint16 nLanguage;
    // Both the name shown and the value stored in the profile. If it is changed, choices already
    // stored are read as LANGUAGE_NONE.
    const char* pszName;
    const char* pszCode;
};

constexpr LanguageRow kLanguages[] = {
    {LANGUAGE_ENGLISH, "English", "eng"},
    {LANGUAGE_GERMAN, "Deutsch", "ger"},
};

// Null for LANGUAGE_NONE and for other values outside the table; the callers turn that into an
// empty string.
const LanguageRow* FindRow(quint16 nLanguage)
{
    for (const LanguageRow& row : kLanguages) {
        if (row.nLanguage == nLanguage)
            return &row;
    }
    return nullptr;
}

quint16 LanguageFromName(const CString& strName)
{
    for (const LanguageRow& row : kLanguages) {
        if (strName == row.pszName)
            return row.nLanguage;
    }
    return LANGUAGE_NONE;
}

} // namespace

CLanguageManager::CLanguageManager() = default;

CLanguageManager::~CLanguageManager() = default;

const std::vector<quint16>& CLanguageManager::GetSupportedLanguages()
{
    // This list is separate from kLanguages. A language added here alone would get an empty name
    // and code, and its choice could not be stored.
    static const std::vector<quint16> languages = {LANGUAGE_ENGLISH, LANGUAGE_GERMAN};
    return languages;
}

CString CLanguageManager::GetLanguageName(quint16 nLanguage)
{
    const LanguageRow* pRow = FindRow(nLanguage);
    return CString(pRow != nullptr ? pRow->pszName : "");
}

std::vector<CString> CLanguageManager::GetSupportedLanguageNames()
{
    std::vector<CString> names;
    for (const quint16 nLanguage : GetSupportedLanguages())
        names.push_back(GetLanguageName(nLanguage));
    return names;
}

CString CLanguageManager::GetLanguageCode(quint16 nLanguage)
{
    const LanguageRow* pRow = FindRow(nLanguage);
    return CString(pRow != nullptr ? pRow->pszCode : "");
}

quint16 CLanguageManager::GetLanguage()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return LANGUAGE_NONE;
    return LanguageFromName(pApp->GetProfileString(kLanguageSection, kLanguageEntry, ""));
}

void CLanguageManager::SetLanguage(quint16 nLanguage)
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileString(kLanguageSection, kLanguageEntry, GetLanguageName(nLanguage));
}

void CLanguageManager::SetLanguageByName(const CString& strName)
{
    SetLanguage(LanguageFromName(strName));
}

QTranslator* CLanguageManager::GetTranslator(int nKey)
{
    // The lookup itself adds an empty entry for a new key, which is then filled. Later calls with
    // that key return the same translator.
    std::unique_ptr<QTranslator>& pTranslator = m_translators[nKey];
    if (!pTranslator)
        pTranslator = std::make_unique<QTranslator>();
    return pTranslator.get();
}

void CLanguageManager::LoadTranslations()
{
    LoadTranslations(QCoreApplication::applicationDirPath() + "/translations/");
}

void CLanguageManager::LoadTranslations(const QString& strFolder)
{
    // The program's texts are English: with English, or with no language
    // chosen yet, there is nothing to look for.
    const quint16 nLanguage = GetLanguage();
    if (nLanguage == LANGUAGE_NONE || nLanguage == LANGUAGE_ENGLISH)
        return;
    // The cast holds because the language constants are QLocale::Language values.
    const QLocale locale(static_cast<QLocale::Language>(nLanguage), QLocale::AnyScript, QLocale::AnyTerritory);
    QTranslator* pProgram = GetTranslator(kProgramTranslator);
    // For German this looks for files such as Tonvia_de.qm. On failure Qt's own texts are not
    // loaded either, which avoids German standard buttons in an English program.
    if (!pProgram->load(locale, "Tonvia", "_", strFolder)) {
        LOG(WARNING) << "Translation file not loaded";
        return;
    }
    QCoreApplication::installTranslator(pProgram);
    QTranslator* pQt = GetTranslator(kQtTranslator);
    // If this file is missing, the program's translator stays installed and just Qt's own texts
    // remain untranslated.
    if (pQt->load(locale, "qt", "_", strFolder))
        QCoreApplication::installTranslator(pQt);
    else
        LOG(WARNING) << "Qt translation file not loaded from directory: " << strFolder.toStdString();
}

} // namespace tv
