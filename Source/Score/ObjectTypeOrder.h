#pragma once
// The fixed order of score object kinds. Objects read back from an
// in-memory copy are sorted by it before they are linked, so that every
// container links before its contents: score, part, staff, system, barline,
// measure, vertical event, duration chunks, note heads, then the other
// measure chunks and the spanner families.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/ScoreObject.h"

namespace tv {

// Number of kinds in the order; also the rank of every tag outside it.
// Ranks run to 78, so kinds without a rank sort with 'pdv~' and before
// 'lpv~', after every other kind.
constexpr int OBJECT_TYPE_RANK_COUNT = 77;

// The tag's rank (0 .. 78), or OBJECT_TYPE_RANK_COUNT for a tag outside the
// order.
int GetObjectTypeRank(LONG tag);
// Stable sort by the rank of each object's tag: objects of one rank keep
// the order they were read in.
void SortByTypeOrder(CScoreObjectOrder& objects);

} // namespace tv
