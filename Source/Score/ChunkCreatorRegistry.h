#pragma once
// The per-tag creator tables of the chunk factories.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <map>
#include <utility>

namespace tv {

// Installs the creator of the tag and answers the one it replaces (empty
// when none); an empty creator unregisters.
template <typename Creator>
Creator ReplaceChunkCreator(std::map<LONG, Creator>& creators, LONG tag, Creator creator)
{
    Creator previous;
    if (const auto it = creators.find(tag); it != creators.end()) {
        previous = std::move(it->second);
        creators.erase(it);
    }
    if (creator)
        creators.emplace(tag, std::move(creator));
    return previous;
}

} // namespace tv
