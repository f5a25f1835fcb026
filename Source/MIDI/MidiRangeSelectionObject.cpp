/*
 * Carries selection and marking calls down a tree of MIDI objects by recursion. Selecting and
 * marking act on the object before its children; the clearing, state-setting and committing calls
 * reach the children first. The bSelf flag goes down unchanged, so with FALSE these methods only
 * recurse and, for marks, clear the stored range.
 */
#include "MIDI/MidiRangeSelectionObject.h"

namespace tv {

template <typename F>
void CMidiRangeSelectionObject::ForEachChild(F f) const
{
    // The count is read once, so the callback must not add or remove children.
    const int nCount = GetRangeChildCount();
    for (int i = 0; i < nCount; ++i) {
        if (CMidiRangeSelectionObject* pChild = GetRangeChild(i))
            f(*pChild);
    }
}

void CMidiRangeSelectionObject::SelectAll(BOOL bSelf)
{
    if (bSelf)
        Select();
    ForEachChild([&](CMidiRangeSelectionObject& child) { child.SelectAll(bSelf); });
}

void CMidiRangeSelectionObject::DeselectAll(BOOL bSelf)
{
    ForEachChild([&](CMidiRangeSelectionObject& child) { child.DeselectAll(bSelf); });
    if (bSelf)
        Deselect();
}

void CMidiRangeSelectionObject::MarkRange(int nFirstTick, int nLastTick, int nMask)
{
    // With an end of 960, a range of 960 to 1440 becomes -1, -1. Each child repeats the test
    // against its own end, so a short child may store no range while its parent keeps one.
    if (nFirstTick >= GetRangeEndTick())
        nFirstTick = nLastTick = -1;
    Mark();
    m_nRangeFirst = nFirstTick;
    m_nRangeLast = nLastTick;
    ForEachChild([&](CMidiRangeSelectionObject& child) { child.MarkRange(m_nRangeFirst, m_nRangeLast, nMask); });
}

void CMidiRangeSelectionObject::MarkAll(BOOL bSelf)
{
    ClearRange();
    if (bSelf)
        Mark();
    ForEachChild([&](CMidiRangeSelectionObject& child) { child.MarkAll(bSelf); });
}

void CMidiRangeSelectionObject::UnmarkAll(BOOL bSelf)
{
    ClearRange();
    ForEachChild([&](CMidiRangeSelectionObject& child) { child.UnmarkAll(bSelf); });
    if (bSelf)
        Unmark();
}

void CMidiRangeSelectionObject::SetSelStateAll(BYTE byState, BOOL bSelf)
{
    ForEachChild([&](CMidiRangeSelectionObject& child) { child.SetSelStateAll(byState, bSelf); });
    if (bSelf)
        SetSelState(byState);
}

void CMidiRangeSelectionObject::CommitMarkAll(BOOL bSelf)
{
    ForEachChild([&](CMidiRangeSelectionObject& child) { child.CommitMarkAll(bSelf); });
    if (bSelf)
        CommitMark();
}

} // namespace tv
