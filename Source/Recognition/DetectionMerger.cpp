/*
 * Turns candidate boxes into rests, pedal marks and accidentals in the page's symbol managers.
 * Collect first records the ink of the staff lines, which Setup hands to the merger together with
 * the remaining image. CollectCandidates then sifts the boxes by page and text, grows each to its
 * connected ink with the staff lines taken out, sifts by size and has the engine label what is
 * left. PlaceDetections comes last: it checks the accepted labels against the staff geometry and
 * ties accidentals to note heads once the other symbols are in.
 */
#include "Recognition/DetectionMerger.h"

#include "Recognition/InkComponentFinder.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/Ordivo/Image.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/Ordivo/SymbolData.h"
#include "Recognition/RecogList.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Recognition/ocr/TextOcr.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tv {

namespace {

// The net's labels the merge places.
constexpr int NET_LABEL_REST_FIRST = 112;
// These bounds also index MERGE_ACCIDENTAL_MASKS, so a wider range needs a mask for each added
// label.
constexpr int NET_LABEL_ACCIDENTAL_FIRST = 120;
constexpr int NET_LABEL_ACCIDENTAL_LAST = 124;
constexpr int NET_LABEL_PEDAL_DOWN = 158;
constexpr int NET_LABEL_PEDAL_UP = 159;
// The accidental masks of labels 120 to 124.
constexpr int MERGE_ACCIDENTAL_MASKS[] = {128, 32, 8, 48, 192};
// What a candidate without ink grows to.
constexpr TBox MERGE_NO_INK_BOX{-1, -1, -1, -1};

bool SameBox(const TBox& a, const TBox& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Right and bottom are exclusive: a box at 10, 20 of size 5 by 8 gives 10, 20, 15, 28.
CRect RectOfBox(const TBox& box)
{
    return CRect(box.x, box.y, box.x + box.width, box.y + box.height);
}

// The staff nearest to the box with its lines at the box's centre column;
// null without a staff.
const TStaffRecord* MergeStaffAt(const CLocMgrSet& set, const TBox& box, TStaffKnot& lines, int* pIndex = nullptr,
                                 TStaveParams** ppParams = nullptr)
{
    int nIndex = -1;
    TStaveParams* pParams = set.FindNearestStave(RectOfBox(box), &nIndex);
    if (pParams == nullptr || pParams->pStaff == nullptr)
        return nullptr;
    // The column has to be set before the call, since the lines are wanted at that x and a staff
    // may slope.
    lines = TStaffKnot{};
    lines.x() = box.x + box.width / 2;
    GetStaffLinesAt(&lines, pParams->pStaff);
    if (lines.lineCount() < 1 || lines.lineCount() > STAFF_KNOT_MAX_LINES)
        return nullptr;
    if (pIndex != nullptr)
        *pIndex = nIndex;
    if (ppParams != nullptr)
        *ppParams = pParams;
    return pParams->pStaff;
}

} // namespace

// Staff-line runs.

bool TStaffLineRuns::IsEmpty() const
{
    for (const auto& staff : m_staves)
        for (const auto& line : staff)
            if (!line.empty())
                return false;
    return true;
}

// Follows each line from knot to knot and keeps, per column, the black run on it or a thin one
// close by. Each run becomes a box one column wide.
void TStaffLineRuns::Collect(const CRunLengthImage& image)
{
    m_staves.clear();
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    // The black run of column x holding y; false for none there.
    auto blackRunAt = [&](int x, int y, int& start, int& end) {
        // The start argument goes in as the row to look up and comes back as the run's first row,
        // so it is set to y before the call.
        if (x < 0 || x >= width || y < 0 || y >= height)
            return false;
        start = y;
        return image.GetColumnRunAt(x, start, end) == RUN_BLACK && end > start;
    };
    for (int i = 0; i < m_pSet->GetStaveCount(); ++i) {
        const TStaffRecord* pStaff = m_pSet->GetStaveData(i)->params.pStaff;
        // A stave without a staff record still gets its empty entry, which keeps the indices in
        // step with the set's staves.
        m_staves.emplace_back();
        if (pStaff == nullptr)
            continue;
        const int nKnots = std::clamp<int>(pStaff->knotCount(), 0, STAFF_RECORD_MAX_KNOTS);
        const int nLines = nKnots > 0 ? std::clamp(pStaff->knots[0].lineCount(), 0, STAFF_KNOT_MAX_LINES) : 0;
        const int a = pStaff->lineSpacing() / 2;
        // Half the line spacing, a, limits a run's thickness, and u is how far off the expected
        // row it may lie. Spacing 20 gives a = 10 and u = 6; spacing 8 gives 4 and 2.
        const int u = (2 * a) / 3 < 3 ? 2 : (2 * a) / 3;
        auto& lines = m_staves.back();
        lines.resize(nLines);
        for (int j = 0; j < nLines; ++j) {
            for (int k = 0; k + 1 < nKnots; ++k) {
                const TStaffKnot& p = pStaff->knots[k];
                const TStaffKnot& q = pStaff->knots[k + 1];
                const int px = std::clamp<int>(p.x(), 0, width);
                const int py = std::clamp<int>(p.lineY(j), 0, height);
                const int qx = std::clamp<int>(q.x(), 0, width);
                const int qy = std::clamp<int>(q.lineY(j), 0, height);
                const int d = qy - py;
                const int g = std::abs(d) + 1;
                // The end knot's column is left to the next segment, so it isn't recorded twice.
                // With knots ascending in x the runs stay sorted, which FindOverlapping relies on.
                for (int x = px; x < qx; ++x) {
                    // Spreads the row steps evenly over the segment: from row 100 at column 0 to
                    // row 104 at column 9, g is 5, so column 2 gives 101 and column 8 gives 104.
                    const int y = py + (d > 0 ? g : -g) * (x - px) / (qx - px + 1);
                    int start = 0;
                    int end = 0;
                    bool bTaken = blackRunAt(x, y, start, end);
                    if (!bTaken && x >= 0 && x < width && y >= 0 && y < height) {
                        // The expected row is white, so the black runs bordering this white run
                        // are tried instead.
                        int whiteStart = y;
                        int whiteEnd = 0;
                        image.GetColumnRunAt(x, whiteStart, whiteEnd);
                        int aboveStart = 0;
                        int aboveEnd = 0;
                        int belowStart = 0;
                        int belowEnd = 0;
                        const bool bAbove = blackRunAt(x, whiteStart - 1, aboveStart, aboveEnd);
                        const bool bBelow = blackRunAt(x, whiteEnd, belowStart, belowEnd);
                        const int toAbove = y - aboveEnd;
                        const int toBelow = belowStart - y;
                        auto take = [&](bool bUpper) {
                            start = bUpper ? aboveStart : belowStart;
                            end = bUpper ? aboveEnd : belowEnd;
                            bTaken = true;
                        };
                        // The nearer run thinner than a wins, the upper one on a tie, if it lies
                        // within u. For y = 100, a run ending at 98 is 2 away and one starting at
                        // 103 is 3 away, so the upper is taken.
                        if (bAbove && aboveEnd - aboveStart < a) {
                            if ((bBelow && belowEnd - belowStart >= a) || !bBelow || toBelow >= toAbove) {
                                if (toAbove <= u)
                                    take(true);
                            } else if (toBelow <= u) {
                                take(false);
                            }
                        } else if (bBelow && belowEnd - belowStart < a && toBelow <= u) {
                            take(false);
                        }
                    }
                    // A thicker run is a symbol crossing the line, and erasing it later would cut
                    // that symbol. With spacing 20, a run of 10 rows is kept and one of 11 is not.
                    if (bTaken && end - start <= a)
                        lines[j].push_back(TBox{x, start, 1, end - start});
                }
            }
        }
    }
}

// Appends to runs without clearing it. The binary search needs each line sorted by x; boxes that
// merely touch do not overlap.
void TStaffLineRuns::FindOverlapping(const TBox& box, std::vector<TBox>& runs) const
{
    for (const auto& staff : m_staves) {
        for (const auto& line : staff) {
            auto it = std::lower_bound(line.begin(), line.end(), box.x,
                                       [](const TBox& run, int x) { return run.x < x; });
            for (; it != line.end() && it->x < box.x + box.width; ++it)
                if (it->y < box.y + box.height && it->y + it->height > box.y)
                    runs.push_back(*it);
        }
    }
}

// The merger.

void TDetectionMerger::Setup(const TStaffLineRuns* pLineRuns, const ordivo::Image* pRemaining, CLocMgrSet* pSet,
                             CTextOcr* pOcr)
{
    // Only the pointers are kept, so the objects must stay alive while the merger works.
    m_pLineRuns = pLineRuns;
    m_pRemaining = pRemaining;
    m_pSet = pSet;
    m_pOcr = pOcr;
}

bool TDetectionMerger::IsText(const TBox& box) const
{
    return m_pSet != nullptr && m_pSet->IsCoveredByTextLine(box, m_pOcr);
}

// Keeps m_grown sorted by x, then y, so a duplicate can only sit among the entries at the same
// corner. Two candidates that grow to the same ink thus leave one box.
void TDetectionMerger::InsertGrown(const TBox& box)
{
    const auto at = std::lower_bound(m_grown.begin(), m_grown.end(), box, [](const TBox& a, const TBox& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    for (auto it = at; it != m_grown.end() && it->x == box.x && it->y == box.y; ++it)
        if (SameBox(*it, box))
            return;
    m_grown.insert(at, box);
}

void TDetectionMerger::GrowCandidates()
{
    // Without the means to grow, the candidates go on as they are, unsorted and with duplicates.
    if (m_pLineRuns == nullptr || m_pRemaining == nullptr || m_pSet == nullptr || m_pRemaining->is_empty()) {
        m_grown = m_notText;
        return;
    }
    // The page-sized copy is made only for candidates.
    if (m_notText.empty())
        return;
    // The remaining ink without the staff lines.
    ordivo::Image copy(*m_pRemaining);
    std::vector<TBox> allRuns;
    m_pLineRuns->FindOverlapping(TBox{0, 0, int(copy.width()), int(copy.height())}, allRuns);
    // 255 paints the runs white, which parts symbols that only a staff line connects.
    for (const TBox& run : allRuns)
        copy.FillRect(run.x, run.y, run.width, run.height, 255);
    CInkComponentFinder finder(&copy);
    const int imageWidth = static_cast<int>(copy.width());
    for (const TBox& candidate : m_notText) {
        const POINT seed = finder.FindInkFromTop(candidate);
        TStaveParams* pParams = m_pSet->FindNearestStave(RectOfBox(candidate));
        if (seed.x < 0 || pParams == nullptr || pParams->staffHeight <= 0) {
            // Its negative size fails the later size test, so such a candidate is never
            // classified.
            InsertGrown(MERGE_NO_INK_BOX);
            continue;
        }
        const int H = pParams->staffHeight;
        // The window is one staff height wide around the seed and reaches that far above and below
        // it, which stops growth along connected ink. Seed (100, 50) with H = 80 gives left 60,
        // top 0, width 80 and height 130.
        const int left = std::max<int>(seed.x - H / 2, 0);
        const TBox window{left, std::max<int>(seed.y - H, 0), std::min(H, imageWidth - left),
                          seed.y + H - std::max<int>(seed.y - H, 0)};
        TBox previous{};
        TBox box = finder.FindComponentBox(seed, &window);
        std::vector<TBox> crossing;
        while (!SameBox(box, previous)) {
            // The staff lines come back where they cross the component (the
            // runs found lie within its columns).
            crossing.clear();
            // One extra row above and below also catches runs that just touch the component.
            // Painting them black can rejoin parts the erased line had cut off, so the box is
            // measured again until it stays the same. Restored runs remain in the copy for later
            // candidates.
            m_pLineRuns->FindOverlapping(TBox{box.x, box.y - 1, box.width, box.height + 2}, crossing);
            if (crossing.empty())
                break;
            for (const TBox& run : crossing)
                copy.FillRect(run.x, run.y, 1, run.height, 0);
            previous = box;
            box = finder.FindComponentBox(seed, &window);
        }
        InsertGrown(box);
    }
}

// An earlier merger's answer for exactly the same box is reused, accepted or rejected, which saves
// a call to the engine.
void TDetectionMerger::Classify(const TDetectionMerger* pEarlier)
{
    for (const TBox& box : m_toClassify) {
        if (pEarlier != nullptr) {
            auto same = [&](const TDetection& d) { return SameBox(d.box, box); };
            const auto accepted = std::find_if(pEarlier->m_accepted.begin(), pEarlier->m_accepted.end(), same);
            if (accepted != pEarlier->m_accepted.end()) {
                m_accepted.push_back(*accepted);
                continue;
            }
            const auto rejected = std::find_if(pEarlier->m_rejected.begin(), pEarlier->m_rejected.end(), same);
            if (rejected != pEarlier->m_rejected.end()) {
                m_rejected.push_back(*rejected);
                continue;
            }
        }
        TDetection detection;
        detection.box = box;
        if (m_pEngine != nullptr) {
            const std::shared_ptr<ordivo::SymbolData> pAnswer = m_pEngine->RecognizeMusicalSymbol(box);
            if (pAnswer) {
                detection.label = pAnswer->label;
                detection.confidence = pAnswer->confidence;
            }
        }
        (detection.confidence >= ACCEPT_CONFIDENCE ? m_accepted : m_rejected).push_back(detection);
    }
}

// The lists are emptied before the arguments are read, so neither boxes nor pEarlier may belong to
// this merger.
void TDetectionMerger::CollectCandidates(const std::vector<TBox>& boxes, const TDetectionMerger* pEarlier)
{
    for (std::vector<TBox>* pList :
         {&m_candidates, &m_insidePage, &m_notText, &m_grown, &m_text, &m_wrongSize, &m_toClassify, &m_textCandidates})
        pList->clear();
    for (std::vector<TDetection>* pList : {&m_rejected, &m_accepted, &m_leftOver, &m_placed})
        pList->clear();
    m_candidates = boxes;
    // Without a remaining image both sizes are 0 and no box passes the page test.
    const int width = m_pRemaining != nullptr ? static_cast<int>(m_pRemaining->width()) : 0;
    const int height = m_pRemaining != nullptr ? static_cast<int>(m_pRemaining->height()) : 0;
    for (const TBox& box : m_candidates)
        if (box.x >= 0 && box.y >= 0 && box.width > 0 && box.height > 0 && box.x + box.width <= width &&
            box.y + box.height <= height)
            m_insidePage.push_back(box);
    for (const TBox& box : m_insidePage)
        (IsText(box) ? m_textCandidates : m_notText).push_back(box);
    GrowCandidates();
    for (const TBox& box : m_grown) {
        // Text is tested again because growth may have carried a box into a text line.
        if (IsText(box)) {
            m_text.push_back(box);
            continue;
        }
        TStaveParams* pParams = m_pSet != nullptr ? m_pSet->FindNearestStave(RectOfBox(box)) : nullptr;
        const int s = pParams != nullptr && pParams->pStaff != nullptr ? pParams->pStaff->lineSpacing() : 0;
        // With spacing 20 a box must be 11 to 109 wide and 11 to 199 high. Without a staff the
        // spacing is 0 and nothing fits.
        const int c = static_cast<int>(s * 0.5);
        const bool bSized = c < box.height && c < box.width && box.width < static_cast<int>(s * 5.5) &&
                            box.height < 10 * s;
        (bSized ? m_toClassify : m_wrongSize).push_back(box);
    }
    Classify(pEarlier);
}

// True means the detection was dealt with, false that it is left over. Accidentals are only
// queued, even where no staff was found.
bool TDetectionMerger::Place(const TDetection& detection, std::vector<TDetection>& accidentals)
{
    const TBox& box = detection.box;
    TStaffKnot lines;
    int nStaff = -1;
    TStaveParams* pParams = nullptr;
    const TStaffRecord* pStaff = MergeStaffAt(*m_pSet, box, lines, &nStaff, &pParams);
    const int label = detection.label;
    if (label >= NET_LABEL_ACCIDENTAL_FIRST && label <= NET_LABEL_ACCIDENTAL_LAST) {
        accidentals.push_back(detection);
        return true;
    }
    if (pStaff == nullptr)
        return false;
    const int s = pStaff->lineSpacing();
    const int h = box.height;
    const int w = box.width;
    const int first = lines.lineY(0);
    const int last = lines.lineY(lines.lineCount() - 1);
    const int bottom = box.y + h - 1;
    auto withinStaff = [&](int widen) { return box.y >= first - widen && bottom <= last + widen; };
    int kind = 0;
    switch (label) {
    case NET_LABEL_REST_FIRST:
    case NET_LABEL_REST_FIRST + 1: {
        if (lines.lineCount() != 5)
            return false;
        const int b = lines.lineY(1);
        const int c = lines.lineY(2);
        const int overlap = std::min(bottom, c) - std::max(box.y, b) + 1;
        if (!(h <= s && w <= 2 * s && h < w && overlap >= 0.7 * h))
            return false;
        // The smaller gap decides, to the third line below or the second above. With lines at 120
        // and 140 and a height of 10, a top of 121 gives gaps 10 and 1, so kind 2; a top of 130
        // gives 1 and 10, so kind 3.
        kind = c - box.y - h + 1 <= box.y - b ? 3 : 2;
        break;
    }
    case 114:
        if (!(h > 1.5 * s && w > s / 2 && withinStaff(s / 2)))
            return false;
        kind = 4;
        break;
    case 115:
        if (!(h > 1.5 * s && withinStaff(s / 2)))
            return false;
        kind = 5;
        break;
    case 116:
        if (!(h > 2 * s && withinStaff(s / 2)))
            return false;
        kind = 6;
        break;
    case 117:
    case 118:
    case 119:
        if (!(withinStaff(0) && h > 2 * s))
            return false;
        // Labels 117 to 119 become kinds 7 to 9, and these must lie wholly between the outer
        // lines.
        kind = label - 110;
        break;
    case NET_LABEL_PEDAL_DOWN:
    case NET_LABEL_PEDAL_UP: {
        if (!RecogSettingBool(SETTING_RECOGNIZE_PEDALS))
            return false;
        const int staffHeight = pParams->staffHeight;
        // A pedal mark starts below the last line, is taller than the spacing and stays under the
        // staff height both ways.
        if (!(box.y > last && w < staffHeight && h < staffHeight && h > s))
            return false;
        CLocMgr& manager = label == NET_LABEL_PEDAL_DOWN ? static_cast<CLocMgr&>(m_pSet->m_ped) : m_pSet->m_star;
        manager.AddUnlessCovered(nStaff, RectOfBox(box));
        return true;
    }
    default:
        return false;
    }
    m_pSet->m_rest.AddMerged(nStaff, RectOfBox(box), kind, label);
    return true;
}

void TDetectionMerger::AttachAccidentals(const std::vector<TDetection>& accidentals)
{
    for (const TDetection& detection : accidentals) {
        const TBox& box = detection.box;
        int nStaff = -1;
        CLocStaveData* pData = m_pSet->FindNearestStaveData(RectOfBox(box), &nStaff);
        const int s = pData != nullptr && pData->params.pStaff != nullptr ? pData->params.pStaff->lineSpacing() : 0;
        CLocNote* pNote = nullptr;
        if (pData != nullptr && s > 0 && box.width > s / 2) {
            const int label = detection.label;
            // The head is sought at the box's right edge, in the row where the sign points to its
            // note: for 121 and 123 two thirds down, otherwise the middle. A box at 100 of height
            // 30 gives 120 or 114.
            const int y = label == 121 || label == 123 ? box.y + (2 * box.height) / 3 : box.y + (box.height - 1) / 2;
            pNote = pData->FindHeadAt(CPoint(box.x + box.width - 1, y));
        }
        // An accidental of -1 marks a note that has none yet; the first detection to reach a note
        // keeps it.
        if (pNote == nullptr || pNote->accidental != -1) {
            m_leftOver.push_back(detection);
            continue;
        }
        pNote->accidental = MERGE_ACCIDENTAL_MASKS[detection.label - NET_LABEL_ACCIDENTAL_FIRST];
        pNote->accBox = RectOfBox(box);
        m_placed.push_back(detection);
    }
}

// Adds to m_placed and m_leftOver without clearing them, so it runs once after each
// CollectCandidates.
void TDetectionMerger::PlaceDetections()
{
    if (m_pSet == nullptr)
        return;
    std::vector<TDetection> accidentals;
    for (const TDetection& detection : m_accepted) {
        const bool bAccidental =
            detection.label >= NET_LABEL_ACCIDENTAL_FIRST && detection.label <= NET_LABEL_ACCIDENTAL_LAST;
        if (!Place(detection, accidentals))
            m_leftOver.push_back(detection);
        else if (!bAccidental)
            m_placed.push_back(detection);
    }
    AttachAccidentals(accidentals);
}

} // namespace tv
