#pragma once
// Atoms over barlines and the jump marks they carry. Their path names the
// part, the barline at the chunk level and a jump at the stem level; only
// the part is resolved through the path, the barline is looked up in the
// part and the jump in the barline at every apply.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Undo/ScoreAtomOperation.h"

namespace tv {

class CBarlineChunk;
class CJumpChunk;

class COpBarlineBase : public CScoreAtomOperation {
protected:
    COpBarlineBase(CBarlineChunk* pBarline, int nMergeKey);
    // The jump's barline, and the jump.
    COpBarlineBase(CJumpChunk* pJump, int nMergeKey);
    COpBarlineBase(const CScoreAtomOperation& source, int nMergeKey) : CScoreAtomOperation(source, nMergeKey) {}

    // Null when the path, the barline or the jump does not resolve.
    CBarlineChunk* GetBarline();
    CJumpChunk* GetJump();
    int GetJumpId() const { return m_path.m_nIds[CScoreObjectPath::levelStem]; }
};

// One parameter of the barline (CBarlineChunk::ApplyParam).
class COpBarlineParam : public COpBarlineBase {
public:
    COpBarlineParam(CBarlineChunk* pBarline, int nParam, int nValue);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpBarlineParam(const COpBarlineParam& source, int nOld, int nNew);

    int m_nParam;
    int m_nOld;
    int m_nNew;
};

// Whether an alternative ending stops at the barline; the part renumbers
// its bars.
class COpBarlineAltRepeatEnd : public COpBarlineBase {
public:
    COpBarlineAltRepeatEnd(CBarlineChunk* pBarline, BOOL bStop);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpBarlineAltRepeatEnd(const COpBarlineAltRepeatEnd& source, BOOL bOld, BOOL bNew);

    BOOL m_bOld;
    BOOL m_bNew;
};

// The numbers of the alternative endings that start at the barline; the
// part renumbers its bars.
class COpBarlineAltRepeatNum : public COpBarlineBase {
public:
    COpBarlineAltRepeatNum(CBarlineChunk* pBarline, DWORD dwEndings);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpBarlineAltRepeatNum(const COpBarlineAltRepeatNum& source, DWORD dwOld, DWORD dwNew);

    DWORD m_dwOld;
    DWORD m_dwNew;
};

// A new jump of the id and kind at the end of the barline's list.
class COpJumpSymbolIns : public COpBarlineBase {
public:
    COpJumpSymbolIns(CBarlineChunk* pBarline, int nJumpId, int nKind);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpJumpSymbolDel;
    COpJumpSymbolIns(const CScoreAtomOperation& source, int nKind);

    int m_nKind;
};

// Takes the jump out of its barline and destroys it.
class COpJumpSymbolDel : public COpBarlineBase {
public:
    explicit COpJumpSymbolDel(CJumpChunk* pJump);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpJumpSymbolIns;
    COpJumpSymbolDel(const CScoreAtomOperation& source, int nKind);

    int m_nKind;
};

// Both placement words of a jump. A drag folds into one: a later move of
// the same jump that starts where this one ends.
class COpJumpSymbolPos : public COpBarlineBase {
public:
    COpJumpSymbolPos(CJumpChunk* pJump, int nY, int nXOffset);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;
    BOOL CanMerge(const COperation& later) const override;
    BOOL Merge(std::unique_ptr<COperation> later) override;

private:
    COpJumpSymbolPos(const COpJumpSymbolPos& source, int nOldY, int nOldX, int nNewY, int nNewX);

    int m_nOldY;
    int m_nOldX;
    int m_nNewY;
    int m_nNewX;
};

class COpHideJumpSymbol : public COpBarlineBase {
public:
    COpHideJumpSymbol(CJumpChunk* pJump, BOOL bHidden);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpHideJumpSymbol(const COpHideJumpSymbol& source, BOOL bOld, BOOL bNew);

    BOOL m_bOld;
    BOOL m_bNew;
};

} // namespace tv
