/*
 * Turns the staff records recognised on a scanned page into lines, systems and measures of a part
 * in the page score, and answers position queries on them. StartPart makes the part, BeginPage
 * clears the page state and sets the resolution, AddSystems builds the lines and their vertical
 * spacing, and FinishPage moves shared indents into the page margins and stores the page. m_pLines
 * holds staff boxes in pixels and m_lineSystems the first system of each line; both use the same
 * line index. The cursors pick a line and staff from them, and the locating methods go from there
 * to systems and measures.
 */
#include "Recognition/PageScoreBuilder.h"

#include "Recognition/RecogList.h"
#include "Recognition/StaffTable.h"
#include "Score/BarlineChunk.h"
#include "Score/GuchLibrary.h"
#include "Score/Measure.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tv {

namespace {

// A page without a resolution is taken at the recogniser's default.
constexpr int BUILDER_DEFAULT_DPI = 300;
// Most room a margin takes from the staff space beside it.
constexpr int BUILDER_MARGIN_LIMIT = 6858;
// Layout parameter 3 of a line's system before the left margin is taken off.
constexpr int BUILDER_NAME_POSITION = 2286;

// Unlike UnionShortRects, a staff of no width (one knot) still counts.
void GrowBuilderBox(TShortRect& rect, const TShortRect& other, bool bFirst)
{
    // The first box replaces rect outright, because merging would mix in whatever rect held before
    // a staff was added.
    if (bFirst) {
        rect = other;
        return;
    }
    rect.left = std::min(rect.left, other.left);
    rect.top = std::min(rect.top, other.top);
    rect.right = std::max(rect.right, other.right);
    rect.bottom = std::max(rect.bottom, other.bottom);
}

int BuilderBoxCentre(const TShortRect& box)
{
    return (box.top + box.bottom) / 2;
}

// The first and last usable knots of a record; a count outside 1 .. 9 is
// held to it.
const TStaffKnot& BuilderFirstKnot(const TStaffRecord& record)
{
    return record.knots[0];
}

const TStaffKnot& BuilderLastKnot(const TStaffRecord& record)
{
    return record.knots[std::clamp(record.knotCount(), 1, STAFF_RECORD_MAX_KNOTS) - 1];
}

int BuilderKnotLineCount(const TStaffKnot& knot)
{
    return std::clamp(knot.lineCount(), 0, STAFF_KNOT_MAX_LINES);
}

// Top and bottom line of the first knot; a knot without lines gives its
// first entry for both.
void BuilderFirstKnotLines(const TStaffRecord& record, int& nTop, int& nBottom)
{
    const TStaffKnot& knot = BuilderFirstKnot(record);
    const int n = BuilderKnotLineCount(knot);
    nTop = knot.lineY(0);
    nBottom = knot.lineY(std::max(n, 1) - 1);
}

} // namespace

// ---- TBuilderStaff, TBuilderLine, TBuilderLineList

int TBuilderStaff::VerticalPosition(int y) const
{
    // Positions grow upward while y grows downward, hence centre minus y. A five-line box 80
    // pixels high covers four line steps, so a point 20 pixels above the centre lands
    // BUILDER_SPACING_STEPS above BUILDER_MIDDLE_POSITION.
    const int m = BuilderBoxCentre(box) - y;
    if (nLineCount < 2) {
        // With fewer than two lines there is no distance between lines to scale by, so the
        // recorded spacing serves instead. Multiplying before the integer division keeps the
        // fraction of a space.
        if (nLineSpacing <= 0)
            return BUILDER_MIDDLE_POSITION;
        return m * BUILDER_SPACING_STEPS / nLineSpacing + BUILDER_MIDDLE_POSITION;
    }
    const int nHeight = box.bottom - box.top;
    if (nHeight <= 0)
        return BUILDER_MIDDLE_POSITION;
    const double dScale = static_cast<double>(nLineCount * BUILDER_SPACING_STEPS - BUILDER_SPACING_STEPS) / nHeight;
    return static_cast<int>(dScale * m) + BUILDER_MIDDLE_POSITION;
}

BOOL TBuilderStaff::IsLastOfLine() const
{
    // Compares addresses, so the answer holds only for the entry stored in the line; a copy of the
    // last staff gives false.
    return pLine != nullptr && !pLine->staves.empty() && &pLine->staves.back() == this;
}

TBuilderStaff& TBuilderLine::AddStaff(const TBuilderStaff& staff)
{
    return InsertStaff(static_cast<int>(staves.size()), staff);
}

TBuilderStaff& TBuilderLine::InsertStaff(int nPosition, const TBuilderStaff& staff)
{
    // The box must grow before the insertion, while staves.empty() still tells whether this is the
    // first staff.
    GrowBuilderBox(box, staff.box, staves.empty());
    // Out-of-range positions are pulled in: in a line of two staves, -3 becomes 0 and 10 becomes
    // 2. The reference returned below may go stale at the next insertion into the same line.
    nPosition = std::clamp(nPosition, 0, static_cast<int>(staves.size()));
    auto it = staves.insert(staves.begin() + nPosition, staff);
    it->pLine = this;
    return *it;
}

TBuilderLine& TBuilderLineList::AddLine()
{
    // Each line is allocated on its own, so its address stays put as the list grows; the pLine
    // pointer of every staff depends on that.
    m_lines.push_back(std::make_unique<TBuilderLine>());
    return *m_lines.back();
}

TBuilderLine* TBuilderLineList::GetLine(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetLineCount())
        return nullptr;
    return m_lines[static_cast<size_t>(nIndex)].get();
}

TBuilderStaff* TBuilderLineList::GetStaff(int n) const
{
    // Staff numbers run through the whole page, line after line. With lines of 3 and 4 staves,
    // number 5 skips the first line and becomes entry 2 of the second.
    if (n < 0)
        return nullptr;
    for (const auto& pLine : m_lines) {
        const int nCount = static_cast<int>(pLine->staves.size());
        if (n < nCount)
            return &pLine->staves[static_cast<size_t>(n)];
        n -= nCount;
    }
    return nullptr;
}

int TBuilderLineList::CountStaves() const
{
    int nCount = 0;
    for (const auto& pLine : m_lines)
        nCount += static_cast<int>(pLine->staves.size());
    return nCount;
}

int TBuilderLineList::FindNearestStaff(int y) const
{
    int nBest = -1;
    int nBestDistance = INT_MAX;
    int n = 0;
    for (const auto& pLine : m_lines) {
        for (const TBuilderStaff& staff : pLine->staves) {
            const int nDistance = std::abs(BuilderBoxCentre(staff.box) - y);
            // The strict comparison keeps the earlier staff on a tie. Ossia staves take part here,
            // unlike in the three searches below, and a page without staves gives -1.
            if (nDistance < nBestDistance) {
                nBestDistance = nDistance;
                nBest = n;
            }
            ++n;
        }
    }
    return nBest;
}

int TBuilderLineList::FindStaffBelow(int y) const
{
    // Only a staff lying wholly below y matches; one that spans y is passed over.
    return FindFirstStaff([y](const TBuilderStaff& staff) { return !staff.bOssia && staff.box.top > y; });
}

int TBuilderLineList::FindStaffAbove(int y) const
{
    int nFound = -1;
    int n = 0;
    for (const auto& pLine : m_lines) {
        for (const TBuilderStaff& staff : pLine->staves) {
            // The loop runs to the end so that the last match wins, which is the one furthest down
            // the list. Ossia staves are not chosen but still counted, because the result must be
            // a number that GetStaff understands.
            if (!staff.bOssia && staff.box.bottom < y)
                nFound = n;
            ++n;
        }
    }
    return nFound;
}

int TBuilderLineList::FindStaffNotAbove(int y) const
{
    // Matches the staff that contains y, or else the next one down. When y lies below them all the
    // last staff is taken, and with no staves that expression gives -1.
    const int n = FindFirstStaff([y](const TBuilderStaff& staff) { return !staff.bOssia && staff.box.bottom > y; });
    return n >= 0 ? n : CountStaves() - 1;
}

// ---- CPageScoreBuilder: page steps

CPageScoreBuilder::CPageScoreBuilder(CScore* pPageScore, const OcrWordDictionary* pDictionary)
    : m_pPageScore(pPageScore), m_counter(pPageScore->GetObjectIdCounter()), m_pDictionary(pDictionary)
{
    m_pageRecord.SetLetterDefaults();
    m_pRecorder = std::make_unique<COperationManager>(dynamic_cast<COperationDocument*>(pPageScore->GetDocument()),
                                                      nullptr, &m_counter);
    m_pRecorder->SetScoreOverride(pPageScore);
    // This operation stays open for the whole life of the builder, and the destructor closes it.
    m_pRecorder->BeginOperation(0);
}

CPageScoreBuilder::~CPageScoreBuilder()
{
    m_pRecorder->EndOperation();
}

int CPageScoreBuilder::NextId()
{
    return m_counter.Next();
}

int CPageScoreBuilder::ToUnits(int v) const
{
    // The result depends on the resolution set by BeginPage, so pixel values must not be converted
    // before that call.
    return PixelsToUnits(v, m_nDpi);
}

void CPageScoreBuilder::StartPart()
{
    auto pPart = std::make_unique<CPart>(NextId());
    pPart->AttachToScore(m_pPageScore);
    pPart->GetPageList().mode = PAGE_MODE_FROM_RECOGNITION;
    // The raw pointer has to be taken before the move below hands the part over to the score.
    m_pPart = pPart.get();
    m_pPageScore->AddPart(std::move(pPart));
    m_nState = statePartStarted;
    // BeginPage increments first, so the part's first page gets index 0. m_nPageCounter is not
    // reset here and runs on across parts.
    m_nPageIndex = -1;
}

void CPageScoreBuilder::BeginPage(const TRecogPageInfo* pInfo, int nPage, const tagScorePage& page, int nDpi)
{
    m_nState = statePageBegun;
    m_lineSystems.clear();
    ++m_nPageCounter;
    ++m_nPageIndex;
    m_pLines = std::make_unique<TBuilderLineList>();
    m_pLastStem = nullptr;
    for (TCursor& cursor : m_cursors)
        cursor = TCursor{};
    if (pInfo != nullptr && m_pPart != nullptr)
        m_pPart->SetPageImage(m_nPageIndex, CString(pInfo->szFileName), nPage - 1, CString(), CString());
    m_pageRecord = page;
    m_nDpi = nDpi > 0 ? nDpi : BUILDER_DEFAULT_DPI;
}

void CPageScoreBuilder::AddSystems(const TStaffTable& table)
{
    const int nCount = std::clamp(table.staffCount(), 0, STAFF_TABLE_MAX_STAVES);
    // AddSystem returns the first record it did not use, or the table count when it cannot go on.
    // It takes at least one record each time, so the loop ends.
    for (int a = 0; a < nCount;)
        a = AddSystem(table, a);
    // Has to wait until every line exists, because gaps are also measured from the last staff of
    // one line to the first of the next.
    SetVerticalSpacing();
    m_nState = stateSystemsAdded;
}

TBuilderStaff CPageScoreBuilder::MakeStaffEntry(const TStaffRecord& record, int nPageIndex) const
{
    TBuilderStaff staff;
    const int n = BuilderKnotLineCount(BuilderFirstKnot(record));
    int nTop = 0;
    int nBottom = 0;
    BuilderFirstKnotLines(record, nTop, nBottom);
    // For a single line at y 100 with spacing 20 the pad is 4 * 20 / 2 = 40, giving a box from 60
    // to 140, the height of four spaces. Staves of four or more lines keep their own extent, and
    // nLineCount below keeps the real count.
    if (n < 4) {
        // A staff of few lines gets the box of a five-line staff around them.
        const int nPad = (5 - n) * record.lineSpacing() / 2;
        nTop -= nPad;
        nBottom += nPad;
    }
    SetShortRect(staff.box, BuilderFirstKnot(record).x(), nTop, BuilderLastKnot(record).x(), nBottom);
    staff.nPageIndex = nPageIndex;
    staff.nLineCount = n;
    staff.nLineSpacing = record.lineSpacing();
    return staff;
}

int CPageScoreBuilder::AddSystem(const TStaffTable& table, int nFirst)
{
    const int nTableCount = std::clamp(table.staffCount(), 0, STAFF_TABLE_MAX_STAVES);
    // Returning the table count ends the loop in AddSystems.
    if (m_pPart == nullptr || m_pLines == nullptr || nFirst < 0 || nFirst >= nTableCount)
        return nTableCount;
    CSystemManager& systems = *m_pPart->GetSystemManager();

    int b = 1;
    // A record's flag says that it joins the one after it. If records 0 and 1 carry the flag and
    // record 2 does not, b becomes 3; the count check stops a flag on the last record from reading
    // past the table.
    while (nFirst + b < nTableCount && (table.records[nFirst + b - 1].leftEdgeFlags() & STAFF_JOINS_BELOW) != 0)
        ++b;
    // The width is taken from the last staff but one of the line, or from the only staff: with
    // nFirst 4 and b 3 it is record 5.
    const TStaffRecord& widthRecord = table.records[b == 1 ? nFirst : nFirst + b - 2];
    const int w = ToUnits(BuilderLastKnot(widthRecord).x() - BuilderFirstKnot(widthRecord).x());

    const BOOL bAlignTop = RecogSettingInt(PROPERTY_RECOGNITION_PART_LINKING) != 0;
    // The part gains staves until it can hold this line, and each new staff gets a measure in
    // every existing system. The end at which staves are added follows the same setting as in
    // MarkPageMeasures, so lines of different sizes are matched from the same side.
    while (systems.CountRegularStaves() < b) {
        CStaff* pStaff = systems.CreateStaff(NextId(), CStaff::kindNormal, bAlignTop ? systems.GetStaffCount() : 0);
        for (int k = 0; k < systems.GetSystemCount(); ++k)
            CMeasure::CreateAt(NextId(), systems.GetSystem(k), pStaff);
    }

    CSystem* pSystem = nullptr;
    if (nFirst != 0 || systems.GetSystemCount() != 1)
        pSystem = systems.CreateSystemWithMeasures(systems.GetSystemCount(), w, CBarlineChunk::kindSingle);
    else
        pSystem = systems.GetSystem(0);
    // Must stay paired with the AddLine call below, since SetVerticalSpacing and the cursors use
    // one index for both lists.
    m_lineSystems.push_back(pSystem);
    // Has to come before SetLineMeasures, which moves to the next staff record only after a shown
    // measure.
    MarkPageMeasures(pSystem, b);
    pSystem->SetWidthRecorded(nullptr, w);

    TBuilderLine& line = m_pLines->AddLine();
    int nLeft = INT_MAX;
    for (int k = nFirst; k < nFirst + b; ++k) {
        const TBuilderStaff& staff = line.AddStaff(MakeStaffEntry(table.records[k], k));
        nLeft = std::min<int>(nLeft, staff.box.left);
    }
    CountLine(b);

    const int nLeftIndent = ToUnits(nLeft);
    pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramLeftIndent, nLeftIndent);
    // Both indents are still measured from the page edges here; FinishPage takes the margins off.
    // With a page width of 50000, a left indent of 4000 and a width of 40000, 5999 remain.
    pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramRightIndent, m_pageRecord.width - nLeftIndent - w - 1);
    SetLineMeasures(pSystem, table, nFirst, b);
    return nFirst + b;
}

void CPageScoreBuilder::CountLine(int nStaves)
{
    TRecogStatistics& s = m_statistics;
    ++s.nLines;
    // A new extreme restarts its count and notes the page, while an equal line only adds to the
    // count. After a least of 4, two lines of 2 staves leave nLeastStaves at 2 and nLeastCount at
    // 2. The page is nPages + 1 because FinishPage counts a page only when it is done.
    if (nStaves < s.nLeastStaves) {
        s.nLeastStaves = nStaves;
        s.nLeastCount = 1;
        s.nLeastPage = s.nPages + 1;
    } else if (nStaves == s.nLeastStaves) {
        ++s.nLeastCount;
    }
    if (nStaves > s.nMostStaves) {
        s.nMostStaves = nStaves;
        s.nMostCount = 1;
        s.nMostPage = s.nPages + 1;
    } else if (nStaves == s.nMostStaves) {
        ++s.nMostCount;
    }
}

void CPageScoreBuilder::SetLineMeasures(CSystem* pSystem, const TStaffTable& table, int nFirst, int nCount)
{
    CSystem* pPrevious = pSystem->GetPrevious();
    // r is the staff record in use and advances only past shown measures, so a hidden measure
    // above the page's staves shares the record of the first shown one.
    int r = nFirst;
    for (int s = 0; s < pSystem->GetMeasureCount(); ++s) {
        CMeasure* pMeasure = pSystem->GetMeasure(s);
        if (pMeasure == nullptr || pMeasure->GetStaff() == nullptr ||
            pMeasure->GetStaff()->GetKind() != CStaff::kindNormal)
            continue;
        // Measures below the page's staves take the line's last record.
        const TStaffRecord& record = table.records[std::min(r, nFirst + nCount - 1)];
        CStaff* pStaff = pMeasure->GetStaff();

        int nFlags = pStaff->GetFlags();
        constexpr int nJoins = STAFF_JOINS_BELOW | STAFF_JOINS_ABOVE;
        // Joins at the right end decide where barlines break. A staff with no join both starts and
        // ends its barline, a join below means it is not the last, and a join above means it is
        // not the first.
        const int nConnection = record.rightEndFlags() & nJoins;
        if (nConnection == 0)
            nFlags |= CStaff::flagBarlineFirst | CStaff::flagBarlineLast;
        if ((nConnection & STAFF_JOINS_BELOW) != 0)
            nFlags &= ~CStaff::flagBarlineLast;
        if ((nConnection & STAFF_JOINS_ABOVE) != 0)
            nFlags &= ~CStaff::flagBarlineFirst;
        // A join in either direction makes the staff a member of the group. Only below marks the
        // start, only above the end, and both together a middle staff with neither mark. Bits are
        // only added, so those already in the staff's flags stay.
        const auto groupFlags = [&nFlags](int nValue, int nGroup, int nStart, int nEnd) {
            if ((nValue & nJoins) != 0)
                nFlags |= nGroup;
            if ((nValue & nJoins) == STAFF_JOINS_BELOW)
                nFlags |= nStart;
            if ((nValue & nJoins) == STAFF_JOINS_ABOVE)
                nFlags |= nEnd;
        };
        groupFlags(record.bracketFlags(), CStaff::flagBracketGroup, CStaff::flagBracketFirst, CStaff::flagBracketLast);
        groupFlags(record.braceFlags(), CStaff::flagBraceGroup, CStaff::flagBraceFirst, CStaff::flagBraceLast);
        pStaff->SetBracketing(nullptr, nFlags);

        int nTop = 0;
        int nBottom = 0;
        BuilderFirstKnotLines(record, nTop, nBottom);
        // The region is kept in image pixels and spans the real staff lines, not the padded box
        // from MakeStaffEntry.
        pMeasure->SetImageRegionRecorded(
            nullptr, tagImageRegion(m_nPageIndex,
                                    RECT{BuilderFirstKnot(record).x(), nTop, BuilderLastKnot(record).x(), nBottom}));
        const int h = nBottom - nTop;
        int n = BuilderKnotLineCount(BuilderFirstKnot(record));
        int nSpacing = 0;
        // Five lines over 80 pixels have four spaces, so 20 pixels are converted. A single line
        // has no such distance and uses the recorded spacing.
        if (n >= 2) {
            nSpacing = ToUnits(h / (n - 1));
        } else if (n == 1) {
            nSpacing = ToUnits(record.lineSpacing());
        } else {
            nSpacing = ToUnits(h);
            // Without recognised lines the line count is carried over from the same slot of the
            // previous system, or is 5 if there is none.
            const CMeasure* pBefore = pPrevious != nullptr ? pPrevious->GetMeasure(s) : nullptr;
            n = pBefore != nullptr ? pBefore->GetStaffLineCount() : 5;
        }
        pMeasure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength2, nSpacing);
        pMeasure->SetStaffLines(n);
        if (pMeasure->IsShown())
            ++r;
    }
}

void CPageScoreBuilder::MarkPageMeasures(CSystem* pSystem, int nCount)
{
    const BOOL bFromTop = RecogSettingInt(PROPERTY_RECOGNITION_PART_LINKING) != 0;
    const int nSlots = pSystem->GetMeasureCount();
    int nMarked = 0;
    for (int k = 0; k < nSlots; ++k) {
        // With five slots and a count of 3, the setting shows slots 0 to 2; without it slots 4, 3
        // and 2 are shown.
        CMeasure* pMeasure = pSystem->GetMeasure(bFromTop ? k : nSlots - 1 - k);
        if (pMeasure == nullptr)
            continue;
        // Ossia measures are hidden without using up one of the page's staves.
        if (pMeasure->GetStaff() != nullptr && pMeasure->GetStaff()->IsOssia()) {
            pMeasure->SetShown(nullptr, FALSE);
            continue;
        }
        pMeasure->SetShown(nullptr, nMarked < nCount);
        ++nMarked;
    }
}

void CPageScoreBuilder::SetVerticalSpacing()
{
    if (m_pLines == nullptr)
        return;
    CMeasure* pPreviousMeasure = nullptr;
    const CSystem* pPreviousSystem = nullptr;
    int nPreviousBottom = 0;
    bool bFirst = true;
    int nLastBottom = 0;
    CMeasure* pLastMeasure = nullptr;
    for (int l = 0; l < m_pLines->GetLineCount(); ++l) {
        const TBuilderLine* pLine = m_pLines->GetLine(l);
        CSystem* pSystem = l < static_cast<int>(m_lineSystems.size()) ? m_lineSystems[static_cast<size_t>(l)] : nullptr;
        for (int k = 0; k < static_cast<int>(pLine->staves.size()); ++k) {
            const TBuilderStaff& staff = pLine->staves[static_cast<size_t>(k)];
            CMeasure* pMeasure = pSystem != nullptr ? GetPageMeasure(pSystem, k) : nullptr;
            // The first staff is measured from the top of the page, later ones from the bottom of
            // the staff before, even across lines.
            int nGap = ToUnits(staff.box.top - (bFirst ? 0 : nPreviousBottom));
            if (pMeasure != nullptr) {
                // Overlapping staves cannot be expressed by measure lengths, so the negative gap
                // goes to the system and the measures get 0.
                if (nGap < 0) {
                    pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramSpaceAbove, nGap);
                    nGap = 0;
                } else if (pSystem != pPreviousSystem) {
                    pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramSpaceAbove, 0);
                }
            } else {
                nGap = std::max(nGap, 0);
            }
            // A gap between two staves is split evenly: 1000 units become 500 below the upper and
            // 500 above the lower staff. The space over the first staff has no upper neighbour and
            // stays whole.
            if (!bFirst) {
                nGap /= 2;
                if (pPreviousMeasure != nullptr)
                    pPreviousMeasure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength1, nGap);
            }
            if (pMeasure != nullptr)
                pMeasure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength0, nGap);
            pPreviousMeasure = pMeasure;
            pPreviousSystem = pSystem;
            nPreviousBottom = staff.box.bottom;
            bFirst = false;
            pLastMeasure = pMeasure;
            nLastBottom = staff.box.bottom;
        }
    }
    // The last staff takes all the room down to the page bottom, from which FinishPage then cuts
    // the bottom margin.
    if (pLastMeasure != nullptr)
        pLastMeasure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength1,
                                       m_pageRecord.height - ToUnits(nLastBottom));
}

void CPageScoreBuilder::FinishPage()
{
    m_nState = statePartStarted;
    // From here until the next BeginPage cursor moves fail, while m_lineSystems is kept and the
    // system queries still work.
    m_pLines.reset();
    if (!m_lineSystems.empty()) {
        int nLeft = INT_MAX;
        int nRight = INT_MAX;
        // The smallest indent on each side becomes the margin, and must be known before any system
        // is changed. Left indents of 4000 and 4600 give a margin of 4000 and leave 0 and 600.
        for (const CSystem* pSystem : m_lineSystems) {
            nLeft = std::min(nLeft, pSystem->GetLayoutParam(CSystem::paramLeftIndent));
            nRight = std::min(nRight, pSystem->GetLayoutParam(CSystem::paramRightIndent));
        }
        m_pageRecord.leftMargin = nLeft;
        m_pageRecord.rightMargin = nRight;
        for (CSystem* pSystem : m_lineSystems) {
            pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramLeftIndent,
                                            pSystem->GetLayoutParam(CSystem::paramLeftIndent) - nLeft);
            pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramNamePosition, BUILDER_NAME_POSITION - nLeft);
            pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramRightIndent,
                                            pSystem->GetLayoutParam(CSystem::paramRightIndent) - nRight);
        }
        if (CMeasure* pTop = m_lineSystems.front()->GetFirstShownMeasure()) {
            // This length holds the distance from the page top, set by SetVerticalSpacing. Of 8000
            // units 6858 become the margin and 1142 stay with the measure, so the staff does not
            // move.
            const int nAbove = pTop->GetParam(CMeasure::paramLayoutLength0);
            const int nTopMargin = std::min(nAbove, BUILDER_MARGIN_LIMIT);
            m_pageRecord.topMargin = nTopMargin;
            pTop->SetParamRecorded(nullptr, CMeasure::paramLayoutLength0, nAbove - nTopMargin);
        }
        if (CMeasure* pBottom = m_lineSystems.back()->GetLastShownMeasure()) {
            const int nBelow = pBottom->GetParam(CMeasure::paramLayoutLength1);
            // Four line spacings are held back for the measure before the margin takes its share.
            // With spacing 500, a room of 10000 gives a margin of 6858 and leaves 3142; a room of
            // 5000 gives 3000 and leaves 2000; a room of 1500 gives no margin.
            const int nStaffRoom = 4 * pBottom->GetParam(CMeasure::paramLayoutLength2);
            const int nBottomMargin = std::max(std::min(nBelow, nStaffRoom + BUILDER_MARGIN_LIMIT) - nStaffRoom, 0);
            m_pageRecord.bottomMargin = nBottomMargin;
            pBottom->SetParamRecorded(nullptr, CMeasure::paramLayoutLength1, nBelow - nBottomMargin);
        }
    }
    // Comes after the margins are filled in, as the record is handed over here. A page without
    // staves is added too.
    if (m_pPart != nullptr)
        m_pPart->GetPageList().AddRecognizedPage(m_pageRecord);
    ++m_statistics.nPages;
}

void CPageScoreBuilder::Reset()
{
    // Only the pointer is dropped; the part stays in the score.
    m_pPart = nullptr;
    m_nState = stateIdle;
}

// ---- Cursors

int CPageScoreBuilder::GetLineCount() const
{
    return m_pLines != nullptr ? m_pLines->GetLineCount() : 0;
}

int CPageScoreBuilder::MoveSystemCursor(int i, int n)
{
    TCursor& cursor = m_cursors[i];
    const int nLine = n == CURSOR_NEXT ? cursor.nLine + 1 : n;
    cursor.nStaff = -1;
    if (nLine < 0 || nLine >= GetLineCount()) {
        cursor.nLine = -1;
        return 0;
    }
    cursor.nLine = nLine;
    return 1;
}

int CPageScoreBuilder::MoveStaffCursor(int i, int n)
{
    TCursor& cursor = m_cursors[i];
    int nStaff = n;
    if (n == CURSOR_NEXT)
        nStaff = cursor.nStaff + 1;
    else if (n == -1)
        nStaff = cursor.nStaff - 1;
    const TBuilderLine* pLine = m_pLines != nullptr ? m_pLines->GetLine(cursor.nLine) : nullptr;
    if (pLine == nullptr || nStaff < 0 || nStaff >= static_cast<int>(pLine->staves.size())) {
        cursor.nStaff = -1;
        return 0;
    }
    cursor.nStaff = nStaff;
    return 1;
}

bool CPageScoreBuilder::SelectStaffByIndex(int i, int n)
{
    // n counts staves over the whole page, and a search that found nothing passes -1. On failure
    // the cursor keeps its old place, unlike with the two move methods.
    if (m_pLines == nullptr || n < 0)
        return false;
    for (int l = 0; l < m_pLines->GetLineCount(); ++l) {
        const int nCount = static_cast<int>(m_pLines->GetLine(l)->staves.size());
        if (n < nCount) {
            m_cursors[i] = TCursor{l, n};
            return true;
        }
        n -= nCount;
    }
    return false;
}

int CPageScoreBuilder::GetSystemOfStaff(int n) const
{
    if (m_pLines == nullptr || n < 0)
        return -1;
    int nTotal = 0;
    for (int l = 0; l < m_pLines->GetLineCount(); ++l) {
        nTotal += static_cast<int>(m_pLines->GetLine(l)->staves.size());
        // With lines of 3 and 4 staves, staff 3 is the first to need the second line, so the
        // result is 1.
        if (nTotal > n)
            return l;
    }
    return -1;
}

bool CPageScoreBuilder::SelectStaffNearestY(int i, int y)
{
    return m_pLines != nullptr && SelectStaffByIndex(i, m_pLines->FindNearestStaff(y));
}

bool CPageScoreBuilder::SelectStaffBelowY(int i, int y)
{
    return m_pLines != nullptr && SelectStaffByIndex(i, m_pLines->FindStaffBelow(y));
}

bool CPageScoreBuilder::SelectStaffAboveY(int i, int y)
{
    return m_pLines != nullptr && SelectStaffByIndex(i, m_pLines->FindStaffAbove(y));
}

bool CPageScoreBuilder::SelectStaffNotAboveY(int i, int y)
{
    return m_pLines != nullptr && SelectStaffByIndex(i, m_pLines->FindStaffNotAbove(y));
}

void CPageScoreBuilder::PushCursors()
{
    // All cursors are saved together, and nested saves come back in reverse order; a pop without a
    // save changes nothing.
    std::array<TCursor, CURSOR_COUNT> saved;
    std::copy(std::begin(m_cursors), std::end(m_cursors), saved.begin());
    m_cursorStack.push_back(saved);
}

void CPageScoreBuilder::PopCursors()
{
    if (m_cursorStack.empty())
        return;
    std::copy(m_cursorStack.back().begin(), m_cursorStack.back().end(), std::begin(m_cursors));
    m_cursorStack.pop_back();
}

TBuilderLine* CPageScoreBuilder::GetCursorLine(int i) const
{
    return m_pLines->GetLine(m_cursors[i].nLine);
}

TBuilderStaff* CPageScoreBuilder::GetCursorStaff(int i) const
{
    // The cursor must stand on a staff, since neither the line nor the staff number is checked
    // here. Call this only after a move or selection has succeeded.
    return &GetCursorLine(i)->staves[static_cast<size_t>(m_cursors[i].nStaff)];
}

int CPageScoreBuilder::GetCursorLineStaffCount(int i) const
{
    return static_cast<int>(GetCursorLine(i)->staves.size());
}

int CPageScoreBuilder::GetCursorStaffPageIndex(int i) const
{
    return GetCursorStaff(i)->nPageIndex;
}

// ---- Locating

CMeasure* CPageScoreBuilder::GetPageMeasure(const CSystem* pSystem, int nStaff)
{
    int nCount = 0;
    for (int s = 0; s < pSystem->GetMeasureCount(); ++s) {
        CMeasure* pMeasure = pSystem->GetMeasure(s);
        if (pMeasure == nullptr || !pMeasure->IsShown())
            continue;
        // Counts shown measures only, which turns a staff's place in the page line into a slot of
        // the system. If slot 0 is hidden and slots 1 and 2 are shown, staff 1 is slot 2.
        if (nCount == nStaff)
            return pMeasure;
        ++nCount;
    }
    return nullptr;
}

CSystem* CPageScoreBuilder::LocateSystem(int i, int x, int& nOffset) const
{
    const size_t nLine = static_cast<size_t>(m_cursors[i].nLine);
    CSystem* pSystem = m_lineSystems[nLine];
    const CSystem* pNextLine = nLine + 1 < m_lineSystems.size() ? m_lineSystems[nLine + 1] : nullptr;
    int nSum = 0;
    // A line may run over several systems, of which m_lineSystems lists just the first. With
    // widths 3000 and 2000, x 3500 gives the second system and offset 500. The walk stops before
    // the next line, so x 6000 stays in the second with offset 3000, and a negative x stays in the
    // first.
    while (x >= nSum + pSystem->GetWidth()) {
        CSystem* pNext = pSystem->GetNext();
        if (pNext == nullptr || pNext == pNextLine)
            break;
        nSum += pSystem->GetWidth();
        pSystem = pNext;
    }
    nOffset = x - nSum;
    return pSystem;
}

CMeasure* CPageScoreBuilder::LocateMeasure(int i, int x, int& nOffset) const
{
    // x counts from the page edge in units, whereas the line's box is in pixels, so its left side
    // is converted before it is taken off.
    const CSystem* pSystem = LocateSystem(i, x - ToUnits(GetCursorLine(i)->box.left), nOffset);
    return GetPageMeasure(pSystem, m_cursors[i].nStaff);
}

BOOL CPageScoreBuilder::IsFirstSystemOfLine(const CMeasure* pMeasure) const
{
    return std::find(m_lineSystems.begin(), m_lineSystems.end(), pMeasure->GetSystem()) != m_lineSystems.end();
}

BOOL CPageScoreBuilder::IsLastSystemOfLine(const CSystem* pSystem) const
{
    const CSystem* pNext = pSystem->GetNext();
    // A line ends where the next system opens another line of this page or where there is no next
    // system.
    return pNext == nullptr || std::find(m_lineSystems.begin(), m_lineSystems.end(), pNext) != m_lineSystems.end();
}

bool CPageScoreBuilder::IsPageSystem(const CMeasure* pMeasure) const
{
    const CSystem* pTarget = pMeasure->GetSystem();
    for (const CSystem* pFirst : m_lineSystems) {
        // Follows the chain from each line's first system, because later systems of a line are not
        // in m_lineSystems.
        for (const CSystem* pSystem = pFirst; pSystem != nullptr;
             pSystem = IsLastSystemOfLine(pSystem) ? nullptr : pSystem->GetNext()) {
            if (pSystem == pTarget)
                return true;
        }
    }
    return false;
}

std::vector<CVerticalEventChunk*> CPageScoreBuilder::CollectVerticalEvents(int i) const
{
    std::vector<CVerticalEventChunk*> events;
    const CSystem* pSystem = m_lineSystems[static_cast<size_t>(m_cursors[i].nLine)];
    // Gathers the events of one staff across every system of the cursor's line, in system order
    // and then chunk order. The pointers refer to chunks held by the measures, and a system
    // without a shown measure for the staff adds nothing.
    while (pSystem != nullptr) {
        if (const CMeasure* pMeasure = GetPageMeasure(pSystem, m_cursors[i].nStaff)) {
            for (const auto& pChunk : pMeasure->GetChunks()) {
                if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk))
                    events.push_back(pEvent);
            }
        }
        pSystem = IsLastSystemOfLine(pSystem) ? nullptr : pSystem->GetNext();
    }
    return events;
}

CGuchLibrary& CPageScoreBuilder::GetChordLibrary()
{
    // Loaded on the thread that builds the page: every builder has its own.
    if (!m_pChordLibrary) {
        m_pChordLibrary = std::make_unique<CGuchLibrary>();
        m_pChordLibrary->Load();
    }
    return *m_pChordLibrary;
}

int CPageScoreBuilder::PositionInMeasure(const CMeasure* pMeasure, int x)
{
    const int nStart = pMeasure->GetStartOffset();
    const double dRoom = static_cast<double>(pMeasure->GetSystem()->GetWidth() - nStart);
    if (dRoom == 0.0)
        return 0;
    // Scales the room after the start offset to 32768 steps. With width 5000, start 1000 and x
    // 3000 the result is 2000 * 32768 / 4000 = 16384. Nothing is clamped, so an x before the start
    // gives a negative position.
    return static_cast<int>((x - nStart) * 32768.0 / dRoom);
}

} // namespace tv
