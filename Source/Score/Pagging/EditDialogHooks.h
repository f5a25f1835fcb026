#pragma once
// The editing commands' dialogs are made above the score library; the
// editing context reaches them through these hooks, which the program's
// start installs. An empty runner, the start state, answers Cancel.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <functional>

namespace tv {

// Add empty pages: runs over the preset systems and measures per system;
// on OK they hold the answer.
using AddEmptyPagesDialogRunner = std::function<int(int& nSystems, int& nMeasures)>;

void SetAddEmptyPagesDialogRunner(AddEmptyPagesDialogRunner runner);
int RunAddEmptyPagesDialog(int& nSystems, int& nMeasures);

} // namespace tv
