/*
 * Finds the services by casting the main window to the interface.
 */
#include "Mac/MacMFC/MainFrameServices.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Wnd.h"

namespace tv {

IMainFrameServices* AfxGetMainFrameServices()
{
    return dynamic_cast<IMainFrameServices*>(AfxGetMainWnd());
}

} // namespace tv
