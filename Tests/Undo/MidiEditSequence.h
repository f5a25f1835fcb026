#pragma once
// Sequences of recorded edits on a MIDI-only document, replayed step by
// step as the score's edit sequences are: each step names an edit of the
// MIDI model and the seed that picks its targets and values. After every
// step its undo and redo must give back the model dumps before and after
// it, every value and instrument included; after the sequence undo gives
// back the document as made, redo the edited one.

#include "EditSequence.h"

namespace tv::editsequence {

// The names of every MIDI edit the driver knows.
const std::vector<std::string>& MidiEditOperationNames();

std::vector<EditStep> RandomMidiEditSequence(std::mt19937& random, int nSteps);

// Makes the MIDI-only document of the seed (parts, bars, tracks,
// instruments and events of every kind) and runs the sequence on it; the
// first failure, or none.
EditFailure RunMidiEditSequence(uint32_t nDocumentSeed, const std::vector<EditStep>& steps);

} // namespace tv::editsequence
