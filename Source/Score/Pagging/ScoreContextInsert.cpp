// Editing context: palette insertion, its order of tool groups, notes and rests.
#include "Score/Pagging/ScoreContext.h"

namespace tv {

void CScoreContext::InsertPaletteSymbol(const tagClickRecord&, BOOL) {}

} // namespace tv
