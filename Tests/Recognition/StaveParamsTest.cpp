/*
 * Checks what a staff's parameter block measures from a staff record and a page, the scoring of a
 * trapezoid table, and the per-staff blocks held by a set. StaveParamsStaff builds the common
 * record, Init takes its measures from it, and the later queries and running means work on the
 * result. The block keeps pointers to the record and the page, so the tests edit a record in place
 * and query again without a second Init, and both must outlive the block. Measures asked for
 * before Init throw, while work buffers depend on the buffer table instead.
 */
#include "Recognition/StaveParams.h"

#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/PageBitmap.h"
#include "Recognition/StaffTable.h"
#include "StaffTestRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

// A five-line staff of spacing 10 from x 0 to 1000 whose top line falls
// from 100 to 120, with column ink 15.
TStaffRecord StaveParamsStaff(int knots = 9)
{
    TStaffRecord staff;
    // Filled with the default nine knots; the count is changed only afterwards, so a record cut to
    // one knot still holds valid data behind its count and differs from the full one in the count
    // alone.
    FillStraightStaff(staff, 0, 1000, 100, 20, 10);
    staff.knotCount() = knots;
    staff.columnInk() = 15;
    return staff;
}

// The slope is the fall of the top line over the staff's width, 20 / 1000 = 0.02. Fewer than two
// knots leave it at 0 and make Init throw, whereas a staff of no width also gets slope 0 but is
// accepted.
TEST(StaveParams, InitMeasuresTheStaffFromItsKnots)
{
    struct Case {
        const char* what;
        // Edits the common record in place before Init sees it, so each case states only what
        // differs from the five-line staff.
        std::function<void(TStaffRecord&)> shape;
        int height;
        int beamMean;
        double slope;
        bool bThrows;
    };
    const std::vector<Case> cases = {
        // f = (3 × 15 + 2) / 5 = 9, g = 44 / 8 = 5: (9 + 5 + 2) / 2 = 8.
        {"five lines", [](TStaffRecord&) {}, 40, 8, 0.02, false},
        // Three lines and fewer: the spacing hint on both sides; g = 42 / 4.
        {"three lines",
         [](TStaffRecord& staff) {
             // Runs over the whole knot array, not just the counted knots, so no knot is left with
             // five lines.
             for (TStaffKnot& knot : staff.knots) {
                 knot.lineCount() = 3;
                 knot.spacingHint() = 10;
             }
         },
         40, 10, 0.02, false},
        // Two lines of spacing 10: f = (3 × 15 + 2) / 5 = 9, g = 5.
        {"two lines",
         [](TStaffRecord& staff) {
             // With two lines the height is the single gap between them, 10, and not four
             // spacings.
             for (TStaffKnot& knot : staff.knots)
                 knot.lineCount() = 2;
         },
         10, 8, 0.02, false},
        {"one knot", [](TStaffRecord& staff) { staff.knotCount() = 1; }, 40, 8, 0.0, true},
        // Without knots the height is four first widths.
        {"no knot", [](TStaffRecord& staff) { staff.knotCount() = 0; }, 4 * 12, 8, 0.0, true},
        {"a point of a staff", [](TStaffRecord& staff) { staff.rightX() = staff.leftX(); }, 40, 8, 0.0, false},
    };
    const TPageBitmap page{2000, 3000, PageRowBytes(2000), 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record for each case, as the shape functions would otherwise pile up their
        // changes.
        TStaffRecord staff = StaveParamsStaff();
        c.shape(staff);
        TStaveParams params;
        bool bThrown = false;
        try {
            params.Init(&staff, &page, 12, 14, 6);
        } catch (const CLocExc_BadStaveParamsCut&) {
            bThrown = true;
        }
        // Everything is written before the throw.
        EXPECT_EQ(bThrown, c.bThrows);
        EXPECT_EQ(params.valid, 1);
        EXPECT_EQ(params.pStaff, &staff);
        EXPECT_EQ(params.pPage, &page);
        EXPECT_EQ(params.staffHeight, c.height);
        EXPECT_EQ(params.flaggedWidth.mean, 12);
        EXPECT_EQ(params.flaggedWidth.count, 1);
        EXPECT_EQ(params.plainWidth.mean, 14);
        EXPECT_EQ(params.plainWidth.count, 1);
        EXPECT_EQ(params.beamThickness.mean, c.beamMean);
        EXPECT_EQ(params.beamThickness.count, 1);
        EXPECT_EQ(params.lineInk, 6);
        EXPECT_DOUBLE_EQ(params.slope, c.slope);
    }

    // Without a staff record the rest is still written, then it throws.
    TStaveParams params;
    // With no knots to measure, the height falls back to four flagged widths, 4 × 12 = 48.
    EXPECT_THROW(params.Init(nullptr, &page, 12, 14, 6), CLocExc_BadStaveParamsCut);
    EXPECT_EQ(params.valid, 1);
    EXPECT_EQ(params.staffHeight, 48);
    EXPECT_EQ(params.lineInk, 6);
    params.Reset();
    EXPECT_EQ(params.valid, 0);
    EXPECT_EQ(params.pStaff, nullptr);
    EXPECT_EQ(params.flaggedWidth.count, 0);
    EXPECT_EQ(params.ppBuffers, nullptr);
}

TEST(StaveParams, MeansAndMeasuresFollowWhatThePassesFind)
{
    TStaffRecord staff = StaveParamsStaff();
    const TPageBitmap page{100, 50, PageRowBytes(100), 0, 1};
    TStaveParams params;
    params.Init(&staff, &page, 12, 14, 6);

    // Four beams or more are not measured; one beam weighs 3, three beams 1.
    params.AddBeamThickness(9, 4);
    EXPECT_EQ(params.beamThickness.mean, 8);
    params.AddBeamThickness(12, 1);   // (4 / 2 + 8 + 36) / 4
    EXPECT_EQ(params.beamThickness.mean, 11);
    EXPECT_EQ(params.beamThickness.count, 4);
    params.AddBeamThickness(3, 3);   // (5 / 2 + 44 + 3) / 5
    EXPECT_EQ(params.beamThickness.mean, 9);
    // Setting the thickness discards the history: the count returns to 1, so the next measured
    // beam weighs as much as after Init.
    params.SetBeamThickness(6);
    EXPECT_EQ(params.beamThickness.mean, 6);
    EXPECT_EQ(params.beamThickness.count, 1);
    params.AddFlaggedNoteWidth(15);   // (1 + 27) / 2
    EXPECT_EQ(params.flaggedWidth.mean, 14);
    // Half the new count is added before the division, so halves round up: (1 + 14 + 15) / 2 = 15,
    // where the plain mean is 14.5.
    params.AddPlainNoteWidth(15);
    EXPECT_EQ(params.plainWidth.mean, 15);

    // The largest of (40 + 8) / 16 = 3, (45 + 5) / 10 = 5 and (6 + 1) / 2 = 3.
    EXPECT_EQ(params.GetMinBeamThickness(), 5);
    // Now half the beam thickness decides: (13 + 1) / 2 = 7 exceeds the 5 that comes from the
    // column ink.
    params.SetBeamThickness(13);
    EXPECT_EQ(params.GetMinBeamThickness(), 7);

    struct Weight {
        int ink;
        int lines;
        int perMille;
        bool bHeavy;
        bool bLight;
    };
    // On this staff the weight works out as ink × 100 / lines, so 12 over 5 lines gives 240. The
    // cases place the heavy limit above 220 and no higher than 240, and count 100 as light but 220
    // as neither. A knot without lines gives 0, not a division by zero, and counts as light.
    for (const Weight& w : {Weight{15, 5, 300, true, false}, Weight{12, 5, 240, true, false},
                            Weight{11, 5, 220, false, false}, Weight{5, 5, 100, false, true},
                            Weight{15, 0, 0, false, true}}) {
        SCOPED_TRACE(w.ink);
        // Changes the record behind the block's pointer; the queries read it afresh.
        staff.columnInk() = w.ink;
        staff.knots[0].lineCount() = w.lines;
        EXPECT_EQ(params.GetLineWeight(), w.perMille);
        EXPECT_EQ(params.HasHeavyLines(), w.bHeavy);
        EXPECT_EQ(params.HasLightLines(), w.bLight);
    }

    CRect rect(-5, -3, 120, 70);
    params.ClipToPage(rect);
    // Right and bottom stop at the last column and row, 99 and 49, and not at the page's width and
    // height.
    EXPECT_EQ(rect, CRect(0, 0, 99, 49));
    EXPECT_EQ(params.GetOrigin(), CPoint(0, 100));
}

TEST(StaveParams, QueriesOutsideTheRecordThrow)
{
    TStaffRecord staff = StaveParamsStaff();
    TStaffRecord cut = StaveParamsStaff(1);
    const TPageBitmap page{100, 50, PageRowBytes(100), 0, 1};
    std::vector<int16_t> buffer(4);
    int16_t* table[STAVE_WORK_BUFFERS] = {};
    // All entries share one buffer, since only the choice between a pointer and a throw is tested
    // here.
    for (int16_t*& pBuffer : table)
        pBuffer = buffer.data();

    TStaveParams params;
    // A block that has not been through Init refuses these queries with a different exception from
    // the one for a cut record.
    EXPECT_THROW(params.GetMinBeamThickness(), CLocExc_BadStaveParams);
    EXPECT_THROW(params.GetLineWeight(), CLocExc_BadStaveParams);
    CRect rect(1, 2, 3, 4);
    EXPECT_THROW(params.ClipToPage(rect), CLocExc_BadStaveParams);
    params.Init(&staff, &page, 12, 14, 6);

    struct Case {
        const char* what;
        std::function<void()> call;
        std::string text;   // empty: no throw
    };
    // The cases share one block and must run in this order: the first needs the table still unset,
    // the second sets it for the buffer numbers after it, and the last two replace the staff
    // pointer.
    const std::vector<Case> cases = {
        {"no buffer table", [&] { params.GetWorkBuffer(0); }, "CLocExc_BadStaveParamsTrBuf"},
        {"buffer 0", [&] { params.ppBuffers = table, params.GetWorkBuffer(0); }, ""},
        {"buffer 10", [&] { params.GetWorkBuffer(10); }, ""},
        {"buffer 11", [&] { params.GetWorkBuffer(11); }, "CLocExc_BadStaveParamsTrBufNum(11)"},
        {"buffer -1", [&] { params.GetWorkBuffer(-1); }, "CLocExc_BadStaveParamsTrBufNum(-1)"},
        {"origin of one knot", [&] { params.pStaff = &cut, params.GetOrigin(); }, "CLocExc_BadStaveParamsCut"},
        {"origin without a record", [&] { params.pStaff = nullptr, params.GetOrigin(); }, "CLocExc_BadStaveParamsCut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stays empty when the call returns normally, which is what the cases without a throw
        // expect.
        std::string text;
        try {
            c.call();
        } catch (const CLocExc& exception) {
            text = exception.GetDescription().GetString();
        } catch (const CLocExc_BadNum& exception) {
            text = exception.GetDescription().GetString();
        }
        EXPECT_EQ(text, c.text);
    }
    params.ppBuffers = table;
    EXPECT_EQ(params.GetWorkBuffer(10), buffer.data());
}

TEST(StaveParams, TrapezoidScoreWeighsTheMemberships)
{
    struct Case {
        const char* what;
        // Feet come before shoulders, each as left then right. With feet 0 and 10 and shoulders 2
        // and 8, the value 1 lies half way up the left side and gets membership 0.5, and so does 9
        // on the right.
        std::vector<std::vector<double>> rows;   // weight, feet, shoulders, value
        std::vector<double> memberships;
        double score;
    };
    // The score is the weighted mean of the memberships. Weights that sum to 0 give a score of 0,
    // though the memberships are still filled in.
    const std::vector<Case> cases = {
        {"all weights 0", {{0, 0, 10, 2, 8, 5}, {0, 0, 10, 2, 8, 1}}, {1, 0.5}, 0.0},
        {"rising, top and falling",
         {{1, 0, 10, 2, 8, 1}, {3, 0, 10, 2, 8, 5}, {2, 0, 10, 2, 8, 9}},
         {0.5, 1, 0.5},
         (0.5 + 3 + 1) / 6},
        {"shoulders and feet included", {{1, 0, 10, 2, 8, 2}, {1, 0, 10, 2, 8, 10}}, {1, 0}, 0.5},
        {"outside the feet", {{1, 0, 10, 2, 8, -1}, {1, 0, 10, 2, 8, 11}}, {0, 0}, 0.0},
        {"an upright side", {{1, 2, 10, 2.000001, 8, 2.0000005}}, {0.5}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One row more than the inputs: the last row receives the score, and the row count passed
        // on includes it.
        std::vector<std::array<double, trapezoidColumns>> table(c.rows.size() + 1);
        for (size_t r = 0; r < c.rows.size(); ++r)
            std::copy(c.rows[r].begin(), c.rows[r].end(), table[r].begin());
        // The rows lie one after another in the vector, so they can be handed over as a plain
        // two-dimensional array.
        auto* pTable = reinterpret_cast<double(*)[trapezoidColumns]>(table.data());
        EXPECT_DOUBLE_EQ(TrapezoidScore(pTable, static_cast<int>(table.size())), c.score);
        for (size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_DOUBLE_EQ(table[r][trapezoidMembership], c.memberships[r]) << r;
        EXPECT_DOUBLE_EQ(table.back()[trapezoidValue], c.score);
        EXPECT_DOUBLE_EQ(table.back()[trapezoidMembership], c.score);
    }
    EXPECT_EQ(TrapezoidScore(nullptr, 3), 0.0);

    // One reversed axis is enough to make a rectangle unset: right before left here, bottom above
    // top in the next.
    EXPECT_TRUE(IsRectUnset(CRect(1, 1, 0, 5)));
    EXPECT_TRUE(IsRectUnset(CRect(1, 1, 5, 0)));
    EXPECT_FALSE(IsRectUnset(CRect(0, 0, 5, 5)));
}

// The staves of a page are the leading run of per-staff blocks, made on
// first request and reset, with their work buffers; the set frees them
// after the page.
TEST(StaveParams, TheStaveCountIsTheLeadingRunOfBlocks)
{
    CLocMgrSet set(nullptr, nullptr, nullptr);
    EXPECT_EQ(set.GetStaveCount(), 0);
    for (const int i : {0, 1, 2, 5})
        set.GetOrCreateStaveData(i);
    // The gap at 3 ends the run, so block 5 is not counted although it can still be fetched by its
    // number.
    EXPECT_EQ(set.GetStaveCount(), 3);
    CLocStaveData* pStave = set.GetStaveData(5);
    EXPECT_EQ(set.GetOrCreateStaveData(5), pStave);
    EXPECT_EQ(pStave->staffNo, 5);
    EXPECT_EQ(pStave->locSet, &set);
    EXPECT_EQ(pStave->params.valid, 0);
    // The work buffers are there as soon as the block is made, before any Init has set valid.
    for (int n = 0; n < STAVE_WORK_BUFFERS; ++n)
        EXPECT_NE(pStave->params.GetWorkBuffer(n), nullptr) << n;

    struct Refused {
        int i;
        bool bCreate;
    };
    // Number 3 is in range but has no block, and a plain get does not make one; -1 and 64 are
    // refused even when creation is asked for.
    for (const Refused& r : {Refused{3, false}, Refused{-1, false}, Refused{64, false}, Refused{64, true},
                             Refused{-1, true}}) {
        SCOPED_TRACE(r.i);
        try {
            if (r.bCreate)
                set.GetOrCreateStaveData(r.i);
            else
                set.GetStaveData(r.i);
            ADD_FAILURE();
        } catch (const CLocExc_BadNumStave& exception) {
            EXPECT_EQ(exception.m_nNumber, r.i);
        }
    }
    // Frees the blocks, so pStave must not be used from here on; the lookup goes by number again.
    set.Clear();
    EXPECT_EQ(set.GetStaveCount(), 0);
    EXPECT_THROW(set.GetStaveData(5), CLocExc_BadNumStave);
}

} // namespace
} // namespace tv
