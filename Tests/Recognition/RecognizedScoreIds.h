#pragma once
// The object ids of a recognised score: every score object's and every
// measure's, since the score's object list leaves the measures out.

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

} // namespace tv::test
