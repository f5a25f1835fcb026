/*
 * Turns a candidate box beside a staff into at most one stored dynamics or pedal mark. Classify
 * drops boxes already tried or taken, fits the rest to their ink with FitBox, computes the shape
 * features and lets the set's managers score them, the lowest score winning. The managers read the
 * features and ink count back from the classifier passed to them, so ComputeFeatures must run
 * before any scoring. The classifier and the managers also share one staff table and one profile
 * buffer, which Attach hands out.
 */
#include "Recognition/DynamicsClassifier.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/PedalSymbol.h"
#include "Recognition/RecogList.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/ShapeMoments.h"
#include "Recognition/StaffTable.h"

#include <algorithm>

namespace tv {

namespace {

// The pedals net's labels of the two pedal marks.
constexpr int PEDAL_LABEL_DOWN = 158;
constexpr int PEDAL_LABEL_UP = 159;

} // namespace

CDynamicsClassifier::CDynamicsClassifier(CRunLengthImage* pRunImage, const TStaffTable* pStaffTable,
                                         int16_t* pBuffer, int nBufferValues, CLocMgrSet* pSet)
    : CSymbol(pSet), m_pRunImage(pRunImage)
{
    // Building a classifier also re-points every dynamics and pedal manager of the set at this
    // table and buffer, so the effect outlasts a temporary one.
    Attach(pStaffTable, pBuffer, nBufferValues);
}

void CDynamicsClassifier::Attach(const TStaffTable* pStaffTable, int16_t* pBuffer, int nBufferValues)
{
    AttachPage(pStaffTable, pBuffer, nBufferValues);
    CLocMgrSet* pSet = GetSet();
    // Without a set the manager pointers stay null; IsTaken and Classify test m_pPed for this.
    if (pSet == nullptr)
        return;
    // These point at members of the set, which must outlive the classifier.
    m_dynamics = {&pSet->m_pppp, &pSet->m_ppp, &pSet->m_pp, &pSet->m_p,   &pSet->m_mp,   &pSet->m_fp, &pSet->m_mf,
                  &pSet->m_f,    &pSet->m_ff,  &pSet->m_fff, &pSet->m_ffff, &pSet->m_sf, &pSet->m_sfz};
    m_pPed = &pSet->m_ped;
    m_pStar = &pSet->m_star;
    for (CDynamicSymbol* pManager : m_dynamics)
        pManager->AttachPage(pStaffTable, pBuffer, nBufferValues);
    m_pPed->AttachPage(pStaffTable, pBuffer, nBufferValues);
    m_pStar->AttachPage(pStaffTable, pBuffer, nBufferValues);
}

void CDynamicsClassifier::ComputeFeatures(const CRect& box)
{
    CShapeMoments moments(m_pRunImage);
    moments.Compute(box);
    const double phi[6] = {moments.Phi1(), moments.Phi2(), moments.Phi3(),
                           moments.Phi4(), moments.Phi5(), moments.Phi6()};
    // The cast cuts towards zero: an invariant of 0.2379 becomes 237.
    for (int k = 0; k < 6; ++k)
        m_features[k] = static_cast<int>(1000 * phi[k]);
    m_nInk = moments.GetCount();
}

bool CDynamicsClassifier::IsTaken(const CRect& box) const
{
    if (m_pPed == nullptr)
        return false;
    for (const CLocMgr* pManager : m_dynamics) {
        // A fresh copy for each manager, so nothing one call does to it reaches the next.
        CRect probe = box;
        if (pManager->Intersects(probe))
            return true;
    }
    CRect probe = box;
    if (m_pPed->Intersects(probe))
        return true;
    probe = box;
    return m_pStar->Intersects(probe);
}

bool CDynamicsClassifier::Classify(CRect& box, int nStaff)
{
    // A box lying wholly inside one already tried for the same staff is not tried again, whatever
    // came of the first attempt.
    for (int i = 0; i < GetCount(); ++i) {
        const TLocMgrData& tried = GetAt(i);
        const CRect& e = tried.m_rc;
        if (tried.m_staff == nStaff && e.left <= box.left && e.top <= box.top && e.right >= box.right &&
            e.bottom >= box.bottom)
            return false;
    }
    if (IsTaken(box) || m_pPed == nullptr)
        return false;
    CRect b = box;
    if (!FitBox(b, nStaff)) {
        // A failed fit still leaves in b the edges it had reached, and that area is remembered as
        // tried.
        AddUnlessCovered(nStaff, b);
        return false;
    }
    // Fitting may have grown the box into a mark that the first test did not meet.
    if (IsTaken(b))
        return false;
    // Entered before the scoring, so a box that no kind accepts is remembered too.
    AddUnlessCovered(nStaff, b);
    ComputeFeatures(b);

    CSymbol* pBest = nullptr;
    int bestScore = COMMON_LIMIT;
    auto offer = [&](CSymbol* pManager) {
        const int score = pManager->Recognize(b, nStaff, this);
        // The comparison is strict, so on equal scores the kind offered first keeps the box; a
        // score of 80 is already too high.
        if (score >= 0 && score < bestScore) {
            bestScore = score;
            pBest = pManager;
        }
    };
    CLocMgrSet& set = *GetSet();
    for (CSymbol* pManager : std::initializer_list<CSymbol*>{&set.m_pppp, &set.m_ppp, &set.m_pp, &set.m_p})
        offer(pManager);
    // Asked before the remaining kinds are offered. If no longer mark is found, p keeps its score
    // and the others must beat it.
    if (pBest == &set.m_p && RecheckAsLongerMark(b, nStaff)) {
        box = b;
        return true;
    }
    for (CSymbol* pManager : std::initializer_list<CSymbol*>{&set.m_mp, &set.m_fp, &set.m_mf, &set.m_f, &set.m_ff,
                                                             &set.m_fff, &set.m_ffff, &set.m_sf, &set.m_sfz})
        offer(pManager);
    if (RecogSettingBool(SETTING_RECOGNIZE_PEDALS)) {
        offer(m_pPed);
        offer(m_pStar);
    }
    if (pBest == nullptr || bestScore >= COMMON_LIMIT)
        return false;
    // When the net disagrees the box is given up; it does not fall to the second-best kind.
    if ((pBest == m_pPed || pBest == m_pStar) && !PedalNetAgrees(b, pBest))
        return false;
    pBest->AddUnlessCovered(nStaff, b);
    box = b;
    return true;
}

bool CDynamicsClassifier::RecheckAsLongerMark(CRect& box, int nStaff)
{
    CRect b2 = box;
    // The right edge stays and the width doubles: 100 to 120 becomes 80 to 120. The caller's box
    // changes only on success.
    b2.left -= box.Width();
    if (!FitBox(b2, nStaff))
        return false;
    // A separate classifier holds the wide box's features, because after a failure the caller goes
    // on scoring the narrow box with its own.
    CDynamicsClassifier temporary(m_pRunImage, m_pStaffTable, m_pBuffer, m_nBufferValues, GetSet());
    temporary.ComputeFeatures(b2);
    CLocMgrSet& set = *GetSet();
    CSymbol* pWinner = nullptr;
    int bestScore = COMMON_LIMIT;
    for (CSymbol* pManager : std::initializer_list<CSymbol*>{&set.m_pp, &set.m_mp, &set.m_fp}) {
        const int score = pManager->Recognize(b2, nStaff, &temporary);
        if (score >= 0 && score < bestScore) {
            bestScore = score;
            pWinner = pManager;
        }
    }
    if (pWinner == nullptr)
        return false;
    pWinner->AddUnlessCovered(nStaff, b2);
    box = b2;
    return true;
}

bool CDynamicsClassifier::PedalNetAgrees(const CRect& box, const CSymbol* pBest) const
{
    ordivo::Ordivo* pEngine = GetSet()->GetNetEngine();
    // With no engine, no pedal mark is ever accepted.
    if (pEngine == nullptr)
        return false;
    int x = box.left;
    int y = box.top;
    const int w = box.Width();
    const int h = box.Height();
    int side = 0;
    // The box is widened about its centre to a square, then by an eighth on each side: 20 by 30
    // gives side 30, x moved 5 left, and with a margin of 3 a square of 36.
    if (w - h < 1) {
        side = h;
        x += (w - h) / 2;
    } else {
        side = w;
        y -= (w - h) / 2;
    }
    const int e = side / 8;
    const ordivo::SymbolData answer = pEngine->RecognizePedal(TBox{x - e, y - e, side + 2 * e, side + 2 * e});
    return (answer.label == PEDAL_LABEL_DOWN && pBest == m_pPed) ||
           (answer.label == PEDAL_LABEL_UP && pBest == m_pStar);
}

bool CDynamicsClassifier::IsColumnWhite(int x, int top, int bottom) const
{
    // The page's outside is paper.
    if (x < 0 || x >= m_pRunImage->GetWidth())
        return true;
    int start = std::clamp(top, 0, m_pRunImage->GetHeight() - 1);
    int end = 0;
    // One white run must cover the whole span, from top or above to beyond the inclusive bottom;
    // both ends are first limited to the page.
    return m_pRunImage->GetColumnRunAt(x, start, end) == RUN_WHITE && start <= std::max(top, 0) &&
           end > std::min(bottom, m_pRunImage->GetHeight() - 1);
}

bool CDynamicsClassifier::IsRowWhite(int y, int left, int right) const
{
    if (y < 0 || y >= m_pRunImage->GetHeight())
        return true;
    int start = std::clamp(left, 0, m_pRunImage->GetWidth() - 1);
    int end = 0;
    return m_pRunImage->GetRowRunAt(start, end, y) == RUN_WHITE && start <= std::max(left, 0) &&
           end > std::min(right, m_pRunImage->GetWidth() - 1);
}

bool CDynamicsClassifier::IsTopRowWhite(int y, int left, int right, int s) const
{
    if (IsRowWhite(y, left, right))
        return true;
    int start = left;
    int end = 0;
    // Steps over leading white to the first black run. With s = 20 a run of 3 pixels passes and
    // one of 5 does not, and the white after it must reach beyond right.
    if (m_pRunImage->GetRowRunAt(start, end, y) == RUN_WHITE) {
        start = end;
        m_pRunImage->GetRowRunAt(start, end, y);
    }
    if (end - start >= 0.2 * s)
        return false;
    start = end;
    return m_pRunImage->GetRowRunAt(start, end, y) == RUN_WHITE && end > right;
}

bool CDynamicsClassifier::FitBox(CRect& box, int nStaff)
{
    const int s = Spacing(nStaff);
    const int nStaves = m_pStaffTable != nullptr ? std::min(m_pStaffTable->staffCount(), STAFF_TABLE_MAX_STAVES) : 0;
    if (s <= 0 || nStaves <= 0 || m_pRunImage == nullptr)
        return false;
    // The largest extent either side may grow to; ink running on further, such as a long line,
    // makes the fit fail.
    const int c = 4 * s;
    // The edges are inclusive while the box is fitted.
    int L = box.left;
    int T = box.top;
    int R = box.right - 1;
    int B = box.bottom - 1;
    // Writes the edges back on failure as well as success, turning the inclusive right and bottom
    // into exclusive ones.
    auto done = [&](bool bFitted) {
        box = CRect(L, T, R + 1, B + 1);
        return bFitted;
    };
    const int cx = (L + R) / 2;
    int top = 0;
    int bottom = 0;
    int spacing = 0;
    // Only the outer sides of the page's first and last staff are tested; a box more than four
    // spacings beyond them is given up.
    if (StaffLinesAt(0, cx, top, bottom, spacing) && B < top - 4 * spacing)
        return done(false);
    if (StaffLinesAt(nStaves - 1, cx, top, bottom, spacing) && T > bottom + 4 * spacing)
        return done(false);

    // Off the left's paper, then out to the ink's ends.
    while (IsColumnWhite(L, T, B))
        if (++L >= R)
            return done(false);
    auto growRight = [&] {
        while (!IsColumnWhite(R + 1, T, B))
            if (++R - L > c)
                return false;
        return true;
    };
    auto growTop = [&] {
        while (!IsTopRowWhite(T - 1, L, R, s))
            if (B - --T > c)
                return false;
        return true;
    };
    if (!growRight())
        return done(false);
    while (!IsColumnWhite(L - 1, T, B))
        if (R - --L > c)
            return done(false);
    while (!IsRowWhite(B + 1, L, R))
        if (++B - T > c)
            return done(false);
    if (!growTop())
        return done(false);

    // A box that straddles the staff's bottom line is refused.
    if (StaffLinesAt(nStaff, (L + R) / 2, top, bottom, spacing) && T < bottom && bottom < B)
        return done(false);

    // An empty row in the upper half cuts off what lies above it.
    const int H = B - T + 1;
    // Skipped when the shared buffer cannot hold one count per row. Otherwise the last empty row
    // of the upper half wins: with H = 40 and rows 3 and 12 empty, T moves down 12, and the loop
    // below then steps past the empty row.
    if (m_nBufferValues >= H && m_pBuffer != nullptr) {
        TShortRect rect{};
        SetShortRect(rect, L, T, R + 1, B + 1);
        int nMin = 0;
        int nMax = 0;
        int nMean = 0;
        if (m_pRunImage->GetRowProfile(rect, nMin, nMax, nMean, m_pBuffer, m_pRunImage->m_pRowData) >= 0 && nMin == 0) {
            int z = 0;
            for (int k = 0; k < H / 2; ++k)
                if (m_pBuffer[k] == 0)
                    z = k;
            T += z;
        }
    }
    while (T < B && IsRowWhite(T, L, R))
        ++T;
    while (B > T && IsRowWhite(B, L, R))
        --B;
    if (!growRight())
        return done(false);
    // Columns whose ink lay only above the cut are now empty, so the right edge moves back in.
    while (IsColumnWhite(R, T, B))
        if (--R <= L)
            return done(false);
    if (!growTop())
        return done(false);
    // What is left must be at least one line spacing high.
    return done(B - T + 1 >= s);
}

} // namespace tv
