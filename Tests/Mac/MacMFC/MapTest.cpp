/*
 * Checks a hash map of pointers and its template counterpart: which bucket a key falls into, in
 * what order iteration meets the associations, and how the node blocks behind them come and go.
 * Entries walks a whole map into a vector, so one comparison covers contents and order together,
 * while CountMapBlocks follows the block chain. The template tests use counted elements, whose
 * static counters are shared between tests and must be set to zero before a test relies on them.
 */
#include "Mac/MacMFC/Map.h"
#include "Mac/MacMFC/MapPtrToPtr.h"

#include "CountedElement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tv {

// Test keys hash by text length, so that tests choose buckets and
// collisions.
template <>
inline UINT HashKey<const test::CCounted&>(const test::CCounted& key)
{
    // Not reduced to the table size here: lengths 1 and 18 share bucket 1 of 17, yet the full
    // values still tell the keys apart.
    return static_cast<UINT>(key.text.size());
}

namespace {

using test::CCounted;

void* MapPtr(uintptr_t n)
{
    return reinterpret_cast<void*>(n);
}

int CountMapBlocks(const CPlex* pBlock)
{
    int nBlocks = 0;
    for (; pBlock != nullptr; pBlock = pBlock->pNext)
        ++nBlocks;
    return nBlocks;
}

std::vector<std::pair<uintptr_t, uintptr_t>> Entries(const CMapPtrToPtr& map)
{
    std::vector<std::pair<uintptr_t, uintptr_t>> entries;
    // GetNextAssoc moves pos on and sets it to null after the last association, so the loop needs
    // no step of its own and an empty map gives an empty vector.
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
        void* pKey;
        void* pValue;
        map.GetNextAssoc(pos, pKey, pValue);
        entries.emplace_back(reinterpret_cast<uintptr_t>(pKey), reinterpret_cast<uintptr_t>(pValue));
    }
    return entries;
}

TEST(MapPtrToPtr, IndexingAddsANullAssociationOnce)
{
    CMapPtrToPtr map;
    void*& rValue = map[MapPtr(0x1234)];
    EXPECT_EQ(rValue, nullptr);
    EXPECT_EQ(map.GetCount(), 1);
    rValue = MapPtr(5);
    // An equal address shows that the second indexing found the first association instead of
    // adding one.
    EXPECT_EQ(&map[MapPtr(0x1234)], &rValue);
    EXPECT_EQ(map.GetCount(), 1);

    void* pFound = nullptr;
    EXPECT_TRUE(map.Lookup(MapPtr(0x1234), pFound));
    EXPECT_EQ(pFound, MapPtr(5));
    // 0x1235 shifted by four gives 0x123, the same as 0x1234, so only the key comparison can tell
    // them apart; the failed lookup must not add anything either.
    EXPECT_FALSE(map.Lookup(MapPtr(0x1235), pFound));
    EXPECT_EQ(map.GetCount(), 1);
}

TEST(MapPtrToPtr, BucketIsTheKeyShiftedByFourModuloTheTableSize)
{
    // Keys 0x10 and 0x120 share bucket 1 of 17 (0x12 = 18); 0x110 (17) is in
    // bucket 0. Iteration runs through the buckets in order, each from its
    // front, where new associations go.
    struct Case {
        UINT nHashSize;
        std::vector<uintptr_t> order;
    };
    // With 4 buckets the hashes 1, 2, 17 and 18 fall into 1, 2, 1 and 2, giving 0x110, 0x10 and
    // then 0x120, 0x20. With a single bucket the order is plainly the reverse of insertion.
    const Case cases[] = {
        {0, {0x110, 0x120, 0x10, 0x20}},
        {17, {0x110, 0x120, 0x10, 0x20}},
        {4, {0x110, 0x10, 0x120, 0x20}},
        {1, {0x120, 0x110, 0x20, 0x10}},
    };
    for (const Case& c : cases) {
        CMapPtrToPtr map;
        // A size of 0 stands for a map left at its default, which must give the same order as an
        // explicit 17.
        if (c.nHashSize != 0)
            map.InitHashTable(c.nHashSize);
        for (uintptr_t key : {0x10, 0x20, 0x110, 0x120})
            map.SetAt(MapPtr(key), MapPtr(key + 1));
        std::vector<std::pair<uintptr_t, uintptr_t>> expected;
        for (uintptr_t key : c.order)
            expected.emplace_back(key, key + 1);
        EXPECT_EQ(Entries(map), expected) << c.nHashSize;
    }
}

TEST(MapPtrToPtr, KeysOfOneHashValueStayApart)
{
    CMapPtrToPtr map;
    for (uintptr_t key = 0x40; key < 0x50; ++key)   // all hash to 4
        map[MapPtr(key)] = MapPtr(key * 2);
    EXPECT_EQ(map.GetCount(), 16);
    for (uintptr_t key = 0x40; key < 0x50; ++key) {
        void* pValue = nullptr;
        EXPECT_TRUE(map.Lookup(MapPtr(key), pValue));
        EXPECT_EQ(pValue, MapPtr(key * 2));
    }
    // 0x47 sits in the middle of a chain of 16, directly behind 0x48, so its removal has to relink
    // neighbours and leave the others reachable.
    EXPECT_TRUE(map.RemoveKey(MapPtr(0x47)));
    EXPECT_FALSE(map.RemoveKey(MapPtr(0x47)));
    void* pValue = nullptr;
    EXPECT_FALSE(map.Lookup(MapPtr(0x47), pValue));
    EXPECT_TRUE(map.Lookup(MapPtr(0x48), pValue));
    EXPECT_EQ(map.GetCount(), 15);
}

TEST(MapPtrToPtr, InitHashTable)
{
    struct Case {
        UINT nHashSize;
        BOOL bAllocNow;
        UINT nExpected;
    };
    // A requested size of 0 selects the default of 17, whether or not the table is allocated at
    // once.
    for (const Case& c : {Case{0, TRUE, 17}, Case{0, FALSE, 17}, Case{137, TRUE, 137}, Case{5, FALSE, 5}}) {
        CMapPtrToPtr map;
        map.InitHashTable(c.nHashSize, c.bAllocNow);
        EXPECT_EQ(map.GetHashTableSize(), c.nExpected) << c.nHashSize;
        EXPECT_EQ(map.GetStartPosition(), nullptr);
        map[MapPtr(c.nExpected << 4)] = MapPtr(1);   // bucket 0 either way
        map[MapPtr(0x10)] = MapPtr(2);
        EXPECT_EQ(Entries(map), (std::vector<std::pair<uintptr_t, uintptr_t>>{{c.nExpected << 4, 1}, {0x10, 2}}));
    }
}

TEST(MapPtrToPtr, AssociationsComeFromBlocksFreedWhenTheMapEmpties)
{
    // Zero and negative block sizes fall back to ten, so the tenth key still fits the first block
    // and the eleventh needs a second.
    for (int nBlockSize : {0, -1, 10}) {
        CMapPtrToPtr map(nBlockSize);
        EXPECT_EQ(map.GetBlockChain(), nullptr);
        for (uintptr_t key = 1; key <= 10; ++key)
            map[MapPtr(key << 4)] = MapPtr(key);
        EXPECT_EQ(CountMapBlocks(map.GetBlockChain()), 1) << nBlockSize;
        map[MapPtr(11 << 4)] = MapPtr(11);
        EXPECT_EQ(CountMapBlocks(map.GetBlockChain()), 2) << nBlockSize;

        for (uintptr_t key = 1; key <= 11; ++key)
            EXPECT_TRUE(map.RemoveKey(MapPtr(key << 4)));
        EXPECT_TRUE(map.IsEmpty());
        EXPECT_EQ(map.GetBlockChain(), nullptr);
        EXPECT_EQ(map.GetStartPosition(), nullptr);
        EXPECT_FALSE(map.RemoveKey(MapPtr(1 << 4)));

        map[MapPtr(0x30)] = MapPtr(3);
        EXPECT_EQ(CountMapBlocks(map.GetBlockChain()), 1);
        EXPECT_EQ(Entries(map), (std::vector<std::pair<uintptr_t, uintptr_t>>{{0x30, 3}}));
        map.RemoveAll();
        EXPECT_EQ(map.GetCount(), 0);
        EXPECT_EQ(map.GetBlockChain(), nullptr);
        EXPECT_EQ(map.GetHashTableSize(), 17u);
    }
}

TEST(MapPtrToPtr, RuntimeClassHasNoCreationFunction)
{
    const CRuntimeClass* pClass = RUNTIME_CLASS(CMapPtrToPtr);
    EXPECT_STREQ(pClass->m_lpszClassName, "CMapPtrToPtr");
    EXPECT_EQ(pClass->m_wSchema, 0xFFFFu);
    EXPECT_EQ(pClass->m_pBaseClass, RUNTIME_CLASS(CObject));
    EXPECT_EQ(pClass->CreateObject(), nullptr);
}

TEST(Map, IntKeysHashLikePointers)
{
    CMap<int, int, int, int> map;
    for (int key : {0x10, 0x20, 0x110, 0x120, -1})
        map[key] = key + 1;
    // -1 hashes to 0x0FFFFFFF, bucket 0x0FFFFFFF % 17 = 15.
    std::vector<int> keys;
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
        int key, value;
        map.GetNextAssoc(pos, key, value);
        EXPECT_EQ(value, key + 1);
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<int>{0x110, 0x120, 0x10, 0x20, -1}));
}

TEST(Map, ComparesTheStoredHashBeforeTheKey)
{
    using CTextMap = CMap<CCounted, const CCounted&, int, int>;
    CTextMap map;
    map["eighteen chars...."] = 1;   // hash 18, bucket 1
    int nValue = 0;

    // Hash 18 is stored with the key, and as it differs from 1 the text is not looked at: no
    // comparison.
    CCounted::s_nCompares = 0;
    EXPECT_FALSE(map.Lookup("a", nValue));   // hash 1, bucket 1
    EXPECT_EQ(CCounted::s_nCompares, 0);

    map["b"] = 2;   // hash 1: in front of the first key
    CCounted::s_nCompares = 0;
    // The chain now holds "b" (hash 1) and the long key (hash 18); only the first has the hash of
    // "a", hence one comparison.
    EXPECT_FALSE(map.Lookup("a", nValue));
    EXPECT_EQ(CCounted::s_nCompares, 1);

    CCounted::s_nCompares = 0;
    // Here "b" is passed over by its hash, and the one comparison is the match.
    EXPECT_TRUE(map.Lookup("eighteen chars....", nValue));
    EXPECT_EQ(nValue, 1);
    EXPECT_EQ(CCounted::s_nCompares, 1);
}

TEST(Map, ConstructsAndDestroysKeysAndValues)
{
    CCounted::s_nLive = 0;
    {
        CMap<CCounted, const CCounted&, CCounted, const CCounted&> map;
        map.SetAt("one", "first value");
        map.SetAt("three", "third value");
        map.SetAt("seventeen chars..", "second value");
        // Three associations hold a key and a value each; the temporaries made from the literals
        // are gone by the end of their statements.
        EXPECT_EQ(CCounted::s_nLive, 6);
        map.SetAt("one", "replaced");
        EXPECT_EQ(CCounted::s_nLive, 6);

        CCounted value;
        EXPECT_TRUE(map.Lookup("one", value));
        EXPECT_EQ(value.text, "replaced");
        EXPECT_EQ(map[CCounted("three")].text, "third value");

        EXPECT_TRUE(map.RemoveKey("three"));
        EXPECT_EQ(CCounted::s_nLive, 5);   // two associations and the local value

        std::vector<std::string> keys;
        for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
            CCounted key;
            map.GetNextAssoc(pos, key, value);
            keys.push_back(key.text);
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"seventeen chars..", "one"}));   // buckets 0 and 3
    }
    EXPECT_EQ(CCounted::s_nLive, 0);

    {
        // The keys are plain ints, so the counter sees the values alone.
        CMap<int, int, CCounted, const CCounted&> map;
        map[1] = "a";
        map[2] = "b";
        map.RemoveAll();
        EXPECT_EQ(CCounted::s_nLive, 0);
        map[3] = "c";
        EXPECT_EQ(CCounted::s_nLive, 1);
    }
    EXPECT_EQ(CCounted::s_nLive, 0);
}

} // namespace
} // namespace tv
