#include "MIDI/PitchSpelling.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

constexpr int SPELLING_FLATS = 0x20;
constexpr int SPELLING_SHARPS = 0x80;

TEST(PitchSpelling, KeysAreSpelledInTheKeySignature)
{
    struct Case {
        int nKey;
        int nKind;
        int nCount;
        tagSpelledPitch expected;
    };
    const Case cases[] = {
        {60, 0, 0, {5, 0, 0}},         // C4
        {61, 0, 0, {5, 1, 32}},        // Db4 without signature
        {66, 0, 0, {5, 3, 128}},       // F#4
        {66, SPELLING_SHARPS, 2, {5, 3, 128}},  // F#4 in D major
        {61, SPELLING_FLATS, 1, {5, 0, 128}},   // C#4 in F major
        {71, SPELLING_FLATS, 7, {6, 0, 32}},    // Cb5 under seven flats: the letter's octave
        {60, SPELLING_SHARPS, 7, {4, 6, 128}},  // B#3 under seven sharps
        {62, SPELLING_SHARPS, 6, {5, 0, 192}},  // C##4
        {60, SPELLING_FLATS, 7, {5, 1, 48}},    // Dbb4
        {69, SPELLING_SHARPS, 7, {5, 4, 192}},  // G##4
        {66, SPELLING_SHARPS, 99, {5, 3, 128}}, // a count beyond seven reads as seven
        {0, 0, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nKey);
        const tagSpelledPitch spelled = SpellMidiKey(c.nKey, c.nKind, c.nCount);
        EXPECT_EQ(spelled.nOctave, c.expected.nOctave);
        EXPECT_EQ(spelled.nStep, c.expected.nStep);
        EXPECT_EQ(spelled.nAccidental, c.expected.nAccidental);
    }
}

} // namespace
} // namespace tv
