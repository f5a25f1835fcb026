#pragma once
// Playback groups of notes that a score symbol joins: the notes under a
// slur, the trilled notes, the ends of a glissando or a two-note tremolo,
// the rolled chord of an arpeggio. Each is the
// MIDI partner of its symbol and holds the heads whose notes it shapes;
// what it plays comes with the sequencer.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/MidiSyncObject.h"

#include <vector>

namespace tv {

class CDurationChunk;
class CMidiMeasure;
class CMidiTrackEvent;
class CNoteBaseChunk;
class CStemChunk;

class CMidiNoteGroup : public CMidiSyncObject {
public:
    // An event the group produced is being destroyed.
    virtual void ForgetEvent(CMidiTrackEvent* /*pEvent*/) {}
    // Orders the groups of a measure.
    virtual int GetKind() const { return 0; }
    // Puts the group's events into the measure.
    virtual void RenderInto(CMidiMeasure* /*pMeasure*/) {}
    // Makes the group's events of the measure again at once.
    virtual void RerenderMeasure(CMidiMeasure* pMeasure) { RenderInto(pMeasure); }
    // The absolute tick of the group's first event; 0 without events.
    virtual int GetFirstEventTick() const { return 0; }

    // The measures the group's events lie in, kept consistent with the
    // measures' lists of groups: each side asks the other first.
    void AttachMeasure(CMidiMeasure* pMeasure);
    void DetachMeasure(CMidiMeasure* pMeasure);
    BOOL HasMeasure(const CMidiMeasure* pMeasure) const;
    const std::vector<CMidiMeasure*>& GetMeasures() const { return m_measures; }

    // A head once only.
    void AddNote(const CNoteBaseChunk* pNote);
    void RemoveNote(const CNoteBaseChunk* pNote);
    void Clear();
    BOOL Contains(const CNoteBaseChunk* pNote) const;
    const std::vector<const CNoteBaseChunk*>& GetNotes() const { return m_notes; }
    // The group's events must be made again.
    void Refresh() { ++m_nRefreshCount; }
    int GetRefreshCount() const { return m_nRefreshCount; }

private:
    std::vector<const CNoteBaseChunk*> m_notes;
    std::vector<CMidiMeasure*> m_measures;
    int m_nRefreshCount = 0;
};

// Lengthens its notes by the slur's extend duration.
class CMidiSlur : public CMidiNoteGroup {
public:
    // -1: all voices.
    explicit CMidiSlur(int nVoice) : m_nVoice(nVoice) {}
    int GetVoice() const { return m_nVoice; }

private:
    int m_nVoice;
};

// Plays its notes as alternations at the trill's permutation level.
class CMidiTrill : public CMidiNoteGroup {
public:
    explicit CMidiTrill(int nVoice) : m_nVoice(nVoice) {}
    int GetVoice() const { return m_nVoice; }

private:
    int m_nVoice;
};

// The group of a spanner that joins notes of one voice (-1: all voices).
class CMidiVoiceNoteGroup : public CMidiNoteGroup {
public:
    explicit CMidiVoiceNoteGroup(int nVoice) : m_nVoice(nVoice) {}
    int GetVoice() const { return m_nVoice; }

private:
    int m_nVoice;
};

// Plays the slide from its first note to its second.
class CMidiGlissando : public CMidiVoiceNoteGroup {
public:
    using CMidiVoiceNoteGroup::CMidiVoiceNoteGroup;
};

// Plays the two chords of a two-note tremolo in alternation.
class CMidiAltTremolo : public CMidiVoiceNoteGroup {
public:
    using CMidiVoiceNoteGroup::CMidiVoiceNoteGroup;
};

// A playback group a stem makes for one of its marks. It is bound to the
// stem and reads the stem's playback percentages when it plays.
class CMidiArticulationGroup : public CMidiNoteGroup {
public:
    explicit CMidiArticulationGroup(const CStemChunk* pStem) : m_pStem(pStem) {}
    const CStemChunk* GetStem() const { return m_pStem; }
    int GetId() const { return -1; }

protected:
    // The low 7 bits of a percentage byte; -1 when its bit 7 switches it off.
    int GetPercent(int nByte) const;

private:
    const CStemChunk* m_pStem;
};

class CMidiAccent : public CMidiArticulationGroup {
public:
    enum Type { typeSforzato = 4, typeSforzando = 5, typeSoftAccent = 6, typeAccent = 7 };
    CMidiAccent(const CStemChunk* pStem, int nType) : CMidiArticulationGroup(pStem), m_nType(nType) {}
    int GetType() const { return m_nType; }
    // Percent the velocity rises by: the stem's accent strength for accents,
    // 30 for sforzato and sforzando whatever the stem says.
    int GetVelocityRaise() const;

private:
    int m_nType;
};

class CMidiStaccatoTenuto : public CMidiArticulationGroup {
public:
    CMidiStaccatoTenuto(const CStemChunk* pStem, BOOL bStaccato)
        : CMidiArticulationGroup(pStem), m_bStaccato(bStaccato)
    {
    }
    BOOL IsStaccato() const { return m_bStaccato; }
    // Staccato: the stem's percent of the length; tenuto: the length plus
    // its percent. At least 1.
    int GetSoundingLength(int nLength) const;

private:
    BOOL m_bStaccato;
};

class CMidiMordent : public CMidiArticulationGroup {
public:
    // 0 mordent, 1 inverted mordent.
    CMidiMordent(const CStemChunk* pStem, int nKind) : CMidiArticulationGroup(pStem), m_nKind(nKind) {}
    int GetKind() const { return m_nKind; }

private:
    int m_nKind;
};

class CMidiTremolo : public CMidiArticulationGroup {
public:
    using CMidiArticulationGroup::CMidiArticulationGroup;
};

class CMidiTurn : public CMidiArticulationGroup {
public:
    using CMidiArticulationGroup::CMidiArticulationGroup;
};

// Sends the mean velocity of a chord's notes as the modulation controller
// at the chord's start, for a stem or tablature chord while the
// application asks for it.
class CMidiVelocityAsMod : public CMidiNoteGroup {
public:
    static constexpr int CONTROLLER = 1;
    // The chord it reads; null unbinds it.
    void SetChunk(const CDurationChunk* pChunk) { m_pChunk = pChunk; }
    const CDurationChunk* GetChunk() const { return m_pChunk; }
    int GetId() const { return -1; }
    // The 14-bit controller value: the mean velocity of the chord's notes
    // x 0x3FFF / 128; -1 when it has none, and nothing is sent.
    int GetControllerValue() const;

private:
    const CDurationChunk* m_pChunk = nullptr;
};

// Plays its notes rolled over spread / 128 of the time to the end of the
// chord's shortest note.
class CMidiArpeggio : public CMidiNoteGroup {
};

} // namespace tv
