// The page-level drivers of the symbol pipeline: each walks the staves,
// note groups or manager entries of the set and runs one pass on each, and
// the set's small services to the passes (removing a note group, swapping
// the page bitmap, guitar chords).

#include "Recognition/LocMgrSet.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Recognition/LocExc.h"
#include "Recognition/Ordivo/Image.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RecogList.h"
#include "Recognition/SymbolBoxRouter.h"
#include "Recognition/WholeNoteSet.h"
#include "Recognition/ocr/TextOcr.h"
#include "Score/GuitarChordChunk.h"

#include <algorithm>
#include <initializer_list>

namespace tv {

namespace {

// A mark below a note group and the mark above a group of the next staff
// that may be the same: bit and box slot of each.
struct TSharedMarkPair {
    int bit;
    int slot;
    int counterpartBit;
    int counterpartSlot;
};

// In each row the bit is 1 shifted by its slot, for example 0x2000 with slot 13, so a new row must
// keep bit and box slot in step.
constexpr TSharedMarkPair SHARED_MARKS_BELOW[] = {
    {0x20, 5, 0x10, 4},         // accent below, accent above
    {0x80, 7, 0x1, 0},          // strong accent below, up-bow
    {0x2000, 13, 0x1000, 12},   // inverted mordent below and above
    {0x8000, 15, 0x4000, 14},   // mordent below and above
};

// Closes a progress sub-range on every way out.
class DriverSubRange {
public:
    // A null progress is allowed and turns the whole object into a no-op.
    DriverSubRange(CProgressInterface* pProgress, int nSteps) : m_pProgress(pProgress)
    {
        if (m_pProgress != nullptr)
            m_pProgress->BeginSubRange(nSteps);
    }
    ~DriverSubRange()
    {
        if (m_pProgress != nullptr)
            m_pProgress->EndSubRange();
    }
    // A copy would end the same sub-range a second time from its own destructor.
    DriverSubRange(const DriverSubRange&) = delete;
    DriverSubRange& operator=(const DriverSubRange&) = delete;

    void Step()
    {
        if (m_pProgress != nullptr)
            m_pProgress->AdvanceStep(1);
    }

private:
    CProgressInterface* m_pProgress;
};

} // namespace

void CLocMgrSet::NotePass(const char* pszPass) const
{
    // The passes also run without an observer; the name is passed on before the pass does its
    // work.
    if (m_passObserver)
        m_passObserver(pszPass);
}

void CLocMgrSet::InitStaveParams(int nStaff, const TStaffRecord* pRecord, const TPageBitmap* pPage, BYTE filledWidth,
                                 BYTE hollowWidth, int nInk)
{
    NotePass("InitStaveParams");
    GetOrCreateStaveData(nStaff)->params.Init(pRecord, pPage, filledWidth, hollowWidth, nInk);
}

void CLocMgrSet::FindStrokesOfStaff(int nStaff, BYTE* const* ppBuffers)
{
    NotePass("FindStrokesOfStaff");
    CVerticalStrokeFinder& stems = m_strokeFinders[0];
    CVerticalStrokeFinder& candidates = m_strokeFinders[1];
    // Both stroke lists are compacted first, because FindStems receives them as bare arrays with a
    // count.
    stems.Compact();
    candidates.Compact();
    CLocStaveData* pData = GetOrCreateStaveData(nStaff);
    try {
        pData->FindStems(ppBuffers, stems.strokes, stems.count, candidates.strokes, candidates.count);
    } catch (const CLocExc&) {
        // A full note-group table ends the staff; its groups stay.
    }
}

void CLocMgrSet::RemoveStemsLeftOfMeasures(const int* pMinX, int n)
{
    NotePass("RemoveStemsLeftOfMeasures");
    // Staves beyond the n limits given are left untouched.
    const int nStaves = std::min(n, GetStaveCount());
    for (int s = 0; s < nStaves; ++s) {
        CLocStaveData& data = *m_staves[s];
        // Runs from the last stem to the first, so a removal does not disturb the indices still to
        // be visited. A stem exactly at the limit stays.
        for (int i = data.stemCount - 1; i >= 0; --i) {
            if (data.stems[i].stemRect.left < pMinX[s])
                RemoveStem(s, i);
        }
    }
}

void CLocMgrSet::FindStemBeamsOnAllStaves()
{
    NotePass("FindStemBeamsOnAllStaves");
    try {
        for (int s = 0; s < GetStaveCount(); ++s)
            m_staves[s]->FindStemBeams(true);
    } catch (const CLocExc&) {
        // The staves after the one that threw are not visited.
    }
}

// As with the stem beams, the handler lies outside the loop: an exception on one staff ends the
// pass for the staves after it, while what was found before stays.
void CLocMgrSet::FindLooseHeadsOnAllStaves()
{
    NotePass("FindLooseHeadsOnAllStaves");
    try {
        for (int s = 0; s < GetStaveCount(); ++s)
            m_staves[s]->FindLooseHeads();
    } catch (const CLocExc&) {
    }
}

void CLocMgrSet::DropObjectBoxesOnBeamsOnAllStaves()
{
    NotePass("DropObjectBoxesOnBeamsOnAllStaves");
    for (int s = 0; s < GetStaveCount(); ++s)
        m_staves[s]->DropObjectBoxesOnBeams();
}

// Sets the thin-stem flag for the page from the stem widths of all staves. The flag is only set
// here, never cleared.
void CLocMgrSet::DecideThinStems()
{
    NotePass("DecideThinStems");
    int nThin = 0;
    int nWide = 0;
    for (int s = 0; s < GetStaveCount(); ++s) {
        const CLocStaveData& data = *m_staves[s];
        for (int i = 0; i < data.stemCount; ++i) {
            const int width = data.stems[i].stemRect.Width();
            // Widths are whole pixels, so below 3 and above 2 split the stems with none counted
            // twice or left out.
            if (width < 3)
                ++nThin;
            if (width > 2)
                ++nWide;
        }
    }
    // The flag stays unset when there are fewer than half as many thin stems as wide ones: 29
    // against 60 gives 483 and returns, 30 against 60 gives 500 and sets it. A page without wide
    // stems, or without stems at all, counts as thin; the first test also guards the division.
    if (nWide > 0 && nThin * 1000 / nWide < 500)
        return;
    m_bThinStems = 1;
}

void CLocMgrSet::LocateAllStaves()
{
    NotePass("LocateAllStaves");
    for (int s = 0; s < GetStaveCount(); ++s) {
        // The handler is inside the loop here, so a staff that throws does not keep the following
        // ones from being located.
        try {
            m_staves[s]->LocateStaff();
        } catch (const CLocExc&) {
        }
    }
}

void CLocMgrSet::ReadTablatureNumbers(TRecogPageInfo* pPage, TStaffTable& table, BYTE* pBarlines,
                                      CProgressInterface* pProgress)
{
    NotePass("ReadTablatureNumbers");
    if (RecogSettingBool(SETTING_NONSTANDARD_STAVES))
        m_tabFrets.Read(pPage, table, pBarlines, pProgress);
}

void CLocMgrSet::FindOttavas(TStaffTable& table, CProgressInterface* pProgress)
{
    NotePass("FindOttavas");
    m_ottavas.Run(table, pProgress);
}

// Takes the symbols found so far off the page and then looks for accidentals on what remains.
// Returns 0 when the run image cannot be rebuilt and 1 otherwise, also when there is no page to
// work on.
int CLocMgrSet::PaintOutLocatedSymbols(TRecogPageInfo* pPage, const TStaffTable& table,
                                       std::unique_ptr<ordivo::Image>* pImageHolder)
{
    NotePass("PaintOutLocatedSymbols");
    if (pPage == nullptr || pPage->pBitmapHeader == nullptr)
        return 1;
    m_eraser.Setup(pPage, table, 3);
    // The copy has to be taken before the first paint call: it is the untouched page that
    // SwapMaskBitmap later brings back for the tuplet search.
    m_pSpareBitmap = m_eraser.CopyImage();
    PaintStems(m_eraser, 0);
    for (const CLocMgr* pManager :
         std::initializer_list<const CLocMgr*>{&m_trash, &m_guitar, &m_text, &m_beam, &m_clef, &m_keySign, &m_timeSign,
                                               &m_barline, &m_rest, &m_trill, &m_ped, &m_star, &m_pp, &m_p, &m_mp,
                                               &m_fp, &m_mf, &m_f, &m_ff, &m_sf, &m_sfz})
        pManager->PaintRects(m_eraser);
    // The net merge looks for leftovers on the page with its symbols gone
    // and its staff lines not yet drawn back.
    // The old image goes first: two page-sized copies at once would raise
    // the page's peak memory.
    if (pImageHolder != nullptr) {
        pImageHolder->reset();
        *pImageHolder = MakeEightBitPageCopy(m_eraser.GetBitmap(), m_eraser.GetBits());
    }
    // Erasing symbols also cuts the staff lines they lie on, so the lines are drawn again, and the
    // runs are rebuilt because the searches read the run image and not the bitmap.
    m_eraser.RedrawStaffLines();
    if (m_eraser.RebuildRunImage() == 0)
        return 0;
    // New accidentals lead to a second round of merging, painting, line drawing and rebuilding, so
    // that their ink is gone from the runs too. Without any, the page already matches its runs.
    if (FindAllAccidentals() > 0) {
        MergeOverlappingStems();
        PaintStems(m_eraser, 1);
        m_eraser.RedrawStaffLines();
        if (m_eraser.RebuildRunImage() == 0)
            return 0;
    }
    return 1;
}

// Routes the leftover boxes first and then settles conflicts between the located symbols: dots at
// rests, staccato dots, stems and accidentals at key signatures, and the marks of the note groups.
// The progress sub-range has two steps, one for each half, and both are taken with or without
// staves.
void CLocMgrSet::RouteSymbolsAndMarks(TRecogPageInfo* pPage, TStaffTable& table, std::vector<TBox>* pBoxes,
                                      CProgressInterface* pProgress)
{
    NotePass("RouteSymbolsAndMarks");
    DriverSubRange progress(pProgress, 2);
    // The routing's mean line spacing divides by the staff count.
    if (table.staffCount() > 0) {
        // The router is handed the collector's address, so the collector is declared first and
        // thus destroyed last. Finish comes after Run, once the router has delivered everything.
        TWholeNoteSet collector(m_ppStaffTable, this);
        CSymbolBoxRouter router(m_pRunImage, m_ppStaffTable, pPage, &table, this, &collector);
        router.ClearOption(CSymbolBoxRouter::routeDynamics);
        router.Run(pProgress);
        if (pBoxes != nullptr)
            router.ExportBoxes(*pBoxes);
        progress.Step();
        collector.Finish();
    } else {
        // The list is emptied so the caller does not go on with boxes from an earlier page.
        if (pBoxes != nullptr)
            pBoxes->clear();
        progress.Step();
    }

    // The lists are sorted only now, after the routing has had its chance to add to them and
    // before the passes that follow.
    m_rest.Sort();
    m_keySign.Sort();
    m_clef.Sort();
    DropDotsAtRests();
    ResolveStaccatoDots();
    // The key signature manager does this pass itself, so its name is announced from here.
    NotePass("RemoveStemsUnderKeySignatures");
    m_keySign.RemoveStemsUnderKeySignatures();
    ResolveKeySignatureAccidentals();
    ResolveMarks();

    // A mark below a group may be the one above a group of the next staff.
    for (int s = 0; s + 1 < GetStaveCount(); ++s) {
        CLocStaveData& data = *m_staves[s];
        for (int i = 0; i < data.stemCount; ++i) {
            CLocStem& group = data.stems[i];
            for (const TSharedMarkPair& pair : SHARED_MARKS_BELOW) {
                // For an accent below, bit 0x20 with its box in slot 5, the counterpart is bit
                // 0x10 in slot 4 of a group on staff s + 1. A result of 1 takes the mark from this
                // group by clearing its bit; any other result leaves it.
                if ((group.marks & pair.bit) != 0 &&
                    ResolveSharedMark(group.markBoxes[pair.slot], pair.counterpartBit, pair.counterpartSlot, s + 1,
                                      group) == 1)
                    group.marks &= ~pair.bit;
            }
        }
    }
    progress.Step();
}

// Searches tuplets on the page as it was before symbols were painted out. Returns 0 only when the
// runs of that page cannot be rebuilt; the search is then not run.
int CLocMgrSet::FindTupletsOnOriginalPage(TRecogPageInfo* pPage, TStaffTable& table, BYTE* const* ppBuffers)
{
    NotePass("FindTupletsOnOriginalPage");
    // Nothing erased: the page is the untouched one.
    const bool bErased = m_eraser.IsReady() && m_pSpareBitmap;
    if (bErased) {
        // The swap changes only the bitmap, so the runs have to be rebuilt before the search.
        SwapMaskBitmap();
        // A failure leaves the untouched page in place; the page's end puts
        // the page's own bitmap back.
        if (m_eraser.RebuildRunImage() == 0)
            return 0;
    }
    NotePass("FindTuplets");
    // The ending numbers are read on the page searched, nothing erased.
    if (pPage != nullptr)
        m_arcs.SetPageImages(PageImagesOf(*pPage));
    m_arcs.LocatePage(pPage, table, ppBuffers);
    if (bErased)
        SwapMaskBitmap();
    return 1;
}

void CLocMgrSet::AddFingeringsFromNumbers()
{
    NotePass("AddFingeringsFromNumbers");
    if (RecogSettingBool(SETTING_SUPPRESS_FINGERINGS))
        return;
    for (const TSingleDigit& digit : m_singleDigits.m_digits) {
        const CRect rect = RectFromXYWH(digit.m_box);
        const CTuplet* pTuplet = m_arcs.FindTupletAt(rect);
        // A digit on a tuplet is normally that tuplet's number and is skipped. On a tuplet in
        // state tupletOnBeam it is still entered as a fingering, so the same digit can stand in
        // both lists until SeparateFingeringsFromTuplets decides.
        if (pTuplet != nullptr && pTuplet->state != tupletOnBeam)
            continue;
        int nStaff = 0;
        if (FindNearestStave(rect, &nStaff) == nullptr)
            continue;
        m_fingering.AddEntry(nStaff, rect, digit.m_digit);
    }
}

void CLocMgrSet::DropFingeringsOnTablature()
{
    NotePass("DropFingeringsOnTablature");
    for (int i = m_fingering.GetCount() - 1; i >= 0; --i) {
        if (m_tabFrets.OverlapsNumber(m_fingering.GetAt(i).m_rc))
            m_fingering.RemoveAt(i);
    }
}

// Compares the rectangle's centre with every note head on the page and returns the group owning
// the closest one; the first wins a tie. The result is null when no group has a note. It points
// into the staff's own stem table, so it should not be kept across a stem removal.
const CLocStem* CLocMgrSet::FindNoteGroupNearest(const CRect& rect) const
{
    const CPoint centre = BoxCentre(rect);
    const CLocStem* pNearest = nullptr;
    // Squared distances order the heads just as true distances do, without a root.
    long long best = 0;
    for (int s = 0; s < GetStaveCount(); ++s) {
        const CLocStaveData& data = *m_staves[static_cast<size_t>(s)];
        for (int g = 0; g < data.stemCount; ++g) {
            const CLocStem& group = data.stems[g];
            for (int h = 0; h < group.noteCount; ++h) {
                const long long d = SquaredDistance(centre, BoxCentre(group.notes[h].headBox));
                if (pNearest == nullptr || d < best) {
                    pNearest = &group;
                    best = d;
                }
            }
        }
    }
    return pNearest;
}

void CLocMgrSet::SeparateFingeringsFromTuplets()
{
    NotePass("SeparateFingeringsFromTuplets");
    // Digits at two or more notes of one beamed group are its fingerings,
    // not the group's tuplet number; a single digit there stays a number.
    std::vector<const CLocStem*> owners;
    for (int i = 0; i < m_fingering.GetCount(); ++i)
        owners.push_back(FindNoteGroupNearest(m_fingering.GetAt(i).m_rc));
    for (int b = 0; b < m_beam.GetPageCount(); ++b) {
        const CLocBeamPage& beam = m_beam.GetPage(b);
        std::vector<int> collected;
        for (int i = 0; i < m_fingering.GetCount(); ++i) {
            for (int j = 0; j < beam.stemCount; ++j) {
                // Groups are matched by address, which works because both the beam and the
                // nearest-head search point at the same stem objects.
                if (owners[static_cast<size_t>(i)] != nullptr && beam.GetStem(j) == owners[static_cast<size_t>(i)])
                    collected.push_back(i);
            }
        }
        // Digits 1, 2, 3 over three notes of one beam make three entries: number tuplets at them
        // go and the digits stay fingerings. A lone 3 makes one entry, its tuplet stays, and the
        // loop below drops the fingering instead.
        if (collected.size() >= 2) {
            for (const int i : collected)
                m_arcs.RemoveNumberTupletAt(m_fingering.GetAt(i).m_rc);
        }
    }
    // Whatever tuplet is left after the beam loop wins over a fingering at the same place.
    for (int i = m_fingering.GetCount() - 1; i >= 0; --i) {
        if (m_arcs.FindTupletAt(m_fingering.GetAt(i).m_rc) != nullptr)
            m_fingering.RemoveAt(i);
    }
    m_fingering.Sort();
}

void CLocMgrSet::DropTupletsOnTablature()
{
    NotePass("DropTupletsOnTablature");
    if (RecogSettingBool(SETTING_NONSTANDARD_STAVES))
        m_arcs.RemoveTupletsInRegions(m_tabFrets);
}

// Removes dynamics that are really letters of a longer word read by the text recognition. A mark
// is dropped only when the word has more letters than the mark, so for the word mf a single f
// found inside it goes and the mf entry stays.
void CLocMgrSet::DropDynamicsInsideWords(CTextOcr* pOcr)
{
    NotePass("DropDynamicsInsideWords");
    if (pOcr == nullptr)
        return;
    struct TWordRow {
        int nLongerThan;
        std::initializer_list<CLocMgr*> managers;
    };
    // fp as the other two-letter marks: every dynamics manager is searched.
    const TWordRow rows[] = {{4, {&m_pppp, &m_ffff}},
                             {3, {&m_ppp, &m_fff, &m_sfz}},
                             {2, {&m_pp, &m_ff, &m_mf, &m_mp, &m_sf, &m_fp}},
                             {1, {&m_p, &m_f}}};
    for (const COcrSymbolList& line : pOcr->GetLineResults()) {
        for (const COcrSymbolResult& word : line) {
            // A local copy, since it changes below while the recognized word must keep its
            // rectangle.
            CRect w = word.Rect;
            const int nLength = word.Recognized.GetLength();
            for (const TWordRow& row : rows) {
                if (nLength <= row.nLongerThan)
                    continue;
                for (CLocMgr* pManager : row.managers) {
                    for (int i = 0; i < pManager->GetCount(); ++i) {
                        const CRect e = pManager->GetAt(i).m_rc;
                        if (RectsTouch(e, w)) {
                            // One entry at most is removed per manager and word. From then on w is
                            // the removed mark's box, so the managers still to come lose an entry
                            // only where it touches that mark. The break also ends the loop before
                            // the shifted index is used.
                            pManager->RemoveAt(i);
                            w = e;
                            break;
                        }
                    }
                }
            }
        }
    }
}

void CLocMgrSet::RemoveStem(int nStaff, int i)
{
    CLocStaveData* pData = GetStaveData(nStaff);
    // The beams forget the stem first, while index i still names it in the staff's table. The
    // staff must exist: pData is used without a test.
    m_beam.ForgetStem(nStaff, i);
    pData->RemoveStem(i);
}

int CLocMgrSet::FindAllAccidentals()
{
    NotePass("FindAllAccidentals");
    int nGiven = 0;
    for (int s = 0; s < GetStaveCount(); ++s) {
        CLocStaveData& data = *m_staves[s];
        for (int i = 0; i < data.stemCount; ++i) {
            try {
                // The notes are put in order before their accidentals are sought. The handler
                // covers one group, so a group that throws adds nothing to the total and the next
                // one is still tried.
                data.stems[i].SortNotes();
                nGiven += data.stems[i].FindAccidentals(1);
            } catch (const CLocExc&) {
            }
        }
    }
    return nGiven;
}

void CLocMgrSet::SwapMaskBitmap()
{
    NotePass("SwapMaskBitmap");
    // The spare bitmap always owns the copy; which of the two blocks is in
    // the page record is the eraser's to say.
    if (!m_eraser.IsReady() || !m_pSpareBitmap)
        return;
    // Each call toggles: the spare copy goes in when the page's own image is in place, and the
    // page's image goes back otherwise. Two calls therefore restore the start, and an odd number
    // leaves the copy in the page record.
    m_eraser.SwapImage(m_eraser.HoldsPageImage() ? m_pSpareBitmap.get() : m_eraser.GetPageImage());
}

bool CLocMgrSet::SwapPageAndRebuildRuns()
{
    // Nothing to swap counts as success. A false result means the runs could not be rebuilt, with
    // the bitmap already swapped.
    if (!m_eraser.IsReady() || !m_pSpareBitmap)
        return true;
    SwapMaskBitmap();
    return m_eraser.RebuildRunImage() != 0;
}

bool CLocMgrSet::LookUpGuitarChord(const CRect& text, CString* pName, CGuchLibrary* pLibrary)
{
    for (int i = 0; i < m_guitarChord.GetCount(); ++i) {
        auto& entry = static_cast<CLocMgrGuitarChord::TGuitarChordData&>(m_guitarChord.GetAt(i));
        const CRect& r = entry.m_rc;
        const double h = r.Height();
        // The text may overlap the chord box or stand just above it. For a box from 100 to 140 the
        // text's top must lie between 48 and 140 and its bottom below 76, and the two must overlap
        // sideways.
        if (!(text.top < r.bottom && text.bottom > r.top - 0.6 * h && text.top > r.top - 1.3 * h &&
              text.left < r.right && text.right > r.left))
            continue;
        CGuitarChordChunk chunk;
        chunk.Data() = entry.m_chord;
        // The chord is replaced only when the library has a match for the name. The function
        // returns true either way, since the text was recognized as belonging to this chord, and
        // the first chord that fits ends the search.
        if (pName != nullptr && pLibrary != nullptr && chunk.MatchLibraryByLabel(*pLibrary, pName->GetString()))
            entry.m_chord = chunk.GetData();
        return true;
    }
    return false;
}

TOcrPageImages CLocMgrSet::GetOcrPageImages() const
{
    TOcrPageImages images;
    // Without a recognizer or a context the images are returned as constructed, with no field
    // filled in here.
    const TRecogWorkerContext* pContext = m_pRecognizer != nullptr ? m_pRecognizer->GetContext() : nullptr;
    if (pContext != nullptr) {
        images.pPackedDib = pContext->pBitmapHeader;
        images.pImage = pContext->pGreyImage;
        images.pPix = pContext->pTextPage;
    }
    return images;
}

int CLocMgrSet::GetFretboardStringCount() const
{
    return RecogSettingInt(SETTING_FRETBOARD_STRINGS) - 1;
}

} // namespace tv
