#pragma once
// Sequences of recorded edits on a loaded score, replayed step by step:
// each step names an operation and the seed that picks its targets and
// values from the score as it then is, so a sequence read back from a
// failure report does the same again. After every step, undo and redo the
// model's invariants must hold; after the sequence undo gives back the
// loaded document byte for byte, redo the edited one, both with every MIDI
// key signature ahead of the notes of its tick, and the edited one
// loads with every object it holds (a load numbers the objects afresh and
// drops empty events) and, from the second reload on, saves to the same
// bytes. The edit-sequence fuzz
// driver draws the sequences; the tests replay those that once failed.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tv::editsequence {

using DocumentBytes = std::vector<BYTE>;

struct EditStep {
    std::string operation;
    uint32_t nSeed = 0;
};

// A document to edit: a ZUZ fixture or a score made through score creation.
struct EditSource {
    std::string name;
    DocumentBytes bytes;
};

struct EditFailure {
    // The step after which it broke; the sequence's length when it broke
    // in undo, redo or the save round trip.
    int nStep = -1;
    std::string operation;
    // "after the step", "undo", "redo", "reload" ...
    std::string stage;
    std::string invariant;
    BOOL IsSet() const { return nStep >= 0; }
};

// The names of every operation the driver knows, by family.
const std::vector<std::string>& EditOperationNames();
// The family an operation belongs to (the atom family under Source/Undo
// it mainly records).
std::string EditOperationFamily(const std::string& operation);

// The ZUZ fixtures the current reader loads, legacy versions included, and a
// few created scores.
// Those that load but break a model invariant unedited are left out, each
// named with the invariant in pLeftOut when given.
std::vector<EditSource> LoadEditSources(std::vector<std::string>* pLeftOut = nullptr);
// The source of that name; empty bytes when there is none.
DocumentBytes FindEditSource(const std::string& name);

std::vector<EditStep> RandomEditSequence(std::mt19937& random, int nSteps);

// Loads the document and runs the sequence with every check; the first
// failure, or none.
EditFailure RunEditSequence(const DocumentBytes& document, const std::vector<EditStep>& steps);

// Drops steps one at a time while the sequence still fails, until no
// single step can go; the failure is that of the shortest sequence.
std::vector<EditStep> ShortestFailingSequence(const DocumentBytes& document, std::vector<EditStep> steps,
                                              EditFailure& failure);
// The same for any runner of a sequence.
std::vector<EditStep> ShortestFailingSequence(std::vector<EditStep> steps, EditFailure& failure,
                                              const std::function<EditFailure(const std::vector<EditStep>&)>& run);

// The first line where two dumps differ, as "expected | found"; empty when
// they are the same.
std::string FirstDifferentLine(const std::string& strExpected, const std::string& strFound);

// The sequence as a table row to paste into a regression test.
std::string DescribeSequence(const std::string& source, const std::vector<EditStep>& steps);

} // namespace tv::editsequence
