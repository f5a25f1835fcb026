/*
 * Keeps one dialog runner for the whole program and passes page set-up requests to it, answering
 * Cancel while none is set.
 */
#include "Score/Pagging/PageSetupDialogHook.h"

#include "Mac/MacMFC/WinApi/MessageBox.h"

#include <utility>

namespace tv {

namespace {

PageSetupDialogRunner& PageSetupRunner()
{
    // Made on first use, so a call during static initialisation finds it ready.
    static PageSetupDialogRunner runner;
    return runner;
}

} // namespace

void SetPageSetupDialogRunner(PageSetupDialogRunner runner)
{
    PageSetupRunner() = std::move(runner);
}

int RunPageSetupDialog(CScorePageList& pageList, int nPartCount, BOOL& bAllParts, BOOL bAutomatic)
{
    const PageSetupDialogRunner& runner = PageSetupRunner();
    return runner ? runner(pageList, nPartCount, bAllParts, bAutomatic) : IDCANCEL;
}

} // namespace tv
