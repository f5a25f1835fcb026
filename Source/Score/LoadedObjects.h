#pragma once
// The objects of one load, from the moment they are read until their owners
// adopt them. Linking hands each object to the owner that accepts it (Take);
// what no owner takes stays here and frees itself when the load ends or is
// dropped with KeepOnly. Objects still held are linked to nothing that
// dereferences them on the way out, so they go in any order.

#include "Score/ScoreObject.h"

#include <memory>
#include <vector>

namespace tv {

class CLoadedObjects {
public:
    CLoadedObjects();
    ~CLoadedObjects();
    CLoadedObjects(const CLoadedObjects&) = delete;
    CLoadedObjects& operator=(const CLoadedObjects&) = delete;

    // Appends the object at the end of the stream order and holds it.
    void Append(std::unique_ptr<CScoreObject> pObject);
    // Room for nCount more appends.
    void Reserve(size_t nCount)
    {
        m_order.reserve(m_order.size() + nCount);
        m_held.reserve(m_held.size() + nCount);
    }
    // Every object of the load in stream order, held or adopted: identities
    // for the steps after linking.
    const CScoreObjectOrder& GetObjects() const { return m_order; }
    // Hands the object to its new owner; null when the load does not hold it
    // (adopted already, or never read here).
    template <class T>
    std::unique_ptr<T> Take(T* pObject)
    {
        return std::unique_ptr<T>(static_cast<T*>(TakeObject(pObject).release()));
    }
    // Only the objects the predicate keeps stay in the stream order; those of
    // the rest the load still holds go now.
    template <class Keep>
    void KeepOnly(Keep keep)
    {
        std::erase_if(m_order, [this, &keep](const CScoreObject* pObject) {
            if (keep(pObject))
                return false;
            if (Held* pHeld = FindHeld(pObject))
                pHeld->pOwned.reset();
            return true;
        });
    }
    // The stream order sorted by kind, as copies are linked.
    void SortByTypeOrder();

private:
    // An object of the load by its address; the owner is empty once taken
    // or dropped.
    struct Held {
        const CScoreObject* pKey;
        std::unique_ptr<CScoreObject> pOwned;
    };

    std::unique_ptr<CScoreObject> TakeObject(CScoreObject* pObject);
    // The entry of the object; null when it was never appended.
    Held* FindHeld(const CScoreObject* pObject);

    CScoreObjectOrder m_order;
    // One vector rather than a node per object: a large score's load makes
    // hundreds of thousands. Sorted by address before the first search
    // after an append.
    std::vector<Held> m_held;
    bool m_bHeldSorted = true;
};

} // namespace tv
