#pragma once
// Named percussion maps kept in "drumset_templates.dat" in the per-user
// data folder: a header "0", "5", "25" on lines of their own, then per
// template a line end, its name (blanks written as "_") and the 125 map
// bytes, each after a blank and written raw.

#include "Mac/MacMFC/String.h"
#include "Score/PercussionMap.h"

#include <map>
#include <string>

namespace tv {

struct DrumSetTemplate {
    std::string nameToken;
    PercussionMap map;

    // An empty name with the default map.
    DrumSetTemplate();
};

// By display name (the token with blanks for "_"), ordered bytewise, one
// entry per name.
struct DrumSetTemplateList {
    std::map<std::string, DrumSetTemplate> templates;
    // The user's file held something that could not be read: a wrong
    // header or a template cut short. Writing the list back would lose it.
    bool bDamaged = false;
};

// Empties the list and reads the user's file.
void LoadDrumSetTemplates(DrumSetTemplateList& list);
// The file into the list. Without a readable file, or with a header other
// than 5 rows of 25 positions, the list holds "<default>" with the default
// map; a header alone gives an empty list.
void ReadDrumSetTemplateFile(DrumSetTemplateList& list, const CString& strPath);
// Every template to the user's file. False when it could not be written;
// the old file then stays as it was.
bool SaveDrumSetTemplates(const DrumSetTemplateList& list);
// The list in the file's bytes.
std::string DrumSetTemplatesText(const DrumSetTemplateList& list);
// The display name of the first template whose map equals the map byte for
// byte; empty when none does.
std::string FindDrumSetTemplateName(const DrumSetTemplateList& list, const PercussionMap& map);
// The template of the display name, with the map.
void SetDrumSetTemplate(DrumSetTemplateList& list, const std::string& displayName, const PercussionMap& map);

CString UserDrumSetTemplatesPath();

} // namespace tv
