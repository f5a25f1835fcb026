// The accidentals before a note group's heads, and the accidental and dot
// fields of a head.

#include "Recognition/LocStaveData.h"

#include "Recognition/ChordAccidentals.h"
#include "Recognition/LocMgrSet.h"

namespace tv {

namespace {

// The staff whose table or extra stems hold the group; null when none.
CLocStaveData* StaffOfGroup(CLocMgrSet& set, const CLocStem* pStem)
{
    for (int s = 0; s < set.GetStaveCount(); ++s) {
        CLocStaveData* pData = set.GetStaveData(s);
        if (pData == nullptr)
            continue;
        // Membership goes by address, not by content, so a copy of a group held outside both
        // containers matches no staff, and FindAccidentals then returns 0 for it.
        if (pStem >= pData->stems && pStem < pData->stems + LOC_STAVE_STEMS)
            return pData;
        for (const CLocStem& extra : pData->extraStems)
            if (&extra == pStem)
                return pData;
    }
    return nullptr;
}

} // namespace

CLocNote::CLocNote(CLocMgrSet* pSet, const CRect& head, int nPitch, int nAccidental, int nStaffOffset)
    : headBox(head), pitch(nPitch), accidental(nAccidental), staffOffset(nStaffOffset), locSet(pSet)
{
}

void CLocNote::SetHead(int nPitch, const CRect& head)
{
    // Reset has to come first, or it could undo the values assigned below.
    Reset();
    valid = 1;
    pitch = nPitch;
    headBox = head;
}

void CLocNote::SetAccidental(int nCode, const CRect& box, int nPass)
{
    accidental = nCode;
    accBox = box;
    accValue = nPass;
}

void CLocNote::ClearAccidental()
{
    // No accidental is marked by -1, the value other code tests for; 0 would count as one.
    accBox.SetRectEmpty();
    accidental = -1;
    accValue = 0;
}

void CLocNote::CopyAccidental(const CLocNote& from)
{
    // A source head without an accidental leaves this head's own in place instead of clearing it.
    if (from.accidental == -1)
        return;
    accidental = from.accidental;
    accBox = from.accBox;
}

void CLocNote::SetDots(int nCount, const CRect& box)
{
    dots = nCount;
    dotsBox = box;
}

int CLocStem::FindAccidentals(int nMode)
{
    if (noteCount == 0 || locSet == nullptr || locSet->GetRunImage() == nullptr)
        return 0;
    CLocStaveData* pData = StaffOfGroup(*locSet, this);
    if (pData == nullptr || pData->params.pStaff == nullptr)
        return 0;
    // The local arrays hold LOC_STEM_NOTES entries, so a larger count is cut to fit.
    const int n = std::min(noteCount, LOC_STEM_NOTES);
    TShortRect boxes[LOC_STEM_NOTES];
    int positions[LOC_STEM_NOTES];
    int codes[LOC_STEM_NOTES] = {};
    for (int i = 0; i < n; ++i) {
        const CRect& head = notes[i].headBox;
        // A head right of the stem has its accidental left of the stem.
        const int left = notes[i].left ? head.left : std::min<int>(head.left, stemRect.left);
        // For a head spanning 60 to 72 right of a stem whose left edge is 58, the box runs from 58
        // to 72.
        SetShortRect(boxes[i], left, head.top, head.right, head.bottom);
        positions[i] = notes[i].pitch;
    }
    CChordAccidentalFinder finder(*locSet->GetRunImage(), *pData->params.pStaff, pData->params);
    // The boxes go in as head extents and are read back below as accidental boxes wherever the
    // code is not 0.
    if (!finder.FindChordAccidentals(boxes, positions, codes, n))
        return 0;
    int nGiven = 0;
    for (int i = 0; i < n; ++i) {
        // Code 0 means nothing was found for the head. A head that already has an accidental keeps
        // it, so a repeated call neither replaces nor counts it.
        if (codes[i] == 0 || notes[i].accidental != -1)
            continue;
        notes[i].SetAccidental(codes[i], CRect(boxes[i].left, boxes[i].top, boxes[i].right, boxes[i].bottom), nMode);
        ++nGiven;
    }
    if (nGiven > 0)
        UpdateBox(true);
    return nGiven;
}

} // namespace tv
