#include "Score/ObjectTypeOrder.h"

#include "IO/ZuzFormat.h"

#include <algorithm>
#include <array>

namespace tv {
namespace {

struct TypeRank {
    LONG tag;
    int rank;
};

// Ranks 38 to 41 are unused; 'stem'/'tstm' and 'note'/'tnot' share a rank.
// The two-note tremolo lists its data before its view, every other spanner
// family its view first.
constexpr std::array<TypeRank, OBJECT_TYPE_RANK_COUNT> kTypeRanks = {{
    {MakeTag("scor"), 0},  {MakeTag("part"), 1},  {MakeTag("staf"), 2},  {MakeTag("syst"), 3},
    {MakeTag("brln"), 4},  {MakeTag("meas"), 5},  {MakeTag("vert"), 6},  {MakeTag("stem"), 7},
    {MakeTag("tstm"), 7},  {MakeTag("rest"), 8},  {MakeTag("note"), 9},  {MakeTag("tnot"), 9},
    {MakeTag("clef"), 10}, {MakeTag("bea~"), 11}, {MakeTag("bea-"), 12}, {MakeTag("temp"), 13},
    {MakeTag("dyns"), 14}, {MakeTag("pedl"), 15}, {MakeTag("brth"), 16}, {MakeTag("fing"), 17},
    {MakeTag("slu~"), 18}, {MakeTag("slu-"), 19}, {MakeTag("slu["), 20}, {MakeTag("slu]"), 21},
    {MakeTag("tie~"), 22}, {MakeTag("tie-"), 23}, {MakeTag("gli~"), 24}, {MakeTag("gli-"), 25},
    {MakeTag("dyn~"), 26}, {MakeTag("dyn-"), 27}, {MakeTag("dyn["), 28}, {MakeTag("dyn]"), 29},
    {MakeTag("cre~"), 30}, {MakeTag("cre-"), 31}, {MakeTag("cre["), 32}, {MakeTag("cre]"), 33},
    {MakeTag("acc~"), 34}, {MakeTag("acc-"), 35}, {MakeTag("acc["), 36}, {MakeTag("acc]"), 37},
    {MakeTag("al8~"), 42}, {MakeTag("al8-"), 43}, {MakeTag("al8["), 44}, {MakeTag("al8]"), 45},
    {MakeTag("tri~"), 46}, {MakeTag("tri-"), 47}, {MakeTag("tri["), 48}, {MakeTag("tri]"), 49},
    {MakeTag("tup~"), 50}, {MakeTag("tup-"), 51}, {MakeTag("tup["), 52}, {MakeTag("tup]"), 53},
    {MakeTag("ped~"), 54}, {MakeTag("ped-"), 55}, {MakeTag("ped^"), 56}, {MakeTag("oss~"), 57},
    {MakeTag("oss-"), 58}, {MakeTag("oss["), 59}, {MakeTag("oss]"), 60}, {MakeTag("guch"), 61},
    {MakeTag("tmsg"), 62}, {MakeTag("kysg"), 63}, {MakeTag("repe"), 64}, {MakeTag("arpg"), 65},
    {MakeTag("text"), 66}, {MakeTag("chpr"), 67}, {MakeTag("kepr"), 68}, {MakeTag("ctrl"), 69},
    {MakeTag("bend"), 70}, {MakeTag("meta"), 71}, {MakeTag("sysx"), 72}, {MakeTag("expr"), 73},
    {MakeTag("tre-"), 74}, {MakeTag("tre~"), 75}, {MakeTag("pchg"), 76}, {MakeTag("pdv~"), 77},
    {MakeTag("lpv~"), 78},
}};

// The same table in tag order, for binary search; made by the compiler, so
// it is ready before any static initialiser could ask.
constexpr std::array<TypeRank, OBJECT_TYPE_RANK_COUNT> kTypeRanksByTag = [] {
    auto sorted = kTypeRanks;
    std::sort(sorted.begin(), sorted.end(), [](const TypeRank& a, const TypeRank& b) { return a.tag < b.tag; });
    return sorted;
}();

constexpr bool TagsAreDistinct()
{
    for (size_t i = 1; i < kTypeRanksByTag.size(); ++i) {
        if (kTypeRanksByTag[i - 1].tag == kTypeRanksByTag[i].tag)
            return false;
    }
    return true;
}
static_assert(TagsAreDistinct());

} // namespace

int GetObjectTypeRank(LONG tag)
{
    const auto found = std::lower_bound(kTypeRanksByTag.begin(), kTypeRanksByTag.end(), tag,
                                        [](const TypeRank& entry, LONG value) { return entry.tag < value; });
    if (found == kTypeRanksByTag.end() || found->tag != tag)
        return OBJECT_TYPE_RANK_COUNT;
    return found->rank;
}

void SortByTypeOrder(CScoreObjectList& objects)
{
    // std::list::sort is a stable merge sort.
    objects.sort([](const CScoreObject* a, const CScoreObject* b) {
        return GetObjectTypeRank(a->GetTag()) < GetObjectTypeRank(b->GetTag());
    });
}

} // namespace tv
