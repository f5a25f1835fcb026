#pragma once
// One ending (volta bracket) found above a staff: the line with its hooks
// and the numbers written inside the opening hook. At the transfer the
// numbers go to the barline under the bracket's left end when it opens,
// and the closing mark to the barline under its right end when it closes.

#include "Mac/MacMFC/Object.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CEnding : public CObject {
public:
    CEnding() = default;
    CEnding(int nStaff, const CRect& bracket, BOOL bOpens, BOOL bCloses)
        : staff(nStaff), rect(bracket), opens(bOpens ? 1 : 0), closes(bCloses ? 1 : 0)
    {
    }

    int staff = 0;   // the page staff it stands above
    // From the line's left end to its right end, from the line's top row
    // down to the deepest hook.
    CRect rect;
    // Bit k - 1 for ending number k (1 .. 8); 0 when none was read.
    BYTE numbers = 0;
    BYTE opens = 0;    // a hook of 1.5 s or more at the left end
    BYTE closes = 0;   // the same at the right end
};

} // namespace tv
