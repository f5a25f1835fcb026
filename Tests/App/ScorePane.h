#pragma once
// The score pane of an open score document: the view that takes its input.

#include "Mac/MacMFC/Document/Document.h"
#include "Score/View/Tonvia4View.h"

namespace tv::apptest {

inline CTonvia4View* ScorePaneOf(CDocument& document)
{
    POSITION pos = document.GetFirstViewPosition();
    while (pos != nullptr) {
        auto* pView = dynamic_cast<CTonvia4View*>(document.GetNextView(pos));
        if (pView != nullptr && pView->IsScorePane())
            return pView;
    }
    return nullptr;
}

} // namespace tv::apptest
