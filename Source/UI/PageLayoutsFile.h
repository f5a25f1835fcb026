#pragma once
// The user's library of named page layouts and its file "pages.tvp": the
// header string "VER 008", a one-byte count, then the page records in
// library order, read and written through the ZUZ streams.

#include "Mac/MacMFC/String.h"
#include "Score/ScorePage.h"

#include <vector>

namespace tv {

class CZuzReader;
class CZuzWriter;

using PageLayoutLibrary = std::vector<tagScorePage>;

// The file stores the count in one byte.
constexpr int PAGE_LAYOUTS_MAX = 255;

// "pages.tvp" in the folder "Pages" of the per-user data folder; with
// bCreateFolders every folder along the way is made first.
CString GetPageLayoutsFilePath(bool bCreateFolders);

// The 24 built-in layouts in table order, role not set.
void CreateDefaultPageLayouts(PageLayoutLibrary& layouts);

// Reads the header and the records at the reader's position into the
// library. A header other than "VER 008", or data that end before the last
// announced record, leave the library as it was: false, with the reader
// marked.
bool ReadPageLayouts(CZuzReader& reader, PageLayoutLibrary& layouts);
// The whole library; false (nothing written) when it holds more layouts
// than the count byte can say.
bool WritePageLayouts(CZuzWriter& writer, const PageLayoutLibrary& layouts);

// The file's layouts, or the built-in ones when the file is missing,
// foreign or damaged (the damage is logged).
void LoadPageLayouts(PageLayoutLibrary& layouts);
// Writes the file in one step: the old file stays whole when the new one
// cannot be written. False on failure, with the cause logged.
bool SavePageLayouts(const PageLayoutLibrary& layouts);

// The first layout whose description is the text; null when none.
tagScorePage* FindPageLayout(PageLayoutLibrary& layouts, const CString& strDescription);

} // namespace tv
