// Editing context: palette insertion of signs, clefs, barlines and other symbols.
#include "Score/Pagging/ScoreContext.h"

namespace tv {

void CScoreContext::InsertBarlineTools(const tagClickRecord&, BOOL) {}

void CScoreContext::InsertRepeatEndingTools(const tagClickRecord&, BOOL) {}

void CScoreContext::InsertMarkTools(const tagClickRecord&, BOOL) {}

void CScoreContext::InsertSignTools(const tagClickRecord&, BOOL) {}

} // namespace tv
