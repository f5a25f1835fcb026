#pragma once
// Operations: atoms change one thing in a model, a multi-operation is one
// undo step made of atoms. Undo builds the inverse of a step when it runs.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <list>
#include <memory>

namespace tv {

class COperationDocument;

class COperation {
public:
    virtual ~COperation() = default;

    // A new operation that undoes this one.
    virtual std::unique_ptr<COperation> CreateInverse() const = 0;
    virtual BOOL Apply() = 0;
    // Whether a later operation can be folded into this one.
    virtual BOOL CanMerge(const COperation& later) const;
    // Folds the later operation into this one; the later one is destroyed.
    virtual BOOL Merge(std::unique_ptr<COperation> later);
    // Before storing in a step and after every apply of a stored atom.
    virtual void Prepare();

    int GetMergeKey() const { return m_nMergeKey; }
    UINT GetNameId() const { return m_nNameId; }
    // The string-table text of the name id, else the text name.
    CString GetName() const;

protected:
    explicit COperation(int nMergeKey = 0) : m_nMergeKey(nMergeKey) {}

    CString m_strName;
    UINT m_nNameId = 0;
    int m_nMergeKey = 0;
};

class CAtomOperation : public COperation {
public:
    // Binds the atom to the document's model before it is applied.
    virtual void Bind(COperationDocument& document) = 0;
    // Whether the other atom changes the same object in the same way.
    virtual BOOL IsSameTarget(const CAtomOperation& other) const;

protected:
    using COperation::COperation;
};

class CMultiOperation : public COperation {
public:
    explicit CMultiOperation(UINT nNameId);
    ~CMultiOperation() override;

    // Stores an applied atom, folding it into an earlier one where the chain rule allows.
    void Append(std::unique_ptr<CAtomOperation> pAtom);
    // Applies every atom in order. When one fails, those already applied are
    // undone newest first and the step reports failure with the model as before.
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;
    // The inverse step; atoms newest first.
    std::unique_ptr<CMultiOperation> CreateInverseStep() const;

    UINT GetCount() const { return static_cast<UINT>(m_atoms.size()); }
    BOOL IsEmpty() const { return m_atoms.empty(); }
    const std::list<std::unique_ptr<CAtomOperation>>& GetAtoms() const { return m_atoms; }

private:
    static void Store(std::list<std::unique_ptr<CAtomOperation>>& atoms, std::unique_ptr<CAtomOperation> pAtom);

    std::list<std::unique_ptr<CAtomOperation>> m_atoms;
};

// Turns the result of an atom's CreateInverse back into an atom.
std::unique_ptr<CAtomOperation> CreateInverseAtom(const CAtomOperation& atom);

} // namespace tv
