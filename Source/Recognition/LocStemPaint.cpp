// Erasing a located note group from the page bitmap.

#include "Recognition/LocStaveData.h"

#include "Recognition/PageEraser.h"

#include <algorithm>

namespace tv {

namespace {

// The stem box as the mask erases it: widened by its width (at least 2) on
// each side and a quarter spacing up and down.
CRect PaintedStemBox(const CRect& stemRect, int s)
{
    CRect stem = stemRect;
    stem.InflateRect(std::max(stemRect.Width(), 2), s / 4);
    return stem;
}

// The head box as the mask erases it: grown by a quarter of its height up
// and down, an edge with a staff line a quarter spacing inside it stopping
// on the line.
CRect PaintedHeadBox(const CRect& headBox, const TStaveParams& params, int s)
{
    CRect head = headBox;
    const int grow = head.Height() / 4;
    head.top -= grow;
    head.bottom += grow;
    if (params.pStaff == nullptr)
        return head;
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
    return head;
}

int PaintSpacing(const TStaveParams& params)
{
    return params.pStaff != nullptr ? params.pStaff->lineSpacing() : 0;
}

} // namespace

void CLocStem::PaintIntoMask(CPageEraser& eraser, bool bAccidentalsOnly, const TStaveParams& params)
{
    if (bAccidentalsOnly) {
        for (int i = 0; i < noteCount; ++i) {
            if (notes[i].accidental != -1 && notes[i].accValue != 0)
                eraser.EraseRect(notes[i].accBox);
        }
        return;
    }
    const int s = PaintSpacing(params);
    eraser.EraseRect(PaintedStemBox(stemRect, s));
    if (flagCount > 0)
        eraser.EraseRect(flagsBox);
    for (int i = 0; i < noteCount; ++i) {
        const CLocNote& note = notes[i];
        eraser.EraseRect(PaintedHeadBox(note.headBox, params, s));
        if (note.accidental != -1)
            eraser.EraseRect(note.accBox);
    }
}

void CLocStem::RestoreOutsideStaff(CPageEraser& eraser, const BYTE* pSaved, const TStaveParams& params) const
{
    if (pSaved == nullptr || params.pStaff == nullptr)
        return;
    const int s = PaintSpacing(params);
    // The parts of the box above the top line and below the bottom line.
    const auto restore = [&](const CRect& box) {
        TStaffKnot lines{};
        lines.x() = (box.left + box.right) / 2;
        GetStaffLinesAt(&lines, params.pStaff);
        const int n = std::clamp(lines.lineCount(), 0, STAFF_KNOT_MAX_LINES);
        if (n == 0)
            return;
        CRect parts[2] = {CRect(box.left, box.top, box.right, lines.lineY(0)),
                          CRect(box.left, lines.lineY(n - 1), box.right, box.bottom)};
        // RestoreRect clips to the page.
        for (const CRect& part : parts)
            if (!part.IsRectEmpty())
                eraser.RestoreRect(part, pSaved);
    };
    restore(PaintedStemBox(stemRect, s));
    for (int i = 0; i < noteCount; ++i)
        restore(PaintedHeadBox(notes[i].headBox, params, s));
}

} // namespace tv
