#pragma once
// The base of atoms over one kind of the objects that Base addresses: a
// stem among the duration chunks, a clef among the measure chunks. GetTarget
// answers the object as Kind, null when the path does not resolve or names
// an object of another kind, so that such an atom fails to apply.

#include "Score/ScoreObject.h"

namespace tv {

class CScoreAtomOperation;

template <class Base, class Kind>
class CNarrowedOperation : public Base {
public:
    using Target = Kind;

protected:
    CNarrowedOperation(Kind* pTarget, int nMergeKey) : Base(pTarget, nMergeKey) {}
    CNarrowedOperation(const CScoreAtomOperation& source, int nMergeKey) : Base(source, nMergeKey) {}

    Kind* GetTarget() { return TagCast<Kind>(Base::GetTarget()); }
};

} // namespace tv
