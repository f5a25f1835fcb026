// The staff-wide note passes: stem widths, loose heads on the staff
// positions and the object boxes on beams.

#include "Recognition/LocStaveData.h"

#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/NoteheadCheck.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffPosition.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// Loose boxes merge when one covers more than this of the smaller.
constexpr int LOOSE_HEAD_MERGE_PER_MILLE = 700;

bool ObjectBoxBefore(const TBox& a, const TBox& b)
{
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}

bool ObjectBoxesOverlap(const TBox& a, const TBox& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Whether the segment from (x1, y1) to (x2, y2) meets the box, its edges
// included.
bool SegmentMeetsBox(int x1, int y1, int x2, int y2, const TBox& box)
{
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int left = std::max(x1, box.x);
    const int right = std::min(x2, box.x + box.width - 1);
    if (left > right)
        return false;
    auto yAt = [&](int x) { return x2 == x1 ? y1 : y1 + static_cast<long long>(y2 - y1) * (x - x1) / (x2 - x1); };
    const long long ya = yAt(left);
    const long long yb = yAt(right);
    return std::min(ya, yb) <= box.y + box.height - 1 && std::max(ya, yb) >= box.y;
}

// Whether the box's centre lies within the beam's columns and its band.
bool BoxLiesOnBeamLine(const TBeamLine& beam, const TBox& box)
{
    const int cx = box.x + box.width / 2;
    const int cy = box.y + box.height / 2;
    if (cx < std::min(beam.x1, beam.x2) || cx > std::max(beam.x1, beam.x2))
        return false;
    const int y = beam.GetYAt(cx);
    return cy >= y && cy <= y + std::abs(beam.thickness);
}

} // namespace

void CLocStaveData::MeasureStemWidth()
{
    if (stemCount == 0)
        return;
    std::vector<int> widths;
    widths.reserve(stemCount);
    for (int i = 0; i < stemCount; ++i)
        widths.push_back(stems[i].stemRect.Width());
    std::sort(widths.begin(), widths.end());
    params.stemWidth = widths[widths.size() / 2];
}

void CLocStaveData::FindLooseHeads()
{
    if (params.pStaff == nullptr)
        throw CLocExc_BadStaveParams();
    const TStaffRecord& record = *params.pStaff;
    const CRunLengthImage& image = *locSet->GetRunImage();
    const int nKnots = std::min(record.knotCount(), STAFF_RECORD_MAX_KNOTS);
    if (nKnots < 2)
        return;
    const int L = record.knots[0].lineCount();
    const int s = record.lineSpacing();
    const int w = 9 * params.flaggedWidth.mean / 8;
    const int halfWidth = (w + 1) / 2;
    const int nHeight = s - 2;
    CLocNote note(locSet);
    for (int p = -2 * (L - 1); p < 4 * (L - 1); ++p) {
        for (int k = 0; k + 1 < nKnots; ++k) {
            const TStaffKnot& a = record.knots[k];
            const TStaffKnot& b = record.knots[k + 1];
            const int ya = StaffPositionY(a, p);
            const int yb = StaffPositionY(b, p);
            const int dx = b.x() - a.x();
            for (int x = a.x(); x <= b.x() - 2; ++x) {
                const int y = dx == 0 ? ya : ya + (yb - ya) * (x - a.x()) / dx;
                if (y < 0 || y >= image.GetHeight() || x < 0 || x >= image.GetWidth())
                    continue;
                int nStart = y;
                int nEnd = 0;
                if (image.GetColumnRunAt(x, nStart, nEnd) != RUN_BLACK)
                    continue;
                const int nLength = nEnd - nStart;
                if (2 * nLength < s || nLength > 10 * s)
                    continue;
                const int top = y - nHeight / 2;
                const CRect box(x - halfWidth, top, x + halfWidth, top + nHeight);
                if (CheckNoteheadBesideStem(note, 1, 0, box, params) == 0 || note.filledHead == 0)
                    continue;
                const TBox found = XYWHFromRect(note.headBox);
                if (!objectBoxes.empty()) {
                    TBox& last = objectBoxes.back();
                    const int nSmaller = std::min(last.width * last.height, found.width * found.height);
                    if (last.y == found.y && last.height == found.height && nSmaller > 0 &&
                        1000LL * BoxOverlapArea(last, found) / nSmaller > LOOSE_HEAD_MERGE_PER_MILLE) {
                        last = BoxUnion(last, found);
                        continue;
                    }
                }
                objectBoxes.push_back(found);
            }
        }
    }
    std::sort(objectBoxes.begin(), objectBoxes.end(), ObjectBoxBefore);
    GroupObjectBoxes();
}

void CLocStaveData::GroupObjectBoxes()
{
    std::vector<TBox> results;
    std::vector<bool> taken(objectBoxes.size(), false);
    std::vector<TBox> kept;
    for (size_t i = 0; i < objectBoxes.size(); ++i) {
        if (taken[i])
            continue;
        taken[i] = true;
        TBox cluster = objectBoxes[i];
        int nMembers = 1;
        for (size_t j = i + 1; j < objectBoxes.size(); ++j) {
            // Sorted by x: no later box can reach the cluster.
            if (objectBoxes[j].x >= cluster.x + cluster.width)
                break;
            if (taken[j] || !ObjectBoxesOverlap(cluster, objectBoxes[j]))
                continue;
            taken[j] = true;
            ++nMembers;
            cluster = BoxUnion(cluster, objectBoxes[j]);
            j = i;
        }
        if (nMembers == 1)
            kept.push_back(objectBoxes[i]);
        else
            LocateHeadsInCluster(cluster, results);
    }
    kept.insert(kept.end(), results.begin(), results.end());
    std::sort(kept.begin(), kept.end(), ObjectBoxBefore);
    objectBoxes = std::move(kept);
}

void CLocStaveData::LocateHeadsInCluster(const TBox& cluster, std::vector<TBox>& results)
{
    if (params.pStaff == nullptr)
        throw CLocExc_BadStaveParams();
    const int s = params.pStaff->lineSpacing();
    auto locateAt = [&](int left, int right) {
        CLocStem stem(locSet, true);
        stem.stemRect = CRect(left, cluster.y, right, cluster.y + cluster.height - 1);
        stem.box = stem.stemRect;
        stem.Relocate(params);
        for (int i = 0; i < stem.noteCount; ++i)
            results.push_back(XYWHFromRect(stem.notes[i].headBox));
    };
    locateAt(cluster.x, cluster.x + 2);
    if (cluster.width * 1000LL > s * 1750LL)
        locateAt(cluster.x + cluster.width - 3, cluster.x + cluster.width - 1);
}

void CLocStaveData::DropObjectBoxesOnBeams()
{
    const int s = params.pStaff != nullptr ? params.pStaff->lineSpacing() : 0;
    for (int i = 0; i < stemCount; ++i) {
        for (const TBeamLine& beam : stems[i].beams) {
            if (beam.valid == 0 || std::abs(beam.x2 - beam.x1) + 1 < 2 * s)
                continue;
            const int t = std::abs(beam.thickness);
            for (int k = static_cast<int>(objectBoxes.size()) - 1; k >= 0; --k) {
                const TBox& box = objectBoxes[k];
                if (SegmentMeetsBox(beam.x1, beam.y1, beam.x2, beam.y2, box) ||
                    SegmentMeetsBox(beam.x1, beam.y1 + t, beam.x2, beam.y2 + t, box) || BoxLiesOnBeamLine(beam, box))
                    objectBoxes.erase(objectBoxes.begin() + k);
            }
        }
    }
}

} // namespace tv
