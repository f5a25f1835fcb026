#pragma once
// A form's widget named and tagged with its control id in one step, for
// the form builders of the dialogs.

#include "Mac/MacMFC/Wnd.h"

#include <cstdint>

namespace tv {

template <typename Widget>
Widget* NamedDialogItem(Widget* pWidget, const char* pszName, int nId, uint32_t nKind)
{
    pWidget->setObjectName(pszName);
    RegisterDialogItem(pWidget, nId, nKind);
    return pWidget;
}

} // namespace tv
