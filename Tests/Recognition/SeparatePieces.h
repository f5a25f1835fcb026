#pragma once
// A recognition list of pages that are pieces of their own.

#include "Recognition/RecogList.h"

#include <string>
#include <vector>

namespace tv::test {

// Adds the pages to the list, loaded, with a gap (an item without images)
// between each two, so that a job makes every page a part of its own: one
// page never continues the last one's part, whose key and time would carry
// over into it. Whether every page loaded.
inline bool AddSeparatePieces(CRecogList& list, const std::vector<std::string>& imagePaths)
{
    bool bAllLoaded = true;
    for (const std::string& path : imagePaths) {
        if (!list.IsEmpty())
            list.AddTail(new CRecogItem(CString(), 1, nullptr));
        auto* pItem = new CRecogItem(CString(path.c_str()), 1, nullptr);
        list.AddTail(pItem);
        bAllLoaded = pItem->LoadImages(true) && bAllLoaded;
    }
    return bAllLoaded;
}

} // namespace tv::test
