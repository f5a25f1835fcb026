#pragma once
// The note-head check beside a stem: whether a head sits in a box next to a
// stem, how wide it is, and whether it is solid or hollow, by the column
// profile, two fuzzy shape tests and, when the note asks, the note-head net.

#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/Rect.h"

#include <cstdint>

namespace tv {

class CColumnBandCounts;
struct CLocNote;
struct TStaveParams;

// Checks the box beside the stem for a head (nLeft 1: the head lies left of
// the stem, the stem at the box's right edge); nPitch's parity tells a
// head on a line (even) from one in a space. Writes the note's headBox,
// filledHead, score, left, pitch and valid; returns valid. The profiles
// use the staff's work buffers 4 and 5.
int CheckNoteheadBesideStem(CLocNote& note, int nLeft, int nPitch, const CRect& box, TStaveParams& params);
// Whether that check finds a solid head: 1, with the note's headBox as it
// leaves it, exactly when it answers valid with filledHead 1. Cheaper for
// a caller that wants only solid heads at many neighbouring boxes: the
// window's column counts come from the band counts, the solid test runs
// first and stops once its score cannot pass, and the hollow test only
// after it passes. The note's score is not the check's.
int CheckSolidNoteheadBesideStem(CLocNote& note, int nLeft, int nPitch, const CRect& box, TStaveParams& params,
                                 CColumnBandCounts& bandCounts);

// The fuzzy solid-head test of the note's head box over the smoothed
// column profile from the box's left edge: 1 for a solid head, its score
// in dScore.
int SolidHeadTest(CLocNote& note, const int16_t* pProfile, double& dScore, TStaveParams& params);
// The fuzzy hollow-head test: 1 for a hollow head (filledHead 0); nStage1
// becomes 1 when its first stage passed.
int HollowHeadTest(CLocNote& note, const int16_t* pProfile, TStaveParams& params, int& nStage1);

// Head widths on the n values of a column profile, measured from its end
// (bFromEnd) or its start: by the drop below the profile's level, for an
// expected width a and head height b; -1 for an empty profile.
int WidthByDrop(const int16_t* pProfile, int n, int a, int b, bool bFromEnd);
// By the steps of the profile below its mean, for an expected width a.
int WidthBySteps(const int16_t* pProfile, int n, int a, bool bFromEnd);

// The square of side 2 (3 nSize / 2) centred on the box, for the nets.
TBox MakeNetBoxAroundRect(const TBox& box, int nSize);

} // namespace tv
