/*
 * Turns an object's tag into a fixed rank and sorts lists of score objects by it. One table,
 * written in rank order, is the single source; the compiler derives a copy sorted by tag and
 * refuses to build if two entries carry the same tag. A lookup is a binary search in that copy,
 * and the sort asks for the rank of both objects at each comparison. Nothing here changes at run
 * time, so there is no set-up call to make.
 */
#include "Score/ObjectTypeOrder.h"

#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/JumpChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectTags.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <array>

namespace tv {
namespace {

struct TypeRank {
    LONG tag;
    // Stored rather than taken from the entry's place in the table, because shared and skipped
    // ranks make the two differ: the 77 entries carry ranks up to 78.
    int rank;
};

// Ranks 38 to 41 are unused; 'stem'/'tstm' and 'note'/'tnot' share a rank.
// The two-note tremolo lists its data before its view, every other spanner
// family its view first.
constexpr std::array<TypeRank, OBJECT_TYPE_RANK_COUNT> kTypeRanks = {{
    {CScore::TAG, 0},
    {CPart::TAG, 1},
    {CStaff::TAG, 2},
    {CSystem::TAG, 3},
    {CBarlineChunk::TAG, 4},
    {CMeasure::TAG, 5},
    {CVerticalEventChunk::TAG, 6},
    {CStemChunk::TAG, 7},
    {TAG_TAB_STEM, 7},
    {CRestChunk::TAG, 8},
    {CNoteChunk::TAG, 9},
    {TAG_TAB_NOTE, 9},
    {CClefChunk::TAG, 10},
    {TAG_BEAM_VIEW, 11},
    {TAG_BEAM, 12},
    {TAG_TEMPO_SYMBOL, 13},
    {TAG_DYNAMICS, 14},
    {TAG_PEDAL, 15},
    {TAG_BREATH, 16},
    {TAG_FINGERING, 17},
    {TAG_SLUR_VIEW, 18},
    {TAG_SLUR, 19},
    {TAG_SLUR_BEGIN, 20},
    {TAG_SLUR_END, 21},
    {TAG_TIE_VIEW, 22},
    {TAG_TIE, 23},
    {TAG_GLISSANDO_VIEW, 24},
    {TAG_GLISSANDO, 25},
    {TAG_HAIRPIN_VIEW, 26},
    {TAG_HAIRPIN, 27},
    {TAG_HAIRPIN_BEGIN, 28},
    {TAG_HAIRPIN_END, 29},
    {TAG_CRESCENDO_VIEW, 30},
    {TAG_CRESCENDO, 31},
    {TAG_CRESCENDO_BEGIN, 32},
    {TAG_CRESCENDO_END, 33},
    {TAG_ACCELERANDO_VIEW, 34},
    {TAG_ACCELERANDO, 35},
    {TAG_ACCELERANDO_BEGIN, 36},
    {TAG_ACCELERANDO_END, 37},
    {TAG_OTTAVA_VIEW, 42},
    {TAG_OTTAVA, 43},
    {TAG_OTTAVA_BEGIN, 44},
    {TAG_OTTAVA_END, 45},
    {TAG_TRILL_VIEW, 46},
    {TAG_TRILL, 47},
    {TAG_TRILL_BEGIN, 48},
    {TAG_TRILL_END, 49},
    {TAG_TUPLET_VIEW, 50},
    {TAG_TUPLET, 51},
    {TAG_TUPLET_BEGIN, 52},
    {TAG_TUPLET_END, 53},
    {TAG_PEDAL_LINE_VIEW, 54},
    {TAG_PEDAL_LINE, 55},
    {TAG_PEDAL_LINE_STEP, 56},
    {TAG_OSSIA_VIEW, 57},
    {TAG_OSSIA, 58},
    {TAG_OSSIA_BEGIN, 59},
    {TAG_OSSIA_END, 60},
    {TAG_CHORD_SYMBOL, 61},
    {CTimeSignatureChunk::TAG, 62},
    {CKeySignatureChunk::TAG, 63},
    {CJumpChunk::TAG, 64},
    {TAG_ARPEGGIO, 65},
    {TAG_TEXT, 66},
    {TAG_CHANNEL_PRESSURE, 67},
    {TAG_KEY_PRESSURE, 68},
    {TAG_CONTROL_CHANGE, 69},
    {TAG_PITCH_BEND, 70},
    {TAG_META, 71},
    {TAG_SYSTEM_EXCLUSIVE, 72},
    {TAG_EXPRESSION, 73},
    {TAG_TREMOLO, 74},
    {TAG_TREMOLO_VIEW, 75},
    {TAG_PROGRAM_CHANGE, 76},
    {TAG_VISITING_PEDAL, 77},
    {TAG_PEDAL_LINE_STEP_VISITOR, 78},
}};

// The same table in tag order, for binary search; made by the compiler, so
// it is ready before any static initialiser could ask.
constexpr std::array<TypeRank, OBJECT_TYPE_RANK_COUNT> kTypeRanksByTag = [] {
    auto sorted = kTypeRanks;
    // The lookup's lower_bound compares tags with the same signed less-than. Change one and the
    // other must follow, or the binary search misses entries.
    std::sort(sorted.begin(), sorted.end(), [](const TypeRank& a, const TypeRank& b) { return a.tag < b.tag; });
    return sorted;
}();

// Sorting puts equal tags next to each other, so comparing neighbours is enough. Two entries left
// out of the initialiser would both have tag 0 and fail here as well.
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
    // The search stops at the first tag not below the one asked for, which may be a different,
    // larger tag or the end of the table, so both cases are checked before the rank is used.
    if (found == kTypeRanksByTag.end() || found->tag != tag)
        return OBJECT_TYPE_RANK_COUNT;
    return found->rank;
}

void SortByTypeOrder(CScoreObjectOrder& objects)
{
    std::stable_sort(objects.begin(), objects.end(), [](const CScoreObject* a, const CScoreObject* b) {
        // For a list read as tab stem, rest, stem the ranks are 7, 8, 7, and the result is tab
        // stem, stem, rest. The pointers are followed unchecked, so the list must hold no nulls.
        return GetObjectTypeRank(a->GetTag()) < GetObjectTypeRank(b->GetTag());
    });
}

} // namespace tv
