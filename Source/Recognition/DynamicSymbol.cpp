/*
 * Decides whether a box holds a given dynamics mark and measures the page image for the shape
 * tests. Each kind's constructor sets its id, reference features and limit, and Recognize then
 * asks for size, feature distance and shape in that order, stopping at the first failure. The
 * shape tests read ink counts and runs from the run-length image of the set. All profiles go
 * through one buffer handed in by AttachPage, so that call must come before recognition, and a
 * profile's counts last only until the next one is taken.
 */
#include "Recognition/DynamicSymbol.h"

#include "Mac/MacMFC/ShortRect.h"
#include "Recognition/DynamicsClassifier.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Resources/ResourceIds.h"

#include <algorithm>
#include <cmath>

namespace tv {

int CSymbol::Recognize(const CRect&, int, CDynamicsClassifier*)
{
    // -1 means no match; a match gives a distance of 0 or more.
    return -1;
}

void CSymbol::AttachPage(const TStaffTable* pStaffTable, int16_t* pBuffer, int nBufferValues)
{
    m_pStaffTable = pStaffTable;
    m_pBuffer = pBuffer;
    // Without a buffer the length is forced to 0, which makes Profile refuse every request instead
    // of writing through null.
    m_nBufferValues = pBuffer != nullptr ? nBufferValues : 0;
}

int CSymbol::Spacing(int nStaff) const
{
    // The staff count is capped at the table's capacity, so a larger count cannot lead past the
    // records. An unknown staff gives 0.
    if (m_pStaffTable == nullptr || nStaff < 0 || nStaff >= std::min(m_pStaffTable->staffCount(), STAFF_TABLE_MAX_STAVES))
        return 0;
    return m_pStaffTable->records[nStaff].lineSpacing();
}

bool CSymbol::StaffLinesAt(int nStaff, int x, int& nTop, int& nBottom, int& nSpacing) const
{
    if (m_pStaffTable == nullptr || nStaff < 0 ||
        nStaff >= std::min(m_pStaffTable->staffCount(), STAFF_TABLE_MAX_STAVES))
        return false;
    const TStaffRecord& record = m_pStaffTable->records[nStaff];
    TStaffKnot lines{};
    // The knot carries x in and is filled with the staff's line positions at that column.
    lines.x() = x;
    GetStaffLinesAt(&lines, &record);
    // At least one line is assumed, so the index n - 1 below cannot become negative; the upper
    // bound keeps it inside the knot.
    const int n = std::clamp(lines.lineCount(), 1, STAFF_KNOT_MAX_LINES);
    nTop = lines.lineY(0);
    nBottom = lines.lineY(n - 1);
    nSpacing = record.lineSpacing();
    return true;
}

void CSymbol::SetKind(int nKind, const std::array<int, 6>& reference, int nLimit)
{
    m_nKind = nKind;
    m_reference = reference;
    m_nLimit = nLimit;
}

// Plain Euclidean distance over the six features. Differences of 30 and 40 in two of them and none
// in the rest give 50.
double CSymbol::FeatureDistance(const int* pFeatures, const std::array<int, 6>& reference)
{
    double sum = 0;
    for (int k = 0; k < 6; ++k) {
        const double d = double(pFeatures[k]) - reference[k];
        sum += d * d;
    }
    return std::sqrt(sum);
}

// The classifier must already hold the features and ink count of this very box, because neither is
// computed here. Without a kind or a classifier the answer is the base's no match.
int CDynamicSymbol::Recognize(const CRect& box, int nStaff, CDynamicsClassifier* pClassifier)
{
    if (m_nKind == 0 || pClassifier == nullptr)
        return CSymbol::Recognize(box, nStaff, pClassifier);
    const int* pFeatures = pClassifier->GetFeatures();
    if (!FitsSize(box, Spacing(nStaff), pFeatures))
        return -1;
    const double d = Distance(pFeatures);
    // The limit is compared before the fraction is dropped: with a limit of 60, a distance of 60.4
    // is refused although it would be returned as 60.
    if (d > m_nLimit)
        return -1;
    if (!HasShape(box, nStaff, pClassifier->GetInkCount()))
        return -1;
    return static_cast<int>(d);
}

int CDynamicSymbol::TypeCodeOfKind(int nKind)
{
    switch (nKind) {
    case TOOL_PPP: return 3;
    case TOOL_PIANISSIMO: return 4;
    case TOOL_PIANO: return 5;
    case TOOL_MEZZOPIANO: return 6;
    case TOOL_MEZZOFORTE: return 7;
    case TOOL_FORTE: return 8;
    case TOOL_FORTISSIMO: return 9;
    case TOOL_FFF: return 10;
    case TOOL_SFORZATO: return 11;
    case TOOL_SFORZANDO: return 12;
    case TOOL_PPPP: return 13;
    case TOOL_FFFF: return 14;
    case TOOL_FORTEPIANO: return 15;
    // A kind outside the list is written with the same code as piano.
    default: return 5;
    }
}

void CDynamicSymbol::Emit(int i, CPageScoreBuilder* pBuilder, int nCursor)
{
    pBuilder->AddDynamic(nCursor, GetAt(i).m_rc, TypeCodeOfKind(m_nKind));
}

CRunLengthImage* CSymbol::RunImage() const
{
    return GetSet() != nullptr ? GetSet()->GetRunImage() : nullptr;
}

// Counts the ink of each column or row of the rectangle into the shared buffer, where index 0 is
// the rectangle's first column or row. On false the profile is empty and the buffer still holds
// older counts, so callers must check the result before reading it.
bool CSymbol::Profile(bool bColumns, int left, int top, int right, int bottom, TSymbolProfile& profile)
{
    profile = {};
    const CRunLengthImage* pRuns = RunImage();
    const int n = bColumns ? right - left : bottom - top;
    // An empty range, or one with more values than the buffer can take, is refused before anything
    // is written.
    if (pRuns == nullptr || n <= 0 || n > m_nBufferValues)
        return false;
    profile.nCount = n;
    // A rectangle off the page gives nothing and leaves the buffer as it
    // was: it must read as empty, not as the last profile.
    std::fill(m_pBuffer, m_pBuffer + n, int16_t(0));
    TShortRect rect{};
    SetShortRect(rect, left, top, right, bottom);
    int nMean = 0;
    if (bColumns)
        pRuns->GetColumnProfile(rect, profile.nMin, profile.nMax, nMean, m_pBuffer, pRuns->m_pColumnData);
    else
        pRuns->GetRowProfile(rect, profile.nMin, profile.nMax, nMean, m_pBuffer, pRuns->m_pRowData);
    return true;
}

bool CSymbol::ColumnProfile(int left, int top, int right, int bottom, TSymbolProfile& profile)
{
    return Profile(true, left, top, right, bottom, profile);
}

bool CSymbol::RowProfile(int left, int top, int right, int bottom, TSymbolProfile& profile)
{
    return Profile(false, left, top, right, bottom, profile);
}

// Returns true for white and sets start and end to the run through x, with end one past its last
// pixel. Off the page the run is white and empty, so start - 1 from a box edge at the page's width
// still reaches the last column.
bool CSymbol::RowRun(int x, int y, int& start, int& end) const
{
    const CRunLengthImage* pRuns = RunImage();
    if (pRuns == nullptr || x < 0 || y < 0 || x >= pRuns->GetWidth() || y >= pRuns->GetHeight()) {
        start = end = x;
        return true;
    }
    start = x;
    return pRuns->GetRowRunAt(start, end, y) == RUN_WHITE;
}

bool CSymbol::ColumnRun(int x, int y, int& start, int& end) const
{
    const CRunLengthImage* pRuns = RunImage();
    if (pRuns == nullptr || x < 0 || y < 0 || x >= pRuns->GetWidth() || y >= pRuns->GetHeight()) {
        start = end = y;
        return true;
    }
    start = y;
    // Here start and end are rows: start goes in as y and comes back as the top of the run.
    return pRuns->GetColumnRunAt(x, start, end) == RUN_WHITE;
}

// The kinds: kind id, reference vector, limit, size tests and shape tests.

CDynamicPP::CDynamicPP(CLocMgrSet* pSet) : CDynamicSymbol(pSet)
{
    SetKind(TOOL_PIANISSIMO, {290, 163, 21, 8, 0, 1}, 60);
}

bool CDynamicPP::FitsSize(const CRect& box, int s, const int*) const
{
    // With s = 20 a pp is at least 48 wide and a p less than 56, so a box of 50 can pass both size
    // tests; distance and shape then have to separate them.
    return box.Width() >= 2.4 * s && box.Height() >= 1.4 * s;
}

bool CDynamicPP::HasShape(const CRect& box, int nStaff, int)
{
    return PassesPPTest(box, nStaff);
}

CDynamicP::CDynamicP(CLocMgrSet* pSet) : CDynamicSymbol(pSet)
{
    SetKind(TOOL_PIANO, {265, 136, 66, 21, 0, 7}, 60);
}

bool CDynamicP::FitsSize(const CRect& box, int s, const int* pFeatures) const
{
    // The last feature must not be 0, whatever the distance would be.
    return box.Width() >= s && box.Height() >= 1.4 * s && box.Width() < 2.8 * s && pFeatures[5] != 0;
}

bool CDynamicP::HasShape(const CRect& box, int nStaff, int)
{
    // The letter test narrows its box, and this one is the caller's.
    CRect copy = box;
    return IsLetterP(copy, nStaff);
}

CDynamicMP::CDynamicMP(CLocMgrSet* pSet) : CDynamicSymbol(pSet)
{
    SetKind(TOOL_MEZZOPIANO, {287, 178, 59, 12, 0, 1}, 50);
}

bool CDynamicMP::FitsSize(const CRect& box, int s, const int*) const
{
    return box.Width() >= 2.6 * s && box.Height() >= 1.5 * s && box.Width() <= 3.8 * s;
}

bool CDynamicMP::HasShape(const CRect& box, int nStaff, int)
{
    // The m is sought in the left half and the p in the right, each with its own profile, so
    // neither may rely on counts left by the other.
    return HasThreeStems(box, nStaff) && IsLetterPOnRightHalf(box, nStaff);
}

CDynamicFP::CDynamicFP(CLocMgrSet* pSet) : CDynamicSymbol(pSet)
{
    SetKind(TOOL_FORTEPIANO, {257, 85, 64, 27, 1, 7}, 55);
}

bool CDynamicFP::FitsSize(const CRect& box, int s, const int*) const
{
    return box.Width() >= 2 * s && box.Height() >= 2 * s;
}

bool CDynamicFP::HasShape(const CRect& box, int nStaff, int)
{
    return PassesFPTest(box, nStaff);
}

CDynamicMF::CDynamicMF(CLocMgrSet* pSet) : CDynamicSymbol(pSet)
{
    SetKind(TOOL_MEZZOFORTE, {253, 137, 88, 28, 1, 6}, 62);
}

bool CDynamicMF::FitsSize(const CRect& box, int s, const int*) const
{
    return box.Width() >= 2 * s && box.Height() >= 2 * s;
}

bool CDynamicMF::HasShape(const CRect& box, int nStaff, int)
{
    return HasThreeStems(box, nStaff) && HasTrailingF(box, nStaff);
}

CDynamicF::CDynamicF(CLocMgrSet* pSet) : CDynamicSymbol(pSet)
{
    SetKind(TOOL_FORTE, {297, 259, 23, 24, 0, 12}, 50);
}

bool CDynamicF::FitsSize(const CRect& box, int s, const int*) const
{
    const int w = box.Width();
    const int h = box.Height();
    // The width is bound to the height as well as to s: at s = 10 a mark 24 high must be narrower
    // than 36.
    return w >= s && h >= 2 * s && h <= 4 * s && w < 1.5 * h;
}

bool CDynamicF::HasShape(const CRect& box, int nStaff, int nInk)
{
    return PassesFTest(box, nStaff, nInk);
}

CDynamicFF::CDynamicFF(CLocMgrSet* pSet) : CDynamicSymbol(pSet)
{
    SetKind(TOOL_FORTISSIMO, {250, 164, 11, 10, 0, 0}, 25);
}

bool CDynamicFF::FitsSize(const CRect& box, int s, const int*) const
{
    return box.Width() >= 2 * s && box.Height() >= 2.1 * s && box.Width() <= 1.5 * box.Height();
}

bool CDynamicFF::HasShape(const CRect& box, int nStaff, int nInk)
{
    return PassesFFTest(box, nStaff, nInk);
}

double CDynamicFF::Distance(const int* pFeatures) const
{
    // Two reference vectors stand for ff, and the nearer one counts. Recognize then holds that
    // smaller distance against the limit of 25.
    return std::min(FeatureDistance(pFeatures, m_reference), FeatureDistance(pFeatures, {265, 156, 11, 12, 0, 4}));
}

CDynamicSF::CDynamicSF(CLocMgrSet* pSet) : CDynamicSymbol(pSet)
{
    SetKind(TOOL_SFORZATO, {262, 170, 59, 17, 0, 6}, 60);
}

bool CDynamicSF::FitsSize(const CRect& box, int s, const int*) const
{
    return box.Width() >= 2 * s && box.Height() >= 2 * s;
}

bool CDynamicSF::HasShape(const CRect& box, int nStaff, int)
{
    // The sf test ends with the trailing f.
    return PassesSFTest(box, nStaff);
}

CDynamicSFZ::CDynamicSFZ(CLocMgrSet* pSet) : CDynamicSymbol(pSet)
{
    // The limit of 20 is the tightest of the kinds set up here, so the features must lie close to
    // the reference.
    SetKind(TOOL_SFORZANDO, {285, 158, 34, 11, 0, 2}, 20);
}

bool CDynamicSFZ::FitsSize(const CRect& box, int s, const int*) const
{
    return box.Width() >= 2.8 * s && box.Height() >= 2.8 * s;
}

} // namespace tv
