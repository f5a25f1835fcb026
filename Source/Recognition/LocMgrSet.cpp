/*
 * Keeps the findings of one page together: the data of each staff, made on first request, and a
 * manager for each kind of mark. Recognisers fill these and ask the set which staff is nearest to
 * a box, whether a place is already taken by a mark, or how a box lies on the page.
 * TransferToBuilder then hands the findings to the score builder in a fixed order, and Clear
 * empties the set for the next page. Staves are expected to be created from index 0 without gaps,
 * since several walks stop at the first empty slot.
 */
#include "Recognition/LocMgrSet.h"

#include "Recognition/LocExc.h"
#include "Recognition/OssiaStaffDetection.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/StaffTable.h"
#include "Recognition/ocr/TextOcr.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace tv {

CLocMgrSet::CLocMgrSet(CRunLengthImage* pRunImage, TStaffTable* const* ppStaffTable, CPageRecognizer* pRecognizer)
    : m_pRecognizer(pRecognizer), m_pRunImage(pRunImage), m_ppStaffTable(ppStaffTable),
      m_strokeFinders{{this, pRunImage}, {this, pRunImage}}, m_arcs(pRunImage, this), m_ottavas(pRunImage, this),
      m_tabFrets(pRunImage, this), m_eraser(pRunImage, this)
{
    FreeStaveData();
    // SearchOssia goes through this function. It looks at m_pRunImage at each call and does
    // nothing without an image, leaving nRight and the table as they were.
    m_ossiaDetector = [this](const TStaffRecord& reference, int16_t* pRowBuffer, TShortRect box, int16_t nIndex,
                             int16_t& nRight, TStaffTable& table, int16_t nInsert) {
        if (m_pRunImage != nullptr)
            DetectOssiaStaff(*m_pRunImage, reference, pRowBuffer, box, nIndex, nRight, table, nInsert);
    };
}

CLocMgrSet::~CLocMgrSet() = default;

// Clear empties exactly these managers, so a new one must be listed here or its entries stay for
// the next page. LOC_SET_MANAGERS has to match: with fewer entries than that the array ends in
// null pointers, which Clear would follow. The arcs, arpeggios, digits, ottavas and tab frets are
// not in the list and are cleared by name.
std::array<CLocMgr*, LOC_SET_MANAGERS> CLocMgrSet::GetManagers()
{
    return {&m_trash,  &m_guitar,        &m_guitarChord, &m_text,      &m_beam,          &m_clef,
            &m_keySign, &m_timeSign,     &m_rest,        &m_barline,   &m_jumps,         &m_multiMeasureRests,
            &m_graceNotes, &m_ossia,     &m_measureRepeat, &m_trill,   &m_fingering,     &m_longPedal,
            &m_ped,    &m_star,          &m_pppp,        &m_ppp,       &m_pp,            &m_p,
            &m_mp,     &m_fp,            &m_mf,          &m_f,         &m_ff,            &m_fff,
            &m_ffff,   &m_sf,            &m_sfz};
}

void CLocMgrSet::Clear()
{
    for (CLocMgr* pManager : GetManagers())
        pManager->RemoveAll();
    m_arpeggios.Clear();
    for (CVerticalStrokeFinder& finder : m_strokeFinders)
        finder.Clear();
    m_arcs.Clear();
    m_singleDigits.Clear();
    m_ottavas.Reset();
    m_tabFrets.Reset();
    // The eraser puts the page's own bitmap back before its copy goes.
    m_eraser.Reset();
    FreeStaveData();
    m_pSpareBitmap.reset();
    // Page state too: kept, a page's notes would depend on which page the
    // worker had before.
    m_bThinStems = 0;
}

// Pointers and references to staff data or stems obtained earlier are dead after this. The
// constructor calls it as well, to give the beam defaults their starting value of 1 and 1.
void CLocMgrSet::FreeStaveData()
{
    for (std::unique_ptr<CLocStaveData>& pStave : m_staves)
        pStave.reset();
    m_beamDefaults.fill({1, 1});
    m_nStaves = 0;
}

// Counts the filled slots up to the first empty one. With staves 0, 1 and 3 created the result is
// 2, while m_nStaves is 3.
int CLocMgrSet::GetStaveCount() const
{
    const auto empty = std::find(m_staves.begin(), m_staves.end(), nullptr);
    return static_cast<int>(empty - m_staves.begin());
}

// Does not return null: a bad index and a staff not yet created both throw. Callers that may come
// before the staff exists use GetOrCreateStaveData.
CLocStaveData* CLocMgrSet::GetStaveData(int i) const
{
    if (i < 0 || i >= LOC_MAX_STAVES || !m_staves[i])
        throw CLocExc_BadNumStave(i);
    return m_staves[i].get();
}

CLocStaveData* CLocMgrSet::GetOrCreateStaveData(int i)
{
    if (i < 0 || i >= LOC_MAX_STAVES)
        throw CLocExc_BadNumStave(i);
    if (!m_staves[i]) {
        size_t nLength = 0;
        // The length is the longer side of the page, or 0 when the set has no recogniser.
        if (m_pRecognizer != nullptr)
            nLength = std::max(m_pRecognizer->GetBitmap().width, m_pRecognizer->GetBitmap().height);
        try {
            m_staves[i] = std::make_unique<CLocStaveData>(this, i, nLength);
        } catch (const std::bad_alloc&) {
            throw CLocExc_NoMemory();
        }
        // Reached only when the creation succeeded, so after a failure the slot is still empty,
        // the count is unchanged and a later call can try again.
        ++m_nStaves;
    }
    return m_staves[i].get();
}

CLocStaveData* CLocMgrSet::FindStaveData(const TStaveParams* pParams) const
{
    const int n = GetStaveCount();
    for (int i = 0; i < n; ++i) {
        // The address is compared, not the content: a copy of a staff's parameters is not found.
        if (&m_staves[i]->params == pParams)
            return m_staves[i].get();
    }
    return nullptr;
}

CLocStaveData* CLocMgrSet::FindNearestStaveData(const CRect& rect, int* pIndex) const
{
    const int n = GetStaveCount();
    if (n == 0)
        return nullptr;
    const int yMid = (rect.top + rect.bottom) / 2;
    auto distance = [&](int i) {
        const TStaveParams& params = m_staves[i]->params;
        const int y0 = params.GetOrigin().y;
        const int s = params.pStaff != nullptr ? params.pStaff->lineSpacing() : 0;
        return std::abs(y0 + s / 2 - yMid);
    };
    // Equal distances go on, so the lower of two equally near staves wins.
    int nBest = 0;
    int nPrevious = distance(0);
    for (int i = 1; i < n; ++i) {
        const int d = distance(i);
        // Stopping at the first growing distance relies on the staves being in order down the
        // page. With staff middles at 100, 300 and 500 and the box middle at 200, the distances
        // are 100, 100 and 300, and staff 1 is chosen.
        if (d > nPrevious)
            break;
        nBest = i;
        nPrevious = d;
    }
    if (pIndex != nullptr)
        *pIndex = nBest;
    return m_staves[nBest].get();
}

TStaveParams* CLocMgrSet::FindNearestStave(const CRect& rect, int* pIndex) const
{
    CLocStaveData* pData = FindNearestStaveData(rect, pIndex);
    return pData != nullptr ? &pData->params : nullptr;
}

bool CLocMgrSet::IsCoveredByTextLine(const TBox& box, const CTextOcr* pOcr) const
{
    if (pOcr == nullptr || pOcr->GetLineResults().empty())
        return false;
    const CLocStaveData* pData = FindNearestStaveData(RectFromXYWH(box));
    if (pData != nullptr && pData->params.pStaff != nullptr) {
        TStaffKnot lines{};
        lines.x() = box.x + box.width / 2;
        GetStaffLinesAt(&lines, pData->params.pStaff);
        if (lines.lineCount() >= 1 && lines.lineCount() <= STAFF_KNOT_MAX_LINES) {
            const int first = lines.lineY(0);
            const int last = lines.lineY(lines.lineCount() - 1);
            const int inside = std::min(box.y + box.height, last + 1) - std::max(box.y, first);
            // A box mostly on the staff is left to the music even if a text line covers it: of 20
            // rows, 12 between the outer lines are enough.
            if (inside > 0 && inside >= 0.6 * box.height)
                return false;
        }
    }
    for (const COcrSymbolList& line : pOcr->GetLineResults()) {
        if (line.IsEmpty())
            continue;
        const TBox lineBox = XYWHFromRect(line.UnionRect());
        const double overlap = BoxOverlapArea(box, lineBox);
        const auto area = [](const TBox& b) { return static_cast<double>(std::max(b.width, 0)) * std::max(b.height, 0); };
        // Either share will do. A small sign inside a long text line is covered by its own area,
        // and a large box around a short word by the word's.
        if (overlap > 0 && (overlap >= 0.4 * area(box) || overlap >= 0.4 * area(lineBox)))
            return true;
    }
    return false;
}

CLocStem* CLocMgrSet::GetStem(int nStaff, int i) const
{
    return GetStaveData(nStaff)->GetStem(i);
}

// The caller gets a reference into the set and can change the pair for good, until FreeStaveData
// resets it. The staff itself need not have been created.
std::pair<int, int>& CLocMgrSet::GetBeamDefaults(int nStaff)
{
    if (nStaff < 0 || nStaff >= LOC_MAX_STAVES)
        throw CLocExc_BadNumStave(nStaff);
    return m_beamDefaults[nStaff];
}

// The last slot is refused because the staff below is read too. When either staff is absent or has
// no record, the bottom row of the page is returned, so the space below the last staff counts as
// reaching the page's end.
int CLocMgrSet::GetGapMidY(int nStaff, int x) const
{
    if (nStaff < 0 || nStaff >= LOC_MAX_STAVES - 1)
        throw CLocExc_BadNumStave(nStaff);
    const CLocStaveData* pData = m_staves[nStaff].get();
    const CLocStaveData* pNext = m_staves[nStaff + 1].get();
    if (pData == nullptr || pNext == nullptr || pData->params.pStaff == nullptr || pNext->params.pStaff == nullptr)
        return GetPageHeight() - 1;
    TStaffKnot upper{};
    upper.x() = x;
    GetStaffLinesAt(&upper, pData->params.pStaff);
    TStaffKnot lower{};
    lower.x() = x;
    GetStaffLinesAt(&lower, pNext->params.pStaff);
    int a = upper.lineY(std::clamp(upper.lineCount(), 1, STAFF_KNOT_MAX_LINES) - 1);
    // A staff of fewer than four lines is given one more spacing towards the gap. With one line at
    // 200, a hint of 10 and the next staff's top at 300, the middle is (210 + 300) / 2 = 255.
    if (upper.lineCount() < 4)
        a += upper.spacingHint();
    int b = lower.lineY(0);
    if (lower.lineCount() < 4)
        b -= lower.spacingHint();
    return (a + b) / 2;
}

int CLocMgrSet::FindStavesOfBox(const TBox& box, std::array<int, LOC_MAX_STAVES>& staves) const
{
    int n = 0;
    for (int i = 0; i < GetStaveCount(); ++i) {
        const CLocStaveData& data = *m_staves[i];
        if (data.params.pStaff != nullptr && data.BoxTouchesStaff(box))
            staves[static_cast<size_t>(n++)] = i;
    }
    return n;
}

int CLocMgrSet::GetPageWidth() const
{
    // Without a recogniser the page measures 0 by 0: both clip methods then empty what they get,
    // and IsInsidePage is false for any box.
    return m_pRecognizer != nullptr ? m_pRecognizer->GetBitmap().width : 0;
}

int CLocMgrSet::GetPageHeight() const
{
    return m_pRecognizer != nullptr ? m_pRecognizer->GetBitmap().height : 0;
}

void CLocMgrSet::ClipBoxToPage(TBox& box) const
{
    if (box.x < 0) {
        // The width has to shrink while x is still negative: x -5 and width 20 become 0 and 15,
        // which keeps the right edge in place.
        box.width += box.x;
        box.x = 0;
    }
    if (box.y < 0) {
        box.height += box.y;
        box.y = 0;
    }
    box.width = std::min(box.width, GetPageWidth() - box.x);
    box.height = std::min(box.height, GetPageHeight() - box.y);
    if (box.width <= 0 || box.height <= 0)
        box = TBox{};
}

void CLocMgrSet::ClipRectToPage(CRect& rect) const
{
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, GetPageWidth());
    rect.bottom = std::min(rect.bottom, GetPageHeight());
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        rect.SetRectEmpty();
}

bool CLocMgrSet::IsInsidePage(const TBox& box) const
{
    return box.width > 0 && box.height > 0 && box.x >= 0 && box.x + box.width - 1 < GetPageWidth() && box.y >= 0 &&
           box.y + box.height - 1 < GetPageHeight();
}

namespace {

// The first entry whose rectangle meets rect, edges included, taking the
// entries' tops nRaise(height) higher; copied into rect.
template <typename Raise>
bool FindEntryAt(const CLocMgr& manager, CRect& rect, Raise nRaise)
{
    for (int i = 0; i < manager.GetCount(); ++i) {
        const CRect& e = manager.GetAt(i).m_rc;
        // Touching edges count as a hit. On a hit rect becomes the entry's box; without one it
        // stays as it was.
        if (e.top - nRaise(e.Height()) <= rect.bottom && rect.top <= e.bottom && rect.left <= e.right &&
            e.left <= rect.right) {
            rect = e;
            return true;
        }
    }
    return false;
}

bool FindEntryAt(const CLocMgr& manager, CRect& rect)
{
    return manager.FindIntersecting(rect) >= 0;
}

} // namespace

bool CLocMgrSet::FindClefAt(CRect& rect) const
{
    return FindEntryAt(m_clef, rect);
}

bool CLocMgrSet::FindTimeSignAt(CRect& rect) const
{
    return FindEntryAt(m_timeSign, rect);
}

bool CLocMgrSet::FindMeasureRepeatAt(CRect& rect) const
{
    return FindEntryAt(m_measureRepeat, rect);
}

bool CLocMgrSet::FindGuitarGridAt(CRect& rect) const
{
    // A grid also claims the strip above it, a sixth of its height: one from 120 to 180 is met
    // from row 110 on.
    return FindEntryAt(m_guitar, rect, [](int h) { return h / 6; });
}

bool CLocMgrSet::TouchesLongPedal(const CRect& rect) const
{
    for (int i = 0; i < m_longPedal.GetCount(); ++i) {
        CRect common;
        // Unlike the template search above, this needs a common area, so a box that merely shares
        // an edge does not touch. The caller's rect is left alone.
        if (common.IntersectRect(m_longPedal.GetAt(i).m_rc, rect))
            return true;
    }
    return false;
}

int CLocMgrSet::FindDigitAt(CRect& rect) const
{
    const long long area = static_cast<long long>(rect.Width()) * rect.Height();
    for (const TSingleDigit& digit : m_singleDigits.m_digits) {
        const CRect box = RectFromXYWH(digit.m_box);
        CRect common;
        if (!common.IntersectRect(box, rect))
            continue;
        const long long smaller = std::min(area, static_cast<long long>(box.Width()) * box.Height());
        // The common part must be at least 600 per mille of the smaller area: 120 pixels shared by
        // areas of 200 and 400 are just enough. The first digit that passes is taken, not the
        // best, and the wide type keeps the products from overflowing.
        if (smaller > 0 && static_cast<long long>(common.Width()) * common.Height() * 1000 / smaller >= 600) {
            rect = box;
            return digit.m_digit;
        }
    }
    return -1;
}

// Fermatas come from two places: the note groups' staves and the zones of the rests.
// CLocMgrRest::Emit sets a zone when it finds the mark, so a rest's fermata is known here once the
// rest has been emitted.
bool CLocMgrSet::IsFermataAt(const CRect& rect) const
{
    for (int s = 0; s < m_nStaves; ++s) {
        CLocStaveData* pData = m_staves[static_cast<size_t>(s)].get();
        if (pData != nullptr && pData->AnyFermataAround(rect))
            return true;
    }
    return m_rest.ZoneContains(rect);
}

bool CLocMgrSet::IsDynamicOrPedal(CRect& rect) const
{
    // fp included: it is a mark like the others, and skipping it lets an
    // fp come back as text.
    for (const CLocMgr* pManager :
         std::initializer_list<const CLocMgr*>{&m_ped, &m_star, &m_pppp, &m_ppp, &m_pp, &m_p, &m_mp, &m_fp, &m_mf,
                                               &m_f, &m_ff, &m_fff, &m_ffff, &m_sf, &m_sfz}) {
        if (FindEntryAt(*pManager, rect))
            return true;
    }
    return false;
}

bool CLocMgrSet::IsDynamicOrPedalText(CRect& rect, const CString& text) const
{
    struct TMark {
        const CLocMgr* pManager;
        int nMaxLength;   // -1: any text
    };
    const TMark marks[] = {{&m_ped, 3}, {&m_star, -1}, {&m_pppp, 4}, {&m_ppp, 3}, {&m_pp, 2},
                           {&m_p, 1},   {&m_mp, 2},    {&m_fp, 2},   {&m_mf, 2},  {&m_f, 1},
                           {&m_ff, 2},  {&m_fff, 3},   {&m_ffff, 4}, {&m_sf, 2},  {&m_sfz, 3}};
    for (const TMark& mark : marks) {
        // A text longer than the mark can be is not that mark, even on the same place: five
        // letters over an mf entry pass on to the other managers, while two are accepted.
        if (FindEntryAt(*mark.pManager, rect) && (mark.nMaxLength < 0 || text.GetLength() <= mark.nMaxLength))
            return true;
    }
    return false;
}

void CLocMgrSet::AddGuitarGrid(int nStaff, const CRect& rect)
{
    for (int i = 0; i < m_guitar.GetCount(); ++i) {
        const CRect& e = m_guitar.GetAt(i).m_rc;
        // The stored box was widened by 3 on the right and bottom, but rect was not, so the same
        // grid found twice differs by 3 there. The limit of 5 must stay above that for the repeat
        // to be dropped.
        if (std::abs(e.left - rect.left) < 5 && std::abs(e.top - rect.top) < 5 && std::abs(e.right - rect.right) < 5 &&
            std::abs(e.bottom - rect.bottom) < 5)
            return;
    }
    m_guitar.AddEntry(nStaff, CRect(rect.left, rect.top, rect.right + 3, rect.bottom + 3), 0);
}

void CLocMgrSet::TransferManager(CLocMgr& manager, CPageScoreBuilder* pBuilder, int nCursor)
{
    manager.Transfer(pBuilder, nCursor);
}

// Beams go before TransferNotes, which passes over groups already marked as emitted and so handles
// only the rest. The managers for trash, guitar grids, text and ossia are not handed over here,
// and the guitar chords have a call of their own.
void CLocMgrSet::TransferToBuilder(CPageScoreBuilder* pBuilder, int nCursor)
{
    TransferManager(m_barline, pBuilder, nCursor);
    TransferManager(m_keySign, pBuilder, nCursor);
    TransferManager(m_timeSign, pBuilder, nCursor);
    TransferManager(m_clef, pBuilder, nCursor);
    TransferManager(m_beam, pBuilder, nCursor);
    TransferNotes(pBuilder, nCursor);
    TransferManager(m_rest, pBuilder, nCursor);
    m_arpeggios.Transfer(pBuilder, nCursor);
    TransferManager(m_ped, pBuilder, nCursor);
    TransferManager(m_star, pBuilder, nCursor);
    // Every dynamics mark the recognisers fill; sf and sfz too, whose boxes
    // are erased and skipped by the text reading, so nothing else keeps them.
    for (CLocMgr* pManager : std::initializer_list<CLocMgr*>{&m_pppp, &m_ppp, &m_pp, &m_p, &m_mp, &m_fp, &m_mf, &m_f,
                                                             &m_ff, &m_fff, &m_ffff, &m_sf, &m_sfz})
        TransferManager(*pManager, pBuilder, nCursor);
    m_arcs.TransferToBuilder(pBuilder, nCursor, this);
    for (CLocMgr* pManager : std::initializer_list<CLocMgr*>{&m_jumps, &m_multiMeasureRests, &m_graceNotes,
                                                             &m_measureRepeat, &m_longPedal})
        TransferManager(*pManager, pBuilder, nCursor);
    m_ottavas.Transfer(pBuilder, nCursor);
    TransferManager(m_trill, pBuilder, nCursor);
    m_tabFrets.Transfer(pBuilder, nCursor);
    TransferManager(m_fingering, pBuilder, nCursor);
}

void CLocMgrSet::TransferGuitarChords(CPageScoreBuilder* pBuilder, int nCursor)
{
    TransferManager(m_guitarChord, pBuilder, nCursor);
}

void CLocMgrSet::EmitNoteGroup(CLocStem& stem, CPageScoreBuilder* pBuilder, int nCursor, TStaveParams& params)
{
    // Without a beam manager's record the group's beams count at its tip.
    const int nEnd = stem.direction == 0 ? CLocStem::endUpper : CLocStem::endLower;
    stem.Emit(pBuilder, nCursor, params, 0, 0, 0, nEnd, nullptr);
}

void CLocMgrSet::TransferNotes(CPageScoreBuilder* pBuilder, int nCursor)
{
    // Ends at the first empty slot. A staff the builder cannot select is skipped with all its
    // groups, and the walk goes on with the next.
    for (int s = 0; s < LOC_MAX_STAVES && m_staves[s]; ++s) {
        if (!pBuilder->SelectStaffByIndex(nCursor, s))
            continue;
        CLocStaveData& data = *m_staves[s];
        auto emit = [&](CLocStem& stem) {
            if (stem.emitted)
                return;
            // A group that cannot be emitted is dropped; the index family
            // is a broken invariant and goes on to the pipeline.
            try {
                EmitNoteGroup(stem, pBuilder, nCursor, data.params);
            } catch (const CLocExc&) {
            }
        };
        for (int i = 0; i < data.stemCount; ++i)
            emit(data.stems[i]);
        for (CLocStem& stem : data.extraStems)
            emit(stem);
    }
}

void CLocMgrSet::SearchOssia(const TStaffNeighbours& neighbours, BYTE* const* ppBlocks, TShortRect box, int d,
                             int16_t& lastRight, TStaffTable& table, int nInsert)
{
    // On this early return lastRight and the table stay untouched. Past it, the fifth block serves
    // as the detector's row buffer of 16-bit values, and d and nInsert are cut to 16 bits, so they
    // must fit.
    if (!m_ossiaDetector || neighbours.current < 0 || neighbours.current >= STAFF_TABLE_MAX_STAVES)
        return;
    m_ossiaDetector(table.records[neighbours.current], reinterpret_cast<int16_t*>(ppBlocks[4]), box,
                    static_cast<int16_t>(d), lastRight, table, static_cast<int16_t>(nInsert));
}

} // namespace tv
