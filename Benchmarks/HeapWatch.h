#pragma once
// What one input of a fuzz benchmark takes from the heap: the largest single
// allocation and the most bytes held at once since the last reset. Only the
// address sanitizer's hooks see every allocation; in other builds
// TV_HEAP_WATCH is not defined and the counters stay 0.

#include <algorithm>
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define TV_HEAP_WATCH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TV_HEAP_WATCH 1
#endif
#endif

#ifdef TV_HEAP_WATCH
// The sanitizer's own, declared here since gcc ships no header for them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void*);
#endif

namespace tv::bench {

class HeapWatch {
public:
    // Once, before the first input.
    static void Install()
    {
#ifdef TV_HEAP_WATCH
        __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree);
#endif
    }
    // Before each input: what is held now is the baseline.
    static void Reset()
    {
        s_nLargest = 0;
        s_nBaseline = s_nHeld.load();
        s_nPeak = s_nBaseline.load();
    }
    static size_t GetLargestAllocation() { return s_nLargest; }
    // The most bytes held at once above the baseline.
    static size_t GetPeakHeld() { return static_cast<size_t>(std::max<long long>(s_nPeak - s_nBaseline, 0)); }

private:
#ifdef TV_HEAP_WATCH
    static void NoteAllocation(const volatile void*, size_t nSize)
    {
        size_t nLargest = s_nLargest.load(std::memory_order_relaxed);
        while (nSize > nLargest && !s_nLargest.compare_exchange_weak(nLargest, nSize))
            ;
        const long long nHeld = s_nHeld.fetch_add(static_cast<long long>(nSize)) + static_cast<long long>(nSize);
        long long nPeak = s_nPeak.load(std::memory_order_relaxed);
        while (nHeld > nPeak && !s_nPeak.compare_exchange_weak(nPeak, nHeld))
            ;
    }
    // Called before the block is released, while its size is still known.
    static void NoteFree(const volatile void* p)
    {
        s_nHeld.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(p)));
    }
#endif

    static inline std::atomic<size_t> s_nLargest{0};
    static inline std::atomic<long long> s_nHeld{0};
    static inline std::atomic<long long> s_nBaseline{0};
    static inline std::atomic<long long> s_nPeak{0};
};

} // namespace tv::bench
