/*
 * Compares the hash map with std::map, which serves as the reference for every answer. The same
 * operations go to both, and a shared check then compares size, lookups, absent keys and
 * iteration. A second test covers pointer keys, initial entries and an empty map.
 */
#include "Score/FlatHashMap.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

namespace tv {
namespace {

// Keys that crowd a small table: runs, strides of powers of two, the ends
// of the range and their neighbours.
std::vector<int> FlatHashMapCrowdingKeys()
{
    std::vector<int> keys = {0, -1, 1, INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1};
    for (int i = 0; i < 3000; ++i)
        keys.push_back(100 + i);
    for (int nShift = 4; nShift < 31; ++nShift) {
        for (int k = 1; k < 40; ++k)
            keys.push_back(static_cast<int>((static_cast<unsigned>(k) << nShift) & INT_MAX));
    }
    return keys;
}

TEST(FlatHashMap, AnswersAsAnOrderedMapThroughGrowthAndChanges)
{
    CFlatHashMap<int, int> map;
    std::map<int, int> expected;
    int nValue = 0;
    for (int nKey : FlatHashMapCrowdingKeys()) {
        ++nValue;
        // Both calls report whether the key was new. For a repeated key both keep the first value.
        EXPECT_EQ(map.Add(nKey, nValue), expected.emplace(nKey, nValue).second) << "key " << nKey;
    }
    // Add leaves a held key's value as it was; Set replaces it, or adds
    // the key.
    EXPECT_FALSE(map.Add(INT_MIN, -1));
    EXPECT_EQ(map.Get(INT_MIN), expected[INT_MIN]);
    // The first three keys are already held and get new values, while 7 and -5 are added.
    for (int nKey : {0, INT_MIN, 2048, 7, -5}) {
        map.Set(nKey, nKey / 2 - 3);
        expected[nKey] = nKey / 2 - 3;
    }
    const auto check = [&](const char* pszStep) {
        SCOPED_TRACE(pszStep);
        ASSERT_EQ(map.size(), expected.size());
        for (const auto& [nKey, nExpected] : expected) {
            const int* pValue = map.Find(nKey);
            ASSERT_NE(pValue, nullptr) << "key " << nKey;
            EXPECT_EQ(*pValue, nExpected) << "key " << nKey;
        }
        for (int nAbsent : {-2, 99, 3100, INT_MIN + 2, 1 << 30 | 1}) {
            if (expected.count(nAbsent) == 0) {
                EXPECT_FALSE(map.Contains(nAbsent)) << "key " << nAbsent;
                EXPECT_EQ(map.Get(nAbsent, 77), 77);
            }
        }
        // An unknown key makes at() throw, and the count catches entries that were skipped or
        // visited twice.
        size_t nVisited = 0;
        map.ForEach([&](int nKey, int nMapped) {
            ++nVisited;
            EXPECT_EQ(expected.at(nKey), nMapped);
        });
        EXPECT_EQ(nVisited, expected.size());
    };
    check("after the adds");

    // Every third value changes in place.
    map.ForEach([](int, int& nMapped) {
        if (nMapped % 3 == 0)
            nMapped = -nMapped;
    });
    for (auto& [nKey, nMapped] : expected) {
        if (nMapped % 3 == 0)
            nMapped = -nMapped;
    }
    check("after the change");
}

TEST(FlatHashMap, PointerKeysAndTheInitialEntries)
{
    std::vector<long long> objects(5000);
    CFlatHashMap<const long long*, bool> reached;
    for (size_t i = 0; i < objects.size(); i += 2)
        EXPECT_TRUE(reached.Add(&objects[i], true));
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(reached.Contains(&objects[i]), i % 2 == 0) << "object " << i;
    EXPECT_FALSE(reached.Contains(nullptr));

    // Key 1 appears twice: the later entry wins and the size stays 2, so initial entries behave
    // like Set, not Add.
    const CFlatHashMap<int, const char*> named{{1, "one"}, {2, "two"}, {1, "uno"}};
    EXPECT_EQ(named.size(), 2u);
    EXPECT_STREQ(named.Get(1), "uno");
    // Without a fallback argument, Get answers a missing key with a null pointer here.
    EXPECT_EQ(named.Get(3), nullptr);
    const CFlatHashMap<int, int> none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.Find(0), nullptr);
}

} // namespace
} // namespace tv
