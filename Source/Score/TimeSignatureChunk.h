#pragma once
// The meter of a run of systems (tag 'tmsg'). It keeps the systems it
// governs, the first of them the one where it is written; each system
// points to the time signature in force and its measures take their length
// from it. A denominator of 0 shows a symbol: common time for numerator 4,
// cut time for 2.
//
// It has no single owner: the systems it governs hold it together, and it
// goes when the last of them lets go.

#include "Score/Chunk.h"

#include <utility>
#include <vector>

namespace tv {

class CPasteAssociationsMap;
class CSystem;

class CTimeSignatureChunk : public CChunk {
public:
    static constexpr LONG TAG = MakeTag("tmsg");

    // Common time: 4 over 0, courtesy on.
    explicit CTimeSignatureChunk(int nId);
    // The systems it still governs forget it.
    ~CTimeSignatureChunk() override;

    void Read(CZuzReader& reader) override;
    // Sorts the systems.
    void PostLoad() override;
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // The values and visibility first, so that undo restores them, then the
    // delete; in a step of its own. Needs a recorder with a history.
    BOOL Delete(COperationManager* pRecorder) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;

    // The system leaves a different former signature (deleted when it
    // governs nothing more) and joins this one.
    void AttachSystem(CSystem* pSystem, BOOL bSort);
    // With bDeleteWhenEmpty, a signature left without systems deletes itself.
    void DetachSystem(CSystem* pSystem, BOOL bDeleteWhenEmpty);
    void SetMeter(int nNumerator, int nDenominator, BOOL bCourtesy);
    void Change(COperationManager* pRecorder, int nNumerator, int nDenominator, BOOL bCourtesy);
    void SetHidden(COperationManager* pRecorder, BOOL bHidden);
    // Answers the system's time signature afterwards. One that started at
    // the system is deleted first (recorded).
    static CTimeSignatureChunk* Insert(COperationManager* pRecorder, CSystem* pSystem, int nId);
    // The target shows this signature from its system on: its own signature
    // takes the values, or a new one does (an id of the target's manager);
    // the paste map learns which. Recorded with a history, else direct.
    // Answers the target's signature; null for a system outside a part.
    CTimeSignatureChunk* CopyToSystem(CSystem* pTarget, COperationManager* pRecorder,
                                      CPasteAssociationsMap* pPasteMap) const;

    int GetNumerator() const { return m_nNumerator; }
    int GetDenominator() const { return m_nDenominator; }
    BOOL IsCourtesy() const { return m_bCourtesy; }
    // Numerator and denominator, the symbol's denominator being the numerator.
    std::pair<int, int> GetMeter() const;
    // Duration units of one bar: a whole note when the denominator is 0.
    int GetBarLength() const;
    // Duration units of one beat.
    int GetBeatLength() const;
    // The system where it is written; null without systems.
    CSystem* GetSystem() const;
    // The room the signature takes at a line spacing: two spaces for a
    // symbol or single digits, a space and a half more for each further
    // digit of the wider number, whose figures stand about a space and a
    // half wide.
    int GetWidth(int nSpacing) const;
    const std::vector<CSystem*>& GetSystems() const { return m_systems; }
    // Whether it begins at the system: the first system it governs.
    BOOL StartsAt(const CSystem* pSystem) const { return !m_systems.empty() && m_systems.front() == pSystem; }

private:
    void SortSystems();

    std::vector<CSystem*> m_systems;
    // FALSE from an unsorted attach until the next sort; the list is kept
    // in order by inserting while it holds.
    BYTE m_bSystemsInOrder = TRUE;
    BYTE m_bCourtesy = 1;
    int m_nNumerator = 4;
    int m_nDenominator = 0;
};

// Notes of the denominator's value in one beam group of the meter n/d.
int GetBeamGroupBeats(int nNumerator, int nDenominator);

// The insert and delete rules of the undo atoms, without undo: a new
// signature takes over the run of bars that shared the system's former
// one; a deleted signature's bars go back to the signature before it.
CTimeSignatureChunk* InsertTimeSignatureDirectly(CSystem* pSystem, int nId);
void DeleteTimeSignatureDirectly(CTimeSignatureChunk* pTimeSignature);

} // namespace tv
