/*
 * Takes the document through its life without a framework around it: opening files of several
 * types, making new scores and MIDI documents, playing, saving, and carrying its properties into
 * files and the settings dialog. Most tests put a TestDoc on the stack and call the handlers
 * directly, while scripted file dialogs, message boxes and modal drivers give the user's answers
 * and record what was asked. Results are checked in the model, in the bytes written or by
 * reopening the file. Request flags and stored settings live in the one program object, so what a
 * test leaves there reaches the tests after it.
 */
#include "AppTestSupport.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/Editor/MidiPianoRoll.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiPlayController.h"
#include "MIDI/MidiPlayFeeder.h"
#include "MIDI/MidiRandomStyle.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "MIDI/MidiToScore.h"
#include "MIDI/MidiTrack.h"
#include "Score/NewRirSettings.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScorePage.h"
#include "Score/ScorePageList.h"
#include "Score/SystemManager.h"
#include "Score/SystemTemplateList.h"
#include "Score/Measure.h"
#include "Score/System.h"
#include "Score/TextChunk.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/View/Tonvia4View.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Logging/CommandLine.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Logging/LoggingSetup.h"
#include "Mac/MacMFC/Wnd.h"
#include "Score/ToolPaletteState.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "ImageEditor/RecognitionDlg.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Recognition/ImageToolkit/ToolkitPageDecoder.h"
#include "Recognition/RecogList.h"
#include "Settings/DialogPropertiesManager.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertyPageNode.h"
#include "Settings/PropertySet.h"
#include "../Recognition/ImageToolkit/ToolkitTestImages.h"
#include "../Playback/StillEngineTick.h"
#include "../ScopedEnv.h"
#include "../TestData.h"
#include "../TestWinApp.h"
#include "Tonvia4Doc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QXmlStreamReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

namespace tv {
namespace {

using apptest::PreparedApp;
using apptest::ScriptedFileDialogs;
using apptest::ScriptedMessageBoxes;

// A document the test owns, never deleted by the framework.
class TestDoc : public CTonvia4Doc {
public:
    // With the flag on, as MFC has it by default, closing the document would run delete on an
    // object that lives on the stack.
    TestDoc() { m_bAutoDelete = FALSE; }
};

// A failed assertion returns only from this helper and not from the test that called it. The file
// is flushed and closed when the QFile goes, so callers can open the path right afterwards.
void WriteBytes(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The score as the program writes it: equal bytes, equal model.
QByteArray ScoreBytes(const CTonvia4Doc& document)
{
    // Written without a file name, the bytes stay in the writer's buffer, and the position is the
    // number of bytes written. The QByteArray copies them, so the result outlives the writer.
    CZuzWriter writer{CString()};
    EXPECT_TRUE(document.GetScore()->Write(writer, FALSE));
    return QByteArray(reinterpret_cast<const char*>(writer.GetBuffer()), writer.GetPosition());
}

// Numbers in Standard MIDI Files have their highest byte first: 6 becomes 00 00 00 06.
QByteArray BigEndian32(quint32 nValue)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(nValue, bytes.data());
    return bytes;
}

// The RIFF container around MIDI data has its sizes the other way round: 6 becomes 06 00 00 00.
QByteArray LittleEndian32(quint32 nValue)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(nValue, bytes.data());
    return bytes;
}

// A Standard MIDI File of one track chunk of nTrackLength zero bytes, then
// whatever follows.
QByteArray SmfBytes(int nTrackLength, const QByteArray& tail = {})
{
    // The header chunk takes 14 bytes: tag, length 6, then three 16-bit words for format 1, one
    // track and 0x78, that is 120 ticks per quarter note. The track chunk's own 8-byte header
    // follows, so the track data starts at offset 22.
    QByteArray bytes = "MThd" + BigEndian32(6) + QByteArray::fromHex("000100010078");
    bytes += "MTrk" + BigEndian32(nTrackLength) + QByteArray(nTrackLength, '\0');
    return bytes + tail;
}

QByteArray RmidBytes(const QByteArray& smf)
{
    // A RIFF size counts what comes after it. A MIDI file of 30 bytes makes a data chunk of 38
    // with its 8-byte header, and adding the 4 bytes of "RMID" gives a size of 42.
    const QByteArray data = "data" + LittleEndian32(smf.size()) + smf;
    return "RIFF" + LittleEndian32(4 + data.size()) + "RMID" + data;
}

TEST(Tonvia4Doc, AZuzFileOpensIntoTheDocumentsOwnScore)
{
    CTonvia4App& app = PreparedApp();
    TestDoc document;
    const QString strPath = TestDataPath("zuz/score_v586.zuz");
    // Called without a template or a frame, so everything checked below is the work of the open
    // itself.
    ASSERT_TRUE(document.OnOpenDocument(strPath.toUtf8().constData()));
    EXPECT_TRUE(document.HasOwnScore());
    EXPECT_GT(document.GetScore()->GetPartCount(), 0);
    EXPECT_NE(document.GetOperationManager(), nullptr);
    // The MIDI model mirrors the score.
    ASSERT_NE(document.GetMidi(), nullptr);
    EXPECT_EQ(document.GetMidi()->GetScore(), document.GetScore());
    EXPECT_TRUE(document.HasOwnMidi());
    EXPECT_TRUE(document.IsReady());
    // A successful open is remembered in two settings: the full path, and the folder with its
    // trailing slash.
    EXPECT_EQ(app.GetString(PROPERTY_LAST_FILE).ToQString(), strPath);
    EXPECT_EQ(app.GetString(PROPERTY_LAST_SCORE_FOLDER).ToQString(), TestDataPath("zuz/"));
}

TEST(Tonvia4Doc, PlayPausePausesWhereItIsStopGoesBackToTheStartAndRewindBeforeIt)
{
    PreparedApp();
    TestDoc document;
    ASSERT_TRUE(document.OnOpenDocument(TestDataPath("zuz/score_v586.zuz").toUtf8().constData()));
    CMidi* pMidi = document.GetMidi();
    const playback_test::StillEngineTick still;
    document.PlayPause();
    ASSERT_TRUE(pMidi->IsPlaying());
    CMidiPlayController* pController = pMidi->GetPlayController(FALSE);
    // The score's notes wait in the engine's buffer.
    EXPECT_GT(pController->GetFeeder()->GetPendingCount(), 0);
    // Tick 480 differs from both the start and the rewound position, so keeping the place on a
    // pause can be told from going back.
    pController->MoveTo(480);
    document.PlayPause();
    EXPECT_FALSE(pMidi->IsPlaying());
    EXPECT_TRUE(pMidi->IsPaused());
    EXPECT_EQ(pController->GetPosition(), 480);
    // Rewind stops without playing on, the position before the start.
    document.Rewind();
    EXPECT_FALSE(pMidi->IsPaused());
    EXPECT_EQ(pController->GetPosition(), -1);
    // Rewinds a second time, now from playing instead of from a pause; both have to end stopped at
    // the same position.
    document.PlayPause();
    ASSERT_TRUE(pMidi->IsPlaying());
    document.Rewind();
    EXPECT_FALSE(pMidi->IsPlaying());
    EXPECT_EQ(pController->GetPosition(), -1);
    // The two counters differ after a rewind: the position is -1 while the play tick is 0, so one
    // must not be taken for the other.
    EXPECT_EQ(pController->GetPlayTick(), 0);
    document.PlayPause();
    document.Stop();
    EXPECT_FALSE(pMidi->IsPlaying());
    EXPECT_TRUE(pController->IsRewound());
}

TEST(Tonvia4Doc, FilesOfOtherTypesAreReportedAsNotSupported)
{
    PreparedApp();
    QTemporaryDir folder;
    struct Case {
        const char* pszName;
        const char* pszMessageEnd;
    };
    // An unknown extension and none at all. The text in both files is the same, so only the name
    // decides, and the message gives that name without its folder.
    const Case cases[] = {
        {"notes.txt", "notes.txt cannot be opened: files of this type are not supported."},
        {"noextension", "noextension cannot be opened: files of this type are not supported."},
    };
    for (const Case& c : cases) {
        const QString strPath = folder.path() + "/" + c.pszName;
        WriteBytes(strPath, "not a score");
        ScriptedMessageBoxes boxes;
        TestDoc document;
        // A refusal has to leave the document usable: no score of its own, ready again, and one
        // message for the user.
        EXPECT_FALSE(document.OnOpenDocument(strPath.toUtf8().constData())) << c.pszName;
        EXPECT_FALSE(document.HasOwnScore()) << c.pszName;
        EXPECT_TRUE(document.IsReady()) << c.pszName;
        ASSERT_EQ(boxes.Texts().size(), 1u) << c.pszName;
        EXPECT_EQ(boxes.Texts()[0], c.pszMessageEnd);
    }
}

TEST(Tonvia4Doc, MusicXmlFilesOpenAndRefusedOnesSayWhy)
{
    PreparedApp();
    QTemporaryDir folder;
    struct Case {
        const char* pszName;
        const char* pszText;
        const char* pszMessage;
    };
    // The three are refused for different reasons: the first does not parse, the second parses but
    // is ordered by measures instead of parts, and the third is turned away as a compressed file.
    const Case cases[] = {
        {"part.xml", "not a score", "part.xml cannot be opened: malformed XML at line 1: syntax error."},
        {"part.musicxml", "<score-timewise><part-list/></score-timewise>",
         "part.musicxml cannot be opened: it is a timewise MusicXML file; only partwise files can be read."},
        {"part.mxl", "PK", "part.mxl cannot be opened: compressed MusicXML files (.mxl) cannot be read; open the "
                           "uncompressed .musicxml or .xml file instead."},
    };
    for (const Case& c : cases) {
        const QString strPath = folder.path() + "/" + c.pszName;
        WriteBytes(strPath, c.pszText);
        ScriptedMessageBoxes boxes;
        TestDoc document;
        EXPECT_FALSE(document.OnOpenDocument(strPath.toUtf8().constData())) << c.pszName;
        EXPECT_TRUE(document.IsReady()) << c.pszName;
        ASSERT_EQ(boxes.Texts().size(), 1u) << c.pszName;
        EXPECT_EQ(boxes.Texts()[0], c.pszMessage);
    }

    const QString strPath = folder.path() + "/two.musicxml";
    // One part with two staves and two measures, the second of them empty, which must still be
    // counted.
    WriteBytes(strPath, "<score-partwise><part-list><score-part id=\"P1\"><part-name>Flute</part-name></score-part>"
                        "</part-list><part id=\"P1\"><measure><attributes><staves>2</staves></attributes></measure>"
                        "<measure/></part></score-partwise>");
    ScriptedMessageBoxes boxes;
    TestDoc document;
    ASSERT_TRUE(document.OnOpenDocument(strPath.toUtf8().constData()));
    EXPECT_TRUE(boxes.Texts().empty());
    // The systems here hold one measure each, so the two measure elements give a system count of
    // 2; the two staves come from the attributes of the first measure.
    const CSystemManager* pManager = document.GetScore()->GetPart(document.GetScore()->GetPartCount() - 1)->GetSystemManager();
    EXPECT_EQ(pManager->GetStaffCount(), 2);
    EXPECT_EQ(pManager->GetSystemCount(), 2);
    ASSERT_NE(document.GetMidi(), nullptr);
    EXPECT_EQ(document.GetMidi()->GetScore(), document.GetScore());

    // A part without a name and one without music open, and one message
    // names both.
    const QString strUnnamed = folder.path() + "/unnamed.musicxml";
    // P1 has a list entry without a name but does have music; P2 has a name but no part element,
    // and so no music.
    WriteBytes(strUnnamed, "<score-partwise><part-list><score-part id=\"P1\"> </score-part>"
                           "<score-part id=\"P2\"><part-name>Oboe</part-name></score-part></part-list>"
                           "<part id=\"P1\"><measure/></part></score-partwise>");
    ScriptedMessageBoxes changes;
    TestDoc unnamed;
    ASSERT_TRUE(unnamed.OnOpenDocument(strUnnamed.toUtf8().constData()));
    // An open that had to change something still succeeds, and all its remarks share one box. The
    // part without music is named first, although it is second in the file.
    ASSERT_EQ(changes.Texts().size(), 1u);
    EXPECT_EQ(changes.Texts()[0], "unnamed.musicxml was opened with changes:\n"
                                  "The file holds no music for \"Oboe\"; its staff stays empty.\n"
                                  "The file gives no name for the part read as \"Part 1\".");
}

TEST(Tonvia4Doc, MidiFilesAreReadByTheirExtensionInAnyCase)
{
    PreparedApp();
    QTemporaryDir folder;
    // The second chunk header sits at 0x1A4 of the MIDI data and claims more
    // bytes than follow.
    const QByteArray brokenAt1A4 = SmfBytes(0x1A4 - 22, "MTrk" + BigEndian32(1000) + "short");
    struct Case {
        const char* pszName;
        QByteArray bytes;
        const char* pszText;
    };
    // The track data consists of zero bytes. Offset 22 reads as a delta time of 0, and at offset
    // 23, which is 17 in hexadecimal, a status byte has to come but is 0 as well. The first three
    // files therefore fail at the same place, before the second chunk header matters.
    const Case cases[] = {
        {"X.MID", SmfBytes(4), "Wrong MIDI status byte at position 17"},
        {"broken.mid", brokenAt1A4, "Wrong MIDI status byte at position 17"},
        // The position counts from the MIDI data inside the container.
        {"broken.RMI", RmidBytes(brokenAt1A4), "Wrong MIDI status byte at position 17"},
        {"empty.midi", QByteArray(), "MIDI File does not exist. at position 0"},
    };
    for (const Case& c : cases) {
        const QString strPath = folder.path() + "/" + c.pszName;
        WriteBytes(strPath, c.bytes);
        ScriptedMessageBoxes boxes;
        TestDoc document;
        // Upper-case extensions and .midi have to reach the MIDI reader too; the unsupported-type
        // message would fail the comparison of the texts below.
        EXPECT_FALSE(document.OnOpenDocument(strPath.toUtf8().constData())) << c.pszName;
        EXPECT_TRUE(document.IsReady()) << c.pszName;
        ASSERT_EQ(boxes.Texts().size(), 1u) << c.pszName;
        EXPECT_EQ(boxes.Texts()[0], c.pszText) << c.pszName;
        EXPECT_EQ(boxes.Captions()[0], "MIDI file");
        EXPECT_EQ(boxes.Icons()[0], QMessageBox::Critical);
    }
}

TEST(Tonvia4Doc, AZuzOpenedUnderAScoreViewHasItsTextBoxesMeasured)
{
    PreparedApp();
    QTemporaryDir folder;
    const QString strPath = folder.filePath("text.zuz");
    {
        // The source document lives only in this block; what is measured later comes from the
        // saved file and not from this model.
        TestDoc source;
        ASSERT_TRUE(source.OnOpenDocument(TestDataPath("zuz/score_v586.zuz").toUtf8().constData()));
        CMeasure* pMeasure = source.GetScore()->GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
        // The measure takes ownership of the chunk, so pText is only borrowed. The chunk's number
        // comes from the document's own counter, which keeps it apart from the objects already in
        // the score.
        auto* pText = TagCast<CTextChunk>(
            pMeasure->AdoptChunk(std::make_unique<CTextChunk>(source.GetObjectIdCounter().Next())));
        ASSERT_NE(pText, nullptr);
        pText->SetText(nullptr, CChunkTextList(U"Andante cantabile", 0));
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(source.WriteFile(strPath.toUtf8().constData(), SAVE_FORMAT_ZUZ, false));
    }

    TestDoc document;
    // On the way out the locals go in reverse order: the view first, then its parent, then the
    // splitter and the document last. The view is attached to the document, which therefore has to
    // outlive it.
    auto pSplitter = std::make_unique<QSplitter>();
    CWnd parent;
    parent.Attach(pSplitter.get());
    CTonvia4View view;
    view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &parent, 0xE900, nullptr);
    view.SetPaneRole(1, 1);
    // Attached before the open, so that a view is there while the file is read.
    document.AddView(&view);
    ASSERT_TRUE(document.OnOpenDocument(strPath.toUtf8().constData()));
    CMeasure* pMeasure = document.GetScore()->GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    const auto* pText = TagCast<CTextChunk>(pMeasure->FindChunkByTag(TAG_TEXT));
    ASSERT_NE(pText, nullptr);
    CDC* pDC = view.GetDC();
    // Lays out the same text with the score's own styles on the view's device. The expected width
    // is thus worked out on the machine at hand and does not depend on the fonts installed there.
    CTextDataDrawer drawer(pDC, &pText->GetText(), &document.GetScore()->GetTextStyles(), 100.0, false);
    EXPECT_GT(pText->GetWidth(), 0);
    EXPECT_EQ(pText->GetWidth(), drawer.GetMaxLineWidth());
    view.ReleaseDC(pDC);
    EXPECT_FALSE(document.GetScore()->GetLayoutPages().empty());
}

TEST(Tonvia4Doc, ADamagedZuzFileIsRefused)
{
    PreparedApp();
    QTemporaryDir folder;
    const QString strPath = folder.path() + "/broken.zuz";
    QFile source(TestDataPath("zuz/score_v586.zuz"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // Only the first 40 bytes are kept, so the file begins like a sound one and breaks off early.
    WriteBytes(strPath, source.read(40));
    ScriptedMessageBoxes boxes;
    TestDoc document;
    EXPECT_FALSE(document.OnOpenDocument(strPath.toUtf8().constData()));
    EXPECT_TRUE(document.IsReady());
}

// The program's log goes to a file of its own for the scope, as with
// --log-file; the timing lines are read back from it.
class TimingLogScope {
public:
    TimingLogScope()
    {
        // Builds a command line of two entries, the program name and the switch. argv points into
        // strSwitch, which therefore has to last through the call.
        const std::string strSwitch = "--log-file=" + m_folder.filePath("run.log").toStdString();
        const char* argv[] = {"tonvia64", strSwitch.c_str()};
        SetupLogging(2, argv);
    }
    ~TimingLogScope()
    {
        // Logging ends before the command line is forgotten, and both come before m_folder,
        // destroyed after this body, removes the log file.
        logging::ShutdownLogging();
        CommandLine::Reset();
    }
    TimingLogScope(const TimingLogScope&) = delete;
    TimingLogScope& operator=(const TimingLogScope&) = delete;

    struct TimingLine {
        std::string strWhat;
        long long nMilliseconds;
        std::string strPath;
    };
    // Every "<what> <n> ms: <path>" line of the open, first-paint and save
    // kinds, in order.
    std::vector<TimingLine> Lines() const
    {
        std::ifstream in(m_folder.filePath("run.log").toStdString());
        // A line that ends in "] saved 12 ms: /tmp/song.zuz" gives the kind "saved", the number 12
        // and the path. The path runs to the end of the line, so spaces in it do no harm. Other
        // log lines do not match and are passed over.
        static const std::regex pattern(R"(\] (open finished|first paint|saved) (\d+) ms: (.*)$)");
        std::vector<TimingLine> lines;
        for (std::string strLine; std::getline(in, strLine);) {
            std::smatch match;
            if (std::regex_search(strLine, match, pattern))
                lines.push_back({match[1], std::stoll(match[2]), match[3]});
        }
        return lines;
    }
    // Leaves out the times, which differ from run to run, so that tests can compare the order of
    // the lines exactly.
    std::vector<std::string> Kinds() const
    {
        std::vector<std::string> kinds;
        for (const TimingLine& line : Lines())
            kinds.push_back(line.strWhat);
        return kinds;
    }

private:
    QTemporaryDir m_folder;
};

TEST(Tonvia4Doc, OpenFirstPaintAndSaveAreLoggedWithTheirMilliseconds)
{
    PreparedApp();
    QTemporaryDir folder;
    const QString strPath = folder.filePath("song.zuz");
    // The test saves the document later, so it works on a copy and leaves the shared test file as
    // it is.
    ASSERT_TRUE(QFile::copy(TestDataPath("zuz/score_v586.zuz"), strPath));
    const std::string strPathText = strPath.toStdString();
    // Declared before the documents, so it goes after them and their last log lines still have a
    // file to go to.
    TimingLogScope log;

    TestDoc document;
    auto pSplitter = std::make_unique<QSplitter>();
    CWnd parent;
    parent.Attach(pSplitter.get());
    CTonvia4View view;
    view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &parent, 0xE900, nullptr);
    view.SetPaneRole(1, 1);
    document.AddView(&view);
    ASSERT_TRUE(document.OnOpenDocument(strPathText.c_str()));
    // The open alone does not give the document its path here. Without one, the save below would
    // ask for a file name instead of writing.
    document.SetPathName(strPathText.c_str(), FALSE);
    view.OnInitialUpdate();
    // Nothing has painted yet at this point, so the open stands alone in the log.
    EXPECT_EQ(log.Kinds(), std::vector<std::string>{"open finished"});

    // Only the first paint after the open is logged.
    view.m_hWnd->grab();
    // The second grab must add nothing; the list of kinds checked below would otherwise hold
    // "first paint" twice.
    view.m_hWnd->grab();
    document.OnFileSave();
    const auto lines = log.Lines();
    ASSERT_EQ(log.Kinds(), (std::vector<std::string>{"open finished", "first paint", "saved"}));
    for (const auto& line : lines)
        EXPECT_EQ(line.strPath, strPathText) << line.strWhat;
    EXPECT_GE(lines[1].nMilliseconds, lines[0].nMilliseconds) << "the paint follows the open it is timed from";

    // A file that does not open logs nothing.
    QFile source(strPath);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString strBroken = folder.filePath("broken.zuz");
    WriteBytes(strBroken, source.read(40));
    ScriptedMessageBoxes boxes;
    TestDoc refused;
    EXPECT_FALSE(refused.OnOpenDocument(strBroken.toUtf8().constData()));
    // The three lines of the first document are still the only ones, so the refused open was not
    // logged.
    EXPECT_EQ(log.Lines().size(), 3u);
}

// A ZUZ file whose first part's page image, "scan.tif", was in a folder
// that no longer holds it; the image itself lies below "home/deep".
// The program's page decoder reads the images for the test's scope.
class MovedPageImage {
public:
    MovedPageImage()
    {
        // The decoder is set for the whole program but points at a member of this object, so the
        // destructor has to take it out again.
        SetPageImageDecoder(&m_decoder);
        QDir(m_dir.path()).mkpath("old");
        QDir(m_dir.path()).mkpath("home/deep");
        test::ImagePtr page = test::MakeImage(IMAGE_BILEVEL, 32, 16, 0);
        const DibImage* pages[] = {page.get()};
        EXPECT_EQ(SaveImages(Path("old/scan.tif").toUtf8().constData(), pages, 1, 4), 0);
        TestDoc document;
        EXPECT_TRUE(document.OnOpenDocument(TestDataPath("zuz/score_v586.zuz").toUtf8().constData()));
        // Gives the part's first page the image's full path in "old"; that path is what goes into
        // the ZUZ file.
        document.GetScore()->GetPart(0)->SetPageImage(0, Path("old/scan.tif").toUtf8().constData(), 0, CString(), CString());
        ScriptedMessageBoxes boxes;
        EXPECT_TRUE(document.WriteFile(Path("images.zuz").toUtf8().constData(), SAVE_FORMAT_ZUZ, false));
        // The move has to be the last step: the file is written while the image is still in place,
        // and only then does its stored path lead nowhere.
        EXPECT_TRUE(QFile::rename(Path("old/scan.tif"), Path("home/deep/scan.tif")));
    }
    ~MovedPageImage() { SetPageImageDecoder(nullptr); }
    QString Path(const char* pszName) const { return m_dir.filePath(pszName); }

    CToolkitPageDecoder m_decoder;
    QTemporaryDir m_dir;
};

TEST(Tonvia4Doc, MissingPageImagesAreAskedAboutUnlessAskedNotToAssociate)
{
    CTonvia4App& app = PreparedApp();
    MovedPageImage moved;
    // The run with the flag comes second, because the flag stays set from then on until it is
    // cleared after the loop.
    for (const bool bNoAssociation : {false, true}) {
        if (bNoAssociation)
            app.SetFlag(APP_FLAG_NO_IMAGE_ASSOCIATION);
        ScriptedMessageBoxes boxes;
        bool bAsked = false;
        ModalFailSafe failSafe;
        ModalDriver driver([&](TVQtDialog* pDialog) {
            // The file's own progress dialog ends by itself.
            if (pDialog->objectName() != "CImageAssociateNotFoundDlg")
                return false;
            bAsked = true;
            // OK at once: ignore the image.
            pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
            return true;
        });
        TestDoc document;
        EXPECT_TRUE(document.OnOpenDocument(moved.Path("images.zuz").toUtf8().constData()));
        EXPECT_EQ(bAsked, !bNoAssociation);
        EXPECT_TRUE(boxes.Texts().empty());
        // With or without the question the file opens and the image stays missing; the flag only
        // saves the user from being asked.
        EXPECT_FALSE(document.GetScore()->GetPart(0)->AllPageImagesLoaded());
        EXPECT_FALSE(failSafe.Fired());
    }
    app.ClearFlag(APP_FLAG_NO_IMAGE_ASSOCIATION);
}

TEST(Tonvia4Doc, TheMissingImageAnswerSearchesAssociatesOrIgnores)
{
    PreparedApp();
    MovedPageImage moved;
    struct Case {
        const char* pszButton;
        bool bClose;
        const char* pszHome;   // the home folder during the open
        bool bFound;
        const char* pszMessage;   // null: none
    };
    // "home" has the image one folder further down, so a search from there has to go into
    // subfolders to find it. "old" is empty since the move, so the search fails, and only that
    // case brings a message.
    const Case cases[] = {
        {"radioButtonSearch", false, "home", true, nullptr},
        {"radioButtonSearch", false, "old", false,
         "Searching failed.\nThe TIF image associated with this file was not found in home directory.\n"
         "You may reconnect TIF/ZUZ files here: VIEW > Associate Image Files."},
        {"radioButtonIgnore", false, "home", false, nullptr},
        {"radioButtonSearch", true, "home", false, nullptr},   // closing the window ignores
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pszButton << c.bClose << c.pszHome);
        // The search starts at the home folder, so HOME is changed for this one round and put back
        // at its end.
        ScopedEnv home("HOME", moved.Path(c.pszHome).toUtf8().constData());
        ScriptedMessageBoxes boxes;
        ModalFailSafe failSafe;
        ModalDriver driver([&c](TVQtDialog* pDialog) {
            if (pDialog->objectName() != "CImageAssociateNotFoundDlg")
                return false;
            pDialog->findChild<QRadioButton*>(c.pszButton)->click();
            // In the last case the search is chosen and the window then closed: the button picked
            // must not count without OK.
            if (c.bClose)
                pDialog->close();
            else
                pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
            return true;
        });
        TestDoc document;
        EXPECT_TRUE(document.OnOpenDocument(moved.Path("images.zuz").toUtf8().constData()));
        const CPart* pPart = document.GetScore()->GetPart(0);
        EXPECT_EQ(pPart->AllPageImagesLoaded(), c.bFound);
        // Only a successful search changes the part's stored path; otherwise it still names the
        // old place.
        EXPECT_EQ(CString(pPart->GetPageImage(0)->path),
                  CString(moved.Path(c.bFound ? "home/deep/scan.tif" : "old/scan.tif").toUtf8().constData()));
        ASSERT_EQ(boxes.Texts().size(), c.pszMessage != nullptr ? 1u : 0u);
        if (c.pszMessage != nullptr) {
            EXPECT_EQ(boxes.Texts()[0], c.pszMessage);
            EXPECT_EQ(boxes.Icons()[0], QMessageBox::Warning);
        }
        EXPECT_FALSE(failSafe.Fired());
    }
}

TEST(Tonvia4Doc, TheAssociateAnswerRunsItsCommandAfterTheScoreOpened)
{
    CTonvia4App& app = PreparedApp();
    apptest::MainWindow();
    apptest::CloseAllDocuments();
    MovedPageImage moved;
    ScriptedMessageBoxes boxes;
    ModalFailSafe failSafe;
    bool bAssociating = false;
    // Two dialogs come one after the other. The driver returns false even after answering the
    // first, since it is still needed for the association dialog, and true only when that one is
    // cancelled.
    ModalDriver driver([&](TVQtDialog* pDialog) {
        if (pDialog->objectName() == "CAssociateDlg") {
            bAssociating = true;
            pDialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
            return true;
        }
        if (pDialog->objectName() != "CImageAssociateNotFoundDlg")
            return false;
        pDialog->findChild<QRadioButton*>("radioButtonOpen")->click();
        pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        return false;
    });
    // The score's window is open before the association dialog comes from
    // the queue.
    CDocument* pDocument = app.OpenDocumentFile(moved.Path("images.zuz").toUtf8().constData());
    ASSERT_NE(pDocument, nullptr);
    EXPECT_FALSE(bAssociating);
    EXPECT_TRUE(ProcessEventsUntil([&] { return bAssociating; }, 5000));
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_FALSE(failSafe.Fired());
    apptest::CloseAllDocuments();
}

TEST(Tonvia4Doc, RecognitionSettingsStartAtTheirDefaults)
{
    CTonvia4App& app = PreparedApp();
    EXPECT_EQ(app.GetInt(SETTING_FRETBOARD_STRINGS), 6);
    EXPECT_EQ(app.GetInt(SETTING_JOIN_OFFSET_VOICES), 1);
    EXPECT_TRUE(app.GetBool(SETTING_RECOGNIZE_TEXT));
    EXPECT_TRUE(app.GetBool(SETTING_RECOGNIZE_TUPLETS));
    EXPECT_TRUE(app.GetBool(SETTING_ASK_OPEN_CONVERTED_PDF));
    EXPECT_FALSE(app.GetBool(SETTING_OPEN_CONVERTED_PDF));
    // This default is not fixed: it follows another setting, so the two are compared with each
    // other instead of with a constant.
    EXPECT_EQ(app.GetBool(SETTING_NONSTANDARD_STAVES), app.GetVisibleBool(SETTING_NONSTANDARD_STAVES_DEFAULT));
    EXPECT_TRUE(app.GetString(SETTING_RECOGNITION_FOLDER).ToQString().endsWith("/Tonvia Sample Files"));
}

TEST(Tonvia4Doc, AMidiToScoreRequestWithoutAPendingConversionMakesNothing)
{
    CTonvia4App& app = PreparedApp();
    // Sets two requests at once to see which one is looked at.
    app.SetFlag(APP_FLAG_MIDI_TO_SCORE | APP_FLAG_NEW_MIDI);
    ScriptedMessageBoxes boxes;
    TestDoc document;
    EXPECT_FALSE(document.OnNewDocument());
    // Only the conversion bit has been taken. The new-MIDI bit still stands, so the failed
    // conversion did not fall back to making a MIDI document.
    EXPECT_EQ(app.GetFlags() & (APP_FLAG_MIDI_TO_SCORE | APP_FLAG_NEW_MIDI), APP_FLAG_NEW_MIDI);
    EXPECT_TRUE(document.IsReady());
    EXPECT_EQ(document.GetScore(), nullptr);
    EXPECT_TRUE(boxes.Texts().empty());
    // Left set, the flag would turn the next new document of a later test into a MIDI document.
    app.ClearFlag(APP_FLAG_NEW_MIDI);
}

// The road of MIDI to score asks for the new document with the request
// bit; the document converts the pending model into its score and builds
// its own MIDI model from it.
TEST(Tonvia4Doc, AMidiToScoreRequestConvertsThePendingModelIntoTheNewScore)
{
    CTonvia4App& app = PreparedApp();
    // The exchange switches progress dialogs off and returns the earlier value, which is written
    // back after the conversion.
    const bool bHadNoDialog = CProgressInterface::s_bNoProgressDialog.exchange(true);
    ScriptedMessageBoxes boxes;
    TestDoc source;
    ASSERT_TRUE(source.OnOpenDocument(TestDataPath("midi/played_melody.mid").toUtf8().constData()));
    ASSERT_NE(source.GetMidi(), nullptr);
    TestDoc converted;
    const MidiToScoreOptions options = MidiToScoreOptions::FromChoices(*source.GetMidi(), 6, 6, 2, 3, FALSE, TRUE, TRUE, 4);
    // The new document has to be made inside this callback, while the model is pending; a request
    // made at any other time creates nothing. The target is declared outside, because it is
    // examined after the callback has ended.
    EXPECT_TRUE(ConvertMidiToScore(source.GetMidi(), options, [&] {
        app.SetFlag(APP_FLAG_MIDI_TO_SCORE);
        return converted.OnNewDocument();
    }));
    CProgressInterface::s_bNoProgressDialog = bHadNoDialog;
    EXPECT_EQ(app.GetFlags() & APP_FLAG_MIDI_TO_SCORE, 0u);
    ASSERT_NE(converted.GetScore(), nullptr);
    ASSERT_EQ(converted.GetScore()->GetPartCount(), 1);
    // Each bar of the MIDI part becomes one system in the score.
    EXPECT_EQ(converted.GetScore()->GetPart(0)->GetSystemManager()->GetSystemCount(),
              source.GetMidi()->GetPart(0)->GetBarCount());
    ASSERT_NE(converted.GetMidi(), nullptr);
    int nNotes = 0;
    for (const CMidiTrack* pTrack = converted.GetMidi()->GetFirstTrack(); pTrack != nullptr;
         pTrack = converted.GetMidi()->GetNextTrack(pTrack)) {
        for (const CMidiTrackEvent* pEvent = pTrack->GetNextEvent(nullptr); pEvent != nullptr;
             pEvent = pTrack->GetNextEvent(pEvent)) {
            const auto* pNote = EventCast<CMidiNote>(pEvent);
            // A note held over a bar line is stored as tied pieces. Counting only pieces without a
            // predecessor counts such a note once.
            nNotes += pNote != nullptr && pNote->GetPrevPiece() == nullptr ? 1 : 0;
        }
    }
    // The melody's ten notes, the one held over a bar line tied.
    EXPECT_EQ(nNotes, 10);
    EXPECT_TRUE(boxes.Texts().empty());
}

// A new document for a pattern is a MIDI document whose bars, one per
// pattern measure in the pattern's meter, play the pattern on percussion.
TEST(Tonvia4Doc, ADrumPatternDocumentPlaysThePendingPattern)
{
    CTonvia4App& app = PreparedApp();
    CDrumData& pending = app.GetPendingPattern();
    // The pending pattern belongs to the program, so it is reset first; otherwise something left
    // from earlier use could show through.
    pending = CDrumData();
    pending.SetName("Take Three");
    ASSERT_TRUE(pending.Load(true));
    // Fixes the pattern's size, three beats in two measures, because the bar count and the meter
    // checked below follow from it.
    ASSERT_EQ(std::make_pair(pending.GetBeats(), pending.GetMeasures()), std::make_pair(WORD{3}, WORD{2}));
    app.SetFlag(APP_FLAG_MIDI_DRUM_TRACK);
    ScriptedMessageBoxes boxes;
    TestDoc document;
    ASSERT_TRUE(document.OnNewDocument());
    EXPECT_TRUE(boxes.Texts().empty());
    // All three request bits have to be clear afterwards, not only the one set here.
    EXPECT_EQ(app.GetFlags() & (APP_FLAG_MIDI_DRUM_TRACK | APP_FLAG_DRUM_TEMPLATE | APP_FLAG_NEW_MIDI), 0u);
    EXPECT_EQ(document.GetScore(), nullptr);
    // The document has taken over the pattern, so its name can be read from the document itself.
    EXPECT_STREQ(document.GetPendingPattern().GetName().GetString(), "Take Three");
    ASSERT_TRUE(document.HasOwnMidi());
    const CMidiPart* pPart = document.GetMidi()->GetPart(0);
    ASSERT_EQ(pPart->GetBarCount(), 2);
    int nNotes = 0;
    for (int nBar = 0; nBar < pPart->GetBarCount(); ++nBar) {
        const CMidiSystem* pBar = pPart->GetBarByIndex(nBar);
        EXPECT_EQ(pBar->GetNumerator(), 3);
        EXPECT_EQ(pBar->GetDenominator(), 4);
        for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t) {
            const CMidiMeasure* pMeasure = pBar->GetMeasureOfTrack(pPart->GetTrack(t));
            // A bar may have no measure for a track; the null check in the condition then skips
            // the loop.
            for (int i = 0; pMeasure != nullptr && i < pMeasure->GetEventCount(); ++i) {
                const auto* pNote = EventCast<CMidiNote>(pMeasure->GetEvent(i));
                if (pNote == nullptr)
                    continue;
                ++nNotes;
                EXPECT_TRUE(pNote->GetInstrument()->IsPercussion());
            }
        }
    }
    // One note for each hit, summed over all bars and tracks, so that a hit lost or doubled on the
    // way would show.
    EXPECT_EQ(nNotes, static_cast<int>(pending.GetHits().size()));
    // The meter event of the first bar stays.
    EXPECT_NE(pPart->GetBarByIndex(0)->GetTimeSignatureEvent(), nullptr);
}

// The tool-palette mode word for the scope, as it was before afterwards.
class ModeWordScope {
public:
    explicit ModeWordScope(DWORD dwFlags) : m_dwSaved(GetToolPaletteState().GetModeFlags())
    {
        // With all bits set in the first argument, the second one replaces the entire word, so
        // modes left on by earlier tests are cleared as well.
        GetToolPaletteState().SetModeFlags(~DWORD{0}, dwFlags);
    }
    ~ModeWordScope() { GetToolPaletteState().SetModeFlags(~DWORD{0}, m_dwSaved); }
    ModeWordScope(const ModeWordScope&) = delete;
    ModeWordScope& operator=(const ModeWordScope&) = delete;

private:
    DWORD m_dwSaved;
};

TEST(Tonvia4Doc, ANewScoreStartsFromTheNewScoreSettingsAndTheStoredProperties)
{
    CTonvia4App& app = PreparedApp();
    constexpr DWORD INSERT_MODE = 0x10;
    constexpr DWORD NATURAL_STEMS = 0x1;
    struct Case {
        DWORD dwRequest;
        int nStaves;
        bool bPercussion;
        DWORD dwModes;
    };
    // A plain new score is the first preset, one staff; the drum template's
    // is one percussion staff and beams automatically.
    const Case cases[] = {
        {0, 1, false, CToolPaletteState::MODE_AUTO_SPACING | NATURAL_STEMS},
        {APP_FLAG_DRUM_TEMPLATE, 1, true,
         CToolPaletteState::MODE_AUTO_SPACING | CToolPaletteState::MODE_AUTO_BEAMING | NATURAL_STEMS},
    };
    // Stores 0 for a property whose value is otherwise 5, so that a document going back to the
    // stored value differs from one that falls back to the declared default.
    app.SetVisibleInt(8240, 0);
    app.SetInt(PROPERTY_NEW_SCORE_SYSTEM_TYPE, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dwRequest);
        // The starting modes are chosen to show each change. A plain new score drops insert mode
        // and automatic beaming, keeps natural stems and adds automatic spacing; the drum
        // template's keeps automatic beaming.
        const ModeWordScope modes(INSERT_MODE | NATURAL_STEMS | CToolPaletteState::MODE_AUTO_BEAMING);
        app.SetFlag(c.dwRequest);
        TestDoc document;
        // Values set before the score is made go back to the stored ones.
        document.SetVisibleInt(8240, 3);
        document.SetVisibleBool(8388, true);
        ScriptedMessageBoxes boxes;
        // A plain new score asks the new-score dialog first; the drum
        // template's does not.
        bool bAsked = false;
        ModalDriver answer([&bAsked](TVQtDialog* pDialog) {
            bAsked = true;
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
            return true;
        });
        ASSERT_TRUE(document.OnNewDocument());
        // Only the case without a request flag is a plain new score, so it alone may ask.
        EXPECT_EQ(bAsked, c.dwRequest == 0);
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_EQ(app.GetFlags() & c.dwRequest, 0u);
        EXPECT_TRUE(document.IsReady());
        ASSERT_TRUE(document.HasOwnScore());
        const CScore& score = *document.GetScore();
        EXPECT_EQ(score.GetTitle(), CString("Untitled"));
        ASSERT_EQ(score.GetPartCount(), 1);
        const CSystemManager& systems = *score.GetPart(0)->GetSystemManager();
        EXPECT_EQ(systems.GetStaffCount(), c.nStaves);
        EXPECT_EQ(systems.HasPercussionStaff(), c.bPercussion);
        ASSERT_TRUE(document.HasOwnMidi());
        EXPECT_EQ(document.GetMidi()->GetScore(), document.GetScore());
        // The 3 and the true set before the score was made are gone; 0 is the stored value, not
        // the declared one.
        EXPECT_EQ(document.GetVisibleInt(8240), 0);
        EXPECT_FALSE(document.GetVisibleBool(8388));
        EXPECT_EQ(GetToolPaletteState().GetModeFlags(), c.dwModes);
    }
    // Later tests expect 5 for this property in a new document.
    app.SetVisibleInt(8240, 5);
}

// File New builds what the new-score dialog was given; Cancel opens nothing.
TEST(Tonvia4Doc, ANewScoreIsBuiltFromTheNewScoreDialog)
{
    CTonvia4App& app = PreparedApp();
    const int nSavedType = app.GetInt(PROPERTY_NEW_SCORE_SYSTEM_TYPE);
    const int nSavedPaper = app.GetVisibleInt(PROPERTY_DEFAULT_PAPER);
    struct Case {
        const char* pszWhat;
        int nType;
        int nPaper;
        int nStaves;  // 0: Cancel
        int nSystems;
        int nMeasures;
        const char* pszPartName;
    };
    // A system count of 0 means that the case leaves the dialog's number fields alone and takes
    // the preset as it is; a staff count of 0 means Cancel.
    const Case cases[] = {
        {"quartet keeps its part name", 12, PAPER_LETTER, 4, 0, 0, nullptr},
        {"custom from the fields", CUSTOM_SYSTEM_TEMPLATE, PAPER_LETTER, 3, 2, 5, "Trio"},
        {"piano on A4", 1, PAPER_A4, 2, 0, 0, nullptr},
        {"cancel", 0, PAPER_LETTER, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // The dialog takes its first values from these two settings, so each case chooses its
        // preset and paper here and not in the dialog.
        app.SetInt(PROPERTY_NEW_SCORE_SYSTEM_TYPE, c.nType);
        app.SetVisibleInt(PROPERTY_DEFAULT_PAPER, c.nPaper);
        ModalDriver answer([&c](TVQtDialog* pDialog) {
            // The same part name is typed in each case. Only the custom system uses it; a preset
            // has to keep the name from its template, which the check for a name other than "Trio"
            // proves.
            pDialog->findChild<QLineEdit*>("partLineEdit")->setText("Trio");
            if (c.nSystems != 0) {
                pDialog->findChild<QSpinBox*>("stavesPerSystemSpinBox")->setValue(c.nStaves);
                pDialog->findChild<QSpinBox*>("numOfSystemsSpinBox")->setValue(c.nSystems);
                pDialog->findChild<QSpinBox*>("measuresInSystemSpinBox")->setValue(c.nMeasures);
            }
            pDialog->findChild<QDialogButtonBox*>("buttonBox")
                ->button(c.nStaves != 0 ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
            return true;
        });
        TestDoc document;
        const BOOL bMade = document.OnNewDocument();
        EXPECT_EQ(bMade != FALSE, c.nStaves != 0);
        if (c.nStaves == 0) {
            EXPECT_EQ(document.GetScore(), nullptr);
            continue;
        }
        ASSERT_NE(document.GetScore(), nullptr);
        const CPart& part = *document.GetScore()->GetPart(0);
        const CSystemManager& systems = *part.GetSystemManager();
        EXPECT_EQ(systems.GetStaffCount(), c.nStaves);
        if (c.nSystems != 0) {
            // Here too each measure counts as a system of its own: 2 systems with 5 measures each
            // give 10.
            EXPECT_EQ(systems.GetSystemCount(), c.nSystems * c.nMeasures);
        }
        if (c.pszPartName != nullptr) {
            EXPECT_EQ(part.GetName(), CString(c.pszPartName));
        } else {
            EXPECT_NE(part.GetName(), CString("Trio"));
        }
        EXPECT_EQ(part.GetPageList().paperKind, c.nPaper);
    }
    app.SetInt(PROPERTY_NEW_SCORE_SYSTEM_TYPE, nSavedType);
    app.SetVisibleInt(PROPERTY_DEFAULT_PAPER, nSavedPaper);
}

TEST(Tonvia4Doc, ASystemTemplateThatCannotLoadLeavesNoScore)
{
    PreparedApp();
    CSystemTemplateList empty;
    // Reading a file that does not exist leaves the list without templates.
    empty.ReadFile("/nonexistent/SysTempl.dat");
    const CSystemTemplateList list;
    TestDoc document;
    EXPECT_FALSE(document.CreateScoreFromSettings(CNewRirSettings(), CSystemTemplate(), CScorePageList(), empty));
    EXPECT_EQ(document.GetScore(), nullptr);
    // A preset the list names but whose file is gone.
    CSystemTemplateList broken;
    QTemporaryDir folder;
    const QString strList = folder.path() + "/SysTempl.dat";
    // The list begins with the number of its entries, 2, and each entry names a template file. The
    // list itself reads well, as the count below shows; only the files it names are not in the
    // folder.
    WriteBytes(strList, "2 IDR_GONE Gone.tpl 1 1 1 4 - - 10 10 1 10 10 0x0000 1 0 "
                        "IDR_ST_SYSTEM_CUSTOM Custom.tpl 1 1 1 4 - - 10 10 1 10 10 0x0000 1 0");
    broken.ReadFile(strList.toUtf8().constData());
    ASSERT_EQ(broken.GetCount(), 2);
    // The template handed in comes from the list constructed without reading a file here, so what
    // stops the score is the broken list.
    EXPECT_FALSE(document.CreateScoreFromSettings(CNewRirSettings(), *list.GetTemplate(CUSTOM_SYSTEM_TEMPLATE),
                                                  CScorePageList(), broken));
    EXPECT_EQ(document.GetScore(), nullptr);
}

TEST(Tonvia4Doc, ANewMidiRequestMakesAMidiOnlyDocument)
{
    CTonvia4App& app = PreparedApp();
    // Both flags are requests for one new document, and making it has to use them up.
    app.SetFlag(APP_FLAG_NEW_MIDI | APP_FLAG_MIDI_RECORD_VIEW);
    TestDoc document;
    ASSERT_TRUE(document.OnNewDocument());
    EXPECT_FALSE(app.HasFlag(APP_FLAG_NEW_MIDI | APP_FLAG_MIDI_RECORD_VIEW));
    EXPECT_TRUE(document.IsReady());
    EXPECT_FALSE(document.HasOwnScore());
    ASSERT_TRUE(document.HasOwnMidi());
    CMidi* pMidi = document.GetMidi();
    EXPECT_EQ(document.GetMidiPathRoot(), pMidi);
    ASSERT_EQ(pMidi->GetPartCount(), 1);
    EXPECT_EQ(pMidi->GetPart(0)->GetTrackCount(FALSE), 2);
    EXPECT_EQ(pMidi->GetPart(0)->GetBarCount(), 1);
    // Its piano roll on the new track takes recording; the window goes
    // before the document does.
    CView* pView = document.GetFirstView();
    auto* pRoll = dynamic_cast<CMidiPianoRoll*>(pView);
    ASSERT_NE(pRoll, nullptr);
    EXPECT_EQ(pRoll->GetTrack(), pMidi->GetPart(0)->GetTrack(1));
    // The roll is the first view that takes recording; the next index is already past the end and
    // gives null.
    EXPECT_EQ(document.GetRecordTrackView(0), static_cast<CMidiPerTrackView*>(pRoll));
    EXPECT_EQ(document.GetRecordTrackView(1), nullptr);
    pRoll->GetParentFrame()->DestroyWindow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(document.HasPerTrackMidiView());
    EXPECT_EQ(document.GetFirstView(), nullptr);

    // Saving it offers only the MIDI types and writes the file it then
    // stands for, keeping its own SMF format; no question about
    // articulations, which only a score has.
    document.SetModifiedFlag(TRUE);
    // Still without a path at this point, so a plain save has to ask for a name as Save As would.
    QTemporaryDir folder;
    const QString strChosen = folder.path() + "/tune.mid";
    ScriptedFileDialogs dialogs([&](const FileDialogRequest&) {
        return FileDialogAnswer{{strChosen}, BuildFileFilter(0x100)};
    });
    ScriptedMessageBoxes boxes;
    document.OnFileSave();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    // The filter bits add up: 0x300 is 0x100 and 0x200 together, the MIDI types alone, and 0x100
    // is the one chosen at first.
    EXPECT_EQ(dialogs.Requests()[0].strFilter, BuildFileFilter(0x300));
    EXPECT_EQ(dialogs.Requests()[0].strSelectedFilter, BuildFileFilter(0x100));
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.GetPathName().ToQString(), strChosen);
    // The model stays at format 1 although the file just written is format 0; the format of a save
    // belongs to the file alone.
    EXPECT_EQ(pMidi->GetSmfFormat(), 1);
    QFile file(strChosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Format 0: the two tracks merged into one chunk.
    EXPECT_EQ(file.read(14), QByteArray("MThd\0\0\0\6\0\0\0\1\0\x78", 14));
}

// The document's swing and randomizer settings add, update and remove the
// MIDI model's playback styles, which its tracks take too.
TEST(Tonvia4Doc, PlaybackSettingsAddUpdateAndRemoveTheStyles)
{
    CTonvia4App& app = PreparedApp();
    app.SetFlag(APP_FLAG_NEW_MIDI);
    TestDoc document;
    ASSERT_TRUE(document.OnNewDocument());
    CMidi* pMidi = document.GetMidi();
    // A reference to the model's live group, so the checks below see each change without fetching
    // it again.
    const CMidiStylesGroup& styles = pMidi->GetStyles();
    CMidiTrack* pTrack = pMidi->GetPart(0)->GetTrack(1);
    EXPECT_EQ(styles.GetCount(), 0);

    // 8324 feeds the random style's timing amount and 8326 its velocity amount;
    // ApplyPlaybackStyles carries the settings over into the model.
    document.SetVisibleBool(8323, true);
    document.SetVisibleInt(8324, 7);
    document.SetVisibleInt(8326, 20);
    document.SetVisibleBool(8322, true);
    document.ApplyPlaybackStyles();
    ASSERT_EQ(styles.GetCount(), 2);
    EXPECT_EQ(styles.GetStyle(0)->GetKind(), CMidiNoteGroup::kindSwing);
    auto* pRandom = static_cast<CMidiRandomStyle*>(styles.FindStyle(CMidiNoteGroup::kindRandom));
    ASSERT_NE(pRandom, nullptr);
    EXPECT_EQ(pRandom->GetTimingAmount(), 7);
    EXPECT_EQ(pRandom->GetVelocityAmount(), 20);
    // The track holds the very same style object as the model and not a copy, so one change
    // reaches both.
    EXPECT_EQ(pTrack->GetStyles().FindStyle(CMidiNoteGroup::kindRandom), pRandom);

    document.SetVisibleInt(8324, 9);
    document.ApplyPlaybackStyles();
    // A second call changes the style in place. A new object would leave the pointers that the
    // tracks hold pointing at the old one.
    EXPECT_EQ(styles.FindStyle(CMidiNoteGroup::kindRandom), pRandom);
    EXPECT_EQ(pRandom->GetTimingAmount(), 9);
    EXPECT_EQ(styles.GetCount(), 2);

    document.SetVisibleBool(8322, false);
    document.SetVisibleBool(8323, false);
    document.ApplyPlaybackStyles();
    EXPECT_EQ(styles.GetCount(), 0);
    // The track's list has to be emptied together with the model's, since both held the same
    // objects. pRandom is not to be used from here on.
    EXPECT_EQ(pTrack->GetStyles().GetCount(), 0);
}

TEST(Tonvia4Doc, ADocumentMadeFromAPartHoldsACopyOfItWithTheSourcesSettings)
{
    PreparedApp();
    TestDoc source;
    {
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(source.OnOpenDocument(TestDataPath("zuz/score_v586.zuz").toUtf8().constData()));
    }
    // Both values differ from those of a new document, 5 and 2, so finding them in the copy shows
    // that they came from the source.
    source.SetVisibleInt(8240, 1);
    source.SetInt(8299, 1);
    CPart* pPart = source.GetScore()->GetPart(0);
    TestDoc document;
    ASSERT_TRUE(document.InitFromPart(&source, pPart));
    EXPECT_TRUE(document.IsReady());
    EXPECT_FALSE(document.IsModified());
    ASSERT_TRUE(document.HasOwnScore());
    ASSERT_EQ(document.GetScore()->GetPartCount(), 1);
    // A part of its own: both documents go at the end of the test, and neither may depend on the
    // other's objects.
    EXPECT_NE(document.GetScore()->GetPart(0), pPart);
    EXPECT_EQ(document.GetMidi()->GetScore(), document.GetScore());
    EXPECT_EQ(document.GetVisibleInt(8240), 1);
    EXPECT_EQ(document.GetInt(8299), 1);
    // The source keeps its part.
    EXPECT_EQ(source.GetScore()->GetPart(0), pPart);
}

// A copy of the ZUZ fixture in a folder of the test's own.
class SaveDocument : public ::testing::Test {
protected:
    SaveDocument()
    {
        PreparedApp();
        // The tests save over this file, so it is a copy and the shared test data stays unchanged.
        m_strSource = m_folder.path() + "/song.zuz";
        QFile::copy(TestDataPath("zuz/score_v586.zuz"), m_strSource);
    }

    // Opens the copy into the document, which takes its path as the
    // template would.
    void Open(CTonvia4Doc& document)
    {
        // These boxes take any messages of the open and end with it, so a test that scripts its
        // own afterwards counts only what the save brings.
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(document.OnOpenDocument(m_strSource.toUtf8().constData()));
        document.SetPathName(m_strSource.toUtf8().constData(), FALSE);
    }

    QTemporaryDir m_folder;
    QString m_strSource;
};

TEST_F(SaveDocument, SaveAsWritesAZuzThatReopensToTheSameModel)
{
    CTonvia4App& app = PreparedApp();
    TestDoc document;
    Open(document);
    // The flag is raised so that its clearing by the save can be seen.
    document.SetModifiedFlag(TRUE);
    // A name typed without extension gets the chosen type's.
    const QString strChosen = m_folder.path() + "/copy";
    ScriptedFileDialogs dialogs([&](const FileDialogRequest&) {
        return FileDialogAnswer{{strChosen}, BuildFileFilter(0x2)};
    });
    document.OnFileSaveAs();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    // The dialog starts with the document's name without its extension, so that the chosen type
    // can supply one.
    EXPECT_EQ(dialogs.Requests()[0].strStartPath, m_folder.path() + "/song");
    // 0x322 is 0x300 for the MIDI types, 0x20 for MusicXML and 0x2 for ZUZ; the last is the one
    // chosen at first.
    EXPECT_EQ(dialogs.Requests()[0].strFilter, BuildFileFilter(0x322));
    EXPECT_EQ(dialogs.Requests()[0].strSelectedFilter, BuildFileFilter(0x2));
    const QString strSaved = strChosen + ".zuz";
    EXPECT_EQ(document.GetPathName().ToQString(), strSaved);
    EXPECT_FALSE(document.IsModified());
    EXPECT_TRUE(document.IsReady());
    EXPECT_EQ(app.GetString(PROPERTY_LAST_FILE).ToQString(), strSaved);
    EXPECT_EQ(app.GetString(PROPERTY_LAST_SCORE_FOLDER).ToQString(), m_folder.path() + "/");

    TestDoc reopened;
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(reopened.OnOpenDocument(strSaved.toUtf8().constData()));
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both whole files when they
    // differ.
    EXPECT_TRUE(ScoreBytes(reopened) == ScoreBytes(document));
}

TEST_F(SaveDocument, SaveWritesTheOpenedFileAgainWithoutADialog)
{
    TestDoc document;
    Open(document);
    document.GetScore()->SetTitle("Changed");
    document.SetModifiedFlag(TRUE);
    // Without an answer function a dialog would count as cancelled; it would still be recorded as
    // a request, and that is what is checked.
    ScriptedFileDialogs dialogs;
    document.OnFileSave();
    EXPECT_TRUE(dialogs.Requests().empty());
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.GetPathName().ToQString(), m_strSource);
    TestDoc reopened;
    Open(reopened);
    EXPECT_EQ(reopened.GetScore()->GetTitle(), CString("Changed"));
}

TEST_F(SaveDocument, AnUntitledScoreProposesItsTitleInTheLastScoreFolder)
{
    CTonvia4App& app = PreparedApp();
    TestDoc document;
    Open(document);
    // Taking the path away makes an untitled document of one that still has a full score.
    document.m_strPathName.Empty();
    struct Case {
        QString strFolder;
        const char* pszTitle;
        QString strProposed;
    };
    const QString strFolder = m_folder.path();
    // A folder stored with or without its slash gives a single slash. An empty title falls back to
    // "Unnamed.zuz". In "Op. 2" the dot belongs to the title, so nothing is cut off after it.
    const Case cases[] = {
        {strFolder + "/", "Sonata", strFolder + "/Sonata"},
        {strFolder, "Sonata", strFolder + "/Sonata"},
        {strFolder + "/", "", strFolder + "/Unnamed.zuz"},
        {strFolder + "/", "Op. 2", strFolder + "/Op. 2"},
    };
    for (const Case& c : cases) {
        app.SetString(PROPERTY_LAST_SCORE_FOLDER, c.strFolder.toUtf8().constData());
        document.GetScore()->SetTitle(c.pszTitle);
        ScriptedFileDialogs dialogs;
        document.OnFileSaveAs();
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(dialogs.Requests()[0].strStartPath, c.strProposed) << c.pszTitle;
    }
    // Cancelled, the dialogs changed nothing.
    EXPECT_TRUE(document.GetPathName().IsEmpty());
    // A dot in a folder name is no extension.
    EXPECT_EQ(document.MakeSaveName("/tmp/v1.2/song", "zuz"), CString("/tmp/v1.2/song"));
    // Only the extension after the last slash is cut: ".zuz" goes, and the folder "v1.2" stays
    // whole.
    EXPECT_EQ(document.MakeSaveName("/tmp/v1.2/song.zuz", "zuz"), CString("/tmp/v1.2/song"));
}

TEST_F(SaveDocument, AScoreSavedAsMidiAsksAboutArticulationsAndKeepsItsTitlePathAndModifiedFlag)
{
    CTonvia4App& app = PreparedApp();
    // Articulations start as kept and the question as switched on, so both changes made by the
    // dialog can be seen below.
    app.SetVisibleInt(PROPERTY_MIDI_ARTICULATIONS, 1);
    app.SetVisibleBool(PROPERTY_ASK_MIDI_ARTICULATIONS, true);
    TestDoc document;
    Open(document);
    document.SetModifiedFlag(TRUE);
    const CString strTitle = document.GetTitle();
    const int nSmfFormat = document.GetMidi()->GetSmfFormat();
    const QString strChosen = m_folder.path() + "/song.mid";
    ScriptedFileDialogs dialogs([&](const FileDialogRequest&) {
        return FileDialogAnswer{{strChosen}, BuildFileFilter(0x100)};
    });
    ScriptedMessageBoxes boxes;
    // Opening filled the MIDI model; emptied, it makes no file, and the
    // user is told.
    ASSERT_EQ(document.GetMidi()->GetPartCount(), document.GetScore()->GetPartCount());
    // This attempt has to end before the question about articulations, because no driver is in
    // place yet to answer a dialog.
    document.GetMidi()->RemoveAllParts();
    document.OnFileSaveAs();
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_FALSE(QFile::exists(strChosen));
    // With one part back in the model, the same save can go through.
    document.GetMidi()->AddPart(0);
    // "Remove Articulations", and ask no more.
    int nAsked = 0;
    ModalFailSafe failSafe;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        ++nAsked;
        pDialog->findChild<QCheckBox*>("checkBox1")->setChecked(true);
        pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    document.OnFileSaveAs();
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_EQ(nAsked, 1);
    // The box list spans both saves, so the one text is still that of the first attempt and the
    // second brought none.
    EXPECT_EQ(boxes.Texts().size(), 1u);
    // For a score, a MIDI file is an export: the document goes on standing for its ZUZ file and
    // still counts as changed.
    EXPECT_EQ(document.GetTitle(), strTitle);
    EXPECT_EQ(document.GetPathName().ToQString(), m_strSource);
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(document.GetMidi()->GetSmfFormat(), nSmfFormat);
    // The fallback given here is 1, so a 0 can only be the choice the dialog has stored. The next
    // check works alike, with true as its fallback.
    EXPECT_EQ(GetSettingIntOr(PROPERTY_MIDI_ARTICULATIONS, 1), 0);
    EXPECT_FALSE(app.GetVisibleBoolOr(PROPERTY_ASK_MIDI_ARTICULATIONS, true));
    EXPECT_TRUE(document.RemovesArticulations(false));
    QFile file(strChosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 14 bytes of file header and 8 of track header are the least a file with one track has; the
    // slices below lie within them.
    ASSERT_GE(bytes.size(), 22);
    EXPECT_EQ(bytes.left(8), QByteArray("MThd\0\0\0\6", 8));
    // Format 0, one track chunk.
    EXPECT_EQ(bytes.mid(8, 4), QByteArray("\0\0\0\1", 4));
    EXPECT_EQ(bytes.mid(14, 4), QByteArray("MTrk"));
    // Puts both settings back to what they were at the start of the test, since the dialog has
    // stored its answers program-wide.
    app.SetVisibleInt(PROPERTY_MIDI_ARTICULATIONS, 1);
    app.SetVisibleBool(PROPERTY_ASK_MIDI_ARTICULATIONS, true);
}

// "Save as MusicXML..." offers the save dialog with MusicXML chosen; the
// export writes a file per part and leaves the document's own file alone.
TEST_F(SaveDocument, SaveAsMusicXmlWritesOneFilePerPartAndKeepsTheDocument)
{
    TestDoc document;
    Open(document);
    document.SetModifiedFlag(TRUE);
    const int nParts = document.GetScore()->GetPartCount();
    const QString strChosen = m_folder.path() + "/song";
    ScriptedFileDialogs dialogs([&](const FileDialogRequest&) {
        return FileDialogAnswer{{strChosen}, BuildFileFilter(0x20)};
    });
    ScriptedMessageBoxes boxes;
    document.OnFileSaveAsMusicXml();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].strSelectedFilter, BuildFileFilter(0x20));
    EXPECT_EQ(dialogs.Requests()[0].strStartPath, m_folder.path() + "/song");
    for (int i = 0; i < nParts; ++i) {
        // With three parts the files are song_part1.xml to song_part3.xml; a single part goes to
        // song.xml without a number.
        const QString strFile = nParts > 1 ? QString("%1_part%2.xml").arg(strChosen).arg(i + 1) : strChosen + ".xml";
        QFile file(strFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << strFile.toStdString();
        QXmlStreamReader reader(file.readAll());
        // Reads each file through to its end, because the reader reports malformed XML only when
        // it gets to it.
        while (!reader.atEnd())
            reader.readNext();
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    }
    // Several parts are announced first; nothing else is said.
    ASSERT_EQ(boxes.Texts().size(), nParts > 1 ? 1u : 0u);
    if (nParts > 1) {
        EXPECT_EQ(boxes.Texts()[0], QString("This ZUZ contains %1 score parts.\nEach one will be saved in a separate file.").arg(nParts));
    }
    EXPECT_EQ(document.GetPathName().ToQString(), m_strSource);
    EXPECT_TRUE(document.IsModified());
    EXPECT_FALSE(document.IsBusy());
    EXPECT_TRUE(document.IsReady());
}

TEST_F(SaveDocument, AMusicXmlFileThatCannotBeWrittenIsReported)
{
    TestDoc document;
    Open(document);
    ScriptedMessageBoxes boxes;
    // The folder "missing" does not exist, so the file cannot be created.
    EXPECT_FALSE(document.WriteFile((m_folder.path() + "/missing/song.xml").toUtf8().constData(),
                                    SAVE_FORMAT_MUSICXML, false));
    ASSERT_FALSE(boxes.Texts().empty());
    // Looks at the last box, since the announcement of several parts may come before the error.
    EXPECT_TRUE(boxes.Texts().back().contains("song.xml"));
    EXPECT_FALSE(document.IsBusy());
}

TEST_F(SaveDocument, AScoresMidiFileLeavesOutArticulationsOnlyAsTheUserLastChose)
{
    CTonvia4App& app = PreparedApp();
    TestDoc document;
    Open(document);
    struct Case {
        int nChoice;
        bool bSilent;
        bool bRemoved;
    };
    // A choice of 0 leaves articulations out and 1 keeps them, but only in a write that is not
    // silent.
    const Case cases[] = {
        {1, false, false},
        {0, false, true},
        // A silent write, the audio export's, keeps them whatever was chosen.
        {0, true, false},
        {1, true, false},
    };
    for (const Case& c : cases) {
        app.SetVisibleInt(PROPERTY_MIDI_ARTICULATIONS, c.nChoice);
        EXPECT_EQ(document.RemovesArticulations(c.bSilent), c.bRemoved) << c.nChoice << " " << c.bSilent;
    }
    // A MIDI model of its own mirrors no score: nothing to leave out.
    app.SetFlag(APP_FLAG_NEW_MIDI);
    TestDoc midi;
    ASSERT_TRUE(midi.OnNewDocument());
    EXPECT_FALSE(midi.RemovesArticulations(false));
    // The loop has stored its choices in the program, so the value that keeps articulations is set
    // again for later tests.
    app.SetVisibleInt(PROPERTY_MIDI_ARTICULATIONS, 1);
}

TEST_F(SaveDocument, AFailedWriteIsReportedAndKeepsTheDocumentAsItWas)
{
    TestDoc document;
    Open(document);
    document.SetModifiedFlag(TRUE);
    ScriptedMessageBoxes boxes;
    // The folders on this path do not exist. The failed save must change neither the path nor the
    // modified flag, or the user's changes would look saved.
    EXPECT_FALSE(document.OnSaveDocument((m_folder.path() + "/missing/folder/x.zuz").toUtf8().constData()));
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(document.GetPathName().ToQString(), m_strSource);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(document.IsReady());
    // Formats beyond the four write nothing.
    EXPECT_FALSE(document.WriteFile((m_folder.path() + "/x.zuz").toUtf8().constData(), 4, false));
    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_EQ(boxes.Texts()[1], "Not Implemented!");
}

TEST(DocumentProperties, DeclaredDefaultsAndTheSettingsStore)
{
    CTonvia4App& app = PreparedApp();
    TestDoc fresh;
    // A new document takes shared properties from the program's stored values, so this 5 holds
    // only while no earlier test has left another value. Tests that store 8240 therefore set it
    // back to 5.
    EXPECT_EQ(fresh.GetVisibleInt(8240), 5);
    EXPECT_EQ(fresh.GetVisibleInt(8243), 2);
    EXPECT_EQ(fresh.GetVisibleString(8293), CString("Arial"));
    EXPECT_EQ(fresh.GetVisibleString(8286), CString("Times New Roman"));
    EXPECT_FALSE(fresh.GetVisibleBool(8287));
    EXPECT_TRUE(fresh.GetVisibleBool(8288));
    EXPECT_EQ(fresh.GetVisibleInt(8297), 100);
    EXPECT_EQ(fresh.GetVisibleInt(8326), 15);
    EXPECT_FALSE(fresh.GetVisibleBool(8388));
    EXPECT_EQ(fresh.GetInt(8299), 2);
    // The gaps between the text rows are not declared.
    EXPECT_EQ(fresh.GetVisibleSet()->FindItem(8261), nullptr);

    // The user's saved value of a shared property is a new document's
    // default; changing it in a document stores nothing.
    app.SetVisibleInt(8240, 0);
    TestDoc document;
    EXPECT_EQ(document.GetVisibleInt(8240), 0);
    document.SetVisibleInt(8240, 3);
    // A second new document shows whether the 3 stayed in the first one; it must get the stored 0.
    TestDoc next;
    EXPECT_EQ(next.GetVisibleInt(8240), 0);
    app.SetVisibleInt(8240, 5);
}

TEST(DocumentProperties, TravelInZuzSkippingWhatThisVersionDoesNotDeclare)
{
    PreparedApp();
    TestDoc source;
    // None of the three is a new document's usual value, 5, false and 2, so each must have come
    // through the file.
    source.SetVisibleInt(8240, 1);
    source.SetVisibleBool(8388, true);
    source.SetInt(8299, 1);
    // A property of a later version, between two declared ones.
    DeclareProperty<CPropertyItem_string>(*source.GetVisibleSet(), 8250, CString("later"), false);
    CZuzWriter writer{CString()};
    source.WriteZuz(writer);

    TestDoc target;
    // Reads straight from the writer's buffer, with no file in between.
    CZuzReader reader(writer, &target);
    ASSERT_TRUE(target.ReadZuz(reader));
    // Nothing may be left over: the unknown property was passed over in full, and the ones after
    // it were read from the right place.
    EXPECT_EQ(reader.GetRemaining(), 0);
    EXPECT_EQ(target.GetVisibleInt(8240), 1);
    EXPECT_TRUE(target.GetVisibleBool(8388));
    EXPECT_EQ(target.GetInt(8299), 1);
    EXPECT_EQ(target.GetVisibleSet()->FindItem(8250), nullptr);

    // Cut short anywhere, the block is refused without reading past its end.
    const LONG nLength = writer.GetPosition();
    // Three lengths to cut: a single byte, half of the block, and all but four bytes.
    for (const LONG nCut : {LONG{1}, nLength / 2, nLength - 4}) {
        CZuzWriter cut{CString()};
        source.WriteZuz(cut);
        cut.WriteInt(0, -nCut);
        TestDoc damaged;
        CZuzReader damagedReader(cut, &damaged);
        EXPECT_FALSE(damaged.ReadZuz(damagedReader)) << nCut;
        // Even when the block is refused, the reader must not have moved beyond its end.
        EXPECT_LE(damagedReader.GetPosition(), damagedReader.GetLength()) << nCut;
    }
}

TEST(DocumentProperties, EachStandsOnItsPageInItsGroupWithItsControl)
{
    CTonvia4App& app = PreparedApp();
    TestDoc document;
    const CPropertySet& set = *document.GetVisibleSet();
    std::vector<UINT> pages;
    for (const auto& [nKey, pPage] : set.GetPages())
        pages.push_back(pPage->GetNameId());
    // The order is part of the check. It is the order in which the dialog lists the pages, from
    // "Text symbols" to "Playback".
    EXPECT_EQ(pages, (std::vector<UINT>{54005, 53002, 53001, 54019, 53000, 53017}));

    struct Case {
        UINT nId;
        UINT nPage;
        const char* pszGroup;
        int nKind;
    };
    // Samples from each of the six pages, with each kind of control at least once. A group may
    // have an empty title, as the one for 8388 does.
    const Case cases[] = {
        {8256, 54005, "Text symbols", PROPERTY_CONTROL_COMBO},
        {8257, 54005, "Text symbols", PROPERTY_CONTROL_CHECK_BOX},
        {8297, 54005, "Text symbols", PROPERTY_CONTROL_EDIT},
        {8292, 54005, "Text symbols", PROPERTY_CONTROL_BUTTON},
        {8240, 53002, "Part names", PROPERTY_CONTROL_COMBO},
        {8242, 53002, "Measure numbers", PROPERTY_CONTROL_EDIT},
        {8254, 53002, "Clefs", PROPERTY_CONTROL_COMBO},
        {8352, 53002, "Auto-spacing", PROPERTY_CONTROL_CHECK_BOX},
        {8253, 53002, "Editing", PROPERTY_CONTROL_CHECK_BOX},
        {8208, 53001, "Triplet", PROPERTY_CONTROL_COMBO},
        {8213, 53001, "Octavas", PROPERTY_CONTROL_COMBO},
        {8225, 53001, "Overlap mode", PROPERTY_CONTROL_CHECK_BOX},
        {8300, 54019, "Page numbers", PROPERTY_CONTROL_EDIT},
        {8194, 53000, "General", PROPERTY_CONTROL_COMBO},
        {8193, 53000, "Chord name", PROPERTY_CONTROL_BUTTON},
        {8201, 53000, "Chord name", PROPERTY_CONTROL_EDIT},
        {8203, 53000, "General", PROPERTY_CONTROL_EDIT},
        {8321, 53017, "Time Signature", PROPERTY_CONTROL_COMBO},
        {8326, 53017, "Randomizer", PROPERTY_CONTROL_SLIDER},
        {8388, 53017, "", PROPERTY_CONTROL_CHECK_BOX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nId);
        const CPropertyItem* pItem = set.FindItem(c.nId);
        ASSERT_NE(pItem, nullptr);
        ASSERT_NE(pItem->GetGroup(), nullptr);
        EXPECT_EQ(pItem->GetGroup()->GetPage()->GetNameId(), c.nPage);
        EXPECT_EQ(pItem->GetGroup()->GetTitle(), CString(c.pszGroup));
        EXPECT_EQ(pItem->GetPrimaryKind(), c.nKind);
    }
    // Nothing is declared without a place on a page.
    for (const auto& [nId, pItem] : set.GetItems()) {
        EXPECT_NE(pItem->GetGroup(), nullptr) << nId;
        EXPECT_NE(pItem->GetPrimaryKind(), 0) << nId;
    }

    // A choice's value is the position of its entry.
    const auto entries = [](const CPropertyItem& item) {
        // A property can have several controls; the texts of its first combo box are returned, or
        // an empty list if it has none.
        for (const CPropertyControlDesc& desc : item.GetControlDescs()) {
            if (desc.nKind == PROPERTY_CONTROL_COMBO)
                return desc.texts;
        }
        return std::vector<CString>();
    };
    const std::vector<CString> partNames = entries(*set.FindItem(8240));
    // Six entries give the values 0 to 5, so the usual value 5 of this property is the last entry,
    // "Don't show".
    ASSERT_EQ(partNames.size(), 6u);
    EXPECT_EQ(partNames.front(), CString("Names and abbreviations"));
    EXPECT_EQ(partNames.back(), CString("Don't show"));
    EXPECT_EQ(entries(*set.FindItem(8245)),
              (std::vector<CString>{"Left", "Right", "Middle", "Inside", "Outside"}));
    // A font list offers the installed families.
    EXPECT_FALSE(entries(*set.FindItem(8213)).empty());

    // The program's copy of the shared pages is laid out alike.
    std::vector<UINT> programPages;
    for (const auto& [nKey, pPage] : app.GetVisibleSet()->GetPages())
        programPages.push_back(pPage->GetNameId());
    // Guards the step back by three from the end. The pages the program shares with documents come
    // last, after its own.
    ASSERT_GE(programPages.size(), 3u);
    EXPECT_EQ(std::vector<UINT>(programPages.end() - 3, programPages.end()), (std::vector<UINT>{53002, 53001, 54019}));
    EXPECT_EQ(app.GetVisibleSet()->FindItem(8240)->GetPrimaryKind(), PROPERTY_CONTROL_COMBO);
}

// Gives null both when the dialog has no control with this number and when that control is of
// another class, so one null check covers both.
template <class Widget>
Widget* DocumentDialogWidget(QWidget* pDialog, int nId)
{
    return qobject_cast<Widget*>(tv::GetDlgItem(pDialog, nId));
}

TEST(DocumentProperties, TheSettingsDialogShowsTheDocumentsPagesAndValues)
{
    PreparedApp();
    TestDoc document;
    // Position 1 of three and not the usual 2, so the dialog has to show this document's own
    // value.
    document.SetVisibleInt(8243, 1);
    bool bChecked = false;
    ModalFailSafe failSafe;
    // Only EXPECT checks and null tests in here: an ASSERT returns without a value, which a
    // function returning bool cannot do, and the dialog still has to be closed at the end.
    ModalDriver driver([&](TVQtDialog* pDialog) {
        bChecked = true;
        EXPECT_EQ(pDialog->windowTitle(), "Document Preferences");
        auto* pList = DocumentDialogWidget<QListWidget>(pDialog, CDialogPropertiesManager::IDC_PAGE_LIST);
        EXPECT_NE(pList, nullptr);
        QStringList names;
        for (int i = 0; pList != nullptr && i < pList->count(); ++i)
            names << pList->item(i)->text();
        EXPECT_EQ(names, (QStringList{"Text symbols", "Systems", "Score symbols", "Page numbers", "Chord symbols",
                                      "Playback"}));
        auto* pAppearance = DocumentDialogWidget<QComboBox>(pDialog, 8243);
        EXPECT_NE(pAppearance, nullptr);
        if (pAppearance != nullptr) {
            EXPECT_EQ(pAppearance->count(), 3);
            EXPECT_EQ(pAppearance->currentText(), "Every staff");
        }
        auto* pSize = DocumentDialogWidget<QLineEdit>(pDialog, 8260);
        EXPECT_TRUE(pSize != nullptr && pSize->text() == "100");
        auto* pStart = DocumentDialogWidget<QSlider>(pDialog, 8324);
        EXPECT_TRUE(pStart != nullptr && pStart->value() == 5);
        // The label beside the slider has a number of its own, 8325, and repeats the slider's 5 as
        // a percentage.
        auto* pStartValue = DocumentDialogWidget<QLabel>(pDialog, 8325);
        EXPECT_TRUE(pStartValue != nullptr && pStartValue->text() == "5%");
        // The second control of a property is found under the property's number plus a fixed
        // offset.
        EXPECT_NE(DocumentDialogWidget<QWidget>(pDialog, 8193 + PROPERTY_SECONDARY_CONTROL), nullptr);
        auto* pButton = DocumentDialogWidget<QPushButton>(pDialog, 8292);
        EXPECT_TRUE(pButton != nullptr && pButton->text() == "Text styles");
        pDialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
        return true;
    });
    EXPECT_EQ(document.RunPropertiesDialog(nullptr, 1, -1), IDCANCEL);
    // Makes sure that the checks inside the driver ran at all; the return value alone would not
    // show it.
    EXPECT_TRUE(bChecked);
    EXPECT_FALSE(failSafe.Fired());
}

} // namespace
} // namespace tv
