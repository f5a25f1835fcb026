/*
 * Copies the manual's HTML pages from the compiled-in resources to a folder on disk and turns Help
 * commands into file addresses of those copies. WriteHelpPages passes the pages on unchanged
 * except the shortcuts page, whose two marks give way to tables built from the action manager's
 * default shortcuts. The address functions all go through HelpPageAddress, which joins the page
 * name to GetHelpFolder without looking at the disk, so the pages must have been written to that
 * same folder before an address is opened.
 */
#include "HelpPages.h"

#include "LanguageManager.h"
#include "Tonvia4.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Paths.h"
#include "Resources/MenuTemplates.h"
#include "Resources/ResourceIds.h"
#include "UI/PaletteSelectorDlg.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QSaveFile>
#include <QUrl>

#include <vector>

// Resources of a static library are not registered by themselves, and the
// initialiser must be declared outside any namespace.
static void InitHelpResources()
{
    // The argument is the base name of the .qrc file, so renaming that file means changing it here
    // too.
    Q_INIT_RESOURCE(Help);
}

namespace tv {

namespace {

constexpr const char* HELP_RESOURCE_FOLDER = ":/help/en";
constexpr const char* HELP_SHORTCUTS_PAGE = "shortcuts.html";
// Where the shortcuts page takes its two generated tables.
constexpr const char* HELP_COMMAND_KEYS_MARK = "<!--command-keys-->";
// Both marks are HTML comments: a page in which one is not replaced shows nothing in its place.
// They must match the text in the page byte for byte.
constexpr const char* HELP_PALETTE_KEYS_MARK = "<!--palette-keys-->";

// What a command does, as the user meets it: a palette selector page by its
// name, else the command's menu text, else its prompt.
QString DescribeHelpCommand(int nID)
{
    // The ids of the selector pages run without gaps, so the distance from the first id is the
    // page number: the first id gives page 0.
    if (nID >= ID_SELECTOR_PAGE_FIRST && nID <= ID_SELECTOR_PAGE_LAST)
        return QObject::tr("Symbol Selection page: %1")
            .arg(CPaletteSelectorDlg::GetPageName(nID - ID_SELECTOR_PAGE_FIRST));
    const QString strMenuText = FindMenuCommandText(static_cast<UINT>(nID));
    return !strMenuText.isEmpty() ? strMenuText : GetCommandStrings(nID).strPrompt.ToQString();
}

// The table of the default keys of the actions (bMainWindow false) or of
// the main window.
QString BuildShortcutTable(const std::vector<tagDefaultShortcut>& shortcuts, bool bMainWindow)
{
    QString strTable = "<table>\n<tr><th>" + QObject::tr("Key") + "</th><th>" + QObject::tr("Command") + "</th></tr>\n";
    for (const tagDefaultShortcut& shortcut : shortcuts) {
        // Keys and command texts are plain text and are escaped: a key such as Ctrl+< would
        // otherwise open a tag and swallow the rest of its row.
        if (shortcut.bMainWindow == bMainWindow)
            strTable += "<tr><td><kbd>" + shortcut.strKeys.toHtmlEscaped() + "</kbd></td><td>"
                      + DescribeHelpCommand(shortcut.nID).toHtmlEscaped() + "</td></tr>\n";
    }
    return strTable + "</table>\n";
}

BOOL WriteHelpFile(const QString& strPath, const QByteArray& content, CString& strError)
{
    // QSaveFile writes to a temporary file and replaces the target at commit. After a failed open,
    // a short write or a failed commit, a page from an earlier run is still whole.
    QSaveFile file(strPath);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return TRUE;
    strError = CString(strPath + ": " + file.errorString());
    return FALSE;
}

} // namespace

CString GetHelpPageName(UINT nCommand)
{
    switch (nCommand) {
    case ID_HELP_TABLE_OF_CONTENTS:
        return "contents.html";
    case ID_HELP_SEARCH:
        return "search.html";
    case ID_HELP_INDEX:
        return "terms.html";
    case ID_HELP_KEYBOARD_SHORTCUTS:
        return HELP_SHORTCUTS_PAGE;
    case ID_HELP_GETTING_STARTED:
        return "getting-started.html";
    default:
        return CString();
    }
}

CString GetHelpFolder()
{
    return PathInAppDataDir("Help/en");
}

BOOL WriteHelpPages(const CString& strFolder, CString& strError)
{
    // Must come before the first look at the resource folder: unregistered resources list no
    // files, and the loop below would end in TRUE with nothing written.
    InitHelpResources();
    const QString strTarget = strFolder.ToQString();
    // mkpath also succeeds when the folder is already there, so the pages can be written again
    // over an earlier set.
    if (!QDir().mkpath(strTarget)) {
        strError = CString(strTarget + ": " + QObject::tr("the folder cannot be made"));
        return FALSE;
    }
    const QDir resources(HELP_RESOURCE_FOLDER);
    // Plain files of the one folder; a page placed in a subfolder of the resources would not be
    // copied.
    for (const QString& strName : resources.entryList(QDir::Files)) {
        QFile source(resources.filePath(strName));
        if (!source.open(QIODevice::ReadOnly)) {
            strError = CString(source.fileName() + ": " + source.errorString());
            return FALSE;
        }
        QByteArray content = source.readAll();
        if (strName == HELP_SHORTCUTS_PAGE) {
            const TVQtActionManager* pManager = TVQtActionManager::FindInstance();
            // Without an action manager the list is empty and both tables consist of their heading
            // row.
            const std::vector<tagDefaultShortcut> shortcuts =
                pManager != nullptr ? pManager->GetDefaultShortcuts() : std::vector<tagDefaultShortcut>();
            content.replace(HELP_COMMAND_KEYS_MARK, BuildShortcutTable(shortcuts, false).toUtf8());
            content.replace(HELP_PALETTE_KEYS_MARK, BuildShortcutTable(shortcuts, true).toUtf8());
        }
        // The first failure ends the run; pages written before it stay in the folder.
        if (!WriteHelpFile(QDir(strTarget).filePath(strName), content, strError))
            return FALSE;
    }
    return TRUE;
}

CString HelpPageAddress(UINT nCommand)
{
    const CString strPage = GetHelpPageName(nCommand);
    // Ids without a page and an unchosen language both answer empty, so callers have one case to
    // test.
    if (strPage.IsEmpty() || CLanguageManager::GetLanguage() == LANGUAGE_NONE)
        return CString();
    return CString(QUrl::fromLocalFile(QDir(GetHelpFolder().ToQString()).filePath(strPage.ToQString())).toString());
}

CString HelpContentsAddress()
{
    return HelpPageAddress(ID_HELP_TABLE_OF_CONTENTS);
}

CString HelpSearchAddress()
{
    return HelpPageAddress(ID_HELP_SEARCH);
}

CString HelpIndexAddress()
{
    return HelpPageAddress(ID_HELP_INDEX);
}

CString HelpShortcutsAddress()
{
    return HelpPageAddress(ID_HELP_KEYBOARD_SHORTCUTS);
}

CString HelpStartAddress()
{
    return HelpPageAddress(ID_HELP_GETTING_STARTED);
}

CString UpdatesAddress()
{
    return CTonvia4App::GetLanguageUrl(IDS_URL_UPDATES_ENGLISH, IDS_URL_UPDATES_GERMAN);
}

} // namespace tv
