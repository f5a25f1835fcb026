#pragma once
// A fret number of a tablature chord (tag 'tnot'): the string played (0 the
// lowest, on the staff's bottom line) and the fret. It sounds the open
// pitch of its string plus the fret. Keyboard entry types the fret digit by
// digit; the entry state says whether the next digit starts the number
// anew. Its tablature stem writes its record after its own.

#include "Score/NoteChunk.h"
#include "Score/ObjectTags.h"

namespace tv {

class CMidiNote;
class CPasteAssociationsMap;
class CStemChunk;
class CTabulatureStemChunk;

class CTabulatureNoteChunk : public CNoteBaseChunk {
public:
    static constexpr LONG TAG = TAG_TAB_NOTE;
    // Parameters beyond those of every head.
    enum TabParam { paramFret = 5, paramString };
    // Entry states: not being typed, the next digit replaces the fret, the
    // next digit is appended.
    enum EntryState { entryNone, entryStart, entryContinue };
    // The sub-kind of the string handle.
    static constexpr int HOT_SPOT_STRING = 6;
    // Frets a key may be placed on, and those typing and dragging keep to.
    static constexpr int MAX_PLACED_FRET = 24;
    static constexpr int MAX_FRET = 99;

    explicit CTabulatureNoteChunk(int nId);

    // Stem id, string, fret, and from 579 on velocity and key.
    void Read(CZuzReader& reader) override;
    // The 'tstm' list 0 names becomes the stem (the pointer alone).
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    // The string handle: dragged two steps or more up (down) the fret
    // number moves a string up (down), keeping its key; one on the target
    // string changes places with it. Nothing when a fret would leave
    // 0 .. 99. In the caller's step.
    void MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder) override;
    // The chord's layout hands the fret number its x and the row's line
    // spacing: an item 3/4 of a head column wide centred on x, a step above
    // and below the string, anchored at x.
    void AddDisplayItems(IDisplayItemPool& pool, int nSpacing, int x, std::vector<int>& rowItems);
    // The string handle at the middle of the fret number's item.
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // In a step of its own; the only fret number of its chord takes the
    // chord along (the event when that holds one voice only).
    BOOL Delete(COperationManager* pRecorder) override;
    // Leaves the chord alone even when it is the last fret number; in the
    // caller's step (directly without a history).
    BOOL DeleteFromChord(COperationManager* pRecorder);
    // Tablature has two voices: the voice mod 2. Into a chord already in
    // that slot, or a new one there with this chord's value and dots; the
    // only fret number takes its chord along to a free slot. A chord left
    // empty is deleted. Nothing for a negative voice, its own, or a slot
    // holding a rest. In the step "Change voice".
    void SetVoice(COperationManager* pRecorder, int nVoice) override;
    // Note-value and cluster tools inserted or removed, removing without a
    // tool, and voice tools.
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;
    // List 0 one entry (the stem), list 1 four that stay unused.
    void PrepareReferenceLists() override;
    // A fret number without a stem cannot be written: the writer is refused.
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    // The MIDI note that plays the fret number goes with it.
    void DeleteDirect() override;
    int GetParam(int nIndex) const override;
    // The open pitch of the string plus the fret.
    int GetMidiKey(BOOL bOwn) const override;
    // The current string first, then every other from 0 up: the first on
    // which the key lies 0 .. 24 frets above the open pitch takes it.
    // Nothing when none does.
    void SetMidiKey(int nKey, COperationManager* pRecorder) override;

    // A new fret number with the recorder's next id on the string; opens
    // no step. Null without a recorder.
    static CTabulatureNoteChunk* Create(COperationManager* pRecorder, CTabulatureStemChunk* pStem, int nString);
    // A new fret number sounding the key: on the string when it plays the
    // key, else on the first string that does. Null, and nothing left, when
    // no string plays it: fret 0 would sound the open string instead.
    static CTabulatureNoteChunk* CreateForKey(COperationManager* pRecorder, CTabulatureStemChunk* pStem, int nString,
                                              int nKey);
    // The string of a staff step: (step - the bottom line's) / 2. Nothing
    // below the bottom line.
    static CTabulatureNoteChunk* CreateAtStep(COperationManager* pRecorder, CTabulatureStemChunk* pStem, int nStep);
    // A new fret number of the target on this string and fret; the paste
    // map records it. Null without a recorder.
    CTabulatureNoteChunk* PasteInto(CTabulatureStemChunk* pTarget, COperationManager* pRecorder,
                                    CPasteAssociationsMap* pPasteMap);
    // A new head of the staff stem spelling this fret number's key; the
    // paste map records it.
    CNoteChunk* PasteIntoStaff(CStemChunk* pTarget, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap);

    // Keyboard entry, each in a step without a name.
    void TypeDigit(COperationManager* pRecorder, int nDigit);
    void EraseDigit(COperationManager* pRecorder);

    int GetString() const { return static_cast<int>(m_nString); }
    int GetFret() const { return static_cast<int>(m_nFret); }
    int GetEntryState() const { return m_nEntryState; }
    void SetEntryState(int nState) { m_nEntryState = nState; }
    // The open pitch of a string in the stem's measure; 0 for strings the
    // tuning lacks and without a measure.
    int GetOpenPitch(int nString) const;
    // The staff step of the string's line.
    int GetStringStep() const;
    CTabulatureStemChunk* GetTabStem() const;

protected:
    // The chord's event refreshes and the MIDI note takes key and velocity.
    // A fret or string outside 0 .. 255, which the record cannot hold, is
    // not stored: the fret number keeps its sound.
    void SetParam(int nIndex, int nValue) override;

private:
    DWORD m_nString = 0;
    DWORD m_nFret = 0;
    int m_nEntryState = entryNone;
};

} // namespace tv
