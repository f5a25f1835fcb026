#pragma once
// The page formats of a part: one record per recognised or edited page, four
// default records by slot, and the layout mode that decides which record
// page i of the paginated part takes.

#include "Score/ScorePage.h"

#include <array>
#include <span>
#include <vector>

namespace tv {

// Page-layout modes.
constexpr int PAGE_MODE_FROM_RECOGNITION = 0;
constexpr int PAGE_MODE_LOOSE_LEAF = 1;
constexpr int PAGE_MODE_LOOSE_LEAF_HEADER = 2;
constexpr int PAGE_MODE_FACING = 3;
constexpr int PAGE_MODE_FACING_HEADER = 4;
constexpr int PAGE_MODE_FITTED = 5;   // recognition pages refitted to the list's paper

constexpr int PAGE_DEFAULT_SLOTS = 4;

class CScorePageList {
public:
    // No page records, mode Loose Leaf, defaults from the application's
    // paper and orientation settings.
    CScorePageList();

    // Mode Loose Leaf; paper and orientation from the application settings
    // 50 and 51, and the four defaults loaded for them. A combination
    // without built-in records leaves the defaults as they were.
    void ResetDefaults();

    // The record page i takes in the current mode. Modes 0 and 5 on an
    // empty list, and unknown modes, give a default-constructed record.
    tagScorePage GetPageLayout(int i) const;
    // The record of the page counter's page; the counter moves on.
    tagScorePage NextPageLayout();
    void ResetPageCounter() { nextPage = 0; }

    // Slot 0..3; any other slot throws the invalid-argument code.
    tagScorePage& GetDefault(int nSlot);
    const tagScorePage& GetDefault(int nSlot) const;
    // Stores the record with the slot as its role.
    void SetDefault(int nSlot, tagScorePage page);

    // Names the record "Recognized page <n>" after the records already
    // listed, and appends it.
    void AddRecognizedPage(tagScorePage page);
    void AppendPages(std::span<const tagScorePage> range);
    // Appends copies of the last record until record i exists; an empty
    // list has nothing to copy and stays empty.
    void EnsurePage(int i);
    // Add delta to the matching adjustment of record i, made first by
    // EnsurePage; an empty list is left unchanged.
    void AdjustTopMargin(int i, int nDelta);
    void AdjustBottomMargin(int i, int nDelta);
    void AdjustLeftMargin(int i, int nDelta);
    void AdjustRightMargin(int i, int nDelta);
    // Every record and every default.
    void Scale(int nPercent);

    // The page-list body. FALSE when the stream ends first or the record
    // count cannot fit in what remains (the reader is then exhausted).
    BOOL Read(CZuzReader& reader);
    void Write(CZuzWriter& writer) const;

    void Clear() { pages.clear(); }

    std::vector<tagScorePage> pages;
    std::array<tagScorePage, PAGE_DEFAULT_SLOTS> defaults;
    int nextPage = 0;
    int mode = PAGE_MODE_LOOSE_LEAF;
    int paperKind = PAPER_LETTER;
    int orientation = ORIENTATION_PORTRAIT;

private:
    void AdjustMargin(int i, int nDelta, int tagScorePage::*pAdjust);
    tagScorePage RecordFromPages(int i) const;
};

} // namespace tv
