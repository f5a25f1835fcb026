/*
 * Checks the ranks that put score objects into their type order, and the sort built on them. A
 * text list of tags and ranks is parsed and compared with GetObjectTypeRank, tags outside the list
 * are shown to share one rank, and SortByTypeOrder is run on small streams whose object ids are
 * their stream positions, so the ids read back afterwards give the permutation.
 */
#include "IO/ZuzFormat.h"
#include "Score/ObjectTypeOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

// The text must have at least four characters, since exactly four are copied; the fifth array
// element stays zero and ends the string.
LONG Tag(const std::string& text)
{
    char chars[5] = {};
    std::copy_n(text.begin(), 4, chars);
    return MakeTag(chars);
}

// The order as the start-up registration lists it, kept here in that form
// so that the table is checked against a second transcription.
const char* const kListedOrder =
    "scor 0, part 1, staf 2, syst 3, brln 4, meas 5, vert 6, stem 7, tstm 7, rest 8, note 9, tnot 9, "
    "clef 10, bea~ 11, bea- 12, temp 13, dyns 14, pedl 15, brth 16, fing 17, slu~ 18, slu- 19, slu[ 20, "
    "slu] 21, tie~ 22, tie- 23, gli~ 24, gli- 25, dyn~ 26, dyn- 27, dyn[ 28, dyn] 29, cre~ 30, cre- 31, "
    "cre[ 32, cre] 33, acc~ 34, acc- 35, acc[ 36, acc] 37, al8~ 42, al8- 43, al8[ 44, al8] 45, tri~ 46, "
    "tri- 47, tri[ 48, tri] 49, tup~ 50, tup- 51, tup[ 52, tup] 53, ped~ 54, ped- 55, ped^ 56, oss~ 57, "
    "oss- 58, oss[ 59, oss] 60, guch 61, tmsg 62, kysg 63, repe 64, arpg 65, text 66, chpr 67, kepr 68, "
    "ctrl 69, bend 70, meta 71, sysx 72, expr 73, tre- 74, tre~ 75, pchg 76, pdv~ 77, lpv~ 78";

std::vector<std::pair<std::string, int>> ListedOrder()
{
    std::vector<std::pair<std::string, int>> entries;
    std::istringstream in(kListedOrder);
    std::string entry;
    while (std::getline(in, entry, ',')) {
        // Entries after a comma start with a blank, which would shift the tag by one. The first
        // entry has none and is left as it is.
        entry.erase(0, entry.find_first_not_of(' '));
        // Four characters of tag, one blank, then the number: "note 9" gives "note" and 9.
        entries.emplace_back(entry.substr(0, 4), std::stoi(entry.substr(5)));
    }
    return entries;
}

TEST(ObjectTypeOrder, EveryListedTagHasItsRank)
{
    const auto entries = ListedOrder();
    ASSERT_EQ(entries.size(), 77u);
    std::set<int> ranks;
    for (const auto& [text, nRank] : entries) {
        SCOPED_TRACE(text);
        EXPECT_EQ(GetObjectTypeRank(Tag(text)), nRank);
        ranks.insert(nRank);
    }
    // The ranks jump from 37 to 42, and nothing may fill the gap.
    for (int nRank = 38; nRank <= 41; ++nRank)
        EXPECT_EQ(ranks.count(nRank), 0u) << nRank;
    // 0 to 37 and 42 to 78 make 38 + 37 = 75 ranks for 77 tags, because stem and tstm share 7 and
    // note and tnot share 9.
    EXPECT_EQ(ranks.size(), 75u);
}

TEST(ObjectTypeOrder, TagsOutsideTheOrderRankAfterEveryKind)
{
    // Kinds without a rank of their own share 77 with 'pdv~'.
    for (const char* text : {"vis~", "temk", "temr", "SCOR", "sco ", "xxxx"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(GetObjectTypeRank(Tag(text)), OBJECT_TYPE_RANK_COUNT);
    }
    EXPECT_EQ(GetObjectTypeRank(0), 77);
    // A tag with every bit set is a negative LONG and still has to get the common rank.
    EXPECT_EQ(GetObjectTypeRank(-1), 77);
    EXPECT_EQ(GetObjectTypeRank(Tag("pdv~")), 77);
}

TEST(ObjectTypeOrder, SortIsStableByRank)
{
    struct Case {
        const char* name;
        std::vector<std::string> tags;     // stream order
        std::vector<size_t> sorted;        // stream positions after the sort
    };
    // In the last row temk, vis~ and pdv~ all rank 77 and keep their order 0, 2, 3, while lpv~
    // with 78 goes behind them and clef with 10 to the front.
    const Case cases[] = {
        {"empty", {}, {}},
        {"one", {"note"}, {0}},
        {"visiting event last", {"vis~", "scor"}, {1, 0}},
        {"shared rank keeps stream order", {"stem", "tstm", "stem"}, {0, 1, 2}},
        {"tremolo data before its view", {"tre~", "tre-", "slu-", "slu~"}, {3, 2, 1, 0}},
        {"containers first",
         {"note", "meas", "stem", "vert", "part", "tnot", "syst", "staf", "brln", "scor"},
         {9, 4, 7, 6, 8, 1, 3, 2, 0, 5}},
        {"unknown kinds share rank 77 with pdv~",
         {"temk", "lpv~", "vis~", "pdv~", "clef"}, {4, 0, 2, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list holds pointers into this container. A deque keeps its elements in place when it
        // grows at the end; a vector could move them and leave the pointers dangling.
        std::deque<CScoreObject> objects;
        CScoreObjectOrder list;
        for (size_t i = 0; i < c.tags.size(); ++i) {
            objects.emplace_back(Tag(c.tags[i]), static_cast<int>(i));
            list.push_back(&objects.back());
        }
        SortByTypeOrder(list);
        std::vector<size_t> positions;
        for (const CScoreObject* pObject : list)
            positions.push_back(static_cast<size_t>(pObject->GetObjectId()));
        EXPECT_EQ(positions, c.sorted);
    }
}

} // namespace
} // namespace tv
