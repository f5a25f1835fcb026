#pragma once
// Fixed tables the program builds before anything else runs: the letter
// confusions of the text recogniser, the title-bar button order, the default
// recent-tool list and the sizes of the bars.

#include "Mac/MacMFC/Point.h"

#include <array>
#include <vector>

namespace tv {

// A letter group and the groups the text recogniser mistakes it for.
struct OcrConfusion {
    const char* lpszGroup;
    std::vector<const char*> confusedWith;
};

// The 25 rows in the order the word correction tries them.
const std::vector<OcrConfusion>& OcrConfusions();

// The window-style flags of the title-bar buttons, in display order.
const std::array<int, 7>& TitleBarButtonOrder();

// Property 8349's default: six 8-byte records of tool, beam, dot and grace,
// each an unsigned 16-bit value with the low byte first.
const std::vector<BYTE>& DefaultRecentToolsValue();

// The toolbar, tab-bar and palette button sizes, and the mini console's.
struct BarSizes {
    std::array<CSize, 3> sizes;
    CSize miniConsole;
};
const BarSizes& GetBarSizes();

} // namespace tv
