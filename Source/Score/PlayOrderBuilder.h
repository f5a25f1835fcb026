#pragma once
// Unrolls a part's repeats, endings and navigation marks (D.C., D.S., Fine,
// Coda and their combinations) into the order its systems are played.
// Every jump is taken at most once, so the expansion always ends.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>
#include <vector>

namespace tv {

class CBarlineChunk;
class CPart;
class CSystemManager;
class CSystemSequence;

class CPlayOrderBuilder {
public:
    // Fills the sequence with the part's play order. A builder serves one
    // build.
    void Build(const CPart* pPart, CSystemSequence& sequence);

private:
    // The jumps, each taken at most once.
    enum Jump {
        jumpDaCapoAlCoda,
        jumpDalSegnoAlCoda,
        jumpDaCapoAlFine,
        jumpDaCapoAlSegno,
        jumpDalSegnoAlFine,
        jumpToCoda,
        jumpDaCapo,
        jumpDalSegno,
        jumpCount
    };
    // What ExpandRepeatSection returns when the whole expansion is over.
    static constexpr int EXPANSION_OVER = 0x7FFFFFFF;

    // The marks of every left barline and of the last right barline; which
    // D.C. or D.S. instructions stand inside a repeated region.
    void Prescan();
    void Expand(int nFrom, int nTo);
    // Plays the repeat section starting at nStart for all its passes; the
    // index of its last system, nEnd when a stop mark ended the expansion,
    // EXPANSION_OVER after a jump that ends it.
    int ExpandRepeatSection(int nStart, int nEnd);
    // Whether the part opens with a repeat section that has no start repeat.
    BOOL BeginsWithRepeatSection() const;

    void AppendSystem(int k);
    CBarlineChunk* GetLeft(int k) const;
    CBarlineChunk* GetRight(int k) const;
    BOOL RightHasMark(int k, int nKind) const;
    int GetLastIndex() const;
    // The first system whose left barline carries the mark, else one past
    // the last when the last right barline carries it; -1 for none.
    int FindTarget(int nKind) const;
    // The first system whose right barline carries the mark; -1 for none.
    int FindRightMark(int nKind) const;
    // Every D.C. or D.S. al Coda of the part has been taken: a To Coda
    // before them is passed over on the way to them.
    BOOL AlCodaTaken() const;
    // No D.C. or D.S. al Coda of the part is still to be played to its end:
    // a To Coda met on an al-Coda pass ends that pass, and the part goes on
    // after the al-Coda mark.
    BOOL NoAlCodaPending() const;
    BOOL TakeJump(Jump jump);

    // The jump passes. A D.C. al Coda or al Fine plays from the start, a
    // D.S. from the segno, up to the Coda or the Fine; the al-Coda ones give
    // the system that ends them, -1 when a target is missing.
    int RunAlCoda(Jump jump, BOOL bFromSegno);
    void RunAlFine(Jump jump, BOOL bFromSegno);
    void RunDaCapoAlSegno();
    void RunDalSegno();
    void RunToCoda();
    // Expands with the stop flag set, restoring it after.
    void ExpandStoppingAt(BYTE& bStop, int nFrom, int nTo);

    CSystemManager* m_pManager = nullptr;
    CSystemSequence* m_pSequence = nullptr;
    std::vector<int> m_playCounts;
    std::array<BYTE, jumpCount> m_done{};
    std::array<BYTE, jumpCount> m_executed{};
    // Indexed by mark kind.
    std::vector<BYTE> m_markSummary;
    BYTE m_bStopAtCoda = 0;
    BYTE m_bStopAtFine = 0;
    BYTE m_bStopAtDaCapo = 0;
    BYTE m_bJumpsInsideRepeats = 0;
};

} // namespace tv
