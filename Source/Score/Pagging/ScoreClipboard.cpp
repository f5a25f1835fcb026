#include "Score/Pagging/ScoreClipboard.h"

namespace tv {

namespace {
CScoreClipboard* s_pInstalledScoreClipboard = nullptr;
}

CScoreClipboard* GetScoreClipboard()
{
    return s_pInstalledScoreClipboard;
}

void SetScoreClipboard(CScoreClipboard* pClipboard)
{
    s_pInstalledScoreClipboard = pClipboard;
}

CScoreClipboard::CScoreClipboard() = default;

CScoreClipboard::~CScoreClipboard() = default;

void CScoreClipboard::Copy(CPart*, BOOL, BOOL) {}

int CScoreClipboard::CountCopyMarkedParts(CScore*)
{
    return 0;
}

void CScoreClipboard::Clear() {}

BOOL CScoreClipboard::IsEmpty() const
{
    return TRUE;
}

void CScoreClipboard::SetShowPasteOptions(BOOL) {}

void CScoreClipboard::PasteAtBarline(CSystemManager*, int, COperationManager*, BOOL) {}

void CScoreClipboard::PasteAtPosition(CMeasure*, int, COperationManager*, BOOL) {}

} // namespace tv
