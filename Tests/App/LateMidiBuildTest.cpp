// A ZUZ open draws the score before its MIDI model is built: the model is
// built once the first paint is done, or by the first use that needs it,
// and is then the model a build at the open would have made.

#include "AppTestSupport.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiFileWriter.h"
#include "MIDI/MidiTrackEvent.h"
#include "MIDI/MidiByteBuffer.h"
#include "Mac/MacMFC/Wnd.h"
#include "Resources/ResourceIds.h"
#include "Score/Score.h"
#include "Score/View/Tonvia4View.h"
#include "Undo/OperationManager.h"
#include "../Playback/StillEngineTick.h"
#include "../TestData.h"
#include "Tonvia4Doc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSplitter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using apptest::PreparedApp;

constexpr UINT LATE_MIDI_SWING = 8322;

// A document the test owns, never deleted by the framework.
class LateMidiDoc : public CTonvia4Doc {
public:
    LateMidiDoc() { m_bAutoDelete = FALSE; }
};

// A document opened from a ZUZ file under a score view, as the program
// opens one; the view is painted only when asked.
class LateMidiOpened {
public:
    explicit LateMidiOpened(const QString& strPath)
    {
        m_parent.Attach(m_pSplitter.get());
        PreparedApp().SetFlag(APP_FLAG_NO_IMAGE_ASSOCIATION);
        m_view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_parent, 0xE900, nullptr);
        m_view.SetPaneRole(1, 1);
        m_document.AddView(&m_view);
        m_bOpened = m_document.OnOpenDocument(strPath.toUtf8().constData()) != FALSE;
        PreparedApp().ClearFlag(APP_FLAG_NO_IMAGE_ASSOCIATION);
        if (m_bOpened)
            m_view.OnInitialUpdate();
    }

    bool IsOpened() const { return m_bOpened; }
    LateMidiDoc& Document() { return m_document; }
    bool IsBuildPending() { return m_document.GetLinkedMidi() != nullptr && m_document.GetLinkedMidi()->IsBuildPending(); }
    void Paint() { m_view.m_hWnd->grab(); }
    static void RunQueuedTasks() { QCoreApplication::processEvents(); }

private:
    // Torn down as the program does: the view, its window, the document.
    LateMidiDoc m_document;
    std::unique_ptr<QSplitter> m_pSplitter = std::make_unique<QSplitter>();
    CWnd m_parent;
    CTonvia4View m_view;
    bool m_bOpened = false;
};

// The bytes of the model's MIDI files: format 0 and 1, with the played and
// with the written times.
std::vector<QByteArray> LateMidiFiles(CMidi& midi, const QString& strFolder)
{
    std::vector<QByteArray> files;
    const int nOldFormat = midi.GetSmfFormat();
    const CString strPath((strFolder + "/model.mid").toUtf8().constData());
    for (int nFormat : {0, 1}) {
        for (int nKind : {CMidiTrackEvent::timePlayed, CMidiTrackEvent::timeWritten}) {
            midi.SetSmfFormat(nFormat);
            CMidiFileWriter writer(midi);
            EXPECT_TRUE(writer.Save(nKind, strPath));
            files.emplace_back(reinterpret_cast<const char*>(writer.GetBuffer().GetData()),
                               writer.GetBuffer().GetLength());
        }
    }
    midi.SetSmfFormat(nOldFormat);
    return files;
}

std::vector<QString> LateMidiFixtures()
{
    std::vector<QString> paths;
    const QDir folder(TestDataPath("zuz"));
    for (const QString& strName : folder.entryList({"*.zuz"}, QDir::Files, QDir::Name))
        paths.push_back(folder.filePath(strName));
    return paths;
}

TEST(LateMidiBuild, EveryFixtureBuiltAfterItsFirstPaintWritesWhatABuildAtTheOpenWrites)
{
    PreparedApp();
    QTemporaryDir folder;
    const std::vector<QString> fixtures = LateMidiFixtures();
    ASSERT_GE(fixtures.size(), 10u);
    struct Case {
        QString strPath;
        bool bSwing;
    };
    std::vector<Case> cases;
    for (const QString& strPath : fixtures)
        cases.push_back({strPath, false});
    // The playback styles come after the late build as after an early one.
    cases.push_back({TestDataPath("zuz/score_v586.zuz"), true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strPath.toStdString() + (c.bSwing ? " with swing" : ""));
        apptest::ScriptedMessageBoxes boxes;
        LateMidiOpened atOnce(c.strPath);
        LateMidiOpened late(c.strPath);
        ASSERT_EQ(atOnce.IsOpened(), late.IsOpened());
        if (!late.IsOpened())
            continue;
        // Built at once: the model as the open built it before.
        CMidi* pAtOnce = atOnce.Document().GetMidi();
        ASSERT_NE(pAtOnce, nullptr);
        if (c.bSwing) {
            atOnce.Document().SetVisibleBool(LATE_MIDI_SWING, true);
            atOnce.Document().ApplyPlaybackStyles();
            late.Document().SetVisibleBool(LATE_MIDI_SWING, true);
            late.Document().ApplyPlaybackStyles();
        }
        EXPECT_TRUE(late.IsBuildPending());
        late.Paint();
        EXPECT_TRUE(late.IsBuildPending()) << "drawing builds nothing";
        LateMidiOpened::RunQueuedTasks();
        ASSERT_FALSE(late.IsBuildPending()) << "the paint leaves the build to the event loop";
        CMidi* pLate = late.Document().GetLinkedMidi();
        EXPECT_EQ(pLate->GetPartCount(), late.Document().GetScore()->GetPartCount());
        EXPECT_EQ(pLate->GetStyles().GetCount(), pAtOnce->GetStyles().GetCount());
        EXPECT_TRUE(LateMidiFiles(*pLate, folder.path()) == LateMidiFiles(*pAtOnce, folder.path()));
    }
}

TEST(LateMidiBuild, EachUseOfTheModelBuildsItFirst)
{
    PreparedApp();
    QTemporaryDir folder;
    const QString strFixture = TestDataPath("zuz/score_v586.zuz");
    const QString strMidiPath = folder.filePath("song.mid");
    struct Case {
        const char* pszUse;
        std::function<void(LateMidiDoc&)> use;
    };
    const Case cases[] = {
        {"play",
         [](LateMidiDoc& document) {
             const playback_test::StillEngineTick still;
             document.PlayPause();
             EXPECT_TRUE(document.IsMidiPlaying());
             document.Stop();
         }},
        {"rewind", [](LateMidiDoc& document) { document.Rewind(); }},
        {"MIDI file",
         [&](LateMidiDoc& document) {
             EXPECT_TRUE(document.WriteFile(CString(strMidiPath.toUtf8().constData()), SAVE_FORMAT_SMF1, true));
             // The file holds the built model's music (format 1, as played).
             QFile file(strMidiPath);
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             EXPECT_TRUE(file.readAll() == LateMidiFiles(*document.GetLinkedMidi(), folder.path())[2]);
         }},
        {"undo step",
         [](LateMidiDoc& document) {
             document.GetOperationManager()->BeginOperation(IDS_SET_DEFAULT_TEMPO);
             document.GetOperationManager()->EndOperation();
         }},
        {"MIDI atoms", [](LateMidiDoc& document) { document.GetMidiPathRoot(); }},
        {"score's model", [](LateMidiDoc& document) { document.GetScore()->GetMidi(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszUse);
        LateMidiOpened opened(strFixture);
        ASSERT_TRUE(opened.IsOpened());
        LateMidiDoc& document = opened.Document();
        ASSERT_TRUE(opened.IsBuildPending());
        // Commands that only ask whether there is a model leave it unbuilt.
        EXPECT_TRUE(document.HasMidi());
        document.IsMidiPlaying();
        EXPECT_TRUE(opened.IsBuildPending());
        c.use(document);
        EXPECT_FALSE(opened.IsBuildPending());
        EXPECT_EQ(document.GetLinkedMidi()->GetPartCount(), document.GetScore()->GetPartCount());
    }
}

TEST(LateMidiBuild, ADocumentClosedBeforeItsBuildLeavesTheQueuedBuildNothingToDo)
{
    PreparedApp();
    {
        LateMidiOpened opened(TestDataPath("zuz/score_v586.zuz"));
        ASSERT_TRUE(opened.IsOpened());
        opened.Paint();
        EXPECT_TRUE(opened.IsBuildPending());
    }
    // The queued build finds its document gone.
    LateMidiOpened::RunQueuedTasks();
}

} // namespace
} // namespace tv
