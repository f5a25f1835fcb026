#pragma once
// Element type for collection tests: counts live instances and equality
// comparisons, so that tests see construction, destruction and lookups.

#include <string>
#include <utility>

namespace tv::test {

struct CCounted {
    static inline int s_nLive = 0;
    static inline int s_nCompares = 0;

    std::string text;

    CCounted() { ++s_nLive; }
    CCounted(const char* psz) : text(psz) { ++s_nLive; }
    CCounted(const CCounted& other) : text(other.text) { ++s_nLive; }
    CCounted(CCounted&& other) noexcept : text(std::move(other.text)) { ++s_nLive; }
    CCounted& operator=(const CCounted&) = default;
    CCounted& operator=(CCounted&&) noexcept = default;
    ~CCounted() { --s_nLive; }

    friend bool operator==(const CCounted& a, const CCounted& b)
    {
        ++s_nCompares;
        return a.text == b.text;
    }
};

} // namespace tv::test
