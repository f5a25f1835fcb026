#pragma once
// The last stage of a page's symbol location: the ink nothing explained is
// shown to the musical-symbols net, and its confident answers become rests,
// accidentals of located notes and pedal marks. A candidate box is first
// grown to its whole ink component on the remaining-ink image, with the
// staff lines taken out and put back only where they cross the component,
// so that a symbol cut by staff lines is seen whole.
//
// TStaffLineRuns records the pixel runs of every staff line; the merger
// filters, grows, classifies and places. Both belong to one page of one
// worker's pipeline.

#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/Rect.h"

#include <vector>

namespace ordivo {
class Image;
class Ordivo;
}

namespace tv {

class CLocMgrSet;
class CRunLengthImage;
class CTextOcr;

// The runs (boxes one column wide) of every staff line of the set's staves.
struct TStaffLineRuns {
    explicit TStaffLineRuns(CLocMgrSet* pSet) : m_pSet(pSet) {}

    // Traces every line of every staff through its knots and records the
    // short vertical black runs that make it up.
    void Collect(const CRunLengthImage& image);
    // The recorded runs that overlap the box, appended.
    void FindOverlapping(const TBox& box, std::vector<TBox>& runs) const;
    bool IsEmpty() const;

    CLocMgrSet* m_pSet;
    // Per staff, per line of its first knot, the runs in increasing x.
    std::vector<std::vector<std::vector<TBox>>> m_staves;
};

// One answer of the net for a box.
struct TDetection {
    TBox box{};
    int label = 0;
    float confidence = 0;
};

struct TDetectionMerger {
    // The confidence from which an answer is taken.
    static constexpr float ACCEPT_CONFIDENCE = 0.5f;

    explicit TDetectionMerger(ordivo::Ordivo* pEngine) : m_pEngine(pEngine) {}

    // The page's collector (null: no line runs, candidates are not grown),
    // its remaining-ink image (ink 0, paper 255; its size is the page's),
    // its location-manager set and its text engine (null: no text).
    void Setup(const TStaffLineRuns* pLineRuns, const ordivo::Image* pRemaining, CLocMgrSet* pSet, CTextOcr* pOcr);
    // Filters, grows, sorts and classifies the boxes of unexplained ink.
    // With an earlier merge, a box equal to one of its accepted or rejected
    // detections is decided as it was, without the net.
    void CollectCandidates(const std::vector<TBox>& boxes, const TDetectionMerger* pEarlier = nullptr);
    // The accepted detections into the location managers.
    void PlaceDetections();

    ordivo::Ordivo* m_pEngine;
    const TStaffLineRuns* m_pLineRuns = nullptr;
    const ordivo::Image* m_pRemaining = nullptr;
    CLocMgrSet* m_pSet = nullptr;
    CTextOcr* m_pOcr = nullptr;

    std::vector<TBox> m_candidates;
    std::vector<TBox> m_insidePage;
    std::vector<TBox> m_notText;
    std::vector<TBox> m_grown;
    std::vector<TBox> m_text;
    std::vector<TBox> m_wrongSize;
    std::vector<TBox> m_toClassify;
    std::vector<TDetection> m_rejected;
    std::vector<TDetection> m_accepted;
    std::vector<TDetection> m_leftOver;
    std::vector<TDetection> m_placed;
    std::vector<TBox> m_textCandidates;

private:
    bool IsText(const TBox& box) const;
    // The candidates grown to their ink components, in order of x, then y.
    void GrowCandidates();
    void InsertGrown(const TBox& box);
    void Classify(const TDetectionMerger* pEarlier);
    // Whether the detection passed its label's test and was placed; an
    // accidental is only collected here.
    bool Place(const TDetection& detection, std::vector<TDetection>& accidentals);
    void AttachAccidentals(const std::vector<TDetection>& accidentals);
};

} // namespace tv
