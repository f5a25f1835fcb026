// The clef, key signature and time signature records of the fixture files,
// written by an independent encoder in every format version.

#include "IO/ZuzReader.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LoadedObjects.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/ZuzObjectReader.h"
#include "../TestData.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace tv {
namespace {

QString SignFixturePath(const QString& strName)
{
    return TestDataPath("zuz/" + strName);
}

// Gives an empty object when the file cannot be opened or does not hold a JSON object. The test
// asserts that the result is not empty, so a missing fixture fails there instead of leaving the
// loops below with nothing to compare.
QJsonObject LoadSignExpectation(const QString& strName)
{
    QFile file(SignFixturePath(strName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Each version pairs a .zuz file with a .json file of the same base name. Records are matched by
// file id, not by their order in the file.
TEST(SignRecordFixture, ClefsKeysAndMetersOfEveryVersionRead)
{
    for (const int nVersion : {520, 528, 575, 579, 585, 586}) {
        SCOPED_TRACE(nVersion);
        const QString strBase = QString("score_v%1").arg(nVersion);
        const QJsonObject expected = LoadSignExpectation(strBase + ".json");
        ASSERT_FALSE(expected.isEmpty());
        CZuzReader reader(CString(SignFixturePath(strBase + ".zuz")), nullptr);
        ASSERT_TRUE(reader.LoadFile());
        ASSERT_TRUE(reader.ReadHeader());
        CLoadedObjects objects;
        ASSERT_TRUE(ReadZuzObjects(objects, reader));
        std::map<int, std::unique_ptr<CScoreObject>> byId;
        // The map takes ownership, so the objects live until the end of this version's pass. Were
        // two records to share an id, the later would replace the earlier.
        for (CScoreObject* pObject : objects.GetObjects())
            byId[pObject->GetObjectId()] = objects.Take(pObject);
        // The count comes first because operator[] would insert an empty entry for an unknown id.
        // An unknown id gives null, which the dynamic_cast passes on to the ASSERT_NE behind it,
        // as it does for a record of the wrong type.
        const auto find = [&byId](int nId) { return byId.count(nId) != 0 ? byId[nId].get() : nullptr; };

        int nClefs = 0;
        for (const QJsonValue& part : expected["parts"].toArray()) {
            for (const QJsonValue& system : part["systems"].toArray()) {
                for (const QJsonValue& measure : system["measures"].toArray()) {
                    for (const QJsonValue& chunk : measure["chunks"].toArray()) {
                        if (chunk["kind"].toString() != "clef")
                            continue;
                        ++nClefs;
                        const auto* pClef = dynamic_cast<CClefChunk*>(find(chunk["file_id"].toInt()));
                        ASSERT_NE(pClef, nullptr);
                        EXPECT_EQ(pClef->GetKind(), chunk["clef"].toInt());
                        EXPECT_EQ(pClef->IsHidden(), chunk["hidden"].toInt() != 0);
                        EXPECT_EQ(pClef->GetPosition(), chunk["position"].toInt());
                        // The clef is compared by the id of the measure it waits for, since
                        // nothing here places it in a measure.
                        EXPECT_EQ(pClef->GetPendingMeasureId(), measure["file_id"].toInt());
                        // Before 585 no count follows: nothing of the next record is taken.
                        EXPECT_EQ(static_cast<int>(pClef->GetStringPitches().size()),
                                  chunk["string_pitches"].toArray().size());
                    }
                }
            }
            for (const QJsonValue& key : part["key_signatures"].toArray()) {
                const auto* pKey = dynamic_cast<CKeySignatureChunk*>(find(key["file_id"].toInt()));
                ASSERT_NE(pKey, nullptr);
                EXPECT_EQ(pKey->GetKind(), key["kind"].toInt());
                EXPECT_EQ(pKey->GetCount(), key["count"].toInt());
                EXPECT_EQ(pKey->IsCourtesy(), key["courtesy"].toInt() != 0);
                EXPECT_EQ(pKey->IsHidden(), key["hidden"].toInt() != 0);
            }
            for (const QJsonValue& meter : part["time_signatures"].toArray()) {
                const auto* pMeter = dynamic_cast<CTimeSignatureChunk*>(find(meter["file_id"].toInt()));
                ASSERT_NE(pMeter, nullptr);
                EXPECT_EQ(pMeter->GetNumerator(), meter["numerator"].toInt());
                EXPECT_EQ(pMeter->GetDenominator(), meter["denominator"].toInt());
                EXPECT_EQ(pMeter->IsCourtesy(), meter["courtesy"].toInt() != 0);
                EXPECT_EQ(pMeter->IsHidden(), meter["hidden"].toInt() != 0);
            }
        }
        // A key absent from the JSON turns into an empty array, over which the loops would pass
        // without a check. The separate count catches that for the clefs; it covers no keys or
        // meters.
        EXPECT_EQ(nClefs, expected["record_counts"]["clef"].toInt());
    }
}

} // namespace
} // namespace tv
