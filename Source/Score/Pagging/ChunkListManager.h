#pragma once
// Gathers the selected chunks of one kind for a command that works on the
// selected notes of one staff in score order: Collect takes them from a
// selection's chunk list, KeepStaff narrows them to a staff, Sort puts them
// in score order (stable). A manager lists chunks it does not own and lives
// for one command; make a fresh one for every staff tried, as Collect only
// appends.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace tv {

class CChunk;
class CDurationChunk;
class CNoteChunk;
class CStaff;
class CStemChunk;
class CVerticalEventChunk;

class CChunkListManager {
public:
    virtual ~CChunkListManager() = default;
    // Appends, in list order, every chunk of the manager's kinds; the
    // number this call added.
    virtual int Collect(const std::vector<CChunk*>& chunks) = 0;
    // Only the items whose staff is pStaff stay, in their order; the new
    // count. Items without a measure go.
    virtual int KeepStaff(const CStaff* pStaff) = 0;
    // Stable sort into score order.
    virtual void Sort() = 0;
};

// The list and its queries, common to the managers of one item class.
template <class T>
class CTypedChunkListManager : public CChunkListManager {
public:
    int GetCount() const { return static_cast<int>(m_items.size()); }
    const std::vector<T*>& GetItems() const { return m_items; }
    // Only on a non-empty list.
    T* GetFirst() const { return m_items.front(); }
    T* GetLast() const { return m_items.back(); }

protected:
    std::vector<T*> m_items;
};

// Rests, stems and tablature stems.
class CDurationChunkListManager : public CTypedChunkListManager<CDurationChunk> {
public:
    int Collect(const std::vector<CChunk*>& chunks) override;
    int KeepStaff(const CStaff* pStaff) override;
    // By the bar index of the chunk's vertical event, then its position in
    // the bar; a chunk without a vertical event sorts first.
    void Sort() override;
};

class CStemListManager : public CTypedChunkListManager<CStemChunk> {
public:
    int Collect(const std::vector<CChunk*>& chunks) override;
    int KeepStaff(const CStaff* pStaff) override;
    void Sort() override;
    // The lowest bottom (highest top) of the stems' vertical events, in
    // 1/256 steps; INT_MAX (0) for an empty list.
    int GetLowest() const;
    int GetHighest() const;
};

class CNoteChunkListManager : public CTypedChunkListManager<CNoteChunk> {
public:
    int Collect(const std::vector<CChunk*>& chunks) override;
    int KeepStaff(const CStaff* pStaff) override;
    // By bar index, position in the bar, then the note's position word.
    void Sort() override;
    // Only the notes whose duration chunk belongs to the event stay, in
    // their order; the new count.
    virtual int KeepVerticalEvent(const CVerticalEventChunk* pEvent);
    // The smallest and largest position word of the notes; INT_MAX and 0
    // for an empty list.
    void GetPositionRange(int& nLowest, int& nHighest) const;
};

class CVeListManager : public CTypedChunkListManager<CVerticalEventChunk> {
public:
    int Collect(const std::vector<CChunk*>& chunks) override;
    int KeepStaff(const CStaff* pStaff) override;
    void Sort() override;
    int GetLowest() const;
    int GetHighest() const;
};

} // namespace tv
