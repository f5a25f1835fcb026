#pragma once
// The application's score clipboard: some bars of some staves of one part,
// copied as a small trimmed score of its own, pasted back at a barline, at
// a position or as a staff. The application owns it; the score library
// reaches it through the accessor that the program's start installs.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/PasteOptions.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tv {

class CLoadedObjects;
class CMeasure;
class COperationManager;
class CPart;
class CScore;
class CStaff;
class CSystemManager;

class CScoreClipboard {
public:
    // Application setting: the options dialog is offered before a paste at
    // a barline.
    static constexpr UINT PROPERTY_SHOW_PASTE_OPTIONS = 80;

    CScoreClipboard();
    ~CScoreClipboard();
    CScoreClipboard(const CScoreClipboard&) = delete;
    CScoreClipboard& operator=(const CScoreClipboard&) = delete;

    // The copy-marked objects of the part; with bTrimEmptyBars empty bars
    // at the ends go, with bDropEmptyStaves staves without content.
    void Copy(CPart* pPart, BOOL bTrimEmptyBars, BOOL bDropEmptyStaves);
    // The copy-marked objects of the part, keeping only the staff that is
    // nStaff in the part's system manager; the clipboard stays filled even
    // when nothing of the staff was marked.
    void CopyStaff(CPart* pPart, BOOL bTrimEmptyBars, int nStaff);
    // Marks every part from its selection; how many parts hold copy marks.
    static int CountCopyMarkedParts(CScore* pScore);
    void Clear();
    BOOL IsEmpty() const;
    void SetShowPasteOptions(BOOL bShow);
    BOOL IsShowPasteOptions() const { return m_bShowPasteOptions; }
    // Kept from one paste to the next; the options dialog edits them.
    CPasteOptions& GetPasteOptions() { return m_options; }
    // The copied part; null when the clipboard is empty.
    CPart* GetPart() const { return m_pPart; }

    // Whole bars into the part before the bar at nMeasure.
    void PasteAtBarline(CSystemManager* pManager, int nMeasure, COperationManager* pOperations, BOOL bReplace);
    // The content at the position (0 to 0x8000) of the measure.
    void PasteAtPosition(CMeasure* pMeasure, int nPosition, COperationManager* pOperations, BOOL bReplace);
    // The first staff with content into the staff from its bar nFirstBar
    // on, inside the caller's open step.
    void PasteStaff(CStaff* pTarget, COperationManager* pOperations, CPasteOptions& options, int nFirstBar);
    // Every system of the copy that stands for several bars becomes as many
    // single bars.
    void ExpandMultiRests();

private:
    class CClipboardDocument;

    // Writes the copy-marked objects of the part and reads them back as the
    // clipboard's part; the objects stay listed in objects. FALSE, the
    // clipboard unchanged, for a null part or a stream that does not read.
    BOOL LoadFromPart(CPart* pSource, CLoadedObjects& objects);
    void TrimEmptyBars(CLoadedObjects& objects);
    void DropIncompleteObjects(CLoadedObjects& objects);
    void RenumberCopy(CLoadedObjects& objects);
    // Only the objects the clipboard's part still holds stay listed.
    void KeepLiveObjects(CLoadedObjects& objects) const;
    CScore* GetPrivateScore() const;

    void DoPasteAtBarline(CSystemManager* pManager, int nMeasure, COperationManager* pOperations);
    void DoPasteAtPosition(CMeasure* pMeasure, int nPosition, COperationManager* pOperations);
    // Merges the clipboard's text styles into the target score and points
    // the options at the maps; the style counts before and after.
    void MergeTextStyles(CScore* pTarget, COperationManager* pOperations, CPasteOptions& options,
                         std::map<int, int>& styleMap, std::vector<int>& usedStyles, int& nBefore, int& nAfter);
    // Styles (voices) the merge added that no pasted object uses go; the
    // used ones close up behind those the target had.
    static void CompactTextStyles(CSystemManager* pTarget, COperationManager* pOperations,
                                  const std::vector<int>& usedStyles, int nBefore, int nAfter);
    static void CompactVoices(CSystemManager* pTarget, COperationManager* pOperations, const CPasteOptions& options,
                              int nBefore, int nAfter);
    // Replace at a position: clears in the target row what the clipboard
    // row will cover once moved by nShift.
    static void ClearRowSpan(CMeasure* pSourceRow, CMeasure* pTargetRow, int nShift, COperationManager* pOperations);

    CPasteAssociationsMap m_associations;
    BOOL m_bShowPasteOptions = TRUE;
    CPasteOptions m_options;
    // Owns the private score, which owns the part.
    std::unique_ptr<CClipboardDocument> m_pDocument;
    CPart* m_pPart = nullptr;
};

// Null until the program's start installs the application's clipboard.
CScoreClipboard* GetScoreClipboard();
void SetScoreClipboard(CScoreClipboard* pClipboard);

// The paste options dialog is made above the score library: the runner
// shows it over the clipboard's options and answers IDOK to paste. An
// empty runner, the start state, answers IDCANCEL.
using PasteOptionsDialogRunner = std::function<int(CScoreClipboard& clipboard)>;

void SetPasteOptionsDialogRunner(PasteOptionsDialogRunner runner);
int RunPasteOptionsDialog(CScoreClipboard& clipboard);

} // namespace tv
