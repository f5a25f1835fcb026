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

} // namespace tv
