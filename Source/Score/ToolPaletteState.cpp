#include "Score/ToolPaletteState.h"

namespace tv {

CToolPaletteState& GetToolPaletteState()
{
    static CToolPaletteState state;
    return state;
}

} // namespace tv
