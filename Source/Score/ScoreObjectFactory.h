#pragma once
// Creation by tag: one table from a type tag to the creator of its class,
// shared by every factory of the score (the object reader, the measure
// insert, the simple symbols). Each factory keeps the list of tags it may
// create and asks the table for the object. The table is filled by one
// explicit step, RegisterScoreObjectCreators, which the program's and the
// tests' main call before anything is created; a class registers there and
// nowhere else, so linking a static library cannot drop one.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/ScoreObject.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tv {

// A new object with the id; nParam is what the class is created with besides
// (a simple symbol's kind; ignored by most classes).
using ScoreObjectCreator = std::function<std::unique_ptr<CScoreObject>(int nId, int nParam)>;

class CScoreObjectFactory {
public:
    // The table every factory of the program creates through.
    static CScoreObjectFactory& Global();

    // Installs the creator of the tag and answers the one it replaces (empty
    // when none); an empty creator unregisters.
    ScoreObjectCreator Replace(LONG tag, ScoreObjectCreator creator);
    // A new object of the tag's class; null for a tag without a creator.
    std::unique_ptr<CScoreObject> Create(LONG tag, int nId, int nParam) const;
    // Create for a factory of T's: null when the tag's object is no T.
    template <class T>
    std::unique_ptr<T> CreateAs(LONG tag, int nId, int nParam) const
    {
        std::unique_ptr<CScoreObject> pObject = Create(tag, nId, nParam);
        if (!IsA<T>(pObject.get()))
            return nullptr;
        return std::unique_ptr<T>(static_cast<T*>(pObject.release()));
    }
    // The tags that have a creator, in ascending order.
    std::vector<LONG> GetTags() const;

private:
    std::map<LONG, ScoreObjectCreator> m_creators;
};

// Enters every class of the score that is created by tag.
void RegisterScoreObjectCreators(CScoreObjectFactory& factory);

} // namespace tv
