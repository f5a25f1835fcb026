// The staff-wise time-signature vote: every staff of a system reads the
// time signature after its key, the staves vote, a symbol's shape is
// checked once more on every staff, and the winner goes to the
// time-signature manager.

#include "Recognition/PageRecognizer.h"

#include "Recognition/PageScoreBuilder.h"
#include "Recognition/TimeSignatureReader.h"

#include <algorithm>
#include <array>

namespace tv {

namespace {

// Values a tally counts.
constexpr int TIME_TALLY_SIZE = 24;
// The left x of a staff without a reading.
constexpr int TIME_NO_READING = 0x8000;

using TTimeTally = std::array<int, TIME_TALLY_SIZE>;

// The value of 1 .. 19 counted most, the larger on equal counts; 3
// instead of 8 or 9 when counted as often.
int TallyWinner(const TTimeTally& tally)
{
    int winner = 1;
    for (int value = 1; value <= 19; ++value)
        if (tally[value] >= tally[winner])
            winner = value;
    if ((winner == 8 || winner == 9) && tally[3] == tally[winner])
        winner = 3;
    return winner;
}

CRect TimeBoxRect(const TShortRect& box)
{
    return CRect(box.left, box.top, box.right, box.bottom);
}

} // namespace

TTimeSignatureVote DecideTimeSignatureVote(const std::vector<int>& timeValues)
{
    TTimeTally numerators{};
    TTimeTally denominators{};
    TTimeTally symbols{};
    for (int v : timeValues) {
        if (v > 255) {
            if ((v >> 8) < TIME_TALLY_SIZE)
                ++numerators[v >> 8];
            if ((v & 0xFF) < TIME_TALLY_SIZE)
                ++denominators[v & 0xFF];
        } else if ((v & 0xFF) < TIME_TALLY_SIZE) {
            ++symbols[v & 0xFF];
        }
    }
    const int numerator = TallyWinner(numerators);
    const int denominator = TallyWinner(denominators);
    const int symbol = TallyWinner(symbols);
    const int N = numerators[numerator];
    const int D = denominators[denominator];
    const int S = symbols[symbol];
    const int n = static_cast<int>(timeValues.size());
    TTimeSignatureVote vote;
    if (S > N || S > D) {
        if (S >= 1 && S >= (n + 1) / 2)
            vote = {true, 0, symbol};
        return vote;
    }
    const int needed = std::min(std::max(n, 1), 2);
    const bool bEnough = numerator == 8 ? N + D > needed : N + D >= needed;
    if (N >= 1 && D >= 1 && bEnough)
        vote = {true, numerator, denominator};
    return vote;
}

int CPageRecognizer::VoteTimeSignatures(TStaffTable& table, const int16_t* pKeyValues, int16_t* pTimeValues,
                                        TShortRect* pBoxes)
{
    const CPageScoreBuilder* pBuilder = GetBuilder();
    if (pBuilder == nullptr)
        return 1;
    TStaffTable* pTable = &table;
    CTimeSignatureReader reader(*this, &pTable);
    const int U = std::max<int>(unit, 1);
    const int nStaves = std::min(table.staffCount(), STAFF_TABLE_MAX_STAVES);
    for (int first = 0; first < nStaves;) {
        const int nSystem = pBuilder->GetSystemOfStaff(first);
        int end = first + 1;
        while (end < nStaves && pBuilder->GetSystemOfStaff(end) == nSystem)
            ++end;
        if (nSystem >= 0)
            VoteSystemTimeSignature(reader, table, first, end, pKeyValues, pTimeValues, pBoxes, U);
        first = end;
    }
    return 1;
}

void CPageRecognizer::VoteSystemTimeSignature(CTimeSignatureReader& reader, TStaffTable& table, int first, int end,
                                              const int16_t* pKeyValues, int16_t* pTimeValues, TShortRect* pBoxes,
                                              int U)
{
    const auto boxOf = [&](int staff, int k) -> TShortRect& { return pBoxes[staff * MEASURE_START_BOXES + k]; };
    const auto keyCount = [&](int staff) {
        const int count = pKeyValues[staff] & 0xFF;
        return count < 8 ? count : 0;
    };
    // A staff without a measure start in the column has no reading place:
    // its system has no vote there.
    for (int l = first; l < end; ++l) {
        const TShortRect& start = boxOf(l, 0);
        if (start.left == 0 && start.top == 0 && start.right == 0 && start.bottom == 0)
            return;
    }
    // 1: each staff reads after its key.
    std::vector<int> leftX(end - first, TIME_NO_READING);
    std::vector<int> values;
    for (int l = first; l < end; ++l) {
        table.SetCurrent(l);
        const int idx = keyCount(l);
        TShortRect& box8 = boxOf(l, MEASURE_START_BOXES - 1);
        box8 = boxOf(l, idx);
        const int v = reader.ReadTimeSignatureAt(box8, table.records[l]);
        pTimeValues[l] = static_cast<int16_t>(v);
        if (v == 0)
            box8 = boxOf(l, idx);
        else
            leftX[l - first] = box8.left;
        values.push_back(v);
    }
    // 2 to 4: the vote.
    const TTimeSignatureVote vote = DecideTimeSignatureVote(values);
    if (!vote.bFound)
        for (int l = first; l < end; ++l)
            pTimeValues[l] = 0;
    // 5: a symbol's shape again on every staff.
    const bool bAnyReading = std::any_of(leftX.begin(), leftX.end(), [](int x) { return x != TIME_NO_READING; });
    if (vote.bFound && vote.numerator == 0 && bAnyReading) {
        TShortRect united{};
        bool bFirst = true;
        for (int l = first; l < end; ++l) {
            if (leftX[l - first] == TIME_NO_READING)
                continue;
            const TShortRect& b = boxOf(l, MEASURE_START_BOXES - 1);
            if (bFirst)
                united = b;
            else
                UnionShortRects(united, united, b);
            bFirst = false;
        }
        InflateRectInPage(*this, united, 2 * U, 0);
        for (int l = first; l < end; ++l) {
            table.SetCurrent(l);
            TStaffKnot lines{};
            lines.x() = united.left;
            GetStaffLinesAt(&lines, &table.records[l]);
            TShortRect check{united.left, static_cast<int16_t>(lines.lineY(0)), united.right,
                             static_cast<int16_t>(lines.lineY(4))};
            InflateRectInPage(*this, check, 0, 2 * U);
            const bool bShape = vote.denominator == 2 ? reader.IsCutTimeShape(check) : reader.IsCommonTimeShape(check);
            if (!bShape)
                pTimeValues[l] = 0;
        }
    }
    // 6: the record, or for each staff the mark where its key ends.
    const int n = end - first;
    int k = 0;
    for (int l = first; l < end; ++l)
        k += pTimeValues[l] != 0 ? 1 : 0;
    if (4 * k < n) {
        for (int l = first; l < end; ++l) {
            const int key = pKeyValues[l];
            // Cancelling naturals end where the sign reading's box ends;
            // without a key the clef's right edge is the mark.
            const int right = key > 0 ? boxOf(l, keyCount(l)).right : key < 0 ? boxOf(l, 1).right : boxOf(l, 0).right;
            TShortRect& box8 = boxOf(l, MEASURE_START_BOXES - 1);
            box8.left = box8.right = static_cast<int16_t>(right);
        }
        return;
    }
    int reader0 = first;
    while (reader0 < end && leftX[reader0 - first] == TIME_NO_READING)
        ++reader0;
    for (int l = first; l < end; ++l) {
        TShortRect& box8 = boxOf(l, MEASURE_START_BOXES - 1);
        if (reader0 < end && leftX[l - first] == TIME_NO_READING) {
            box8.left = boxOf(reader0, MEASURE_START_BOXES - 1).left;
            box8.right = boxOf(reader0, MEASURE_START_BOXES - 1).right;
        }
        m_locMgrs.m_timeSign.AddFromStaffSearch(l == first, l, TimeBoxRect(box8), vote.numerator, vote.denominator);
    }
}

} // namespace tv
