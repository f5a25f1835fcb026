#pragma once
// What a view's print command knows about the running print job.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/String.h"

#include <memory>

class QPrintDialog;
class QPrinter;

namespace tv {

class CPrintInfo {
public:
    // A printer in screen resolution and a print dialog on it with the page
    // range 1 to 0xFFFF.
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;   // 1-based
    CString m_strPageDesc;
    void* m_lpUserData = nullptr;
    CRect m_rectDraw;      // set for each page by the print command
    std::unique_ptr<QPrinter> m_pPrinter;
    std::unique_ptr<QPrintDialog> m_pPD;   // destroyed before its printer
};

} // namespace tv
