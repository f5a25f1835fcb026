#pragma once
// The key signature of a run of measures of one staff (tag 'kysg'). It has
// no place in a chunk list: it keeps the measures it governs, the first of
// them the one where it stands, and each of them points back to it. Key
// signatures of one staff are chained in measure order.
//
// It has no single owner: the measures it governs hold it together, and it
// goes when the last of them lets go.

#include "Score/Chunk.h"
#include "Score/EventContext.h"

#include <array>
#include <vector>

namespace tv {

class CMeasure;

class CKeySignatureChunk : public CChunk {
public:
    static constexpr LONG TAG = MakeTag("kysg");

    static constexpr int KIND_SHARPS = 0x80;
    static constexpr int KIND_FLATS = 0x20;
    static constexpr int MAX_COUNT = 7;
    // Degrees (0 = C .. 6 = B) in the order the accidentals are written.
    static constexpr std::array<int, MAX_COUNT> SHARP_ORDER = {3, 0, 4, 1, 5, 2, 6};
    static constexpr std::array<int, MAX_COUNT> FLAT_ORDER = {6, 2, 5, 1, 4, 0, 3};

    // No accidentals, no courtesy, no measures, no neighbours.
    explicit CKeySignatureChunk(int nId);
    // Leaves the chain and every governed measure.
    ~CKeySignatureChunk() override;

    // A count above 7 marks the stream damaged.
    void Read(CZuzReader& reader) override;
    // Sorts the measures.
    void PostLoad() override;
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // Recording: the values and visibility first, so that undo restores
    // them, then the delete; in a step of its own.
    BOOL Delete(COperationManager* pRecorder) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;

    // The measure leaves its former key signature (which is not deleted)
    // and joins this one's sorted list.
    void AttachMeasure(CMeasure* pMeasure);
    // With bDeleteWhenEmpty, a key signature left without measures goes to
    // pRemoved (when given) and deletes itself.
    void DetachMeasure(CMeasure* pMeasure, BOOL bDeleteWhenEmpty, CScoreObjectList* pRemoved);
    void Set(int nCount, int nKind, BOOL bCourtesy);
    // Through the recorder; directly, with the staff's keys rechained,
    // without history.
    void Change(COperationManager* pRecorder, int nCount, int nKind, BOOL bCourtesy);
    void SetHidden(COperationManager* pRecorder, BOOL bHidden);
    // Answers the measure's key signature afterwards.
    static CKeySignatureChunk* Insert(COperationManager* pRecorder, int nId, CMeasure* pMeasure);

    int GetCount() const { return m_nCount; }
    int GetKind() const { return m_nKind; }
    BOOL IsFlats() const { return m_nKind == KIND_FLATS; }
    // The key as a number, sharps positive, flats negative; 0 for another
    // kind.
    int GetKey() const;
    BOOL IsCourtesy() const { return m_bCourtesy; }
    // The measure where it stands; null without measures.
    CMeasure* GetMeasure() const;
    const std::vector<CMeasure*>& GetMeasures() const { return m_measures; }
    // Whether it begins at the measure: the first measure it governs.
    BOOL StartsAt(const CMeasure* pMeasure) const { return !m_measures.empty() && m_measures.front() == pMeasure; }
    CKeySignatureChunk* GetNext() const { return m_pNext; }
    CKeySignatureChunk* GetPrevious() const { return m_pPrevious; }
    void SetNext(CKeySignatureChunk* pNext) { m_pNext = pNext; }
    void SetPrevious(CKeySignatureChunk* pPrevious) { m_pPrevious = pPrevious; }

    // Naturals that cancel the previous key.
    int GetCancelCount() const;
    // 0 when, after the previous key, nothing changes.
    int GetWidth(int nSpacing, BOOL bAfterPrevious) const;
    // Into a zeroed state: the key's alterations in every octave.
    void FillAccidentalState(CAccidentalState& state) const;

private:
    void SortMeasures();

    std::vector<CMeasure*> m_measures;
    BYTE m_nKind = 0;
    BYTE m_nCount = 0;
    BYTE m_bCourtesy = 0;
    CKeySignatureChunk* m_pNext = nullptr;
    CKeySignatureChunk* m_pPrevious = nullptr;
};

// Creates the key signature in the measure and rechains the staff's keys;
// no undo. Answers the measure's key signature.
CKeySignatureChunk* InsertKeySignatureDirectly(CMeasure* pMeasure, int nId);
// Destroys the key signature and rechains its staff's keys; no undo.
void DeleteKeySignatureDirectly(CKeySignatureChunk* pKeySignature);

} // namespace tv
