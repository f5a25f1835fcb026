#pragma once
// The base of atoms that address a MIDI object by its id path. They keep no
// cache: the path is resolved before every apply.

#include "Undo/ObjectPath.h"
#include "Undo/Operation.h"

namespace tv {

class CMidiAtomOperation : public CAtomOperation {
public:
    void Bind(COperationDocument& document) override;
    BOOL IsSameTarget(const CAtomOperation& other) const override;

    void SetPathId(int nLevel, int nId) { m_path.m_nIds[nLevel] = nId; }
    void SetRoot(CMidiPathRoot* pRoot) { m_pRoot = pRoot; }
    CMidiPathRoot* GetRoot() const { return m_pRoot; }
    const CMidiObjectPath& GetPath() const { return m_path; }
    int GetDepth() const { return m_nDepth; }

protected:
    explicit CMidiAtomOperation(int nMergeKey = 0) : CAtomOperation(nMergeKey) {}
    // Raw construction for an inverse: ids, depth and root, never pointers.
    CMidiAtomOperation(const CMidiAtomOperation& source, int nMergeKey);

    BOOL ResolvePath() { return m_path.Resolve(m_pRoot, m_nDepth); }
    void* GetPathObject(int nLevel) const { return m_path.m_pObjects[nLevel]; }
    void SetDepth(int nDepth) { m_nDepth = nDepth; }

    CMidiObjectPath m_path;
    CMidiPathRoot* m_pRoot = nullptr;
    int m_nDepth = CMidiObjectPath::levelEvent;
};

} // namespace tv
