#pragma once
// The text of a fixed-size character field of a record: up to its first NUL,
// or the whole field when it has none.

#include <cstring>
#include <string_view>

namespace tv {

inline std::string_view FieldText(const char* pField, size_t nSize)
{
    const void* pNul = std::memchr(pField, 0, nSize);
    return {pField, pNul != nullptr ? static_cast<size_t>(static_cast<const char*>(pNul) - pField) : nSize};
}

template <size_t N>
std::string_view FieldText(const char (&field)[N])
{
    return FieldText(field, N);
}

} // namespace tv
