#include "Score/Pagging/EditDialogHooks.h"

#include "Mac/MacMFC/WinApi/MessageBox.h"

#include <utility>

namespace tv {

namespace {

AddEmptyPagesDialogRunner& AddEmptyPagesRunner()
{
    static AddEmptyPagesDialogRunner runner;
    return runner;
}

HeaderDialogRunner& HeaderRunner()
{
    static HeaderDialogRunner runner;
    return runner;
}

} // namespace

void SetAddEmptyPagesDialogRunner(AddEmptyPagesDialogRunner runner)
{
    AddEmptyPagesRunner() = std::move(runner);
}

int RunAddEmptyPagesDialog(int& nSystems, int& nMeasures)
{
    const AddEmptyPagesDialogRunner& runner = AddEmptyPagesRunner();
    return runner ? runner(nSystems, nMeasures) : IDCANCEL;
}

void SetHeaderDialogRunner(HeaderDialogRunner runner)
{
    HeaderRunner() = std::move(runner);
}

int RunHeaderDialog(tagPageHeader& header)
{
    const HeaderDialogRunner& runner = HeaderRunner();
    return runner ? runner(header) : IDCANCEL;
}

} // namespace tv
