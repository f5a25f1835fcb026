// The symbol box router's run: the recogniser cascade over the boxes, the
// pair merging of the boxes left, and the stage-7 run between the staves.

#include "Recognition/SymbolBoxRouter.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Recognition/DynamicsClassifier.h"
#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RestClassifier.h"
#include "Recognition/StaffTable.h"
#include "Recognition/WavyVerticalLine.h"
#include "Recognition/WholeNoteFinder.h"
#include "Recognition/WholeNoteSearch.h"
#include "Recognition/WholeNoteSet.h"

#include <algorithm>
#include <limits>

namespace tv {

namespace {

// The staff's middle at a knot: halfway between its top and bottom lines.
int RouterKnotMiddleY(const TStaffKnot& knot)
{
    return (knot.lineY(0) + knot.bottomLineY()) / 2;
}

// b lies inside a, edges included.
bool RouterContains(const CRect& a, const TSymbolBox& b)
{
    return a.left <= b.left && b.right <= a.right && a.top <= b.top && b.bottom <= a.bottom;
}

// The box is widened to a CRect so both overloads apply the same test: edges count as inside, and
// equal boxes contain each other.
bool RouterContains(const TSymbolBox& a, const TSymbolBox& b)
{
    return RouterContains(CRect(a.left, a.top, a.right, a.bottom), b);
}

// Progress reporting is optional for the whole run, so a null interface does nothing here.
void RouterAdvance(CProgressInterface* pProgress)
{
    if (pProgress != nullptr)
        pProgress->AdvanceStep(1);
}

// Without a progress interface the run cannot be cancelled.
bool RouterIsCancelled(CProgressInterface* pProgress)
{
    return pProgress != nullptr && pProgress->IsCancelled();
}

} // namespace

// Segment fills the box list that RouteBoxes then consumes, so the order is fixed. A cancel
// between the two leaves the boxes unrouted. Each way out closes the sub-range opened at the
// start, which keeps the caller's progress levels balanced.
void CSymbolBoxRouter::Run(CProgressInterface* pProgress)
{
    if (pProgress != nullptr)
        pProgress->BeginSubRange(2);
    Segment();
    RouterAdvance(pProgress);
    if (RouterIsCancelled(pProgress)) {
        pProgress->EndSubRange();
        return;
    }
    RouteBoxes(pProgress);
    RouterAdvance(pProgress);
    if (pProgress != nullptr)
        pProgress->EndSubRange();
}

// Compares squared distances from the box's centre to each staff's middle. Left or right of a
// staff the nearer end point counts; over the staff only the height does. With end middles at 200
// and 210 and a centre at y 230 above the staff's span, the distance is (230 - 205)², or 625.
// Without a table or any staff the result is still 0, so the index alone does not prove that staff
// 0 exists.
int CSymbolBoxRouter::NearestStaff(const CRect& rect) const
{
    if (m_pStaffTable == nullptr)
        return 0;
    // The products below are formed in long long, since the square of a distance over 46340 no
    // longer fits a 32-bit int.
    const long long px = (rect.left + rect.right) / 2;
    const long long py = (rect.top + rect.bottom) / 2;
    int best = 0;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (int s = 0; s < m_pStaffTable->staffCount(); ++s) {
        const TStaffRecord& staff = m_pStaffTable->records[s];
        const TStaffKnot& first = staff.knots[0];
        // A staff without knots falls back to index 0 instead of -1.
        const TStaffKnot& last = staff.knots[std::max(staff.knotCount(), 1) - 1];
        const long long ax = first.x();
        const long long ay = RouterKnotMiddleY(first);
        const long long bx = last.x();
        const long long by = RouterKnotMiddleY(last);
        long long distance = 0;
        if (px < ax)
            distance = (px - ax) * (px - ax) + (py - ay) * (py - ay);
        else if (px > bx)
            distance = (px - bx) * (px - bx) + (py - by) * (py - by);
        else
            distance = (py - (ay + by) / 2) * (py - (ay + by) / 2);
        // Strictly smaller: a tie keeps the lower index.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = s;
        }
    }
    return best;
}

// Each option creates its classifier here, and the cascade steps treat a null classifier as
// switched off. Boxes are tried singly, then in pairs, and what is left goes to the whole-note
// search and the untouched-page passes. False means that staves, set or run image were lacking;
// true says nothing about whether a symbol was found.
bool CSymbolBoxRouter::RouteBoxes(CProgressInterface* pProgress)
{
    // The mean line spacing divides by the staff count.
    const int nStaves = m_pStaffTable != nullptr ? m_pStaffTable->staffCount() : 0;
    if (nStaves <= 0 || m_pSet == nullptr || m_pRunImage == nullptr)
        return false;

    if ((m_options & routeRests) != 0)
        m_pRestClassifier = std::make_unique<CRestClassifier>(m_pSet, m_pRunImage, m_pStaffTableRef, m_pPageInfo,
                                                              m_pStaffTable, m_columnProfile.get());
    if ((m_options & routeWholeNotes) != 0)
        m_pWholeNotes = std::make_unique<CWholeNoteFinder>(m_pRunImage, m_pStaffTableRef, m_pStaffTable,
                                                           m_columnProfile.get(), m_pSet);
    if ((m_options & routeDynamics) != 0)
        m_pDynamics = std::make_unique<CDynamicsClassifier>(m_pRunImage, m_pStaffTable, m_columnProfile.get(),
                                                            std::max(m_pageWidth, 1), m_pSet);
    if ((m_options & routeSimiles) != 0)
        m_simile.SetContext(m_pPageInfo, m_pRunImage, m_pStaffTable, m_pStaffTableRef);

    int nSpacings = 0;
    for (int s = 0; s < nStaves; ++s)
        nSpacings += m_pStaffTable->records[s].lineSpacing();
    // Integer division rounds down: spacings of 20, 21 and 21 give 20.
    const int avgSpacing = nSpacings / nStaves;

    if (pProgress != nullptr)
        pProgress->BeginSubRange(2);
    for (int i = 0; i < m_boxCount; ++i) {
        TSymbolBox& box = m_boxes[i];
        // A box can be taken before its turn, because a hooked rest earlier in the list may have
        // absorbed it. Boxes without width or height are passed over but stay in the list.
        if (box.taken || box.top == box.bottom || box.left == box.right)
            continue;
        // The classifiers may change the rectangle they are given, so they get a copy and the
        // listed box keeps its segmented extent.
        CRect rect(box.left, box.top, box.right, box.bottom);
        if (ClassifyBox(rect))
            m_boxes[i].taken = true;
    }
    RouterAdvance(pProgress);

    if ((m_options & mergePairs) != 0 && !RouterIsCancelled(pProgress)) {
        RemoveTakenBoxes();
        MergeNearbyPairs(avgSpacing, pProgress);
        // The whole-note search reads the list without looking at the taken flag, so boxes used up
        // by the merging have to leave it first.
        RemoveTakenBoxes();
    }
    RouterAdvance(pProgress);

    // This comes before the rest passes because it removes the boxes lying over whole notes, which
    // the rest, trill and digit passes would otherwise be offered.
    if ((m_options & routeWholeNotes) != 0)
        SearchWholeNotes();
    if ((m_options & routeRests) != 0)
        RunUntouchedPagePasses();

    // The rest classifier has to live until here, since the untouched-page passes still call its
    // net check. The cascade's whole notes are cleared so that another run does not start with
    // them.
    m_pRestClassifier.reset();
    m_pWholeNotes.reset();
    m_pDynamics.reset();
    m_cascadeWholeNotes.clear();
    if (pProgress != nullptr)
        pProgress->EndSubRange();
    return true;
}

// The first classifier to accept ends the cascade, so the order of the calls decides between
// competing readings. The box is passed by reference because a rest or a dynamics mark may replace
// it with its own extent, which MergeNearbyPairs reads afterwards.
bool CSymbolBoxRouter::ClassifyBox(CRect& box)
{
    const int nStaff = NearestStaff(box);
    return ClassifyAsRest(box, nStaff) || ClassifyAsWholeNote(box, nStaff) || ClassifyAsArpeggio(box, nStaff) ||
           ClassifyAsDynamics(box, nStaff) || ClassifyAsMeasureRepeat(box, nStaff);
}

// On refusal the caller's box is untouched, so the next classifier sees the original. On success
// it holds the last union that was still accepted as a rest.
bool CSymbolBoxRouter::ClassifyAsRest(CRect& box, int nStaff)
{
    if (!m_pRestClassifier)
        return false;
    CRect candidate = box;
    int code = 0;
    int confidence = 0;
    if (!m_pRestClassifier->Classify(candidate, nStaff, &code, &confidence))
        return false;
    if (code == restCodeQuarter)
        code = HookedRestByNet(candidate, nStaff, code);
    // A hooked rest may have lost its upper hook to a box of its own: the
    // boxes above are swallowed one by one while the union stays a rest.
    int absorbed = -1;
    for (;;) {
        // Each round first commits what the previous one accepted: the new extent, and the
        // absorbed box as taken. A union that fails below therefore leaves its upper box free for
        // other readings.
        box = candidate;
        if (absorbed >= 0)
            m_boxes[absorbed].taken = true;
        // Only rests of one to three hooks look upwards. A union accepted with another code is
        // kept, but ends the growth here.
        if (code < restCodeOneHook || code > restCodeThreeHooks)
            break;
        const int above = FindBoxAboveRest(box);
        if (above < 0)
            break;
        const TSymbolBox& upper = m_boxes[above];
        // A rest at x 100 to 120, y 200 to 240 and a box at x 105 to 125, y 185 to 195 unite to x
        // 100 to 125, y 185 to 240.
        CRect united(std::min<int>(box.left, upper.left), std::min<int>(box.top, upper.top),
                     std::max<int>(box.right, upper.right), std::max<int>(box.bottom, upper.bottom));
        int unitedCode = 0;
        if (!m_pRestClassifier->Classify(united, nStaff, &unitedCode, &confidence))
            break;
        // The loop ends because each accepted union marks one more box as taken, and
        // FindBoxAboveRest skips taken boxes.
        candidate = united;
        code = unitedCode;
        absorbed = above;
    }
    try {
        m_pSet->GetOrCreateStaveData(nStaff);
        m_pSet->m_rest.AddMerged(nStaff, box, code, 0);
    } catch (const CLocExc&) {
        // The box stays taken: it is a rest even if it cannot be filed.
    }
    return true;
}

// The net can only turn the code into one of one to three hooks; an empty result or another code
// leaves it as it was. Its box is not used. The changed code matters to the caller, as it lets the
// rest absorb boxes above it.
int CSymbolBoxRouter::HookedRestByNet(const CRect& box, int nStaff, int code) const
{
    int netCode = 0;
    const TRestNetResult net =
        m_pRestClassifier->NetCheck(XYWHFromRect(box), m_pSet->GetOrCreateStaveData(nStaff), &netCode);
    const bool bHooked = netCode >= restCodeOneHook && netCode <= restCodeThreeHooks;
    return net.box.width > 0 && bHooked ? netCode : code;
}

// Returns the first match in list order, not the closest. For a rest at x 100 to 120, y 200 to 240
// the gap must be under 20 and the side margin is 10, so a box qualifies with its bottom at 181 to
// 200 and its sides within 90 to 130.
int CSymbolBoxRouter::FindBoxAboveRest(const CRect& rest) const
{
    const int w = rest.Width();
    const int h = rest.Height();
    for (int i = 0; i < m_boxCount; ++i) {
        const TSymbolBox& c = m_boxes[i];
        if (!c.taken && c.bottom <= rest.top && rest.top - c.bottom < h / 2 && c.left >= rest.left - w / 2 &&
            c.right <= rest.right + w / 2)
            return i;
    }
    return -1;
}

bool CSymbolBoxRouter::ClassifyAsWholeNote(const CRect& box, int nStaff)
{
    if (!m_pWholeNotes || !m_pWholeNotes->FindWholeNotes(box, nStaff))
        return false;
    // The heads are remembered for SearchWholeNotes, which removes the boxes over them.
    for (int k = 0; k < m_pWholeNotes->GetCount(); ++k)
        m_cascadeWholeNotes.push_back({XYWHFromRect(m_pWholeNotes->GetHead(k)), m_pWholeNotes->GetCode(k), nStaff});
    if (m_pStemlessNotes != nullptr) {
        TWholeNoteCandidate candidate;
        m_pWholeNotes->FillCandidate(candidate);
        try {
            m_pStemlessNotes->AddNote(nStaff, candidate);
        } catch (const CLocExc&) {
            // The chord is dropped; the box stays taken.
        }
    }
    return true;
}

bool CSymbolBoxRouter::ClassifyAsArpeggio(CRect& box, int nStaff)
{
    // The period limit is a quarter of the staff's height, which only a
    // staff with location data knows.
    if ((m_options & routeArpeggios) == 0 || nStaff >= m_pSet->GetStaveCount())
        return false;
    // A staff height of 40 gives a limit of 10.
    const int nPeriodLimit = m_pSet->GetStaveData(nStaff)->params.staffHeight / 4;
    if (!IsWavyVerticalLine(*m_pRunImage, box, m_columnProfile.get(), m_pageWidth, nPeriodLimit))
        return false;
    m_pSet->m_arpeggios.AddPiece(box, nStaff);
    return true;
}

bool CSymbolBoxRouter::ClassifyAsDynamics(CRect& box, int nStaff)
{
    if (!m_pDynamics)
        return false;
    // The classifier works on a copy, so a refusal cannot pass a changed box on to the next step.
    CRect fitted = box;
    if (!m_pDynamics->Classify(fitted, nStaff))
        return false;
    box = fitted;
    return true;
}

// The detector proposes a mark and the net has to confirm it on a square as high as the staff.
// Whatever is not confirmed returns false and leaves the box in the list.
bool CSymbolBoxRouter::ClassifyAsMeasureRepeat(const CRect& box, int nStaff)
{
    // Only a staff with location data confirms a mark.
    if ((m_options & routeSimiles) == 0 || nStaff >= m_pSet->GetStaveCount() || !m_simile.Detect(nStaff, box))
        return false;
    const CRect& mark = m_simile.m_box;
    // The box of another piece of a mark filed already is explained by it.
    if (m_pSet->m_measureRepeat.MaxOverlap(XYWHFromRect(mark)) > 0)
        return true;
    // The centre is that of the covered pixels: left 100 and width 21 cover columns 100 to 120 and
    // give (200 - 1 + 21) / 2 = 110.
    const int cx = (2 * mark.left - 1 + mark.Width()) / 2;
    const int cy = (2 * mark.top - 1 + mark.Height()) / 2;
    TStaffKnot lines{};
    // The x has to be set before the call, as it says where along the staff the lines are wanted.
    lines.x() = cx;
    GetStaffLinesAt(&lines, &m_pStaffTable->records[nStaff]);
    int first = lines.lineY(0);
    int last = lines.bottomLineY();
    // A staff of few lines is widened by its extension on each side.
    if (lines.lineCount() <= 3) {
        first -= lines.spacingHint();
        last += lines.spacingHint();
    }
    // Both outer lines count, so lines at 200 and 240 give 41. Around a centre of 110, 220 the
    // square then covers x 90 to 130 and y 200 to 240.
    const int H = last - first + 1;
    const TBox square{cx - H / 2, cy - H / 2, H, H};
    ordivo::Ordivo* pEngine = m_pSet->GetNetEngine();
    if (pEngine == nullptr || !m_pSet->IsInsidePage(square) ||
        pEngine->RecognizeSimileMark(square).label != MEASURE_REPEAT_LABEL)
        return false;
    // The detector's box is filed, not the square shown to the net.
    m_pSet->m_measureRepeat.Add(nStaff, mark, static_cast<char>(m_simile.m_weak));
    return true;
}

bool CSymbolBoxRouter::IsMergeablePair(const TSymbolBox& a, const TSymbolBox& b, int limit)
{
    // The union of nested boxes is just the outer one, which the cascade has already been offered
    // on its own.
    if (RouterContains(a, b) || RouterContains(b, a))
        return false;
    const int width = std::max(a.right, b.right) - std::min(a.left, b.left);
    const int height = std::max(a.bottom, b.bottom) - std::min(a.top, b.top);
    // The limit holds for the union, not the gap: at a limit of 80, boxes at x 100 to 130 and 150
    // to 175 span 75 and pass.
    return width <= limit && height <= limit;
}

// Boxes are only flagged here, never removed, so indices and references stay valid through both
// loops. The inner loop stops as soon as box i is taken, including when a rest absorbs it.
bool CSymbolBoxRouter::MergeNearbyPairs(int avgSpacing, CProgressInterface* pProgress)
{
    const int n = m_boxCount;
    if (n < 2)
        return false;
    if (pProgress != nullptr)
        pProgress->BeginSubRange(n - 1);
    bool bTaken = false;
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < m_boxCount && !m_boxes[i].taken; ++j) {
            const TSymbolBox& a = m_boxes[i];
            const TSymbolBox& b = m_boxes[j];
            if (b.taken || !IsMergeablePair(a, b, 4 * avgSpacing))
                continue;
            CRect united(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                         std::max(a.bottom, b.bottom));
            // Classification may shrink or move the union, so boxes inside either the old or the
            // new extent count as parts of the symbol.
            const CRect unitedBefore = united;
            if (united.left == united.right || united.top == united.bottom || !ClassifyBox(united))
                continue;
            m_boxes[i].taken = true;
            m_boxes[j].taken = true;
            for (int k = 0; k < m_boxCount; ++k) {
                TSymbolBox& inside = m_boxes[k];
                if (!inside.taken && (RouterContains(united, inside) || RouterContains(unitedBefore, inside)))
                    inside.taken = true;
            }
            bTaken = true;
        }
        RouterAdvance(pProgress);
        if (RouterIsCancelled(pProgress))
            break;
    }
    if (pProgress != nullptr)
        pProgress->EndSubRange();
    return bTaken;
}

void CSymbolBoxRouter::RemoveTakenBoxes()
{
    // The index stays put after a removal, because the last box has moved into that place and is
    // still unchecked.
    for (int i = 0; i < m_boxCount;) {
        if (m_boxes[i].taken)
            RemoveBoxAt(i);
        else
            ++i;
    }
}

// Fills the gap with the last box, so the order is not kept: removing B from A, B, C, D leaves A,
// D, C. The index must be below the count, and a reference to that entry afterwards names another
// box.
void CSymbolBoxRouter::RemoveBoxAt(int i)
{
    m_boxes[i] = m_boxes[--m_boxCount];
}

// Uses a router of its own for one run. Its box list goes with it, and the results stay in the
// recogniser's set.
void LocateDynamicsBetweenStaves(CPageRecognizer* pRecognizer, TRecogPageInfo* pPage, TStaffTable* pStaves,
                                 CProgressInterface* pProgress)
{
    if (pRecognizer == nullptr || pStaves == nullptr || pStaves->staffCount() <= 0)
        return;
    CLocMgrSet& set = pRecognizer->GetLocMgrs();
    set.NotePass("LocateDynamicsBetweenStaves");
    // The null collector means that no whole-note chords are gathered in this run.
    CSymbolBoxRouter router(set.GetRunImage(), set.GetStaffTableRef(), pPage, pStaves, &set, nullptr);
    // Set before Run, since both the segmentation and the choice of classifiers read the options.
    router.SetOptions(CSymbolBoxRouter::DYNAMICS_OPTIONS);
    router.Run(pProgress);
}

} // namespace tv
