#pragma once
// The process-wide state of the tool palettes, as far as the score model
// and its views read it: the word of editing-mode flags and the flag byte
// of every palette tool.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Resources/ResourceIds.h"

#include <array>

namespace tv {

class CChunk;

class CToolPaletteState {
public:
    // Mode flags read by the layout.
    static constexpr DWORD MODE_NUDGE = 0x8000;
    static constexpr DWORD MODE_SHOW_HIDDEN = 0x10000;
    static constexpr DWORD MODE_PROPERTIES = 0x100000;
    // The editing modes; the chunks' tool filter sees only these bits.
    static constexpr DWORD MODE_MASK = 0x30BF58;
    // Switches outside the editing modes, set when a new score starts.
    static constexpr DWORD MODE_AUTO_SPACING = 0x400000;
    static constexpr DWORD MODE_AUTO_BEAMING = 0x800000;

    // The palette tools are the ids FIRST_TOOL .. FIRST_TOOL + TOOL_COUNT - 1.
    static constexpr int FIRST_TOOL = TOOL_NOTE_BREVE;
    static constexpr int TOOL_COUNT = 179;
    // Tool flag bits.
    static constexpr BYTE TOOL_EXCLUSIVE = 0x80;   // selecting it deselects the other exclusive tools
    static constexpr BYTE TOOL_ENABLED = 0x40;
    static constexpr BYTE TOOL_SELECTED = 0x20;

    DWORD GetModeFlags() const { return m_dwModeFlags; }
    BOOL HasMode(DWORD dwFlag) const { return (m_dwModeFlags & dwFlag) != 0; }
    // flags = (flags & ~mask) | bits.
    void SetModeFlags(DWORD dwMask, DWORD dwBits) { m_dwModeFlags = (m_dwModeFlags & ~dwMask) | dwBits; }

    // 0 for an id that is no palette tool.
    BYTE GetToolFlags(int nToolId) const;
    // An id that is no palette tool is ignored.
    void SetToolFlags(int nToolId, BYTE bFlags);
    // The first exclusive tool that is selected; 0 when none is.
    int GetSelectedTool() const;

private:
    DWORD m_dwModeFlags = 0;
    std::array<BYTE, TOOL_COUNT> m_toolFlags{};
};

// Made on first use.
CToolPaletteState& GetToolPaletteState();

// Hidden objects are laid out only while hidden objects are shown.
BOOL IsDrawable(const CChunk* pChunk);

} // namespace tv
