#pragma once
// The context of one paste: which new object each pasted object of the
// source became, and where the content of each source measure went. A
// source measure pasted at an offset spreads over two target measures, so
// its targets are kept by the position in the source from which they hold
// its content. Both tables live for one paste and are cleared before the
// next.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <iterator>
#include <map>
#include <set>

namespace tv {

class CMeasure;
class CScoreObject;

class CPasteAssociationsMap {
public:
    CPasteAssociationsMap() = default;
    virtual ~CPasteAssociationsMap() = default;
    CPasteAssociationsMap(const CPasteAssociationsMap&) = delete;
    CPasteAssociationsMap& operator=(const CPasteAssociationsMap&) = delete;

    // Records that the source object of the id was pasted as the object; the
    // first association of an id stays. Measures are kept by
    // AssociateMeasure only and are not recorded here.
    void Associate(int nSourceId, CScoreObject* pObject);
    void RemoveAssociation(int nSourceId);
    // Null when the id has no association.
    CScoreObject* Find(int nSourceId) const;
    // Some source object was pasted as this one: it is the paste's own.
    BOOL IsCopy(const CScoreObject* pObject) const;

    // The content of the source measure from the position on went into the
    // target; a position already recorded for the measure keeps its target.
    void AssociateMeasure(int nSourceMeasureId, int nPosition, CMeasure* pTarget);
    // The target recorded under the greatest position not above the given
    // one; null when the measure has none there.
    CMeasure* FindMeasure(int nSourceMeasureId, int nPosition) const;

    void Clear();

private:
    std::map<int, CScoreObject*> m_objects;
    // The objects of m_objects, once per id that names them.
    std::multiset<const CScoreObject*> m_copies;
    std::map<int, std::map<int, CMeasure*>> m_measures;
};

} // namespace tv
