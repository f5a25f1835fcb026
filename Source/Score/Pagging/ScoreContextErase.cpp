// Editing context: erasing symbols by click.
#include "Score/Pagging/ScoreContext.h"

namespace tv {

void CScoreContext::EraseAtPoint(CPoint) {}

} // namespace tv
