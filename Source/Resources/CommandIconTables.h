#pragma once
// The images of every button that shows a command: per key (a command id,
// or an icon key of a console, task-window or status-bar button) eight icon
// resource ids, one per button state (normal, hover, pressed, disabled) in
// the light theme (columns 0-3) and the dark theme (columns 4-7).

#include <array>
#include <map>

namespace tv {

class CTheme;

using CommandIconRow = std::array<int, 8>;

// The main table: several rows of one key are its variants, in table order.
const std::multimap<int, CommandIconRow>& GetCommandIconTable();
// The wide ("_ls") pictures of the palette pages that show wide cells.
const std::map<int, CommandIconRow>& GetWideCommandIconTable();

// The icon resource id at column 0-7 of the key's row: the wide row when
// bWide and the key has one, else the main row of the variant (clamped to the
// key's last); 0 for a key in neither table. The theme only asks; the column
// already names its theme.
int LookUpCommandIcon(const CTheme& theme, int nKey, int nColumn, int nVariant, bool bWide);

} // namespace tv
