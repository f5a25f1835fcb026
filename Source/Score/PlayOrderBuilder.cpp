/*
 * Unrolls a part into the order its systems are played, reading only the marks on their left and
 * right barlines. Build resets the state, scans the marks and starts a recursive walk: Expand goes
 * through a range of systems and hands repeat sections to ExpandRepeatSection, and both use the
 * Run methods, which call Expand again for the stretch to be replayed. They all append to one
 * sequence and share the play counts, the taken and finished jumps and the stop flags. A jump is
 * flagged as taken before its replay starts, which keeps the recursion finite.
 */
#include "Score/PlayOrderBuilder.h"

#include "Score/BarlineChunk.h"
#include "Score/JumpChunk.h"
#include "Score/Part.h"
#include "Score/PassMask.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/SystemSequence.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace tv {

namespace {

// Pass masks have 32 bits, so a section plays at most 32 passes.
constexpr int PLAY_ORDER_MAX_PASSES = 32;
// The D.C. and D.S. instructions that wait for a repeated system's later
// playing.
constexpr int PLAY_ORDER_RETURNING_JUMPS[] = {CJumpChunk::kindDaCapoAlCoda, CJumpChunk::kindDalSegnoAlCoda,
                                              CJumpChunk::kindDaCapoAlFine, CJumpChunk::kindDaCapoAlSegno,
                                              CJumpChunk::kindDalSegnoAlFine};

BOOL EndsRepeatForPlayOrder(const CBarlineChunk* pBarline)
{
    const int nKind = pBarline->GetKind();
    return nKind == CBarlineChunk::kindEndRepeat || nKind == CBarlineChunk::kindEndAndStartRepeat;
}

// A start repeat that does not also end one.
BOOL OnlyStartsRepeatForPlayOrder(const CBarlineChunk* pBarline)
{
    return pBarline->IsStartRepeat() && !EndsRepeatForPlayOrder(pBarline);
}

// -1 for no bit.
int HighestPlayPassBit(int nMask)
{
    // The shift works on an unsigned copy, so a mask with bit 31 set still runs down to zero. Mask
    // 6 (binary 110) takes three rounds and gives 2, the zero-based number of its last pass.
    int nBit = -1;
    for (uint32_t n = static_cast<uint32_t>(nMask); n != 0; n >>= 1)
        ++nBit;
    return nBit;
}

// Bit 0 is the first pass. nPass must stay below 32, as a wider shift is undefined; the cap on the
// pass loop ensures that.
BOOL PlaysInPass(int nMask, int nPass)
{
    return ((static_cast<uint32_t>(nMask) >> nPass) & 1u) != 0;
}

} // namespace

void CPlayOrderBuilder::Build(const CPart* pPart, CSystemSequence& sequence)
{
    sequence.Reset(CSystemSequence::DEFAULT_CAPACITY);
    m_pSequence = &sequence;
    m_done.fill(0);
    m_executed.fill(0);
    m_markSummary.assign(CJumpChunk::LAST_KIND + 1, 0);
    m_bStopAtCoda = m_bStopAtFine = m_bStopAtDaCapo = 0;
    m_bJumpsInsideRepeats = 0;
    m_pManager = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
    if (m_pManager == nullptr)
        return;
    // Must come before the walk: Expand relies on m_bJumpsInsideRepeats and, through AlCodaTaken,
    // on the mark summary.
    Prescan();
    m_playCounts.assign(static_cast<size_t>(m_pManager->GetSystemCount()), 0);
    Expand(0, GetLastIndex());
}

void CPlayOrderBuilder::Prescan()
{
    // Walking backwards, an end repeat opens a repeated region and a start
    // repeat closes it.
    BOOL bInside = FALSE;
    for (int k = GetLastIndex(); k >= 0; --k) {
        const CBarlineChunk* pLeft = GetLeft(k);
        if (pLeft == nullptr)
            continue;
        if (EndsRepeatForPlayOrder(pLeft))
            bInside = TRUE;
        else if (OnlyStartsRepeatForPlayOrder(pLeft))
            bInside = FALSE;
        // Tested after bInside is updated, so a jump on the end-repeat barline itself counts as
        // inside the region and one on a plain start repeat as outside.
        if (bInside && std::any_of(std::begin(PLAY_ORDER_RETURNING_JUMPS), std::end(PLAY_ORDER_RETURNING_JUMPS),
                                   [pLeft](int nKind) { return pLeft->HasJumpOfKind(nKind); })) {
            m_bJumpsInsideRepeats = 1;
            break;
        }
    }
    for (int k = 0; k <= GetLastIndex(); ++k) {
        if (const CBarlineChunk* pLeft = GetLeft(k))
            pLeft->MarkJumpKinds(m_markSummary);
    }
    if (const CBarlineChunk* pLastRight = GetRight(GetLastIndex()))
        pLastRight->MarkJumpKinds(m_markSummary);
}

// Walks nFrom to nTo inclusive. After an al Coda or al Segno replay the walk goes on with the next
// system; the other jumps end it. With D.C. al Coda on the right barline of system 3 and the Coda
// on that of system 1, six systems play as 0 1 2 3 0 1 4 5.
void CPlayOrderBuilder::Expand(int nFrom, int nTo)
{
    int k = nFrom;
    while (k <= nTo) {
        const CBarlineChunk* pLeft = GetLeft(k);
        if ((k == 0 && BeginsWithRepeatSection()) || (pLeft != nullptr && pLeft->IsStartRepeat())) {
            k = ExpandRepeatSection(k, nTo);
            if (k >= nTo)
                return;
            ++k;
            continue;
        }
        AppendSystem(k);
        if (RightHasMark(k, CJumpChunk::kindDaCapoAlFine) && !m_done[jumpDaCapoAlFine]) {
            RunAlFine(jumpDaCapoAlFine, FALSE);
            return;
        }
        if (RightHasMark(k, CJumpChunk::kindDalSegnoAlFine) && !m_done[jumpDalSegnoAlFine]) {
            RunAlFine(jumpDalSegnoAlFine, TRUE);
            return;
        }
        // A jump inside a repeated region waits for the system's later
        // playing.
        if (m_playCounts[static_cast<size_t>(k)] > 1 || !m_bJumpsInsideRepeats) {
            if (RightHasMark(k, CJumpChunk::kindDaCapoAlSegno)) {
                RunDaCapoAlSegno();
            } else if (RightHasMark(k, CJumpChunk::kindDaCapoAlCoda)) {
                RunAlCoda(jumpDaCapoAlCoda, FALSE);
            } else if (RightHasMark(k, CJumpChunk::kindDalSegnoAlCoda)) {
                RunAlCoda(jumpDalSegnoAlCoda, TRUE);
            } else if (RightHasMark(k, CJumpChunk::kindDalSegno) && !m_done[jumpDalSegno]) {
                RunDalSegno();
                return;
            } else if (RightHasMark(k, CJumpChunk::kindToCoda) && !m_done[jumpToCoda] && AlCodaTaken()) {
                // The walk ends even when RunToCoda adds nothing: on an al-Coda pass the outer
                // walk then goes on behind the al-Coda mark.
                RunToCoda();
                return;
            } else if (RightHasMark(k, CJumpChunk::kindDaCapo) && !m_done[jumpDaCapo]) {
                // From the start once more, up to this system.
                m_done[jumpDaCapo] = 1;
                // Lowering nTo lets the same loop end at this mark the second time. A D.C. after
                // system 2 gives 0 1 2 0 1 2, and this walk never reaches system 3.
                nTo = k;
                k = 0;
                continue;
            }
        }
        ++k;
    }
}

// Finds the section's end, gives each system a mask of the passes it plays in, then runs through
// the section once per pass. With two passes and masks 3, 1 and 2 for systems 0 to 2 the order is
// 0 1 0 2.
int CPlayOrderBuilder::ExpandRepeatSection(int nStart, int nEnd)
{
    const int nLast = GetLastIndex();
    int nSectionEnd = std::min(nEnd, nLast);
    for (int i = nStart; i <= nSectionEnd; ++i) {
        const CBarlineChunk* pRight = GetRight(i);
        // A barline with ending numbers does not close the section even when it ends a repeat,
        // because the ending it opens still belongs to the section.
        if (pRight != nullptr && pRight->GetEndingNumbers() == 0
            && (pRight->IsEndingStop() || EndsRepeatForPlayOrder(pRight))) {
            nSectionEnd = i;
            break;
        }
    }

    // Which passes each system plays in: endings restrict a system to
    // theirs, an ending that starts a repeat of its own repeats inside it.
    const CBarlineChunk* pStartLeft = GetLeft(nStart);
    int nPasses = pStartLeft != nullptr ? pStartLeft->GetRepeatCount() : CBarlineChunk::DEFAULT_REPEAT_COUNT;
    std::vector<tagPassMask> records(static_cast<size_t>(nSectionEnd - nStart + 1));
    tagPassMask current;
    int nUnionMask = 0;
    for (int s = nStart; s <= nSectionEnd; ++s) {
        if (const CBarlineChunk* pLeft = GetLeft(s)) {
            // The stop comes before the new numbers, as one barline may close an ending and open
            // the next. In between, current carries over, so every system of a longer ending gets
            // its mask.
            if (pLeft->IsEndingStop())
                current.Reset();
            const int nEndings = static_cast<int>(pLeft->GetEndingNumbers());
            if (nEndings != 0) {
                current.mask = nEndings;
                if (pLeft->IsStartRepeat() && s != nStart) {
                    current.repeatMask = nEndings;
                    current.count = pLeft->GetRepeatCount();
                }
                nPasses = std::max(nPasses, HighestPlayPassBit(nEndings) + 1);
            }
        }
        records[static_cast<size_t>(s - nStart)] = current;
        nUnionMask |= current.repeatMask;
    }
    for (tagPassMask& record : records)
        record.Expand(nUnionMask, nPasses);
    for (const tagPassMask& record : records)
        nPasses = std::max(nPasses, HighestPlayPassBit(record.mask) + 1);

    for (int j = 0; j < std::min(nPasses, PLAY_ORDER_MAX_PASSES); ++j) {
        for (int s = nStart; s <= nSectionEnd; ++s) {
            const int nMask = records[static_cast<size_t>(s - nStart)].mask;
            if (!PlaysInPass(nMask, j))
                continue;
            AppendSystem(s);
            // Needed only in repeat sections, where the target can be met with passes still to
            // come; elsewhere nTo ends the replay. Returning nEnd makes the calling Expand stop as
            // well.
            if ((m_bStopAtFine && RightHasMark(s, CJumpChunk::kindFine))
                || (m_bStopAtDaCapo && RightHasMark(s, CJumpChunk::kindDaCapo))
                || (m_bStopAtCoda && RightHasMark(s, CJumpChunk::kindCoda)))
                return nEnd;
            if (RightHasMark(s, CJumpChunk::kindToCoda) && !m_done[jumpToCoda] && AlCodaTaken()) {
                const int nCoda = FindTarget(CJumpChunk::kindCoda);
                if (nCoda >= nStart && nCoda <= nSectionEnd) {
                    m_done[jumpToCoda] = 1;
                    // The loop's ++s then lands on the Coda system, within the same pass.
                    s = nCoda - 1;
                    continue;
                }
                RunToCoda();
                return EXPANSION_OVER;
            }
            // The other jumps only on the system's last pass.
            if (HighestPlayPassBit(nMask) != j)
                continue;
            if (RightHasMark(s, CJumpChunk::kindDaCapoAlSegno)) {
                RunDaCapoAlSegno();
            } else if (RightHasMark(s, CJumpChunk::kindDaCapoAlCoda)
                       || RightHasMark(s, CJumpChunk::kindDalSegnoAlCoda)) {
                const BOOL bDalSegno = !RightHasMark(s, CJumpChunk::kindDaCapoAlCoda);
                // -1 (already taken, or a target missing) lets the pass go on with the next
                // system. A Coda at nStart - 1 is still usable, since ++s leads to nStart;
                // anything lower would index the records below zero.
                const int nCoda = RunAlCoda(bDalSegno ? jumpDalSegnoAlCoda : jumpDaCapoAlCoda, bDalSegno);
                // The pass goes on after the Coda; a Coda before the section
                // ends the pass, whose records cover only the section.
                if (nCoda >= 0)
                    s = nCoda >= nStart - 1 ? nCoda : nSectionEnd;
            } else if (RightHasMark(s, CJumpChunk::kindDaCapoAlFine) && !m_done[jumpDaCapoAlFine]) {
                RunAlFine(jumpDaCapoAlFine, FALSE);
                return EXPANSION_OVER;
            } else if (RightHasMark(s, CJumpChunk::kindDalSegnoAlFine) && !m_done[jumpDalSegnoAlFine]) {
                RunAlFine(jumpDalSegnoAlFine, TRUE);
                return EXPANSION_OVER;
            } else if (RightHasMark(s, CJumpChunk::kindDalSegno) && !m_done[jumpDalSegno]) {
                m_done[jumpDalSegno] = 1;
                const int nSegno = FindTarget(CJumpChunk::kindSegno);
                if (nSegno >= nStart && nSegno <= nSectionEnd) {
                    s = nSegno - 1;
                    continue;
                }
                if (nSegno >= 0)
                    Expand(nSegno, nLast);
                return EXPANSION_OVER;
            } else if (RightHasMark(s, CJumpChunk::kindDaCapo) && !m_done[jumpDaCapo]) {
                m_done[jumpDaCapo] = 1;
                // The flag ends the replay when it first meets this mark, not after all passes.
                // Systems 0 and 1 played twice with a D.C. after 1 give 0 1 0 1 0 1.
                ExpandStoppingAt(m_bStopAtDaCapo, 0, s);
            }
        }
    }
    return nSectionEnd;
}

BOOL CPlayOrderBuilder::BeginsWithRepeatSection() const
{
    for (int k = 0; k <= GetLastIndex(); ++k) {
        const CBarlineChunk* pRight = GetRight(k);
        if (pRight == nullptr)
            continue;
        // The end test comes first, so a barline that both ends and starts a repeat counts as an
        // end.
        if (pRight->GetEndingNumbers() != 0 || EndsRepeatForPlayOrder(pRight))
            return TRUE;
        if (pRight->IsStartRepeat())
            return FALSE;
    }
    return FALSE;
}

void CPlayOrderBuilder::AppendSystem(int k)
{
    // The entry gets the count before it is raised: 0 for the first playing, 2 for the third.
    int& nCount = m_playCounts[static_cast<size_t>(k)];
    m_pSequence->Append({k, m_pManager->GetSystem(k), nCount});
    ++nCount;
}

CBarlineChunk* CPlayOrderBuilder::GetLeft(int k) const
{
    const CSystem* pSystem = m_pManager->GetSystem(k);
    return pSystem != nullptr ? pSystem->GetLeftBarline() : nullptr;
}

CBarlineChunk* CPlayOrderBuilder::GetRight(int k) const
{
    const CSystem* pSystem = m_pManager->GetSystem(k);
    return pSystem != nullptr ? pSystem->GetRightBarline() : nullptr;
}

BOOL CPlayOrderBuilder::RightHasMark(int k, int nKind) const
{
    const CBarlineChunk* pRight = GetRight(k);
    return pRight != nullptr && pRight->HasJumpOfKind(nKind);
}

int CPlayOrderBuilder::GetLastIndex() const
{
    return m_pManager->GetSystemCount() - 1;
}

// Gives the system to start from, while FindRightMark gives the one to stop after. One past the
// last makes Expand play nothing.
int CPlayOrderBuilder::FindTarget(int nKind) const
{
    for (int k = 0; k <= GetLastIndex(); ++k) {
        const CBarlineChunk* pLeft = GetLeft(k);
        if (pLeft != nullptr && pLeft->HasJumpOfKind(nKind))
            return k;
    }
    return RightHasMark(GetLastIndex(), nKind) ? GetLastIndex() + 1 : -1;
}

int CPlayOrderBuilder::FindRightMark(int nKind) const
{
    for (int k = 0; k <= GetLastIndex(); ++k) {
        if (RightHasMark(k, nKind))
            return k;
    }
    return -1;
}

BOOL CPlayOrderBuilder::AlCodaTaken() const
{
    return (!m_markSummary[CJumpChunk::kindDaCapoAlCoda] || m_done[jumpDaCapoAlCoda])
           && (!m_markSummary[CJumpChunk::kindDalSegnoAlCoda] || m_done[jumpDalSegnoAlCoda]);
}

BOOL CPlayOrderBuilder::NoAlCodaPending() const
{
    // m_done is set when a jump starts, m_executed only when its replay has returned. During the
    // pass of a part's only al-Coda jump AlCodaTaken is therefore true and this still false.
    return (!m_markSummary[CJumpChunk::kindDaCapoAlCoda] || m_executed[jumpDaCapoAlCoda])
           && (!m_markSummary[CJumpChunk::kindDalSegnoAlCoda] || m_executed[jumpDalSegnoAlCoda]);
}

BOOL CPlayOrderBuilder::TakeJump(Jump jump)
{
    if (m_done[jump])
        return FALSE;
    m_done[jump] = 1;
    return TRUE;
}

int CPlayOrderBuilder::RunAlCoda(Jump jump, BOOL bFromSegno)
{
    if (!TakeJump(jump))
        return -1;
    const int nFrom = bFromSegno ? FindTarget(CJumpChunk::kindSegno) : 0;
    const int nCoda = FindRightMark(CJumpChunk::kindCoda);
    if (nFrom < 0 || nCoda < 0)
        return -1;
    ExpandStoppingAt(m_bStopAtCoda, nFrom, nCoda);
    m_executed[jump] = 1;
    return nCoda;
}

void CPlayOrderBuilder::RunAlFine(Jump jump, BOOL bFromSegno)
{
    if (!TakeJump(jump))
        return;
    const int nFrom = bFromSegno ? FindTarget(CJumpChunk::kindSegno) : 0;
    const int nFine = FindRightMark(CJumpChunk::kindFine);
    if (nFrom < 0 || nFine < 0)
        return;
    ExpandStoppingAt(m_bStopAtFine, nFrom, nFine);
    m_executed[jump] = 1;
}

void CPlayOrderBuilder::RunDaCapoAlSegno()
{
    if (!TakeJump(jumpDaCapoAlSegno))
        return;
    // The right barline is searched because the replay stops just before the segno. With the segno
    // after system 1 and the instruction after system 3 the order is 0 1 2 3 0 1 4.
    const int nSegno = FindRightMark(CJumpChunk::kindSegno);
    if (nSegno < 0)
        return;
    Expand(0, nSegno);
    m_executed[jumpDaCapoAlSegno] = 1;
}

void CPlayOrderBuilder::RunDalSegno()
{
    if (!TakeJump(jumpDalSegno))
        return;
    const int nSegno = FindTarget(CJumpChunk::kindSegno);
    if (nSegno >= 0)
        Expand(nSegno, GetLastIndex());
}

void CPlayOrderBuilder::RunToCoda()
{
    // The pending test must come first: a To Coda met during an al-Coda pass is then not used up
    // and can be taken on a later playing.
    if (!NoAlCodaPending() || !TakeJump(jumpToCoda))
        return;
    const int nCoda = FindTarget(CJumpChunk::kindCoda);
    if (nCoda >= 0 && !m_bStopAtCoda)
        Expand(nCoda, GetLastIndex());
}

void CPlayOrderBuilder::ExpandStoppingAt(BYTE& bStop, int nFrom, int nTo)
{
    // Replays can nest, so the old value is restored instead of 0; otherwise an inner one would
    // switch off the outer one's stop.
    const BYTE bWas = bStop;
    bStop = 1;
    Expand(nFrom, nTo);
    bStop = bWas;
}

} // namespace tv
