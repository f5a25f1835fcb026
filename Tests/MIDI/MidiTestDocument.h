#pragma once
// The MIDI-only test document with the checks the MIDI model's tests share.

#include "MidiTestModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv::midi_test {

class RecordingDocument : public MidiOnlyDocument {
public:
    // Hint numbers as sent; the record's code must match.
    std::vector<int> HintNumbers() const
    {
        std::vector<int> numbers;
        for (const auto& [nHint, nCode] : hints) {
            EXPECT_EQ(nHint, nCode);
            numbers.push_back(nHint);
        }
        return numbers;
    }
};

// Undo and redo of the last step bring back the dumps before and after it.
inline void ExpectUndoRedo(RecordingDocument& doc, const std::string& strBefore,
                           std::string (*dump)(const CMidi&) = DumpBars)
{
    const std::string strAfter = dump(doc.midi);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(dump(doc.midi), strBefore);
    ASSERT_EQ(doc.history.Redo(), 1);
    EXPECT_EQ(dump(doc.midi), strAfter);
}

} // namespace tv::midi_test
