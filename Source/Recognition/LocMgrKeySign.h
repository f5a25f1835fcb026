#pragma once
// The key signatures of a page, each with its sharps or flats and the
// naturals that cancel the previous key: those read at the staff starts and
// those the page-wide recognisers find, settled against each other and
// against the note groups' stems.

#include "Mac/MacMFC/ShortRect.h"
#include "Recognition/KeySignRecognizer.h"
#include "Recognition/LocMgr.h"

namespace tv {

constexpr int KEY_SIGN_MAX_SIGNS = 8;

// m_value: 1 for flats (also for naturals only), 0 for sharps.
struct TKeySignData : CLocMgr::TLocMgrData {
    int m_nAccidentals = 0;
    CRect m_rcAccidentals[KEY_SIGN_MAX_SIGNS];   // left to right
    // 1 for a record of the page-wide recognition, 0 for the staff-start scan.
    int m_bFromPageScan = 0;
    CRect m_rcNaturals[KEY_SIGN_MAX_SIGNS];
    int m_nNaturals = 0;

    // A ninth box is dropped; the record's box grows over the others.
    void AddAccidental(const CRect& rect);
    void AddNatural(const CRect& rect);
};

// The candidate lists of one page-wide pass, one per recogniser in the
// order the pass runs them; the four runs of the flat recogniser share one.
enum TKeySignList {
    keyListTrebleSharps,
    keyListTrebleFlats,
    keyListBassSharps,
    keyListFlats,
    keyListCClefSharps,
    keyListNaturals,
    keyLists
};

struct TKeySignCandidates {
    CKeySignItemArea lists[keyLists];
    int counts[keyLists] = {};

    // Candidate i of list q goes, the later ones moving up.
    void Remove(int q, int i);
};

// The union of the candidate's boxes in use.
TBox KeySignItemUnionBox(const TKeySignItem& item);
// The recognisers one after the other into one area, each from the index
// the previous one ended at: the items written, never more than the area
// holds.
int RunJoinedKeySignRecognizers(KeySignatureRecognizer* const* ppRecognizers, int n, CKeySignItemArea& items);

class CLocMgrKeySign : public CLocMgr {
public:
    using CLocMgr::CLocMgr;

    TKeySignData& KeyAt(int i) const { return static_cast<TKeySignData&>(GetAt(i)); }

    // The accidentals the staff-start scan read after the clef (bFlat 0 or
    // 1), the first eight of them, as a record of their own.
    void AddStaffStartKey(int nStaff, int bFlat, int nCount, const TShortRect* pBoxes);
    // A key change a measure-start reading found: its accidentals (bFlat 0
    // or 1) and the naturals cancelling the key in force, the first eight
    // of each, kept as a staff reading is. The naturals are the record's,
    // so the stems their strokes made go with the key's; naturals alone
    // are a key of no accidentals placed by them.
    void AddMeasureStartKey(int nStaff, int bFlat, int nCount, const TShortRect* pBoxes, int nNaturals,
                            const TShortRect* pNaturals);

    // The key-signature pass (LocMgrKeySignPass.cpp). The six recognisers
    // over every staff with location data, their proposals settled and
    // merged into the records.
    void RecognizeKeySignatures();
    // The recognisers' lists, filled in the pass's order.
    void RunRecognizers(TKeySignCandidates& candidates);
    // Of two overlapping proposals on one staff, the one with fewer signs
    // (with as many, the one further right) goes; then the rest become
    // records.
    void MergeCandidates(TKeySignCandidates& candidates);
    static void ResolveCandidateOverlaps(TKeySignCandidates& candidates);
    // A page-scan reading of n sharps or flats against the records of its
    // staff: whether it was kept.
    bool AddRecognisedKey(int nStaff, int bFlat, int n, const CRect* pBoxes);
    // Naturals join the record whose key starts within three line spacings
    // right of them, or make one of their own; false when they overlap a
    // record by more than a quarter.
    bool AddNaturals(const TKeySignItem& candidate);
    // Stems through a key's signs go, through the set's RemoveStem.
    void RemoveStemsUnderKeySignatures();
    // Page-scan keys of fewer than three signs on a note group are its
    // accidentals, not a key.
    void DropKeysOnStems();
    // The clef-change search runs before the page-wide recognisers and may
    // take the signs of a key changed inside the line for a clef: a change
    // whose middle column lies within a key of three signs or more on its
    // staff goes from the clef manager.
    void DropClefChangesOnKeys(CLocMgr& clefs) const;

    // The box entry i emits: a key after naturals starts 5 pixels right of
    // the first natural.
    CRect EmitBoxAt(int i) const;
    // Entry i (0 when i is out of range) as a key signature of flats (mode
    // 32) or sharps (128).
    void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor) override;
    void PaintRects(CPageEraser& eraser) const override;

protected:
    std::unique_ptr<TLocMgrData> NewEntry() const override { return std::make_unique<TKeySignData>(); }
};

} // namespace tv
