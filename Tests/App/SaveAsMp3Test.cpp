/*
 * Saves a small score as MP3 through the menu command and checks the sound that comes out. The
 * fixture sets a known sound font and the MIDI writer, and points the temporary folder at one of
 * its own. A test opens the written score, answers the file dialog by script and runs the command;
 * then it probes and decodes the MP3 and compares its onsets with the times worked out from the
 * score's tempi. The document must be open and its MIDI made before the command runs, since the
 * command works on the open score.
 */
#include "AppTestSupport.h"
#include "../Playback/AudioToolsTestSupport.h"
#include "../ScopedEnv.h"

#include "MIDI/Midi.h"
#include "MIDI/NativeSounds/AudioFileWriter.h"
#include "MIDI/NativeSounds/FluidSynthSoundfontsManager.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Resources/ResourceIds.h"
#include "Tonvia4Doc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tv;
using namespace tv::apptest;
using namespace tv::audio_test;

namespace {

// Two measures of quarters and chords: the first at 120 beats per minute,
// the second at 90.
constexpr const char* TEMPO_CHANGE_SCORE = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0">
  <part-list><score-part id="P1"><part-name>Piano</part-name></score-part></part-list>
  <part id="P1">
    <measure number="1">
      <attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>
        <clef><sign>G</sign><line>2</line></clef></attributes>
      <direction><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>120</per-minute></metronome>
        </direction-type></direction>
      <note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
      <note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
      <note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
      <note><chord/><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
      <note><chord/><pitch><step>G</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
      <note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration><type>quarter</type></note>
    </measure>
    <measure number="2">
      <direction><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>90</per-minute></metronome>
        </direction-type></direction>
      <note><pitch><step>A</step><octave>3</octave></pitch><duration>1</duration><type>quarter</type></note>
      <note><chord/><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
      <note><chord/><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
      <note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
      <note><pitch><step>D</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
      <note><chord/><pitch><step>F</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
      <note><chord/><pitch><step>A</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
      <note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration><type>quarter</type></note>
    </measure>
  </part>
</score-partwise>
)";

// Where the score's ticks and tempi put its onsets, in seconds.
const std::vector<double> SCORE_ONSETS = {0.0, 0.5, 1.0, 1.5, 2.0, 2.0 + 2.0 / 3, 2.0 + 4.0 / 3, 4.0};

// An event handled in one round may post another, so a few rounds let such follow-ups run as well.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// The settings and static hooks changed here belong to the whole process, so the destructor puts
// them back for the tests that follow.
class SaveAsMp3Test : public ::testing::Test {
protected:
    SaveAsMp3Test()
    {
        MainWindow();
        CloseAllDocuments();
        // Devices still open from an earlier test are shut down before the sound font setting
        // changes.
        ShutdownNativeSoundsDevices();
        CProgressInterface::s_bNoProgressDialog = true;
        // As the program's start-up installs it.
        SetTemporaryMidiWriter(&CTonvia4Doc::WriteAudioExportMidi);
        CTonvia4App& app = PreparedApp();
        // Kept for the destructor, which writes it back.
        m_strSoundFonts = app.GetString(8363);
        app.SetString(8363, CString(CFluidSynthSoundfontsManager::ResolveBuiltIn("GeneralUser_GS_v1.442.sf2")));
    }
    ~SaveAsMp3Test() override
    {
        PreparedApp().SetString(8363, m_strSoundFonts);
        SetTemporaryMidiWriter(nullptr);
        CProgressInterface::s_bNoProgressDialog = false;
        CloseAllDocuments();
    }

    // The folder's path comes without a trailing slash, so one is put in.
    QString Path(const char* lpszName) const { return m_folder.path() + "/" + lpszName; }

    // The score written as MusicXML and opened, with its MIDI: as the file
    // itself or, through a ZUZ save and a second open, as a user's own
    // score.
    CTonvia4Doc* OpenWrittenScore(bool bThroughZuz)
    {
        QFile xml(Path("song.musicxml"));
        EXPECT_TRUE(xml.open(QIODevice::WriteOnly));
        xml.write(TEMPO_CHANGE_SCORE);
        // Closing writes out what is still buffered; the application opens the file by name right
        // after.
        xml.close();
        CTonvia4App& app = PreparedApp();
        auto* pDocument = dynamic_cast<CTonvia4Doc*>(app.OpenDocumentFile(Path("song.musicxml").toUtf8().constData()));
        EXPECT_NE(pDocument, nullptr);
        if (pDocument != nullptr && bThroughZuz) {
            EXPECT_TRUE(pDocument->OnSaveDocument(Path("song.zuz").toUtf8().constData()));
            // Closing ends the life of the first document, so pDocument is set anew from the
            // second open before it is used again.
            CloseAllDocuments();
            pDocument = dynamic_cast<CTonvia4Doc*>(app.OpenDocumentFile(Path("song.zuz").toUtf8().constData()));
        }
        Settle();
        // Opening converts the score to MIDI.
        const CMidi* pMidi = pDocument != nullptr ? pDocument->GetMidi() : nullptr;
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value. The
        // result may be null, which the callers check.
        EXPECT_TRUE(pMidi != nullptr && pMidi->GetPartCount() > 0);
        return pDocument;
    }

    // A failed ASSERT in here leaves only this function; the calling test goes on with its own
    // checks.
    static void SaveAsMp3()
    {
        TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(static_cast<int>(ID_SAVE_AS_MP3));
        ASSERT_NE(pAction, nullptr);
        // Brings the enabled state up to date with the document just opened, so that the check and
        // Execute do not see an old one.
        pAction->UpdateCommandUI();
        EXPECT_TRUE(pAction->isEnabled());
        pAction->Execute();
        Settle();
    }

    QTemporaryDir m_folder;
    // Must stand before m_temporaryFolder, which takes its path while being built. With TMPDIR
    // pointing here, a leftover of the export shows up in a folder that nothing else fills.
    QTemporaryDir m_temporary;
    ScopedEnv m_temporaryFolder{"TMPDIR", m_temporary.path().toUtf8().constData()};
    CString m_strSoundFonts;
};

// A score saved as MP3 through the command, opened from its MusicXML file
// and from the ZUZ file it was saved as: the dialog proposes its name with
// ".mp3", the MP3 has the settings' bit rate and plays each onset of the
// score where its tempo puts it; nothing temporary is left.
TEST_F(SaveAsMp3Test, TheCommandSavesTheScoresSoundWithItsOnsetsInTime)
{
    for (const bool bThroughZuz : {false, true}) {
        SCOPED_TRACE(bThroughZuz ? "opened from ZUZ" : "opened from MusicXML");
        // Closes the score of the pass before, so the command finds only the new one.
        CloseAllDocuments();
        ASSERT_NE(OpenWrittenScore(bThroughZuz), nullptr);
        // A name for each pass, so the second cannot pass its checks on the first one's file.
        const QString strMp3 = Path(bThroughZuz ? "chosen.mp3" : "direct.mp3");
        ScriptedMessageBoxes boxes;
        ScriptedFileDialogs dialogs([&strMp3](const FileDialogRequest&) { return FileDialogAnswer{{strMp3}, {}}; });
        SaveAsMp3();

        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(dialogs.Requests()[0].mode, FileDialogRequest::Mode::Save);
        // The same proposal in both passes: song.musicxml and song.zuz each lose their extension
        // for ".mp3".
        EXPECT_EQ(dialogs.Requests()[0].strStartPath, Path("song.mp3"));
        EXPECT_TRUE(dialogs.Requests()[0].strFilter.contains("*.mp3"));
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_EQ(DecodeErrors(strMp3), QByteArray());
        // The settings dialog's defaults: 224 kbit/s, joint stereo.
        const QMap<QString, QString> probed = ProbeAudio(strMp3);
        EXPECT_EQ(probed.value("bit_rate"), "224000");
        EXPECT_EQ(probed.value("sample_rate"), "44100");
        EXPECT_EQ(probed.value("channels"), "2");
        const DecodedAudio decoded = DecodeAudio(strMp3);
        // At 120 a quarter lasts 60/120 = 0.5 s, so the first measure ends at 2.0 s; at 90 it
        // lasts 60/90 = 0.667 s, which puts the next onsets at 2.667, 3.333 and 4.0 s. A chord
        // counts as one onset. Each may be off by 20 ms.
        ExpectOnsets(FindOnsets(decoded.samples), SCORE_ONSETS, 0.020);
        EXPECT_EQ(QDir(m_temporary.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name), QStringList());
    }
}

// A target that cannot be written shows the failure and leaves no MP3; a
// cancelled dialog ends the command without a word.
TEST_F(SaveAsMp3Test, AnUnwritableTargetShowsTheFailureAndACancelNothing)
{
    ASSERT_NE(OpenWrittenScore(true), nullptr);
    // The folder "missing" is never made, so the file cannot be created.
    const QString strMp3 = Path("missing/song.mp3");
    {
        // The block takes down this pair of scripts before the next pair is set up.
        ScriptedMessageBoxes boxes;
        ScriptedFileDialogs dialogs([&strMp3](const FileDialogRequest&) { return FileDialogAnswer{{strMp3}, {}}; });
        SaveAsMp3();
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Exporting to MP3 failed"});
        EXPECT_FALSE(QFile::exists(strMp3));
    }
    ScriptedMessageBoxes boxes;
    // Without a callback the dialog gets no file name, which stands for the user's cancel.
    ScriptedFileDialogs dialogs;
    SaveAsMp3();
    EXPECT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_TRUE(boxes.Texts().empty());
    // Covers both runs: neither the failed export nor the cancelled one may leave a temporary
    // file.
    EXPECT_EQ(QDir(m_temporary.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name), QStringList());
}
