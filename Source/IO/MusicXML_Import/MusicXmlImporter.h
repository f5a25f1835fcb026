#pragma once

#include "Mac/MacMFC/String.h"

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tv {

class CBeamChunkData;
class CDurationChunk;
class CMeasure;
class CNoteChunk;
class COperationManager;
class CPart;
class CProgressInterface;
class CScore;
class CStaff;
class CSystem;
class CSlurChunkData;
class CClefChunk;
class CStemChunk;
class CTupletChunkData;
class CTVXmlElement;
class CVerticalEventChunk;
struct tagLyric;

// The MIDI settings a score-instrument and its midi-instrument declare.
struct tagMusicXmlInstrumentInfo {
    CString strName;
    int nChannel = 0;
    int nProgram = 0;
    int nVolume = 100;
    int nPan = 64;
};

// One staff made for a MusicXML part; a voice's flag is set once a note
// gave the voice an instrument.
struct tagMusicXmlStaffEntry {
    CStaff* pStaff = nullptr;
    // The file named a clef for the staff, known to the score or not.
    bool bClefNamed = false;
    bool voiceInstrumentSet[4] = {false, false, false, false};
    std::vector<int> openLyricExtends;
};

// What a note's notations carry, applied once the note's stem and vertical
// event exist.
struct tagMusicXmlNotations {
    static constexpr int SLUR_SLOTS = 6;
    enum SlurType { slurNone, slurStart, slurStop, slurContinue };
    enum Placement { placementNone, placementAbove, placementBelow };
    struct Slur {
        int nPlacement = placementNone;
        int nType = slurNone;
    };

    // One tuplet element; its own ratio when tuplet-actual and
    // tuplet-normal give it (else 0).
    struct Tuplet {
        int nNumber = 0;
        bool bStop = false;
        long long nActual = 0;
        long long nNormal = 0;
    };
    std::vector<Tuplet> tuplets;
    // The strokes and end of a two-note tremolo (0 none, 1 start, 2 stop).
    enum TremoloEnd { tremoloNone, tremoloStart, tremoloStop };
    int nTremolo = tremoloNone;
    int nTremoloStrokes = 0;
    int nString = 0;
    int nFret = 0;
    // 0 absent, 1 above or unplaced, 2 below.
    int nAccent = 0;
    int nStrongAccent = 0;
    int nStaccato = 0;
    int nTenuto = 0;
    Slur slurs[SLUR_SLOTS];
    std::vector<CTVXmlElement*> dynamics;
};

// One score-part of the part-list.
struct tagMusicXmlPartInfo {
    CString strId;
    CString strName;
    std::map<CString, int> unpitchedKeys;
    // Ordered by byte-wise comparison of the ids.
    std::map<CString, tagMusicXmlInstrumentInfo> instruments;
    std::vector<std::unique_ptr<tagMusicXmlStaffEntry>> staves;
    // A part element was read for it.
    bool bRead = false;
};

// Reads a partwise MusicXML file into one new part of the score: every
// MusicXML part becomes a run of its staves, every measure a system.
class CMusicXmlImporter {
public:
    // No part may have more staves than this: a staff number beyond it is
    // taken as the last.
    static constexpr int MAX_PART_STAVES = 100;
    // Time positions and durations in divisions stay within this, so that
    // sums and products with the units per division never leave 64 bits.
    static constexpr long long TIME_LIMIT = 1LL << 40;

    CMusicXmlImporter(CScore* pScore, CProgressInterface* pProgress);
    ~CMusicXmlImporter();
    CMusicXmlImporter(const CMusicXmlImporter&) = delete;
    CMusicXmlImporter& operator=(const CMusicXmlImporter&) = delete;

    // True when the file had a "score-partwise" root with child elements;
    // the score may have been changed either way. GetErrorText says why a
    // file was refused.
    bool Import(COperationManager* pOperations, const CString& strPath);
    const CString& GetErrorText() const { return m_strError; }

    CPart* GetPart() const { return m_pPart; }
    int GetUnitsPerDivision() const { return m_nUnitsPerDivision; }
    const std::vector<std::unique_ptr<tagMusicXmlPartInfo>>& GetPartInfos() const { return m_partInfos; }

    // The leading number of a text (an optional sign and digits), 0 when
    // the text does not start with one; saturates instead of wrapping.
    static long long ReadNumber(const CString& strText);
    // The beats of a time signature: the sum of a composite count ("3+2").
    static long long ReadBeats(const CString& strText);
    // What the import could not keep as the file has it, for the user: the
    // parts it dropped or named itself, the note values it changed. Empty
    // when it kept everything.
    CString GetWarningText() const;
    // A clef's place before the time position t: halfway between the
    // events of t - 1 and t (EventPosition), t x u + u / 2 - 1, within the
    // measure; the measure's start at t = 0.
    static int ClefPosition(long long nTime, int nUnitsPerDivision);

    // Note values of the duration chunks: 1 breve .. 9 the 128th; 0 for an
    // unknown text.
    static int NoteTypeFromName(const CString& strName);
    // The ratio (actual, normal) that makes a value outside breve .. 128th
    // last as the file means it: a long is a breve at 1:2, a 256th a 128th
    // at 2:1; (1, 1) for the others.
    static std::pair<int, int> ValueRatioOfName(const CString& strName);
    // The value and dots of duration / divisions; only values of a quarter
    // or longer get dots.
    static void NoteTypeFromDuration(long long nDuration, long long nDivisions, int& nType, int& nDots);
    // The accidental bits of a head for an accidental text; 0 when unknown.
    static int ReadAccidental(const CString& strText);
    // "C" .. "B" give 0 .. 6; any other text 0.
    static int StepFromText(const CString& strText);
    // The MIDI key of a step, octave and alter; clamped to 32 bits.
    static long long PitchKey(int nStep, long long nOctave, long long nAlter);

private:
    // The frame.
    void ReadScorePart(CTVXmlElement* pElement);
    void ReadPart(CTVXmlElement* pElement);
    void ReadMeasure(CTVXmlElement* pElement, int nMeasure, int nPart);
    void ReadForward(CTVXmlElement* pElement, int nPart, int nMeasure, long long& nTime);
    void ReadDirection(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime);
    void ApplyStaffLines(int nMeasure, int nPart);
    tagMusicXmlStaffEntry* CreateStaffEntry(tagMusicXmlPartInfo& info, int nIndex);
    // The entry of a MusicXML staff number: 0 and below is the first, past
    // MAX_PART_STAVES the last.
    tagMusicXmlStaffEntry* GetStaffEntry(tagMusicXmlPartInfo& info, long long nNumber);
    // The staff an element's "number" attribute names, or every staff of
    // the part without one.
    std::vector<tagMusicXmlStaffEntry*> GetNumberedStaffEntries(CTVXmlElement* pElement, int nPart);
    CMeasure* GetMeasure(const tagMusicXmlStaffEntry& entry, int nMeasure) const;
    CSystem* GetSystem(int nMeasure) const;
    void FinishImport();
    // The divisions of a bar follow divisions and meter (kept when their
    // quotient is 0 or no meter has been read: u = 8); the bar is as long as
    // the content of the measure being read when that runs longer. u =
    // 0x8000 / those divisions, but no less than MIN_UNITS: past that, time
    // is counted on a grid of 0x8000 / MIN_UNITS steps per bar, so that any
    // divisions value places every onset of a bar apart.
    void UpdateUnitsPerDivision();
    // The time on the grid of the positions (the time itself while u is
    // 0x8000 / the bar's divisions).
    long long GridTime(long long nTime) const;
    // The end of the content of a measure: the latest time its notes,
    // backups and forwards reach.
    long long ScanMeasureEnd(CTVXmlElement* pElement) const;

    // Attributes, barlines and breaks.
    bool ReadAttributes(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime);
    void ReadKey(CTVXmlElement* pElement, int nPart, int nMeasure);
    void ReadTime(CTVXmlElement* pElement, int nPart, int nMeasure);
    void ReadStaves(CTVXmlElement* pElement, int nPart, int nMeasure);
    bool ReadClef(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime);
    // The display flag and line count for every staff; a tablature staff's
    // tuning for its own clef.
    void ReadStaffDetails(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime);
    void ReadTranspose(CTVXmlElement* pElement, int nPart);
    bool ReadBarline(CTVXmlElement* pElement, int nMeasure);
    void ReadPrint(CTVXmlElement* pElement, int nMeasure);

    // Notes, rests and lyrics.
    struct NoteRead;
    // A voice slot for a note of the MusicXML voice at time t in the event:
    // the slot the voice took before in the measure, or its own (voice - 1
    // modulo 4), when that is free and no earlier chunk of it lasts past t;
    // else such another slot, the one whose chunks end latest; else any
    // free slot; -1 for none.
    int ChooseSlot(CVerticalEventChunk* pEvent, long long nVoice, long long nTime) const;
    // A chunk of the voice in the slot that lasts nDuration from t.
    void NoteVoiceChunk(CDurationChunk* pChunk, long long nVoice, long long nTime, long long nDuration);
    // Hidden rests fill each voice from where it stands up to its next
    // chunk, so that every event of the measure starts when the file says:
    // the score times an event by the voices it holds.
    void FillVoiceGaps(int nPart, int nMeasure);
    // Rests of a duration in divisions, as few as the note values with up
    // to two dots give, in the slot from time t on; hidden when bHidden.
    void InsertRests(CMeasure* pMeasure, int nSlot, long long nFrom, long long nDuration, bool bHidden);
    // The staff of the stem of a note of the voice on pStaff: a voice that
    // goes on from a neighbouring staff without a backup keeps its stems
    // there, and the head shows across.
    CStaff* HomeStaffOfVoice(CStaff* pStaff, long long nVoice, long long nTime) const;
    // Every staff of a part has a clef: the first that lacks one where a
    // head needs it, and names none the score lacks, takes MusicXML's
    // default, the treble clef, from its first measure on.
    const CClefChunk* DefaultClef(const tagMusicXmlPartInfo& info, CMeasure* pDisplay, int nPosition);
    // A tuplet is made once its last note is known; it holds the voice of
    // its first note (pFirst, null for none). One that no tuplet element
    // names (bImplied) is full once its notes last nFullLength.
    struct OpenTuplet {
        CMeasure* pMeasure = nullptr;
        int nStart = 0;
        int nEnd = 0;
        long long nActual = 0;
        long long nNormal = 0;
        CDurationChunk* pFirst = nullptr;
        long long nVoice = 0;
        bool bImplied = false;
        long long nLength = 0;
        long long nFullLength = 0;
    };
    bool ReadNote(CTVXmlElement* pElement, int nPart, int nMeasure, long long& nTime, CDurationChunk*& pLastStem);
    void ReadBeam(CTVXmlElement* pElement, int nVoiceKey, CStaff* pStaff, CBeamChunkData*& pBeam, int& nHook);
    void ReadLyric(CTVXmlElement* pElement, std::vector<tagLyric>& syllables, std::vector<int>& openExtends) const;
    // Step 0 .. 6 and octave of a pitch (step, octave) or an unpitched note
    // (display-step, display-octave); the alter of a pitch.
    static void ReadPitch(CTVXmlElement* pElement, int& nStep, long long& nOctave, long long& nAlter);
    static void ReadUnpitched(CTVXmlElement* pElement, int& nStep, long long& nOctave);
    // The head on the last stem: its staff relation, line, instrument,
    // accidental, ties and slurs.
    void AddHead(CDurationChunk* pStem, CVerticalEventChunk* pEvent, CStaff* pNoteStaff, tagMusicXmlStaffEntry& entry,
                 tagMusicXmlPartInfo& info, const NoteRead& note,
                 const tagMusicXmlNotations& notations);
    // Position (t + 1) u - 1 (and its kin), within the measure.
    int EventPosition(long long nTime, int nOffset) const;
    // The event at the position, inserted when missing; it keeps the time
    // it was made for.
    CVerticalEventChunk* GetOrInsertEvent(CMeasure* pMeasure, int nPosition, long long nTime);

    // Notations.
    void ReadNotations(CTVXmlElement* pElement, tagMusicXmlNotations& notations) const;
    static void ReadSlur(CTVXmlElement* pElement, tagMusicXmlNotations& notations);
    static void ReadArticulations(CTVXmlElement* pElement, tagMusicXmlNotations& notations);
    void MatchSlurs(const tagMusicXmlNotations& notations, CDurationChunk* pStem);
    // The tuplets of a note: those its tuplet elements name, with their own
    // ratio or what the time modification leaves of the open ones; and for
    // a time modification that no tuplet explains, a tuplet of its own over
    // the notes of the voice that share it (nUnit: the value of one of
    // its normal notes).
    void ApplyTuplet(const tagMusicXmlNotations& notations, long long nActual, long long nNormal,
                     CVerticalEventChunk* pEvent, CDurationChunk* pChunk, long long nVoice, long long nDuration,
                     int nUnit);
    // The second note of a two-note tremolo joins its first.
    void ApplyTremolo(const tagMusicXmlNotations& notations, CDurationChunk* pStem, long long nVoice);
    void MakeTuplet(const OpenTuplet& open);
    // The voices of a measure are reordered once it is read: each tuplet
    // made in it takes the slot its first note went to.
    void FollowTupletVoices();
    // Tuplets still open make their brackets; none crosses a barline.
    void CloseTuplets();

    // Directions.
    bool ReadDirectionType(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime, int nStaff, int nVoice);
    void ReadDynamics(CTVXmlElement* pElement, CMeasure* pMeasure, int nPosition);
    void ReadWedge(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime, int nStaff, int nVoice);
    void ReadMetronome(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime, int nStaff);
    void ReadWords(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime, int nStaff);
    CMeasure* GetStaffMeasure(int nPart, int nMeasure, long long nStaffIndex);

    // Harmony.
    bool ReadHarmony(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime);

    // Instruments.
    void ReadScoreInstrument(CTVXmlElement* pElement, tagMusicXmlPartInfo& info);
    void ReadMidiInstrument(CTVXmlElement* pElement, tagMusicXmlPartInfo& info);
    void ApplyDefaultInstrument(tagMusicXmlPartInfo& info);
    void ApplyInstrument(CStaff* pStaff, int nVoice, const tagMusicXmlInstrumentInfo& instrument);

    CScore* m_pScore;
    CPart* m_pPart = nullptr;
    COperationManager* m_pOperations = nullptr;
    CProgressInterface* m_pProgress;
    std::vector<std::unique_ptr<tagMusicXmlPartInfo>> m_partInfos;
    int m_nCurrentPart = -1;
    bool m_bFirstStaffPending = false;
    static constexpr int MIN_UNITS = 8;
    long long m_nDivisions = 4;
    int m_nUnitsPerDivision = MIN_UNITS;
    // Divisions of a bar by the meter (0x8000 / 8 before any) and of the
    // measure being read; the grid of positions as a ratio of time.
    long long m_nBarDivisions = 0x8000 / MIN_UNITS;
    long long m_nMeasureEnd = 0;
    long long m_nGridNumerator = 1;
    long long m_nGridDenominator = 1;
    long long m_nBeats = 0;
    long long m_nBeatType = 0;
    bool m_bDisplay = true;
    int m_nStaffLines = 5;
    CString m_strError;
    // Part names for the message after the import.
    std::vector<CString> m_droppedParts;
    std::vector<CString> m_namedParts;
    int m_nValuesChanged = 0;

    // Notes and their spanners.
    struct OpenSlur {
        CMeasure* pMeasure = nullptr;
        int nPosition = 0;
        int nVoice = -1;
        int nPlacement = 0;
    };
    struct OpenWedge {
        int nKind = 0;
        CMeasure* pMeasure = nullptr;
        int nPosition = 0;
    };
    static constexpr int WEDGE_SLOTS = 6;
    std::vector<CSlurChunkData*> m_createdSlurs;
    std::vector<CNoteChunk*> m_pendingTies;
    int m_nGraceCounter = 0;
    OpenSlur m_slurs[tagMusicXmlNotations::SLUR_SLOTS];
    OpenWedge m_wedges[WEDGE_SLOTS];
    std::map<int, CBeamChunkData*> m_openBeams;
    std::map<int, OpenTuplet> m_openTuplets;
    std::vector<OpenTuplet> m_impliedTuplets;
    std::vector<std::pair<CTupletChunkData*, CDurationChunk*>> m_madeTuplets;
    std::map<long long, CStemChunk*> m_tremoloStarts;

    // The voices of the measure being read: per staff measure, when each
    // slot's last chunk ends; the slot each MusicXML voice took on each
    // staff, and the staff its last stem stood on; the time of each event
    // and the duration of each chunk the file gives.
    std::map<const CMeasure*, std::array<long long, 4>> m_slotEnds;
    std::map<std::pair<const CStaff*, long long>, int> m_voiceSlots;
    std::map<long long, CStaff*> m_voiceStaves;
    std::map<const CVerticalEventChunk*, long long> m_eventTimes;
    std::map<const CDurationChunk*, long long> m_chunkLengths;
    int m_nTempo = 120;
};

} // namespace tv
