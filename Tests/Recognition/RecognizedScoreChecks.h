#pragma once
// Checks of a recognised score: its object ids (every score object's and
// every measure's, since the score's object list leaves the measures out)
// and what a save and a load give back.

#include "IO/ZuzReader.h"
#include "IO/ZuzTestBytes.h"
#include "IO/ZuzWriter.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <gtest/gtest.h>

#include <set>

namespace tv::test {

// Every id of the score's parts, staves, systems, barlines and measures,
// with how often it occurs.
inline std::multiset<int> CollectScoreIds(CScore& score)
{
    CScoreObjectList objects;
    score.CollectInto(objects);
    std::multiset<int> ids;
    for (const CScoreObject* pObject : objects)
        ids.insert(pObject->GetObjectId());
    for (int p = 0; p < score.GetPartCount(); ++p) {
        const CSystemManager& systems = *score.GetPart(p)->GetSystemManager();
        for (int k = 0; k < systems.GetSystemCount(); ++k) {
            for (int s = 0; s < systems.GetSystem(k)->GetMeasureCount(); ++s)
                ids.insert(systems.GetSystem(k)->GetMeasure(s)->GetObjectId());
        }
    }
    return ids;
}

inline void ExpectUniqueIds(const std::multiset<int>& ids)
{
    for (int nId : ids)
        EXPECT_EQ(ids.count(nId), 1u) << nId;
}

// The score written as ZUZ and read into the loaded score, whose document
// the caller has set.
inline ::testing::AssertionResult ReloadAsZuz(CScore& score, CScore& loaded)
{
    CZuzWriter writer("");
    if (!score.Write(writer, FALSE))
        return ::testing::AssertionFailure() << "the score is not written";
    const ZuzBytes bytes = Written(writer);
    CZuzReader reader = ReaderOver(bytes);
    reader.SetPosition(0);
    if (!reader.ReadHeader())
        return ::testing::AssertionFailure() << "the header does not read";
    if (!loaded.ReadZuz(nullptr, reader))
        return ::testing::AssertionFailure() << reader.GetFailure().Describe();
    return ::testing::AssertionSuccess();
}

} // namespace tv::test
