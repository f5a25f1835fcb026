// The rest manager: the merging add, the fermata zones and the emit of a
// rest with its dots and fermata.

#include "Recognition/LocMgr.h"

#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/NoteGroupMarks.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/StaffTable.h"
#include "Score/RestChunk.h"

#include <algorithm>
#include <initializer_list>

namespace tv {

namespace {

// The fermata values of a duration chunk: -1 (the byte 255) above, 1
// below.
constexpr int REST_FERMATA_ABOVE = -1;
constexpr int REST_FERMATA_BELOW = 1;

// The empty space between [a0, a1) and [b0, b1); 0 when they overlap.
int RestGap(int a0, int a1, int b0, int b1)
{
    return std::max({0, b0 - a1, a0 - b1});
}

bool IsRestKindOf(int nKind, std::initializer_list<int> kinds)
{
    return std::find(kinds.begin(), kinds.end(), nKind) != kinds.end();
}

// Whether both are among the kinds, lie in one column and are at most nGap
// rows apart: the parts of one rest the routing read as two.
bool AreRestParts(const CRect& a, int nKindA, const CRect& b, int nKindB, std::initializer_list<int> kinds, int nGap)
{
    return IsRestKindOf(nKindA, kinds) && IsRestKindOf(nKindB, kinds) && a.left < b.right && b.left < a.right &&
           RestGap(a.top, a.bottom, b.top, b.bottom) <= nGap;
}

} // namespace

void CLocMgrRest::AddMerged(int nStaff, const CRect& rect, int nValue, int nKind)
{
    const TStaveParams& params = GetSet()->GetStaveData(nStaff)->params;
    const int s = params.pStaff != nullptr ? params.pStaff->lineSpacing() : 0;
    for (const std::unique_ptr<TLocMgrData>& pEntry : m_entries) {
        auto& rest = static_cast<TRestData&>(*pEntry);
        const CRect& r = rest.m_rc;
        // A whole or half rest beside one: the wide one stays, a narrow
        // one takes the new part in.
        if ((nKind == 112 || nKind == 113) && (rest.m_value == 2 || rest.m_value == 3) && r.top < rect.bottom &&
            rect.top < r.bottom && RestGap(r.left, r.right, rect.left, rect.right) <= s) {
            if (r.Width() <= (s + 1) / 2)
                rest.m_rc.UnionRect(r, rect);
            return;
        }
        if (AreRestParts(r, rest.m_kind, rect, nKind, {197, 198, 114}, (s + 1) / 2) ||
            AreRestParts(r, rest.m_kind, rect, nKind, {199, 200, 115}, (s + 1) / 2)) {
            rest.m_rc.UnionRect(r, rect);
            return;
        }
        CRect common;
        if (rest.m_value == nValue && common.IntersectRect(r, rect))
            return;
    }
    auto pEntry = std::make_unique<TRestData>();
    pEntry->m_staff = nStaff;
    pEntry->m_rc = rect;
    pEntry->m_value = nValue;
    pEntry->m_kind = nKind;
    AddRecord(std::move(pEntry));
}

bool CLocMgrRest::ZoneContains(const CRect& rect) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const std::unique_ptr<TLocMgrData>& pEntry) {
        const CRect& zone = static_cast<const TRestData&>(*pEntry).m_rcZone;
        if (zone.IsRectEmpty())
            return false;
        const int dx = zone.Width() / 2;
        const int dy = zone.Height() / 2;
        const auto inside = [&](int x, int y) {
            return zone.left - dx <= x && x < zone.right + dx && zone.top - dy <= y && y < zone.bottom + dy;
        };
        return inside(rect.left, rect.top) && inside(rect.right, rect.bottom);
    });
}

void CLocMgrRest::Emit(int i, CPageScoreBuilder* pBuilder, int nCursor)
{
    auto& rest = static_cast<TRestData&>(GetAt(i));
    const CRect& r = rest.m_rc;
    CLocMgrSet& set = *GetSet();
    TStaveParams& params = set.GetOrCreateStaveData(rest.m_staff)->params;
    int nDots = 0;
    int nFermata = 0;
    // A staff without its record has nothing to measure the marks by.
    if (params.pStaff != nullptr) {
        const int s = params.pStaff->lineSpacing();
        try {
            TStaffKnot lines{};
            lines.x() = (r.left + r.right) / 2;
            GetStaffLinesAt(&lines, params.pStaff);
            TMarkSearch search;
            SetShortRect(search.group, r.left, r.top, r.right, r.bottom);
            search.T = s;
            search.N = r.Width();
            search.yTop = lines.lineY(0);
            search.yBottom = lines.bottomLineY();
            TShortRect above{};
            TShortRect below{};
            const int nMarks = FindFermataMarks(set, search, params, above, below);
            // Arches on both sides tell nothing.
            if (nMarks == MARK_FERMATA_ABOVE || nMarks == MARK_FERMATA_BELOW) {
                const TShortRect& box = nMarks == MARK_FERMATA_ABOVE ? above : below;
                rest.m_rcZone = CRect(box.left, box.top, box.right, box.bottom);
                nFermata = nMarks == MARK_FERMATA_ABOVE ? REST_FERMATA_ABOVE : REST_FERMATA_BELOW;
            }
            nDots = set.CountDotsRightOf(r, params, s);
        } catch (const CLocExc&) {
            // The dots counted are lost; a fermata found stays.
            nDots = 0;
        }
        if (nDots == 0) {
            try {
                const TBox box{r.right, r.top, 3 * s / 2, r.Height()};
                const TBox dot = set.FindAugmentationDot(box, nullptr, 0, params);
                nDots = dot.width != 0 && dot.height != 0 ? 1 : 0;
            } catch (const CLocExc&) {
            }
        }
    }
    CRestChunk* pRest = pBuilder->AddRest(nCursor, r.left, rest.m_value, nDots, r);
    if (pRest != nullptr && nFermata != 0)
        pRest->ChangeFermata(nullptr, nFermata);
}

} // namespace tv
