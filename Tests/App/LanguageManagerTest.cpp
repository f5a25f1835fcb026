/*
 * Checks how the chosen language is kept as a display name in the application's profile, what is
 * derived from it, and what loading the translation catalogues does and logs. The profile entry is
 * shared state, so the tests that change it in this process hold a LanguageScope, which puts the
 * old value back. TranslationLog wraps one load in its own logging session and returns the text
 * written. The load with both catalogues runs in a child process, because it would change the
 * language for the tests after it.
 */
#include "AppTestSupport.h"

#include "LanguageManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Logging/CommandLine.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Logging/LoggingSetup.h"
#include "Mac/MacMFC/Menu.h"
#include "Resources/MenuTemplates.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

// Keeps the stored choice of the test program's profile for the scope.
class LanguageScope {
public:
    // An entry that was never stored reads as empty and is written back as empty, which
    // GetLanguage treats as no language.
    LanguageScope() : m_strStored(AfxGetApp()->GetProfileString("Language", "Language", "")) {}
    ~LanguageScope() { AfxGetApp()->WriteProfileString("Language", "Language", m_strStored); }
    // A copy would write the stored value back a second time, at the end of its own scope.
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    CString m_strStored;
};

TEST(LanguageManager, OnlyTheExactDisplayNamesChooseALanguage)
{
    const LanguageScope scope;
    struct Case {
        const char* pszStored;
        quint16 nLanguage;
    };
    // Matching is by case and by the language's own name for itself, so both "deutsch" and
    // "German" give no language.
    const Case cases[] = {
        {"English", LANGUAGE_ENGLISH}, {"Deutsch", LANGUAGE_GERMAN}, {"deutsch", LANGUAGE_NONE},
        {"German", LANGUAGE_NONE},     {"", LANGUAGE_NONE},
    };
    for (const Case& c : cases) {
        // Written straight to the profile, past SetLanguage, so that only the reading is tested.
        AfxGetApp()->WriteProfileString("Language", "Language", c.pszStored);
        EXPECT_EQ(CLanguageManager::GetLanguage(), c.nLanguage) << c.pszStored;
    }
}

TEST(LanguageManager, ChoosingByNameStoresTheDisplayNameOrNothing)
{
    const LanguageScope scope;
    CLanguageManager::SetLanguageByName("Deutsch");
    EXPECT_EQ(AfxGetApp()->GetProfileString("Language", "Language", "?"), CString("Deutsch"));
    // An unknown name clears the earlier "Deutsch" instead of leaving it. The default "?" tells a
    // stored empty string from an entry that does not exist.
    CLanguageManager::SetLanguageByName("Klingon");
    EXPECT_EQ(AfxGetApp()->GetProfileString("Language", "Language", "?"), CString(""));
    EXPECT_EQ(CLanguageManager::GetLanguage(), LANGUAGE_NONE);
}

TEST(LanguageManager, NamesAndCodesOfTheSupportedLanguages)
{
    // The vectors are compared in order, so English has to come first.
    EXPECT_EQ(CLanguageManager::GetSupportedLanguages(), (std::vector<quint16>{LANGUAGE_ENGLISH, LANGUAGE_GERMAN}));
    EXPECT_EQ(CLanguageManager::GetLanguageName(LANGUAGE_GERMAN), CString("Deutsch"));
    EXPECT_EQ(CLanguageManager::GetLanguageCode(LANGUAGE_GERMAN), CString("ger"));
    EXPECT_EQ(CLanguageManager::GetLanguageCode(LANGUAGE_ENGLISH), CString("eng"));
    // A number outside the supported languages gives an empty code, not an error.
    EXPECT_EQ(CLanguageManager::GetLanguageCode(31), CString(""));
}

TEST(LanguageManager, SplashImageFollowsTheLanguage)
{
    const LanguageScope scope;
    CTonvia4App& app = apptest::PreparedApp();
    CLanguageManager::SetLanguage(LANGUAGE_ENGLISH);
    EXPECT_EQ(app.GetSplashImageName(), CString("TonviaSplash_eng.png"));
    CLanguageManager::SetLanguage(LANGUAGE_NONE);
    // The name is built around the language code, and without a language the code is empty, so
    // nothing stands between the underscore and the extension.
    EXPECT_EQ(app.GetSplashImageName(), CString("TonviaSplash_.png"));
}

TEST(LanguageManager, AMissingTranslationLeavesTheProgramInEnglish)
{
    const LanguageScope scope;
    CLanguageManager manager;
    CLanguageManager::SetLanguage(LANGUAGE_GERMAN);
    manager.LoadTranslations();
    // A failed load still leaves a translator object that can be asked, only without any texts in
    // it.
    EXPECT_TRUE(manager.GetTranslator(0)->isEmpty());
    // Repeated calls give the same object, not a new one each time.
    EXPECT_EQ(manager.GetTranslator(0), manager.GetTranslator(0));
}

// What loading the translations from the folder (the program's own when
// empty) logs, with the program's logging writing to a log file, as with
// --log-file.
std::string TranslationLog(quint16 nLanguage, const QString& strFolder = QString())
{
    QTemporaryDir logFolder;
    // Kept in a named string because argv holds only a pointer into it, which must stay valid
    // during the setup.
    const std::string strSwitch = "--log-file=" + logFolder.filePath("run.log").toStdString();
    const char* argv[] = {"tonvia64", strSwitch.c_str()};
    SetupLogging(2, argv);
    // Set after logging has started, so whatever the choice and the load write lands in the file.
    CLanguageManager::SetLanguage(nLanguage);
    CLanguageManager manager;
    if (strFolder.isEmpty())
        manager.LoadTranslations();
    else
        manager.LoadTranslations(strFolder);
    // Logging ends before the file is read, so the text is complete, and the command line is reset
    // so that the switch does not carry over into later tests.
    logging::ShutdownLogging();
    CommandLine::Reset();
    QFile log(logFolder.filePath("run.log"));
    // A log that cannot be opened also gives an empty string, so an empty result means that
    // nothing was logged, whether or not a file was made.
    return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
}

TEST(LanguageManager, EnglishOrNoLanguageLooksForNoTranslation)
{
    const LanguageScope scope;
    EXPECT_EQ(TranslationLog(LANGUAGE_NONE), "");
    EXPECT_EQ(TranslationLog(LANGUAGE_ENGLISH), "");
    // A chosen translation that is missing is worth a line.
    EXPECT_NE(TranslationLog(LANGUAGE_GERMAN).find("Translation file not loaded"), std::string::npos);
}

// The catalogues the build puts beside the program.
QString BuiltTranslations()
{
    // The slash at the end belongs to the folder as LoadTranslations is given it; the copied
    // folder below gets one too.
    return QString(TV_TRANSLATIONS_DIR) + "/";
}

TEST(LanguageManager, WithoutQtsCatalogueTheProgramIsGermanAndTheFolderIsLogged)
{
    const LanguageScope scope;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Only the program's own catalogue is copied, so the load of Qt's is the one that fails.
    ASSERT_TRUE(QFile::copy(BuiltTranslations() + "Tonvia_de.qm", folder.filePath("Tonvia_de.qm")));
    const QString strFolder = folder.path() + "/";
    const std::string strLog = TranslationLog(LANGUAGE_GERMAN, strFolder);
    // The search is case-sensitive: the Qt message has a small "translation" and therefore does
    // not match this capital "Translation".
    EXPECT_EQ(strLog.find("Translation file not loaded"), std::string::npos);
    EXPECT_NE(strLog.find("Qt translation file not loaded from directory: " + strFolder.toStdString()),
              std::string::npos);
}

// Installed translators stay for the process: a child process.
TEST(LanguageManagerDeathTest, WithBothCataloguesTheMenusAndQtSpeakGerman)
{
    // In this style the child runs the test program afresh up to this statement, so it starts
    // without translators installed by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code alone, 0 when all four checks hold; the empty
    // pattern accepts any error output.
    EXPECT_EXIT(
        {
            apptest::PreparedApp();
            CLanguageManager::SetLanguage(LANGUAGE_GERMAN);
            CLanguageManager manager;
            manager.LoadTranslations(BuiltTranslations());
            // Qt's catalogue names its parts: it loads only with all of them.
            const bool bLoaded = !manager.GetTranslator(0)->isEmpty() && !manager.GetTranslator(1)->isEmpty();
            // The menus are built from their templates the first time they
            // are asked for, in the language installed then.
            const std::vector<std::unique_ptr<CMenu>> menus = GetMainMenuTemplate(IDR_MAINFRAME);
            const bool bMenu = !menus.empty() && menus[0]->title() == "&Datei";
            const bool bTabs = QCoreApplication::translate("CBlueTabBar", "Note Editor") == "Noteneditor";
            const bool bQt = QCoreApplication::translate("QPlatformTheme", "Cancel") == "Abbrechen";
            std::exit(bLoaded && bMenu && bTabs && bQt ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace tv
