#pragma once
// The base of every object of the score model: score, part, staff, system,
// measure, chunk and spanner data. Besides its MIDI link it carries a
// four-character type tag, an id unique within its document (the key of
// every reference in files), three flag bytes and, while it is being
// loaded, the ids of the objects it must adopt or point to.
//
// Loading: every record is read into a new object (Read fills the reference
// lists), which the load holds (CLoadedObjects); LinkLoadedObjects builds the
// id map over all of them and offers each object what its lists name
// (LinkReference), where owners take their children out of the load; the
// objects then take fresh ids (RenumberObjects), run PostLoad and are offered
// RemoveIfEmpty. Ids stored in a file therefore only link the objects of one
// load.

#include "IO/ZuzFormat.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/FlatHashMap.h"
#include "Score/ScoreSyncObject.h"

#include <list>
#include <memory>
#include <vector>

namespace tv {

class CLoadedObjects;
class CObjectIdCounter;
class COperationManager;
class CScoreObject;
class CZuzReader;
class CZuzWriter;

// The list that CollectInto and RemoveIfEmpty append to. It never holds
// null.
using CScoreObjectList = std::list<CScoreObject*>;
// The objects of one load in stream order: one array, not a node each.
using CScoreObjectOrder = std::vector<CScoreObject*>;
// Object id -> object, over the objects of one load.
using CObjectIdMap = CFlatHashMap<int, CScoreObject*>;

class CScoreObject : public CScoreSyncObject {
public:
    // Unselected, unmarked, no reference lists, unlinked. The tag is fixed
    // here for the object's life.
    CScoreObject(LONG tag, int nId);
    ~CScoreObject() override;

    LONG GetTag() const { return m_tag; }
    int GetObjectId() const { return m_nId; }
    void SetObjectId(int nId) { m_nId = nId; }

    // The reference lists as Read filled them; their meaning is the class's
    // (a part: list 0 staff ids, list 1 system ids).
    const std::vector<std::vector<int>>& GetReferenceLists() const { return m_referenceLists; }
    // TRUE when the id stands in the list of that index; FALSE also when
    // there is no such list.
    BOOL HasReference(size_t nList, int nId) const;
    // Offers LinkReference every object that the reference lists name, list
    // by list and id by id, with the load that holds them. Ids the map lacks
    // or maps to nothing are passed over; the lists stay as they are.
    void ResolveReferences(const CObjectIdMap& idMap, CLoadedObjects& load);

    // Answers 0; the MIDI event chunks answer a value of their own.
    virtual int GetCreateParam() const;
    virtual BOOL IsSelected() const;
    virtual void Select();
    virtual void Deselect();
    virtual BOOL IsMarked() const;
    virtual void SetMarked();
    virtual void ClearMarked();
    virtual BOOL IsCopyMarked() const;
    // Containers pass the value down to their contents.
    virtual void SetCopyMark(BOOL bCopyMark);
    // Copy mark = selected; answers the new mark. Containers combine their
    // contents.
    virtual BOOL MarkFromSelection();
    // Reads the record body that follows the frame and fills the reference
    // lists. Reads nothing here.
    virtual void Read(CZuzReader& reader);
    // Called once for each object of the load that a reference list names;
    // the receiver decides by the object's tag and id what it is to it. An
    // owner that accepts a child takes it out of the load.
    virtual void LinkReference(CScoreObject* pObject, CLoadedObjects& load);
    // After loading: an object that cannot stand alone deletes itself
    // through the manager (null: directly), appends what it removed to
    // pRemoved when given, and answers TRUE. FALSE here.
    virtual BOOL RemoveIfEmpty(COperationManager* pManager, CScoreObjectList* pRemoved);
    // Completion once every reference of the whole load is linked.
    virtual void PostLoad();
    // Appends this object; containers add their contents.
    virtual void CollectInto(CScoreObjectList& objects);

protected:
    // Makes sure lists 0 .. nCount - 1 exist; existing lists keep their ids.
    void EnsureReferenceLists(size_t nCount);
    // Exactly nCount lists: missing ones are added empty, surplus ones dropped.
    void ResizeReferenceLists(size_t nCount) { m_referenceLists.resize(nCount); }
    // List nList, which must exist.
    std::vector<int>& GetReferenceList(size_t nList) { return m_referenceLists[nList]; }

private:
    LONG m_tag;
    int m_nId;
    BYTE m_bSelected = 0;
    BYTE m_bMarked = 0;
    BYTE m_bCopyMarked = 0;
    std::vector<std::vector<int>> m_referenceLists;
};

// Type tests by tag. A class of one tag names it as its constant TAG; a base
// of several tags answers the static MatchesTag(LONG). IsA is FALSE for null.
template <class T>
constexpr BOOL MatchesTagOf(LONG tag)
{
    if constexpr (requires { T::TAG; })
        return tag == T::TAG;
    else
        return T::MatchesTag(tag);
}

template <class T>
BOOL IsA(const CScoreObject* pObject)
{
    return pObject != nullptr && MatchesTagOf<T>(pObject->GetTag());
}

// The object as T when its tag is one of T's; null otherwise.
template <class T>
T* TagCast(CScoreObject* pObject)
{
    return IsA<T>(pObject) ? static_cast<T*>(pObject) : nullptr;
}

template <class T>
const T* TagCast(const CScoreObject* pObject)
{
    return IsA<T>(pObject) ? static_cast<const T*>(pObject) : nullptr;
}

// The same for an object its owner holds.
template <class T, class U>
BOOL IsA(const std::unique_ptr<U>& pObject)
{
    return IsA<T>(pObject.get());
}

template <class T, class U>
auto TagCast(const std::unique_ptr<U>& pObject)
{
    return TagCast<T>(pObject.get());
}

// Finds the entry of an owning container (of unique_ptr) that holds the object.
template <class T>
auto Holds(const T* pObject)
{
    return [pObject](const auto& pOwned) { return pOwned.get() == pObject; };
}

// The object's id; 0 (no object, as files store it) for null.
inline int ObjectIdOf(const CScoreObject* pObject)
{
    return pObject != nullptr ? pObject->GetObjectId() : 0;
}

// Clears the map and enters every object of the list under its id; of two
// objects with the same id the later one wins.
void BuildObjectIdMap(const CScoreObjectOrder& objects, CObjectIdMap& idMap);
// The linking step of a load: the id map over its objects, then every
// object, in stream order, resolves its references through it.
void LinkLoadedObjects(CLoadedObjects& objects);
// The same through a map the caller built over exactly these objects.
void LinkLoadedObjects(CLoadedObjects& objects, const CObjectIdMap& idMap);
// The integer-array element of a record: a 2-byte count, then 4-byte items.
void WriteIntArray(CZuzWriter& writer, const std::vector<int>& values);
// Gives every object of the list, in list order, the counter's next id.
void RenumberObjects(CObjectIdCounter& counter, const CScoreObjectOrder& objects);

} // namespace tv
