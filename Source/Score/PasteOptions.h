#pragma once
// How the next paste places and merges what it pastes. The clipboard keeps
// the flags from one paste to the next; the model's system and measure
// pastes read them.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>
#include <map>
#include <vector>

namespace tv {

struct CPasteOptions {
    static constexpr int TABLE_SIZE = 256;

    // A bar's left barline is pasted (else its right one), and inserted bars
    // take the left barline of the insertion point.
    BYTE bBefore = 1;
    // Every source bar becomes a new bar.
    BYTE bInsert = 0;
    BYTE bWithHidden = 0;
    // Whole bars at a barline, not content at a position.
    BYTE bAtBarline = 0;
    BYTE bWholeStaff = 0;
    BYTE bFirstStaff = 0;
    // Receiving measures are cleared first.
    BYTE bReplace = 0;
    // Source staff template (voice) index to target index, and per target
    // index how many source staves have been matched to it.
    std::array<int, TABLE_SIZE> voiceMap{};
    std::array<int, TABLE_SIZE> usedVoices{};
    // While one paste runs: clipboard text style to target style, and the
    // target styles the pasted texts use (each once). Null outside a paste.
    const std::map<int, int>* pStyleMap = nullptr;
    std::vector<int>* pUsedStyles = nullptr;

    // Start items and layout go with the pasted content: whole staves, or
    // new bars at a barline.
    BOOL CarriesStartItems() const { return bWholeStaff || (bInsert && bAtBarline); }
};

} // namespace tv
