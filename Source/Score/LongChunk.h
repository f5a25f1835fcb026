#pragma once
// Symbols that stretch over several events or measures (slurs, ties, beams,
// hairpins ...). Each is three kinds of object:
// - the spanner data (CLongChunkData), owned by a staff and written after
//   the staff's record;
// - the begin and end markers (CLongChunkEnd), measure chunks that mark
//   where the spanner starts and ends; kinds anchored to stems, notes or
//   events have none;
// - the views (CLongChunk), measure chunks made at run time in every
//   measure the spanner crosses, never written.
// Markers and views point to their spanner; the spanner owns neither, and
// whichever of a linked pair goes first clears the other's pointer.

#include "Mac/MacMFC/String.h"
#include "Score/MeasureChunk.h"
#include "Score/ObjectTags.h"
#include "Score/ScoreObject.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace tv {

class CDurationChunk;
class CLongChunk;
class CLongChunkEnd;
class CMeasure;
class CMidiNoteGroup;
class CObjectIdCounter;
class COperationManager;
class CPasteAssociationsMap;
class CScore;
class CStaff;
class CZuzReader;
class CZuzWriter;

using CLongChunkViewList = std::vector<CLongChunk*>;

class CLongChunkData : public CScoreObject {
public:
    static BOOL MatchesTag(LONG tag) { return IsSpannerDataTag(tag); }

    // Pending reference lists while reading.
    static constexpr size_t STAFF_ID_LIST = 0;
    static constexpr size_t MARKER_ID_LIST = 1;
    static constexpr size_t EXTRA_ID_LIST = 2;
    // Bytes of the record part every kind shares.
    static constexpr int BASE_BODY_SIZE = 13;

    // No markers, no staff, shown.
    CLongChunkData(LONG tag, int nId);
    // Its markers forget it.
    ~CLongChunkData() override;
    CLongChunkData(const CLongChunkData&) = delete;
    CLongChunkData& operator=(const CLongChunkData&) = delete;

    // Also marks the markers.
    void SetCopyMark(BOOL bCopyMark) override;
    // Copied with a marker in a wholly selected measure or a copy-marked
    // one, or when selected itself; only kinds with markers.
    BOOL MarkFromSelection() override;
    // The shared record part: staff, marker ids, hidden (any non-zero byte
    // reads as 1).
    void Read(CZuzReader& reader) override;
    // The listed staff, as a pointer (the staff adopts the spanner), and the
    // kind's own markers by list 1.
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;

    // Hidden as drawn: a kind may add its own reasons (a tie hides with its
    // notes) to the stored flag.
    virtual BOOL IsHidden() const;
    // The stored flag alone, as the file keeps it.
    BOOL GetHiddenFlag() const { return m_bHidden; }
    virtual void RebuildViews();
    virtual void LayoutViews();
    virtual BOOL IsComplete() const;
    // A '[' marker of the kind becomes the begin marker, a ']' one the end
    // marker, and names this spanner; other markers are refused.
    virtual void AttachMarker(CLongChunkEnd* pMarker);
    // Forgets the marker when it is one of the two.
    virtual void DetachMarker(CLongChunkEnd* pMarker);
    virtual int GetAccidental() const;
    // One undo step of the kind's own when recording: see DeleteWithMarkers.
    virtual BOOL Delete(COperationManager* pRecorder, int nFlag);
    virtual void CollectViews(CScoreObjectList& views);
    virtual CLongChunk* GetFirstView() const;
    virtual CLongChunk* GetLastView() const;
    // The duration chunks a kind spans (a beam's stems, a tuplet's
    // elements): the first, and the one after the given one; null for
    // other kinds, after the last and for a chunk that is no element.
    virtual CDurationChunk* GetFirstElement() const;
    virtual CDurationChunk* GetNextElement(const CDurationChunk* pElement) const;
    // Exactly three lists: one staff id, two marker ids.
    virtual void PrepareReferenceLists();
    void WriteRecord(CZuzWriter& writer);
    virtual void WriteBody(CZuzWriter& writer);
    virtual void OnMarkerMoved(COperationManager* pRecorder);
    // A marker was placed, moved or removed by an undo atom: a kind whose
    // content follows its markers (a tuplet's elements) takes it again, so
    // that an edit, its undo and its redo leave the same content.
    virtual void OnMarkersChanged();
    virtual BOOL HasBasePitch() const;
    virtual int GetBasePitch() const;
    void ChangeBasePitch(COperationManager* pRecorder, int nValue);
    // Index 0 is GetProperty0 / SetProperty0; other indices hold nothing.
    virtual int GetProperty(int nIndex) const;
    virtual int GetProperty0() const;
    virtual void SetProperty0(int nValue);
    void ChangeProperty0(COperationManager* pRecorder, int nValue);
    // -1: all voices.
    virtual int GetVoice() const;
    virtual int GetBeginOverhang(int nLineSpacing) const;
    virtual int GetEndOverhang(int nLineSpacing) const;
    void ChangeVoice(COperationManager* pRecorder, int nVoice);
    // Copy-marks the spanner when one of the voices is its own, or for any
    // voice when it has none (-1).
    virtual void CopyMarkVoices(const int* pVoices, int nCount);
    virtual CLongChunkData* PasteInto(CStaff* pStaff, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                                      int nIgnored, int nOffset);
    virtual void CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source);
    virtual void OnVoiceChanged();
    virtual void RebuildMidiPartner();
    // After its markers moved: a spanner whose markers lie in two staves
    // goes, one moved whole to another staff is made again there.
    virtual void MoveToMarkersStaff(COperationManager* pRecorder);
    virtual void MarkAnchors(BOOL bFlag);
    virtual CString GetUncommonName() const;
    void ChangeUncommonName(COperationManager* pRecorder, const CString& strName);
    BOOL HasUncommonName() const;
    virtual BOOL IsValid() const;

    // The staff adopts the spanner (CStaff::AddSpanner), which sets this
    // pointer; the spanner stays in no other staff's list.
    CStaff* GetStaff() const { return m_pStaff; }
    void SetStaffPointer(CStaff* pStaff) { m_pStaff = pStaff; }
    CLongChunkEnd* GetBeginMarker() const { return m_pBeginMarker; }
    CLongChunkEnd* GetEndMarker() const { return m_pEndMarker; }
    // The document's id counter through the staff; null outside a score.
    CObjectIdCounter* GetObjectIdCounter() const;
    // An undo step of its own that shows or hides the spanner.
    void SetHidden(COperationManager* pRecorder, BOOL bHidden);
    // Recorded in the caller's step.
    void ChangeProperty(COperationManager* pRecorder, int nIndex, int nValue);
    // The staff's MIDI track processes its pending measure updates.
    void NotifyPlaybackChanged();
    // Leaves the staff's list and is destroyed; with a list, the views and
    // then the spanner are appended to it first (identities only).
    void Destroy(CScoreObjectList* pRemoved);

    // The legacy reader's way to fill the pending lists.
    void SetStaffRef(int nId);
    void SetMarkerRefs(int nBeginId, int nEndId);
    void AddExtraRef(int nId);
    int CountExtraRefs() const;

protected:
    // A copy of this one's kind (and construction parameter) made by
    // COpLongChunkCreate in the staff, with markers of this one's tags where
    // the paste map sent this one's, carried on by the offset; then the copy
    // takes this one's properties. Null, with nothing made, when a marker or
    // its measure's copy is missing, a marker is carried past the staff's
    // last measure or the end measure comes before the begin measure; an
    // end before the begin in one measure goes to the measure's end.
    CLongChunkData* PasteWithMarkers(CStaff* pStaff, COperationManager* pRecorder,
                                     const CPasteAssociationsMap* pPasteMap, int nOffset);
    // A copy of this one's kind made by COpLongChunkCreate in the staff and
    // associated (COpLongChunkAssociate) with the pasted counterparts of the
    // two anchors, in order. Null, with nothing made, unless both anchors
    // have a counterpart of their own kind: a spanner of one anchor would be
    // incomplete.
    CLongChunkData* PasteWithAnchors(CStaff* pStaff, COperationManager* pRecorder,
                                     const CPasteAssociationsMap* pPasteMap, const CChunk* pFirst,
                                     const CChunk* pSecond);
    // The measure the paste map sent the start of the chunk's measure to;
    // null when the map does not know it. Looking the chunk's own position
    // up would count the carry past the measure's end twice.
    static CMeasure* FindPastedMeasureStart(const CPasteAssociationsMap& pasteMap, const CMeasureChunk& chunk);
    // A position beyond the measure's end moves on into the staff's next
    // measures; null when it runs past the last.
    static CMeasure* CarryPastMeasureEnds(CMeasure* pMeasure, int& nPosition);
    // The shared shape of a deletion in its own undo step: with a history
    // first what re-creation would not restore, then the markers, then the
    // data; without one, all at once.
    BOOL DeleteWithMarkers(COperationManager* pRecorder, UINT nStepId);
    // The MIDI measures of the group's notes must be made again (each
    // once), then the playback learns of it.
    void InvalidateNotesOf(CMidiNoteGroup& group);
    // The end of a deletion of a kind anchored to notes or stems: each
    // present anchor leaves (recorded with a history, else detached), then
    // the data goes. The result of the data's deletion.
    BOOL DeleteAfterAnchors(COperationManager* pRecorder, std::initializer_list<CChunk*> anchors,
                            const std::function<void(CChunk*)>& detach);
    // After the anchors moved, given their measures: a spanner whose
    // anchors lie in two staves goes, one whose anchors both moved to
    // another staff moves there.
    void FollowAnchors(COperationManager* pRecorder, const CMeasure* pFirst, const CMeasure* pSecond);
    // Lists 0 .. 2 as the spanner reads them; prepared when not there.
    std::vector<int>& PendingList(size_t nList);
    // The voice chunks of the voice (-1: all four) in the vertical events
    // after the begin marker, in staff order, up to the end marker or the
    // staff's end; none without a placed begin marker.
    std::vector<CDurationChunk*> CollectChunksBetweenMarkers(int nVoice) const;

    // The direct twins of ChangeProperty, for its atom; a kind that keeps
    // more values extends it.
    friend struct CSpannerValueAtoms;
    virtual void SetProperty(int nIndex, int nValue);

private:
    // The direct twins of SetHidden, ChangeBasePitch, ChangeVoice and
    // ChangeUncommonName, for their atoms.
    virtual void SetHiddenFlag(BOOL bHidden);
    virtual void SetBasePitch(int nValue);
    virtual void SetVoice(int nVoice);
    virtual void SetUncommonName(const CString& strName);
    // The marker tag of the kind with the suffix ('[' or ']').
    LONG MarkerTag(char suffix) const;
    // A new spanner of this one's kind and construction parameter in the
    // staff (COpLongChunkCreate with the recorder's next id); null when it
    // is not there after.
    CLongChunkData* CreateCopyIn(CStaff* pStaff, COperationManager* pRecorder) const;

    CLongChunkEnd* m_pBeginMarker = nullptr;
    CLongChunkEnd* m_pEndMarker = nullptr;
    CStaff* m_pStaff = nullptr;
    BYTE m_bHidden = 0;
};

// A new spanner data object of the kind; null for a tag that is no spanner
// kind or has no class yet. nParam is the kind's construction parameter.
std::unique_ptr<CLongChunkData> CreateLongChunkOfKind(LONG tag, int nId, int nParam);
// Destroy without a list; nothing for null. TRUE.
BOOL DeleteLongChunkDirectly(CLongChunkData* pSpanner);
// The spanner's elements in order, from its first along the next-element
// link; empty for a kind without elements.
std::vector<CDurationChunk*> GetSpannerElements(const CLongChunkData& spanner);
// New spanner data of the tag (and construction parameter) in pStart's
// staff with its '[' marker at nStart in pStart and its ']' marker at nEnd
// in pEnd, ids from the recorder (else from the staff's counter); recorded
// with a history, else made directly. Opens no step. Null when it cannot
// be made.
CLongChunkData* CreateSpannerWithMarkers(COperationManager* pRecorder, LONG tag, CMeasure* pStart, int nStart,
                                         CMeasure* pEnd, int nEnd, int nParam = 0);

// The begin or end marker of a spanner, among its measure's chunks.
class CLongChunkEnd : public CMeasureChunk {
public:
    // '[' and ']' of the kinds with markers.
    static BOOL MatchesTag(LONG tag);
    static constexpr size_t SPANNER_ID_LIST = 1;

    // Unplaced, position 0, unlinked.
    CLongChunkEnd(int nId, LONG tag);
    // The spanner forgets it.
    ~CLongChunkEnd() override;

    void SetCopyMark(BOOL bCopyMark) override;
    // Measure id, position, spanner id.
    void Read(CZuzReader& reader) override;
    // The measure as any measure chunk; the listed spanner when it takes
    // the marker as one of its ends.
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // The spanner's deletion; FALSE unlinked.
    BOOL Delete(COperationManager* pRecorder) override;
    // The spanner's; -1 unlinked.
    int GetVoice() const override;
    int GetToolId() const override;
    BOOL IsSpannerEnd() const override;
    void PrepareReferenceLists() override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
    // The drag of the marker to x, which the hot spot makes an offset in
    // the marker's measure (nothing when the measure is not in its row):
    // see MoveTo; then the views follow and the playback learns of it.
    void MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder) override;

    // Copy-marked when the spanner's voice is one of the voices (no
    // all-voices rule); nothing unlinked.
    void CopyMarkVoices(const int* pVoices, int nCount);
    BOOL IsBeginMarker() const;
    BOOL IsEndMarker() const;
    // Follows the spanner's first (last) event to the position in that
    // measure. From another measure only with bAnyMeasure; in that measure
    // a begin marker at or before the position (an end marker at or after
    // it) stays where it is when bStayBehind.
    void FollowEvent(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition, BOOL bAnyMeasure,
                     BOOL bStayBehind);
    // To the position in the row that the hot spot lies in: at most one
    // measure over (a hidden one is shown), never past the other marker.
    void MoveTo(const IHotSpot& row, int nPosition, COperationManager* pRecorder);
    // The legacy reader's spanner id.
    void SetDataRef(int nId);

    CLongChunkData* GetSpanner() const { return m_pSpanner; }
    // The spanner's own side of linking (AttachMarker, its destructor).
    void SetSpannerPointer(CLongChunkData* pSpanner) { m_pSpanner = pSpanner; }

private:
    CLongChunkData* m_pSpanner = nullptr;
};

// A run-time view of a spanner in one measure it crosses.
class CLongChunk : public CMeasureChunk {
public:
    // The kind of a view's hot spots. Their numbers are bits: which marker
    // a drag moves, and whether it takes the height as the base pitch.
    static constexpr int HOT_SPOT_KIND_VIEW = 3;
    static constexpr int HOT_SPOT_BEGIN_MARKER = 1;
    static constexpr int HOT_SPOT_END_MARKER = 2;
    static constexpr int HOT_SPOT_BASE_PITCH = 4;

    static BOOL MatchesTag(LONG tag) { return IsSpannerViewTag(tag); }

    // Position 0x7FFF, shown; a view of the spanner.
    CLongChunk(int nId, LONG tag, CLongChunkData* pSpanner);

    // Views read and write nothing.
    void Read(CZuzReader& reader) override;
    void WriteRecord(CZuzWriter& writer, BOOL bCopy) override;
    BOOL IsCompanion() const override;
    // The spanner's.
    BOOL IsHidden() const override;
    void SetHiddenFlag(BOOL bHidden) override;
    int GetId() const override;
    // The whole spanner goes.
    BOOL Delete(COperationManager* pRecorder) override;
    void SetVoice(COperationManager* pRecorder, int nVoice) override;
    BOOL IsIgnoredAsContent() const override;
    // The first view's begin and the last view's end at the handle height,
    // each keeping the spanner's overhang on that side.
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    // By the number's bits: the base pitch takes the height, then the end
    // marker (else the begin marker) moves to x less the stored overhang.
    void MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder) override;

    CLongChunkData* GetSpanner() const { return m_pSpanner; }
    virtual BOOL IsFirstView() const;
    virtual BOOL IsLastView() const;
    virtual int GetHandleY() const;

    int GetBeginOverhang(int nLineSpacing) const;
    int GetEndOverhang(int nLineSpacing) const;
    // One display item from the view's begin x to its end x (plus the end
    // overhang on the last view) between the two staff positions.
    void AddLineItem(IDisplayItemPool& pool, int nXOffset, int nBottom, int nTop, std::vector<int>& rowItems);
    // Draws a line view over its item: with the x origin that puts the
    // view's begin x at the item and the colour of the flags and voice
    // pushed, draw gets the whole spanner's start and end x (score x of
    // the measure, the end through the overhang when the spanner runs on
    // past this view). Both are popped afterwards.
    void DrawOverSpan(CPaintContext& context, const CDisplayItem& item, int nFlags, int nVoice,
                      const std::function<void(int nSpanStart, int nSpanEnd)>& draw);
    int GetDistanceFromStart(int nLineSpacing) const;
    int GetDistanceToEnd(int nLineSpacing) const;
    CScore* GetScore() const;
    // What every spanner view answers to: the flags of selecting, copying
    // and any chunk, or the plain pointer tool.
    static BOOL AcceptsCommonTool(DWORD dwToolFlags, int nToolId);
    // A hot spot of a marker end at (x, y) that moves its chunk itself and
    // keeps the overhang; its slot goes to the row's list.
    void AddEndHotSpot(IHotSpotPool& pool, std::vector<int>& rowSlots, int x, int y, int nNumber, int nOffset);

    int GetBeginX() const { return m_nBeginX; }
    int GetEndX() const { return m_nEndX; }
    int GetWidthBefore() const { return m_nWidthBefore; }
    int GetWidthAfter() const { return m_nWidthAfter; }
    void SetGeometry(int nBeginX, int nEndX) { m_nBeginX = nBeginX, m_nEndX = nEndX; }
    void SetWidths(int nBefore, int nAfter) { m_nWidthBefore = nBefore, m_nWidthAfter = nAfter; }

private:
    CLongChunkData* m_pSpanner;
    int m_nBeginX = 0;
    int m_nEndX = 0;
    int m_nWidthBefore = 0;
    int m_nWidthAfter = 0;
};

// The views of a kind with one view in every measure it crosses. The
// spanner keeps the list; the measures own the views.
class CSpannerViews {
public:
    using Factory = std::function<std::unique_ptr<CLongChunk>(int nId)>;

    // A view in every measure of the staff from pFirst to pLast: one
    // already there is kept, a missing one is made with the counter's next
    // id, the others leave their measures and are destroyed. None when
    // pFirst is null.
    void Rebuild(CObjectIdCounter* pCounter, CMeasure* pFirst, const CMeasure* pLast, const Factory& make);
    // Rebuild from the spanner's begin marker's measure to its end
    // marker's; without both markers no views and FALSE.
    BOOL RebuildBetweenMarkers(const CLongChunkData& spanner, const Factory& make);
    // The shared layout from the begin marker's x to the end marker's;
    // answers the total width, 0 without views or markers.
    int LayoutBetweenMarkers(const CLongChunkData& spanner) const;
    // Every view leaves its measure and is destroyed.
    void RemoveAll();
    // A view's destructor takes it off the list.
    void Forget(const CLongChunk* pView);
    void CollectInto(CScoreObjectList& objects) const;
    CLongChunk* GetFirst() const { return m_views.empty() ? nullptr : m_views.front(); }
    CLongChunk* GetLast() const { return m_views.empty() ? nullptr : m_views.back(); }
    const CLongChunkViewList& Get() const { return m_views; }

private:
    CLongChunkViewList m_views;
};

// The shared layout of views: each spans its measure's box, the first from
// nBeginX, the last to nEndX; widths before and after add up the others.
// Answers the total width.
int LayOutViewRow(const CLongChunkViewList& views, int nBeginX, int nEndX);

} // namespace tv
