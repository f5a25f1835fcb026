// A document that loads without a message saves into a file that loads
// again, to the same model.

#include "IO/ZuzDamage.h"
#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzTestBytes.h"
#include "IO/ZuzWriter.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "GridTestSupport.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::BuildGrid;
using scoretest::FirstBarDocument;
using SaveReload = scoretest::LoadTest;

// Reads a whole document as opening a file does, without the progress
// dialog; FALSE with the reason for a file the load refuses.
BOOL LoadDocument(const ZuzBytes& bytes, FirstBarDocument& document, CScore& score, std::string& strWhy)
{
    CZuzReader reader = ReaderOver(bytes);
    reader.SetPosition(0);
    if (!reader.ReadHeader() || (reader.GetMagic() != ZUZ_MAGIC && reader.GetMagic() != ZUZ_MAGIC_EMNF)
        || reader.GetVersion() > ZUZ_CURRENT_VERSION || reader.GetVersion() < 512) {
        strWhy = "header";
        return FALSE;
    }
    score.SetDocument(&document);
    if (score.ReadZuz(nullptr, reader))
        return TRUE;
    strWhy = reader.GetFailure().Describe();
    return FALSE;
}

ZuzBytes Saved(const CScore& score)
{
    CZuzWriter writer("");
    EXPECT_TRUE(score.Write(writer, FALSE));
    return Written(writer);
}

// Saves the loaded score, loads the save and saves that again twice. The
// first save takes the ids of the damaged file, later ones the ids of a
// save, so the last two must be byte for byte the same, and the first as
// long.
void ExpectSaveReloads(const CScore& loaded)
{
    const ZuzBytes first = Saved(loaded);
    FirstBarDocument secondDocument(1);
    CScore second;
    std::string strWhy;
    ASSERT_TRUE(LoadDocument(first, secondDocument, second, strWhy)) << strWhy;
    const ZuzBytes again = Saved(second);
    FirstBarDocument thirdDocument(1);
    CScore third;
    ASSERT_TRUE(LoadDocument(again, thirdDocument, third, strWhy)) << strWhy;
    EXPECT_EQ(Saved(third), again);
    EXPECT_EQ(again.size(), first.size());
}

// A staff whose damaged list names the first system's measure in a slot no
// system has, and nothing in its own: the staff holds one measure per
// system, each once.
TEST_F(SaveReload, AStaffListNamingAMeasureTwiceLoadsAsTheSystemsHoldIt)
{
    FirstBarDocument document(1);
    CScore score;
    score.SetDocument(&document);
    auto pPart = std::make_unique<CPart>(0);
    pPart->InitEmpty(&score, &score.GetObjectIdCounter());
    BuildGrid(*pPart->GetSystemManager(), 1, 2);
    score.AddPart(std::move(pPart));
    CSystemManager& manager = *score.GetPart(0)->GetSystemManager();
    CStaff& staff = *manager.GetStaff(0);
    CMeasure* pFirst = manager.GetSystem(0)->GetMeasure(0);
    staff.SetMeasureAt(0, nullptr);
    staff.SetMeasureAt(2, pFirst);

    FirstBarDocument readDocument(1);
    CScore read;
    std::string strWhy;
    ASSERT_TRUE(LoadDocument(Saved(score), readDocument, read, strWhy)) << strWhy;
    const CSystemManager& readManager = *read.GetPart(0)->GetSystemManager();
    const CStaff& readStaff = *readManager.GetStaff(0);
    ASSERT_EQ(readStaff.GetMeasureCount(), 2);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(readStaff.GetMeasure(k), readManager.GetSystem(k)->GetMeasure(0)) << k;
    ExpectSaveReloads(read);
}

// Damaged variants of the fixtures from a fixed seed, for a bounded time:
// every one that loads without a message saves into a file that reloads.
TEST_F(SaveReload, EveryCleanLoadOfADamagedFixtureSavesIntoAFileThatReloads)
{
    std::vector<ZuzBytes> fixtures;
    const QDir dir(QStringLiteral(TV_TEST_DATA "/zuz"));
    for (const QString& strName : dir.entryList({"*.zuz"}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(strName));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        fixtures.emplace_back(data.begin(), data.end());
    }
    ASSERT_FALSE(fixtures.empty());
    std::mt19937 random(20261214);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int nClean = 0;
    for (int n = 0; n < 400000 && std::chrono::steady_clock::now() < end; ++n) {
        ZuzBytes bytes = fixtures[std::uniform_int_distribution<size_t>(0, fixtures.size() - 1)(random)];
        DamageZuzBytes(bytes, random);
        FirstBarDocument document(1);
        CScore score;
        std::string strWhy;
        if (!LoadDocument(bytes, document, score, strWhy))
            continue;
        ++nClean;
        SCOPED_TRACE("variant " + std::to_string(n));
        ExpectSaveReloads(score);
        if (HasFailure())
            break;
    }
    EXPECT_GT(nClean, 0);
}

} // namespace
} // namespace tv
