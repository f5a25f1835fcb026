#pragma once
// Tablature tunings and their named templates: the built-in list from
// ":/tab_templates.dat" and the user's own from "tab_templates.dat" in the
// per-user data folder, both as whitespace-separated tokens: a name (blanks
// written as "_"), the string count, then one key per string.

#include "Mac/MacMFC/String.h"

#include <map>
#include <string>
#include <vector>

namespace tv {

constexpr int TAB_MAX_STRINGS = 20;

// Element 0 is string 1, the highest, shown first; only the first
// nStrings keys are in use, the others keep their values.
struct TabTuning {
    int keys[TAB_MAX_STRINGS] = {};
    int nStrings = 0;
};

// 6 strings 76 71 67 62 57 52; strings 7 to 20 key 64.
void InitDefaultTabTuning(TabTuning& tuning);

struct TabTemplate {
    std::string nameToken;   // the name with "_" for every blank
    int nStrings = 0;
    std::vector<int> keys;   // nStrings entries
    bool bBuiltIn = false;
};

// By display name (the token with blanks for "_"), ordered bytewise, one
// entry per name.
struct TabTemplateList {
    std::map<std::string, TabTemplate> templates;
    // A template of the user's file could not be read whole or held a
    // string count outside 1 to 20 or a key outside 0 to 127: it was left
    // out, and writing the file back would lose it.
    bool bDamaged = false;
};

// The whitespace between the template files' tokens: blanks, tabs, line
// ends, vertical tabs and form feeds.
bool IsTemplateTokenSeparator(char ch);
// "_" to blank, and back.
std::string TemplateDisplayName(const std::string& nameToken);
std::string TemplateNameToken(const std::string& displayName);

// Empties the list, reads the built-in templates, then the user's file over
// them: a user template replaces a built-in one of the same name.
void LoadTabTemplates(TabTemplateList& list);
// One file into the list; a path starting with ":" is a resource. A file
// that does not open adds nothing.
void ReadTabTemplateFile(TabTemplateList& list, const CString& strPath, bool bBuiltIn);
// The user's templates, one line each, to the user's file. False when it
// could not be written; the old file then stays as it was.
bool SaveTabTemplates(const TabTemplateList& list);
// The user's template of the display name, as the dialog's tuning gives it.
void SetUserTabTemplate(TabTemplateList& list, const std::string& displayName, const TabTuning& tuning);

// The file paths: the built-in resource and the user's file.
CString BuiltInTabTemplatesPath();
CString UserTabTemplatesPath();

} // namespace tv
