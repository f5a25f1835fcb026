#pragma once
// What a measure tells its vertical events ('vert', 'vis~') about the clef
// and key in effect at them. The vertical event classes implement it.

#include <array>
#include <utility>
#include <vector>

namespace tv {

class CClefChunk;
class CNoteChunk;

// Note heads with the MIDI keys they sound, as the measure collects them
// from its events before heads are spelled again.
using HeadKeyPairs = std::vector<std::pair<CNoteChunk*, int>>;

// Alterations by octave (0 .. 10) and diatonic degree (0 .. 6 = C .. B):
// +1 sharp, -1 flat, 0 none; more for double alterations. Bytes hold them:
// every vertical event keeps two of these tables.
using CAccidentalState = std::array<std::array<signed char, 7>, 11>;

class IEventContext {
public:
    // Null: the measure's start clef. Moves the event from its old clef's
    // governed list to the new one's.
    virtual void SetClef(CClefChunk* pClef) = 0;
    // Applies the event's own accidentals to the state and takes its
    // alterations from it.
    virtual void UpdateAccidentalState(CAccidentalState& state) = 0;

protected:
    ~IEventContext() = default;
};

} // namespace tv
