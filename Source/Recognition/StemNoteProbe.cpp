// The note-head probe beside a stem: staff positions between the stem's
// candidates and its ends, then the positions of its ledger lines.

#include "Recognition/StemNoteProbe.h"

#include "Recognition/LedgerLines.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/Median.h"
#include "Recognition/NoteheadCheck.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/StaffPosition.h"
#include "Recognition/StaffTable.h"
#include "Recognition/StaveParams.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The line and space nets' label for a head beside a stem.
constexpr int NET_LABEL_STEM_NOTE = 169;
// Candidates with these pitches lie within the staff's reach.
constexpr int PROBE_LOWEST_PITCH = 127;
// By 136 - pitch these limits are positions 9 and -1: with the top line at 0 and the bottom line
// at 8, the staff and the space beyond each outer line.
constexpr int PROBE_HIGHEST_PITCH = 137;
// A probe overlapping a head of the stem by more than this (per mille of
// the smaller box) is that head.
constexpr int PROBE_HEAD_OVERLAP = 199;

} // namespace

CStemNoteProbe::CStemNoteProbe(CLocStem* pStem, const TNoteTry* pFirst, const TNoteTry* pEnd, TStaveParams* pParams)
    : m_pStem(pStem), m_pFirst(pFirst), m_pEnd(pEnd), m_pParams(pParams)
{
}

// Both passes append to the same results. The count is not cleared here, so the caller has to hand
// in a list that is ready to be added to.
void CStemNoteProbe::Run(TResults& results)
{
    if (m_pStem == nullptr || m_pStem->locSet == nullptr || m_pParams == nullptr || m_pParams->pStaff == nullptr)
        return;
    const TStemProbeFrame frame = ComputeFrame();
    ProbeStaffPositions(frame, results);
    ProbeLedgerLines(frame, results);
}

TStemProbeFrame CStemNoteProbe::ComputeFrame() const
{
    TStemProbeFrame frame;
    std::vector<int> widths;
    std::vector<int> heights;
    for (const TNoteTry* p = m_pFirst; p != m_pEnd && widths.size() < LOC_STEM_NOTE_TRIES; ++p) {
        widths.push_back(p->box.Width());
        heights.push_back(p->box.Height());
    }
    frame.headWidth = MedianOf(widths);
    frame.headHeight = MedianOf(heights);
    const CRect& stem = m_pStem->stemRect;
    if (widths.empty()) {
        // Without candidates the ledger lines are still probed: with the
        // head size the staff expects at the stem.
        TStaffKnot lines{};
        lines.x() = (stem.left + stem.right - 1) / 2;
        GetStaffLinesAt(&lines, m_pParams->pStaff);
        CSize size;
        m_pParams->HeadSizeAt(lines, size);
        frame.headWidth = size.cx;
        frame.headHeight = size.cy;
    }
    const int half = (m_pParams->pStaff->lineSpacing() + 1) / 2;
    for (int i = 0; i < 2; ++i) {
        TBox zone = m_pStem->GetEndBeamBox(i, 2);
        // An empty zone has to stay empty: growing it would give it a height, and ProbePosition
        // could then skip rows for a beam that is not there.
        if (zone.width > 0 && zone.height > 0) {
            zone.y -= half;
            zone.height += 2 * half;
        }
        frame.beamZone[i] = zone;
    }
    frame.stemSpan = TBox{stem.left, stem.top - half, stem.Width(), stem.Height() + 2 * half};
    return frame;
}

void CStemNoteProbe::ProbeStaffPositions(const TStemProbeFrame& frame, TResults& results)
{
    if (m_pFirst == m_pEnd)
        return;
    const CRect& stem = m_pStem->stemRect;
    TStaffKnot lines{};
    lines.x() = (stem.left + stem.right - 1) / 2;
    GetStaffLinesAt(&lines, m_pParams->pStaff);
    if (lines.lineCount() != 5)
        return;
    // Both start just outside -1 to 9, so the first candidate within reach replaces them. Pitches
    // 130 and 133 give positions 6 and 3: the loops below then probe up to 2 and from 7 on, and
    // leave 4 and 5 alone.
    int lowest = 10;
    int highest = -2;
    for (const TNoteTry* p = m_pFirst; p != m_pEnd; ++p) {
        if (p->pitch < PROBE_LOWEST_PITCH || p->pitch > PROBE_HIGHEST_PITCH)
            continue;
        const int position = 136 - p->pitch;
        lowest = std::min(lowest, position);
        highest = std::max(highest, position);
        CLocNote note;
        note.locSet = m_pStem->locSet;
        CheckCandidate(*p, note, results);
    }
    // top is included and bottom is not, which keeps the loops within positions -1 to 9; ledger
    // lines have their own pass.
    const int top = std::max(NearestStaffPosition(lines, frame.stemSpan.y), -1);
    const int bottom = std::min(NearestStaffPosition(lines, frame.stemSpan.y + frame.stemSpan.height - 1) + 1, 10);
    for (int p = top; p < lowest; ++p)
        ProbePosition(p, StaffPositionY(lines, p), frame, results);
    for (int p = highest + 1; p < bottom; ++p)
        ProbePosition(p, StaffPositionY(lines, p), frame, results);
}

void CStemNoteProbe::ProbePosition(int p, int y, const TStemProbeFrame& frame, TResults& results)
{
    for (const TBox& zone : frame.beamZone)
        if (zone.width > 0 && zone.height > 0 && y >= zone.y && y <= zone.y + zone.height - 1)
            return;
    if (y < frame.stemSpan.y || y >= frame.stemSpan.y + frame.stemSpan.height)
        return;
    const CRect& stem = m_pStem->stemRect;
    const int top = y - frame.headHeight / 2;
    for (int side = 0; side < 2; ++side) {
        TNoteTry candidate;
        candidate.side = side;
        candidate.pitch = 136 - p;
        candidate.box = side == 0 ? CRect(stem.left - frame.headWidth, top, stem.left, top + frame.headHeight)
                                  : CRect(stem.right, top, stem.right + frame.headWidth, top + frame.headHeight);
        CLocNote note;
        note.locSet = m_pStem->locSet;
        if (CheckCandidate(candidate, note, results))
            continue;
        // Stopped before the net: once more over the stem.
        const int dx = side == 0 ? stem.right - candidate.box.right : -(candidate.box.left - stem.left);
        // The box moves by the stem's width and now covers the stem. With a stem from 100 to 104
        // and heads 20 wide, the left box goes from 80..100 to 84..104, the right one from
        // 104..124 to 100..120. The retry takes a new note, so nothing from the first check
        // carries over.
        candidate.box.OffsetRect(dx, 0);
        CLocNote retry;
        retry.locSet = m_pStem->locSet;
        CheckCandidate(candidate, retry, results);
    }
}

// True means that the shape check let the candidate through, not that a head was found: a missing
// engine, another label or a full list give true as well. ProbePosition relies on this to decide
// on its second try; confirmed heads show only in the results.
bool CStemNoteProbe::CheckCandidate(const TNoteTry& candidate, CLocNote& note, TResults& results)
{
    CLocMgrSet& set = *m_pStem->locSet;
    const TBox box = XYWHFromRect(candidate.box);
    if (!set.IsInsidePage(box) || m_pStem->HasPitch(candidate.pitch))
        return false;
    for (int i = 0; i < m_pStem->noteCount; ++i) {
        const TBox head = XYWHFromRect(m_pStem->GetNote(i)->headBox);
        const int smaller = std::min(box.width * box.height, head.width * head.height);
        // With a smaller box of 400 pixels, 79 shared pixels give 79000 against 79600 and pass,
        // while 80 give 80000 and drop the candidate.
        if (smaller > 0 && 1000 * BoxOverlapArea(box, head) > PROBE_HEAD_OVERLAP * smaller)
            return false;
    }
    // Cleared first because the test after the check reads it: a note that is not valid still goes
    // on to the net when this was set.
    note.hollowStage1 = 0;
    CheckNoteheadBesideStem(note, candidate.side == 0 ? 1 : 0, candidate.pitch, candidate.box, *m_pParams);
    if (note.valid == 0 && note.hollowStage1 == 0)
        return false;

    const int s = m_pParams->pStaff->lineSpacing();
    const CRect& stem = m_pStem->stemRect;
    const TBox head = XYWHFromRect(note.headBox);
    const int headCentre = (2 * head.x + head.width - 1) / 2;
    const int stemCentre = (stem.left + stem.right - 1) / 2;
    // The net box is built on a strip one spacing wide, taken from the head's edge nearest the
    // stem. With a spacing of 20, a left head from 70 to 94 gives 74 to 94.
    const int netX = headCentre < stemCentre ? head.x + head.width - s : head.x;
    const TBox netBox = MakeNetBoxAroundRect(TBox{netX, head.y, s, head.height}, s);
    if (!set.IsInsidePage(netBox))
        return true;
    ordivo::Ordivo* pEngine = set.GetNetEngine();
    if (pEngine == nullptr)
        return true;
    // Even positions are lines and odd ones spaces, above the staff too: pitch 136 is position 0,
    // the top line, and 138 is -2, the first ledger line.
    const bool bOnLine = (136 - candidate.pitch) % 2 == 0;
    const int label =
        (bOnLine ? pEngine->RecognizeStemNoteOnLine(netBox) : pEngine->RecognizeStemNoteOnSpace(netBox)).label;
    if (label != NET_LABEL_STEM_NOTE || results.count >= MAX_RESULTS)
        return true;
    TNoteTry& found = results.tries[results.count++];
    found.box = note.headBox;
    found.side = headCentre >= stem.left ? 1 : 0;
    found.pitch = candidate.pitch;
    return true;
}

void CStemNoteProbe::ProbeLedgerLines(const TStemProbeFrame& frame, TResults& results)
{
    CLocMgrSet& set = *m_pStem->locSet;
    const int s = m_pParams->pStaff->lineSpacing();
    // One and a half spacings, rounded, on each side of the stem's centre column: 30 for a spacing
    // of 20, so 61 columns. Unless the whole strip lies on the page, no ledger lines are probed.
    const int a = (3 * s + 1) / 2;
    const CRect& stem = m_pStem->stemRect;
    const int b = (stem.left + stem.right - 1) / 2;
    if (b - a < 0 || b + a + 1 > set.GetPageWidth())
        return;
    TStaffKnot lines{};
    lines.x() = b;
    GetStaffLinesAt(&lines, m_pParams->pStaff);
    const int n = lines.lineCount();
    if (n < 1 || set.FindStaveData(m_pParams) == nullptr)
        return;
    std::vector<std::vector<TBox>> groups;
    const CRunLengthImage& image = *set.GetRunImage();
    // Ledger lines are looked for only on a side where the stem reaches the outer staff line; a
    // long stem can get both.
    if (lines.lineY(0) >= stem.top)
        CollectLedgerRuns(image, b - a, b + a + 1, true, *m_pParams, groups);
    if (lines.lineY(n - 1) <= stem.bottom)
        CollectLedgerRuns(image, b - a, b + a + 1, false, *m_pParams, groups);
    for (const std::vector<TBox>& group : groups)
        ProbeLedgerGroup(group, lines, frame, results);
}

void CStemNoteProbe::ProbeLedgerGroup(const std::vector<TBox>& group, const TStaffKnot& lines,
                                      const TStemProbeFrame& frame, TResults& results)
{
    if (group.empty())
        return;
    const int n = lines.lineCount();
    const auto centre = [](const TBox& line) { return line.y + line.height / 2; };
    const bool bUp = centre(group.front()) < lines.lineY(0);
    const int dir = bUp ? -1 : 1;
    const int staffLine = bUp ? lines.lineY(0) : lines.lineY(n - 1);
    // Half the distance from the staff to the first ledger line, used as the step past the last
    // one, where no next line gives a midpoint.
    const int e = std::abs(centre(group.front()) - staffLine) / 2;
    int position = bUp ? -1 : 9;
    for (size_t i = 0; i < group.size(); ++i) {
        const int y = centre(group[i]);
        // Each ledger line is probed at its measured row, then the space beyond it. With the top
        // line at 200 and ledger lines at 180 and 160, positions -2, -3, -4 and -5 are probed at
        // rows 180, 170, 160 and 150.
        position += dir;
        ProbePosition(position, y, frame, results);
        position += dir;
        const int beyond = i + 1 < group.size() ? (y + centre(group[i + 1])) / 2 : y + dir * e;
        ProbePosition(position, beyond, frame, results);
    }
}

} // namespace tv
