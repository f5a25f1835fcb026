// The marks, dots and accidentals that two symbols claim: dots lying on
// rests, staccato dots that are a head's augmentation dot, accidentals of a
// key signature, and marks that are other symbols or belong to two groups.

#include "Recognition/LocMgrSet.h"

#include "Recognition/LocExc.h"

#include <algorithm>
#include <climits>

namespace tv {

namespace {

// The duration code of a rest entry.
int MarksRestCode(const CLocMgr::TLocMgrData& entry)
{
    // The code sits in the low four bits of m_value and the rest is masked off, so a value of 0x25
    // reads as 5.
    return entry.m_value & 0xF;
}

// Whether the rectangle touches a rest entry of duration code 5.
bool MarksTouchEighthRest(const CLocMgr& rests, const CRect& rect)
{
    // Scans the whole rest list without looking at m_staff, so a rest of another staff counts as
    // well.
    for (int i = 0; i < rests.GetCount(); ++i) {
        const CLocMgr::TLocMgrData& rest = rests.GetAt(i);
        if (MarksRestCode(rest) == 5 && RectsTouch(rest.m_rc, rect))
            return true;
    }
    return false;
}

// The comparisons are strict: boxes that merely share an edge, such as one ending at x = 10 and
// one starting there, do not intersect.
bool MarksBoxesIntersect(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

// Walks rests and groups together with one cursor per staff. The cursor never moves back, so the
// scan relies on both the groups and the rests of a staff running right to left.
void CLocMgrSet::DropDotsAtRests()
{
    NotePass("DropDotsAtRests");
    const int nStaves = GetStaveCount();
    int nCursorStaff = -1;
    int nCursor = 0;
    try {
        for (int r = 0; r < m_rest.GetCount(); ++r) {
            const CLocMgr::TLocMgrData& rest = m_rest.GetAt(r);
            const int nCode = MarksRestCode(rest);
            // The range test must come before m_staves is indexed with the rest's staff.
            if ((nCode != 5 && nCode != 6) || rest.m_staff < 0 || rest.m_staff >= nStaves)
                continue;
            if (rest.m_staff != nCursorStaff) {
                nCursorStaff = rest.m_staff;
                nCursor = 0;
            }
            CLocStaveData& data = *m_staves[rest.m_staff];
            const CRect& R = rest.m_rc;
            // The reach is half a staff height. With a height of 40 and a rest starting at x =
            // 200, groups whose heads end at 180 to 199 are tested, and one ending at 179 stops
            // the scan.
            const int h = data.params.staffHeight / 2;
            for (; nCursor < data.stemCount; ++nCursor) {
                CLocStem& stem = data.stems[nCursor];
                // The groups go right to left: this one and the rest lie
                // well beyond the rest.
                if (stem.headsBox.right < R.left - h)
                    break;
                if (stem.headsBox.right < R.left)
                    stem.ClearDotsIn(R);
            }
        }
    } catch (const CLocExc&) {
        // The changes made so far stay.
    }
}

// Settles each claim by distance: the mark's to the nearest head of its own group against the
// dot's to the head that carries it.
void CLocMgrSet::ResolveStaccatoDots()
{
    NotePass("ResolveStaccatoDots");
    const int n = GetStaveCount();
    for (int s = 0; s < n; ++s) {
        CLocStaveData& data = *m_staves[s];
        for (int k = 0; k < data.stemCount; ++k) {
            CLocStem& T = data.stems[k];
            if ((T.marks & 0xC00) == 0)
                continue;
            const CRect B = (T.marks & 0x400) != 0 ? T.markBoxes[CLocStem::markStaccatoAbove]
                                                   : T.markBoxes[CLocStem::markStaccatoBelow];
            const CPoint markCentre = BoxCentre(B);
            // A group without heads keeps this maximum, so any single dot that intersects its mark
            // wins.
            long long m = LLONG_MAX;
            for (int h = 0; h < T.noteCount; ++h)
                m = std::min(m, SquaredDistance(markCentre, BoxCentre(T.notes[h].headBox)));
            // Neighbouring staves are searched too, clamped to the valid range. The test of the
            // mark bits ends this loop and the next one once the staccato is gone, since the break
            // below leaves just the heads loop.
            for (int t = std::max(0, s - 1); t <= std::min(n - 1, s + 1) && (T.marks & 0xC00) != 0; ++t) {
                CLocStaveData& other = *m_staves[t];
                for (int g = 0; g < other.stemCount && (T.marks & 0xC00) != 0; ++g) {
                    CLocStem& G = other.stems[g];
                    for (int h = 0; h < G.noteCount; ++h) {
                        const CLocNote& N = G.notes[h];
                        if (N.dots != 1 || !MarksBoxesIntersect(N.dotsBox, B))
                            continue;
                        const long long d =
                            SquaredDistance(BoxCentre(N.dotsBox), BoxCentre(N.headBox));
                        // With the mark 12 pixels from its own head, m is 144. A dot 10 pixels
                        // from its head gives 100 and the staccato goes; at 15 it gives 225 and
                        // the staccato stays. A tie also keeps the staccato.
                        if (d < m) {
                            // The head's dot: the group has no staccato.
                            T.marks &= ~0xC00;
                            break;
                        }
                        G.ClearDotsIn(B);
                    }
                }
            }
        }
    }
}

void CLocMgrSet::ResolveKeySignatureAccidentals()
{
    NotePass("ResolveKeySignatureAccidentals");
    const int nStaves = GetStaveCount();
    int nCursorStaff = -1;
    int nCursor = 0;
    try {
        for (int e = 0; e < m_keySign.GetCount();) {
            TKeySignData& entry = m_keySign.KeyAt(e);
            if (entry.m_staff != nCursorStaff) {
                nCursorStaff = entry.m_staff;
                nCursor = 0;
            }
            if (entry.m_staff < 0 || entry.m_staff >= nStaves) {
                ++e;
                continue;
            }
            CLocStaveData& data = *m_staves[entry.m_staff];
            // A copy, so the bounds tested below stay as read here whatever happens to the entry.
            const CRect K = entry.m_rc;
            bool bRemoved = false;
            // The groups checked are those whose box spans the signature's right edge. With
            // K.right at 100, a box from 100 to 115 is passed over, one from 95 to 110 is checked,
            // and one ending at 99 stops the scan with the cursor still on it.
            for (; nCursor < data.stemCount; ++nCursor) {
                CLocStem& stem = data.stems[nCursor];
                if (stem.box.right < K.right)
                    break;
                if (stem.box.left >= K.right)
                    continue;
                int nRejected = 0;
                stem.CheckKeySignature(entry, nRejected);
                if (nRejected != 0) {
                    // The cursor stays on this group, so the next entry of the same staff is
                    // tested against it too. The index e is not advanced, because the following
                    // entry moves into this place.
                    m_keySign.RemoveAt(e);
                    bRemoved = true;
                    break;
                }
            }
            if (!bRemoved)
                ++e;
        }
    } catch (const CLocExc&) {
        // The changes made so far stay.
    }
}

void CLocMgrSet::ResolveMarks()
{
    NotePass("ResolveMarks");
    // The pairs of bit and box slot in the order their owners are settled;
    // the mordents take no part.
    static constexpr int DUPLICATE_PAIRS[][2] = {{0x10, 4},  {0x20, 5},  {0x1, 0},     {0x2, 1},
                                                 {0x4, 2},   {0x8, 3},   {0x40, 6},    {0x80, 7},
                                                 {0x100, 8}, {0x200, 9}, {0x400, 10}, {0x800, 11}};
    for (int s = 0; s < GetStaveCount(); ++s) {
        CLocStaveData& data = *m_staves[s];
        for (int i = 0; i < data.stemCount; ++i) {
            CLocStem& S = data.stems[i];
            if (S.marks == 0)
                continue;
            if ((S.marks & 0x2) != 0) {
                CRect grid = S.markBoxes[CLocStem::markDownBow];
                // A second copy, so the beam lookup starts from the stored box even if the grid
                // lookup changes its argument.
                CRect beam = grid;
                if (FindGuitarGridAt(grid) || FindBeamAt(beam, 0))
                    S.marks &= ~0x2;
            }
            if ((S.marks & 0x4) != 0) {
                CRect grid = S.markBoxes[CLocStem::markFermataAbove];
                if (FindGuitarGridAt(grid))
                    S.marks &= ~0x4;
            }
            if ((S.marks & 0x1) != 0 && MarksTouchEighthRest(m_rest, S.markBoxes[CLocStem::markUpBow]))
                S.marks &= ~0x1;
            // Runs after the checks above, so a bow or fermata they rejected cannot take the mark
            // from a neighbouring group.
            for (const auto& pair : DUPLICATE_PAIRS)
                DropDuplicateMark(s, i, pair[0], pair[1]);
            if ((S.marks & 0x80) != 0) {
                // Every dynamics mark counts here, fp too.
                CRect mark = S.markBoxes[CLocStem::markStrongAccentBelow];
                if (MarksTouchEighthRest(m_rest, mark) || IsDynamicOrPedal(mark))
                    S.marks &= ~0x80;
            }
        }
    }
}

// Compares group i with later groups alone; the caller's ascending order has already settled the
// earlier ones.
void CLocMgrSet::DropDuplicateMark(int nStaff, int i, int bit, int slot)
{
    CLocStaveData& data = *GetStaveData(nStaff);
    CLocStem& A = *data.GetStem(i);
    if ((A.marks & bit) == 0)
        return;
    // Odd slots from 3 up lie below the group. Slot 1, the down bow, is odd but is measured above,
    // like slot 0.
    const bool bBelow = slot % 2 == 1 && slot > 1;
    // How far the mark reaches beyond its group's box on its side.
    auto sticksOut = [bBelow, slot](const CLocStem& stem) {
        return bBelow ? stem.markBoxes[slot].bottom - stem.box.bottom : stem.box.top - stem.markBoxes[slot].top;
    };
    for (int j = i + 1; j < data.stemCount; ++j) {
        CLocStem& B = data.stems[j];
        if (B.box.right < A.box.left || A.box.right < B.box.left)
            break;
        if ((B.marks & bit) == 0 || !MarksBoxesIntersect(A.markBoxes[slot], B.markBoxes[slot]))
            continue;
        // The group the mark reaches beyond least keeps it. For a mark above with its top at 50,
        // box tops of 80 for A and 70 for B give 30 and 20, so A loses it. On a tie A keeps it.
        if (sticksOut(B) < sticksOut(A)) {
            A.marks &= ~bit;
            return;
        }
        B.marks &= ~bit;
    }
}

} // namespace tv
