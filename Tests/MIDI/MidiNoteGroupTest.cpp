#include "MIDI/MidiNoteGroup.h"

#include "Score/StemChunk.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// The groups read the stem's percentages when they play; bit 7 of a
// percentage switches its effect off.
TEST(MidiArticulationGroup, PercentagesComeFromTheBoundStem)
{
    struct Case {
        BYTE nStaccato, nTenuto, nAccent;
        int nStaccatoLength, nTenutoLength, nAccentRaise, nSforzatoRaise;
    };
    const Case cases[] = {
        {50, 30, 15, 240, 624, 15, 30},
        {0x80 + 50, 0x80 + 30, 0x80 + 15, 480, 480, 0, 30},
        {0, 0, 0, 1, 480, 0, 30}, // a staccato note still sounds
    };
    for (const Case& c : cases) {
        CStemChunk stem(1);
        CStemChunk::Articulations block = stem.GetArticulations();
        block[CStemChunk::artStaccatoLength] = c.nStaccato;
        block[CStemChunk::artTenutoLengthening] = c.nTenuto;
        block[CStemChunk::artAccentStrength] = c.nAccent;
        stem.ApplyArticulations(block);
        EXPECT_EQ(CMidiStaccatoTenuto(&stem, TRUE).GetSoundingLength(480), c.nStaccatoLength);
        EXPECT_EQ(CMidiStaccatoTenuto(&stem, FALSE).GetSoundingLength(480), c.nTenutoLength);
        EXPECT_EQ(CMidiAccent(&stem, CMidiAccent::typeAccent).GetVelocityRaise(), c.nAccentRaise);
        EXPECT_EQ(CMidiAccent(&stem, CMidiAccent::typeSoftAccent).GetVelocityRaise(), c.nAccentRaise);
        EXPECT_EQ(CMidiAccent(&stem, CMidiAccent::typeSforzato).GetVelocityRaise(), c.nSforzatoRaise);
        EXPECT_EQ(CMidiAccent(&stem, CMidiAccent::typeSforzando).GetVelocityRaise(), c.nSforzatoRaise);
    }
}

} // namespace
} // namespace tv
