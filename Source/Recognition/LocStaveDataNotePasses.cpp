// The staff-wide note passes: stem widths, loose heads on the staff
// positions and the object boxes on beams.

#include "Recognition/LocStaveData.h"

#include "Recognition/ColumnBandCounts.h"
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

// Where the loose-head pass checks for a head: at the staff positions
// first .. last - 1 along every column of every knot segment (a knot's x
// to the next knot's x - 2), the row of the position interpolated between
// the segment's knots, and a head is tried where the column's run there
// is black and s / 2 .. 10 s long. The run tests are made column by
// column, each column's runs walked once.
class LooseHeadColumns {
public:
    LooseHeadColumns(const CRunLengthImage& image, const TStaffRecord& record, int nKnots, int first, int last,
                      int s)
        : m_record(record), m_first(first), m_positions(std::max(0, last - first))
    {
        m_rows.resize(static_cast<size_t>(nKnots) * m_positions);
        for (int k = 0; k < nKnots; ++k)
            for (int i = 0; i < m_positions; ++i)
                m_rows[k * m_positions + i] = StaffPositionY(record.knots[k], first + i);
        m_offsets.push_back(0);
        for (int k = 0; k + 1 < nKnots; ++k)
            m_offsets.push_back(m_offsets.back() + std::max(0, record.knots[k + 1].x() - 1 - record.knots[k].x()));
        m_tested.assign(static_cast<size_t>(m_offsets.back()) * m_positions, 0);
        if (m_positions == 0)
            return;
        std::vector<int> rows(m_positions);
        std::vector<int> lengths(m_positions);
        for (int k = 0; k + 1 < nKnots; ++k) {
            for (int x = record.knots[k].x(); x <= record.knots[k + 1].x() - 2; ++x) {
                if (x < 0 || x >= image.GetWidth())
                    continue;
                for (int i = 0; i < m_positions; ++i)
                    rows[i] = RowAt(k, x, first + i);
                BlackRunLengths(image, x, rows, lengths);
                uint8_t* pTested = &m_tested[static_cast<size_t>(m_offsets[k] + x - record.knots[k].x()) * m_positions];
                for (int i = 0; i < m_positions; ++i)
                    pTested[i] = lengths[i] >= 0 && 2 * lengths[i] >= s && lengths[i] <= 10 * s ? 1 : 0;
            }
        }
    }

    int RowAt(int k, int x, int p) const
    {
        const int ya = m_rows[k * m_positions + p - m_first];
        const int yb = m_rows[(k + 1) * m_positions + p - m_first];
        const int dx = m_record.knots[k + 1].x() - m_record.knots[k].x();
        return dx == 0 ? ya : ya + (yb - ya) * (x - m_record.knots[k].x()) / dx;
    }
    bool Tested(int k, int x, int p) const
    {
        return m_tested[static_cast<size_t>(m_offsets[k] + x - m_record.knots[k].x()) * m_positions + p - m_first] != 0;
    }

private:
    // The length of the black run of column x holding each row, -1 where
    // the row is white or off the page (the empty black run past the
    // column's last end counts 0). The runs are walked from where the
    // previous row left off while the rows go down.
    static void BlackRunLengths(const CRunLengthImage& image, int x, const std::vector<int>& rows,
                                std::vector<int>& lengths)
    {
        const TRunRecord* pRecord = image.GetColumnRecord(x, image.m_pColumnData);
        const int height = image.GetHeight();
        const uint16_t* pEnds = pRecord != nullptr ? pRecord->Ends() : nullptr;
        const int nPairs = pRecord != nullptr ? pRecord->EndCount() / 2 : 0;
        int k = 0;
        int previous = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const int y = rows[i];
            lengths[i] = -1;
            if (pRecord == nullptr || y < 0 || y >= height)
                continue;
            if (y < previous)
                k = 0;
            previous = y;
            while (k < nPairs && y >= pEnds[2 * k + 1])
                ++k;
            if (k == nPairs)
                lengths[i] = 0;
            else if (y >= pEnds[2 * k])
                lengths[i] = std::min<int>(pEnds[2 * k + 1], height) - std::min<int>(pEnds[2 * k], height);
        }
    }

    const TStaffRecord& m_record;
    int m_first;
    int m_positions;
    // Per knot and position its row.
    std::vector<int> m_rows;
    // Per segment the index of its first column.
    std::vector<int> m_offsets;
    // Per segment column and position whether a head is tried there.
    std::vector<uint8_t> m_tested;
};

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
    const LooseHeadColumns columns(image, record, nKnots, -2 * (L - 1), 4 * (L - 1), s);
    CColumnBandCounts bandCounts(image);
    CLocNote note(locSet);
    for (int p = -2 * (L - 1); p < 4 * (L - 1); ++p) {
        for (int k = 0; k + 1 < nKnots; ++k) {
            for (int x = record.knots[k].x(); x <= record.knots[k + 1].x() - 2; ++x) {
                if (!columns.Tested(k, x, p))
                    continue;
                const int top = columns.RowAt(k, x, p) - nHeight / 2;
                const CRect box(x - halfWidth, top, x + halfWidth, top + nHeight);
                if (CheckSolidNoteheadBesideStem(note, 1, 0, box, params, bandCounts) == 0)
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
