#pragma once
// The voice order of a vertical event: which of its current slots should
// become which voice so that every voice continues the one that sounded
// in the same slot just before, in a similar range and with the same stem
// direction, without tearing apart beams, tremolos, ties or a fixed voice.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>
#include <memory>
#include <vector>

namespace tv {

class CDurationChunk;
class CVerticalEventChunk;

// One occupied slot of an arrangement.
struct VoiceRecord {
    explicit VoiceRecord(CDurationChunk* pChunk);

    int nPositionA;     // top pitch position
    int nPositionB;     // bottom pitch position
    int nStart;         // the event's time position
    int nEnd;           // start + written length
    int nRank = -1;
    int nStemDirection; // -1 down, +1 up, 0 not a stem that counts
    CDurationChunk* pChunk; // not owned
};

// An arrangement of the chunks of one vertical event over the four slots.
class CVoicesStruct {
public:
    static constexpr int SLOTS = 4;
    using Order = std::array<int, SLOTS>;

    CVoicesStruct() = default;
    virtual ~CVoicesStruct();
    CVoicesStruct(const CVoicesStruct&) = delete;
    CVoicesStruct& operator=(const CVoicesStruct&) = delete;

    // Slot k describes the event's slot pOrder[k] (identity when null); a
    // slot naming no chunk stays empty.
    void Init(CVerticalEventChunk* pEvent, const int* pOrder);

    VoiceRecord* GetRecord(int k) const { return m_records[static_cast<size_t>(k)].get(); }
    // Takes ownership; replaces what stood there.
    void SetRecord(int k, std::unique_ptr<VoiceRecord> pRecord);
    void SwapRecords(int j, int k);
    const Order& GetOrder() const { return m_order; }
    int GetCount() const { return m_nCount; }
    CVerticalEventChunk* GetVerticalEvent() const { return m_pEvent; }
    // Both hold the same chunk (or none) in every slot.
    BOOL SameChunksAs(const CVoicesStruct& other) const;

private:
    std::array<std::unique_ptr<VoiceRecord>, SLOTS> m_records;
    Order m_order{0, 1, 2, 3};
    int m_nCount = 0;
    CVerticalEventChunk* m_pEvent = nullptr;
};

class VoiceOrderSolver {
public:
    // out[k] = the current slot whose chunk becomes voice k. Always 1.
    int Compute(CVerticalEventChunk* pEvent, int out[CVoicesStruct::SLOTS]);

private:
    // The state the event continues: null when there is none.
    static std::unique_ptr<CVoicesStruct> BuildPrecedingState(CVerticalEventChunk* pEvent);
    // Non-empty records first, by descending top position, up stems first
    // among equals; fixed-voice chunks stay where they are.
    static void ComputeDefaultOrder(CVerticalEventChunk* pEvent, int out[CVoicesStruct::SLOTS]);
    BOOL IsRejected(const CVoicesStruct& candidate) const;
    static int Cost(const CVoicesStruct& candidate, const CVoicesStruct& preceding,
                    const int defaultOrder[CVoicesStruct::SLOTS]);

    std::vector<std::unique_ptr<CVoicesStruct>> m_accepted;
    std::vector<std::unique_ptr<CVoicesStruct>> m_rejected;
};

} // namespace tv
