#pragma once
// The staves and systems of one part and the grid between them: system k
// holds the measure of staff s in its slot s, and staff s holds the same
// measure in its slot k. Both vectors stay compacted and every staff and
// system knows its index. Neighbouring systems share a barline, and the
// barlines carry the bar numbers. Not a score object: it has no tag, id or
// record.
//
// Every object the manager creates takes the next id of the document's
// counter, in the order each operation fixes, so that redoing a recorded
// operation gives the same ids again.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/ScoreObject.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tv {

class CBarlineChunk;
class CDC;
class CLayoutPage;
class CMeasure;
class CMidiPart;
class CObjectIdCounter;
class COperationManager;
class CProgressInterface;
class ILyricDictionary;
class CPart;
class CPasteAssociationsMap;
class CScorePageList;
class CStaff;
class CSystem;
class CZuzWriter;
class IPropertiesOwner;
class ISelectionCollector;
struct CPasteOptions;
struct tagTupletData;

// The document setting that holds the number of the first bar.
constexpr UINT PROPERTY_FIRST_BAR_NUMBER = 8242;
// The application setting that makes a recognised staff of few lines that
// looks like a four-string tablature a percussion staff instead.
constexpr UINT PROPERTY_FEW_LINES_AS_PERCUSSION = 547;

class CSystemManager {
public:
    // Index answered for a staff or system the manager does not hold.
    static constexpr int NOT_FOUND = 0x7FFFFFFF;
    static constexpr int MAX_STAVES = 100;
    static constexpr int VOICES = 4;
    // Row i, column j: 1 when staff i uses voice j.
    using VoiceUseTable = std::array<std::array<int, VOICES>, MAX_STAVES>;

    // No part, no staves, no systems. The counter is the document's.
    explicit CSystemManager(CObjectIdCounter* pCounter);
    // Deletes every staff, then every system.
    ~CSystemManager();
    CSystemManager(const CSystemManager&) = delete;
    CSystemManager& operator=(const CSystemManager&) = delete;

    CPart* GetPart() const { return m_pPart; }
    // The next id of the document's counter.
    int NextObjectId();
    // Null for a manager outside a document.
    CObjectIdCounter* GetObjectIdCounter() const { return m_pCounter; }
    // A part moved into another score takes new ids from that score.
    void SetObjectIdCounter(CObjectIdCounter* pCounter) { m_pCounter = pCounter; }
    // The document's settings through the part's score; null without them.
    IPropertiesOwner* GetDocumentSettings() const;

    // Sets the owner and sizes both vectors (new slots empty, surplus
    // slots dropped with what they hold).
    void PrepareForReading(CPart* pPart, int nStaffCount, int nSystemCount);
    // Stores the staff (owned from now on) at the index, the vector grown
    // when needed.
    void SetStaffAt(int nIndex, std::unique_ptr<CStaff> pStaff);
    // The same for a system, which also takes the index.
    void SetSystemAt(int nIndex, std::unique_ptr<CSystem> pSystem);
    // One normal staff and one system 100 wide with a measure, bars
    // numbered.
    void InitDefault(CPart* pPart);
    // One normal staff and one system, all with the given ids.
    void InitSingle(CPart* pPart, int nStaffId, int nSystemId, int nMeasureId, int nLeftBarlineId,
                    int nRightBarlineId);
    // Appends a system 10668 wide with one measure for the first staff and
    // two new single barlines, all with the given ids.
    CSystem* CreateFirstSystem(int nSystemId, int nMeasureId, int nLeftBarlineId, int nRightBarlineId);

    // Every system, then every staff.
    void SetCopyMark(BOOL bCopyMark);
    // TRUE when any system or staff is marked; every one is asked.
    BOOL MarkFromSelection();
    // Each system and its right barline, the staves, then the first
    // system's left barline.
    void CollectInto(CScoreObjectList& objects);

    // Direct insertion of a system with empty measure slots; the manager
    // must hold a system already (else null). The existing barline at the
    // insertion point goes to the side bTakeRight names (right when set),
    // and the new barline, of id nBarlineId, separates the new system from
    // the neighbour on the other side.
    CSystem* CreateSystem(int nId, int nBarlineId, int nIndex, BOOL bTakeRight);
    // CreateSystem through the recorder when it records (ids: system,
    // barline), then one new measure per staff (one id each, staff order).
    CSystem* InsertSystem(COperationManager* pRecorder, int nIndex, BOOL bTakeRight);
    // Direct insertion of a system with a new measure per staff and new
    // barlines where needed (ids: system, measures, left barline, right
    // barline). Also works on an empty manager.
    CSystem* CreateSystemWithMeasures(int nIndex, int nWidth, int nBarlineStyle);
    // Takes the system out of the grid and hands it over. A non-zero side:
    // the left barline goes (into pRemoved when given) and the previous
    // system takes the right one; zero: the right one goes and the next
    // system takes the left one.
    std::unique_ptr<CSystem> RemoveSystem(CSystem* pSystem, int nSide, CScoreObjectList* pRemoved);
    // Bar numbers from the document's first bar number on (a system under
    // a multi-measure rest of m bars counts m) and system indices.
    void RenumberBars();
    // Every system without a time signature takes the one before it.
    void PropagateTimeSignatures();
    // Each system's starting tempo is the tempo of the previous system's
    // latest tempo mark, rubato mark or tempo word (the first one met among
    // equal times), else the previous system's own starting tempo.
    void PropagateTempo();
    // Every staff chains its key signatures, then its clefs, then its
    // dynamics.
    void ChainClefsAndKeys();
    // Width x percent / 100 for every system, directly.
    void ScaleWidths(int nPercent);
    // Recognition marks an ending to be numbered with the mask 255: walking
    // the right barlines, an ending that starts where the one before closes
    // takes the next number (masks 1, 2, 4 ...), any other the first.
    void NumberAutomaticEndings(COperationManager* pRecorder);
    // Turns a freshly recognised part into a tidy score: staves with few
    // lines become percussion or tablature staves, recognised events are
    // cleaned up, courtesy systems merged, automatic endings numbered, then
    // keys, time signatures, clefs, voices, ties, trills, tuplets, lyrics
    // (corrected by the dictionary when given), pedals and tablature rhythm
    // are put in order. A staff without a shown measure is left as it is.
    void PostProcessRecognizedPart(COperationManager* pRecorder, const ILyricDictionary* pDictionary,
                                   CProgressInterface* pProgress);
    // Recognition reads the clef, key or time signature at a line's end or
    // start as a system of its own: such a system without events is joined
    // to its neighbour, the signatures restated as courtesies and the
    // barline kinds kept. Systems found in different lines or on different
    // pages are never joined.
    void MergeCourtesySystems(COperationManager* pRecorder);
    // Every staff drops its key signatures that repeat the key in force and
    // its clefs that restate the clef in force; one progress step a staff.
    void RemoveRepeatedKeySignatures(COperationManager* pRecorder, CProgressInterface* pProgress);
    void RemoveRedundantClefs(COperationManager* pRecorder, CProgressInterface* pProgress);
    // Every staff's hidden opening measures take the layout lengths of its
    // first shown one (CStaff::CopyParamsToHiddenStart).
    void CopyParamsToHiddenStart(COperationManager* pRecorder);
    // Every staff whose first measure is hidden takes there the start clef
    // and key of its measures up to the first shown one
    // (CStaff::PullStartSymbolsIntoHiddenFirstMeasure).
    void PullStartSymbolsIntoHiddenFirstMeasure(COperationManager* pRecorder);
    // After staves were pasted together: every staff's first measure set
    // up (the start symbols above), inside a step of the recorder.
    void FinishStaves(COperationManager* pRecorder);
    // Every chunk of the tag (only selected ones with bSelectedOnly) takes
    // the smallest placement word among them, over all staves; FALSE when
    // there is no such chunk.
    BOOL AlignChunksToMinimum(COperationManager* pRecorder, LONG tag, BOOL bSelectedOnly);
    // With exactly two regular staves: they become one brace group, an
    // ossia staff between them joins it and every other ossia staff stays
    // out of it.
    void SetTwoStaffBraceFlags(COperationManager* pRecorder);
    // Voice reordering (CMeasure::ReorderVoices, which runs on along each
    // staff) from every displayed measure of the first system.
    void ReorderVoicesOfDisplayedStaves(COperationManager* pRecorder);
    // Recognition reads a dynamic once for a piano's two staves: every
    // shown dynamic mark and hairpin or crescendo line of a braced staff
    // gets a hidden copy on its braced neighbour, so that both staves play
    // it. A mark below the middle line goes to the staff below, any other
    // to the staff above; a line goes to the staff above, else below. Then
    // every staff chains its dynamics.
    void ShareHiddenDynamics(COperationManager* pRecorder);
    // Recognised tablature gets rhythm: every tablature measure estimates
    // it from its spacing, then each tablature staff right below a staff
    // of ordinary notation takes that staff's rhythm where their chords
    // agree. Direct, without undo.
    void LinkTablatureStaves();
    // A two-staff instrument plays its upper staff's voices to the right
    // (pan 114) and its lower staff's to the left (14).
    void SetVoicePansApart(COperationManager* pRecorder, CStaff* pUpper, CStaff* pLower);
    // Empties the part down to one staff and one system: every spanner
    // goes, every system is emptied, then the staves and systems from the
    // last on are deleted; the measures left are deselected.
    void ClearPart(COperationManager* pRecorder);
    // Every measure deletes its selected content; a system left without a
    // shown measure is deleted, or, when it is the only one, the part is
    // cleared. The first system's measures then reorder their voices.
    void DeleteSelectedContent(COperationManager* pRecorder);
    // Every system's measures delete their invalid chunks, then every staff
    // its invalid spanners.
    void RemoveInvalidContent(COperationManager* pRecorder);
    // Every system adds what of it is selected.
    void CollectSelection(ISelectionCollector& collector);
    // CSystem::ForStaffFilter on the systems nFirst to nLast (from the
    // first when nFirst is -1, to the last when nLast is -1).
    void ForSystemRange(int nFirst, int nLast, int nStaff, ISelectionCollector& collector);
    void ForSystemRange(int nFirst, int nLast, int nStaff, std::vector<CMeasure*>& measures) const;
    // Every system holding a multi-measure rest of m bars becomes m systems
    // of single bars, each with a whole rest in every measure and its
    // regular measures shown.
    void ExpandMultiRests(COperationManager* pRecorder);
    // One selected event is spread over new events, several are merged,
    // on every staff; nothing without a selected event.
    void MergeOrSpreadSelectedEvents(COperationManager* pRecorder);
    // Each staff keeps only the clef (key signature) its first shown
    // measure starts with, at its first measure (CStaff::ResetClefs,
    // ResetKeySignatures); bForce goes to the clef deletions.
    void KeepFirstClefOnly(COperationManager* pRecorder, BOOL bForce);
    void KeepFirstKeySignatureOnly(COperationManager* pRecorder);
    // An ossia staff left with nothing to show is deleted.
    void RemoveEmptyOssiaStaves(COperationManager* pRecorder);
    // An ossia staff right above another ossia staff moves its content
    // into it. Direct, without undo.
    void MergeAdjacentOssiaStaves();
    // One time signature for the whole part: those starting after the
    // first system are deleted, and when some system has none in force the
    // first system gets common time (4 over 0).
    void KeepFirstTimeSignatureOnly(COperationManager* pRecorder);
    // Within each system every staff takes the key signature of the first
    // shown staff (CSystem::UnifyKeySignatures).
    void UnifyKeySignaturesPerSystem(COperationManager* pRecorder);
    // Clears the marked flag everywhere in the part: measures and their
    // chunks, barlines, time signatures and spanners.
    void ClearMarks();
    // Pastes the whole part into the target from its system nStart on:
    // every system in turn (CSystem::CopyInto), the clefs matched at both
    // ends of the range when the systems were inserted, then each staff's
    // spanners onto the staff its measures went to; the target part's
    // grouping is normalised.
    void CopyInto(CSystemManager* pTarget, int nStart, COperationManager* pRecorder,
                  CPasteAssociationsMap* pPasteMap, CPasteOptions& options);
    // After systems were pasted in between first and last: a pasted staff
    // that opens with the clef already in force uses that clef instead of
    // its own, and the music after the range keeps the clef it had before
    // the paste (a shown clef of that type is inserted where it follows).
    void MatchClefsAtJoin(COperationManager* pRecorder, CSystem* pFirst, CSystem* pLast);
    // Every other system takes the source's vertical gap, and its measures
    // the layout lengths and word of the source's measure of the same staff
    // where that one is displayed.
    void CopySystemLayoutFrom(COperationManager* pRecorder, const CSystem* pSource);
    // Every system's measures move their image regions nOffset pages on.
    void ShiftImagePages(int nOffset);
    // Every text of a style the map names takes the mapped style.
    void RemapTextStyles(COperationManager* pRecorder, const std::map<int, int>& styleMap);
    // Every staff of an instrument template the map names takes the mapped
    // one.
    void RemapVoices(COperationManager* pRecorder, const std::map<int, int>& voiceMap);
    // Joins the other part's staves and systems behind this part's (the
    // next recognised page): staves are paired from the top, or from the
    // bottom with bAlignBottom, and a staff either side lacks is created
    // with its measures; this part's last barline absorbs the other's first.
    // The other manager is left empty. Refused (FALSE, nothing changed)
    // when either part has no system.
    BOOL AppendManager(CSystemManager& other, BOOL bAlignBottom);
    // Layout parameter 0 (the vertical gap) of every system, recorded when
    // the recorder records.
    void SetAllSystemGaps(COperationManager* pRecorder, int nValue);
    void UpdateTimePositions();
    // Every staff's slurs and trills take the value (each in a step of its
    // own).
    void SetSlurValues(COperationManager* pRecorder, int nValue, BOOL bOn);
    void SetTrillValue(COperationManager* pRecorder, int nLevel);
    // Every staff's spanners and symbols of the kind take the values, each
    // in a step of its own (CStaff's operations of the same names).
    void SetHairpinValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind);
    void SetDynamicSpannerValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind);
    void SetAccelerandoValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind);
    void SetDynamicMarkVolume(COperationManager* pRecorder, int nCode, int nVolume);
    void SetTempoSymbolValues(COperationManager* pRecorder, int nCode, int nValue);
    // TRUE when any staff removed (changed) a mark; every staff is asked.
    BOOL RemoveRubatoMarks(COperationManager* pRecorder);
    // Every staff's pedals follow the brace groups (after a grouping change).
    void RelinkPedals();
    BOOL ScaleTempoMarks(COperationManager* pRecorder, double dFactor);
    // Every staff's events move their velocities the fraction (0 .. 1) of
    // the way towards the middle of their measure's range; or those whose
    // notes differ from 85 on average get 85 on every note. TRUE when any
    // staff changed one; every staff is asked.
    BOOL ScaleVerticalEvents(COperationManager* pRecorder, double dFactor);
    BOOL ResetVelocities(COperationManager* pRecorder);

    // Commands carried to every staff in order (CStaff's operations of the
    // same or the named meaning), each recorded when the recorder records.
    // The voice's runs that match the rhythm pattern become tuplets
    // (CStaff::CreateTupletsByPattern).
    void CreateTupletsByPattern(COperationManager* pRecorder, const std::string& pattern, int nMode, int nVoice,
                                const tagTupletData& values);
    void SetArpeggioProperty(COperationManager* pRecorder, int nValue);
    // Stems (with bStems) and rests (with bRests) take the value of the
    // duration parameter (CStaff::ChangeDurationParams).
    void SetStemParam(COperationManager* pRecorder, int nParam, int nValue, BOOL bStems, BOOL bRests);
    void SetTupletText(COperationManager* pRecorder, int nActual, int nNormal, const std::string& text);
    void ReleaseSelectedFixedVoices(COperationManager* pRecorder);
    void ResetSelectedStems(COperationManager* pRecorder);
    // TRUE when any staff had a selected stem to flip.
    BOOL FlipSelectedStems(COperationManager* pRecorder);
    void ToggleSelectedParam5(COperationManager* pRecorder);
    void ChangeSelectedArticulation(COperationManager* pRecorder, int nType, BOOL bAbove);
    void SetSelectedNotesParam4(COperationManager* pRecorder, int nShape);
    void SplitSelectedChords(COperationManager* pRecorder);
    // Selected stems of one beam come apart; other selections are beamed
    // by voice, grace stems apart; then every staff repairs its spanners.
    void BeamSelection(COperationManager* pRecorder);
    void RecreateSpannerMarkers(COperationManager* pRecorder);
    void SwapSelectedStemOffsets(COperationManager* pRecorder);
    // Without undo.
    void RefreshEventLayouts();
    void UpdateSpannerAnchors();
    // Every staff's spanners rebuild and lay out their views after their
    // notes moved, and the MIDI tracks flush; no undo.
    void RefreshStaves();
    // Staff i loses voice j wherever the table holds 0 there (the first
    // MAX_STAVES staves).
    void SetVoiceUse(COperationManager* pRecorder, const VoiceUseTable& table);
    // Every chunk of the tag takes the smallest placement word among the
    // selected ones; FALSE when none of the tag is selected.
    BOOL AlignChunksToSelectedMinimum(COperationManager* pRecorder, LONG tag);
    // A staff whose template index the map sends to another index takes
    // that template; indices the map lacks or sends below 0 (no room in
    // the table) stay.
    void RemapStaffTemplates(COperationManager* pRecorder, const std::vector<int>& templateMap);

    // Commands carried to every system in order.
    // The selected measures of regular staves are beamed again by beat;
    // TRUE when any was.
    BOOL RebeamMarkedMeasures(COperationManager* pRecorder);
    // Every system's spacing pass (CSystem::UpdateSpacing); TRUE.
    BOOL UpdateSpacing(COperationManager* pRecorder);
    // The spacing pass of the systems that hold a selected measure; TRUE
    // when there was one.
    BOOL UpdateSpacingOfMarked(COperationManager* pRecorder);
    // Every MIDI bar follows its system's lock to the time signature.
    void UpdateMidiMeterLocks();
    // Every system, regular staff and measure is linked with its partner in
    // the part's MIDI part again: the partner it has there, else the
    // unlinked bar or track of its id, else a new one made and converted as
    // an insertion makes it. Nothing without a MIDI part.
    void RebuildMidiLinks();
    // Every measure measures its texts and lyrics with the device context.
    void MeasureTexts(CDC* pDC);
    // Nothing in the part stays selected.
    void DeselectAll();
    // Texts of the style go back to style 0; selected texts take the style.
    void ResetTextStyle(COperationManager* pRecorder, int nStyle);
    void SetSelectedTextStyle(COperationManager* pRecorder, int nStyle);

    // Deletes the pages and breaks the systems into lines by width and the
    // lines into pages by height, page i taking record i of the page list;
    // bContinuous makes the first page wide enough for one line of all
    // systems. The score then lists the pages of all parts again. Without
    // a score there are no layout pools and the part keeps no pages.
    void Paginate(std::vector<std::unique_ptr<CLayoutPage>>& pages, CScorePageList& pageList, BOOL bContinuous);

    // Direct insertion of a staff with empty measure slots; id 0 takes the
    // counter's next id.
    CStaff* CreateStaff(int nId, int nKind, int nIndex);
    // The staff (through the recorder when it records), then a new measure
    // in every system that lacks one for it (ids: staff, measures).
    CStaff* InsertStaff(COperationManager* pRecorder, int nKind, int nIndex);
    // Direct removal and deletion of the staff; measures it still has go
    // with it.
    void RemoveStaff(CStaff* pStaff);
    // A new measure at the grid position, recorded when the recorder
    // records, with the id the counter gives next; the measure, or null.
    CMeasure* CreateMeasureAt(int nSystemIndex, int nStaffIndex, COperationManager* pRecorder);
    // A new measure (recorded when the recorder records) in every system
    // whose slot for the staff is empty.
    void CreateMissingMeasures(int nStaffIndex, COperationManager* pRecorder);
    // A new measure (recorded when the recorder records) in every system
    // lacking one for the staff of the id; with a source staff each takes
    // the parameters of the source's measure there, and the first one the
    // kind of the source's first clef.
    void CreateMeasuresForStaff(COperationManager* pRecorder, int nStaffId, const CStaff* pSource);
    // Exchanges the measures at the two grid positions.
    void SwapMeasures(CStaff* pStaffA, int nSystemA, CStaff* pStaffB, int nSystemB);

    int GetStaffCount() const { return static_cast<int>(m_staves.size()); }
    int GetSystemCount() const { return static_cast<int>(m_systems.size()); }
    // Null out of range.
    CStaff* GetStaff(int nIndex) const;
    CSystem* GetSystem(int nIndex) const;
    CSystem* GetFirstSystem() const { return GetSystem(0); }
    CSystem* GetLastSystem() const { return GetSystem(GetSystemCount() - 1); }
    std::vector<CStaff*> GetStaves() const;
    std::vector<CSystem*> GetSystems() const;
    // NOT_FOUND when absent.
    int IndexOfStaff(const CStaff* pStaff) const;
    int IndexOfSystem(const CSystem* pSystem) const;
    int IndexOfRegularStaff(const CStaff* pStaff) const;
    CStaff* GetRegularStaff(int n) const;
    int CountRegularStaves() const;
    BOOL CanAddStaff() const { return GetStaffCount() < MAX_STAVES; }
    BOOL CanRemoveStaff() const { return GetStaffCount() > 1; }
    BOOL HasPercussionStaff() const;
    // Bits 0 .. 3 of word i tell which voices regular staff i uses; the
    // other bits are kept. The words grow to the regular staff count, which
    // is answered.
    int GetVoiceUseMasks(std::vector<WORD>& words) const;
    // The voices the first MAX_STAVES staves use; other rows are 0.
    void GetVoiceUseTable(VoiceUseTable& table) const;
    CStaff* FindStaffById(int nId) const;
    CSystem* FindSystemById(int nId) const;
    // Among the barlines of the systems.
    CBarlineChunk* FindBarlineById(int nId) const;
    // The first staff; with bVisibleOnly the first, going down, that has a
    // displayed measure. Null when there is none.
    CStaff* GetFirstStaff(BOOL bVisibleOnly) const;
    // The first staff's measure in the first system; with bDisplayedOnly
    // the first displayed one of that system.
    CMeasure* GetFirstMeasure(BOOL bDisplayedOnly) const;
    // Number on the first (last) system's left barline; 0 without systems.
    int GetFirstBarNumber() const;
    int GetLastBarNumber() const;
    // The system holding bar n; null before the first bar and after the
    // last.
    CSystem* FindSystemByBarNumber(int n) const;

    // 16-bit count, then the ids.
    void WriteStaffIds(CZuzWriter& writer) const;
    void WriteSystemIds(CZuzWriter& writer) const;
    // Each staff's record in order.
    void WriteStaves(CZuzWriter& writer, BOOL bCopy) const;
    // The first system's left barline, then each system followed by its
    // right barline.
    void WriteSystems(CZuzWriter& writer, BOOL bCopy) const;

    // After linking a load: every staff and system slot and every system's
    // measure slots are filled, and neighbouring systems share a barline
    // that names both of them.
    BOOL IsCompletelyLinked() const;

private:
    // Staff and system indices after a change of the staff vector; the
    // systems' slots follow the staves.
    void StavesChanged();
    CBarlineChunk* NewBarline(int nId, int nStyle);
    // A part with a MIDI partner keeps one MIDI bar per system, at the
    // system's index and with its id.
    void AddMidiBar(CSystem* pSystem, int nIndex);
    // A regular staff's track in the part's MIDI part, after track 0 at
    // the staff's index among the regular staves.
    void AddMidiTrack(CStaff* pStaff);
    void DropMidiBar(CSystem* pSystem);
    // RebuildMidiLinks for one system and one staff.
    void RelinkMidiBar(CMidiPart& midiPart, CSystem* pSystem, int nIndex);
    void RelinkMidiTrack(CMidiPart& midiPart, CStaff* pStaff);

    CPart* m_pPart = nullptr;
    std::vector<std::unique_ptr<CSystem>> m_systems;
    std::vector<std::unique_ptr<CStaff>> m_staves;
    CObjectIdCounter* m_pCounter;
};

} // namespace tv
