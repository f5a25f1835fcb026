#pragma once

#include "Mac/MacMFC/String.h"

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

    bool bTuplet = false;
    int nTupletNumber = 0;
    bool bTupletStop = false;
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
    // A clef's place before the time position t: halfway between the
    // events of t - 1 and t (EventPosition), t x u + u / 2 - 1, within the
    // measure; the measure's start at t = 0.
    static int ClefPosition(long long nTime, int nUnitsPerDivision);

    // Note values of the duration chunks: 1 breve .. 9 the 128th; 0 for an
    // unknown text.
    static int NoteTypeFromName(const CString& strName);
    // The value and dots of duration / divisions; only values of a quarter
    // or longer get dots.
    static void NoteTypeFromDuration(long long nDuration, long long nDivisions, int& nType, int& nDots);
    // The accidental bits of a head for an accidental text; 0 when unknown.
    static int ReadAccidental(const CString& strText);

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
    CMeasure* GetMeasure(const tagMusicXmlStaffEntry& entry, int nMeasure) const;
    CSystem* GetSystem(int nMeasure) const;
    void FinishImport();
    // u = 0x8000 / (divisions x beats x 4 / beat type); kept when the
    // quotient is 0 or no meter has been read.
    void UpdateUnitsPerDivision();

    // Attributes, barlines and breaks.
    bool ReadAttributes(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime);
    void ReadKey(CTVXmlElement* pElement, int nPart, int nMeasure);
    void ReadTime(CTVXmlElement* pElement, int nPart, int nMeasure);
    void ReadStaves(CTVXmlElement* pElement, int nPart, int nMeasure);
    bool ReadClef(CTVXmlElement* pElement, int nPart, int nMeasure, long long nTime);
    void ReadStaffDetails(CTVXmlElement* pElement);
    void ReadTranspose(CTVXmlElement* pElement, int nPart);
    bool ReadBarline(CTVXmlElement* pElement, int nMeasure);
    void ReadPrint(CTVXmlElement* pElement, int nMeasure);

    // Notes, rests and lyrics.
    struct NoteRead;
    // A tuplet is made once its last note is known; it holds the voice of
    // its first note (pFirst, null for none).
    struct OpenTuplet {
        CMeasure* pMeasure = nullptr;
        int nStart = 0;
        int nEnd = 0;
        int nActual = 0;
        int nNormal = 0;
        CDurationChunk* pFirst = nullptr;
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
    CVerticalEventChunk* GetOrInsertEvent(CMeasure* pMeasure, int nPosition);

    // Notations.
    void ReadNotations(CTVXmlElement* pElement, tagMusicXmlNotations& notations) const;
    static void ReadSlur(CTVXmlElement* pElement, tagMusicXmlNotations& notations);
    static void ReadArticulations(CTVXmlElement* pElement, tagMusicXmlNotations& notations);
    void MatchSlurs(const tagMusicXmlNotations& notations, CDurationChunk* pStem);
    void ApplyTuplet(const tagMusicXmlNotations& notations, long long nActual, long long nNormal,
                     CVerticalEventChunk* pEvent, CDurationChunk* pChunk);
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
    long long m_nDivisions = 4;
    int m_nUnitsPerDivision = 8;
    long long m_nBeats = 0;
    long long m_nBeatType = 0;
    bool m_bDisplay = true;
    int m_nStaffLines = 5;
    CString m_strError;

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
    std::vector<std::pair<CTupletChunkData*, CDurationChunk*>> m_madeTuplets;
    int m_nTempo = 120;
};

} // namespace tv
