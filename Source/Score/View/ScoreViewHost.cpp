/*
 * Cross-casts the main window to the host interface; null if it lacks it.
 */
#include "Score/View/ScoreViewHost.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Wnd.h"

namespace tv {

IScoreViewHost* GetScoreViewHost()
{
    return dynamic_cast<IScoreViewHost*>(AfxGetMainWnd());
}

} // namespace tv
