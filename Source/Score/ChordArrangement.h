#pragma once
// The accidentals of one time slot: each step with an accidental gets a
// column left of the heads so that accidentals of all voices stay clear of
// each other and of the stems and rests of the slot.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace tv {

class CVerticalEventChunk;

// One step that carries an accidental.
struct tagAccidentalRecord {
    int nStep = 0;
    int nHeadColumn = 0;   // the smallest column of the heads on the step
    int nAbove = 0;        // steps the glyph reaches above and below
    int nBelow = 0;
    int nWidth = 0;        // columns
    BOOL bUnflagged = FALSE;
    // Results.
    int nOrder = -1;
    int nColumn = 0;
    BOOL bPlaced = FALSE;
};

// A stem or rest of the slot: its column over the steps it covers.
struct tagColumnObstacle {
    int nLowStep;
    int nHighStep;
    int nColumn;
};

// Sorts the records (larger head column first, then the unflagged, then the
// higher step), numbers them in passes of records that fit under each other
// and gives each, in that order, the leftmost column its steps need: the
// obstacles on them, and the left edge of the accidentals already placed
// that reach them.
void PlaceAccidentals(std::vector<tagAccidentalRecord>& records, const std::vector<tagColumnObstacle>& obstacles);

// Sets the column offset of every voice chunk of the event and the
// accidental column of every head that carries an accidental: the chunks in
// their arrangement order (the voice-number byte), each stem right of the
// heads, flags and rests already placed on its steps unless its heads can be
// shared, each rest after everything on its steps.
void ArrangeVerticalEvent(CVerticalEventChunk* pEvent);

} // namespace tv
