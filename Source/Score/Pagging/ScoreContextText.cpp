// Editing context: the in-place text editor, its commit, and keyboard editing.
#include "Score/Pagging/ScoreContext.h"

namespace tv {

BOOL CScoreContext::HasTextEditor() const
{
    return FALSE;
}

void CScoreContext::CloseTextEditor(BOOL) {}

BOOL CScoreContext::TextEditorMouseDown(CPoint, BOOL)
{
    return FALSE;
}

void CScoreContext::TextEditorMouseMove(CPoint, UINT) {}

void CScoreContext::TextEditorCopy() {}

void CScoreContext::TextEditorCut() {}

BOOL CScoreContext::EditTextChunk(const tagClickRecord&, CDisplayItem*, int)
{
    return FALSE;
}

void CScoreContext::OpenNewTextEditor(const tagClickRecord&, int) {}

void CScoreContext::OpenLyricEditor(CDisplayItem*, int) {}

void CScoreContext::StartBlinking(CDisplayItem*, BOOL) {}

} // namespace tv
