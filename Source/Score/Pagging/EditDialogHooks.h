#pragma once
// The editing commands' dialogs are made above the score library; the
// editing context reaches them through these hooks, which the program's
// start installs. An empty runner, the start state, answers Cancel.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "Score/NewRirSettings.h"
#include "Score/ScorePageList.h"
#include "Score/SystemTemplateList.h"

#include <functional>

namespace tv {

class CAutoDrumTrack;
class COperationManager;
class CPart;
class CScore;
class CScoreContext;
class CStaffGroupingSnapshot;
class CInstrumentTemplateSet;
struct tagUnifyScoreOptions;

// Add empty pages: runs over the preset systems and measures per system;
// on OK they hold the answer.
using AddEmptyPagesDialogRunner = std::function<int(int& nSystems, int& nMeasures)>;

void SetAddEmptyPagesDialogRunner(AddEmptyPagesDialogRunner runner);
int RunAddEmptyPagesDialog(int& nSystems, int& nMeasures);

// What the header of a part's first page shows, as the header dialog edits
// it: the fonts and colours are those of the title and composer styles.
struct tagPageHeader {
    CString title;
    CString composer;
    CString partName;
    int showTitle = 0;
    int showComposer = 0;
    int showPartName = 1;
    LOGFONT titleFont{};
    LOGFONT composerFont{};
    COLORREF titleColor = 0;
    COLORREF composerColor = 0;
};

// Header: runs over the filled record; on OK it holds the answer.
using HeaderDialogRunner = std::function<int(tagPageHeader& header)>;

void SetHeaderDialogRunner(HeaderDialogRunner runner);
int RunHeaderDialog(tagPageHeader& header);

// Format score: what the dialog shows and answers. Lengths are in the
// unit's own measure; the scale and the optimal scale in percent.
struct tagFormatScore {
    int measuresPerLine = 0;
    int setMeasures = 0;
    int applyPunctuation = 0;
    int setupIndents = 0;
    int setupSpacing = 0;
    int scaleScore = 0;
    CString unit = "mm";
    double betweenSystems = 0;
    double belowStaff = 0;
    double overStaff = 0;
    double indent = 0;
    int scale = 100;
    int optimalScale = 100;
};

// The format dialog's answer for "Fit to page".
constexpr int FORMAT_SCORE_RESULT_FIT_TO_PAGE = 10;

// Format score: runs over the filled record (with bFit unseen, the optimal
// scale chosen); on OK it holds the answer. 10 asks for fit to page.
using FormatScoreDialogRunner = std::function<int(tagFormatScore& format, BOOL bFit)>;

void SetFormatScoreDialogRunner(FormatScoreDialogRunner runner);
int RunFormatScoreDialog(tagFormatScore& format, BOOL bFit);

// Insert part: the new-score dialog in its new-part mode; on OK the part's
// settings, line-up of staves and page layouts.
using NewPartDialogRunner =
    std::function<int(CNewRirSettings& settings, CSystemTemplate& lineUp, CScorePageList& pageList)>;

void SetNewPartDialogRunner(NewPartDialogRunner runner);
int RunNewPartDialog(CNewRirSettings& settings, CSystemTemplate& lineUp, CScorePageList& pageList);

// Text styles: runs over the score's text styles (its changes to them are
// its own "Change text styles" step of the manager), in its lyric variant
// with bLyrics; on OK nStyle holds the style chosen, -1 for none.
using TextStylesDialogRunner =
    std::function<int(CScore& score, COperationManager* pManager, BOOL bLyrics, int& nStyle)>;

void SetTextStylesDialogRunner(TextStylesDialogRunner runner);
int RunTextStylesDialog(CScore& score, COperationManager* pManager, BOOL bLyrics, int& nStyle);

// System Manager: runs on the view's editing context. When it ends with
// "Apply to New" it asks the maker for the score of a new document holding
// a copy of the current part (null: none) and applies its changes there.
using SystemManagerDialogRunner =
    std::function<int(CScoreContext& context, const std::function<CScore*()>& makeNewScore)>;

void SetSystemManagerDialogRunner(SystemManagerDialogRunner runner);
int RunSystemManagerDialog(CScoreContext& context, const std::function<CScore*()>& makeNewScore);
// The one-shot request that the next System Manager opens in its "Add
// Part" mode; taking it clears it.
void SetSystemManagerAddPartRequest(BOOL bAddPart);
BOOL TakeSystemManagerAddPartRequest();

// Re-link parts and Spacing: run on the view's editing context and record
// their own steps.
using ScoreToolDialogRunner = std::function<int(CScoreContext& context)>;

void SetRelinkDialogRunner(ScoreToolDialogRunner runner);
int RunRelinkDialog(CScoreContext& context);
void SetSpacingDialogRunner(ScoreToolDialogRunner runner);
int RunSpacingDialog(CScoreContext& context);

// Bracketing: runs over the grouping of the current part's staves; on OK
// the list holds the answer for its opener to apply.
using BracketDialogRunner = std::function<int(CStaffGroupingSnapshot& list)>;

void SetBracketDialogRunner(BracketDialogRunner runner);
int RunBracketDialog(CStaffGroupingSnapshot& list);

// Transpose: runs on the view's editing context; on OK the transposition
// is the manager's "Transpose" step. The view clears the selections and
// refreshes afterwards, whatever the result.
void SetTransposeDialogRunner(ScoreToolDialogRunner runner);
int RunTransposeDialog(CScoreContext& context);

// Unify signatures: runs over the options (the key basis preset) and the
// "do not launch after recognition" choice; on OK the options hold the
// answer, and the choice is kept whatever the result.
using UnifyScoreDialogRunner = std::function<int(tagUnifyScoreOptions& options, BOOL& bDoNotLaunch)>;

void SetUnifyScoreDialogRunner(UnifyScoreDialogRunner runner);
int RunUnifyScoreDialog(tagUnifyScoreOptions& options, BOOL& bDoNotLaunch);

// Instrument templates: runs over a copy of a table (the score it belongs
// to, or none); on OK the copy holds the answer for its opener to apply.
using InstrumentTemplatesDialogRunner = std::function<int(CInstrumentTemplateSet& templates, CScore* pScore)>;

void SetInstrumentTemplatesDialogRunner(InstrumentTemplatesDialogRunner runner);
int RunInstrumentTemplatesDialog(CInstrumentTemplateSet& templates, CScore* pScore);

// Go to: the three targets part, page and bar, each with its range and
// current number (1-based), the kind chosen (kept between runs by the
// dialog) and whether a new view is offered (in) and asked for (out).
struct tagGoToDialog {
    static constexpr int KIND_PART = 0;
    static constexpr int KIND_PAGE = 1;
    static constexpr int KIND_BAR = 2;
    int minimum[3] = {1, 1, 1};
    int maximum[3] = {1, 1, 1};
    int value[3] = {1, 1, 1};
    int kind = KIND_BAR;
    BOOL bNewView = TRUE;
};

using GoToDialogRunner = std::function<int(tagGoToDialog& target)>;

void SetGoToDialogRunner(GoToDialogRunner runner);
int RunGoToDialog(tagGoToDialog& target);

// Automatic drum track: runs over the score and a copy of its track with
// the part that plays it; on OK both hold the answer. Its other answers
// (edit a pattern, make a new one) are followed up by the runner.
using AutoDrumTrackDialogRunner = std::function<int(CScore& score, CAutoDrumTrack& drumTrack, CPart*& pPart)>;

void SetAutoDrumTrackDialogRunner(AutoDrumTrackDialogRunner runner);
int RunAutoDrumTrackDialog(CScore& score, CAutoDrumTrack& drumTrack, CPart*& pPart);

} // namespace tv
