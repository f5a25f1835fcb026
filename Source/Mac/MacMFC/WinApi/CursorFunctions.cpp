/*
 * Finds cursors by resource id and applies them to widgets. The lookup stops at the first source
 * that answers, so a cached cursor hides a standard one.
 */
#include "Mac/MacMFC/WinApi/CursorFunctions.h"

#include "Mac/MacMFC/GDI/Cursor.h"

namespace tv {

CCursor* LoadCursorA(HINSTANCE, WORD nID)
{
    if (CCursor* pCached = FindCachedCursor(nID))
        return pCached;
    if (CCursor* pStandard = FindStandardCursor(nID))
        return pStandard;
    return LoadTableCursor(nID);
}

CCursor* SetCursor(CCursor* pCursor, QWidget* pWidget)
{
    if (pCursor != nullptr && pWidget != nullptr)
        pCursor->Apply(pWidget);
    return nullptr;
}

} // namespace tv
