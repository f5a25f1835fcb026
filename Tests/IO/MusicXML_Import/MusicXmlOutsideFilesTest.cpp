// Files another program made, imported and set against what they were made
// from. Tools/musicxml-check/check.sh runs these over MuseScore's copies;
// each test is skipped while its folder is not named:
//   TV_MUSICXML_BACK_DIR: every X.xml there, written by the export tests,
//     and X.xml.back.musicxml, the other program's copy of it, where there
//     is one, hold the same staves, measures, meters, keys, clefs, barlines
//     and notes and rests (their voices and layout aside).
//   TV_MUSICXML_MIDI_DIR: every X.mid.musicxml there, the other program's
//     reading of the MIDI file X.mid, holds the notes that X.mid.txt, the
//     file's listing by Tools/smfcheck/smfcheck.py, names.
// Each file prints one line: "ok" or what differs.
#include "MusicXmlImportTestSupport.h"

#include "Score/MeasureChunk.h"

#include <QDir>
#include <QTextStream>

#include <iostream>
#include <optional>

namespace tv {
namespace {

constexpr int QUARTER_DURATION = WHOLE_NOTE_DURATION / 4;
constexpr int SIXTEENTH_DURATION = WHOLE_NOTE_DURATION / 16;
// The other program's copy of X.xml is X.xml plus this.
constexpr const char* COPY_SUFFIX = ".back.musicxml";

// The lines of each text that the other lacks, counted with repeats.
struct tagLineDifference {
    std::vector<std::string> onlyOurs;
    std::vector<std::string> onlyTheirs;
};

tagLineDifference CompareLines(const std::string& ours, const std::string& theirs)
{
    const auto lines = [](const std::string& text) {
        std::vector<std::string> result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        std::sort(result.begin(), result.end());
        return result;
    };
    const std::vector<std::string> a = lines(ours);
    const std::vector<std::string> b = lines(theirs);
    tagLineDifference difference;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(difference.onlyOurs));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(difference.onlyTheirs));
    return difference;
}

// "" for no difference, else how many lines each side alone holds and the
// first of them, the sides named as given.
std::string Describe(const tagLineDifference& difference, const char* lpszOurs = "ours",
                     const char* lpszTheirs = "theirs")
{
    std::string text;
    if (!difference.onlyOurs.empty())
        text += std::to_string(difference.onlyOurs.size()) + " only " + lpszOurs + ", first '"
                + difference.onlyOurs.front() + "'";
    if (!difference.onlyTheirs.empty())
        text += (text.empty() ? "" : "; ") + std::to_string(difference.onlyTheirs.size()) + " only " + lpszTheirs
                + ", first '" + difference.onlyTheirs.front() + "'";
    return text;
}

// MuseScore 3 fills the gaps of a voice, up to the end of its bar too, with
// rests it does not print, which the import reads as hidden rests; the
// export writes such a gap as a forward, which makes no rest.
bool IsUnprintedRest(const std::string& line)
{
    return line.find(" rest ") != std::string::npos && line.ends_with(" hidden");
}

// A difference of MuseScore 3 in one file: the line only our import holds
// and the one only the import of MuseScore's copy holds in its place.
struct tagAcceptedDifference {
    const char* lpszFile;
    const char* lpszOurs;
    const char* lpszTheirs;
    const char* lpszWhy;
};

const tagAcceptedDifference ACCEPTED_DIFFERENCES[] = {
    // MuseScore 3 keeps no pitched staff in a part with a percussion staff:
    // the part becomes a drum set, and the pitched staff's E4 comes back
    // unpitched, as the F5 its instrument 65 shows.
    {"MusicXmlExport_PercussionStaffBelowPitchedStaffDeclaresItsKeys_", "0/0 t0 key64 len480", "0/0 t0 key77 len480",
     "a pitched staff of a drum part"},
};

// Takes the differences of MuseScore 3 out of the file's difference; what
// it took, for the file's line.
std::string TakeAcceptedDifferences(const QString& name, tagLineDifference& difference)
{
    std::string taken;
    const auto unprinted = std::remove_if(difference.onlyTheirs.begin(), difference.onlyTheirs.end(), IsUnprintedRest);
    if (const auto nCount = std::distance(unprinted, difference.onlyTheirs.end()); nCount > 0)
        taken = std::to_string(nCount) + " unprinted rest" + (nCount > 1 ? "s" : "");
    difference.onlyTheirs.erase(unprinted, difference.onlyTheirs.end());
    for (const tagAcceptedDifference& accepted : ACCEPTED_DIFFERENCES) {
        const auto ours = std::find(difference.onlyOurs.begin(), difference.onlyOurs.end(), accepted.lpszOurs);
        const auto theirs = std::find(difference.onlyTheirs.begin(), difference.onlyTheirs.end(), accepted.lpszTheirs);
        if (!name.startsWith(accepted.lpszFile) || ours == difference.onlyOurs.end()
            || theirs == difference.onlyTheirs.end())
            continue;
        difference.onlyOurs.erase(ours);
        difference.onlyTheirs.erase(theirs);
        taken += (taken.empty() ? "" : ", ") + std::string(accepted.lpszWhy);
    }
    return taken;
}

// A time in sixteenths, with the duration units left over.
std::string Sixteenths(long long nUnits)
{
    std::string text = std::to_string(nUnits / SIXTEENTH_DURATION);
    if (nUnits % SIXTEENTH_DURATION != 0)
        text += "+" + std::to_string(nUnits % SIXTEENTH_DURATION) + "u";
    return text;
}

// A note's line; a drum note's without its length. A drum note of a MIDI
// file lasts as long as it was played, while MuseScore writes it with the
// value of the chord or voice of its drum notation.
std::string SoundLine(long long nStart, int nKey, std::optional<long long> length)
{
    return "at " + Sixteenths(nStart) + " key " + std::to_string(nKey)
           + (length ? " for " + Sixteenths(*length) : std::string(" drum"));
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Every sounding note of the part, a tied chain as one, on any staff: its
// start from the beginning of the piece, its key and its length, in
// sixteenths. Measures last as their meter says.
std::string DumpSounds(const CPart& part)
{
    const CSystemManager& manager = *part.GetSystemManager();
    std::vector<long long> measureStarts(1, 0);
    for (int m = 0; m < manager.GetSystemCount(); ++m) {
        const CTimeSignatureChunk* pTime = manager.GetSystem(m)->GetTimeSignature();
        measureStarts.push_back(measureStarts.back() + (pTime != nullptr ? pTime->GetBarLength() : WHOLE_NOTE_DURATION));
    }
    std::vector<std::string> lines;
    for (int s = 0; s < manager.GetStaffCount(); ++s) {
        const bool bDrums = manager.GetStaff(s)->IsPercussion() != FALSE;
        for (int m = 0; m < manager.GetSystemCount(); ++m) {
            for (const auto& pChunk : manager.GetStaff(s)->GetMeasure(m)->GetChunks()) {
                const CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
                if (pEvent == nullptr || pEvent->IsGrace())
                    continue;
                for (int v = 0; v < CVerticalEventChunk::VOICE_SLOTS; ++v) {
                    const CStemChunk* pStem = TagCast<CStemChunk>(pEvent->GetVoiceChunk(v));
                    if (pStem == nullptr)
                        continue;
                    for (const CNoteChunk* pHead : pStem->GetHeads()) {
                        if (pHead->GetTiedPrevious() != nullptr)
                            continue;
                        long long nLength = 0;
                        for (const CNoteBaseChunk* pTied = pHead; pTied != nullptr; pTied = pTied->GetTiedNext())
                            nLength += pTied->GetStem()->GetLengthInDivisions(QUARTER_DURATION);
                        lines.push_back(SoundLine(measureStarts[static_cast<size_t>(m)] + pEvent->GetTime(),
                                                  pHead->GetMidiKey(TRUE),
                                                  bDrums ? std::nullopt : std::optional<long long>(nLength)));
                    }
                }
            }
        }
    }
    return JoinLines(lines);
}

// What a listing by smfcheck.py gave: its notes as DumpSounds writes them,
// or why there are none to compare.
struct tagListedSounds {
    enum Outcome { outcomeRead, outcomeOffGrid, outcomeUnreadable };
    Outcome outcome = outcomeUnreadable;
    std::string text;
};

// The listing's notes ("division D" in its first line, "note CHANNEL KEY
// START LENGTH VELOCITY" in ticks; channel 9 plays the drums). A note off
// the sixteenth grid leaves the file out: another program's quantisation
// may move it.
tagListedSounds ReadListedSounds(const QString& path)
{
    tagListedSounds listed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        listed.text = "no listing";
        return listed;
    }
    QTextStream in(&file);
    const QStringList header = in.readLine().split(' ');
    const qsizetype nDivisionAt = header.indexOf("division");
    const long long nDivision =
        nDivisionAt >= 0 && nDivisionAt + 1 < header.size() ? header[nDivisionAt + 1].toLongLong() : 0;
    if (nDivision <= 0 || nDivision % 4 != 0) {
        listed.text = "the listing gives no division of quarters into sixteenths";
        return listed;
    }
    std::vector<std::string> lines;
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(' ');
        if (fields.size() != 6 || fields[0] != "note")
            continue;
        bool bStart = false;
        bool bLength = false;
        const long long nStart = fields[3].toLongLong(&bStart);
        const long long nLength = fields[4].toLongLong(&bLength);
        if (!bStart || !bLength) {
            listed.text = "a note without start or end: '" + fields.join(' ').toStdString() + "'";
            return listed;
        }
        if (nStart % (nDivision / 4) != 0 || nLength % (nDivision / 4) != 0) {
            listed.outcome = tagListedSounds::outcomeOffGrid;
            listed.text = "a note at tick " + std::to_string(nStart) + " leaves the sixteenth grid";
            return listed;
        }
        const bool bDrums = fields[1] == "9";
        lines.push_back(SoundLine(nStart * QUARTER_DURATION / nDivision, fields[2].toInt(),
                                  bDrums ? std::nullopt
                                         : std::optional<long long>(nLength * QUARTER_DURATION / nDivision)));
    }
    listed.outcome = tagListedSounds::outcomeRead;
    listed.text = JoinLines(lines);
    return listed;
}

class MusicXmlOutsideFiles : public MusicXmlImporterTest {
protected:
    // Imports the file and dumps its part; false, with the error as the
    // text, when the file is refused.
    bool ImportAndDump(const QString& path, const std::function<std::string(const CPart&)>& dump, std::string& text)
    {
        Reset();
        if (!ImportFile(path)) {
            text = std::string("not imported: ") + m_strError.GetString();
            return false;
        }
        text = dump(*m_pPart);
        return true;
    }

    // One line for the file, with the differences of the other program
    // taken; a failure when something else differs.
    static void Report(const QString& name, const std::string& difference, const std::string& accepted = std::string())
    {
        std::cout << (difference.empty() ? "ok   " : "FAIL ") << name.toStdString()
                  << (difference.empty() ? "" : ": " + difference)
                  << (accepted.empty() ? "" : " (accepted: " + accepted + ")") << std::endl;
        if (!difference.empty())
            ADD_FAILURE() << name.toStdString() << ": " << difference;
    }
};

TEST_F(MusicXmlOutsideFiles, CopiesOfExportedFilesHoldTheirMusic)
{
    if (qEnvironmentVariableIsEmpty("TV_MUSICXML_BACK_DIR"))
        GTEST_SKIP() << "TV_MUSICXML_BACK_DIR names no folder";
    const QDir folder = QDir(qEnvironmentVariable("TV_MUSICXML_BACK_DIR"));
    QStringList names = folder.entryList({"*.xml"}, QDir::Files, QDir::Name);
    names.removeIf([&folder](const QString& name) { return !folder.exists(name + COPY_SUFFIX); });
    ASSERT_FALSE(names.isEmpty()) << "no file with a copy in " << folder.path().toStdString();
    const auto dump = [](const CPart& part) { return DumpSetUp(part) + DumpNotes(part); };
    for (const QString& name : names) {
        std::string ours;
        std::string theirs;
        if (!ImportAndDump(folder.filePath(name), dump, ours))
            Report(name, "ours " + ours);
        else if (!ImportAndDump(folder.filePath(name + COPY_SUFFIX), dump, theirs))
            Report(name, "theirs " + theirs);
        else {
            tagLineDifference difference = CompareLines(ours, theirs);
            const std::string accepted = TakeAcceptedDifferences(name, difference);
            Report(name, Describe(difference), accepted);
        }
    }
}

TEST_F(MusicXmlOutsideFiles, ReadingsOfMidiFilesHoldTheirNotes)
{
    if (qEnvironmentVariableIsEmpty("TV_MUSICXML_MIDI_DIR"))
        GTEST_SKIP() << "TV_MUSICXML_MIDI_DIR names no folder";
    const QDir folder = QDir(qEnvironmentVariable("TV_MUSICXML_MIDI_DIR"));
    const QStringList names = folder.entryList({"*.mid.musicxml"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << "no files in " << folder.path().toStdString();
    for (const QString& name : names) {
        const QString midi = name.chopped(static_cast<int>(QStringLiteral(".musicxml").size()));
        const tagListedSounds listed = ReadListedSounds(folder.filePath(midi + ".txt"));
        std::string imported;
        if (listed.outcome == tagListedSounds::outcomeOffGrid)
            std::cout << "skip " << name.toStdString() << ": " << listed.text << std::endl;
        else if (listed.outcome == tagListedSounds::outcomeUnreadable)
            Report(name, listed.text);
        else if (!ImportAndDump(folder.filePath(name), DumpSounds, imported))
            Report(name, imported);
        else
            Report(name, Describe(CompareLines(listed.text, imported), "listed", "imported"));
    }
}

} // namespace
} // namespace tv
