/*
 * Builds paths below the user's, the program's and the temporary folders, splits paths into their
 * parts, and creates or lists folders. The splitting functions work on text alone and look for '/'
 * without touching the disk. Failures mostly show as empty strings.
 */
#include "Mac/MacMFC/Paths.h"

#include "Mac/MacMFC/IO/FileFind.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <array>

namespace tv {

namespace {

CString JoinPath(CString folder, const CString& relative)
{
    // An empty relative path gives the folder back without a trailing slash.
    if (!relative.IsEmpty())
        folder += "/" + relative;
    return folder;
}

CString FirstLocation(QStandardPaths::StandardLocation location)
{
    // Qt lists the writable location first, so the first entry is the one taken.
    const QStringList locations = QStandardPaths::standardLocations(location);
    return locations.isEmpty() ? CString() : CString(locations.first());
}

QStandardPaths::StandardLocation UserFolderLocation(int type)
{
    switch (type) {
    case USER_FOLDER_PICTURES:
        return QStandardPaths::PicturesLocation;
    case USER_FOLDER_MUSIC:
        return QStandardPaths::MusicLocation;
    case USER_FOLDER_HOME:
        return QStandardPaths::HomeLocation;
    // Any unlisted type falls back to the documents folder.
    default:
        return QStandardPaths::DocumentsLocation;
    }
}

CString ExecutableDir()
{
    return CString(QCoreApplication::applicationDirPath());
}

} // namespace

CString PathInAppDataDir(const CString& relative)
{
    return JoinPath(FirstLocation(QStandardPaths::AppDataLocation), relative);
}

CString PathInUserFolder(const CString& relative, int type)
{
    return JoinPath(GetUserFolder(type), relative);
}

CString GetUserFolder(int type)
{
    return FirstLocation(UserFolderLocation(type));
}

CString PathInExecutableDir(const CString& relative)
{
    return JoinPath(ExecutableDir(), relative);
}

CString GetResourcesDir()
{
    return JoinPath(ExecutableDir(), "resources");
}

CString PathInApplicationDir(const CString& relative)
{
    std::array<char, MAX_PATH> moduleName{};
    GetModuleFileNameA(nullptr, moduleName.data(), static_cast<DWORD>(moduleName.size()));
    const CString module(moduleName.data());
    // The slash is kept: "/opt/app/prog" has its last one at 8, so Left(9) gives "/opt/app/".
    // Without a slash, -1 + 1 = 0 leaves the relative path alone.
    return module.Left(module.ReverseFind('/') + 1) + relative;
}

CString PathGetDirectory(const CString& path, BOOL bKeepSlash)
{
    const int slash = path.ReverseFind('/');
    if (slash < 0)
        return CString();
    // For "a/b.txt" the slash is at 1, giving "a/" or "a". For "/x" without the slash the result
    // is empty, the same as for a path with no folder.
    return path.Left(bKeepSlash ? slash + 1 : slash);
}

CString PathGetFileName(const CString& path)
{
    // With no slash, -1 + 1 = 0 returns the whole path; a path ending in a slash gives an empty
    // name.
    return path.Mid(path.ReverseFind('/') + 1);
}

CString PathGetTitle(const CString& path)
{
    const CString name = PathGetFileName(path);
    // Cuts at the first dot, so "a.tar.gz" gives "a" and ".profile" gives an empty title.
    const int dot = name.Find('.');
    return dot < 0 ? name : name.Left(dot);
}

CString PathGetExtension(const CString& path)
{
    const CString name = PathGetFileName(path);
    // Without this test the last dot of either folder entry would be returned as an extension.
    if (name == "." || name == "..")
        return CString();
    const int dot = path.ReverseFind('.');
    return dot < 0 ? CString() : path.Mid(dot);
}

void CreatePathDirectories(const CString& path)
{
    // Parents must exist before children: "a/b/c" creates "a", "a/b" and, after the loop, "a/b/c".
    // Results are ignored, so folders that already exist do not stop it.
    for (int i = 0; i < path.GetLength(); ++i) {
        if (path[i] == '/' || path[i] == '\\')
            CreateDirectoryA(path.Left(i), nullptr);
    }
    CreateDirectoryA(path, nullptr);
}

// Appends full paths to the list without clearing it, so the recursive calls can share one list.
// Folders themselves are not listed.
void FindFiles(const CString& folder, std::list<CString>& files, BOOL bRecursive)
{
    CFileFind finder;
    BOOL bWorking = finder.FindFile(folder + "/*.*");
    while (bWorking) {
        // The result tells whether to go round again, not whether this entry is valid, so the last
        // entry is still handled below.
        bWorking = finder.FindNextFile();
        // Following "." or ".." would make the recursion revisit the same folders without end.
        if (finder.IsDots())
            continue;
        if (!finder.IsDirectory())
            files.push_back(finder.GetFilePath());
        else if (bRecursive)
            FindFiles(finder.GetFilePath(), files, bRecursive);
    }
}

CString MakeTempFileName(const CString& extension)
{
    std::array<char, MAX_PATH> folder{};
    if (GetTempPathA(static_cast<DWORD>(folder.size()), folder.data()) == 0)
        return CString();
    // Creates the temporary folder in case it is missing, before a name is requested in it.
    CreateDirectoryA(folder.data(), nullptr);
    std::array<char, MAX_PATH> name{};
    if (GetTempFileNameA(folder.data(), extension, 0, name.data()) == 0)
        return CString();
    // The extension is passed without its dot, as one is added here; it also serves as the name's
    // prefix above.
    return CString(name.data()) + "." + extension;
}

} // namespace tv
