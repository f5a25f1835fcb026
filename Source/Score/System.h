#pragma once
// One column of a part (tag 'syst'): the bar, or run of bars under a
// multi-measure rest, that all staves share. It holds one measure per
// staff, in the manager's staff order, the barlines at its two edges
// (shared with the neighbouring systems), its width and layout parameters
// and the time signature in force.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/Direction.h"
#include "Score/ScoreObject.h"

#include <map>
#include <memory>
#include <vector>

namespace tv {

class CBarlineChunk;
class CDC;
class CMeasure;
class CMidiSystem;
class CObjectIdCounter;
class COperationManager;
class CPart;
class CPasteAssociationsMap;
struct CPasteOptions;
class CScore;
class CStaff;
class CSystemManager;
class CTimeSignatureChunk;
class CZuzWriter;
class IPropertiesOwner;
class ISelectionCollector;

// The document's playback choice for time signatures: 1 plays every
// measure as written, whatever a system's lock says.
constexpr UINT PROPERTY_TIME_SIGNATURE_PLAYBACK = 8321;

class CSystem : public CScoreObject {
public:
    static constexpr LONG TAG = MakeTag("syst");

    // The layout parameter kinds of GetLayoutParam and SetLayoutParam.
    enum LayoutParam {
        paramVerticalGap,
        paramLeftIndent,
        paramRightIndent,
        paramNamePosition,
        paramSpaceAbove,
        paramLockToTimeSignature,
        paramCount
    };
    // Pending reference lists while reading.
    static constexpr size_t MEASURE_ID_LIST = 0;
    static constexpr size_t PART_ID_LIST = 1;
    static constexpr size_t BARLINE_ID_LIST = 2;
    static constexpr size_t TIME_SIGNATURE_ID_LIST = 3;
    static constexpr int DEFAULT_WIDTH = 10668;
    static constexpr int DEFAULT_START_TEMPO = 120;
    // The most bars one multi-measure rest may stand for: with at most
    // 0xFFFF systems a part the bar numbers stay far from the int limit.
    static constexpr int MAX_MULTI_REST = 0x7FFF;

    // nMeasureSlots empty slots; width 10668; parameters 0 .. 4 zero and 5
    // (lock to the time signature) one; no barlines, no time signature.
    CSystem(int nId, int nMeasureSlots, CSystemManager* pOwner, int nIndex);
    // Lets go of both barlines (a barline no other system holds goes with
    // it) and deletes every measure.
    ~CSystem() override;
    CSystem(const CSystem&) = delete;
    CSystem& operator=(const CSystem&) = delete;

    CSystemManager* GetManager() const { return m_pOwner; }
    void SetManager(CSystemManager* pOwner) { m_pOwner = pOwner; }
    CPart* GetPart() const;
    CScore* GetScore() const;
    // Null without a score document.
    IPropertiesOwner* GetDocumentSettings() const;
    // Position in the manager; RenumberBars keeps it current.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }
    BOOL IsFirstSystem() const;
    // The system after (before) this one: through the barline on that side
    // when there is one, else by index; null at the end.
    CSystem* GetNext() const;
    CSystem* GetPrevious() const;
    // GetNext or GetPrevious, by the direction.
    CSystem* GetNeighbour(Direction direction) const;

    // Sets owner, width and index and makes one new measure per staff (ids
    // from the manager's counter), registered with each staff at the index.
    void InitWithMeasures(CSystemManager* pOwner, const std::vector<CStaff*>& staves, int nIndex, int nWidth);
    // The same with exactly one measure, of the id, for the first staff;
    // index 0.
    void InitWithOneMeasure(CSystemManager* pOwner, const std::vector<CStaff*>& staves, int nMeasureId, int nWidth);
    // Every empty slot gets a new measure attached to it and its staff;
    // answers the staff count.
    int EnsureMeasures();
    // After staves were inserted or removed: one slot per staff, each
    // measure in the slot of its own staff. A measure whose staff is gone
    // has no slot left and is deleted.
    void RealignMeasures(const std::vector<CStaff*>& staves);

    int GetMeasureCount() const { return static_cast<int>(m_measures.size()); }
    // Null out of range.
    CMeasure* GetMeasure(int nSlot) const;
    // Adopts the measure into the slot and makes this its system; answers
    // it. The slots grow to hold the index; a measure the slot held goes.
    CMeasure* AdoptMeasureAt(int nSlot, std::unique_ptr<CMeasure> pMeasure);
    // Adopts a measure its caller held; one already in the slot stays.
    void SetMeasureAt(int nSlot, CMeasure* pMeasure);
    // Hands the measure out of its slot, which becomes empty, to the
    // caller; the measure still names this system until it is adopted
    // elsewhere or goes. Null for an empty slot or one out of range.
    std::unique_ptr<CMeasure> TakeMeasureAt(int nSlot);
    // -1 when the measure holds no slot here.
    int IndexOfMeasure(const CMeasure* pMeasure) const;
    // Null when no measure has the id.
    CMeasure* FindMeasureById(int nId) const;
    // The n-th measure of a normal staff; null when there is none.
    CMeasure* GetRegularMeasure(int n) const;
    // First and last measure whose shown flag is set; null when none is.
    CMeasure* GetFirstShownMeasure() const;
    CMeasure* GetLastShownMeasure() const;
    BOOL HasNoShownMeasure() const { return GetFirstShownMeasure() == nullptr; }
    BOOL HasSelectedMeasure() const;
    // Some measure carries the highlight mark of the MIDI play order.
    BOOL HasHighlightedMeasure() const;
    BOOL HasRepeatLastMeasure() const;
    // One per chunk tag of the shown measures (with a key signature they
    // start), and the time signature when it starts here.
    void CountTags(std::map<LONG, int>& counts) const;
    // The vertical events of its measures that hold a selected voice chunk.
    int CountEventsWithSelection() const;
    // Each measure adds what of it is selected.
    void CollectSelection(ISelectionCollector& collector);
    // The measure of the staff nStaff (of every staff when -1) hands all it
    // holds to the collector, or is appended to the list.
    void ForStaffFilter(ISelectionCollector& collector, int nStaff);
    void ForStaffFilter(std::vector<CMeasure*>& measures, int nStaff) const;
    // A measure among the first n slots has its rhythm-error flag set.
    BOOL HasRhythmErrorAbove(int n) const;
    void MarkAllRhythmErrors();
    // Every measure's rhythm-error flag from its check, in slot order, and
    // every flag set when a check finds the system's length missed.
    void UpdateRhythmErrors();
    // Every measure is empty and no time signature starts here.
    BOOL AreAllMeasuresEmpty() const;
    // ORs bit i into the array (32 bits a word, grown as needed) for every
    // shown measure i.
    void GetShownMask(std::vector<DWORD>& mask) const;
    // Every measure with an image region moves it nOffset page images on.
    void ShiftImagePages(int nOffset);
    void ClearMeasureSelection();
    // The staff of the measure in the slot; null for an empty slot.
    CStaff* GetStaffOfMeasure(int nSlot) const;
    void CleanUpRecognisedEvents(COperationManager* pManager);
    void ReorderVoices(COperationManager* pManager, BOOL bGraceOnly);
    // Every measure deletes its selected content.
    void DeleteSelection(COperationManager* pRecorder);
    // Every measure deletes the chunks and voices that report themselves
    // invalid.
    void RemoveInvalidChunks(COperationManager* pRecorder);
    // A centred whole rest in every measure.
    void AddBarRests(COperationManager* pRecorder);
    // The measures of normal (not ossia) staves are shown.
    void ShowRegularMeasures(COperationManager* pRecorder);
    // The target's measure of each slot takes this one's parameters
    // (CMeasure::CopyParamsTo with the two flags), then the target system
    // layout parameters 0 to 3, and the space above too unless bWithShown.
    void CopyLayoutTo(CSystem* pTarget, COperationManager* pRecorder, BOOL bWithShown, BOOL bSkipLines) const;
    // Every key signature that starts at a measure of the system is set again
    // to its own key, shown as a courtesy at the end of the previous row.
    void RestateKeySignatures(COperationManager* pRecorder);
    // The key signature starting at the first shown measure (the first
    // measure when none is shown) becomes every measure's own: the others'
    // own key signatures take its key, kind and courtesy flag, and a
    // measure without one gets one. Without such a model every other
    // measure's own key signature goes.
    void UnifyKeySignatures(COperationManager* pRecorder);
    // Clears the marked flag of the measures, the right barline (the left
    // one too when asked: only the first system owns it) with their mark
    // items, and the time signature.
    void ClearMarks(BOOL bLeftBarline);
    // Every measure's texts of a style the map names take the mapped one.
    void RemapTextStyles(COperationManager* pRecorder, const std::map<int, int>& styleMap);
    // Texts of the style go back to style 0; selected texts take the style.
    void ResetTextStyle(COperationManager* pRecorder, int nStyle);
    void SetSelectedTextStyle(COperationManager* pRecorder, int nStyle);
    // The selected measures of regular (not ossia) staves are beamed again
    // by beat (CMeasure::RebeamVoices); TRUE when there was one.
    BOOL RebeamSelectedMeasures(COperationManager* pRecorder);
    // The same for every measure of a regular staff.
    void RebeamRegularMeasures(COperationManager* pRecorder);
    // Every measure measures its texts and lyrics with the device context.
    void MeasureTexts(CDC* pDC);
    // The measures with all they hold, and the time signature, are
    // deselected.
    void DeselectAll();

    CBarlineChunk* GetLeftBarline() const { return m_pLeftBarline; }
    CBarlineChunk* GetRightBarline() const { return m_pRightBarline; }
    // Lets go of the barline on that side (which deletes itself when no
    // system holds it any more, after appending itself to pRemoved when
    // given) and takes the new one, which then names this system on that
    // side.
    void SetBarline(BOOL bLeft, CBarlineChunk* pBarline, CScoreObjectList* pRemoved);
    void ClearBarline(BOOL bLeft, CScoreObjectList* pRemoved) { SetBarline(bLeft, nullptr, pRemoved); }
    // After a load links a damaged file, a system and a barline may name
    // each other one way only: this side forgets such a barline, and the
    // barline (CBarlineChunk::DropUnconfirmedSystems) such a system, so
    // that neither keeps a pointer the other's end will not clear.
    void DropUnconfirmedBarlines();
    // The number on the left barline; 0 without one.
    int GetBarNumber() const;
    // The left barline breaks the page here, or keeps this system on the
    // line of the one before.
    BOOL StartsWithForcedBreak() const;
    BOOL IsKeptWithPrevious() const;
    // The width plus that of every following system kept with it.
    int GetWidthWithKeptSystems() const;

    int GetMultiRest() const { return m_nMultiRest; }
    // In a step of its own; a count other than 0 first empties every
    // measure of its vertical events.
    void SetMultiRestRecorded(COperationManager* pRecorder, int nCount);
    // The MIDI bar that mirrors this system, null when none does.
    CMidiSystem* GetMidiSystem() const;
    // The bar takes the governing meter (4/4 without one; a denominator
    // below 1 plays as the numerator), the multi-measure rest as its
    // repeat count and the own-meter flag; the part's tracks end anew.
    void ApplyMeterToMidi(CMidiSystem* pBar) const;
    int GetStartTempo() const { return m_nStartTempo; }
    void SetStartTempo(int nTempo) { m_nStartTempo = nTempo; }

    int GetWidth() const { return m_nWidth; }
    int GetDisplayWidth() const { return m_nDisplayWidth; }
    // Through the recorder when it records, else directly.
    void SetWidthRecorded(COperationManager* pRecorder, int nWidth);
    void ScaleDisplayWidth(double dFactor);
    // Where the layout line put the notes: x from the system's left edge at
    // which they begin, and the width kept free at its right end for
    // courtesy signatures. Not stored; 0 until the part is laid out.
    int GetLayoutLeft() const { return m_nLayoutLeft; }
    void SetLayoutLeft(int x) { m_nLayoutLeft = x; }
    int GetRightReserve() const { return m_nRightReserve; }
    void SetRightReserve(int nWidth) { m_nRightReserve = nWidth; }
    // Parameter 5 as 0 or 1; 0 for other kinds.
    int GetLayoutParam(int nKind) const;
    void SetLayoutParamRecorded(COperationManager* pRecorder, int nKind, int nValue);
    // The lock (parameter 5), unless the document plays every measure as
    // written.
    BOOL IsLockedToTimeSignature() const;
    // The MIDI bar measures by its meter while the system is locked, else
    // by the system's duration.
    void UpdateMidiMeterLock();
    // Parameters 0 .. 4 and the width become value x percent / 100, then
    // every measure's layout lengths; recorded when the recorder records.
    void Scale(COperationManager* pRecorder, int nPercent);

    CTimeSignatureChunk* GetTimeSignature() const { return m_pTimeSignature; }
    // Stores the signature, first letting go of another one (deleted when
    // it governs nothing more), and checks every measure's rhythm again.
    void AttachTimeSignaturePointer(CTimeSignatureChunk* pTimeSignature);
    // The signature numerator/denominator, a new one written here first
    // when none starts here; nothing changes when the signature in force
    // already has the values. Recorded when the recorder records. Answers
    // the system's signature.
    CTimeSignatureChunk* SetTimeSignature(COperationManager* pRecorder, int nNumerator, int nDenominator);
    // The signature that starts here is set again to its own values, shown
    // as a courtesy.
    void RestateTimeSignature(COperationManager* pRecorder);
    // The time signature starts here: the system before has another one
    // (or there is none).
    BOOL StartsTimeSignature() const;
    // Where a time signature starts, the room it takes at the line
    // spacing nUnit (two units for single figures), else 0.
    int TimeSignatureSpace(int nUnit) const;

    // System editing; each change is recorded when the recorder records.
    // A new system after this one takes the content right of x (a width
    // from the left edge) and the width beyond it; a multi-measure rest
    // moves along when x lies in the first half. Answers the new system.
    CSystem* Split(int x, COperationManager* pRecorder);
    // Hands the time signature and the measures' start items on, records
    // what undo needs and deletes the system.
    void Delete(COperationManager* pRecorder);
    // Width and barline styles recorded, the time signature starting here
    // deleted and every measure emptied: the last system of a part is
    // emptied, not deleted.
    void ResetContents(COperationManager* pRecorder);
    // Out of the grid (the side as RemoveSystem takes it) and deleted;
    // with a list, the system, its measures' chunks and measures and its
    // time signature are appended first.
    void Destroy(int nSide, CScoreObjectList* pDeleted);
    // An empty system starting no time signature is destroyed; with
    // bEndsOnly only when it is not between systems with music. TRUE when
    // it went.
    static BOOL DestroyIfRemovable(CSystem* pSystem, CScoreObjectList* pDeleted, BOOL bEndsOnly);
    // Before an empty system goes: a clef change at the end of one of its
    // measures becomes the start clef of the staff's next measure.
    void CarryClefChangesOnward(CObjectIdCounter* pCounter);
    // A time signature starting here is restated at the next system unless
    // one starts there; the measures move their own start items there.
    void HandOverTo(COperationManager* pRecorder, CSystem* pNext);
    // The next system's measures merge into this one's; a multi-measure
    // rest of either stays when this system holds no events.
    void AbsorbNext(CSystem* pNext, COperationManager* pRecorder, BOOL bKeepPositions);
    // Exchanges the shown rows of regular staves by the order (the target
    // row of each shown row); count must be the number of shown regular
    // rows. With ROWS_TO_PART_END the following systems follow.
    static constexpr int ROWS_TO_PART_END = 8;
    void ReorderRows(const std::vector<int>& order, int nCount, COperationManager* pRecorder, int nMode);
    // The rows of this system down to its last shown one go, in order, after
    // the other system's last shown row (onto staves added to the part
    // where the other runs out of rows, with the flags and template of the
    // row's staff); the MIDI bar's events follow and this system is
    // deleted. FALSE when no staff could be had.
    BOOL MoveShownRowsInto(CSystem* pOther, COperationManager* pRecorder);
    // The ossia rows above and below the two grid positions are exchanged
    // level by level.
    static void SwapOssiaRows(COperationManager* pRecorder, CStaff* pStaffA, CSystem* pSystemA, CStaff* pStaffB,
                              CSystem* pSystemB);
    // Pastes the system into the target part at the running index (which
    // advances): a new or the existing system there, the measures matched
    // to the target's staves by template, the time signature, parameters,
    // a barline and the multi-measure rest. Answers the target system.
    virtual CSystem* CopyInto(CSystemManager* pTarget, int& nIndex, COperationManager* pRecorder,
                              CPasteAssociationsMap* pPasteMap, CPasteOptions& options);

    // Lets every measure compute the time positions of its chunks.
    void UpdateTimePositions();
    // The same for this system and the following ones under its time
    // signature: their bar length follows the signature.
    void UpdateTimePositionsOfMeterRun();
    // The measures' time positions, then the spacing pass, which may widen
    // the system unless the document constrains measure widths.
    void UpdateSpacing(COperationManager* pRecorder);

    // Length in duration units: the largest content end of the measures.
    DWORD GetDuration() const { return m_dwDuration; }
    void UpdateDuration();

    // Copy mark of the system, its measures and its time signature.
    void SetCopyMark(BOOL bCopyMark) override;
    BOOL MarkFromSelection() override;
    // The 'syst' body; the barlines, measures, part and time signature are
    // left as ids in the reference lists.
    void Read(CZuzReader& reader) override;
    // The legacy reader's way to fill the pending lists; each listed
    // measure takes a slot.
    void SetPendingPartId(int nId);
    void SetPendingBarlineId(int nSide, int nId);
    void SetPendingTimeSignatureId(int nId);
    void AddPendingMeasureId(int nId);
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    // The measures, the time signature where it starts, the system.
    void CollectInto(CScoreObjectList& objects) override;
    // The 'syst' record, then the time signature's record where it starts
    // here (in copy mode only when it is copy-marked).
    void Write(CZuzWriter& writer, BOOL bCopy);
    void WriteBody(CZuzWriter& writer) const;

private:
    // The four lists, with one entry in the part, time signature and two in
    // the barline list; existing ids stay.
    void PrepareLegacyReferenceLists();
    friend class CBarlineChunk;
    // The direct twins of SetMultiRestRecorded, SetWidthRecorded and
    // SetLayoutParamRecorded, for their atoms.
    friend struct CSystemValueAtoms;
    // Stores the count, renumbers the part's bars, lets the MIDI bar stand
    // for as many measures and sets the rhythm flags anew.
    void SetMultiRest(int nCount);
    // Width and display width become max(w, 1).
    void SetWidth(int nWidth);
    // Kind 5 stores value != 0; other kinds are ignored.
    void SetLayoutParam(int nKind, int nValue);

    // Calls fn with every measure, in slot order, skipping empty slots.
    template <typename Fn>
    void ForEachMeasure(Fn fn) const
    {
        for (int s = 0; s < GetMeasureCount(); ++s) {
            if (CMeasure* pMeasure = GetMeasure(s))
                fn(*pMeasure);
        }
    }
    // ForEachMeasure narrowed to the slot nStaff unless it is -1.
    template <typename Fn>
    void ForEachMeasureOfStaff(int nStaff, Fn fn) const
    {
        if (nStaff == -1)
            ForEachMeasure(fn);
        else if (CMeasure* pMeasure = GetMeasure(nStaff))
            fn(*pMeasure);
    }

    int m_nMultiRest = 0;
    int m_nIndex;
    int m_nStartTempo = DEFAULT_START_TEMPO;
    CSystemManager* m_pOwner;
    std::vector<std::unique_ptr<CMeasure>> m_measures;
    int m_nWidth = DEFAULT_WIDTH;
    int m_nDisplayWidth = DEFAULT_WIDTH;
    int m_nLayoutLeft = 0;
    int m_nRightReserve = 0;
    int m_nVerticalGap = 0;
    int m_nSpaceAbove = 0;
    BYTE m_bLockToTimeSignature = 1;
    DWORD m_dwDuration = 0;
    int m_nLeftIndent = 0;
    int m_nRightIndent = 0;
    int m_nNamePosition = 0;
    CBarlineChunk* m_pLeftBarline = nullptr;
    CBarlineChunk* m_pRightBarline = nullptr;
    CTimeSignatureChunk* m_pTimeSignature = nullptr;
};

} // namespace tv
