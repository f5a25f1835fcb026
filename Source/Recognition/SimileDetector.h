#pragma once
// The measure-repeat mark of a five-line staff: a slanted stroke between a
// dot at its upper left and a dot at its lower right, standing between the
// second and the fourth line. Detect fits a box the symbol routing offers to
// the mark's ink and grades the box row by row from its runs: in the upper
// half the dot lies left of the stroke, in the lower half right of it, and
// each half should open on a staff line, show the stroke drifting left and
// the dot growing and shrinking, and close on the next line. The routing
// confirms a find with the measure-repeat net.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Recognition/StaffTable.h"

namespace tv {

class CRunLengthImage;
struct TRecogPageInfo;

class CSimileDetector {
public:
    // The lowest grade of a mark, and the lowest of one that is not weak.
    static constexpr double ACCEPT_GRADE = 0.62;
    static constexpr double STRONG_GRADE = 0.81;

    // The black runs of one row read inside the box: how many, the first
    // and the last (the same run when there is one), ends exclusive.
    struct RowRuns {
        int n = 0;
        int firstStart = 0;
        int firstEnd = 0;
        int lastStart = 0;
        int lastEnd = 0;
    };

    // One half of the mark, fed its rows top down: a lead on the staff line
    // above, the stroke with the dot beside it, and a tail from the first
    // row after a dot that one run spans across the box.
    class Half {
    public:
        // bUpper: the dot is the first run and the stroke the last; in the
        // lower half the other way round.
        Half(const CSimileDetector& detector, bool bUpper) : m_detector(detector), m_bUpper(bUpper) {}

        void AddRow(const RowRuns& runs);
        // The sum of the row scores; halved unless the tail was reached
        // after enough rows with a dot.
        double Value() const;
        double Sum() const { return m_sum; }
        bool ReachedTail() const { return m_phase == phaseTail; }

    private:
        enum Phase { phaseLead, phaseMain, phaseTail };

        double LeadRowScore(const RowRuns& runs) const;
        double MainRowScore(const RowRuns& runs, int slashStart, int slashEnd, int dotStart, int dotEnd);
        double TailRowScore(const RowRuns& runs) const;
        bool SpansBox(const RowRuns& runs) const;

        const CSimileDetector& m_detector;
        bool m_bUpper;
        Phase m_phase = phaseLead;
        bool m_bSlashReference = false;
        int m_slashStart = 0;
        int m_slashEnd = 0;
        int m_dotStart = 0;
        int m_dotEnd = 0;
        bool m_bDotTracking = false;
        bool m_bDotSeen = false;
        int m_k = 1;
        int m_dotRows = 0;
        double m_sum = 0.0;
    };

    CSimileDetector() = default;
    virtual ~CSimileDetector() = default;
    CSimileDetector(const CSimileDetector&) = delete;
    CSimileDetector& operator=(const CSimileDetector&) = delete;

    void SetContext(TRecogPageInfo* pPageInfo, CRunLengthImage* pRunImage, TStaffTable* pStaffTable,
                    TStaffTable* const* ppStaffTableRef);

    // Whether the box on the staff holds a measure-repeat mark; afterwards
    // m_box is the fitted box and m_weak is 1 for a grade below
    // STRONG_GRADE. Only five-line staves of the table's 36 take one.
    bool Detect(int nStaff, const CRect& box);
    // Moves the edges of m_box onto the mark's ink between the second and
    // the fourth line; false when what remains cannot be a mark.
    bool FitBox();
    // The grade of m_box, 0 to 1; virtual so that a test can set it.
    virtual double Score();
    // The significant run of the row from x on: runs shorter than m_minRun
    // are passed over, and a run joins the next of its colour across a
    // shorter run between them. x and end take its ends (end exclusive);
    // RUN_WHITE, RUN_BLACK, or -1 for neighbouring runs of one colour.
    int NextRun(int& x, int& end, int row) const;
    // The score of a dot run against the previous row's: the dot first
    // widens for m_dotTolerance rows (k counts them up from 1), then
    // narrows (k counts down from -1); n is the row's run count.
    double ScoreDotRow(int n, int refStart, int refEnd, int start, int end, int& k) const;

    int m_staffNumber = 0;
    CRect m_box;
    TRecogPageInfo* m_pPageInfo = nullptr;
    CRunLengthImage* m_pRunImage = nullptr;
    TStaffTable* m_pStaffTable = nullptr;
    TStaffTable* const* m_pStaffTableRef = nullptr;
    TStaffKnot m_lines = InitialLines();
    int m_minRun = 0;
    int m_dotTolerance = 0;
    int m_minDotRows = 0;
    BYTE m_weak = 0;

private:
    static TStaffKnot InitialLines()
    {
        TStaffKnot lines{};
        lines.lineCount() = 5;
        return lines;
    }
    // Lines 1, 2 and 3 of m_lines: the second, middle and fourth line.
    int SecondLineY() const { return m_lines.lineY(1); }
    int MiddleLineY() const { return m_lines.lineY(2); }
    int FourthLineY() const { return m_lines.lineY(3); }
    // The black runs of the row inside m_box.
    RowRuns ReadRow(int row) const;
    // m_minRun, m_dotTolerance and m_minDotRows from the distance of the
    // second and fourth line.
    void SetRunMeasures(int nLineDistance);
    // The black pixels of column x in rows [top, bottom) of m_box.
    int ColumnCount(int x) const;
    // The horizontal fit's two walks out from the box; t is the half
    // distance of the second and fourth line.
    void WalkLeft(int& reference, int t);
    void WalkRight(int reference, int t);
};

} // namespace tv
