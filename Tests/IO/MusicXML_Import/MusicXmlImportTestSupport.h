#pragma once
// The fixture of the MusicXML import tests: texts written by the tests or
// fixture files imported into a new score, and the dumps that compare what
// two imports or an import and its source score hold.

#include "IO/MusicXML_Import/MusicXmlImporter.h"

#include "../../Score/SettingsDocument.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DurationChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace tv {

class MusicXmlImporterTest : public testing::Test {
protected:
    MusicXmlImporterTest() { Reset(); }

    // A new, empty score for the next import.
    void Reset()
    {
        m_pScore = std::make_unique<CScore>();
        m_pScore->SetDocument(&m_document);
        m_pPart = nullptr;
    }

    // Imports the text; the importer's verdict, with the part it made.
    bool Import(const std::string& text)
    {
        const QString path = m_dir.filePath("score.xml");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.close();
        return ImportFile(path);
    }

    bool ImportFile(const QString& path)
    {
        COperationManager manager(nullptr, nullptr, &m_pScore->GetObjectIdCounter());
        CMusicXmlImporter importer(m_pScore.get(), nullptr);
        const bool bResult = importer.Import(&manager, CString(path.toUtf8().constData()));
        m_strError = importer.GetErrorText();
        m_strWarning = importer.GetWarningText();
        m_nUnits = importer.GetUnitsPerDivision();
        m_pPart = importer.GetPart();
        return bResult;
    }

    scoretest::FirstBarDocument m_document{1};
    std::unique_ptr<CScore> m_pScore;
    QTemporaryDir m_dir;
    CString m_strError;
    CString m_strWarning;
    int m_nUnits = 0;
    CPart* m_pPart = nullptr;
};

inline std::string Partwise(const std::string& partList, const std::string& parts)
{
    return "<?xml version=\"1.0\"?>\n<score-partwise version=\"4.0\"><part-list>" + partList + "</part-list>" + parts
           + "</score-partwise>";
}

inline std::string ScorePart(const char* lpszId, const char* lpszName, const std::string& more = std::string())
{
    return std::string("<score-part id=\"") + lpszId + "\"><part-name>" + lpszName + "</part-name>" + more
           + "</score-part>";
}

// The reader's clef table has no octave clefs: they come back as the
// plain clef of their sign.
inline int BaseClefKind(int nKind)
{
    switch (nKind) {
    case CClefChunk::kindTrebleOctaveUp:
    case CClefChunk::kindTrebleOctaveDown: return CClefChunk::kindTreble;
    case CClefChunk::kindBassOctaveUp:
    case CClefChunk::kindBassOctaveDown: return CClefChunk::kindBass;
    default: return nKind;
    }
}

// The set-up the export writes and the import reads back: staves,
// measures, meters, keys, clef kinds and barline kinds.
inline std::string DumpSetUp(const CPart& part)
{
    std::ostringstream out;
    const CSystemManager& manager = *part.GetSystemManager();
    out << manager.GetStaffCount() << " staves, " << manager.GetSystemCount() << " measures\n";
    for (int m = 0; m < manager.GetSystemCount(); ++m) {
        const CSystem* pSystem = manager.GetSystem(m);
        out << m << ":";
        if (const CTimeSignatureChunk* pTime = pSystem->GetTimeSignature(); pTime != nullptr && pTime->StartsAt(pSystem))
            out << " time " << pTime->GetNumerator() << "/" << pTime->GetDenominator();
        // A barline is shared by the systems on its sides: the first
        // system's left one and every right one, where not a single line.
        if (const int nLeft = pSystem->GetLeftBarline()->GetKind(); m == 0 && nLeft != CBarlineChunk::kindSingle)
            out << " left bar " << nLeft;
        if (const int nRight = pSystem->GetRightBarline()->GetKind(); nRight != CBarlineChunk::kindSingle)
            out << " bar " << nRight;
        for (int s = 0; s < manager.GetStaffCount(); ++s) {
            const CMeasure* pMeasure = manager.GetStaff(s)->GetMeasure(m);
            if (const CKeySignatureChunk* pKey = pMeasure->GetKeySignature();
                pKey != nullptr && pKey->StartsAt(pMeasure) && (m > 0 || pKey->GetCount() > 0))
                out << " key" << s << " " << pKey->GetCount() << (pKey->IsFlats() ? "b" : "#");
            for (const auto& pChunk : pMeasure->GetChunks()) {
                if (const CClefChunk* pClef = TagCast<CClefChunk>(pChunk.get()))
                    out << " clef" << s << " " << BaseClefKind(pClef->GetKind());
            }
        }
        out << "\n";
    }
    return out.str();
}

// The notes the export writes and the import reads back: per staff and
// measure each head's onset, key and length (a tablature head's by its
// string and fret) and each rest's (marked when
// hidden), in time order (voices may take other slots on the way back),
// with ties and lyrics. A bar of rests of which at most one shows lists
// none: the export writes an empty bar as a forward without a voice, which
// leaves no rest.
inline std::string DumpNotes(const CPart& part)
{
    std::ostringstream out;
    const CSystemManager& manager = *part.GetSystemManager();
    for (int s = 0; s < manager.GetStaffCount(); ++s) {
        for (int m = 0; m < manager.GetSystemCount(); ++m) {
            std::vector<std::string> items;
            for (const auto& pChunk : manager.GetStaff(s)->GetMeasure(m)->GetChunks()) {
                const CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
                if (pEvent == nullptr)
                    continue;
                const std::string at = std::to_string(s) + "/" + std::to_string(m) + " t" + std::to_string(pEvent->GetTime());
                for (int v = 0; v < CVerticalEventChunk::VOICE_SLOTS; ++v) {
                    const CDurationChunk* pVoice = pEvent->GetVoiceChunk(v);
                    if (pVoice == nullptr)
                        continue;
                    const std::string length = " len" + std::to_string(pVoice->GetLengthInDivisions(480));
                    if (const auto* pStem = TagCast<CStemChunk>(pVoice)) {
                        for (const CNoteChunk* pHead : pStem->GetHeads())
                            items.push_back(at + " key" + std::to_string(pHead->MidiKeyFor(pHead->GetPitchPosition(), pHead->GetAccidental()))
                                            + length + (pHead->GetTiedNext() != nullptr ? " tie" : ""));
                    } else if (const auto* pTabStem = TagCast<CTabulatureStemChunk>(pVoice)) {
                        for (int h = 0; h < pTabStem->GetHeadCount(); ++h)
                            items.push_back(at + " key" + std::to_string(pTabStem->GetHead(h)->GetMidiKey(FALSE)) + length);
                    } else if (IsA<CRestChunk>(pVoice)) {
                        items.push_back(at + " rest" + length + (pVoice->IsHidden() ? " hidden" : ""));
                    }
                }
                for (int l = 0; l < pEvent->GetLyricCount(); ++l)
                    if (const tagLyric lyric = pEvent->GetLyric(l); !lyric.empty)
                        items.push_back(at + " lyric" + std::to_string(l) + " " + lyric.text.GetString());
            }
            const auto isRest = [](const std::string& item) { return item.find(" rest ") != std::string::npos; };
            const auto isShownRest = [&isRest](const std::string& item) {
                return isRest(item) && !item.ends_with(" hidden");
            };
            if (std::all_of(items.begin(), items.end(), isRest)
                && std::count_if(items.begin(), items.end(), isShownRest) <= 1)
                items.clear();
            std::sort(items.begin(), items.end());
            for (const std::string& item : items)
                out << item << "\n";
        }
    }
    return out.str();
}

// The note list of a part: for every note head and rest, the staff where
// it shows, its measure, onset in the measure (grace notes have none of
// their own) and voice slot, then its key and its length (both onset and
// length in 1/43008 of a quarter), sorted in that order. Without bRests
// the heads alone.
inline std::string DumpNoteList(const CPart& part, bool bRests = true)
{
    struct Item {
        int nStaff;
        int nBar;
        long long nTime;
        int nVoice;
        std::string text;
        bool operator<(const Item& other) const
        {
            return std::tie(nStaff, nBar, nTime, nVoice, text)
                   < std::tie(other.nStaff, other.nBar, other.nTime, other.nVoice, other.text);
        }
    };
    std::vector<Item> items;
    const CSystemManager& manager = *part.GetSystemManager();
    for (int s = 0; s < manager.GetStaffCount(); ++s) {
        for (int m = 0; m < manager.GetSystemCount(); ++m) {
            for (const auto& pChunk : manager.GetStaff(s)->GetMeasure(m)->GetChunks()) {
                const CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
                if (pEvent == nullptr)
                    continue;
                const long long nTime = pEvent->IsGrace() ? -1 : static_cast<long long>(pEvent->GetTime());
                for (int v = 0; v < CVerticalEventChunk::VOICE_SLOTS; ++v) {
                    const CDurationChunk* pVoice = pEvent->GetVoiceChunk(v);
                    if (pVoice == nullptr)
                        continue;
                    const std::string length = " len " + std::to_string(pVoice->GetDuration(TRUE));
                    if (const auto* pStem = TagCast<CStemChunk>(pVoice)) {
                        for (const CNoteChunk* pHead : pStem->GetHeads()) {
                            const DWORD dwSelector = static_cast<DWORD>(pHead->GetPitchPosition()) & PITCH_SELECTOR_MASK;
                            const int nShown = s + (dwSelector == PITCH_SELECTOR_ABOVE   ? -1
                                                    : dwSelector == PITCH_SELECTOR_BELOW ? 1
                                                                                         : 0);
                            items.push_back({nShown, m, nTime, v,
                                             "key " + std::to_string(pHead->GetMidiKey(FALSE)) + length
                                                 + (pHead->GetTiedNext() != nullptr ? " tie" : "")});
                        }
                    } else if (const auto* pTabStem = TagCast<CTabulatureStemChunk>(pVoice)) {
                        for (int h = 0; h < pTabStem->GetHeadCount(); ++h)
                            items.push_back({s, m, nTime, v, "key " + std::to_string(pTabStem->GetHead(h)->GetMidiKey(FALSE)) + length});
                    } else if (bRests && IsA<CRestChunk>(pVoice)) {
                        items.push_back({s, m, nTime, v, "rest" + length + (pVoice->IsHidden() ? " hidden" : "")});
                    }
                }
            }
        }
    }
    std::sort(items.begin(), items.end());
    std::ostringstream out;
    for (const Item& item : items)
        out << "staff " << item.nStaff << " bar " << item.nBar << " at "
            << (item.nTime < 0 ? std::string("grace") : std::to_string(item.nTime)) << " voice " << item.nVoice << " "
            << item.text << "\n";
    return out.str();
}

} // namespace tv
