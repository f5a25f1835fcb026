#pragma once
// The page set-up dialog is made above the score library; the editing
// context reaches it through this hook, which the program's start installs.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <functional>

namespace tv {

class CScorePageList;

// The dialog's results besides OK and Cancel: Apply, which closes it too,
// and Fit to Page, which asks for the fit-to-page follow-up.
constexpr int PAGE_SETUP_RESULT_APPLY = 20900;
constexpr int PAGE_SETUP_RESULT_FIT_TO_PAGE = 10;

// Runs the dialog over a copy of a part's page list for a score of
// nPartCount parts and answers its result. On OK (1) or Apply (20900) the
// list holds the choices and bAllParts whether they go to every part.
// bAutomatic runs it unseen: a list of recognised pages in the recognition
// mode is centred on its paper, and any other list answers Cancel.
using PageSetupDialogRunner =
    std::function<int(CScorePageList& pageList, int nPartCount, BOOL& bAllParts, BOOL bAutomatic)>;

// An empty runner, the start state, answers Cancel.
void SetPageSetupDialogRunner(PageSetupDialogRunner runner);
int RunPageSetupDialog(CScorePageList& pageList, int nPartCount, BOOL& bAllParts, BOOL bAutomatic = FALSE);

} // namespace tv
