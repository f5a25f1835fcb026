// The stem clean-up passes: stems that found no heads, stems of one staff
// that claim the same ink, stems the group check rejects; grace notes and
// the erasing of the note groups.

#include "Recognition/LocMgrSet.h"

#include "Mac/MacMFC/Box.h"
#include "Recognition/LocExc.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/WavyVerticalLine.h"

#include <algorithm>
#include <vector>

namespace tv {

namespace {

// A grace-note record takes the heads it covers by more than this share
// of the smaller box.
constexpr int GRACE_COVER_PER_MILLE = 499;

bool CleanUpBoxesMeet(const CRect& a, const CRect& b)
{
    return BoxOverlapArea(XYWHFromRect(a), XYWHFromRect(b)) > 0;
}

// The stems after stem r of a staff (further left) that its pair scans
// look at: up to the first whose box ends a staff height left of r's.
bool IsPastPairReach(const CLocStem& R, const CLocStem& S, int H)
{
    return S.box.right < R.box.left - H;
}

// Whether the group's stem lies within the accidental of one of the other
// group's heads, to nSlack pixels: a stroke of a natural or a sharp taken
// for a stem, whose inside passed for a hollow head.
bool IsStemInsideAccidentalOf(const CLocStem& group, const CLocStem& other, int nSlack)
{
    const CRect& stem = group.stemRect;
    for (int i = 0; i < other.noteCount; ++i) {
        const CLocNote& note = other.notes[i];
        if (note.accidental == -1 || note.accBox.IsRectEmpty())
            continue;
        const CRect& sign = note.accBox;
        if (stem.left >= sign.left - nSlack && stem.right <= sign.right + nSlack && stem.top >= sign.top - nSlack
            && stem.bottom <= sign.bottom + nSlack)
            return true;
    }
    return false;
}

// Whether the stroke is the spine of a wavy vertical line (an arpeggio
// sign), whose waves swing up to half a line spacing to either side of it.
bool IsWavyLineSpine(const CRunLengthImage& image, const TBox& stroke, int nSpacing)
{
    const int margin = (nSpacing + 1) / 2;
    CRect box(std::max(stroke.x - margin, 0), stroke.y, std::min(stroke.x + stroke.width + margin, image.GetWidth()),
              stroke.y + stroke.height);
    std::vector<int16_t> buffer(static_cast<size_t>(2 * (box.Height() + box.Width())));
    return IsWavyVerticalLine(image, box, buffer.data(), static_cast<int>(buffer.size()), nSpacing);
}

} // namespace

void CLocMgrSet::RemoveStemsWithoutHeads()
{
    NotePass("RemoveStemsWithoutHeads");
    const int nStaves = GetStaveCount();
    // Whether a box of some head on the page, its accidental's or its own,
    // meets the stem.
    auto meetsAnyHead = [&](const TBox& stem, bool bAccidentals) {
        for (int t = 0; t < nStaves; ++t) {
            const CLocStaveData& data = *m_staves[t];
            for (int k = 0; k < data.stemCount; ++k) {
                const CLocStem& group = data.stems[k];
                for (int n = 0; n < group.noteCount; ++n) {
                    const CRect& box = bAccidentals ? group.notes[n].accBox : group.notes[n].headBox;
                    if (BoxOverlapArea(stem, XYWHFromRect(box)) > 0)
                        return true;
                }
            }
        }
        return false;
    };
    for (int s = 0; s < nStaves; ++s) {
        CLocStaveData& data = *m_staves[s];
        for (int i = 0; i < data.stemCount;) {
            if (data.stems[i].noteCount > 0) {
                ++i;
                continue;
            }
            try {
                const TBox stem = XYWHFromRect(data.stems[i].stemRect);
                // A stroke that meets no head may be a piece of a barline,
                // unless it is the spine of an arpeggio sign.
                if (!meetsAnyHead(stem, true) && !meetsAnyHead(stem, false) &&
                    (m_pRunImage == nullptr ||
                     !IsWavyLineSpine(*m_pRunImage, stem, data.params.staffHeight / 4)))
                    m_barline.m_candidates.push_back(stem);
                RemoveStem(s, i);
            } catch (const CLocExc&) {
                ++i;
            }
        }
    }
}

void CLocMgrSet::ResolveOverlappingStems()
{
    NotePass("ResolveOverlappingStems");
    for (int s = 0; s < GetStaveCount(); ++s) {
        CLocStaveData& data = *m_staves[s];
        const int H = data.params.staffHeight;
        for (int r = 0; r < data.stemCount;) {
            bool bRemovedR = false;
            try {
                for (int j = r + 1; j < data.stemCount;) {
                    CLocStem& R = data.stems[r];
                    CLocStem& S = data.stems[j];
                    if (IsPastPairReach(R, S, H))
                        break;
                    // A tenuto at the other group's side peaks is a piece of
                    // a ledger line.
                    while (S.sidePeaks > 0 && R.ClearTenutoMarksIn(S.sidePeaksBox, data.params)) {
                    }
                    while (R.sidePeaks > 0 && S.ClearTenutoMarksIn(R.sidePeaksBox, data.params)) {
                    }
                    if (!CleanUpBoxesMeet(R.box, S.box)) {
                        ++j;
                        continue;
                    }
                    // Each test that fires names the group to go: the one
                    // whose stem is a stroke of the other's accidental, the one
                    // that lost, the left one of an accidental's cut, the one
                    // without the flags.
                    int nWhich = 0;
                    bool bDecided = true;
                    bool bRGoes = false;
                    const int nSlack = (H + 16) / 32;
                    if (IsStemInsideAccidentalOf(R, S, nSlack))
                        bRGoes = true;
                    else if (IsStemInsideAccidentalOf(S, R, nSlack))
                        bRGoes = false;
                    else if (R.ResolveSharedHeads(S, nWhich, data.params) == 1)
                        bRGoes = nWhich == 1;
                    else if (R.TrimAtAccidentals(S, nWhich, data.params) == 1)
                        bRGoes = nWhich == 1;
                    else if (R.ResolveFlagsAndHeads(S, nWhich, data.params) == 1)
                        bRGoes = nWhich == 1;
                    else
                        bDecided = false;
                    if (!bDecided) {
                        R.ClearCoveredAccidentals(S, data.params);
                        ++j;
                    } else if (bRGoes) {
                        RemoveStem(s, r);
                        bRemovedR = true;
                        break;
                    } else {
                        RemoveStem(s, j);
                    }
                }
            } catch (const CLocExc&) {
                // The next stem follows.
            }
            if (!bRemovedR)
                ++r;
        }
    }
}

void CLocMgrSet::MergeOverlappingStems()
{
    NotePass("MergeOverlappingStems");
    for (int s = 0; s < GetStaveCount(); ++s) {
        CLocStaveData& data = *m_staves[s];
        const int H = data.params.staffHeight;
        for (int r = 0; r < data.stemCount; ++r) {
            try {
                CLocStem& R = data.stems[r];
                for (int j = r + 1; j < data.stemCount && !IsPastPairReach(R, data.stems[j], H); ++j) {
                    if (CleanUpBoxesMeet(R.box, data.stems[j].box))
                        R.ClearCoveredAccidentals(data.stems[j], data.params);
                }
            } catch (const CLocExc&) {
            }
        }
    }
}

void CLocMgrSet::RemoveRejectedStems()
{
    NotePass("RemoveRejectedStems");
    for (int s = 0; s < GetStaveCount(); ++s) {
        CLocStaveData& data = *m_staves[s];
        for (int i = 0; i < data.stemCount;) {
            try {
                if (data.stems[i].CheckGroup(data.params) == 1) {
                    RemoveStem(s, i);
                    continue;
                }
            } catch (const CLocExc&) {
            }
            ++i;
        }
    }
}

void CLocMgrSet::FindGraceNotes()
{
    NotePass("FindGraceNotes");
    try {
        for (int s = 0; s < GetStaveCount(); ++s) {
            CLocStaveData& data = *m_staves[s];
            for (int i = 0; i < data.stemCount; ++i) {
                // The search looks in front of a copy: the group stays as it is.
                CLocStem copy = data.stems[i];
                if (copy.FindGraceNote(m_graceNotes, data.params) == 1)
                    DropHeadsUnderGraceNotes();
            }
        }
    } catch (const CLocExc&) {
        // What was removed stays removed.
    }
}

void CLocMgrSet::DropHeadsUnderGraceNotes()
{
    for (int e = 0; e < m_graceNotes.GetCount(); ++e) {
        const CLocMgr::TLocMgrData& entry = m_graceNotes.GetAt(e);
        CLocStaveData& data = *GetOrCreateStaveData(entry.m_staff);
        const TBox record = XYWHFromRect(entry.m_rc);
        for (int k = 0; k < data.stemCount;) {
            CLocStem& stem = data.stems[k];
            for (int h = stem.noteCount - 1; h >= 0; --h) {
                const TBox head = XYWHFromRect(stem.notes[h].headBox);
                const long long nSmaller =
                    std::min(static_cast<long long>(head.width) * head.height,
                             static_cast<long long>(record.width) * record.height);
                if (nSmaller > 0 && 1000LL * BoxOverlapArea(head, record) / nSmaller > GRACE_COVER_PER_MILLE)
                    stem.RemoveNote(h, true);
            }
            if (stem.noteCount == 0)
                RemoveStem(entry.m_staff, k);
            else
                ++k;
        }
    }
}

void CLocMgrSet::PaintStems(CPageEraser& eraser, int nPass)
{
    NotePass("PaintStems");
    for (int s = 0; s < GetStaveCount(); ++s) {
        CLocStaveData& data = *m_staves[s];
        for (int i = 0; i < data.stemCount; ++i) {
            try {
                data.stems[i].PaintIntoMask(eraser, nPass == 1, data.params);
            } catch (const CLocExc&) {
                // The next stem follows.
            }
        }
    }
}

} // namespace tv
