#pragma once
// The compiled-in pictures and mouse cursors by numeric resource id: the
// icon table (toolbar, palette, console, task-window, status-bar and chord
// editor drawings) and the cursor table (palette tools and editing modes).
// Filled once at start-up and only read afterwards.

#include "Mac/MacMFC/String.h"

#include <map>
#include <string>

namespace tv {

struct BitmapResourceTables {
    std::map<int, std::string> iconPaths;     // id -> ":/icons/..." path
    std::map<int, std::string> cursorPaths;   // id -> ":/cursors/palettes/....cur"
};

// Empties both maps, then inserts every row of both tables.
BitmapResourceTables& BuildBitmapResourceTables(BitmapResourceTables& tables);

// The process-wide tables, built on first use (the start-up step uses them
// first) and destroyed at exit.
const BitmapResourceTables& GetBitmapResourceTables();

// The path of an id in the icon table (kind 0) or the cursor table (kind 1);
// empty for an id the table lacks or any other kind. Never adds a row.
CString LookUpBitmapResourcePath(int nID, int nKind);

} // namespace tv
