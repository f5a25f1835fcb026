#pragma once
// Velocity as modulation: while the application asks for it, a stem or
// tablature chord sends the mean note-on velocity of its MIDI notes as a
// modulation controller event at its onset, on its own track. The group
// owns that event.

#include "MIDI/MidiNoteGroup.h"

namespace tv {

class CMidiControlEvent;

class CMidiVelocityAsMod : public CMidiNoteGroup {
public:
    static constexpr int CONTROLLER = 1;
    explicit CMidiVelocityAsMod(int nId) : CMidiNoteGroup(kindVelocityAsMod, nId) {}
    // Deletes its controller event and leaves its measures.
    ~CMidiVelocityAsMod() override;

    // The chord it reads; null unbinds it. Registers with the chord's MIDI
    // measure and the first track's measure of that bar, and takes the
    // chord's MIDI notes.
    void SetChunk(const CDurationChunk* pChunk);
    const CDurationChunk* GetChunk() const { return m_pChunk; }
    CMidiControlEvent* GetControllerEvent() const { return m_pEvent; }
    // The 14-bit controller value: the integer mean of the note-on
    // velocities of the chord's MIDI notes x 0x3FFF / 128; a head without a
    // MIDI note is left out, and -1 answers a chord without any.
    int GetControllerValue() const;

    void Relink() override;
    void OnEventDeleted(CMidiTrackEvent* pEvent) override;
    // The event stands at the chord's onset whichever measure renders.
    void Render(CMidiMeasure* pMeasure) override;

private:
    CMidiMeasure* GetChunkMeasure() const;
    // The chunk's measure and, when another, the first track's of its bar.
    std::vector<CMidiMeasure*> GetChunkMeasures() const;
    void DeleteControllerEvent();

    const CDurationChunk* m_pChunk = nullptr;
    CMidiControlEvent* m_pEvent = nullptr;
    BOOL m_bClearing = FALSE;
};

} // namespace tv
