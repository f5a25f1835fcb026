#pragma once
// The rows of a box beside a stem where staff and ledger lines run, as the
// stem's head search reads them from the box's row profile.

#include "Mac/MacMFC/Rect.h"

namespace tv {

struct THeadRows {
    static constexpr int MAX_ROWS = 32;

    // From the top; each next one a line (pitch 2) lower.
    int rows[MAX_ROWS] = {};
    int count = 0;
    // The pitch of rows[0].
    int firstPitch = 0;
    // The ledger-line rows found by their profile off the beam rows, and
    // their extent.
    int peaks = 0;
    CRect peakBox;
};

} // namespace tv
