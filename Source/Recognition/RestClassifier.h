#pragma once
// Decides whether a box the symbol box router offers is a rest and which
// one: the two block rests by their place against the staff lines, the
// quarter rest and the hooked rests by fuzzy scores over their measured
// strokes and hooks, and leftover boxes by the rests net.

#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/ShortRect.h"
#include "Recognition/LineRuns.h"
#include "Recognition/StaffTable.h"

#include <cstdint>

namespace tv {

class CLocMgrSet;
class CLocStaveData;
struct TRecogPageInfo;

// Rest codes: the duration class of the rest.
enum {
    restCodeHanging = 2,
    restCodeSitting = 3,
    restCodeQuarter = 4,
    restCodeOneHook = 5,
    restCodeTwoHooks = 6,
    restCodeThreeHooks = 7,
    restCodeNone = 15,
};

// Labels of the rests net, and those the net check writes itself.
enum {
    restLabelBlockHanging = 112,
    restLabelBlockSitting = 113,
    restLabelQuarter = 114,
    restLabelOneHook = 115,
    restLabelTwoHooks = 116,
    restLabelThreeHooks = 117,
    restLabelBlock = 194,
    restLabelQuarterAlt = 195,
    restLabelQuarterUpper = 197,
    restLabelQuarterLower = 198,
    restLabelOneHookAlt = 199,
    restLabelOneHookAlt2 = 200,
};

// A hook's measures in line spacings, and its ink share.
struct TRestHook {
    double height = 0;
    double width = 0;
    double density = 0;
};

// A hooked rest's main stroke: length and mean width in line spacings.
struct TRestStroke {
    double length = 0;
    double width = 0;
};

// The quarter rest's zigzag: its lower bar, waist and upper bar.
struct TRestZigzag {
    double lowerDistance = 0;
    double lowerCount = 0;
    double waistPosition = 0;
    double waistCount = 0;
    double upperDistance = 0;
    double upperCount = 0;
};

// The hooks MeasureHook measures, each in its own band of the box.
enum TRestHookVariant { restHookUpper, restHookLower, restHookFirst, restHookSecond, restHookThird };

// One entry of a fuzzy score: a value inside (low, high), strict bounds,
// adds 1 - |value - centre|; every entry counts in the divisor.
struct TRestFuzzyEntry {
    double value;
    double low;
    double high;
    double centre;
};
double RestFuzzyScore(const TRestFuzzyEntry* pEntries, int nEntries);

// The scores at which the hooked rests are accepted (at or above).
constexpr double REST_ONE_HOOK_ACCEPT = 0.87;
constexpr double REST_TWO_HOOKS_ACCEPT = 0.85;
constexpr double REST_THREE_HOOKS_ACCEPT = 0.88;
// The quarter rest: accepted above the first, tried once more on the box as
// given from the second up.
constexpr double REST_QUARTER_ACCEPT = 0.835;
constexpr double REST_QUARTER_RETRY = 0.7;

// A hooked rest's score (code 5, 6 or 7) reaches its acceptance value.
bool RestHookScoreAccepts(int code, double score);

enum TRestVerdict { restAccept, restRetry, restReject };
TRestVerdict RestQuarterVerdict(double score, bool bSecondTry);

// What the net check found: all zero when no rest.
struct TRestNetResult {
    TBox box{};
    int label = 0;
    float confidence = 0;
};

class CRestClassifier {
public:
    // The highest staff index the classifier tests.
    enum { maxStaff = 35 };

    CRestClassifier(CLocMgrSet* pSet, CRunLengthImage* pRunImage, TStaffTable* const* ppStaffTable,
                    TRecogPageInfo* pPageInfo, TStaffTable* pStaffTable, int16_t* pProfile);

    // The rest in the box of the staff: code 2 .. 7. For codes 4 .. 7 the
    // box becomes the fitted one and the confidence the score × 100.
    bool Classify(CRect& box, int staff, int* code, int* confidence);
    // Copies the staff's record (every knot made five lines) and the box's
    // sizes; false for a staff above maxStaff.
    bool SetStaff(const CRect& box, int staff);
    // The size gates of a candidate: lower and narrower than the staff
    // height, higher than a spacing and wider than half one.
    bool PassesSizeGates() const;
    // A block rest hanging from a line or sitting on one.
    bool IsBlockRest(CRect& box);
    bool Hangs() const { return m_hangs != 0; }
    bool Sits() const { return m_sits != 0; }

    // The shape scorers of the hooked rests and of the quarter rest; on
    // acceptance the box becomes the cleaned-up one.
    bool ScoreOneHook(CRect& box, int* confidence);
    bool ScoreTwoHooks(CRect& box, int* confidence);
    bool ScoreThreeHooks(CRect& box, int* confidence);
    bool ScoreQuarterRest(CRect& box, int* confidence);

    // Measurements of a candidate (part boxes: 0 the stroke, 1 the lowest
    // hook, 2 the second of three, 3 the upper or first hook).
    TRestStroke TraceStroke(CRect box);
    TRestHook MeasureHook(CRect box, TRestHookVariant variant);
    TRestHook MeasureOneHook(CRect box);
    bool HasTwoHumps(const CRect& box) const;
    double CountFullColumns(const CRect& box) const;
    double CountOffLineRows(const CRect& box) const;
    double LongestSteadyRun(const CRect& box) const;
    void MeasureZigzag(const CRect& box, TRestZigzag& zigzag) const;
    const CRect& GetPartBox(int i) const { return m_partBoxes[i]; }

    // Box fitting around the ink, staff lines left out.
    void FitRows(CRect& box, int x1, int x2) const;
    void WidenToWhiteColumns(CRect& box, int y1, int y2) const;
    void WidenAcrossSpaces(CRect& box) const;
    void TrimLineColumns(CRect& box) const;

    // The rests net on a leftover box.
    TRestNetResult NetCheck(const TBox& box, CLocStaveData* pStave, int* code) const;
    int LabelToRestCode(const TBox& box, const TBox& square, TRestNetResult& out, CLocStaveData* pStave) const;
    TBox ExtendBlockRight(const TBox& box, CLocStaveData* pStave, const TStaffKnot& lines) const;
    int GapToLine(const TBox& box, bool bAbove, const TStaffKnot& lines, CLocStaveData* pStave) const;

    // The staff record under test.
    const TStaffRecord& GetStaff() const { return m_staff; }

private:
    using TRun = TLineRun;
    // The row run of row y holding x; the column run of column x holding y.
    TRun RowRun(int x, int y) const { return RowRunAt(*m_pRunImage, x, y); }
    TRun ColumnRun(int x, int y) const { return ColumnRunAt(*m_pRunImage, x, y); }
    // The box as a run-image rectangle; false when it is empty or leaves
    // the image.
    bool ProfileRect(const CRect& box, TShortRect& rect) const;
    // The row or column profile of the box into the lent buffer; null for
    // a box off the page or empty.
    const int16_t* RowProfile(const CRect& box) const;
    const int16_t* ColumnProfile(const CRect& box) const;
    int CountBlack(const CRect& box) const;
    // Cuts the box's last rows while they are nearly full.
    void CleanBottom(CRect& box) const;
    // The lines of the staff under test at x.
    TStaffKnot LinesAt(int x) const;
    int Spacing() const { return m_staff.lineSpacing(); }
    // Row y lies within 0.3 spacings of one of the five lines.
    bool IsOnLine(const TStaffKnot& lines, int y) const;

    CRunLengthImage* m_pRunImage;
    [[maybe_unused]] TStaffTable* const* m_pStaffTableRef;
    TStaffTable* m_pStaffTable;
    [[maybe_unused]] TRecogPageInfo* m_pPageInfo;
    CLocMgrSet* m_pSet;
    int16_t* m_pProfile;
    int m_height = 0;
    int m_width = 0;
    int m_staffHeight = 0;
    double m_blockScore = 0;
    double m_blockHeight = 0;
    double m_blockWidth = 0;
    double m_blockDensity = 0;
    int16_t m_hangs = 0;
    int16_t m_sits = 0;
    TRestZigzag m_zigzag;
    TStaffRecord m_staff{};
    CRect m_partBoxes[4];
};

} // namespace tv
