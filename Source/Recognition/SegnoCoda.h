#pragma once
// The segno and coda signs above the measures of a staff. Around each
// measure's start, in the area above the staff, the columns darker than a
// line spacing form strips and the inked rows of a strip form blobs; a
// blob grown over its ink is classified by its picture, and a segno, or a
// coda with its vertical stroke, goes to the set's jumps manager.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/ShortRect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tv {

class CLocMgrSet;
class CRunLengthImage;
struct TStaffRecord;

// Tells a segno ('S') from a coda ('C') or other ink ('0') by the picture
// of a box of the page, with the trained linear picture classifier.
class CSegnoCodaClassifier {
public:
    virtual ~CSegnoCodaClassifier() = default;
    // box: right and bottom exclusive.
    virtual char Classify(const CRunLengthImage& runs, const CRect& box);
};

// Makes the pipeline's classifiers in the trained one's place while set,
// for tests that script the answers; an empty one gives the trained
// classifier back. Set it before a job starts, never while one runs.
using SegnoCodaClassifierFactory = std::function<std::unique_ptr<CSegnoCodaClassifier>()>;
void SetSegnoCodaClassifierFactory(SegnoCodaClassifierFactory factory);

// The search over the measures of one staff; scanX, which the caller keeps
// for the staff, moves on at every measure so that the windows of
// neighbouring measures do not overlap.
class CSegnoCodaSearch {
public:
    CSegnoCodaSearch(CLocMgrSet& set, const TStaffRecord& staff, int nStaff, CSegnoCodaClassifier& classifier);

    // Looks in the window from max(scanX + 1, area.left − 4s) to
    // area.left + 4s above the staff (which scanX becomes, found or not);
    // pColumns and pRows hold a profile across the window and down it.
    // Always 0.
    int FindSegnoCoda(const TShortRect& area, int16_t* pColumns, int16_t* pRows, int& scanX);
    // One blob (right and bottom exclusive): at most one entry added or
    // replaced; scanX moves to the right edge of its ink when it is big
    // enough to be a sign.
    void ClassifySegnoCoda(const CRect& box, int& scanX);

private:
    // Whether a column of the coda's centre has a black run through the
    // centre row longer than 0.8 × the width.
    bool HasCodaStroke(const CRect& box) const;

    CLocMgrSet& m_set;
    const CRunLengthImage& m_runs;
    int m_nStaff;
    int m_nSpacing;
    CSegnoCodaClassifier& m_classifier;
};

// The pipeline's search of one measure with a classifier made for the call
// (the trained one unless a test factory is set), the
// column profile in buffer 4 and the row profile in buffer 5; 0, and
// nothing found without the page's run lists.
int FindSegnoCoda(CLocMgrSet& set, const TStaffRecord& staff, const TShortRect& area, BYTE* const* ppBuffers,
                  int& scanX, int nStaff);

} // namespace tv
