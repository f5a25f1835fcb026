#pragma once
// Writes one part of a score as a MusicXML partwise file: the header, the
// part list, and every measure with its attributes, barlines, directions,
// harmonies and notes with their notations.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/XmlTextWriter.h"

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tv {

class CAccelerandoChunkData;
class CAll8ChunkData;
class CBarlineChunk;
class CBeamChunkData;
class CChunkTextList;
class CClefChunk;
class CDurationChunk;
class CDynamicCommonChunkData;
class CExpressionChunk;
class CGlissChunkData;
class CGuitarChordChunk;
class CKeySignatureChunk;
class CLayoutLine;
class CLayoutPage;
class CMeasure;
class CMeasureChunk;
class CNoteChunk;
class CPart;
class CPedalChunk;
class CProgressInterface;
class CRestChunk;
class CScore;
class CSlurChunkData;
class CStaff;
class CStemChunk;
class CSystem;
class CTabulatureNoteChunk;
class CTabulatureStemChunk;
class CTempoMarkChunk;
class CTempoRubatoChunk;
class CTempoSymbolChunk;
class CTextChunk;
class CTieChunkData;
class CTimeSignatureChunk;
class CTrillChunkData;
class CTupletChunkData;
class CVerticalEventChunk;

// The ending numbers of a mask joined by ", ": bit n - 1 is ending n.
CString WriteEndingNumbers(DWORD dwMask);

// The file of part nIndex when the score has nPartCount parts: "_part" and
// the part number go before the extension.
CString MakeMusicXmlPartPath(const CString& strPath, int nIndex, int nPartCount);

class CMusicXmlWriter {
public:
    // One tenth of the file's scaling in model units (6 mm are 40 tenths).
    static constexpr int UNITS_PER_TENTH = 54;

    // Re-lays out the score's pages so that the layout read is current.
    CMusicXmlWriter(CScore* pScore, const CString& strPath);
    ~CMusicXmlWriter();
    CMusicXmlWriter(const CMusicXmlWriter&) = delete;
    CMusicXmlWriter& operator=(const CMusicXmlWriter&) = delete;

    // Writes and saves the file of part nPartIndex; false when it could not
    // be saved. pProgress may be null.
    bool WritePartFile(CProgressInterface* pProgress, int nPartIndex);

    // The encoding date written; today's local date unless set.
    void SetEncodingDate(const CString& strDate) { m_strEncodingDate = strDate; }
    int GetDivisions() const { return m_nDivisions; }

private:
    struct ScorePart {
        std::vector<CStaff*> staves;
        CString id;
        std::vector<int> voices;   // voice slots the first staff uses
        // The instrument id each used voice's notes name, by staff index
        // and voice slot; empty when the part declares one instrument only
        // and its notes name none.
        std::map<std::pair<int, int>, CString> voiceInstruments;
    };

    // Header and part list.
    void WriteEncoding();
    void WritePartList();
    void WriteScoreInstruments(ScorePart& part);
    void WritePercussionInstruments(const ScorePart& part);
    void AddStaffToScorePart(CStaff* pStaff);
    int ComputeDivisions(const CPart& part) const;

    // Measures.
    void WritePart(ScorePart& part);
    void WriteMeasure(const ScorePart& part, int nSystem);
    int WriteStaffMeasure(const ScorePart& part, int nStaff, const CMeasure& measure, int nSystem, int nLength);
    void WriteBackupOrForward(int nDuration);

    // Attributes and layout.
    void WriteFirstAttributes(const ScorePart& part);
    void WriteSystemAttributes(const ScorePart& part, int nSystem);
    void WriteKeys(const ScorePart& part, int nSystem);
    void WriteTimes(const ScorePart& part, int nSystem);
    void WriteKey(const CKeySignatureChunk* pKey, int nStaff);
    void WriteTime(const CTimeSignatureChunk* pTime, int nStaff);
    void WriteClef(const CClefChunk* pClef, int nStaff);
    void WriteStaffDetails(const CMeasure& measure, int nStaff);
    void WriteTranspose(const CStaff& staff);
    void WriteMeasureStyle(const CMeasure& measure, int nStaff, bool bAtStart);
    void WritePageLayout(const CPart& part);
    void WritePrint(CLayoutLine& line, const ScorePart& part);
    void WriteStaffLayouts(const CLayoutLine& line, const ScorePart& part);
    void WritePrintPageLayout(const CLayoutPage& page);

    // Notes.
    void WriteVerticalEvent(const CVerticalEventChunk& event, int& nPosition, std::array<int, 4>& voicePositions,
                            int nStaff, const ScorePart& part);
    void WriteRest(const CVerticalEventChunk& event, const CDurationChunk& rest, int nStaffNumber, bool bFirstVoice);
    void WriteStemNotes(const CVerticalEventChunk& event, const CStemChunk& stem, int nStaffNumber, int nStaffCount,
                        bool bFirstVoice, const ScorePart& part);
    void WriteTabStemNotes(const CVerticalEventChunk& event, const CTabulatureStemChunk& stem, int nStaffNumber,
                           bool bFirstVoice);
    void WriteNoteBody(const CDurationChunk& chunk, bool bTieStop, bool bTieStart, int nAccidental, int nVoiceBase,
                       bool bGrace, const CString& strInstrumentId);
    void WriteNoteType(const CString& strElement, int nNoteType);
    // The word of an accidental code (bit 0x04, the parentheses, aside);
    // null for a code without one.
    static const char* AccidentalWord(int nAccidental);
    void WriteAccidental(int nAccidental);
    void WriteBeams(const CDurationChunk& stem);
    void WriteLyrics(const CVerticalEventChunk& event);

    // Spanner numbers: six slots per kind hold the ids of open spanners for
    // the whole file. Start answers the slot number taken, stop the one
    // freed; 0 when none (the element is then not written).
    enum SpannerKind {
        spannerTuplet,
        spannerSlur,
        spannerTie,
        spannerGlissando,
        spannerWavyLine,
        spannerOctaveShift,
        spannerWedge,
        spannerKindCount
    };
    static constexpr size_t SPANNER_SLOTS = 6;
    int StartSpanner(SpannerKind kind, int nId);
    int StopSpanner(SpannerKind kind, int nId);
    int FindSpanner(SpannerKind kind, int nId) const;

    // Notations of a head (pHead or pTabHead) or of a rest (neither).
    void WriteNotations(const CDurationChunk& chunk, const CNoteChunk* pHead, const CTabulatureNoteChunk* pTabHead,
                        bool bFirstHead);
    void WriteTied(const CTieChunkData* pTie, bool bStart);
    void WriteSlur(const CSlurChunkData& slur, const CStemChunk& stem);
    void WriteTuplet(const CTupletChunkData& tuplet, const CDurationChunk& chunk);
    void WriteGlissando(const CGlissChunkData* pGlissando, bool bStart);
    void WriteOrnaments(const CStemChunk& stem);
    void WriteTrill(const CTrillChunkData& trill, const CStemChunk& stem);
    // lpszPlacement null writes no placement.
    void WriteAccidentalMark(int nAccidental, const char* lpszPlacement);
    void WriteTechnical(const CStemChunk* pStem, const CTabulatureNoteChunk* pTabHead);
    void WriteArticulations(const CStemChunk& stem);

    // Directions. +1 (below) or -1 (above) for a chunk's vertical position.
    static int PlacementSign(int nVerticalPosition);
    // nSign > 0 places below, < 0 above, 0 writes no placement; an nStaff
    // of -1 writes no "staff".
    void BeginDirection(int nSign);
    // Ends "direction-type" and writes the staff; "direction" stays open.
    void EndDirectionType(int nStaff);
    void WriteAccelWords(const CAccelerandoChunkData& marker, int nStaff);
    void WriteOctaveShift(const CAll8ChunkData& ottava, bool bStart, int nStaff);
    void WriteWedge(const CDynamicCommonChunkData& wedge, bool bStart, int nStaff);
    void WriteDynamics(int nSign, int nKind, int nVelocity, int nStaff);
    void WriteExpression(const CExpressionChunk& expression, int nStaff);
    void WritePedal(const CPedalChunk& pedal, int nStaff);
    void WriteMetronome(const CTempoMarkChunk& mark, int nStaff);
    void WriteRubatoMetronome(const CTempoRubatoChunk& rubato, int nStaff);
    void WriteSoundTempo(int nBeatType, int nDots, int nBeatsPerMinute);
    void WriteTempoWords(const CTempoSymbolChunk& symbol, int nStaff);
    // A text or rehearsal mark at nPosition of a measure of nLength
    // divisions.
    void WriteTextDirection(const CTextChunk& text, int nStaff, int nPosition, int nLength);
    void WriteTextFormat(const CChunkTextList& lines, const CMeasureChunk& chunk, int nPosition, int nLength);
    // The height of a vertical position above the measure's top line, in
    // tenths.
    static double DefaultY(int nVerticalPosition, const CMeasure& measure);

    // Barlines.
    void WriteBarline(const CBarlineChunk& barline, bool bLeft);
    void WriteJumpWords(const CBarlineChunk& barline);
    void WriteJumpDirection(int nKind);
    void WriteCodaSegno(const CBarlineChunk& barline);

    // Harmony.
    using ChordAssignment = std::map<const CVerticalEventChunk*, std::vector<const CGuitarChordChunk*>>;
    static void AssignChordsToEvents(ChordAssignment& assignment, const CMeasure& measure);
    void WriteHarmony(const CGuitarChordChunk& chord, int nStaff, int nPosition, int nLength, int nEventX);

    CScore* m_pScore;
    CString m_strPath;
    CString m_strEncodingDate;
    int m_nDivisions = 10;
    std::unique_ptr<CXmlTextWriter> m_pXml;
    std::vector<ScorePart> m_scoreParts;
    std::map<const CBeamChunkData*, int> m_voiceBases;
    std::map<int, bool> m_syllableContinues;   // per lyric line
    std::array<std::array<int, SPANNER_SLOTS>, spannerKindCount> m_spannerNumbers{};
};

} // namespace tv
