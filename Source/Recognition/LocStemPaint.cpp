// Erasing a located note group from the page bitmap.

#include "Recognition/LocStaveData.h"

#include "Recognition/PageEraser.h"

#include <algorithm>

namespace tv {

void CLocStem::PaintIntoMask(CPageEraser& eraser, bool bAccidentalsOnly, const TStaveParams& params)
{
    if (bAccidentalsOnly) {
        for (int i = 0; i < noteCount; ++i) {
            if (notes[i].accidental != -1 && notes[i].accValue != 0)
                eraser.EraseRect(notes[i].accBox);
        }
        return;
    }
    const int s = params.pStaff != nullptr ? params.pStaff->lineSpacing() : 0;
    CRect stem = stemRect;
    stem.InflateRect(std::max(stemRect.Width(), 2), s / 4);
    eraser.EraseRect(stem);
    if (flagCount > 0)
        eraser.EraseRect(flagsBox);
    for (int i = 0; i < noteCount; ++i) {
        const CLocNote& note = notes[i];
        CRect head = note.headBox;
        const int grow = head.Height() / 4;
        head.top -= grow;
        head.bottom += grow;
        // An edge with a staff line just inside it stops on the line.
        if (params.pStaff != nullptr) {
            TStaffKnot lines{};
            lines.x() = (head.left + head.right) / 2;
            GetStaffLinesAt(&lines, params.pStaff);
            const int n = std::clamp(lines.lineCount(), 0, STAFF_KNOT_MAX_LINES);
            for (int j = 0; j < n; ++j) {
                const int y = lines.lineY(j);
                if (y >= head.top && y <= head.top + s / 4) {
                    head.top = y;
                    break;
                }
            }
            for (int j = n - 1; j >= 0; --j) {
                const int y = lines.lineY(j);
                if (y <= head.bottom && y >= head.bottom - s / 4) {
                    head.bottom = y;
                    break;
                }
            }
        }
        eraser.EraseRect(head);
        if (note.accidental != -1)
            eraser.EraseRect(note.accBox);
    }
}

} // namespace tv
