// The symbol box router's passes after the cascade: the whole-note search
// over the boxes left, and the rest net, trill and digit passes on the
// untouched page (digits only while text is recognised).

#include "Recognition/SymbolBoxRouter.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/RecogList.h"
#include "Recognition/RestClassifier.h"
#include "Recognition/SingleDigits.h"
#include "Recognition/TrillFinder.h"
#include "Recognition/WholeNoteSearch.h"

#include <algorithm>

namespace tv {

TBox CSymbolBoxRouter::PassBox(const TSymbolBox& box)
{
    return TBox{box.left, box.top, box.right - box.left, box.bottom - box.top};
}

void CSymbolBoxRouter::SearchWholeNotes()
{
    std::vector<TBox> candidates;
    candidates.reserve(static_cast<size_t>(m_boxCount));
    for (int i = 0; i < m_boxCount; ++i)
        candidates.push_back(PassBox(m_boxes[i]));
    CWholeNoteSearch search(m_pSet, m_pPageInfo);
    search.SetCandidates(candidates);
    std::vector<TWholeNoteResult> results;
    search.Run(results);
    // The grouping empties the results.
    std::vector<TWholeNoteResult> notes = results;
    if (m_pStemlessNotes != nullptr)
        GroupWholeNoteChords(results, *m_pStemlessNotes);
    // A head the cascade found from one piece of a cut box would leave the
    // other pieces to the net merge.
    notes.insert(notes.end(), m_cascadeWholeNotes.begin(), m_cascadeWholeNotes.end());
    RemoveBoxesOverWholeNotes(notes);
}

void CSymbolBoxRouter::RemoveBoxesOverWholeNotes(const std::vector<TWholeNoteResult>& notes)
{
    for (const TWholeNoteResult& note : notes) {
        const long long noteArea = static_cast<long long>(note.box.width) * note.box.height;
        for (int i = 0; i < m_boxCount;) {
            const TBox box = PassBox(m_boxes[i]);
            const long long overlap = BoxOverlapArea(note.box, box);
            const long long smaller = std::min(noteArea, static_cast<long long>(box.width) * box.height);
            if (smaller > 0 && overlap * 1000 / smaller >= WHOLE_NOTE_OVERLAP_PER_MILLE)
                RemoveBoxAt(i);
            else
                ++i;
        }
    }
}

void CSymbolBoxRouter::RunUntouchedPagePasses()
{
    // The passes read the ink the eraser took away, such as a rest's parts
    // that touched a located symbol.
    if (!m_pSet->SwapPageAndRebuildRuns()) {
        m_pSet->SwapPageAndRebuildRuns();
        return;
    }
    FindNetRests();
    FindTrills();
    if (RecogSettingBool(SETTING_RECOGNIZE_TEXT))
        FindSingleDigits();
    m_pSet->SwapPageAndRebuildRuns();
}

void CSymbolBoxRouter::FindNetRests()
{
    for (int i = 0; i < m_boxCount;) {
        const TSymbolBox& box = m_boxes[i];
        const int nStaff = NearestStaff(CRect(box.left, box.top, box.right, box.bottom));
        CLocStaveData* pData = m_pSet->GetOrCreateStaveData(nStaff);
        int code = 0;
        const TRestNetResult rest = m_pRestClassifier->NetCheck(PassBox(box), pData, &code);
        if (rest.box.width == 0 || rest.box.height == 0) {
            ++i;
            continue;
        }
        m_pSet->m_rest.AddMerged(nStaff, RectFromXYWH(rest.box), code, rest.label);
        RemoveBoxAt(i);
    }
}

void CSymbolBoxRouter::FindTrills()
{
    const CTrillFinder finder(m_pSet);
    for (int i = 0; i < m_boxCount;) {
        const TSymbolBox& box = m_boxes[i];
        TBox candidate = PassBox(box);
        m_pSet->ClipBoxToPage(candidate);
        const ordivo::SymbolData verdict = finder.FindTrill(candidate);
        const CRect trill = RectFromXYWH(verdict.box);
        // A trill already filed keeps its box; this one stays for the merge.
        if (verdict.label != TRILL_NET_LABEL || m_pSet->m_trill.Intersects(trill)) {
            ++i;
            continue;
        }
        m_pSet->m_trill.Add(NearestStaff(CRect(box.left, box.top, box.right, box.bottom)), trill);
        RemoveBoxAt(i);
    }
}

void CSymbolBoxRouter::FindSingleDigits()
{
    const int nStaves = m_pSet->GetStaveCount();
    for (int i = 0; i < m_boxCount;) {
        const TSymbolBox& box = m_boxes[i];
        const int nStaff = NearestStaff(CRect(box.left, box.top, box.right, box.bottom));
        if (nStaff < 0 || nStaff >= nStaves ||
            !m_pSet->m_singleDigits.AddDigit(PassBox(box), nStaff, m_pSet->GetStaveData(nStaff)->params)) {
            ++i;
            continue;
        }
        RemoveBoxAt(i);
    }
}

} // namespace tv
