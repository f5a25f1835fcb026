#pragma once
// One global-memory block with a single owner, freed when the holder goes,
// is freed or takes another block, so that every path out of a scope lets
// go of it. A maker that counts its blocks still out passes its counter,
// which the holder lowers by one when it frees the block.

#include "Mac/MacMFC/WinApi/GlobalMemory.h"

#include <utility>

namespace tv {

class CGlobalBlock {
public:
    CGlobalBlock() = default;
    // Takes the block; null holds nothing and counts nothing.
    explicit CGlobalBlock(HGLOBAL hBlock, int* pnLiveBlocks = nullptr)
        : m_hBlock(hBlock), m_pnLiveBlocks(hBlock != nullptr ? pnLiveBlocks : nullptr)
    {
    }
    CGlobalBlock(CGlobalBlock&& other) noexcept
        : m_hBlock(std::exchange(other.m_hBlock, nullptr)),
          m_pnLiveBlocks(std::exchange(other.m_pnLiveBlocks, nullptr))
    {
    }
    CGlobalBlock& operator=(CGlobalBlock&& other) noexcept
    {
        if (this != &other) {
            Free();
            m_hBlock = std::exchange(other.m_hBlock, nullptr);
            m_pnLiveBlocks = std::exchange(other.m_pnLiveBlocks, nullptr);
        }
        return *this;
    }
    CGlobalBlock(const CGlobalBlock&) = delete;
    CGlobalBlock& operator=(const CGlobalBlock&) = delete;
    ~CGlobalBlock() { Free(); }

    HGLOBAL Get() const { return m_hBlock; }
    explicit operator bool() const { return m_hBlock != nullptr; }
    // For routines that resize the block through its handle (GlobalReAlloc):
    // the handle they leave there is the one the holder frees.
    HGLOBAL& Handle() { return m_hBlock; }
    // The block's data; null when nothing is held.
    template <typename T>
    T* Lock() const
    {
        return static_cast<T*>(GlobalLock(m_hBlock));
    }
    // The block's size; 0 when nothing is held.
    DWORD Size() const { return GlobalSize(m_hBlock); }

    // Frees the block now, before the holder goes; the holder is empty after.
    void Free()
    {
        if (m_hBlock == nullptr)
            return;
        m_hBlock = GlobalFree(m_hBlock);
        if (m_pnLiveBlocks != nullptr)
            --*m_pnLiveBlocks;
        m_pnLiveBlocks = nullptr;
    }

private:
    HGLOBAL m_hBlock = nullptr;
    int* m_pnLiveBlocks = nullptr;
};

} // namespace tv
