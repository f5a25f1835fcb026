#pragma once
// One entry of a part's staff line-up (tag 'staf'): a normal staff or an
// ossia staff above or below one. It holds, for every system of the part,
// its measure in that system, and carries its name, its template, its
// barline, bracket and brace group flags and its percussion map.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/Direction.h"
#include "Score/PercussionMap.h"
#include "Score/ScoreObject.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tv {

class CClefChunk;
class CDurationChunk;
class ILyricDictionary;
class CLongChunkData;
class CMeasure;
class CMeasureChunk;
class CMetaEvChunk;
class CMidiInstrument;
class CMidiInstrumentSet;
class CMidiTrack;
class CNoteChunk;
class CObjectIdCounter;
class COperationManager;
class CPasteAssociationsMap;
struct CPasteOptions;
class CProgressInterface;
class CStemChunk;
class CVerticalEventChunk;
struct CInstrumentTemplate;
class CInstrumentTemplateSet;
class CPart;
struct tagTupletData;
class CSystemManager;
class CZuzReader;
class CZuzWriter;

// The MIDI settings a staff's record carries for one voice. Values that
// mean "the template's value applies": transpose 100, program 255.
struct tagVoiceInstrumentSettings {
    static constexpr int TEMPLATE_TRANSPOSE = 100;
    static constexpr int TEMPLATE_PROGRAM = 255;

    int port = 0;
    BYTE channel = 0;
    BYTE channelFixed = 0;
    int transpose = TEMPLATE_TRANSPOSE;
    BYTE program = TEMPLATE_PROGRAM;
    BYTE volumeSet = 0;
    BYTE volume = 100;
    BYTE panSet = 0;
    BYTE pan = 64;
    BYTE mute = 0;
    BYTE solo = 0;
};

class CStaff : public CScoreObject {
public:
    static constexpr LONG TAG = MakeTag("staf");

    enum Kind { kindNormal, kindOssiaAbove, kindOssiaBelow };
    static constexpr int VOICE_COUNT = 4;
    // Pending reference lists while reading.
    static constexpr size_t PART_ID_LIST = 0;
    static constexpr size_t MEASURE_ID_LIST = 1;
    static constexpr size_t SPANNER_ID_LIST = 2;
    // Group flags: member, first and last staff of a barline, bracket and
    // brace group.
    enum Flags : int {
        flagBarlineGroup = 0x1,
        flagBarlineFirst = 0x2,
        flagBarlineLast = 0x4,
        flagBracketGroup = 0x10,
        flagBracketFirst = 0x20,
        flagBracketLast = 0x40,
        flagBraceGroup = 0x100,
        flagBraceFirst = 0x200,
        flagBraceLast = 0x400
    };
    // Every new staff is a barline group of its own.
    static constexpr int DEFAULT_FLAGS = flagBarlineGroup | flagBarlineFirst | flagBarlineLast;
    // The three group families: membership, start and end flags.
    struct GroupFamily {
        int nMember;
        int nStart;
        int nEnd;
    };
    static constexpr GroupFamily GROUP_FAMILIES[] = {
        {flagBarlineGroup, flagBarlineFirst, flagBarlineLast},
        {flagBracketGroup, flagBracketFirst, flagBracketLast},
        {flagBraceGroup, flagBraceFirst, flagBraceLast},
    };

    // A normal staff without owner or measures, index 0, flags 7, template
    // 0, the default percussion map.
    explicit CStaff(int nId);
    // The spanners go first, while the measures holding their views and
    // markers are still there; the measures it still holds forget it.
    ~CStaff() override;
    CStaff(const CStaff&) = delete;
    CStaff& operator=(const CStaff&) = delete;

    // Stores owner and index and makes one empty measure slot per system.
    void Attach(CSystemManager* pOwner, int nIndex, int nSystemCount);
    CSystemManager* GetOwner() const { return m_pOwner; }
    CPart* GetPart() const;
    // Position in the owner's staff vector, 0 = top.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }
    // -1 for an ossia staff, else the position among the normal staves.
    int GetRegularIndex() const;
    int GetKind() const { return m_nKind; }
    void SetKind(int nKind) { m_nKind = nKind; }
    BOOL IsOssia() const { return m_nKind != kindNormal; }
    // Null at the ends.
    CStaff* GetStaffBelow() const;
    CStaff* GetStaffAbove() const;

    int GetFlags() const { return m_nFlags; }
    // Whether the other staff lies in this staff's brace group.
    BOOL IsSameBraceGroup(const CStaff* pOther) const;
    // The start clef of the first measure is the percussion (tablature)
    // clef; FALSE without measures or start clef.
    BOOL IsPercussion() const;
    BOOL IsTablature() const;

    // Ossia runs: kind-1 staves directly above, kind-2 staves directly
    // below; -1 (null) for an ossia staff itself.
    int CountOssiaAbove() const;
    int CountOssiaBelow() const;
    // Counted from the topmost above, from the nearest below.
    CStaff* GetOssiaAbove(int i) const;
    CStaff* GetOssiaBelow(int i) const;
    // The i-th ossia staff; for i one past the run a new one joins it next
    // to this staff (above) or at the run's far end (below), with measures
    // in every system that take the layout lengths of pSource's first
    // measure (none without). Null for i beyond that, for an ossia staff
    // itself, or when no staff could be made.
    CStaff* GetOrCreateOssiaAbove(COperationManager* pRecorder, int i, const CStaff* pSource);
    CStaff* GetOrCreateOssiaBelow(COperationManager* pRecorder, int i, const CStaff* pSource);

    // A staff new in its system manager gets a measure in every system
    // (recorded when the recorder records).
    void AttachToSystems(COperationManager* pRecorder);

    int GetTemplateIndex() const { return m_nTemplateIndex; }
    // The score's template the staff names; null without the owner chain.
    const CInstrumentTemplate* GetTemplateEntry() const;
    // The own name and abbreviation; empty: the template's apply.
    const CString& GetOwnName() const { return m_strName; }
    const CString& GetOwnAbbreviation() const { return m_strAbbreviation; }
    void SetNameText(const CString& strName) { m_strName = strName; }
    void SetAbbreviationText(const CString& strAbbreviation) { m_strAbbreviation = strAbbreviation; }
    // The own texts, else the template's; an ossia staff is named by its
    // kind and has no abbreviation. Empty where the template cannot be
    // reached.
    CString GetName() const;
    CString GetAbbreviation() const;
    // A text equal to the template's is stored empty, so that the staff
    // keeps following its template. Recorded when the recorder records.
    void SetNameAndAbbreviation(COperationManager* pRecorder, const CString& strName, const CString& strAbbreviation);
    // Recorded when the recorder records, else SetTemplateIndex.
    void SetTemplate(COperationManager* pRecorder, int nIndex);
    // The MIDI track-name event (the first meta chunk of type 3 along the
    // measures) says the staff's name: its text follows the name, and a
    // staff without one gets one at the start of its first measure. An
    // ossia staff has none: its chunk goes. Recorded when the recorder
    // records. Answers the chunk, null when there is none.
    CMetaEvChunk* SyncTrackNameEvent(COperationManager* pRecorder);
    // Every hidden measure of the staff is shown, each in a step "Show /
    // hide measure" of its own when the recorder records.
    void ShowAllMeasures(COperationManager* pRecorder);
    // Every shown measure is hidden, each in a step "Show / hide measure"
    // of its own when the recorder records.
    void HideAllMeasures(COperationManager* pRecorder);
    // The grouping flags, recorded when the recorder records.
    void SetBracketing(COperationManager* pRecorder, int nFlags);
    // The percussion map, in the step "Change Drum Set" when recording.
    void SetDrumSet(COperationManager* pRecorder, const PercussionMap& map);
    // Each of the four voices gets a pan controller (0 .. 127, stored in
    // the upper seven bits of the value) at the start of the first measure,
    // as one step; recorded when the recorder records, else inserted
    // directly, with ids of the recorder or, without one, of the document's
    // counter.
    void SetVoicesPan(COperationManager* pRecorder, int nPan);

    const PercussionMap& GetPercussionMap() const { return m_percussionMap; }

    // Voices 0 .. 3; out of range voice 0. The settings of a voice are
    // its instrument's once one is made; before that (and without a MIDI
    // document) the staff keeps them, and a new instrument takes them.
    const tagVoiceInstrumentSettings& GetVoiceSettings(int nVoice) const;
    void SetVoiceSettings(int nVoice, const tagVoiceInstrumentSettings& settings);
    // The program byte of the voice (255: the template's).
    int GetVoiceProgram(int nVoice) const;
    // Whether the voice has no program of its own and plays its template's.
    BOOL FollowsTemplateProgram(int nVoice) const;
    // The name of the program the voice plays, its own or else its
    // template's (program 0 without either), under the instrument naming
    // scheme of the score's template set.
    CString GetVoiceInstrumentName(int nVoice) const;
    // Records the voice's program; the template's program is stored as 255,
    // so that the voice follows a later change of the template.
    void SetVoiceParam(COperationManager* pRecorder, int nVoice, int nProgram);
    // What the voice plays on: for a percussion staff the set's percussion
    // instrument, else the voice's own instrument, made on first use
    // (CreateVoiceInstrument). Null while the staff reaches no MIDI document.
    CMidiInstrument* GetVoiceInstrument(int nVoice);
    // The voice's own instrument, also on a percussion staff: when it has
    // none yet, a new one of the set the owner chain reaches, made from the
    // voice's settings and bound to the voice. Null while the staff
    // reaches no MIDI document.
    CMidiInstrument* CreateVoiceInstrument(int nVoice);
    // The voice's own instrument when one is made, else null.
    CMidiInstrument* FindVoiceInstrument(int nVoice) const;
    // Binds the instrument to this staff and voice; null unbinds the
    // current one, whose settings the staff keeps.
    void SetVoiceInstrument(CMidiInstrument* pInstrument, int nVoice);
    // The instrument set of the MIDI document the owner chain reaches.
    CMidiInstrumentSet* GetInstrumentSet() const;
    // The MIDI partner when it is a track, else null.
    CMidiTrack* GetMidiTrack() const;

    // The 'staf' record listing the spanners, then each spanner's record
    // (with bCopy only the copy-marked ones). The measure ids are listed in
    // both modes.
    void Write(CZuzWriter& writer, BOOL bCopy) const;
    // The body; part, measures and spanners stay ids in the lists, and the
    // measure slots are sized to the listed ids, all empty.
    void Read(CZuzReader& reader) override;
    // The legacy reader's way to fill the pending lists; each listed
    // measure takes a slot.
    void SetPendingPartId(int nId);
    void AddPendingMeasureId(int nId);
    void AddPendingSpannerId(int nId);
    // A 'meas' takes the first slot listing its id; the listed part makes
    // its manager the owner when the staff has none yet; a listed spanner
    // that names this staff joins the spanner list.
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    // Fills empty measure slots from the systems, then the spanners make
    // and lay out their views.
    void PostLoad() override;
    // The staff, then its spanners.
    void CollectInto(CScoreObjectList& objects) override;

    // Spanners, owned, in the order they came.
    const std::vector<std::unique_ptr<CLongChunkData>>& GetSpanners() const { return m_spanners; }
    // Adopts the spanner, which names this staff from now on; answers it.
    // It goes to the end of the list, or to the index when one is given.
    CLongChunkData* AddSpanner(std::unique_ptr<CLongChunkData> pSpanner, int nIndex = -1);
    // The spanner's place in the list; -1 when it is not this staff's.
    int IndexOfSpanner(const CLongChunkData* pSpanner) const;
    // Lets the spanner go to the caller, still naming this staff; null when
    // it is not this staff's.
    std::unique_ptr<CLongChunkData> RemoveSpanner(const CLongChunkData* pSpanner);
    CLongChunkData* FindSpannerById(int nId) const;
    // Takes over the other staff's measures, behind its own, and its
    // spanners; the other staff is left with neither.
    void AppendStaffContent(CStaff& other);
    // Every spanner rebuilds its views, then the MIDI track flushes.
    void RefreshSpanners();
    // Every spanner lays out its views.
    void UpdateSpannerAnchors();
    // Every spanner rebuilds its MIDI partner from the notes it spans.
    void SyncSpannersToMidi();
    // Every slur collects its stems again and records the move of its end
    // marker behind the last (CSlurChunkData::SettleEndMarker): for edits
    // that change what slurs collect without moving their markers.
    void SettleSlurEnds(COperationManager* pRecorder);
    // Deletes (Delete(recorder, 0)) every spanner that is not valid.
    void DeleteInvalidSpanners(COperationManager* pRecorder);
    // Every spanner rebuilds its views; one that is still incomplete then
    // is deleted (Delete(recorder, 0)). The MIDI part renders the measures
    // that waited.
    void RepairSpanners(COperationManager* pRecorder);
    // Every spanner whose markers (anchors) went to another staff follows
    // them there, and one left across two staves goes
    // (CLongChunkData::MoveToMarkersStaff).
    void RecreateSpannerMarkers(COperationManager* pRecorder);
    void ClearSpannerMarks();
    // Every slur takes the extend duration and switch, every trill the
    // permutation level, each in a step of its own.
    void SetSlurExtension(COperationManager* pRecorder, int nValue, BOOL bOn);
    void SetTrillValue(COperationManager* pRecorder, int nLevel);
    // Every tuplet of the ratio takes the ratio and text, in the caller's
    // step.
    void SetTupletText(COperationManager* pRecorder, int nActual, int nNormal, const std::string& text);
    // After recognition, without undo: every trill snaps to its event and
    // every tuplet fits itself to its beam groups and takes its automatic
    // height; then both rebuild and lay out their views.
    void RefreshTrillsAndTuplets();
    // The tuplets of the ratio in the run that starts at the given one's
    // measure (each next begin marker in the same or the following
    // measure) are hidden or shown, each in a step of its own.
    void ShowHideTupletRun(COperationManager* pRecorder, int nActual, int nNormal, const CLongChunkData* pTuplet,
                           BOOL bHidden);
    // Measure by measure, each run of the voice's chunks whose rhythm codes
    // (two characters a chunk: 64 + note value, plus 32 for a rest, then
    // '0' + dots) match the pattern becomes a tuplet with the values when
    // the beaming fits the mode: 0 exactly one beam over the run, 1 one
    // beam reaching beyond it, 2 some chunk beamed, 3 none beamed, any
    // other always. Then every spanner is rebuilt and laid out.
    void CreateTupletsByPattern(COperationManager* pRecorder, const std::string& pattern, int nMode, int nVoice,
                                const tagTupletData& values);
    // The selected stems of the voice above quarter value whose grace state
    // is bGrace get one new beam; nothing when none qualifies.
    void BeamSelectedStems(COperationManager* pRecorder, int nVoice, BOOL bGrace);
    // The selected stems leave their beams; TRUE when they all left one
    // and the same beam.
    BOOL DetachSelectedFromBeams(COperationManager* pRecorder);
    // A stem alone in its beam leaves it.
    void RemoveLonelyBeams(COperationManager* pRecorder);

    // Each verse line of the staff's lyrics, corrected by the word list when
    // one is given, gives every syllable its text back without shape marks.
    // Nothing changes while no text routines are installed.
    void CorrectLyrics(const ILyricDictionary* pDictionary, CProgressInterface* pProgress);

    // Queries over all measures.
    // The divisions per quarter note every duration chunk needs (dots and
    // tuplets included), as their least common multiple.
    int CommonDivisions() const;
    // The smallest placement word of the chunks with the tag (only
    // selected ones with bSelectedOnly); INT_MAX when none.
    int MinimumChunkValue(LONG tag, BOOL bSelectedOnly) const;
    // Some measure has a selected chunk of the tag (any for 0), a selected
    // voice chunk or a selected key signature.
    BOOL HasSelection(LONG tag) const;
    // Marks the MIDI key of every note of every stem; nothing is cleared.
    void CollectUsedKeys(bool used[256]) const;
    // The score's instrument templates; null without the owner chain.
    const CInstrumentTemplateSet* GetTemplateSet() const;

    // The document's counter through the owner; null without one.
    CObjectIdCounter* GetObjectIdCounter() const;

    int GetMeasureCount() const { return static_cast<int>(m_measures.size()); }
    // Null out of range.
    CMeasure* GetMeasure(int nSystemIndex) const;
    // Stores the measure (the slots grow to hold the index) and makes this
    // staff its staff. Not owned: the system owns its measures.
    void SetMeasureAt(int nSystemIndex, CMeasure* pMeasure);
    // A new slot at min(index, count) holding the measure (may be null),
    // which takes this staff.
    void InsertMeasureAt(int nSystemIndex, CMeasure* pMeasure);
    // Takes the measure out of its slot and answers it; without bKeepSlot
    // the slot goes too, so the slots stay one per system.
    CMeasure* RemoveMeasureAt(int nSystemIndex, BOOL bKeepSlot);
    // The slot of the measure's system is tried first, then every slot; -1
    // when the measure holds none.
    int IndexOfMeasure(const CMeasure* pMeasure) const;
    // Null gives the first measure; null after the last (before the first)
    // and for a measure the staff does not hold.
    CMeasure* GetNextMeasure(const CMeasure* pMeasure) const;
    CMeasure* GetPreviousMeasure(const CMeasure* pMeasure) const;
    // Any measure's display flag is set.
    BOOL HasDisplayedMeasure() const;
    // Any measure is shown.
    BOOL HasVisibleMeasure() const;
    // Some vertical event of some measure fills the voice slot.
    BOOL UsesVoice(int nVoice) const;

    // Walks over the chunks of the staff, measure after measure. From the
    // start of the first (the end of the last) measure when the chunk is
    // null; null when the chunk is not in a measure of this staff.
    // Tag 0 matches any chunk.
    CMeasureChunk* FindNextChunk(const CMeasureChunk* pAfter, LONG tag) const;
    CMeasureChunk* FindPreviousChunk(const CMeasureChunk* pBefore, LONG tag) const;
    // Vertical events of any grace kind.
    CVerticalEventChunk* FindNextVerticalEvent(const CMeasureChunk* pAfter) const;
    CVerticalEventChunk* FindPreviousVerticalEvent(const CMeasureChunk* pBefore) const;
    // Vertical events that are no grace events.
    CVerticalEventChunk* FindNextMainVerticalEvent(const CMeasureChunk* pAfter) const;
    CVerticalEventChunk* FindPreviousMainVerticalEvent(const CMeasureChunk* pBefore) const;
    // The chunk of the voice slot in the nearest event after (before) the
    // chunk's event that fills it; null for a slot outside 0 .. 3.
    CDurationChunk* FindNextInVoice(const CDurationChunk* pAfter, int nVoice) const;
    CDurationChunk* FindPreviousInVoice(const CDurationChunk* pBefore, int nVoice) const;
    // Every duration chunk of the staff in order: the next voice of the
    // same event, else the first voice of the next event that has one;
    // the first of the staff when null.
    CDurationChunk* NextDurationChunk(const CDurationChunk* pAfter) const;

    // One slot per system of the owner, each empty one filled with a new
    // measure (the counter's next id) attached to its system.
    void EnsureMeasures();
    // Each slot empty or not holding the measure its system holds for this
    // staff takes that measure, or a new one; every system has a slot, and a
    // slot without a system goes.
    void FillMissingMeasures();
    // Through the owner: a new measure, recorded when the recorder records,
    // in every system (or the one system) that lacks one for this staff.
    void CreateMissingMeasures(COperationManager* pRecorder);
    CMeasure* CreateMeasureInSystem(int nSystemIndex, COperationManager* pRecorder);

    // Clef and key chaining over the measures in order.
    // Key signatures are linked in order, every measure takes the key in
    // force, then every measure resolves its clefs.
    void ChainKeySignatures();
    // Every measure's clef links are cleared and set again from the clef in
    // force carried from measure to measure.
    void ChainClefs();
    // Every measure's dynamics links are cleared and set again from the
    // symbol in effect carried from measure to measure; every vertical
    // event learns the symbol in effect at it.
    void ChainDynamics();
    // The walk of ChainClefs over the links as they stand; a measure runs
    // it after changing its clefs.
    void RechainClefs();
    // While suspended, clef chaining is skipped, so that a pass deleting
    // clefs measure by measure sees the links it started with; resuming
    // chains the clefs.
    void SuspendRefresh() { m_bRefreshEnabled = 0; }
    void ResumeRefresh();
    BOOL IsRefreshEnabled() const { return m_bRefreshEnabled; }
    // Every clef at the start of a measure that restates the clef in force
    // there goes, in the step "Remove useless clefs" when recording.
    void RemoveRedundantClefs(COperationManager* pRecorder);

    // Start symbols. A hidden first measure takes the start clef and key
    // signature of the measures up to the first visible one, where it has
    // none of its own; one step.
    void PullStartSymbolsIntoHiddenFirstMeasure(COperationManager* pRecorder);
    // Only the clef (the key) the first visible measure starts with stays,
    // at the start of the first measure: treble (C major) when it has none.
    // bForce goes to the clef deletions (spanner markers and kept views).
    void ResetClefs(COperationManager* pRecorder, BOOL bForce);
    void ResetKeySignatures(COperationManager* pRecorder);
    // A key signature equal to the key in force before it goes.
    void RemoveRepeatedKeySignatures(COperationManager* pRecorder);
    // The first measure whose shown flag is set; null when none is.
    CMeasure* FirstVisibleMeasure() const;

    // Pastes the staff into the target from its system nSystemIndex on
    // (kept within the part); a system is made there first when the target
    // has no measure in it. Unless bSpannersOnly, each measure pastes itself
    // into the target's measure of the next system (one is made where the
    // part has none) and its system's time signature, vertical gap and
    // barlines come along; a made system takes the source system's width
    // and layout, one that was there only when the options paste whole
    // staves for the first staff; the target takes the staff's grouping
    // flags, template, name and abbreviation. Always: the spanners follow
    // where the paste map sent their ends, shifted by nOffset (one whose
    // ends were not pasted stays behind), and the target's spanners are
    // rebuilt; the voices take the MIDI settings but loudness, mute and
    // solo; the paste map learns that this staff went to the target.
    // Progress advances a step per measure. Needs a recorder: pasted
    // objects take its ids.
    void CopyInto(CStaff* pTarget, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                  const CPasteOptions* pOptions, CProgressInterface* pProgress, int nSystemIndex, int nOffset,
                  BOOL bSpannersOnly) const;
    // Takes the staff apart without undo, for the clipboard: the spanners
    // go, every measure is emptied and leaves its system, and the owner
    // drops the staff, which is destroyed. What goes is appended to
    // pGarbage when given (identities only), the staff last.
    void Dismantle(CScoreObjectList* pGarbage);
    // Dismantle, when every measure is empty; TRUE when the staff went.
    BOOL DismantleIfEmpty(CScoreObjectList* pGarbage);
    // Step "Delete staff": a normal staff first deletes its ossia staves,
    // then the spanners and the measures go (a key or clef change a measure
    // ends in passes to the next one), the staff's own values are recorded
    // for undo (RecordOwnValues), the staff leaves the part and the
    // remaining staves' grouping is normalised. Direct without a recording
    // manager.
    void Delete(COperationManager* pRecorder);
    // Records the values a re-created staff would not have: flags,
    // percussion map, own name and abbreviation, template and every
    // voice's MIDI settings, so that undoing a deletion gives them back.
    void RecordOwnValues(COperationManager* pRecorder);
    // The first spanner goes until none is left (or one refuses); then the
    // part's layout is out of date.
    void DeleteAllSpanners(COperationManager* pRecorder);
    // Every measure is emptied (repeat marks too) and every spanner goes;
    // a normal staff first empties its ossia staves. The part's layout is
    // out of date afterwards.
    void DeleteContent(COperationManager* pRecorder);
    // An ossia staff shows the measures holding an ossia view and empties
    // (clefs kept) and hides the others. TRUE when any measure holds one,
    // and always for a normal staff: FALSE tells the caller the ossia
    // staff has nothing left to show.
    BOOL UpdateOssiaVisibility(COperationManager* pRecorder);
    // Spanners and the chunks of each measure go to the other staff's
    // measure of the same system, while it has one. No undo: joins two
    // adjacent ossia staves.
    void MergeInto(CStaff& other);

    // Conversions between normal, percussion and tablature staves, each in
    // the step "Insert clef". The notes keep their keys while the clefs
    // change. Progress, when given, runs in two phases (the staff, then the
    // measures' voices). Nothing without measures.
    // Five lines at the same staff height, a treble clef (a bass clef for a
    // tablature of fewer than six lines), stems for tablature chords and
    // voices beamed by beat.
    void ConvertToNormal(COperationManager* pRecorder, CProgressInterface* pProgress);
    // A percussion clef in place of every clef and key signature; nothing
    // on a percussion staff.
    void ConvertToPercussion(COperationManager* pRecorder, CProgressInterface* pProgress);
    // A line per string at the same staff height, a tablature clef tuned
    // by pStringPitches when given (the first pitch for the top string),
    // tablature chords for the stems of the first two voices and the guitar
    // or bass template. A percussion staff, and with bReconvert a tablature
    // staff, is made normal first. FALSE, changing nothing, for fewer than
    // two strings.
    BOOL ConvertToTablature(COperationManager* pRecorder, int nStringCount, const int* pStringPitches,
                            BOOL bReconvert, CProgressInterface* pProgress);

    // Changes of one kind over the whole staff, each spanner or symbol in
    // a step of its own. Loudness of the crescendo lines (hairpins) of the
    // direction (1 crescendo, 2 decrescendo), in per mille.
    void SetHairpinPermill(COperationManager* pRecorder, int nBegin, int nEnd, int nKind);
    void SetDynamicSpanPermill(COperationManager* pRecorder, int nBegin, int nEnd, int nKind);
    // Begin and end per cent of the accelerando lines of the kind.
    void SetAccelerandoValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind);
    // Every dynamics symbol of the code takes the volume.
    void SetDynamicVolume(COperationManager* pRecorder, int nVolume, int nCode);
    // Every tempo word of the code takes the tempo value.
    void SetTempoMarkValue(COperationManager* pRecorder, int nValue, int nCode);
    // Every measure deletes its rubato marks; TRUE when one went.
    BOOL DeleteRubatos(COperationManager* pRecorder);
    // Every measure's pedal marks and steps follow the brace groups.
    void RelinkPedals();
    // Every measure evens out its tempo marks; TRUE when one changed.
    BOOL CompressTempoMarks(COperationManager* pRecorder, double dFactor);

    // One measure change over every measure of the staff, in slot order, as
    // one step when recording; a BOOL answer is TRUE when any measure's is.
    // Every arpeggio takes the spread (the value's low byte).
    void SetArpeggioProperty(COperationManager* pRecorder, int nValue);
    // Stems (with bStems) and rests (with bRests) take the duration
    // parameter.
    void ChangeDurationParams(COperationManager* pRecorder, int nParam, int nValue, BOOL bStems, BOOL bRests);
    // Events whose average velocity is not 85 get 85 on every head.
    BOOL ResetVelocities(COperationManager* pRecorder);
    // Every measure moves its events' velocities the fraction (0 .. 1) of
    // the way towards the middle of its range.
    BOOL CompressVelocities(COperationManager* pRecorder, double dFraction);
    // Selected stems: default articulations and no slurs.
    void ResetSelectedStems(COperationManager* pRecorder);
    // Selected stems toggle the partial-beam side.
    void ToggleSelectedParam5(COperationManager* pRecorder);
    // Selected stems set the articulation, in the step "Change
    // articulation".
    void ChangeSelectedArticulation(COperationManager* pRecorder, int nType, BOOL bAbove);
    // Selected voice chunks take the value of the duration parameter.
    void ApplyToSelectedChunks(COperationManager* pRecorder, int nParam, int nValue);
    // The heads matching the model head (every head without one), or every
    // head of the selected stems, take the head shape.
    void SetNoteParam4Matching(COperationManager* pRecorder, const CNoteChunk* pModel, int nShape);
    void SetSelectedNotesParam4(COperationManager* pRecorder, int nShape);
    // Every stem repairs the ties its heads lost an end of, in the step
    // "Insert multiple tie": a tie joins the head the tie rules find or
    // goes. Heads without a tie get none, so that repeated notes of one
    // pitch stay apart.
    void RelinkTies(COperationManager* pRecorder);
    // Every event arranges its chunks side by side again; no undo.
    void RefreshEventLayouts();
    // In each event the first two selected voice chunks exchange their
    // arrangement order.
    void SwapSelectedStemOffsets(COperationManager* pRecorder);
    // Selected voice chunks lose their fixed voice.
    void ReleaseSelectedFixedVoices(COperationManager* pRecorder);
    // Every selected stem flips (a beam through its first stem); then the
    // voices are ordered again from the first measure on. TRUE when there
    // was a selected stem.
    BOOL FlipSelectedStems(COperationManager* pRecorder);
    // Every selected chord of an even number of heads gives its lower half
    // to a new stem in a free voice, the two stems pointing apart.
    void SplitSelectedChords(COperationManager* pRecorder);
    // Events with a selection take over (spread out) the selected voices,
    // then the voices are ordered again from the first measure on.
    void MergeSelectedEvents(COperationManager* pRecorder);
    void SpreadSelectedEvents(COperationManager* pRecorder);
    // From the first to the last measure (null: the staff's first or last)
    // every event loses its chunk in the voice and goes when left empty.
    // Nothing when a given measure is not this staff's.
    void DeleteVoiceInRange(COperationManager* pRecorder, const CMeasure* pFirst, const CMeasure* pLast, int nVoice);
    // Chunks of the tag (only selected ones with bSelectedOnly) take the
    // placement word.
    void ApplyToChunks(COperationManager* pRecorder, LONG tag, BOOL bSelectedOnly, int nPlacement);
    // The three layout lengths of every measure.
    void SetMeasureParams(COperationManager* pRecorder, int nLength0, int nLength1, int nLength2);
    // The measures of the slots nFirst .. nLast, clipped to the staff:
    // the line spacing; the line count, first-line step and hidden-line
    // mask.
    void SetLineSpacingRange(COperationManager* pRecorder, int nSpacing, int nFirst, int nLast);
    void SetLineLayoutRange(COperationManager* pRecorder, int nFirst, int nLast, int nLineCount, int nFirstLineStep,
                            int nHiddenLines);
    // One layout length of every measure, directly.
    void SetParam0(int nValue);
    void SetParam1(int nValue);
    void SetParam2(int nValue);
    // The measures before the first shown one take its layout lengths;
    // nothing when its line spacing is unset (-1).
    void CopyParamsToHiddenStart(COperationManager* pRecorder);
    void UpdateTimePositions();
    // The hidden measures of the slots nFirst .. nLast, clipped to the
    // staff, are shown, with bWithRest each with a centred whole rest.
    void ShowHiddenMeasures(COperationManager* pRecorder, int nFirst, int nLast, BOOL bWithRest);
    // The leading spanner markers of the measures up to the first holding
    // an event, and the trailing ones of the measures back from the last
    // holding one, move next to an event. Chunks in pRemoved are passed
    // over.
    void FixSpannerMarkersAtEnds(COperationManager* pRecorder, CScoreObjectList* pRemoved);
    // Copy-marks the chunks and spanners of the voices (a spanner of no
    // voice counts for all); with bClearOthers the events' other voices
    // are unmarked.
    void SetCopyMarkByVoices(const int* pVoices, int nCount, BOOL bClearOthers);

private:
    // The direct twins of SetBracketing, SetTemplate and SetDrumSet, for
    // their atoms, and the direct path of a voice's program. Only an index
    // of the score's instrument templates is stored.
    friend struct CPartStaffValueAtoms;
    void SetFlags(int nFlags) { m_nFlags = nFlags; }
    void SetTemplateIndex(int nIndex);
    void SetPercussionMap(const PercussionMap& map) { m_percussionMap = map; }
    void SetVoiceProgram(int nVoice, int nProgram);
    // What the record holds for the voice: the settings of what it plays on
    // (the percussion instrument on a percussion staff), with the mute in
    // effect.
    tagVoiceInstrumentSettings GetWrittenVoiceSettings(int nVoice) const;
    // The conversions' shared steps: every head stores its key; every
    // clef (and key signature) goes; a clef of the kind at the start.
    void StoreNoteKeys();
    void DeleteClefsAndKeySignatures(COperationManager* pRecorder, BOOL bKeySignatures);
    CClefChunk* InsertStartClef(COperationManager* pRecorder, int nKind);
    // The document's next id through the owner; 0 without one.
    int NextObjectId() const;
    // The spanners as they stand, for a pass that may delete, move or add
    // some.
    std::vector<CLongChunkData*> GetSpannerSnapshot() const;
    CMeasure* GetNeighbourMeasure(const CMeasure* pMeasure, Direction direction) const;
    // GetOrCreateOssiaAbove (Previous) or GetOrCreateOssiaBelow (Next).
    CStaff* GetOrCreateOssia(COperationManager* pRecorder, int i, const CStaff* pSource, Direction side);
    // The selected stems of the staff, in order.
    std::vector<CStemChunk*> CollectSelectedStems() const;
    // Every measure joins or spreads its selected events, then the voices
    // are ordered again from the first measure on; one step.
    void RegroupSelectedEvents(COperationManager* pRecorder, void (CMeasure::*pRegroup)(COperationManager*));
    // The measures of the slots max(nFirst, 0) .. min(nLast, count - 1).
    std::vector<CMeasure*> MeasuresInRange(int nFirst, int nLast) const;
    // The slot a walk from the chunk starts in: the first (last) without a
    // chunk; -1 when the chunk is in no measure of this staff.
    int GetWalkStart(const CMeasureChunk* pFrom, Direction direction) const;
    CMeasureChunk* FindChunkFrom(const CMeasureChunk* pFrom, LONG tag, Direction direction) const;
    CVerticalEventChunk* FindVerticalEventFrom(const CMeasureChunk* pFrom, Direction direction,
                                               BOOL bSkipGrace) const;
    CDurationChunk* FindInVoice(const CDurationChunk* pFrom, int nVoice, Direction direction) const;

    // What linking a load looks up per object, indexed once per staff so
    // that linking stays linear in the score; made by the first
    // LinkReference after Read, dropped by PostLoad.
    struct tagLinkIndex {
        // The first slot listing each measure id.
        std::unordered_map<int, size_t> measureSlots;
        std::unordered_set<int> listedSpanners;
        std::unordered_set<int> heldSpanners;
    };
    tagLinkIndex& GetLinkIndex();

    std::vector<std::unique_ptr<CLongChunkData>> m_spanners;
    std::unique_ptr<tagLinkIndex> m_pLinkIndex;
    BYTE m_bRefreshEnabled = 1;
    CSystemManager* m_pOwner = nullptr;
    int m_nIndex = 0;
    std::vector<CMeasure*> m_measures;
    int m_nKind = kindNormal;
    int m_nTemplateIndex = 0;
    CString m_strName;
    CString m_strAbbreviation;
    int m_nFlags = DEFAULT_FLAGS;
    PercussionMap m_percussionMap;
    // Refreshed from the voice's instrument when read.
    mutable tagVoiceInstrumentSettings m_voices[VOICE_COUNT];
    // Owned by the document's instrument set.
    CMidiInstrument* m_voiceInstruments[VOICE_COUNT] = {};
};

} // namespace tv
