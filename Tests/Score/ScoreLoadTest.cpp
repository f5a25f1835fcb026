/*
 * Checks how CScore::LoadZuz accepts or refuses a document. Most documents are put together from
 * bytes: a header, a score record listing part ids, and then the part records, so that single
 * pieces can be made to disagree. ScoreLoad reads them from memory and compares the result, the
 * messages and the parts left in the score. ScoreLoadLog sends the bytes through a file on disk
 * with logging switched on, and compares the logged reason and byte offset too. Its logging is set
 * up and shut down around each test, because that state is shared by the whole program.
 */
#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "../IO/ZuzTestBytes.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/Logging/CommandLine.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Logging/LoggingSetup.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/BarlineChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/ScoreDocument.h"
#include "Score/ScoreObjectFactory.h"
#include "Settings/PropertiesOwner.h"
#include "ScoreTestModel.h"
#include "../TestData.h"
#include "Undo/SystemOperations.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tv {
namespace {

class CLoadTestDocument : public CScoreDocument {
public:
    CLoadTestDocument()
    {
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
    }
    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }

    // Starting at 100 means that the first object numbered by a load gets 101.
    CObjectIdCounter m_counter{100};

private:
    IPropertiesOwner m_properties;
};

class ScoreLoad : public scoretest::LoadTest {
protected:
    // Header, then a score record listing the part ids, then the records.
    ZuzBytes Document(DWORD dwMagic, int nVersion, const std::vector<int>& partIds, const ZuzBytes& records)
    {
        // The body comes from an empty score with a document of its own, so m_document and its
        // counter stay untouched until the load. The part count and ids are put in front by hand,
        // which lets a test list parts that do not match the records.
        CZuzWriter bodyWriter("");
        CLoadTestDocument document;
        CScore body;
        body.SetDocument(&document);
        EXPECT_TRUE(body.WriteBody(bodyWriter));
        ZuzBytes scoreBody = Word(static_cast<int>(partIds.size()));
        for (const int nId : partIds)
            scoreBody = Concat({scoreBody, Int32(nId)});
        scoreBody = Concat({scoreBody, Written(bodyWriter)});
        // Four bytes of magic come first, then two of version, then the records. The log test
        // counts its offsets on this layout, with the version at byte 4.
        return Concat({Int32(static_cast<int>(dwMagic)), Word(nVersion), Record(MakeTag("scor"), 0, scoreBody), records});
    }

    BOOL Load(const ZuzBytes& bytes, CScore& score)
    {
        CZuzReader reader = ReaderOver(bytes);
        return score.LoadZuz(&m_document, reader);
    }

    CLoadTestDocument m_document;
};

ZuzBytes PartRecordBytes(int nId)
{
    CPart part(nId);
    CZuzWriter writer("");
    part.Write(writer, FALSE);
    return Written(writer);
}

TEST_F(ScoreLoad, HeaderDecidesWhatIsRead)
{
    struct Case {
        const char* name;
        DWORD dwMagic;
        int nVersion;
        BOOL bLoaded;
        const char* lpszMessage;   // null: no message
    };
    // Versions 264 to 586 are accepted, so 263 and 587 are turned down by number. 511 passes that
    // check and fails later, because the records behind it have the current layout; hence the
    // other message.
    const Case cases[] = {
        {"current", ZUZ_MAGIC, 586, TRUE, nullptr},
        {"old magic", ZUZ_MAGIC_EMNF, 586, TRUE, nullptr},
        {"foreign file", static_cast<DWORD>(MakeTag("RIFF")), 586, FALSE, "File corrupted"},
        {"too new", ZUZ_MAGIC, 587, FALSE, "Incorrect file version"},
        {"older than the old layout", ZUZ_MAGIC, 263, FALSE, "Incorrect file version"},
        {"current records under an old version", ZUZ_MAGIC, 511, FALSE, "File corrupted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up from load to load, so each case starts with an empty list.
        m_messages.clear();
        CScore score;
        EXPECT_EQ(Load(Document(c.dwMagic, c.nVersion, {7}, PartRecordBytes(7)), score), c.bLoaded);
        if (c.lpszMessage) {
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_EQ(m_messages[0], c.lpszMessage);
        } else {
            EXPECT_TRUE(m_messages.empty());
        }
        EXPECT_EQ(score.GetPartCount(), c.bLoaded ? 1 : 0);
    }
}

TEST_F(ScoreLoad, PartsTakeTheListedOrderAndFreshIds)
{
    CScore score;
    // Part 4 comes first in the stream and gets 101, part 9 follows and gets 102. The list says
    // {9, 4}, so the part with 102 ends up at index 0.
    ASSERT_TRUE(Load(Document(ZUZ_MAGIC, 586, {9, 4}, Concat({PartRecordBytes(4), PartRecordBytes(9)})), score));
    ASSERT_EQ(score.GetPartCount(), 2);
    // Renumbered in stream order from the document's counter.
    EXPECT_EQ(score.GetPart(0)->GetObjectId(), 102);
    EXPECT_EQ(score.GetPart(1)->GetObjectId(), 101);
    EXPECT_EQ(score.GetPart(0)->GetIndex(), 0);
    EXPECT_EQ(score.GetPart(1)->GetIndex(), 1);
    EXPECT_EQ(score.GetPart(0)->GetScore(), &score);
    EXPECT_EQ(m_document.m_counter.GetValue(), 102);
}

TEST_F(ScoreLoad, DamagedDocumentsAreReportedAndLeaveTheScoreEmpty)
{
    struct Case {
        const char* name;
        std::vector<int> partIds;
        ZuzBytes records;
    };
    // Without its last byte, the record states a length that reaches past the end of the data.
    ZuzBytes cutShort = PartRecordBytes(7);
    cutShort.pop_back();
    // The ids in the list and the part records have to pair up one to one, so a surplus, a gap or
    // a duplicate on either side is damage. Whichever check finds it, there is one message and no
    // part stays in the score.
    const Case cases[] = {
        {"record of length 0", {7}, Concat({PartRecordBytes(7), RecordFrame(MakeTag("meas"), 0, 3)})},
        {"listed part missing", {7, 8}, PartRecordBytes(7)},
        {"part not listed", {7}, Concat({PartRecordBytes(7), PartRecordBytes(8)})},
        {"part listed twice", {7, 7}, PartRecordBytes(7)},
        {"two parts with one id", {7}, Concat({PartRecordBytes(7), PartRecordBytes(7)})},
        {"record cut short", {7}, cutShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        CScore score;
        EXPECT_FALSE(Load(Document(ZUZ_MAGIC, 586, c.partIds, c.records), score));
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], "File corrupted");
        EXPECT_EQ(score.GetPartCount(), 0);
    }
}

// A one-part score whose single system stands for nMultiRest bars, as the
// writer stores it.
ZuzBytes MultiRestDocument(int nMultiRest)
{
    CLoadTestDocument document;
    CScore score;
    score.SetDocument(&document);
    auto pPart = std::make_unique<CPart>(1);
    pPart->InitDefault(&score, &document.m_counter);
    // The writer stores the count as given, even -1 or INT_MAX, and still succeeds. Keeping to the
    // limit is therefore up to the reader, which is what the test below looks at.
    COpSystemSetMultiRest::Change(nullptr, pPart->GetSystemManager()->GetSystem(0), nMultiRest);
    score.AddPart(std::move(pPart));
    CZuzWriter writer("");
    EXPECT_TRUE(score.Write(writer, FALSE));
    return Written(writer);
}

TEST_F(ScoreLoad, MultiMeasureRestCountsBeyondAScoreAreRefused)
{
    // The limit itself has to load and the next number must not. The count is added to bar
    // numbers, so a value like INT_MAX could overflow them.
    const struct {
        int nCount;
        BOOL bLoaded;
    } cases[] = {{0, TRUE}, {CSystem::MAX_MULTI_REST, TRUE}, {CSystem::MAX_MULTI_REST + 1, FALSE},
                 {INT_MAX, FALSE}, {-1, FALSE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nCount);
        m_messages.clear();
        CScore score;
        EXPECT_EQ(Load(MultiRestDocument(c.nCount), score), c.bLoaded);
        if (!c.bLoaded) {
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_EQ(m_messages[0], "File corrupted");
            EXPECT_EQ(score.GetPartCount(), 0);
            continue;
        }
        ASSERT_EQ(score.GetPartCount(), 1);
        const CSystem* pSystem = score.GetPart(0)->GetSystemManager()->GetSystem(0);
        EXPECT_EQ(pSystem->GetMultiRest(), c.nCount);
        // A system moves the bar number on by the bars it stands for, and by at least one: a count
        // of 0 is an ordinary system and still gives a difference of 1.
        EXPECT_EQ(pSystem->GetRightBarline()->GetBarNumber() - pSystem->GetBarNumber(), std::max(c.nCount, 1));
    }
}

// Loads from a file with the program's logging writing to a log file, as
// with --log-file.
class ScoreLoadLog : public ScoreLoad {
protected:
    void SetUp() override
    {
        ScoreLoad::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        const std::string strSwitch = "--log-file=" + m_dir.filePath("run.log").toStdString();
        // argv points into strSwitch, so that string has to live until SetupLogging has returned.
        const char* argv[] = {"tonvia64", strSwitch.c_str()};
        SetupLogging(2, argv);
    }
    void TearDown() override
    {
        // Logging ends before m_dir is destroyed with the fixture and removes its directory, log
        // file included. Resetting the command line lets the next test pass its own switch.
        logging::ShutdownLogging();
        CommandLine::Reset();
        ScoreLoad::TearDown();
    }

    // Goes through the disk so that the message and the log have a file name to show. WriteOnly
    // truncates, so each case replaces the one before, and close flushes the bytes before the
    // reader opens the file.
    BOOL LoadFile(const ZuzBytes& bytes, CScore& score)
    {
        QFile file(m_dir.filePath("damaged.zuz"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        file.close();
        CZuzReader reader(CString(file.fileName()), nullptr);
        // Fetching the bytes has to succeed even for an empty file; the refusal is left to
        // LoadZuz.
        EXPECT_TRUE(reader.LoadFile());
        return score.LoadZuz(&m_document, reader);
    }

    // Reads the file while logging is still on, so it sees just what has been flushed by then.
    std::string Log() const
    {
        std::ifstream in(m_dir.filePath("run.log").toStdString());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    QTemporaryDir m_dir;
};

TEST_F(ScoreLoadLog, ARefusedFileIsLoggedWithReasonAndOffset)
{
    const auto at = [](size_t nOffset) { return " at byte " + std::to_string(nOffset); };
    // The 14 is the clef kind, outside the allowed 1..12. The clef is the last record of its
    // document, so its offset can be counted back from the end.
    const ZuzBytes damagedClef = Record(MakeTag("clef"), 9, {0, 0, 0, 100, 0, 0, 0, 0, 14, 0, 0});
    const ZuzBytes clefDocument = Document(ZUZ_MAGIC, 586, {7}, Concat({PartRecordBytes(7), damagedClef}));
    ZuzBytes cutShort = PartRecordBytes(7);
    cutShort.pop_back();
    const ZuzBytes cutDocument = Document(ZUZ_MAGIC, 586, {7}, cutShort);
    // The cut record is the last one, so the document's size less its own size is where it begins.
    // The error is expected 10 bytes further on, once the frame has been read.
    const size_t nCutStart = cutDocument.size() - cutShort.size();
    // An unlisted part is noticed when all records have been read, so the expected offset is the
    // size of the document.
    const ZuzBytes unlisted = Document(ZUZ_MAGIC, 586, {7}, Concat({PartRecordBytes(7), PartRecordBytes(8)}));
    struct Case {
        const char* name;
        ZuzBytes bytes;
        const char* lpszMessage;   // null: no message
        std::string expected;      // what the line says after the file name
    };
    // A file read from disk is named before the message.
    const std::string strCorrupted = m_dir.filePath("damaged.zuz").toStdString() + "\nFile corrupted";
    // The messages point into strCorrupted, which has to outlive this table and stay unchanged.
    // The version message is the one that comes without the file name. The magic is logged in hex,
    // so RIFF appears as 52 49 46 46.
    const Case cases[] = {
        // Marked after the hidden byte, the last but one of the record.
        {"clef kind", clefDocument, strCorrupted.c_str(),
         "clef kind 14 outside 1..12" + at(clefDocument.size() - 1) + " in record 'clef' id 9"},
        // The frame is read; its length reaches one byte beyond the file.
        {"record cut short", cutDocument, strCorrupted.c_str(),
         "record length " + std::to_string(cutShort.size() + 1) + " outside 10.." + std::to_string(cutShort.size())
             + at(nCutStart + 10) + " in record 'part' id 7"},
        {"part not listed", unlisted, strCorrupted.c_str(), "part 8 not listed" + at(unlisted.size())},
        {"foreign file", Document(static_cast<DWORD>(MakeTag("RIFF")), 586, {7}, PartRecordBytes(7)),
         strCorrupted.c_str(), "magic 52494646 names no ZUZ document" + at(0)},
        {"too new", Document(ZUZ_MAGIC, 587, {7}, PartRecordBytes(7)), "Incorrect file version",
         "version 587 outside 264..586" + at(4)},
        {"header cut short", {0x5A, 0x55, 0x5A}, strCorrupted.c_str(), "wanted 4 bytes, 3 left" + at(0)},
        {"empty", {}, strCorrupted.c_str(), "wanted 4 bytes, 0 left" + at(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        CScore score;
        EXPECT_FALSE(LoadFile(c.bytes, score));
        if (c.lpszMessage) {
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_EQ(m_messages[0], c.lpszMessage);
        } else {
            EXPECT_TRUE(m_messages.empty());
        }
        // The load's one line is the log's last: a warning naming the file.
        const std::string strLog = Log();
        const std::string strText =
            "\"" + m_dir.filePath("damaged.zuz").toStdString() + "\" refused: " + c.expected + "\n";
        // Checked with ASSERT, because the subtraction below works on unsigned sizes and would
        // wrap if the log were shorter than the expected text.
        ASSERT_GE(strLog.size(), strText.size());
        const size_t nAt = strLog.size() - strText.size();
        EXPECT_EQ(strLog.substr(nAt), strText) << strLog;
        // The log grows from case to case, so just its tail is compared, and the start of that
        // last line is searched backwards for the severity. With nAt at 0 there is no earlier
        // line, and nAt - 1 would wrap.
        const size_t nLineEnd = nAt == 0 ? std::string::npos : strLog.rfind('\n', nAt - 1);
        const size_t nLineStart = nLineEnd == std::string::npos ? 0 : nLineEnd + 1;
        EXPECT_NE(strLog.substr(nLineStart, nAt - nLineStart).find(":WARNING:"), std::string::npos) << strLog;
    }
}

// A fixture made by the encoder opens through LoadZuz without a document
// or a view. Where the object classes were never registered, the load is
// refused for that, not for the listed part the skipped records would lack.
TEST_F(ScoreLoadLog, AFixtureLoadsWithoutAViewAndAMissingClassIsNamed)
{
    const CString strPath(TestDataPath("zuz/clef_changes.zuz"));
    // Each call reads the file into a new score, so the loads before, during and after the swap
    // below do not affect one another.
    const auto load = [&strPath] {
        CScore score;
        CZuzReader reader(strPath, nullptr);
        return reader.LoadFile() && score.LoadZuz(nullptr, reader) && score.GetPartCount() == 1;
    };
    EXPECT_TRUE(load());

    // Replace returns the creator it takes out, and the empty one put in acts like a class that
    // was never registered. The factory is global, so the old creator goes back before anything is
    // checked; otherwise later tests could not load parts.
    ScoreObjectCreator previous = CScoreObjectFactory::Global().Replace(CPart::TAG, {});
    const bool bLoaded = load();
    CScoreObjectFactory::Global().Replace(CPart::TAG, std::move(previous));
    EXPECT_FALSE(bLoaded);
    const std::string strLog = Log();
    // The offset and the part id belong to this fixture and have to be updated if it is encoded
    // again.
    EXPECT_NE(strLog.find("refused: no object class registered for the record (RegisterScoreObjectCreators not "
                          "called) at byte 862 in record 'part' id 10"),
              std::string::npos)
        << strLog;
    // Had the load skipped the part record and gone on, it would have complained about a listed
    // part instead, which hides the real cause.
    EXPECT_EQ(strLog.find("listed part"), std::string::npos) << strLog;
    EXPECT_TRUE(load());
}

} // namespace
} // namespace tv
