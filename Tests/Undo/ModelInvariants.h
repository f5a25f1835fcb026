#pragma once
// What must hold of a score after every edit, undo and redo: each chunk
// in exactly one list, in position order, with its owner links pointing
// back, object ids unique, spanner ends on live chunks, rhythm-error flags
// as the measures' durations say, playback groups holding the notes of the
// heads they span, a full grid of systems, staves and measures, and a
// layout that can be rebuilt. The edit-sequence driver and the tests share it.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <map>
#include <string>

namespace tv {

class CScore;

// Empty when everything holds; else the first broken invariant, named
// first ("ownership", "chunk order", "ids", "spanner ends", "rhythm flags",
// "grid", "context links", "playback groups", "layout"), then where it
// broke.
std::string CheckModelInvariants(CScore& score);

// How many objects of each tag the score would write, without the empty
// vertical events and their arpeggios, which a load drops, and without the
// spanners that lost an end they need, which a save leaves out: what a
// save and load must keep when the load renumbers the objects.
std::map<LONG, int> CountWrittenObjects(CScore& score);

} // namespace tv
