#pragma once
// A hash map of integer or pointer keys in one array (open addressing,
// linear probing), for the large look-up tables of a load: the ids of
// hundreds of thousands of objects, and the objects reached from the parts,
// without a heap node per entry. Entries are found, added and changed, not
// removed: a map of pointers lets a null value stand for "names nothing".
// Pointers to values stay valid only until the next add.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace tv {

template <class Key, class Value>
class CFlatHashMap {
    static_assert(std::is_integral_v<Key> || std::is_pointer_v<Key>, "keys are integers or pointers");

public:
    CFlatHashMap() = default;
    // The entries in order; a later entry of a key replaces an earlier one.
    CFlatHashMap(std::initializer_list<std::pair<Key, Value>> entries)
    {
        Reserve(entries.size());
        for (const auto& [key, value] : entries)
            Set(key, value);
    }

    size_t size() const { return m_nCount; }
    bool empty() const { return m_nCount == 0; }

    void Clear()
    {
        m_slots.clear();
        m_nCount = 0;
        m_nShift = 64;
    }

    // Room for nCount entries without a rebuild.
    void Reserve(size_t nCount)
    {
        if (nCount > MaxCountFor(m_slots.size()))
            Rehash(SlotCountFor(nCount));
    }

    // Enters the key with the value when the map lacks it; false, leaving
    // the entry as it was, when the map holds the key already.
    bool Add(Key key, Value value)
    {
        Reserve(m_nCount + 1);
        Slot& slot = m_slots[SlotOf(key)];
        if (slot.bUsed)
            return false;
        slot = {key, value, true};
        ++m_nCount;
        return true;
    }

    // Enters the key with the value, replacing the value it had.
    void Set(Key key, Value value)
    {
        Reserve(m_nCount + 1);
        Slot& slot = m_slots[SlotOf(key)];
        if (!slot.bUsed)
            ++m_nCount;
        slot = {key, value, true};
    }

    // The key's value; null when the map lacks the key.
    const Value* Find(Key key) const
    {
        if (m_nCount == 0)
            return nullptr;
        const Slot& slot = m_slots[SlotOf(key)];
        return slot.bUsed ? &slot.value : nullptr;
    }

    bool Contains(Key key) const { return Find(key) != nullptr; }

    // The key's value; fallback when the map lacks the key.
    Value Get(Key key, Value fallback = Value()) const
    {
        const Value* pValue = Find(key);
        return pValue != nullptr ? *pValue : fallback;
    }

    // Calls visit(key, value) for every entry, in no particular order; the
    // second form may change the values.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (const Slot& slot : m_slots) {
            if (slot.bUsed)
                visit(slot.key, slot.value);
        }
    }
    template <class Visit>
    void ForEach(Visit visit)
    {
        for (Slot& slot : m_slots) {
            if (slot.bUsed)
                visit(slot.key, slot.value);
        }
    }

private:
    struct Slot {
        Key key{};
        Value value{};
        bool bUsed = false;
    };

    // At most half of the slots are used, so that probes stay short.
    static size_t MaxCountFor(size_t nSlots) { return nSlots / 2; }
    static size_t SlotCountFor(size_t nCount) { return std::bit_ceil(std::max<size_t>(16, 2 * nCount)); }

    static uint64_t KeyBits(Key key)
    {
        if constexpr (std::is_pointer_v<Key>)
            return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
        else
            return static_cast<uint64_t>(static_cast<std::make_unsigned_t<Key>>(key));
    }

    // The key's slot, or the free slot where it would go.
    size_t SlotOf(Key key) const
    {
        // Fibonacci hashing: the high bits of the product mix every key bit,
        // so ids in a run and aligned addresses spread alike.
        const size_t nMask = m_slots.size() - 1;
        size_t n = static_cast<size_t>((KeyBits(key) * 0x9E3779B97F4A7C15ULL) >> m_nShift);
        while (m_slots[n].bUsed && m_slots[n].key != key)
            n = (n + 1) & nMask;
        return n;
    }

    void Rehash(size_t nSlots)
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(nSlots, Slot());
        m_nShift = 64 - std::countr_zero(nSlots);
        for (const Slot& slot : old) {
            if (slot.bUsed)
                m_slots[SlotOf(slot.key)] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_nCount = 0;
    int m_nShift = 64;
};

} // namespace tv
