#pragma once
// Atoms over barlines and the jump marks they carry. Their path names the
// part, the barline at the chunk level and a jump at the stem level; only
// the part is resolved through the path, the barline is looked up in the
// part and the jump in the barline at every apply.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/BarlineChunk.h"
#include "Score/JumpChunk.h"
#include "Undo/ScoreAtomOperation.h"
#include "Undo/ValueChangeOperation.h"

namespace tv {

class CBarlineChunk;
class CJumpChunk;

class COpBarlineBase : public CScoreAtomOperation {
public:
    using Target = CBarlineChunk;

protected:
    COpBarlineBase(CBarlineChunk* pBarline, int nMergeKey);
    // The jump's barline, and the jump.
    COpBarlineBase(CJumpChunk* pJump, int nMergeKey);
    COpBarlineBase(const CScoreAtomOperation& source, int nMergeKey) : CScoreAtomOperation(source, nMergeKey) {}

    // Null when the path, the barline or the jump does not resolve.
    CBarlineChunk* GetBarline();
    CJumpChunk* GetJump();
    int GetJumpId() const { return m_path.m_nIds[CScoreObjectPath::levelStem]; }
    CBarlineChunk* GetTarget() { return GetBarline(); }
};

// The atoms that set a value of one jump.
class COpJumpBase : public COpBarlineBase {
public:
    using Target = CJumpChunk;

protected:
    using COpBarlineBase::COpBarlineBase;
    CJumpChunk* GetTarget() { return GetJump(); }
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

// Both placement words of a jump.
struct tagJumpPlacement {
    int nY;
    int nXOffset;
    bool operator==(const tagJumpPlacement&) const = default;
};

// The values of barlines and jumps; CBarlineChunk, CJumpChunk and CChunk
// keep their setters for this table.
struct CBarlineValueAtoms {
    // One parameter of the barline (CBarlineChunk::ApplyParam).
    using COpBarlineParam = CValueChangeOperation<COpBarlineBase, &CBarlineChunk::GetParam, &CBarlineChunk::ApplyParam>;
    // Whether an alternative ending stops at the barline; the part
    // renumbers its bars.
    using COpBarlineAltRepeatEnd =
        CValueChangeOperation<COpBarlineBase, &CBarlineChunk::IsEndingStop, &CBarlineChunk::StoreEndingStop>;
    // The numbers of the alternative endings that start at the barline; the
    // part renumbers its bars.
    using COpBarlineAltRepeatNum =
        CValueChangeOperation<COpBarlineBase, &CBarlineChunk::GetEndingNumbers, &CBarlineChunk::StoreEndingNumbers>;

    static tagJumpPlacement GetJumpPlacement(const CJumpChunk& jump);
    static void SetJumpPlacement(CJumpChunk& jump, const tagJumpPlacement& placement);
    // A drag folds into one: a later move of the same jump that starts
    // where this one ends.
    using COpJumpSymbolPos = CValueChangeOperation<COpJumpBase, &GetJumpPlacement, &SetJumpPlacement, 6>;
    using COpHideJumpSymbol = CValueChangeOperation<COpJumpBase, &CJumpChunk::IsHidden, &CJumpChunk::SetHiddenFlag>;
};
using COpBarlineParam = CBarlineValueAtoms::COpBarlineParam;
using COpBarlineAltRepeatEnd = CBarlineValueAtoms::COpBarlineAltRepeatEnd;
using COpBarlineAltRepeatNum = CBarlineValueAtoms::COpBarlineAltRepeatNum;
using COpJumpSymbolPos = CBarlineValueAtoms::COpJumpSymbolPos;
using COpHideJumpSymbol = CBarlineValueAtoms::COpHideJumpSymbol;

} // namespace tv
