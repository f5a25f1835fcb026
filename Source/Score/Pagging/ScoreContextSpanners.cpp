// Editing context: spanners made over the selected notes.
#include "Score/Pagging/ScoreContext.h"

namespace tv {

void CScoreContext::InsertSpannerOverSelection() {}

} // namespace tv
