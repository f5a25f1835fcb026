/*
 * Tests the linked list template CList and the pointer lists CPtrList and CObList, on their own
 * and under CTypedPtrList. Nodes come from a chain of CPlex blocks, and the tests watch that chain
 * as closely as the elements: when a block is added, when a freed node is used again and when the
 * whole chain is released. Forward and Backward copy a list into a vector along each direction, so
 * that a broken link in either one shows up as a difference. A POSITION names a node and stays
 * comparable while that node is in use.
 */
#include "Mac/MacMFC/List.h"
#include "Mac/MacMFC/ObList.h"
#include "Mac/MacMFC/PtrList.h"

#include "CountedElement.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using test::CCounted;

// Follows pNext to the end of the chain; a null chain, as an empty list has, counts as 0.
int CountBlocks(const CPlex* pBlock)
{
    int nBlocks = 0;
    for (; pBlock != nullptr; pBlock = pBlock->pNext)
        ++nBlocks;
    return nBlocks;
}

// GetHead appears only inside decltype, where it is not evaluated, so an empty list is fine here
// and gives an empty vector. GetNext returns the element at pos and moves pos on, to null after
// the tail.
template <class TList>
auto Forward(const TList& list)
{
    std::vector<std::remove_cvref_t<decltype(list.GetHead())>> values;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        values.push_back(list.GetNext(pos));
    return values;
}

// Walks by the links to the previous nodes, which Forward does not touch. A removal that repairs
// just one direction therefore passes one helper and fails the other.
template <class TList>
auto Backward(const TList& list)
{
    std::vector<std::remove_cvref_t<decltype(list.GetTail())>> values;
    for (POSITION pos = list.GetTailPosition(); pos != nullptr;)
        values.push_back(list.GetPrev(pos));
    return values;
}

void Fill(CList<int>& list, std::initializer_list<int> values)
{
    for (int v : values)
        list.AddTail(v);
}

TEST(List, AddTailLinksNodesInOrderFromPooledBlocks)
{
    // Blocks of four nodes, so the fifth element below needs a second block.
    CList<int> list(4);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    // Building the list allocates nothing; the first block comes with the first element.
    EXPECT_EQ(list.GetBlockChain(), nullptr);

    std::vector<POSITION> positions;
    for (int i = 1; i <= 5; ++i)
        positions.push_back(list.AddTail(i * 10));
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.GetHead(), 10);
    EXPECT_EQ(list.GetTail(), 50);
    EXPECT_EQ(list.GetHeadPosition(), positions.front());
    EXPECT_EQ(list.GetTailPosition(), positions.back());
    EXPECT_EQ(list.GetAt(positions[2]), 30);
    EXPECT_EQ(Forward(list), (std::vector<int>{10, 20, 30, 40, 50}));
    EXPECT_EQ(Backward(list), (std::vector<int>{50, 40, 30, 20, 10}));

    // Four nodes per block, handed out from each block's first node on.
    EXPECT_EQ(CountBlocks(list.GetBlockChain()), 2);
    // A new block is put at the front of the chain, so after two allocations the older block is
    // the second one.
    const CPlex* pFirstBlock = list.GetBlockChain()->pNext;
    // Compares only the first four positions, because the fifth lies in another block whose
    // address has no fixed relation to these.
    for (size_t i = 1; i < 4; ++i)
        EXPECT_GT(reinterpret_cast<std::byte*>(positions[i]), reinterpret_cast<std::byte*>(positions[i - 1]));
    // The nodes start directly behind the CPlex header of their block.
    EXPECT_EQ(reinterpret_cast<const std::byte*>(positions[0]),
              reinterpret_cast<const std::byte*>(pFirstBlock) + sizeof(CPlex));
}

TEST(List, RemovalKeepsTheLinksConsistent)
{
    struct Case {
        const char* name;
        // The lambdas in the table capture nothing, which is what lets them convert to a plain
        // function pointer.
        void (*remove)(CList<int>&);
        std::vector<int> remaining;
    };
    const Case cases[] = {
        {"RemoveHead", [](CList<int>& l) { EXPECT_EQ(l.RemoveHead(), 1); }, {2, 3}},
        {"RemoveTail", [](CList<int>& l) { EXPECT_EQ(l.RemoveTail(), 3); }, {1, 2}},
        {"RemoveAt head", [](CList<int>& l) { l.RemoveAt(l.Find(1)); }, {2, 3}},
        {"RemoveAt middle", [](CList<int>& l) { l.RemoveAt(l.Find(2)); }, {1, 3}},
        {"RemoveAt tail", [](CList<int>& l) { l.RemoveAt(l.Find(3)); }, {1, 2}},
    };
    for (const Case& c : cases) {
        CList<int> list;
        Fill(list, {1, 2, 3});
        c.remove(list);
        EXPECT_EQ(list.GetCount(), 2) << c.name;
        EXPECT_EQ(Forward(list), c.remaining) << c.name;
        // The expected order backwards is the remaining elements reversed: {1, 3} has to read as
        // {3, 1}.
        EXPECT_EQ(Backward(list), std::vector<int>(c.remaining.rbegin(), c.remaining.rend())) << c.name;
    }
}

TEST(List, AFreedNodeIsTheNextOneUsed)
{
    CList<int> list;
    Fill(list, {1, 2, 3});
    POSITION pos2 = list.Find(2);
    list.RemoveAt(pos2);
    // A freed node is handed out again before a new one. As a result, a POSITION kept after its
    // element was removed can later name a different element: pos2 pointed at 2 and now points at
    // 4.
    EXPECT_EQ(list.AddTail(4), pos2);
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(CountBlocks(list.GetBlockChain()), 1);
}

TEST(List, RemovingTheLastNodeFreesAllBlocks)
{
    struct Case {
        const char* name;
        void (*remove)(CList<int>&);
    };
    const Case cases[] = {
        {"RemoveHead", [](CList<int>& l) { l.RemoveHead(); }},
        {"RemoveTail", [](CList<int>& l) { l.RemoveTail(); }},
        {"RemoveAt", [](CList<int>& l) { l.RemoveAt(l.GetHeadPosition()); }},
    };
    for (const Case& c : cases) {
        // Five elements in blocks of two need three blocks, the last of them half used.
        CList<int> list(2);
        Fill(list, {1, 2, 3, 4, 5});
        EXPECT_EQ(CountBlocks(list.GetBlockChain()), 3) << c.name;
        // Four removals leave one element, one short of what releases the blocks.
        for (int i = 0; i < 4; ++i)
            c.remove(list);
        EXPECT_EQ(CountBlocks(list.GetBlockChain()), 3) << c.name;   // kept while nodes remain
        c.remove(list);
        EXPECT_TRUE(list.IsEmpty()) << c.name;
        EXPECT_EQ(list.GetHeadPosition(), nullptr) << c.name;
        EXPECT_EQ(list.GetTailPosition(), nullptr) << c.name;
        EXPECT_EQ(list.GetBlockChain(), nullptr) << c.name;

        // The emptied list has to be usable again, starting from a single new block.
        list.AddTail(7);
        EXPECT_EQ(CountBlocks(list.GetBlockChain()), 1) << c.name;
        EXPECT_EQ(Forward(list), std::vector<int>{7}) << c.name;
    }

    // RemoveAll has to end in the same state as removing the elements one by one.
    CList<int> list;
    Fill(list, {1, 2, 3});
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetBlockChain(), nullptr);
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(List, FindStartsAfterTheGivenNode)
{
    CList<int> list;
    Fill(list, {5, 6, 5, 7});
    POSITION pos0 = list.GetHeadPosition();
    POSITION pos1 = pos0;
    // Called only to move the position on; the element it returns is not needed.
    list.GetNext(pos1);
    POSITION pos2 = pos1;
    list.GetNext(pos2);
    POSITION pos3 = list.GetTailPosition();

    struct Case {
        int value;
        // Null means the search begins at the head. Otherwise it begins at the node after this
        // one, so the given node itself is not looked at.
        POSITION startAfter;
        POSITION expected;
    };
    // In {5, 6, 5, 7} a search for 5 gives pos0, then pos2 when started after pos0, then null when
    // started after pos2. Passing each hit back in thus visits all the matches. Starting after the
    // tail finds nothing, even when the tail holds the value.
    const Case cases[] = {
        {5, nullptr, pos0}, {5, pos0, pos2}, {5, pos2, nullptr}, {7, nullptr, pos3},
        {7, pos3, nullptr}, {6, pos1, nullptr}, {9, nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.Find(c.value, c.startAfter), c.expected) << c.value;
}

TEST(List, ConstructsAndDestroysItsElements)
{
    // The counter is static, so it is set to zero here rather than trusted to be zero after other
    // tests.
    CCounted::s_nLive = 0;
    {
        CList<CCounted> list;
        // The temporary dies at the end of each statement, which leaves just the list's own
        // elements in the count.
        for (const char* text : {"first element of the list", "second", "third"})
            list.AddTail(CCounted(text));
        EXPECT_EQ(CCounted::s_nLive, 3);

        CCounted head = list.RemoveHead();
        EXPECT_EQ(head.text, "first element of the list");
        EXPECT_EQ(CCounted::s_nLive, 3);   // two in the list, one here

        list.RemoveAt(list.Find("third"));
        EXPECT_EQ(CCounted::s_nLive, 2);
        EXPECT_EQ(list.GetHead().text, "second");

        list.AddTail(list.GetHead());   // a copy of an element of the list itself
        EXPECT_EQ(list.GetTail().text, "second");
        EXPECT_EQ(CCounted::s_nLive, 3);

        list.RemoveAll();
        // The one object left is head, which does not belong to the list.
        EXPECT_EQ(CCounted::s_nLive, 1);

        // Two elements stay in the list on purpose, so that its destructor has something to
        // destroy before the final count.
        list.AddTail("kept at destruction");
        list.AddTail("also kept");
    }
    EXPECT_EQ(CCounted::s_nLive, 0);
}

TEST(List, WorksWithStrings)
{
    CList<std::string> list;
    list.AddTail("alpha");
    list.AddTail("beta");
    // GetAt gives a reference on a list that is not const, so the element is changed in place.
    list.GetAt(list.GetTailPosition()) += "!";
    EXPECT_EQ(Forward(list), (std::vector<std::string>{"alpha", "beta!"}));
    EXPECT_EQ(list.RemoveTail(), "beta!");
    EXPECT_EQ(list.RemoveTail(), "alpha");
    EXPECT_EQ(list.GetBlockChain(), nullptr);
}

// A small CObject with an id, so that CObList has real objects to point to.
class CThing : public CObject {
public:
    explicit CThing(int nId) : m_nId(nId) {}
    int m_nId;
};

TEST(TypedPtrList, GivesTypedAccessOverEitherPointerList)
{
    // The lists in this test hold addresses of local variables, so removing an element or
    // destroying a list must not delete what it points to.
    int values[] = {1, 2, 3};
    CTypedPtrList<CPtrList, int*> ints;
    for (int& v : values)
        ints.AddTail(&v);
    EXPECT_EQ(*ints.GetHead(), 1);
    EXPECT_EQ(*ints.GetTail(), 3);
    POSITION pos = ints.GetHeadPosition();
    // GetNext returns the element the position named on entry, so pos already stands on the second
    // element in the next line.
    EXPECT_EQ(ints.GetNext(pos), &values[0]);
    EXPECT_EQ(ints.GetAt(pos), &values[1]);
    EXPECT_EQ(ints.Find(&values[2]), ints.GetTailPosition());
    EXPECT_EQ(ints.RemoveTail(), &values[2]);
    EXPECT_EQ(ints.RemoveHead(), &values[0]);
    EXPECT_TRUE(ints.IsKindOf(RUNTIME_CLASS(CPtrList)));

    CThing a(10), b(20);
    CTypedPtrList<CObList, CThing*> things;
    things.AddTail(&a);
    things.AddTail(&b);
    pos = things.GetTailPosition();
    EXPECT_EQ(things.GetPrev(pos)->m_nId, 20);
    EXPECT_EQ(things.GetPrev(pos)->m_nId, 10);
    EXPECT_EQ(pos, nullptr);
    EXPECT_EQ(things.GetCount(), 2);
}

TEST(PointerLists, RuntimeClassRecords)
{
    const CRuntimeClass* pPtrList = RUNTIME_CLASS(CPtrList);
    EXPECT_STREQ(pPtrList->m_lpszClassName, "CPtrList");
    // 0xFFFF is the schema number MFC gives to classes that are not serializable; CObList below
    // has the real schema 0.
    EXPECT_EQ(pPtrList->m_wSchema, 0xFFFFu);
    EXPECT_EQ(pPtrList->m_pBaseClass, RUNTIME_CLASS(CObject));
    // CPtrList cannot be created through its runtime class, and the attempt gives null instead of
    // an object.
    EXPECT_EQ(pPtrList->CreateObject(), nullptr);

    const CRuntimeClass* pObList = RUNTIME_CLASS(CObList);
    EXPECT_STREQ(pObList->m_lpszClassName, "CObList");
    EXPECT_EQ(pObList->m_wSchema, 0u);
    EXPECT_EQ(pObList->m_pBaseClass, RUNTIME_CLASS(CObject));
    // The list of registered classes is walked by hand, since its order is not fixed and any place
    // in it will do.
    bool bRegistered = false;
    for (const CRuntimeClass* p = AfxClassList().m_pFirstClass; p != nullptr; p = p->m_pNextClass)
        bRegistered = bRegistered || p == pObList;
    EXPECT_TRUE(bRegistered);
}

TEST(PointerLists, CreateObjectOfCObListYieldsAnEmptyListWithBlocksOfTen)
{
    std::unique_ptr<CObject> pObject(RUNTIME_CLASS(CObList)->CreateObject());
    ASSERT_NE(pObject, nullptr);
    ASSERT_TRUE(pObject->IsKindOf(RUNTIME_CLASS(CObList)));
    auto& list = static_cast<CObList&>(*pObject);
    EXPECT_TRUE(list.IsEmpty());

    // All the objects are made before any address is taken, because a growing vector may move its
    // elements and leave the list with stale pointers.
    std::vector<CThing> things;
    for (int i = 0; i < 11; ++i)
        things.emplace_back(i);
    for (int i = 0; i < 10; ++i)
        list.AddTail(&things[i]);
    EXPECT_EQ(CountBlocks(list.GetBlockChain()), 1);
    // Ten elements fill the first block exactly; the eleventh opens the second.
    list.AddTail(&things[10]);
    EXPECT_EQ(CountBlocks(list.GetBlockChain()), 2);
    EXPECT_EQ(list.GetTail(), &things[10]);
}

} // namespace
} // namespace tv
