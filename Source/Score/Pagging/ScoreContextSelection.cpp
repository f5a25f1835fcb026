// Editing context: the main and secondary selections and the commands over them.
#include "Score/Pagging/ScoreContext.h"

namespace tv {

void CScoreContext::RebuildSelection(bool, bool) {}

} // namespace tv
