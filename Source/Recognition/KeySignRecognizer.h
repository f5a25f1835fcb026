#pragma once
// The recognisers that find key signatures and their cancelling naturals on
// a page, staff by staff: column patterns through the strokes of sharps and
// naturals, object-box tests for flats, and every accidental confirmed by
// the musical-symbols net. Each writes key-signature items into an area the
// key-signature runner owns; a recogniser belongs to one worker and lives
// for one run on one page.

#include "Mac/MacMFC/Box.h"

#include <array>
#include <cstdint>

namespace tv {

class CLocMgrSet;
class CLocStaveData;
struct TStaffKnot;
struct TStaffRecord;

// Items one area holds; the runner's joined flat area holds no more.
constexpr int KEY_SIGN_MAX_ITEMS = 128;
constexpr int KEY_SIGN_MAX_RECTS = 7;
constexpr int KEY_SIGN_MAX_PROBES = 20;

// The musical-symbols net's labels of the three accidentals.
constexpr int NET_LABEL_SHARP = 120;
constexpr int NET_LABEL_FLAT = 121;
constexpr int NET_LABEL_NATURAL = 122;

enum TKeySignKind { keySignSharps = 0, keySignFlats = 1, keySignNaturals = 2 };

// Clef codes of the key-position tables.
enum TKeySignClef {
    keyClefTreble = 0,
    keyClefBass = 1,
    keyClefTenor = 2,
    keyClefAlto = 3,
    keyClefNone = 4,
    keyClefSoprano = 5,
    keyClefCodes = 6
};

// One found key signature.
struct TKeySignItem {
    int staff = 0;   // page staff index
    int clef = 0;    // code of the table that produced it; 2 for every C-clef table
    int kind = 0;    // TKeySignKind
    TBox rects[KEY_SIGN_MAX_RECTS] = {};   // left to right, as the net confirmed them
    int count = 0;   // valid rectangles, 2 to 7
    int last = 0;
};

// The items of one recogniser run. An index at or past the 128th has no
// item, so no run and no joining of runs can write past the area.
class CKeySignItemArea {
public:
    // Item i, or null outside 0 .. 127.
    TKeySignItem* Item(int i) { return i >= 0 && i < KEY_SIGN_MAX_ITEMS ? &m_items[i] : nullptr; }
    const TKeySignItem* Item(int i) const { return i >= 0 && i < KEY_SIGN_MAX_ITEMS ? &m_items[i] : nullptr; }
    // Every item back to a new one, rectangles cleared.
    void Clear() { m_items.fill(TKeySignItem{}); }

private:
    std::array<TKeySignItem, KEY_SIGN_MAX_ITEMS> m_items{};
};

// One vertical test of a column: the space at position is at least
// (needBlack) or at most threshold per mille black.
struct TColumnProbe {
    int position = 0;
    int threshold = 0;
    bool needBlack = false;
};

// The expected column profile through one stroke of an accidental at position.
struct TColumnPattern {
    TColumnProbe probes[KEY_SIGN_MAX_PROBES] = {};
    int count = 0;
    int position = 0;

    // A probe past the twentieth is ignored.
    void Add(int nPosition, int nThreshold, bool bNeedBlack);
};

// The two strokes of a sharp or natural; either may be empty.
struct TStrokePair {
    TBox left = {};
    TBox right = {};
};

// The staff positions (0 top line, one per half spacing downwards) of the
// seven accidentals of a key signature in writing order; sharps of the
// treble and bass codes (which their recognisers give) and unknown codes
// leave the output unchanged.
void GetKeyPositions(TKeySignKind kind, int nClef, int positions[KEY_SIGN_MAX_RECTS]);
// The pattern of a sharp's stroke for the C-clef recogniser.
void BuildSharpPattern(TColumnPattern& pattern, int p);
// The pattern of a natural's left or right stroke; with bSkip the probes
// below p (left stroke) or above p (right stroke) are left out.
void BuildNaturalPattern(TColumnPattern& pattern, int p, bool bLeft, bool bSkip);

// A new item of the clef code and kind: two accidentals so far.
inline void StartKeySignItem(TKeySignItem& item, int nClef, TKeySignKind kind)
{
    item.clef = nClef;
    item.kind = kind;
    item.count = 2;
    item.last = 0;
}

inline bool IsBoxEmpty(const TBox& box)
{
    return box.width <= 0 || box.height <= 0;
}

class KeySignatureRecognizer {
public:
    explicit KeySignatureRecognizer(CLocMgrSet* pSet) : m_pSet(pSet) {}
    virtual ~KeySignatureRecognizer() = default;
    KeySignatureRecognizer(const KeySignatureRecognizer&) = delete;
    KeySignatureRecognizer& operator=(const KeySignatureRecognizer&) = delete;

    // Every staff of the set from item index nFirst on; the index after the
    // last item written (the runner's joined flat area passes on the index
    // the previous recogniser ended at).
    virtual int RunOnPage(CKeySignItemArea& items, int nFirst = 0);
    // The index after the last item written from index first on. The base
    // walks FindNext and RecordItem along the staff.
    virtual int ScanStaff(CLocStaveData& block, CKeySignItemArea& items, int first);
    virtual void ResetItem(TKeySignItem& item);
    // The first accidentals from column x on into the item: non-negative,
    // or -1 for none.
    virtual int FindNext(CLocStaveData& block, int x, TKeySignItem& item);
    // Completes a found item with its further accidentals.
    virtual void RecordItem(CLocStaveData& block, TKeySignItem& item);

protected:
    // Makes the block's staff the one measured; false without a staff record.
    bool BeginStaff(CLocStaveData& block);
    // The staff's lines at column x.
    TStaffKnot LinesAt(int x) const;
    // Black pixels of columns x0 .. x1 - 1 and rows y0 .. y1 - 1, through
    // the staff's column-profile buffer; 0 outside the page.
    int Black(int x0, int x1, int y0, int y1) const;
    // Whether the probe holds at column x; a space of no height never does.
    bool ProbeHolds(const TColumnProbe& probe, int x, const TStaffKnot& lines) const;
    // The first column of [x0, x0 + w) where every probe holds within three
    // columns, moved by the offset most probes held at; -1 for none.
    int FindColumn(int x0, int w, const TColumnPattern& pattern) const;
    // The stroke near x centred on the top of its blackness.
    int RefineColumn(int x, int p) const;
    int FindSecondStroke(int x, int p) const;
    bool GetStrokeRects(int x, int p, TStrokePair& pair) const;
    bool AreStrokesAlike(const TBox& a, const TBox& b) const;
    bool IsGapWhite(const TBox& first, const TBox& second, int p, int t, int margin) const;
    TStrokePair FindStrokePair(int x0, int w, const TColumnPattern& leftPattern,
                               const TColumnPattern& rightPattern) const;
    // The box around a sharp's (natural's) strokes when the net answers a
    // sharp (natural) there, else an empty box.
    TBox ConfirmSharp(const TStrokePair& pair, int p) const;
    TBox ConfirmNatural(const TStrokePair& pair, int p) const;
    // Whether the net's best label for the box is the one wanted.
    bool NetAnswers(const TBox& box, int nLabel) const;
    // Item i prepared for this recogniser, or null when the area is full.
    TKeySignItem* PrepareItem(CKeySignItemArea& items, int i, const CLocStaveData& block);
    // The same, started with the clef code and kind instead.
    TKeySignItem* PrepareItem(CKeySignItemArea& items, int i, const CLocStaveData& block, int nClef,
                              TKeySignKind kind);

    CLocMgrSet* m_pSet;
    // The staff being scanned and its measures.
    const TStaffRecord* m_pStaff = nullptr;
    int16_t* m_pBuffer = nullptr;
    int m_nSpacing = 0;   // s
    int m_nLeft = 0;      // L
    int m_nRight = 0;     // R
};

class SharpSignatureRecognizer : public KeySignatureRecognizer {
public:
    using KeySignatureRecognizer::KeySignatureRecognizer;

    int ScanStaff(CLocStaveData& block, CKeySignItemArea& items, int first) override;
    virtual void GetColumnPatterns(TColumnPattern patterns[KEY_SIGN_MAX_RECTS]);
    virtual void GetPositions(int positions[KEY_SIGN_MAX_RECTS]);
    virtual bool CheckPair(CLocStaveData& block, const TStrokePair& pair1, const TStrokePair& pair2);

protected:
    void ExtendSharps(const TStrokePair& pair1, const TStrokePair& pair2, const TColumnPattern* pPatterns,
                      const int* pPositions, TKeySignItem& item);
};

class TrebleSharpSignatureRecognizer : public SharpSignatureRecognizer {
public:
    using SharpSignatureRecognizer::SharpSignatureRecognizer;

    void ResetItem(TKeySignItem& item) override;
    void GetColumnPatterns(TColumnPattern patterns[KEY_SIGN_MAX_RECTS]) override;
    void GetPositions(int positions[KEY_SIGN_MAX_RECTS]) override;
    bool CheckPair(CLocStaveData& block, const TStrokePair& pair1, const TStrokePair& pair2) override;
};

class BassSharpSignatureRecognizer : public SharpSignatureRecognizer {
public:
    using SharpSignatureRecognizer::SharpSignatureRecognizer;

    void ResetItem(TKeySignItem& item) override;
    void GetColumnPatterns(TColumnPattern patterns[KEY_SIGN_MAX_RECTS]) override;
    void GetPositions(int positions[KEY_SIGN_MAX_RECTS]) override;
    bool CheckPair(CLocStaveData& block, const TStrokePair& pair1, const TStrokePair& pair2) override;
};

// Sharps of the tenor, alto and soprano clefs, one pass per table.
class CClefSharpSignatureRecognizer : public SharpSignatureRecognizer {
public:
    using SharpSignatureRecognizer::SharpSignatureRecognizer;

    int ScanStaff(CLocStaveData& block, CKeySignItemArea& items, int first) override;
    int FindNext(CLocStaveData& block, int x, TKeySignItem& item) override;
    void RecordItem(CLocStaveData& block, TKeySignItem& item) override;
    bool CheckPair(CLocStaveData& block, const TStrokePair& pair1, const TStrokePair& pair2) override;

private:
    // Whether both sharps sit at their nominal height.
    bool IsCentred(const TStrokePair& pair1, const TStrokePair& pair2) const;

    // The current pass's key positions; null outside a pass.
    const int* m_pTable = nullptr;
    int m_table[KEY_SIGN_MAX_RECTS] = {};
};

// A box test of the flat recognisers.
struct TBoxTest {
    int position = 0;
    unsigned char test = 0;       // boxTestCovers or boxTestContains
    unsigned char expected = 0;   // 0 or 1
};

enum TBoxTestKind { boxTestCovers = 0, boxTestContains = 1 };

struct TFlatPattern {
    TBoxTest always[10] = {};
    int alwaysCount = 0;
    TBoxTest far[11] = {};
    int farCount = 0;
};

class FlatSignatureRecognizer : public KeySignatureRecognizer {
public:
    // For clef codes 1, 2, 3 and 5; any other code gets no tests.
    FlatSignatureRecognizer(CLocMgrSet* pSet, int nClef);

    void ResetItem(TKeySignItem& item) override;
    int FindNext(CLocStaveData& block, int x, TKeySignItem& item) override;
    void RecordItem(CLocStaveData& block, TKeySignItem& item) override;

protected:
    // The box covers more than 350 per mille of the space around p.
    bool Covers(const TBox& box, int p) const;
    // The row of p lies inside the box.
    bool Contains(const TBox& box, int p) const;
    bool Passes(const TBox& box, const TBoxTest* pTests, int nTests) const;
    // The first object box in the range that passes the pattern; empty
    // when none. previous and companion may be empty.
    TBox FindFlatBox(const CLocStaveData& block, int x0, int w, const TFlatPattern& pattern, const TBox& previous,
                     const TBox& companion) const;
    TBox ConfirmFlat(const CLocStaveData& block, int p, const TBox& box, bool bCheckBelow) const;
    bool HasFlatStroke(int p, const TBox& candidate, const TBox& box) const;

    int m_nClef;
    TFlatPattern m_patterns[KEY_SIGN_MAX_RECTS];
    int m_positions[KEY_SIGN_MAX_RECTS] = {};
};

class TrebleFlatSignatureRecognizer : public FlatSignatureRecognizer {
public:
    explicit TrebleFlatSignatureRecognizer(CLocMgrSet* pSet) : FlatSignatureRecognizer(pSet, keyClefTreble) {}

    int ScanStaff(CLocStaveData& block, CKeySignItemArea& items, int first) override;

private:
    // The flat k (2 .. 7) after the entry of flat k - 1 in the object
    // boxes: its entry and confirmed rectangle, or -1.
    int FindTrebleFlat(const CLocStaveData& block, int k, int nPreviousEntry, const TKeySignItem& item,
                       TBox& confirmed) const;
};

class NaturalSignatureRecognizer : public KeySignatureRecognizer {
public:
    using KeySignatureRecognizer::KeySignatureRecognizer;

    int ScanStaff(CLocStaveData& block, CKeySignItemArea& items, int first) override;

    // Of two items whose naturals cover the same columns, one goes; the
    // index after the last item left of items first .. end - 1.
    static int RemoveOverlappingNaturals(CKeySignItemArea& items, int first, int end);

private:
    int FindNaturalPair(int x, TKeySignItem& item, const int* P);
    void ExtendNaturals(int x, const int* P, TKeySignItem& item);
    bool IsNaturalPairCentred(const TStrokePair& pair1, const TStrokePair& pair2, const int* P) const;
};

} // namespace tv
