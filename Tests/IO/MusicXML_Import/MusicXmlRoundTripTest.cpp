#include "MusicXmlImportTestSupport.h"

#include "../MusicXML_Export/MusicXmlTestScores.h"
#include "IO/MusicXML_Export/MusicXmlWriter.h"
#include "Score/GuitarChordChunk.h"
#include "Undo/PartStaffOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tv {
namespace {

using musicxmltest::CodeBuiltScore;
using musicxmltest::CodeBuiltScores;
using musicxmltest::ScoreBuilder;

// What does not come back from the file, with the code-built scores that
// hold it. Most kinds lie outside the dumps and are listed so that every
// difference of these scores has its reason here; four touch them:
// - the export writes the sounding octave under an octave shift, which the
//   import keeps without the shift: those heads are compared without keys;
// - the export writes each note of a two-note tremolo with the half of its
//   value it plays, which the import keeps without the tremolo: those
//   heads are compared without onsets and lengths;
// - the export writes a multi-measure rest as its measures, which the
//   import keeps as measures: those scores are compared without set-up;
// - the export writes no chord symbol without a root: the source's chord
//   symbols are compared without them.
struct NotCarriedBack {
    const char* lpszKind;
    std::vector<std::string> scores;
};
const NotCarriedBack s_notCarriedBack[] = {
    {"ornaments and their accidentals", {"OrnamentsAndArticulations", "Trills"}},
    {"fermatas", {"OrnamentsAndArticulations"}},
    {"glissandos", {"GlissandoAndArpeggio"}},
    {"octave shifts", {"NoteUnderOttava", "OttavaPedalExpressionRehearsalAndRitenuto"}},
    {"rehearsal marks", {"OttavaPedalExpressionRehearsalAndRitenuto"}},
    {"endings", {"FirstEndingOverTwoSystems"}},
    {"jumps", {"JumpsAtTheEnd", "SegnoAndCoda"}},
    {"texts other than tempo words", {"TextsOnAndAboveTheTopLine", "OttavaPedalExpressionRehearsalAndRitenuto"}},
    {"two-note tremolos", {"TwoNoteTremolo"}},
    {"multi-measure rests", {"MultiMeasureRest"}},
    {"chord symbols without a root", {"HiddenChordAndChordWithoutRoot"}},
};

bool HoldsNotCarriedBack(const std::string& score, const char* lpszKind)
{
    for (const NotCarriedBack& entry : s_notCarriedBack)
        if (std::string(entry.lpszKind) == lpszKind)
            return std::find(entry.scores.begin(), entry.scores.end(), score) != entry.scores.end();
    ADD_FAILURE() << "no kind " << lpszKind;
    return false;
}

// The chord symbols per staff and measure in position order: the onset of
// the event nearest to each (the earlier one on a tie), its label, whether
// it is hidden, and the frets and muted strings of a diagram it shows.
// bWithoutRoot lists those without a root too.
std::string DumpHarmony(const CPart& part, bool bWithoutRoot = true)
{
    std::ostringstream out;
    const CSystemManager& manager = *part.GetSystemManager();
    for (int s = 0; s < manager.GetStaffCount(); ++s) {
        for (int m = 0; m < manager.GetSystemCount(); ++m) {
            const CMeasure* pMeasure = manager.GetStaff(s)->GetMeasure(m);
            for (const auto& pChunk : pMeasure->GetChunks()) {
                const CGuitarChordChunk* pChord = TagCast<CGuitarChordChunk>(pChunk.get());
                if (pChord == nullptr || (!bWithoutRoot && (pChord->GetData().root & 0x3F) == 0))
                    continue;
                const CVerticalEventChunk* pNearest = nullptr;
                for (const auto& pOther : pMeasure->GetChunks()) {
                    const CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pOther.get());
                    if (pEvent != nullptr
                        && (pNearest == nullptr
                            || std::abs(pEvent->GetPosition() - pChord->GetPosition())
                                   < std::abs(pNearest->GetPosition() - pChord->GetPosition())))
                        pNearest = pEvent;
                }
                std::string label;
                pChord->GetLabel(label, true);
                out << s << "/" << m << " at " << (pNearest != nullptr ? std::to_string(pNearest->GetTime()) : "-") << " '"
                    << label << "'" << (pChord->IsHidden() ? " hidden" : "");
                const CGuitarChunkData& data = pChord->GetData();
                if (!pChord->IsHidden() && (pChord->GetDisplayOverride() == 1 || pChord->GetDisplayOverride() == 2)) {
                    out << " frame " << data.GetStringCount() << "x" << data.GetFretCount() << " from "
                        << data.GetFirstFret() << ":";
                    for (int i = 0; i < data.GetStringCount(); ++i)
                        out << " " << ((data.strings[i] & CGuitarChunkData::MARK_MUTED) != 0 ? "x" : std::to_string(data.strings[i] & 0x0F));
                }
                out << "\n";
            }
        }
    }
    return out.str();
}

// The set-up of a source part: a part without a meter counts in 4/4, which
// the export writes.
std::string DumpSourceSetUp(const CPart& part)
{
    std::string dump = DumpSetUp(part);
    const size_t nFirst = dump.find("\n0:") + 3;
    if (dump.compare(nFirst, 5, " time") != 0)
        dump.insert(nFirst, " time 4/4");
    return dump;
}

class MusicXmlRoundTrip : public MusicXmlImporterTest {};

// Every score the export tests build comes back from its file with its
// set-up, notes, ties, lyrics and chord symbols.
TEST_F(MusicXmlRoundTrip, EveryCodeBuiltScoreImportsBack)
{
    for (const CodeBuiltScore& entry : CodeBuiltScores()) {
        SCOPED_TRACE(entry.lpszName);
        ScoreBuilder builder;
        const CPart& part = *entry.build(builder).GetSystem(0)->GetPart();
        ASSERT_EQ(builder.score.GetPartCount(), 1);
        const QString path = m_dir.filePath(QString(entry.lpszName) + ".xml");
        CMusicXmlWriter writer(&builder.score, CString(path.toUtf8().constData()));
        ASSERT_TRUE(writer.WritePartFile(nullptr, 0));
        Reset();
        ASSERT_TRUE(ImportFile(path)) << m_strError.GetString();
        if (!HoldsNotCarriedBack(entry.lpszName, "multi-measure rests")) {
            EXPECT_EQ(DumpSetUp(*m_pPart), DumpSourceSetUp(part));
        }
        std::string source = DumpNotes(part);
        std::string back = DumpNotes(*m_pPart);
        const auto leaveOut = [&source, &back](const char* lpszPattern) {
            const std::regex pattern(lpszPattern);
            source = std::regex_replace(source, pattern, "");
            back = std::regex_replace(back, pattern, "");
        };
        if (HoldsNotCarriedBack(entry.lpszName, "octave shifts"))
            leaveOut(" key[0-9]+");
        if (HoldsNotCarriedBack(entry.lpszName, "two-note tremolos"))
            leaveOut(" (t|len)[0-9]+");
        EXPECT_EQ(back, source);
        EXPECT_EQ(DumpHarmony(*m_pPart),
                  DumpHarmony(part, !HoldsNotCarriedBack(entry.lpszName, "chord symbols without a root")));
    }
}

// The voice slot of the first stem of the staff's first measure; -1 when
// it has none.
int FirstStemSlot(const CStaff& staff)
{
    for (const auto& pChunk : staff.GetMeasure(0)->GetChunks())
        if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get()))
            for (int v = 0; v < CStaff::VOICE_COUNT; ++v)
                if (TagCast<CStemChunk>(pEvent->GetVoiceChunk(v)) != nullptr)
                    return v;
    return -1;
}

// A piano read back from its file plays on one instrument: the file names
// none on its notes, and every voice of both staves gets the one it
// declares. Staves of two programs keep them apart.
TEST_F(MusicXmlRoundTrip, APianoOfOneSoundComesBackWithOneInstrument)
{
    struct Case {
        const char* name;
        int nLowerProgram;   // the program given to the lower staff's voice
        int nUpper;          // the programs read back, upper and lower
        int nLower;
    };
    for (const Case& c : {Case{"one sound", tagVoiceInstrumentSettings::TEMPLATE_PROGRAM, 0, 0},
                          Case{"bass under piano", 32, 0, 32}}) {
        SCOPED_TRACE(c.name);
        ScoreBuilder builder;
        CSystemManager& manager = builder.AddPiano();
        for (int s = 0; s < 2; ++s)
            builder.Chord(manager.GetStaff(s)->GetMeasure(0), 100, {STAFF_STEP_BOTTOM_LINE});
        tagVoiceInstrumentSettings voice = manager.GetStaff(1)->GetVoiceSettings(0);
        voice.program = static_cast<BYTE>(c.nLowerProgram);
        COpStaffVoiceSettings::Change(nullptr, manager.GetStaff(1), 0, voice);
        const QString path = m_dir.filePath("piano.xml");
        CMusicXmlWriter writer(&builder.score, CString(path.toUtf8().constData()));
        ASSERT_TRUE(writer.WritePartFile(nullptr, 0));
        Reset();
        COperationManager operations(nullptr, nullptr, &m_pScore->GetObjectIdCounter());
        CMusicXmlImporter importer(m_pScore.get(), nullptr);
        ASSERT_TRUE(importer.Import(&operations, CString(path.toUtf8().constData())));
        ASSERT_EQ(importer.GetPartInfos().size(), 1u);
        EXPECT_EQ(importer.GetPartInfos()[0]->instruments.size(), c.nUpper == c.nLower ? 1u : 2u);
        const CSystemManager& back = *importer.GetPart()->GetSystemManager();
        ASSERT_EQ(back.GetStaffCount(), 2);
        for (int s = 0; s < 2; ++s) {
            const CStaff& staff = *back.GetStaff(s);
            const int nSlot = FirstStemSlot(staff);
            ASSERT_GE(nSlot, 0);
            EXPECT_EQ(staff.GetVoiceSettings(nSlot).program, s == 0 ? c.nUpper : c.nLower) << s;
            if (c.nUpper != c.nLower)
                continue;
            // Every voice, used or not, takes the part's one instrument.
            for (int v = 0; v < CStaff::VOICE_COUNT; ++v) {
                EXPECT_EQ(staff.GetVoiceSettings(v).program, c.nUpper) << s << "/" << v;
                EXPECT_EQ(staff.GetVoiceSettings(v).channel, back.GetStaff(0)->GetVoiceSettings(0).channel);
            }
        }
    }
}

} // namespace
} // namespace tv
