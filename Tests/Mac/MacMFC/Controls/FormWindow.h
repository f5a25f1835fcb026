#pragma once
// A top-level form widget driven by a window object, as a dialog's is: the
// parent that controls are created in or bound from.

#include "Mac/MacMFC/Wnd.h"

#include <QWidget>

namespace tv {

struct FormWindow {
    FormWindow()
    {
        widget.resize(300, 200);
        wnd.m_hWnd = &widget;
        wnd.AttachWidget();
    }
    ~FormWindow() { wnd.Detach(); }

    QWidget widget;
    CWnd wnd;
};

} // namespace tv
