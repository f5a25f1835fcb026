#pragma once
// The second search for whole notes, from staff positions instead of box
// shapes: over the boxes the symbol routing has left, and along the ledger
// lines above and below every staff, a window one and a half spacings wide
// slides across each line and space position; windows whose sides hold
// the oval's ink (and, in a space, whose middle is open) go to the line or
// the space net. The notes found are grouped into chords for the collector
// of stemless notes.

#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/Rect.h"

#include <vector>

namespace tv {

class CLocMgrSet;
class CLocStaveData;
class TWholeNoteSet;
struct TRecogPageInfo;

// One whole note found: its window, its pitch code (136 − the staff
// position) and its page staff.
struct TWholeNoteResult {
    TBox box;
    int code;
    int staff;
};

// The outcome of the side test of a window in a space: passed, and the
// mean of the two sides' ink per mille.
struct TWholeNoteSides {
    bool bPassed = false;
    int score = 0;
};

class CWholeNoteSearch {
public:
    CWholeNoteSearch(CLocMgrSet* pSet, TRecogPageInfo* pPageInfo);

    // The routing's remaining boxes, each clipped to the page; boxes left
    // without area are not kept.
    void SetCandidates(const std::vector<TBox>& boxes);
    // The candidates, then the ledger lines: the notes found appended.
    void Run(std::vector<TWholeNoteResult>& results);

    // The steps of Run.
    // Candidates that rests cover go; the others are merged by nearness,
    // never across a barline, cut to the staves' bands and searched.
    void SearchCandidates(std::vector<TWholeNoteResult>& results);
    // Ledger-line groups, read on the page with the located notes' parts
    // outside the staff put back, searched position by position.
    void SearchLedgers(std::vector<TWholeNoteResult>& results);
    // Whether a barline lies between the two boxes: inside their union's
    // columns and meeting its rows.
    bool SeparatedByBarline(const TBox& a, const TBox& b) const;
    // Each box joined with the merged boxes it comes within a spacing of.
    std::vector<TBox> MergeCandidates() const;
    // The box searched at every line and space position of the nearest
    // staff that its rows reach.
    void SearchStaffPositions(const TBox& box, std::vector<TWholeNoteResult>& results);
    // One group of ledger lines outward from the staff (the first one
    // nearest to it) searched at its lines and at the spaces beside them.
    void SearchLedgerRange(const std::vector<TBox>& range, CLocStaveData& data,
                           std::vector<TWholeNoteResult>& results);
    // The position's boxes, each cut beside the located heads it meets.
    void SearchLedgerPosition(const std::vector<TBox>& boxes, CLocStaveData& data, int p,
                              std::vector<TWholeNoteResult>& results);
    // One ledger-position box searched at position p, one spacing high.
    void SearchLedgerBox(const TBox& box, CLocStaveData& data, int p, std::vector<TWholeNoteResult>& results);
    // The windows of the position box at line (even p) or space position p.
    void FindWholeNotesOnLine(const TBox& box, CLocStaveData& data, int p, std::vector<TWholeNoteResult>& results);
    void FindWholeNotesOnSpace(const TBox& box, CLocStaveData& data, int p, std::vector<TWholeNoteResult>& results);
    // The oval's two sides in the window's outer thirds, crossed by the
    // line between them.
    bool TestSidesOnLine(const TBox& window, CLocStaveData& data) const;
    // The sides in the outer thirds and an open middle.
    void TestSidesOnSpace(TWholeNoteSides& out, const TBox& window, CLocStaveData& data) const;

    const std::vector<TBox>& GetCandidates() const { return m_candidates; }

private:
    // The window of width (3s + 1) / 2 that the position box must hold at
    // least, the box widened about its middle when narrower; false when it
    // does not lie on the page.
    bool WidenToWindow(TBox& box, int s) const;
    // Over four bands of a quarter of the window's rows: the sum of the
    // band's largest (bLargest) or smallest black count of two neighbouring
    // columns in [x0, x1).
    int SumStripInk(const TBox& window, int x0, int x1, bool bLargest, CLocStaveData& data) const;
    // The net's verdict on the square around the window; a found note is
    // appended.
    void AskNet(const TBox& window, CLocStaveData& data, int p, bool bOnLine,
                std::vector<TWholeNoteResult>& results) const;

    CLocMgrSet* m_pSet;
    [[maybe_unused]] TRecogPageInfo* m_pPageInfo;
    std::vector<TBox> m_candidates;
};

// Turns the results into chords, each handed to the collector: the first
// result and every later one of its staff within the very first result's
// width of it whose pitch the chord does not hold yet. A chord the
// collector throws CLocExc on is dropped. The results are emptied.
void GroupWholeNoteChords(std::vector<TWholeNoteResult>& results, TWholeNoteSet& collector);

} // namespace tv
