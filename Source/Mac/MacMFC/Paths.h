#pragma once
// Path building over Qt's standard locations, path splitting, directory
// creation, file search and temporary names. Paths use '/' as separator.
// Every helper takes its path as data: nothing passes through a shell.

#include "Mac/MacMFC/String.h"

#include <list>

namespace tv {

// User-folder kinds of PathInUserFolder and GetUserFolder; any other value
// means the documents folder.
constexpr int USER_FOLDER_PICTURES = 1;
constexpr int USER_FOLDER_MUSIC = 2;
constexpr int USER_FOLDER_HOME = 3;

// In the builders below an empty relative part adds nothing, not even the "/".

// The per-user data folder of the application + "/" + relative.
CString PathInAppDataDir(const CString& relative);
// The user folder of the kind + "/" + relative.
CString PathInUserFolder(const CString& relative, int type);
// The first folder Qt knows for the kind; empty when it knows none.
CString GetUserFolder(int type);
// The folder of the executable + "/" + relative.
CString PathInExecutableDir(const CString& relative);
// The executable's folder + "/resources".
CString GetResourcesDir();
// The module file's folder (with its final "/") followed by relative. The
// module has no file name on this platform, so this is relative itself.
CString PathInApplicationDir(const CString& relative);

// The text before the last "/", with that "/" when bKeepSlash is set; empty
// when the path has no "/" or nothing would be left.
CString PathGetDirectory(const CString& path, BOOL bKeepSlash = FALSE);
// The text after the last "/", or the whole path.
CString PathGetFileName(const CString& path);
// The file name up to its first ".", or the whole name.
CString PathGetTitle(const CString& path);
// From the last "." of the whole path to its end, the "." included (so a
// "." in a folder name counts); empty without a "." and for the names "."
// and "..".
CString PathGetExtension(const CString& path);

// Creates the folder named by the text before every "/" or "\", then the
// whole path; folders that exist are left as they are.
void CreatePathDirectories(const CString& path);
// Appends the full path of every file that the pattern folder + "/*.*"
// finds; with bRecursive, searches every folder it finds the same way,
// depth first, in listing order.
void FindFiles(const CString& folder, std::list<CString>& files, BOOL bRecursive);
// A new name "<temporary folder>/<extension><n>_<m>.<extension>"; empty
// when none could be made. No file is created: a caller creates it
// exclusively (O_EXCL, QIODevice::NewOnly), so that no other process can
// take the name in between.
CString MakeTempFileName(const CString& extension);

} // namespace tv
