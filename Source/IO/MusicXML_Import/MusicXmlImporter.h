#pragma once

#include "Mac/MacMFC/String.h"

#include <map>
#include <memory>
#include <vector>

namespace tv {

class CMeasure;
class COperationManager;
class CPart;
class CProgressInterface;
class CScore;
class CStaff;
class CSystem;
class CTVXmlElement;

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
    // A clef's place before the time position t: t x u - u / 2, within
    // the measure.
    static int ClefPosition(long long nTime, int nUnitsPerDivision);

private:
    // The frame.
    void ReadScorePart(CTVXmlElement* pElement);
    void ReadPart(CTVXmlElement* pElement);
    void ReadMeasure(CTVXmlElement* pElement, int nMeasure, int nPart);
    // t moves by the duration of a note that is neither a chord note nor a
    // grace note.
    void ReadNoteTime(CTVXmlElement* pElement, long long& nTime) const;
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
};

} // namespace tv
