/*
 * Tests the round trip from open scores to a structure table and back to new documents. Each test
 * starts with two small score files, which are built in memory, written to a temporary folder and
 * opened through the application. CScrStrucSourceMap fills a table from the open documents; a test
 * may edit that table, and ApplyTable then sorts it, turns it into document records and has the
 * application build new documents from them. Staves are compared as short strings of name, voices
 * and events per bar.
 */
#include "UI/ScrStrucModel.h"

#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEventChunk.h"
#include "Tonvia4Doc.h"

#include "../App/AppTestSupport.h"
#include "../Score/GridTestSupport.h"
#include "../Score/ScoreTestModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tv {
namespace {

using namespace scoretest;

class ScrStrucHolderDoc : public CTonvia4Doc {
public:
    // The holder lives on the stack, so the document framework must not delete it on closing.
    ScrStrucHolderDoc() { m_bAutoDelete = FALSE; }
};

QByteArray ScrStrucScoreBytes(const CScore& score)
{
    CZuzWriter writer{CString()};
    EXPECT_TRUE(score.Write(writer, FALSE));
    // The writer is local, so its buffer is copied into the array rather than referred to.
    return QByteArray(reinterpret_cast<const char*>(writer.GetBuffer()), writer.GetPosition());
}

// One part of three named staves and three systems. Staff 0 has voice 1
// with nNotes events a bar, staff 1 voices 1 and 2, staff 2 voice 1 with
// one event a bar.
QByteArray ScrStrucSourceFile(const std::vector<const char*>& names, int nNotes)
{
    // Declared before the score and so destroyed after it; the score uses it as its document, and
    // the part's object id comes from its counter.
    ScrStrucHolderDoc holder;
    CScore score;
    score.SetDocument(&holder);
    CSystemManager& manager = scoretest::AddGridPart(score, 3, 3);
    manager.GetPart()->SetObjectId(holder.GetObjectIdCounter().Next());
    manager.GetPart()->SetName(nullptr, "Strings");
    for (CSystem* pSystem : manager.GetSystems())
        pSystem->SetWidthRecorded(nullptr, 20000);
    int nId = 100000;
    for (int s = 0; s < 3; ++s) {
        CStaff* pStaff = manager.GetStaff(s);
        pStaff->SetNameText(names[static_cast<size_t>(s)]);
        for (int k = 0; k < 3; ++k) {
            // Only staff 0 depends on nNotes, which is what tells the two source files apart: 1
            // gives one event a bar, 2 gives two, at 0 and 0x1000.
            const int nEvents = s == 0 ? nNotes : 1;
            for (int e = 0; e < nEvents; ++e) {
                CMeasure* pMeasure = pStaff->GetMeasure(k);
                // Two durations fill voices 1 and 2 of the same event, so staff 1 has two voices
                // but still counts one event a bar.
                CVerticalEventChunk* pEvent = s == 1 ? PlaceEvent(pMeasure, e * 0x1000, nId++, {QUARTER, QUARTER})
                                                     : PlaceEvent(pMeasure, e * 0x1000, nId++, {QUARTER});
                AddHead(pEvent, 0, nId++, STAFF_STEP_BOTTOM_LINE + 4);
            }
        }
    }
    manager.UpdateTimePositions();
    QByteArray bytes = ScrStrucScoreBytes(score);
    // Drops the pointer to the local document once the bytes are taken, before either object is
    // destroyed.
    score.SetDocument(nullptr);
    return bytes;
}

// Per staff: its name, the voices it uses and its events per bar.
std::vector<std::string> ScrStrucStaffSummary(const CPart& part)
{
    // Voice numbers count from 1, and an h marks a measure that is not shown. Staff 1 of a source
    // file gives "Viola v12 1|1|1"; an undisplayed measure without events gives "h0".
    std::vector<std::string> staves;
    const CSystemManager* pManager = part.GetSystemManager();
    for (int s = 0; s < pManager->GetStaffCount(); ++s) {
        const CStaff* pStaff = pManager->GetStaff(s);
        std::string text = pStaff->GetName().GetString();
        text += " v";
        for (int v = 0; v < 4; ++v) {
            if (pStaff->UsesVoice(v))
                text += std::to_string(v + 1);
        }
        for (int k = 0; k < pStaff->GetMeasureCount(); ++k) {
            const CMeasure* pMeasure = pStaff->GetMeasure(k);
            const auto& chunks = pMeasure->GetChunks();
            text += k == 0 ? " " : "|";
            if (!pMeasure->IsShown())
                text += "h";
            text += std::to_string(std::count_if(chunks.begin(), chunks.end(), [](const auto& pChunk) {
                return IsA<CVerticalEventChunk>(pChunk.get());
            }));
        }
        staves.push_back(text);
    }
    return staves;
}

class ScrStrucModelTest : public testing::Test {
protected:
    ScrStrucModelTest()
    {
        // Documents left open by an earlier test would get into the table as well, so they are
        // closed first. The opening order sets the row order the tests rely on: First becomes
        // document 0 and Second document 1.
        apptest::MainWindow();
        apptest::CloseAllDocuments();
        m_pFirst = Open("First.zuz", ScrStrucSourceFile({"Violin", "Viola", "Cello"}, 1));
        m_pSecond = Open("Second.zuz", ScrStrucSourceFile({"Violin", "Viola", "Cello"}, 2));
    }
    // Runs before the members are destroyed, so the documents close while the temporary folder
    // still exists.
    ~ScrStrucModelTest() override { apptest::CloseAllDocuments(); }

    // Goes through a real file because the application opens documents by path. A failure is
    // recorded without ending the test, and a document that did not open comes back as null.
    CTonvia4Doc* Open(const char* pszName, const QByteArray& bytes)
    {
        const QString strPath = m_folder.filePath(pszName);
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        auto* pDocument =
            dynamic_cast<CTonvia4Doc*>(apptest::PreparedApp().OpenDocumentFile(strPath.toUtf8().constData()));
        EXPECT_NE(pDocument, nullptr);
        QCoreApplication::processEvents();
        return pDocument;
    }

    // Builds the new documents from the committed table, sorted as the
    // editor commits it; answers them in the order they were made.
    std::vector<CTonvia4Doc*> ApplyTable(CScrStrucTable& committed, const CScrStrucSourceMap& map)
    {
        // Sorting changes the caller's own table, so row indexes taken before this call may no
        // longer hold.
        committed.SortAll();
        CMyList<CScrStrucDoc> list;
        EXPECT_EQ(map.ToDocumentList(committed, list), 1);
        // The build step hands no documents back here, so the new ones are found by comparing the
        // open documents before and after.
        const std::vector<CDocument*> before = CScrStrucSourceMap::OpenScoreDocuments();
        {
            // The structure is the current one for as long as it lives. The callback below takes
            // no arguments and relies on that; the inner scope ends the structure so that the
            // check after the block can see it gone.
            CScoreStructure4 structure;
            EXPECT_EQ(CScoreStructure4::GetCurrent(), &structure);
            ApplyScoreStructure(structure, list, [] { apptest::PreparedApp().NewDocumentFromStructure(); });
        }
        EXPECT_EQ(CScoreStructure4::GetCurrent(), nullptr);
        QCoreApplication::processEvents();
        std::vector<CTonvia4Doc*> made;
        for (CDocument* pDocument : CScrStrucSourceMap::OpenScoreDocuments()) {
            if (std::find(before.begin(), before.end(), pDocument) == before.end())
                made.push_back(dynamic_cast<CTonvia4Doc*>(pDocument));
        }
        return made;
    }

    QTemporaryDir m_folder;
    CTonvia4Doc* m_pFirst = nullptr;
    CTonvia4Doc* m_pSecond = nullptr;
};

TEST_F(ScrStrucModelTest, TheInitialTableListsDocumentsScorePartsStavesAndUsedVoices)
{
    CScrStrucTable committed;
    const CScrStrucSourceMap map(committed);
    ASSERT_EQ(committed.GetRowCount(0), 2);
    EXPECT_EQ(committed.columns[0].rows[1].names.front(), m_pSecond->GetTitle());
    ASSERT_EQ(committed.GetRowCount(1), 2);
    EXPECT_EQ(committed.columns[1].rows[1].names.front(), "Strings");
    EXPECT_EQ(committed.columns[1].rows[1].parent, 1);
    // Two documents of three staves give 6 parts. Their staves use 1 + 2 + 1 voices, which makes 8
    // voice rows for both.
    ASSERT_EQ(committed.GetRowCount(2), 6);
    ASSERT_EQ(committed.GetRowCount(3), 8);
    const CScrStrucRow& voice2 = committed.columns[3].rows[2];
    EXPECT_EQ(voice2.parent, 1);
    EXPECT_EQ(voice2.textColour, 0x0000CCu);
    EXPECT_EQ(voice2.slot, 2);
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < committed.GetRowCount(c); ++i) {
            const CScrStrucRow& row = committed.columns[c].rows[i];
            // In a fresh table a row's id equals its index and its one source is itself. The other
            // tests use this when they write ids as plain numbers.
            EXPECT_EQ(row.id, i);
            EXPECT_EQ(row.sources, std::vector<short>{row.id});
            EXPECT_EQ(map.IndexOfId(c, i), i);
        }
    }
    EXPECT_EQ(map.IndexOfId(2, 6), -1);
    EXPECT_EQ(map.GetInitialTable().columns[3].nextId, 8);
}

TEST_F(ScrStrucModelTest, AnUnchangedStructureRebuildsEachDocumentAndLeavesTheSourcesAsTheyWere)
{
    apptest::ScriptedMessageBoxes boxes;
    const QByteArray firstBefore = ScrStrucScoreBytes(*m_pFirst->GetScore());
    const QByteArray secondBefore = ScrStrucScoreBytes(*m_pSecond->GetScore());
    CScrStrucTable committed;
    const CScrStrucSourceMap map(committed);
    const std::vector<CTonvia4Doc*> made = ApplyTable(committed, map);
    ASSERT_EQ(made.size(), 2u);
    const CTonvia4Doc* sources[] = {m_pFirst, m_pSecond};
    for (size_t d = 0; d < 2; ++d) {
        SCOPED_TRACE(d);
        ASSERT_NE(made[d]->GetScore(), nullptr);
        ASSERT_EQ(made[d]->GetScore()->GetPartCount(), 1);
        const CPart& built = *made[d]->GetScore()->GetPart(0);
        const CPart& source = *sources[d]->GetScore()->GetPart(0);
        EXPECT_EQ(built.GetName(), "Strings");
        EXPECT_EQ(built.GetSystemManager()->GetSystemCount(), source.GetSystemManager()->GetSystemCount());
        EXPECT_EQ(ScrStrucStaffSummary(built), ScrStrucStaffSummary(source));
    }
    // The literal strings guard against both summaries being wrong in the same way, and show that
    // the second source's two events a bar came through.
    EXPECT_EQ(ScrStrucStaffSummary(*made[1]->GetScore()->GetPart(0)),
              (std::vector<std::string>{"Violin v1 2|2|2", "Viola v12 1|1|1", "Cello v1 1|1|1"}));
    EXPECT_EQ(ScrStrucScoreBytes(*m_pFirst->GetScore()), firstBefore);
    EXPECT_EQ(ScrStrucScoreBytes(*m_pSecond->GetScore()), secondBefore);
    EXPECT_FALSE(m_pFirst->IsBusy());
    EXPECT_FALSE(m_pSecond->IsBusy());
    EXPECT_EQ(apptest::PreparedApp().GetFlags() & APP_FLAG_SCORE_STRUCTURE, 0u);
    EXPECT_TRUE(boxes.Texts().empty());
}

// Joins the second score part into the first as the editor's Join does.
void JoinScrStrucScoreParts(CScrStrucTable& table)
{
    const int nLines = 2;
    // Counted before the loop because MergeInto can append rows, and a new row must not be visited
    // as a source.
    const int nParts = table.GetRowCount(2);
    for (int i = 0; i < nParts; ++i) {
        if (table.columns[2].rows[i].parent != 1)
            continue;
        // The row merged from stays in the table until RemoveSubtree below. Here rows 3, 4 and 5
        // find their namesakes in rows 0, 1 and 2.
        const int k = table.MergeInto({2, i}, table.columns[2].rows[i].slot, {1, 0}, nLines,
                                      CScrStrucTable::mergeByName);
        if (k >= 0)
            table.columns[2].rows[k].parent = 0;
    }
    CScrStrucRow& target = table.columns[1].rows[0];
    // Sources and names grow together, one entry of each per line. The name must be read before
    // RemoveSubtree drops the row that holds it.
    target.sources.push_back(1);
    target.names.push_back(table.columns[1].rows[1].names.front());
    table.RemoveSubtree({1, 1});
    table.PadChildren({1, 0}, nLines);
    // The second document has lost its only score part, so it is dropped here and a single
    // document gets built.
    table.PruneDocuments();
}

TEST_F(ScrStrucModelTest, JoinedScorePartsGiveOnePartThroughTheSystemsOfBoth)
{
    CScrStrucTable committed;
    const CScrStrucSourceMap map(committed);
    JoinScrStrucScoreParts(committed);
    ASSERT_EQ(committed.Validate(), CScrStrucTable::validOk);
    const std::vector<CTonvia4Doc*> made = ApplyTable(committed, map);
    ASSERT_EQ(made.size(), 1u);
    const CScore& score = *made[0]->GetScore();
    ASSERT_EQ(score.GetPartCount(), 1);
    EXPECT_EQ(score.GetPart(0)->GetName(), "Strings / Strings");
    // Three systems from each source follow one another, so the violin has three bars of one event
    // and then three of two.
    EXPECT_EQ(score.GetPart(0)->GetSystemManager()->GetSystemCount(), 6);
    EXPECT_EQ(ScrStrucStaffSummary(*score.GetPart(0)),
              (std::vector<std::string>{"Violin v1 1|1|1|2|2|2", "Viola v12 1|1|1|1|1|1", "Cello v1 1|1|1|1|1|1"}));
}

TEST_F(ScrStrucModelTest, ADashFirstSegmentGivesAnUndisplayedFirstSystem)
{
    CScrStrucTable committed;
    const CScrStrucSourceMap map(committed);
    committed.RemoveSubtree({0, 1});
    // The violin of the first document behind a line without source, and
    // the viola without its second voice.
    CScrStrucRow& violin = committed.columns[2].rows[0];
    violin.sources.insert(violin.sources.begin(), -1);
    violin.names.insert(violin.names.begin(), CString("---"));
    committed.RemoveSubtree({3, 2});
    const std::vector<CTonvia4Doc*> made = ApplyTable(committed, map);
    ASSERT_EQ(made.size(), 1u);
    const CPart& part = *made[0]->GetScore()->GetPart(0);
    // The line without source takes one system and the violin's own line three, which makes 4.
    // Viola and cello have a single line of three systems, so an undisplayed measure fills their
    // fourth.
    EXPECT_EQ(part.GetSystemManager()->GetSystemCount(), 4);
    EXPECT_EQ(ScrStrucStaffSummary(part),
              (std::vector<std::string>{"Violin v1 h0|1|1|1", "Viola v1 1|1|1|h0", "Cello v1 1|1|1|h0"}));
}

TEST_F(ScrStrucModelTest, AHandMadeDocumentRowGivesOneEmptyStaff)
{
    CScrStrucTable committed;
    const CScrStrucSourceMap map(committed);
    // The higher index goes first, because removing row 0 would move row 1 up.
    committed.RemoveSubtree({0, 1});
    committed.RemoveSubtree({0, 0});
    const int nDoc = committed.InsertRow(0, 0);
    const int nScorePart = committed.InsertRow(1, 0);
    // Parents are named by id, not by index. Ids are not reused, so the new row at index 0 does
    // not have id 0.
    committed.columns[1].rows[nScorePart].parent = committed.columns[0].rows[nDoc].id;
    const int nPart = committed.InsertRow(2, 0);
    committed.columns[2].rows[nPart].parent = committed.columns[1].rows[nScorePart].id;
    // No voice row was added: a part without voices is still valid.
    ASSERT_EQ(committed.Validate(), CScrStrucTable::validOk);
    const std::vector<CTonvia4Doc*> made = ApplyTable(committed, map);
    ASSERT_EQ(made.size(), 1u);
    const CScore& score = *made[0]->GetScore();
    ASSERT_EQ(score.GetPartCount(), 1);
    const CSystemManager& manager = *score.GetPart(0)->GetSystemManager();
    EXPECT_EQ(manager.GetStaffCount(), 1);
    EXPECT_GE(manager.GetSystemCount(), 1);
    EXPECT_FALSE(manager.GetStaff(0)->UsesVoice(0));
}

TEST_F(ScrStrucModelTest, OnlyTheFirstLineOfAVoiceDecidesWhatIsCopied)
{
    CScrStrucTable committed;
    const CScrStrucSourceMap map(committed);
    committed.RemoveSubtree({0, 1});
    // The viola keeps only its second voice, and that voice names the
    // first voice of the second document's viola behind it.
    committed.RemoveSubtree({3, 1});
    // Removing row 1 moved the viola's second voice up to this index; its id is still 2.
    CScrStrucRow& voice = committed.columns[3].rows[1];
    voice.sources.push_back(5);
    voice.names.emplace_back("other");
    CMyList<CScrStrucDoc> list;
    committed.SortAll();
    map.ToDocumentList(committed, list);
    // Steps past the violin to the viola and returns a reference into the local list, so the list
    // must stay unchanged while it is used.
    const CScrStrucPart& viola = [&]() -> const CScrStrucPart& {
        const CMyList<CScrStrucPart>& parts = list.GetHead().scoreParts.GetHead().parts;
        POSITION pos = parts.GetHeadPosition();
        parts.GetNext(pos);
        return parts.GetAt(pos);
    }();
    ASSERT_EQ(viola.voices.GetCount(), 1);
    const CScrStrucVoice& record = viola.voices.GetHead();
    // Voices count from 0 here, so 1 is the second voice. The added line would have given voice 0
    // of the second document instead.
    EXPECT_EQ(record.sourceVoice, 1);
    EXPECT_EQ(record.sourceStaff, 1);
    EXPECT_EQ(record.sourcePart, 0);
    EXPECT_EQ(record.sourceDocument, m_pFirst);
    EXPECT_EQ(viola.sourceStaves, std::vector<int>{1});
    EXPECT_EQ(viola.GetSourceScore(), m_pFirst->GetScore());
}

TEST_F(ScrStrucModelTest, ANewWithTheStructureBitLeavesItClearWhateverTheResult)
{
    CTonvia4App& app = apptest::PreparedApp();
    apptest::ScriptedMessageBoxes boxes;
    const std::vector<CDocument*> before = CScrStrucSourceMap::OpenScoreDocuments();
    // No structure: the new document fails without a message.
    app.NewDocumentFromStructure();
    EXPECT_EQ(app.GetFlags() & APP_FLAG_SCORE_STRUCTURE, 0u);
    EXPECT_EQ(CScrStrucSourceMap::OpenScoreDocuments(), before);
    EXPECT_TRUE(boxes.Texts().empty());
    // A missing structure and a missing document each make the build report failure.
    EXPECT_FALSE(BuildDocumentFromStructure(nullptr, m_pFirst));
    CScoreStructure4 structure;
    EXPECT_FALSE(BuildDocumentFromStructure(&structure, nullptr));
}

} // namespace
} // namespace tv
