#pragma once
// A small part for the score tests: a system manager with staves and
// systems and one measure in every cell, test chunks, the path root that
// undo atoms resolve against, and the fixture of the load tests.

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Score/ClefChunk.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/EventContext.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/LoadedObjects.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/MeasureSimplePosChunk.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/SelectionCollector.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Score/ZuzObjectReader.h"
#include "Undo/ObjectPath.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace tv::scoretest {

// Lists what the model hands to a copy, in order.
class RecordingCollector : public ISelectionCollector {
public:
    void AddChunk(CChunk* pChunk) override { chunks.push_back(pChunk); }
    void AddMeasure(CMeasure* pMeasure) override { measures.push_back(pMeasure); }

    std::vector<CChunk*> chunks;
    std::vector<CMeasure*> measures;
};

// The measure's chunks in list order, as pointers to compare.
inline std::vector<CMeasureChunk*> ChunksOf(const CMeasure& measure)
{
    std::vector<CMeasureChunk*> chunks;
    for (const auto& pChunk : measure.GetChunks())
        chunks.push_back(pChunk.get());
    return chunks;
}

// A measure chunk that accepts positions from nMinPosition on and proposes
// nMinPosition otherwise; it keeps an uncommon name.
class TestChunk : public CMeasureChunk {
public:
    explicit TestChunk(int nId, LONG tag = MakeTag("text"), int nMinPosition = INT_MIN)
        : CMeasureChunk(nId, tag), m_nMinPosition(nMinPosition)
    {
    }

    void Draw(CPaintContext&, CDisplayItem*, int, int) override {}
    int GetToolId() const override { return 0; }
    void LayoutInRow(IDisplayItemPool&, int, int, std::vector<int>&) override {}
    BOOL CanMoveTo(int nPosition, int* pAdjusted, int) override
    {
        if (nPosition >= m_nMinPosition)
            return TRUE;
        if (pAdjusted != nullptr)
            *pAdjusted = m_nMinPosition;
        return FALSE;
    }
    void SetUncommonName(const CString& strName) override { m_strName = strName; }
    CString GetUncommonName() const override { return m_strName; }

private:
    int m_nMinPosition;
    CString m_strName;
};

// Note values of the voices of a test event; a negative value is a rest.
constexpr int BREVE = 1, WHOLE = 2, HALF = 3, QUARTER = 4, EIGHTH = 5;

// Places a vertical event of the grace kind at the position, with a chunk
// in slots 0, 1, ... for each note value (id nId * 10 + slot + 1); null
// slots stay empty where the value is 0.
inline CVerticalEventChunk* PlaceEvent(CMeasure* pMeasure, int nPosition, int nId, std::initializer_list<int> voices = {},
                                       int nGraceKind = 0)
{
    auto pEvent = std::make_unique<CVerticalEventChunk>(nId);
    pEvent->SetPosition(nPosition);
    pEvent->SetGraceKind(nullptr, nGraceKind);
    int nSlot = 0;
    for (int nValue : voices) {
        if (nValue != 0) {
            std::unique_ptr<CDurationChunk> pVoice;
            if (nValue < 0)
                pVoice = std::make_unique<CRestChunk>(nId * 10 + nSlot + 1, -nValue);
            else
                pVoice = std::make_unique<CStemChunk>(nId * 10 + nSlot + 1, nValue);
            pVoice->SetVoiceSlot(nSlot);
            if (pVoice->AttachToVerticalEvent(pEvent.get()))
                pVoice.release();
        }
        ++nSlot;
    }
    CVerticalEventChunk* pPlaced = pEvent.release();
    pPlaced->SetMeasure(pMeasure);
    return pPlaced;
}

// A head with the id on the stem of the event's slot, at the step of the own
// staff (a full pitch position when it carries a selector), with the
// accidental; no undo.
inline CNoteChunk* AddHead(CVerticalEventChunk* pEvent, int nSlot, int nId, int nStep, int nAccidental = 0)
{
    auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(nSlot));
    if (pStem == nullptr)
        return nullptr;
    CNoteChunk* pHead = pStem->CreateHead(nId);
    pHead->SetPitchLinked((nStep & 0xFFFF0000) != 0 ? nStep : MakePitchPosition(nStep), FALSE);
    pHead->SetAccidentalDirect(nAccidental);
    return pHead;
}

// A positioned symbol with nothing of its own.
class TestSimplePosChunk : public CMeasureSimplePosChunk {
public:
    TestSimplePosChunk(int nId, LONG tag = MakeTag("text"), int nPlacement = 0x08800400)
        : CMeasureSimplePosChunk(nId, tag, nPlacement)
    {
    }

    void Draw(CPaintContext&, CDisplayItem*, int, int) override {}
    int GetToolId() const override { return 0; }
    void LayoutInRow(IDisplayItemPool&, int, int, std::vector<int>&) override {}
};

// A simple symbol whose width is its kind plus one and whose box reaches
// two steps above its placement.
class TestSimpleChunk : public CSimpleMeasureChunk {
public:
    TestSimpleChunk(int nId, LONG tag = MakeTag("brth"), int nKind = 0) : CSimpleMeasureChunk(nId, tag, 0x08800A00)
    {
        SetKind(nKind);
    }

    void Draw(CPaintContext&, CDisplayItem*, int, int) override {}
    int GetToolId() const override { return 0; }
    int GetStepsAbove() const override { return 2; }
    void UpdateWidth() override { SetWidth(GetKind() + 1); }
};

// A vertical event that keeps the clef it is told, registered with it as
// the event classes do, and the alteration of one degree of octave 5 as it
// finds it; nAlter (when not 0) is its own accidental on that degree.
class TestContextEvent : public CVerticalEventChunk {
public:
    TestContextEvent(int nId, int nDegree = 0, int nAlter = 0)
        : CVerticalEventChunk(nId), m_nDegree(nDegree), m_nAlter(nAlter)
    {
    }
    ~TestContextEvent() override { SetClef(nullptr); }
    void SetClef(CClefChunk* pClef) override
    {
        if (m_pClef != nullptr)
            m_pClef->RemoveGovernedEvent(this);
        m_pClef = pClef;
        if (pClef != nullptr)
            pClef->AddGovernedEvent(this);
        ++nClefCalls;
    }
    void UpdateAccidentalState(CAccidentalState& state) override
    {
        if (m_nAlter != 0)
            state[5][static_cast<size_t>(m_nDegree)] = m_nAlter;
        nFound = state[5][static_cast<size_t>(m_nDegree)];
    }
    CClefChunk* GetClef() const { return m_pClef; }

    int nFound = 99;
    int nClefCalls = 0;

private:
    CClefChunk* m_pClef = nullptr;
    int m_nDegree;
    int m_nAlter;
};

class TestTimeSignature : public CTimeSignatureChunk {
public:
    TestTimeSignature(int nId, int nNumerator, int nDenominator) : CTimeSignatureChunk(nId)
    {
        SetMeter(nNumerator, nDenominator, TRUE);
    }
    void Draw(CPaintContext&, CDisplayItem*, int, int) override {}
    int GetToolId() const override { return 0; }
};

// Places a new chunk in the measure; the measure owns it.
template <typename Chunk, typename... Args>
Chunk* Place(CMeasure* pMeasure, int nPosition, Args&&... args)
{
    auto pChunk = std::make_unique<Chunk>(std::forward<Args>(args)...);
    pChunk->SetPosition(nPosition);
    Chunk* pPlaced = pChunk.release();
    pPlaced->SetMeasure(pMeasure);
    return pPlaced;
}

// Part 1 with staves 11, 12, ... and systems 21, 22, ...; the measure of
// staff s in system k has id 100 + 10 * s + k. Systems are 10000 wide with
// indents of 1000 on both sides, so the layout box runs from 1000 to 9000.
class TestGrid : public CScorePathRoot {
public:
    TestGrid(int nStaves = 2, int nSystems = 2) : part(1), manager(MakeManager(part, counter))
    {
        manager.PrepareForReading(&part, nStaves, nSystems);
        for (int s = 0; s < nStaves; ++s) {
            auto pStaff = std::make_unique<CStaff>(11 + s);
            pStaff->Attach(&manager, s, nSystems);
            manager.SetStaffAt(s, std::move(pStaff));
        }
        for (int k = 0; k < nSystems; ++k) {
            auto pSystem = std::make_unique<CSystem>(21 + k, nStaves, &manager, k);
            pSystem->SetWidthRecorded(nullptr, 10000);
            pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramLeftIndent, 1000);
            pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramRightIndent, 1000);
            // As a layout would leave the notes' box.
            pSystem->SetLayoutLeft(1000);
            pSystem->SetRightReserve(1000);
            manager.SetSystemAt(k, std::move(pSystem));
            for (int s = 0; s < nStaves; ++s)
                (new CMeasure(100 + 10 * s + k))->Attach(manager.GetSystem(k), manager.GetStaff(s));
        }
    }
    CMeasure* Measure(int nStaff, int nSystem) const { return manager.GetSystem(nSystem)->GetMeasure(nStaff); }
    CSystem* System(int nSystem) const { return manager.GetSystem(nSystem); }
    CStaff* Staff(int nStaff) const { return manager.GetStaff(nStaff); }

    void* FindPart(int nId) override { return nId == part.GetObjectId() ? &part : nullptr; }
    void* FindStaffById(void*, int nId) override
    {
        for (int s = 0; s < manager.GetStaffCount(); ++s)
            if (manager.GetStaff(s)->GetObjectId() == nId)
                return manager.GetStaff(s);
        return nullptr;
    }
    void* FindSystemById(void*, int nId) override
    {
        for (int k = 0; k < manager.GetSystemCount(); ++k)
            if (manager.GetSystem(k)->GetObjectId() == nId)
                return manager.GetSystem(k);
        return nullptr;
    }
    void* FindMeasureById(void* pSystem, int nId) override
    {
        const auto* pOwner = static_cast<CSystem*>(pSystem);
        for (int s = 0; s < pOwner->GetMeasureCount(); ++s)
            if (pOwner->GetMeasure(s) != nullptr && pOwner->GetMeasure(s)->GetObjectId() == nId)
                return pOwner->GetMeasure(s);
        return nullptr;
    }
    void* FindChunkById(void* pMeasure, int nId) override
    {
        return static_cast<CChunk*>(static_cast<CMeasure*>(pMeasure)->FindChunkById(nId));
    }
    void* FindChildById(void* pParent, int nId) override { return static_cast<CChunk*>(pParent)->FindChildById(nId); }

    CObjectIdCounter counter{1000};
    CPart part;
    CSystemManager& manager;

private:
    static CSystemManager& MakeManager(CPart& part, CObjectIdCounter& counter)
    {
        part.InitEmpty(nullptr, &counter);
        return *part.GetSystemManager();
    }
};

// Records what a chunk asks of the display-item table. Items are
// identities only: the address of an int per slot.
class TestDisplayPool : public IDisplayItemPool {
public:
    struct Item {
        int nLeft, nRight, nBottom, nTop, nAnchorX;
    };

    // Slots follow the fixed ones; the item is registered with the chunk.
    int NewItem(CChunk* pChunk, int nLeft, int nRight, int nBottom, int nTop, int nAnchorX) override
    {
        const int nSlot = static_cast<int>(items.size() + made.size());
        made.push_back({nLeft, nRight, nBottom, nTop, nAnchorX});
        pChunk->AddDisplayItem(this, nSlot);
        return nSlot;
    }
    CDisplayItem* GetItem(int nSlot) override
    {
        return reinterpret_cast<CDisplayItem*>(&items.at(static_cast<size_t>(nSlot)));
    }
    CLayoutStaffRow* GetItemRow(int nSlot) override { return rows.at(static_cast<size_t>(nSlot)); }
    void ClearItemChunk(int nSlot) override { log.push_back("clear " + std::to_string(nSlot)); }
    void WithdrawFromRow(int nSlot) override { log.push_back("withdraw " + std::to_string(nSlot)); }
    void PushFreeSlot(int nSlot) override { log.push_back("free " + std::to_string(nSlot)); }

    std::vector<int> items = std::vector<int>(8);
    std::vector<CLayoutStaffRow*> rows = std::vector<CLayoutStaffRow*>(8, nullptr);
    std::vector<Item> made;
    std::vector<std::string> log;
};

class TestHotSpotPool : public IHotSpotPool {
public:
    struct HotSpot {
        CChunk* pOwner;
        int x, nValue, nKind, nSubKind;
        int nOffset;
        UINT nFlags;
        int nWidth;
        int nPartner;
    };

    static constexpr int FIRST_SLOT = 100;

    int NewHotSpot(CChunk* pOwner, int x, int nValue, int nKind, int nSubKind) override
    {
        const int nSlot = static_cast<int>(made.size()) + FIRST_SLOT;
        made.push_back({pOwner, x, nValue, nKind, nSubKind, 0, 0, 0, -1});
        pOwner->AddHotSpot(this, nSlot);
        return nSlot;
    }
    void WithdrawFromRow(int nSlot) override { log.push_back("withdraw " + std::to_string(nSlot)); }
    void PushFreeSlot(int nSlot) override { log.push_back("free " + std::to_string(nSlot)); }
    void SetStoredOffset(int nSlot, int nOffset) override { At(nSlot).nOffset = nOffset; }
    void SetFlags(int nSlot, UINT nFlags) override { At(nSlot).nFlags = nFlags; }
    void SetWidth(int nSlot, int nWidth) override { At(nSlot).nWidth = nWidth; }
    void LinkPartners(int nSlot, int nOtherSlot) override
    {
        At(nSlot).nPartner = nOtherSlot;
        At(nOtherSlot).nPartner = nSlot;
    }
    HotSpot& At(int nSlot) { return made.at(static_cast<size_t>(nSlot - FIRST_SLOT)); }

    std::vector<HotSpot> made;
    std::vector<std::string> log;
};

// A hot spot in a staff row from pFirst to pLast, or in none; made at x
// with the stored offset.
class TestHotSpot : public IHotSpot {
public:
    explicit TestHotSpot(int nSubKind, const CMeasure* pFirst = nullptr, const CMeasure* pLast = nullptr)
        : m_nSubKind(nSubKind), m_pFirst(pFirst), m_pLast(pLast)
    {
    }
    // The hot spot the pool made: its number, x and offset.
    explicit TestHotSpot(const TestHotSpotPool::HotSpot& made)
        : m_nSubKind(made.nSubKind), m_nX(made.x), m_nOffset(made.nOffset)
    {
    }
    int GetSubKind() const override { return m_nSubKind; }
    int GetXOffset() const override { return m_nX; }
    int GetStoredOffset() const override { return m_nOffset; }
    const CMeasure* GetRowFirstMeasure() const override { return m_pFirst; }
    const CMeasure* GetRowLastMeasure() const override { return m_pLast; }

private:
    int m_nSubKind;
    const CMeasure* m_pFirst;
    const CMeasure* m_pLast;
    int m_nX = 0;
    int m_nOffset = 0;
};

// The records of the measure's chunks with those of their dependents
// (voices, heads, arpeggios): its content as a file keeps it, to compare
// after an undo.
inline std::string MeasureRecords(const CMeasure& measure)
{
    CZuzWriter writer{CString()};
    for (const auto& pChunk : measure.GetChunks())
        pChunk->WriteRecord(writer, FALSE);
    return std::string(reinterpret_cast<const char*>(writer.GetBuffer()), writer.GetPosition());
}

// The body bytes of the chunk's record.
inline std::vector<BYTE> RecordBody(CChunk& chunk)
{
    CZuzWriter writer{CString()};
    chunk.WriteRecord(writer, FALSE);
    return std::vector<BYTE>(writer.GetBuffer() + ZUZ_RECORD_FRAME_SIZE, writer.GetBuffer() + writer.GetPosition());
}

// The record of the tag and id with the body, read back through the object
// reader at the stream version; null when the reader rejects it.
inline std::unique_ptr<CScoreObject> ReadRecord(LONG tag, int nId, const std::vector<BYTE>& body, WORD wVersion = 586)
{
    CZuzWriter writer{CString()};
    writer.BeginRecord(tag, nId);
    for (BYTE b : body)
        writer.WriteValue(&b, 1);
    writer.EndRecord();
    CZuzReader reader(writer, nullptr);
    reader.SetVersion(wVersion);
    CLoadedObjects objects;
    if (!ReadZuzObjects(objects, reader) || objects.GetObjects().size() != 1)
        return nullptr;
    return objects.Take(objects.GetObjects().front());
}

// The chunk's record, with the records it writes after its own, read back
// through the object reader and linked; false when the reader rejects them.
inline bool ReadBackLinked(CChunk& chunk, CLoadedObjects& objects)
{
    CZuzWriter writer{CString()};
    chunk.WriteRecord(writer, FALSE);
    CZuzReader reader(writer, nullptr);
    if (!ReadZuzObjects(objects, reader))
        return false;
    LinkLoadedObjects(objects);
    return true;
}

template <typename Chunk>
std::unique_ptr<Chunk> ReadBack(Chunk& chunk)
{
    std::unique_ptr<CScoreObject> pObject = ReadRecord(chunk.GetTag(), chunk.GetObjectId(), RecordBody(chunk));
    auto* pChunk = dynamic_cast<Chunk*>(pObject.get());
    if (pChunk == nullptr)
        return nullptr;
    pObject.release();
    return std::unique_ptr<Chunk>(pChunk);
}

// Loads run on the calling thread, without the progress dialog; the
// messages they show are recorded, not shown.
class LoadTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::vector<std::string> m_messages;
};

} // namespace tv::scoretest
