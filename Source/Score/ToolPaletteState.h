#pragma once
// The process-wide state of the tool palettes, as far as the score model
// reads it: the word of editing-mode flags.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CChunk;

class CToolPaletteState {
public:
    // Mode flags read by the layout.
    static constexpr DWORD MODE_NUDGE = 0x8000;
    static constexpr DWORD MODE_SHOW_HIDDEN = 0x10000;
    static constexpr DWORD MODE_PROPERTIES = 0x100000;

    DWORD GetModeFlags() const { return m_dwModeFlags; }
    BOOL HasMode(DWORD dwFlag) const { return (m_dwModeFlags & dwFlag) != 0; }
    // flags = (flags & ~mask) | bits.
    void SetModeFlags(DWORD dwMask, DWORD dwBits) { m_dwModeFlags = (m_dwModeFlags & ~dwMask) | dwBits; }

private:
    DWORD m_dwModeFlags = 0;
};

// Made on first use.
CToolPaletteState& GetToolPaletteState();

// Hidden objects are laid out only while hidden objects are shown.
BOOL IsDrawable(const CChunk* pChunk);

} // namespace tv
