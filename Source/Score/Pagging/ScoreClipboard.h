#pragma once
// The application's score clipboard: some bars of some staves of one part,
// copied as a small trimmed score of its own, pasted back at a barline, at
// a position or as a staff. The application owns it; the score library
// reaches it through the accessor that the program's start installs.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CMeasure;
class COperationManager;
class CPart;
class CScore;
class CSystemManager;

class CScoreClipboard {
public:
    CScoreClipboard();
    ~CScoreClipboard();
    CScoreClipboard(const CScoreClipboard&) = delete;
    CScoreClipboard& operator=(const CScoreClipboard&) = delete;

    // The copy-marked objects of the part; with bTrimEmptyBars empty bars
    // at the ends go, with bDropEmptyStaves staves without content.
    void Copy(CPart* pPart, BOOL bTrimEmptyBars, BOOL bDropEmptyStaves);
    // Marks every part from its selection; how many parts hold copy marks.
    static int CountCopyMarkedParts(CScore* pScore);
    void Clear();
    BOOL IsEmpty() const;
    void SetShowPasteOptions(BOOL bShow);

    // Whole bars into the part before the bar at nMeasure.
    void PasteAtBarline(CSystemManager* pManager, int nMeasure, COperationManager* pOperations, BOOL bReplace);
    // The content at the position (0 to 0x8000) of the measure.
    void PasteAtPosition(CMeasure* pMeasure, int nPosition, COperationManager* pOperations, BOOL bReplace);
};

// Null until the program's start installs the application's clipboard.
CScoreClipboard* GetScoreClipboard();
void SetScoreClipboard(CScoreClipboard* pClipboard);

} // namespace tv
