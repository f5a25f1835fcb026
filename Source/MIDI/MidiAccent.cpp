/*
 * Raises the velocity of the notes under a stem's accent mark: Render takes a percentage from
 * GetVelocityRaise and applies it to the heads whose note lies in the measure being rendered.
 */
#include "MIDI/MidiAccent.h"

#include "MIDI/MidiEvent.h"
#include "MIDI/MidiNote.h"
#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"

namespace tv {

int CMidiAccent::GetVelocityRaise() const
{
    // Sforzato and sforzando always stand out the same.
    constexpr int STRONG_ACCENT_RAISE = 30;
    if (TagCast<CStemChunk>(GetChunk()) == nullptr)
        return -1;
    if (GetKind() == kindSforzato || GetKind() == kindSforzando)
        return STRONG_ACCENT_RAISE;
    return GetPercent(CStemChunk::artAccentStrength);
}

void CMidiAccent::Render(CMidiMeasure* pMeasure)
{
    const auto* pStem = TagCast<CStemChunk>(GetChunk());
    const int nRaise = GetVelocityRaise();
    if (pStem == nullptr || nRaise < 0)
        return;
    for (int i = 0; i < pStem->GetHeadCount(); ++i) {
        const CNoteChunk* pHead = pStem->GetHead(i);
        CMidiNote* pNote = pHead->GetMidiNote();
        if (pNote == nullptr || pNote->GetMeasure() != pMeasure)
            continue;
        const int nVelocity = pHead->GetParam(CNoteBaseChunk::paramVelocity);
        // The sum starts from the head's value, so rendering twice does not add up: 80 with a
        // raise of 30 gives 80 + 2400 / 100 = 104.
        pNote->SetVelocity(ClampMidiData(nVelocity + nVelocity * nRaise / 100), TRUE);
    }
}

} // namespace tv
