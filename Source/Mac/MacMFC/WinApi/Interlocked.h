#pragma once
// Atomic counters on plain 32-bit values, as shared reference counts use them.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <atomic>

namespace tv {

// Both return the value after the change.
inline LONG InterlockedIncrement(LONG* pValue)
{
    return std::atomic_ref<LONG>(*pValue).fetch_add(1) + 1;
}

inline LONG InterlockedDecrement(LONG* pValue)
{
    return std::atomic_ref<LONG>(*pValue).fetch_sub(1) - 1;
}

} // namespace tv
