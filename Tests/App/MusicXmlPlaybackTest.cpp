/*
 * Opens MusicXML scores through the application and checks the MIDI side built from them: the
 * tracks and instruments bound to the staves, the MIDI file a score is saved as, and the messages
 * sent while it plays. One hand-written table describes the violin and piano fixture staff by
 * staff. The export test turns ticks and the playback test turns milliseconds into the table's
 * unit, the eighth, then both sort the notes and compare them with the table. The playback test
 * drives time itself, so it doesn't depend on the clock.
 */
#include "AppTestSupport.h"
#include "../MIDI/CaptureInstruments.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "../MIDI/SmfListing.h"
#include "../Playback/CaptureMidiDevices.h"
#include "../Playback/StillEngineTick.h"
#include "../TestData.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/Timer/MidiEngine.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Tonvia4Doc.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace tv {
namespace {

using playback_test::CaptureMidiDevices;

// A note as the fixture writes it, in eighths from the start of the piece
// (the file's divisions are eighths).
struct tagViolinPianoNote {
    int nKey;
    int nStart;
    int nLength;
    // Orders by start first, then key, then length. Notes of a chord share a start, so the key
    // decides: at eighth 12 key 74 comes before key 77. Both sides of a comparison are sorted this
    // way, so the order in which simultaneous notes were written or sent doesn't matter.
    bool operator<(const tagViolinPianoNote& other) const
    {
        return std::tie(nStart, nKey, nLength) < std::tie(other.nStart, other.nKey, other.nLength);
    }
    bool operator==(const tagViolinPianoNote&) const = default;
};

// Lets gtest print a note readably when a comparison of note lists fails, for example {79 at 4 for
// 6}.
std::ostream& operator<<(std::ostream& out, const tagViolinPianoNote& note)
{
    return out << "{" << note.nKey << " at " << note.nStart << " for " << note.nLength << "}";
}

// violin-piano.musicxml staff by staff: its instrument's name, MIDI
// channel and program as the file gives them, and its notes at 120
// quarters a minute; the tied G5 of the right hand sounds as one note.
struct tagViolinPianoStaff {
    // Null where the staff name is not to be checked, as for the piano's lower staff.
    const char* lpszStaffName;
    const char* lpszInstrument;
    int nChannel;
    int nProgram;
    std::vector<tagViolinPianoNote> notes;
};

// The index of a row is the index of the staff in the score, and row s is also expected in track
// chunk s + 1 of the exported file. The two piano rows repeat the same channel and program because
// both staves play on the one instrument description.
const std::vector<tagViolinPianoStaff>& ViolinPianoStaves()
{
    // The tied G5 is {79, 4, 6}: it starts at eighth 4 and lasts until eighth 10, where key 77
    // begins. Gaps are rests, such as eighths 8 to 12 of the lower piano staff. The last notes of
    // the three staves end at eighth 16, which gives the playback test its length.
    static const std::vector<tagViolinPianoStaff> staves = {
        {"Violin", "Solo Violin", 0, 40, {{69, 0, 6}, {71, 6, 2}, {72, 8, 8}}},
        {"Piano", "Concert Grand", 1, 0, {{72, 0, 2}, {76, 2, 2}, {79, 4, 6}, {77, 10, 1}, {76, 11, 1}, {74, 12, 4},
                                          {77, 12, 4}}},
        {nullptr, "Concert Grand", 1, 0, {{48, 0, 8}, {43, 12, 4}}},
    };
    return staves;
}

// At 120 quarters a minute a quarter lasts 60000 / 120 = 500 ms, so an eighth lasts 250 ms.
constexpr int VIOLIN_PIANO_EIGHTH_MS = 250;

// The fixture opened through the application with a main window, as a user
// opens it; every test starts and ends without documents.
class MusicXmlOpenedScore : public ::testing::Test {
protected:
    MusicXmlOpenedScore()
    {
        apptest::MainWindow();
        apptest::CloseAllDocuments();
    }
    ~MusicXmlOpenedScore() override { apptest::CloseAllDocuments(); }

    // Goes through the application's own open call, so the MIDI side is built as in normal use.
    // The result is null if opening fails or yields another kind of document, which is why the
    // tests assert it first. Pending events are handled before returning, so work posted during
    // opening is done by then.
    CTonvia4Doc* Open()
    {
        const QString strPath = TestDataPath("musicxml/violin-piano.musicxml");
        auto* pDocument =
            dynamic_cast<CTonvia4Doc*>(apptest::PreparedApp().OpenDocumentFile(strPath.toUtf8().constData()));
        QCoreApplication::processEvents();
        return pDocument;
    }

    // Looks the staff up in the score's last part and gives null when there is no score or no
    // part. The fixture is expected to have a single part, so its last part is also part 0, the
    // one the track's part is compared with.
    static CStaff* StaffOf(CTonvia4Doc& document, int nStaff)
    {
        const CScore* pScore = document.GetScore();
        const CPart* pPart = pScore != nullptr ? pScore->GetPart(pScore->GetPartCount() - 1) : nullptr;
        return pPart != nullptr ? pPart->GetSystemManager()->GetStaff(nStaff) : nullptr;
    }

    QTemporaryDir m_folder;
};

TEST_F(MusicXmlOpenedScore, EveryStaffPlaysOnATrackWithTheFilesInstrument)
{
    CTonvia4Doc* pDocument = Open();
    ASSERT_NE(pDocument, nullptr);
    CMidi* pMidi = pDocument->GetMidi();
    ASSERT_NE(pMidi, nullptr);
    // The MIDI object must refer to the document's own score object, not to an equal copy.
    EXPECT_EQ(pMidi->GetScore(), pDocument->GetScore());
    ASSERT_EQ(pMidi->GetPartCount(), 1);
    const std::vector<tagViolinPianoStaff>& staves = ViolinPianoStaves();
    for (int s = 0; s < static_cast<int>(staves.size()); ++s) {
        SCOPED_TRACE(s);
        const tagViolinPianoStaff& expected = staves[static_cast<size_t>(s)];
        CStaff* pStaff = StaffOf(*pDocument, s);
        ASSERT_NE(pStaff, nullptr);
        CMidiTrack* pTrack = pStaff->GetMidiTrack();
        ASSERT_NE(pTrack, nullptr);
        EXPECT_EQ(pTrack->GetPart(), pMidi->GetPart(0));
        if (expected.lpszStaffName != nullptr) {
            EXPECT_STREQ(pTrack->GetName().GetString(), expected.lpszStaffName);
        }
        // The table's notes are all expected on the staff's first voice, so voice 0 names the
        // instrument. The next check compares pointers: the track must play on that very object,
        // so that a change to the voice's instrument is also heard.
        CMidiInstrument* pInstrument = pStaff->FindVoiceInstrument(0);
        ASSERT_NE(pInstrument, nullptr);
        EXPECT_EQ(pTrack->GetInstrument(), pInstrument);
        EXPECT_EQ(pInstrument->GetProgram(), expected.nProgram);
        EXPECT_EQ(pInstrument->GetChannel(), expected.nChannel);
        // Bound to its staff the instrument answers the staff's name; the
        // file's own name stays with it.
        int nVoice = -1;
        // GetStaff also fills in the voice number, which is needed below to bind the instrument
        // back to the same place.
        ASSERT_EQ(pInstrument->GetStaff(&nVoice), pStaff);
        pInstrument->SetStaff(nullptr, -1);
        EXPECT_STREQ(pInstrument->GetName().GetString(), expected.lpszInstrument);
        // Restores the binding with the voice found above, so the following staves and the closing
        // of the document meet the score as it was opened.
        pInstrument->SetStaff(pStaff, nVoice);
    }
}

// Every MusicXML fixture, whatever its staves hold (percussion, tablature,
// repeats, grace notes), opens with a track for each normal staff that
// plays on the staff's voice instruments.
TEST_F(MusicXmlOpenedScore, EveryFixtureOpensWithATrackForEachStaff)
{
    for (const char* lpszFile : {"quartet.musicxml", "solo-repeats.xml", "piano-notes.musicxml", "song-lyrics.xml",
                                 "drums-tab.musicxml", "violin-piano.musicxml"}) {
        SCOPED_TRACE(lpszFile);
        // The fixture closes documents only before and after the whole test, so each pass has to
        // clear away the score of the pass before.
        apptest::CloseAllDocuments();
        const QString strPath = TestDataPath(QString("musicxml/") + lpszFile);
        auto* pDocument =
            dynamic_cast<CTonvia4Doc*>(apptest::PreparedApp().OpenDocumentFile(strPath.toUtf8().constData()));
        ASSERT_NE(pDocument, nullptr);
        CMidi* pMidi = pDocument->GetMidi();
        ASSERT_NE(pMidi, nullptr);
        ASSERT_EQ(pMidi->GetPartCount(), pDocument->GetScore()->GetPartCount());
        const CSystemManager& manager = *pDocument->GetScore()->GetPart(0)->GetSystemManager();
        for (int s = 0; s < manager.GetStaffCount(); ++s) {
            SCOPED_TRACE(s);
            CStaff* pStaff = manager.GetStaff(s);
            CMidiTrack* pTrack = pStaff->GetMidiTrack();
            // Compares two truth values, so it fails both ways: an ossia staff must have no track,
            // and a staff that isn't ossia must have one.
            ASSERT_EQ(pTrack != nullptr, !pStaff->IsOssia());
            if (pTrack == nullptr)
                continue;
            EXPECT_EQ(pTrack->GetPart(), pMidi->GetPart(0));
            const CMidiInstrument* pPlaying = pTrack->GetInstrument();
            ASSERT_NE(pPlaying, nullptr);
            bool bStaffs = false;
            // The track may play on the instrument of whichever voice it likes, as long as it is
            // one of this staff's own.
            for (int v = 0; v < CStaff::VOICE_COUNT; ++v)
                bStaffs = bStaffs || pStaff->GetVoiceInstrument(v) == pPlaying;
            EXPECT_TRUE(bStaffs);
        }
    }
}

// Saves the score through the Save As command with scripted answers, turns the written bytes into
// a text listing, and reads notes, channels and program changes back from that text for comparison
// with the table.
TEST_F(MusicXmlOpenedScore, SavedAsAMidiFileItHoldsTheScoresNotesAndPrograms)
{
    CTonvia4Doc* pDocument = Open();
    ASSERT_NE(pDocument, nullptr);
    const QString strMidi = m_folder.filePath("exported.mid");
    {
        // The scripted answers live in this block, so they are gone before the file is read. They
        // must exist before OnFileSaveAs, which doesn't return until its dialogs have been
        // answered.
        apptest::ScriptedMessageBoxes boxes;
        apptest::ScriptedFileDialogs dialogs([&strMidi](const FileDialogRequest&) {
            return FileDialogAnswer{{strMidi}, "MIDI Format 1 (*.mid)"};
        });
        // The question a score's MIDI file asks, answered for playback.
        int nAsked = 0;
        const ModalDriver answer([&nAsked](TVQtDialog* pDialog) {
            // The button is found by the start of its text. The driver returns true only after
            // clicking it, and the count makes sure the question comes exactly once.
            for (QPushButton* pButton : pDialog->findChildren<QPushButton*>()) {
                if (pButton->text().startsWith("Leave Articulations")) {
                    ++nAsked;
                    pButton->click();
                    return true;
                }
            }
            return false;
        });
        const ModalFailSafe failSafe;
        pDocument->OnFileSaveAs();
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_EQ(nAsked, 1);
        EXPECT_FALSE(failSafe.Fired());
    }
    QFile file(strMidi);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::istringstream listing(
        midi_test::SmfListing(reinterpret_cast<const BYTE*>(bytes.constData()), static_cast<int>(bytes.size())));
    int nDivision = 0;
    // Per track chunk: its notes, the channels they sound on and its
    // program changes.
    struct Chunk {
        std::vector<tagViolinPianoNote> notes;
        std::vector<int> channels;
        std::vector<std::string> programs;
    };
    std::vector<Chunk> chunks;
    std::string strLine;
    while (std::getline(listing, strLine)) {
        std::istringstream words(strLine);
        std::string strFirst;
        words >> strFirst;
        if (strFirst == "format") {
            std::string strWord;
            // Two words are skipped and the third after "format" is taken as the division, the
            // number of ticks in a quarter.
            words >> strWord >> strWord >> nDivision;
        } else if (strFirst == "track") {
            chunks.emplace_back();
        } else if (strFirst == "note" && !chunks.empty()) {
            int nChannel = 0, nKey = 0, nStart = 0, nLength = 0;
            words >> nChannel >> nKey >> nStart >> nLength;
            // Half a quarter's ticks. With a division of 480 an eighth is 240 ticks, so a start of
            // 960 becomes 4 and a length of 1440 becomes 6. The assertion stops the test before a
            // division by zero if no usable division has been read.
            const int nEighth = nDivision / 2;
            ASSERT_GT(nEighth, 0);
            // Checked before dividing, because integer division would round a slightly late note
            // down to the right eighth and hide the error.
            EXPECT_EQ(nStart % nEighth, 0) << strLine;
            EXPECT_EQ(nLength % nEighth, 0) << strLine;
            chunks.back().notes.push_back({nKey, nStart / nEighth, nLength / nEighth});
            chunks.back().channels.push_back(nChannel);
        } else if (!chunks.empty() && strLine.find(" C") != std::string::npos) {
            // The search for " C" is only a rough filter. The second word must be exactly two
            // characters and start with C, the status of a program change. It is kept together
            // with the last word of the line, giving text such as "C0 28".
            std::string strStatus;
            words >> strStatus;
            if (strStatus.size() == 2 && strStatus[0] == 'C')
                chunks.back().programs.push_back(strStatus + " " + strLine.substr(strLine.rfind(' ') + 1));
        }
    }
    // The first chunk holds the tempo map; one chunk follows per staff.
    const std::vector<tagViolinPianoStaff>& staves = ViolinPianoStaves();
    ASSERT_EQ(chunks.size(), staves.size() + 1);
    EXPECT_TRUE(chunks[0].notes.empty());
    for (size_t s = 0; s < staves.size(); ++s) {
        SCOPED_TRACE(s);
        Chunk& chunk = chunks[s + 1];
        std::vector<tagViolinPianoNote> expected = staves[s].notes;
        std::sort(expected.begin(), expected.end());
        std::sort(chunk.notes.begin(), chunk.notes.end());
        EXPECT_EQ(chunk.notes, expected);
        // One channel was stored per note, so the violin's three notes must give three zeros.
        EXPECT_EQ(chunk.channels, std::vector<int>(expected.size(), staves[s].nChannel));
        char szProgram[8];
        // Builds the text the listing is expected to give: channel 0 with program 40 becomes "C0
        // 28", since 40 is 28 in hexadecimal. The comparison below also demands exactly one
        // program change per chunk, so both piano chunks must carry their own "C1 00".
        std::snprintf(szProgram, sizeof szProgram, "C%X %02X", staves[s].nChannel, staves[s].nProgram);
        EXPECT_EQ(chunk.programs, std::vector<std::string>{szProgram});
    }
}

// The play command through the sequencer engine, ticked every 25 ms, with
// the capture devices in place of the output ports.
TEST_F(MusicXmlOpenedScore, PlayingSendsEveryNoteOfTheScoreInTime)
{
    ASSERT_TRUE(InitMidiEngine(nullptr));
    CaptureMidiDevices devices{2};
    const playback_test::StillEngineTick still;
    CTonvia4Doc* pDocument = Open();
    ASSERT_NE(pDocument, nullptr);
    CMidi* pMidi = pDocument->GetMidi();
    ASSERT_NE(pMidi, nullptr);
    // Must come before PlayPause, so that the first notes, due at time 0, already reach the
    // capture devices.
    playback_test::RouteAllToCapture(*pMidi);
    pDocument->PlayPause();
    ASSERT_TRUE(pMidi->IsPlaying());
    // Note-ons by key with the time they came, and the time each ended.
    struct Sounded {
        int nKey;
        int nOnMs;
        // Stays -1 while the note sounds; this is how a note-off finds its note and how a hanging
        // note is noticed at the end.
        int nOffMs;
    };
    std::vector<Sounded> sounded;
    // Sixteen eighths take 4000 ms, and 500 ms are allowed for stopping. The loop normally ends
    // when playback does; if it runs out at 4500 ms instead, the check after it fails.
    const int nEndMs = 16 * VIOLIN_PIANO_EIGHTH_MS + 500;
    for (int nMs = 0; nMs <= nEndMs && pMidi->IsPlaying(); nMs += 25) {
        // The loop's own time is passed to the engine. Since 250 is a multiple of 25, a tick falls
        // exactly on each eighth, which is what lets the later checks ask for a remainder of zero.
        Timer16Tick(1, 0, static_cast<UINT_PTR>(nMs), 0, 0);
        // Delivers what the tick posted before the log is read, so those messages are recorded
        // under this tick's time.
        QCoreApplication::sendPostedEvents();
        for (const std::string& strEntry : devices.TakeLog()) {
            if (strEntry.rfind("msg ", 0) != 0)
                continue;
            // The message is the entry's last word in hexadecimal, with the status in the lowest
            // byte, then key, then velocity. For example 644590 is a note-on on channel 0 for key
            // 69 (45) with velocity 100 (64).
            const DWORD dwMessage = std::stoul(strEntry.substr(strEntry.rfind(' ') + 1), nullptr, 16);
            const int nStatus = static_cast<int>(dwMessage & 0xF0);
            const int nKey = static_cast<int>((dwMessage >> 8) & 0x7F);
            const int nVelocity = static_cast<int>((dwMessage >> 16) & 0x7F);
            // By the MIDI standard a note-on with velocity 0 is a note-off, so it falls through to
            // the next branch.
            if (nStatus == 0x90 && nVelocity > 0) {
                sounded.push_back({nKey, nMs, -1});
            } else if (nStatus == 0x80 || nStatus == 0x90) {
                // Closes the earliest note of this key that is still sounding. The channel can be
                // ignored because no key of the fixture sounds in two staves at once: key 72 ends
                // at eighth 2 in the piano and starts at eighth 8 in the violin.
                const auto open = std::find_if(sounded.begin(), sounded.end(),
                                               [nKey](const Sounded& s) { return s.nKey == nKey && s.nOffMs < 0; });
                ASSERT_NE(open, sounded.end()) << "note-off of " << nKey << " at " << nMs;
                open->nOffMs = nMs;
            }
        }
    }
    EXPECT_FALSE(pMidi->IsPlaying());
    std::vector<tagViolinPianoNote> played;
    for (const Sounded& s : sounded) {
        ASSERT_GE(s.nOffMs, 0) << s.nKey << " never ended";
        EXPECT_EQ(s.nOnMs % VIOLIN_PIANO_EIGHTH_MS, 0) << s.nKey << " at " << s.nOnMs;
        EXPECT_EQ(s.nOffMs % VIOLIN_PIANO_EIGHTH_MS, 0) << s.nKey << " to " << s.nOffMs;
        // On at 1000 ms and off at 2500 ms gives start 4 and length 6, the table's entry for the
        // tied note.
        played.push_back({s.nKey, s.nOnMs / VIOLIN_PIANO_EIGHTH_MS, (s.nOffMs - s.nOnMs) / VIOLIN_PIANO_EIGHTH_MS});
    }
    std::vector<tagViolinPianoNote> expected;
    // The staves are merged into one list, so this test checks what sounds and when, but not on
    // which channel.
    for (const tagViolinPianoStaff& staff : ViolinPianoStaves())
        expected.insert(expected.end(), staff.notes.begin(), staff.notes.end());
    std::sort(expected.begin(), expected.end());
    std::sort(played.begin(), played.end());
    EXPECT_EQ(played, expected);
    // Detaches and delivers the posted events here, while the capture devices declared above still
    // exist.
    pMidi->DetachPlayController();
    QCoreApplication::sendPostedEvents();
}

} // namespace
} // namespace tv
