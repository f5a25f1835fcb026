#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzTestBytes.h"
#include "IO/ZuzWriter.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Settings/PropertiesOwner.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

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

    CObjectIdCounter m_counter{100};

private:
    IPropertiesOwner m_properties;
};

class ScoreLoad : public scoretest::LoadTest {
protected:
    // Header, then a score record listing the part ids, then the records.
    ZuzBytes Document(DWORD dwMagic, int nVersion, const std::vector<int>& partIds, const ZuzBytes& records)
    {
        CZuzWriter bodyWriter("");
        CLoadTestDocument document;
        CScore body;
        body.SetDocument(&document);
        EXPECT_TRUE(body.WriteBody(bodyWriter));
        ZuzBytes scoreBody = Word(static_cast<int>(partIds.size()));
        for (const int nId : partIds)
            scoreBody = Concat({scoreBody, Int32(nId)});
        scoreBody = Concat({scoreBody, Written(bodyWriter)});
        return Concat({Int32(static_cast<int>(dwMagic)), Word(nVersion), Record(MakeTag("scor"), 0, scoreBody), records});
    }

    BOOL Load(const ZuzBytes& bytes, CScore& score)
    {
        CZuzReader reader = ReaderOver(bytes);
        return score.LoadZuz(&m_document, reader);
    }

    CLoadTestDocument m_document;
};

ZuzBytes PartRecord(int nId)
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
    const Case cases[] = {
        {"current", ZUZ_MAGIC, 586, TRUE, nullptr},
        {"old magic", ZUZ_MAGIC_EMNF, 586, TRUE, nullptr},
        {"foreign file", static_cast<DWORD>(MakeTag("RIFF")), 586, FALSE, nullptr},
        {"too new", ZUZ_MAGIC, 587, FALSE, "Incorrect file version"},
        {"legacy layout", ZUZ_MAGIC, 511, FALSE, "Incorrect file version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        CScore score;
        EXPECT_EQ(Load(Document(c.dwMagic, c.nVersion, {7}, PartRecord(7)), score), c.bLoaded);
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
    ASSERT_TRUE(Load(Document(ZUZ_MAGIC, 586, {9, 4}, Concat({PartRecord(4), PartRecord(9)})), score));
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
    ZuzBytes cutShort = PartRecord(7);
    cutShort.pop_back();
    const Case cases[] = {
        {"record of length 0", {7}, Concat({PartRecord(7), RecordFrame(MakeTag("meas"), 0, 3)})},
        {"listed part missing", {7, 8}, PartRecord(7)},
        {"part not listed", {7}, Concat({PartRecord(7), PartRecord(8)})},
        {"part listed twice", {7, 7}, PartRecord(7)},
        {"two parts with one id", {7}, Concat({PartRecord(7), PartRecord(7)})},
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

} // namespace
} // namespace tv
