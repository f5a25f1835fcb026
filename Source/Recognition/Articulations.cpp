// The articulation record recognition fills for one stem.

#include "Recognition/Articulations.h"

namespace tv {

TArticulations::TArticulations()
{
    const CStemChunk::Articulations defaults = CStemChunk::GetDefaultArticulations();
    staccatoLength = defaults[CStemChunk::artStaccatoLength];
    tenutoLengthening = defaults[CStemChunk::artTenutoLengthening];
    accentStrength = defaults[CStemChunk::artAccentStrength];
}

void TArticulations::ApplyTo(CStemChunk& stem) const
{
    CStemChunk::Articulations block = stem.GetArticulations();
    block[CStemChunk::artStaccato] = static_cast<BYTE>(staccato);
    block[CStemChunk::artAccent] = static_cast<BYTE>(accent);
    block[CStemChunk::artSoftAccent] = static_cast<BYTE>(strongAccent);
    block[CStemChunk::artTurn] = static_cast<BYTE>(turn);
    block[CStemChunk::artTenuto] = static_cast<BYTE>(tenuto);
    // The block's byte 5 holds the zigzag without a stroke, byte 6 the one
    // with it, whatever the tools call them.
    block[CStemChunk::artMordent] = static_cast<BYTE>(invertedMordent);
    block[CStemChunk::artInvertedMordent] = static_cast<BYTE>(mordent);
    block[CStemChunk::artTremoloStrokes] = static_cast<BYTE>(tremolo);
    block[CStemChunk::artBowing] = static_cast<BYTE>(bowing);
    block[CStemChunk::artStaccatoLength] = staccatoLength;
    block[CStemChunk::artTenutoLengthening] = tenutoLengthening;
    block[CStemChunk::artAccentStrength] = accentStrength;
    stem.ChangeArticulations(nullptr, block);
}

} // namespace tv
