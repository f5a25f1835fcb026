// Editing context: object properties, their dialogs and the eyedropper.
#include "Score/Pagging/ScoreContext.h"

namespace tv {

void CScoreContext::PickToolFromObject() {}

BOOL CScoreContext::EditObjectProperties(const tagClickRecord&)
{
    return FALSE;
}

void CScoreContext::EditGuitarChord(CChunk*, BOOL, BOOL) {}

} // namespace tv
