// The key-signature pass of the page: the staff-start keys, the proposals of
// the page-wide recognisers settled against each other and the records,
// the clean-ups against the stems, and the emit.

#include "Recognition/LocMgrKeySign.h"

#include "Recognition/ClefDetection.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/PageEraser.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/StaffPosition.h"

#include <algorithm>
#include <memory>

namespace tv {

namespace {

// Two overlapping proposals: the smaller one goes from this share up.
constexpr int KEY_CANDIDATE_OVERLAP = 150;
// Naturals overlapping a record by more than this share are ignored.
constexpr int KEY_NATURALS_OVERLAP = 250;
// The emitted key starts this far right of its first natural.
constexpr int KEY_NATURALS_GAP = 5;
// A page-scan key of fewer signs may be the accidentals of a note group.
constexpr int KEY_MIN_SURE_SIGNS = 3;
// The builder's modes of a key signature.
constexpr int KEY_EMIT_FLATS = 32;
constexpr int KEY_EMIT_SHARPS = 128;

// The overlap of the x ranges per mille of the narrower box; 0 when either
// has no width.
int KeyOverlapShare(const TBox& a, const TBox& b)
{
    // Widths of 40 and 100 sharing 6 columns give 6 * 1000 / 40 = 150, just enough for
    // KEY_CANDIDATE_OVERLAP. Rows play no part, so callers compare the staves themselves.
    const int narrower = std::min(a.width, b.width);
    if (narrower <= 0)
        return 0;
    return a.HorizontalOverlap(b) * 1000 / narrower;
}

// Each starts before the other ends on both axes.
bool KeyRectsIntersect(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// pList and nCount must be one of this record's own lists and its counter, since m_rc is kept as
// the union over both lists. A box past the eighth changes neither the list nor m_rc.
void AddKeyBox(TKeySignData& record, CRect* pList, int& nCount, const CRect& rect)
{
    if (nCount >= KEY_SIGN_MAX_SIGNS)
        return;
    // Has to be read before the count goes up, because nCount is a reference to one of the two
    // counters tested here. The first sign sets m_rc outright, so whatever the box held before
    // can't stretch the union.
    const bool bFirst = record.m_nAccidentals == 0 && record.m_nNaturals == 0;
    pList[nCount++] = rect;
    if (bFirst)
        record.m_rc = rect;
    else
        record.m_rc = CRect(std::min(record.m_rc.left, rect.left), std::min(record.m_rc.top, rect.top),
                            std::max(record.m_rc.right, rect.right), std::max(record.m_rc.bottom, rect.bottom));
}

std::unique_ptr<TKeySignData> NewKeyRecord(int nStaff, int nValue, int bFromPageScan)
{
    auto pRecord = std::make_unique<TKeySignData>();
    pRecord->m_staff = nStaff;
    pRecord->m_value = nValue;
    pRecord->m_bFromPageScan = bFromPageScan;
    return pRecord;
}

} // namespace

void TKeySignData::AddAccidental(const CRect& rect)
{
    AddKeyBox(*this, m_rcAccidentals, m_nAccidentals, rect);
}

void TKeySignData::AddNatural(const CRect& rect)
{
    AddKeyBox(*this, m_rcNaturals, m_nNaturals, rect);
}

// Index i holds the next candidate afterwards, so a loop that removes must look at i again.
// Nothing checks i: it has to be below counts[q].
void TKeySignCandidates::Remove(int q, int i)
{
    for (int k = i; k + 1 < counts[q]; ++k)
        *lists[q].Item(k) = *lists[q].Item(k + 1);
    --counts[q];
}

TBox KeySignItemUnionBox(const TKeySignItem& item)
{
    const int n = std::clamp(item.count, 0, KEY_SIGN_MAX_RECTS);
    // A proposal without boxes gets a zero width, which KeyOverlapShare turns into a share of 0,
    // so it never counts as overlapping another.
    if (n == 0)
        return TBox{};
    int left = item.rects[0].x;
    int top = item.rects[0].y;
    int right = left + item.rects[0].width;
    int bottom = top + item.rects[0].height;
    for (int k = 1; k < n; ++k) {
        const TBox& r = item.rects[k];
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    }
    return TBox{left, top, right - left, bottom - top};
}

int RunJoinedKeySignRecognizers(KeySignatureRecognizer* const* ppRecognizers, int n, CKeySignItemArea& items)
{
    int nEnd = 0;
    for (int k = 0; k < n; ++k)
        nEnd = ppRecognizers[k]->RunOnPage(items, nEnd);
    return std::min(nEnd, KEY_SIGN_MAX_ITEMS);
}

void CLocMgrKeySign::AddStaffStartKey(int nStaff, int bFlat, int nCount, const TShortRect* pBoxes)
{
    auto pRecord = NewKeyRecord(nStaff, bFlat, 0);
    for (int k = 0; k < std::min(nCount, KEY_SIGN_MAX_SIGNS); ++k)
        pRecord->AddAccidental(CRect(pBoxes[k].left, pBoxes[k].top, pBoxes[k].right, pBoxes[k].bottom));
    AddRecord(std::move(pRecord));
}

void CLocMgrKeySign::AddMeasureStartKey(int nStaff, int bFlat, int nCount, const TShortRect* pBoxes, int nNaturals,
                                        const TShortRect* pNaturals)
{
    // Naturals alone are flats' records, as the page-wide pass makes them.
    auto pRecord = NewKeyRecord(nStaff, nCount > 0 ? bFlat : 1, 0);
    for (int k = 0; k < std::min(nNaturals, KEY_SIGN_MAX_SIGNS); ++k)
        pRecord->AddNatural(CRect(pNaturals[k].left, pNaturals[k].top, pNaturals[k].right, pNaturals[k].bottom));
    for (int k = 0; k < std::min(nCount, KEY_SIGN_MAX_SIGNS); ++k)
        pRecord->AddAccidental(CRect(pBoxes[k].left, pBoxes[k].top, pBoxes[k].right, pBoxes[k].bottom));
    AddRecord(std::move(pRecord));
}

void CLocMgrKeySign::RecognizeKeySignatures()
{
    // About 100 KB: the heap, not the worker's stack.
    auto pCandidates = std::make_unique<TKeySignCandidates>();
    RunRecognizers(*pCandidates);
    // The proposals are weighed against the records already held, so the keys read at staff and
    // measure starts must have been added before this to take part.
    MergeCandidates(*pCandidates);
}

void CLocMgrKeySign::RunRecognizers(TKeySignCandidates& candidates)
{
    CLocMgrSet* pSet = GetSet();
    TrebleSharpSignatureRecognizer trebleSharps(pSet);
    candidates.counts[keyListTrebleSharps] = trebleSharps.RunOnPage(candidates.lists[keyListTrebleSharps]);
    TrebleFlatSignatureRecognizer trebleFlats(pSet);
    candidates.counts[keyListTrebleFlats] = trebleFlats.RunOnPage(candidates.lists[keyListTrebleFlats]);
    BassSharpSignatureRecognizer bassSharps(pSet);
    candidates.counts[keyListBassSharps] = bassSharps.RunOnPage(candidates.lists[keyListBassSharps]);
    // The four flat runs share one area, so their joined list stops at its
    // last item instead of running past it.
    FlatSignatureRecognizer bassFlats(pSet, keyClefBass);
    FlatSignatureRecognizer tenorFlats(pSet, keyClefTenor);
    FlatSignatureRecognizer altoFlats(pSet, keyClefAlto);
    FlatSignatureRecognizer sopranoFlats(pSet, keyClefSoprano);
    KeySignatureRecognizer* const flats[] = {&bassFlats, &tenorFlats, &altoFlats, &sopranoFlats};
    candidates.counts[keyListFlats] = RunJoinedKeySignRecognizers(flats, 4, candidates.lists[keyListFlats]);
    CClefSharpSignatureRecognizer cClefSharps(pSet);
    candidates.counts[keyListCClefSharps] = cClefSharps.RunOnPage(candidates.lists[keyListCClefSharps]);
    NaturalSignatureRecognizer naturals(pSet);
    candidates.counts[keyListNaturals] = naturals.RunOnPage(candidates.lists[keyListNaturals]);
}

void CLocMgrKeySign::MergeCandidates(TKeySignCandidates& candidates)
{
    ResolveCandidateOverlaps(candidates);
    // The lists are taken in enum order. The naturals' list is the last, so the sharps and flats
    // its items may join are already records when AddNaturals looks for them.
    for (int q = 0; q < keyLists; ++q) {
        for (int i = 0; i < candidates.counts[q]; ++i) {
            const TKeySignItem& item = *candidates.lists[q].Item(i);
            if (item.kind == keySignNaturals || item.kind == keySignNaturals + 1) {
                AddNaturals(item);
                continue;
            }
            CRect boxes[KEY_SIGN_MAX_RECTS];
            const int n = std::clamp(item.count, 0, KEY_SIGN_MAX_RECTS);
            for (int k = 0; k < n; ++k)
                boxes[k] = RectFromXYWH(item.rects[k]);
            AddRecognisedKey(item.staff, item.kind == keySignFlats ? 1 : 0, n, boxes);
        }
    }
}

// Every candidate r is held against the others of every list, its own included, until it goes or
// nothing left on its staff overlaps it enough. Sharps, flats and naturals compete alike. Each
// step removes a candidate or moves an index on, so the walk ends.
void CLocMgrKeySign::ResolveCandidateOverlaps(TKeySignCandidates& candidates)
{
    for (int q = 0; q < keyLists; ++q) {
        int ri = 0;
        while (ri < candidates.counts[q]) {
            bool bRemoved = false;
            for (int pq = 0; pq < keyLists && !bRemoved; ++pq) {
                int pi = 0;
                while (pi < candidates.counts[pq]) {
                    if (pq == q && pi == ri) {
                        ++pi;
                        continue;
                    }
                    const TKeySignItem& r = *candidates.lists[q].Item(ri);
                    const TKeySignItem& p = *candidates.lists[pq].Item(pi);
                    const TBox B = KeySignItemUnionBox(r);
                    const TBox A = KeySignItemUnionBox(p);
                    if (p.staff != r.staff || KeyOverlapShare(A, B) < KEY_CANDIDATE_OVERLAP) {
                        ++pi;
                        continue;
                    }
                    // Two signs against three lose wherever they stand; with three each, r at x
                    // 120 loses to p at 100. At equal x r goes too, so one of two identical
                    // proposals is left.
                    if (r.count < p.count || (r.count == p.count && B.x >= A.x)) {
                        candidates.Remove(q, ri);
                        bRemoved = true;
                        break;
                    }
                    // p goes; r is compared with the one that took p's place.
                    candidates.Remove(pq, pi);
                    // When p stood before r in the same list, r has moved down one slot; without
                    // the step back ri would point at the candidate after it.
                    if (pq == q && pi < ri)
                        --ri;
                }
            }
            // After r went, the walk goes on with the one that took its place.
            if (!bRemoved)
                ++ri;
        }
    }
}

// The new reading is weighed against each record of its staff whose box meets its own. A record of
// the other kind or with fewer signs gives way; one of the same kind with as many signs wins, and
// one with more wins unless the gap test below speaks against it.
bool CLocMgrKeySign::AddRecognisedKey(int nStaff, int bFlat, int n, const CRect* pBoxes)
{
    auto pRecord = NewKeyRecord(nStaff, bFlat, 1);
    for (int k = 0; k < n; ++k)
        pRecord->AddAccidental(pBoxes[k]);
    int i = 0;
    while (i < GetCount()) {
        const TKeySignData& e = KeyAt(i);
        if (e.m_staff != nStaff || !KeyRectsIntersect(e.m_rc, pRecord->m_rc)) {
            ++i;
            continue;
        }
        const int m = e.m_nAccidentals;
        if (e.m_value == bFlat && m >= n) {
            if (m == n || n < KEY_MIN_SURE_SIGNS)
                return false;
            // The gaps after E's first n signs: a close next sign makes E
            // the better reading.
            int nLargest = 0;
            for (int j = 0; j + 1 < n; ++j)
                nLargest = std::max(nLargest, e.m_rcAccidentals[j + 1].left - e.m_rcAccidentals[j].right);
            // The record has more than n signs here and n is at least 3, so both indices name
            // signs it really holds.
            const int nAfter = e.m_rcAccidentals[n].left - e.m_rcAccidentals[n - 1].right;
            // With n = 3 and gaps of 2 and 3 between the record's first signs, a fourth sign 6
            // further right keeps the record, as 2 * 3 >= 6. At a gap of 7 the record goes and the
            // shorter reading takes its place.
            if (2 * nLargest >= nAfter)
                return false;
        }
        RemoveAt(i);
    }
    AddRecord(std::move(pRecord));
    return true;
}

// Records are tried in their order, and the first on the staff that either overlaps too much or
// starts close enough on the right decides. If none does, the naturals become a page-scan record
// of value 1 without accidentals.
bool CLocMgrKeySign::AddNaturals(const TKeySignItem& candidate)
{
    const TBox B = KeySignItemUnionBox(candidate);
    int nReach = 0;
    const CLocStaveData* pData = GetSet()->GetOrCreateStaveData(candidate.staff);
    // Without its staff's record the staff's lines are unknown: the
    // naturals then join only a key right beside them.
    if (pData->params.pStaff != nullptr) {
        TStaffKnot lines{};
        lines.x() = B.x + B.width - 1;
        GetStaffLinesAt(&lines, pData->params.pStaff);
        nReach = StaffPositionY(lines, 6) - StaffPositionY(lines, 0);
    }
    const int n = std::clamp(candidate.count, 0, KEY_SIGN_MAX_RECTS);
    for (int i = 0; i < GetCount(); ++i) {
        TKeySignData& e = KeyAt(i);
        if (e.m_staff != candidate.staff)
            continue;
        const TBox A = XYWHFromRect(e.m_rc);
        if (KeyOverlapShare(A, B) > KEY_NATURALS_OVERLAP)
            return false;
        // Naturals at x 100 and 20 wide end in column 119; with a reach of 30 a key starting at
        // 149 takes them in, one at 150 does not. The first test leaves out keys that start left
        // of the naturals.
        if (A.x >= B.x && A.x - (B.x + B.width - 1) <= nReach) {
            for (int k = 0; k < n; ++k)
                e.AddNatural(RectFromXYWH(candidate.rects[k]));
            return true;
        }
    }
    auto pRecord = NewKeyRecord(candidate.staff, 1, 1);
    for (int k = 0; k < n; ++k)
        pRecord->AddNatural(RectFromXYWH(candidate.rects[k]));
    AddRecord(std::move(pRecord));
    return true;
}

// Each sign's own box is tested, not the key's union, so a stem standing clear in the space
// between two signs stays.
void CLocMgrKeySign::RemoveStemsUnderKeySignatures()
{
    CLocMgrSet* pSet = GetSet();
    for (int r = 0; r < GetCount(); ++r) {
        const TKeySignData& key = KeyAt(r);
        CLocStaveData& data = *pSet->GetOrCreateStaveData(key.m_staff);
        const auto removeUnder = [&](const CRect& box) {
            int i = 0;
            while (i < data.stemCount) {
                // The loop relies on RemoveStem taking the stem out of this list and lowering
                // stemCount: the same index is then tested again, now holding another stem.
                if (KeyRectsIntersect(data.stems[i].stemRect, box))
                    pSet->RemoveStem(key.m_staff, i);
                else
                    ++i;
            }
        };
        for (int k = 0; k < key.m_nAccidentals; ++k)
            removeUnder(key.m_rcAccidentals[k]);
        for (int k = 0; k < key.m_nNaturals; ++k)
            removeUnder(key.m_rcNaturals[k]);
    }
}

void CLocMgrKeySign::DropKeysOnStems()
{
    CLocMgrSet* pSet = GetSet();
    const int nStaves = pSet->GetStaveCount();
    for (int s = 0; s < nStaves; ++s) {
        const CLocStaveData& data = *pSet->GetStaveData(s);
        const int nSpacing = data.params.pStaff != nullptr ? data.params.pStaff->lineSpacing() : 0;
        for (int j = 0; j < data.stemCount; ++j) {
            const CRect& stem = data.stems[j].box;
            int r = 0;
            while (r < GetCount()) {
                const TKeySignData& key = KeyAt(r);
                CRect widened = key.m_rc;
                // The key reaches one line spacing further right, to meet a note group standing
                // just after its accidentals. A key ending at 200 with a spacing of 12 meets a
                // stem box starting at 211, but not one at 212.
                widened.right += nSpacing;
                // Keys from the staff-start and measure-start readings carry the flag 0 and stay
                // whatever their size. Naturals count as signs, so one flat with two naturals is
                // large enough to stay.
                if (key.m_bFromPageScan == 1 && key.m_nAccidentals + key.m_nNaturals < KEY_MIN_SURE_SIGNS &&
                    KeyRectsIntersect(widened, stem))
                    RemoveAt(r);
                else
                    ++r;
            }
        }
    }
}

// Works from the finished key records, so they must be complete before the call. The keys stay as
// they are; only the manager passed in loses entries.
void CLocMgrKeySign::DropClefChangesOnKeys(CLocMgr& clefs) const
{
    const auto isOnKey = [this](const CLocMgr::TLocMgrData& clef) {
        // A clef box from 100 to 121 has its middle at 110. A key from 110 to 150 covers it, one
        // from 90 to 110 does not, as the right edge lies outside.
        const int x = (clef.m_rc.left + clef.m_rc.right) / 2;
        for (int r = 0; r < GetCount(); ++r) {
            const TKeySignData& key = KeyAt(r);
            if (key.m_staff == clef.m_staff && key.m_nAccidentals + key.m_nNaturals >= KEY_MIN_SURE_SIGNS &&
                key.m_rc.left <= x && x < key.m_rc.right)
                return true;
        }
        return false;
    };
    int i = 0;
    while (i < clefs.GetCount()) {
        const CLocMgr::TLocMgrData& clef = clefs.GetAt(i);
        if ((clef.m_value & CLEF_CODE_INSIDE) != 0 && isOnKey(clef))
            clefs.RemoveAt(i);
        else
            ++i;
    }
}

CRect CLocMgrKeySign::EmitBoxAt(int i) const
{
    // The index must be valid; Emit settles it first. A key box from 100 to 160 whose first
    // natural ends at 108 is emitted from 113. A lone natural from 100 to 108 gives min(113, 108)
    // = 108, a box of no width.
    const TKeySignData& key = KeyAt(i);
    CRect box = key.m_rc;
    // A lone natural's key would start right of its own box: it keeps no
    // width instead of an inverted box.
    if (key.m_nNaturals > 0)
        box.left = std::min(key.m_rcNaturals[0].right + KEY_NATURALS_GAP, box.right);
    return box;
}

void CLocMgrKeySign::Emit(int i, CPageScoreBuilder* pBuilder, int nCursor)
{
    if (GetCount() == 0)
        return;
    const int k = i >= 0 && i < GetCount() ? i : 0;
    const TKeySignData& key = KeyAt(k);
    // A record of naturals alone has the value 1 and no accidentals, so it goes out in the flats
    // mode with a count of 0.
    pBuilder->AddKeySignature(nCursor, EmitBoxAt(k), key.m_value == 1 ? KEY_EMIT_FLATS : KEY_EMIT_SHARPS,
                              key.m_nAccidentals);
}

void CLocMgrKeySign::PaintRects(CPageEraser& eraser) const
{
    for (int r = 0; r < GetCount(); ++r) {
        const TKeySignData& key = KeyAt(r);
        for (int k = 0; k < key.m_nAccidentals; ++k)
            eraser.EraseRect(key.m_rcAccidentals[k]);
        for (int k = 0; k < key.m_nNaturals; ++k)
            eraser.EraseRect(key.m_rcNaturals[k]);
    }
}

} // namespace tv
