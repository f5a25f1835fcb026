#pragma once
// The chord of a tablature staff (tag 'tstm'): a duration chunk that owns
// fret numbers ('tnot'), one per string played, in the order they were
// added. It has no stem length, head layout or articulations; the voice
// slot gives its direction, and its rhythm shows only when asked for.

#include "Score/DurationChunk.h"
#include "Score/HeadList.h"
#include "Score/ObjectTags.h"

#include <memory>
#include <vector>

namespace tv {

class CTabulatureNoteChunk;

class CTabulatureStemChunk : public CDurationChunk {
public:
    static constexpr LONG TAG = TAG_TAB_STEM;
    // Pending lists: 1 the beam id, 2 the head ids.
    static constexpr size_t BEAM_ID_LIST = 1;
    static constexpr size_t HEAD_ID_LIST = 2;
    static constexpr int NO_FRET = 0x7FFFFFFF;
    // Voice slots a tablature staff uses: the first two.
    static constexpr int TAB_VOICES = 2;

    CTabulatureStemChunk(int nId, int nNoteValue = 4, int nDots = 0);
    // Destroys the fret numbers.
    ~CTabulatureStemChunk() override;

    // The duration body, the head ids and, from 579 on, the beam id.
    void Read(CZuzReader& reader) override;
    // A 'tnot' named in list 2 joins the heads; a 'bea-' named in list 1
    // becomes the beam (the pointer alone); the rest as for any duration
    // chunk.
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    void CollectInto(CScoreObjectList& objects) override;
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // A band above (slot 0) or below the staff, a head column wide; then
    // each fret number's item.
    void AddHitAreas(IDisplayItemPool& pool, int nHeadWidth, int x, std::vector<int>& rowItems) override;
    // The chord at its items, then each fret number at its own.
    void DrawAtDisplayItems(CPaintContext& context, const CLayoutStaffRow* pRow, int nFlags, int nMode) override;
    // The event goes when it holds this voice only; otherwise in a step of
    // its own the fret numbers, then the chunk.
    BOOL Delete(COperationManager* pRecorder) override;
    // The same, but the event stays even when this is its only voice.
    BOOL DeleteFromEvent(COperationManager* pRecorder);
    BOOL HasContent() const override;
    CChunk* FindChildById(int nId) override;
    // Note values always; dots, clusters, legato, tuplets and dynamics
    // lines while dots may be added; removing dots while there are some.
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    // The note-value tool: "Note 2/1" (16400) .. "Note 1/128" (16408);
    // 16403 outside the codes.
    int GetToolId() const override;
    // The beam tool.
    int GetMatchingToolIdA(const CToolPaletteState& state) const override;
    // The dots tool.
    int GetMatchingToolIdB(const CToolPaletteState& state) const override;
    void WriteDependents(CZuzWriter& writer, BOOL bCopy) override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    BOOL HasHeads() const override;
    // On a tablature staff into the chord in the slot (a rest there goes)
    // or a new one, each fret number on its string and fret; on a notation
    // staff into a stem, each fret number a head of its key. The copy takes
    // note value, voice number, dots and hidden flag.
    void CopyToVerticalEvent(CVerticalEventChunk* pEvent, int nSlot, COperationManager* pRecorder,
                             CPasteAssociationsMap* pPasteMap, const CPasteOptions* pOptions) override;
    // Takes 'tnot' heads only.
    CNoteBaseChunk* AddHead(std::unique_ptr<CNoteBaseChunk> pHead) override;
    std::unique_ptr<CNoteBaseChunk> RemoveHead(CNoteBaseChunk* pHead) override;
    int GetAccidentalSpace() const override;
    void CollectHeadKeys(std::vector<int>& keys) const override;
    void CollectNoteHeads(std::vector<CNoteBaseChunk*>& heads) const override;
    void UpdateHeadKeys() override;
    // The staff's top and bottom line on the own staff.
    int GetTopPosition() const override;
    int GetBottomPosition() const override;
    // Exactly in voice slot 1.
    BOOL IsStemDown() const override;

    // The chunk in the slot when it is not a rest (a rest there is deleted
    // first); otherwise a new tablature stem with the recorder's next id.
    // Null without a recorder, or when the event refuses it.
    static CDurationChunk* GetOrInsert(COperationManager* pRecorder, CVerticalEventChunk* pEvent, int nSlot,
                                       int nNoteValue);

    // A new fret number, played by a new MIDI note when the measure has a
    // MIDI partner.
    CTabulatureNoteChunk* CreateHead(int nId);
    int GetHeadCount() const { return static_cast<int>(m_heads.size()); }
    CTabulatureNoteChunk* GetHead(int nIndex) const;
    BOOL HasHeadOnString(int nString) const;
    CTabulatureNoteChunk* FindHeadOnString(int nString) const;
    // The smallest fret above 0; NO_FRET when none.
    int GetLowestFret() const;
    void CollectHeads(std::vector<CTabulatureNoteChunk*>& heads) const;
    // Joining two tablature voices: the other's fret numbers on strings
    // this chord leaves free move here, the shorter note value wins, and
    // an unbeamed chord joins the other's beam.
    void MergeFrom(COperationManager* pRecorder, CTabulatureStemChunk* pOther);
    // The event refreshes what it knows of its voices.
    void UpdateVerticalEvent();
    // The x of the rhythm: the event's x pointing down, half a width
    // further right pointing up.
    int GetLayoutX(int nWidth) const;
    // In 1/256 step.
    int GetTopY() const { return GetTopPosition() * 256; }
    int GetBottomY() const { return GetBottomPosition() * 256; }

private:
    CHeadList<CTabulatureNoteChunk> m_heads;
};

} // namespace tv
