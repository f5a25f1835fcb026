/*
 * The operations here run against small trees of nodes instead of a real score, so the undo
 * machinery can be tested by itself. A test builds TestScore or TestMidi, wraps it in a
 * TestDocument and applies operations whose paths are resolved level by level through the Find
 * overrides. Each operation can create an inverse with the old and new state exchanged, and the
 * value operations can also merge with a later one. Comparing snapshots taken before and after
 * shows whether undo restored the tree.
 */
#pragma once
// A tiny model for the undo tests: parts hold staves and systems, systems
// hold measures, measures hold chunks, chunks hold children. Every node has
// an id and a value; a snapshot serialises the whole tree.

#include "Undo/ObjectPath.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationNameList.h"
#include "Undo/MidiAtomOperation.h"
#include "Undo/ScoreAtomOperation.h"

#include "Mac/MacMFC/String.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tv::undotest {

// A node owns its children and staves through unique_ptr, so removing a node destroys everything
// below it, and raw pointers into that branch become invalid.
struct Node {
    int nId = 0;
    int nValue = 0;
    std::vector<std::unique_ptr<Node>> children; // systems of a part, measures, chunks ...
    std::vector<std::unique_ptr<Node>> staves;   // parts only

    // Appends without checking for a duplicate id. It returns the new node, so calls can be
    // chained to build a branch downwards.
    Node* Add(int nChildId, int nChildValue = 0)
    {
        children.push_back(std::make_unique<Node>(Node{nChildId, nChildValue, {}, {}}));
        return children.back().get();
    }
    // Searches the direct children only and returns the first match, or null when the id is
    // absent.
    Node* Find(int nChildId) const
    {
        for (const auto& pChild : children)
            if (pChild->nId == nChildId)
                return pChild.get();
        return nullptr;
    }
    // Erases every direct child with the id and returns FALSE if there was none.
    BOOL Remove(int nChildId)
    {
        return std::erase_if(children, [&](const auto& p) { return p->nId == nChildId; }) != 0;
    }
};

// Writes id:value, then the staves in angle brackets if there are any, then the children in square
// brackets, with a comma after each entry. Stem 11 of the test score gives "11:7[12:60[],]". The
// order of siblings is part of the text, so two trees with the same nodes in another order compare
// as different.
inline std::string Serialise(const Node& node)
{
    std::string s = std::to_string(node.nId) + ":" + std::to_string(node.nValue);
    if (!node.staves.empty()) {
        s += "<";
        for (const auto& p : node.staves)
            s += Serialise(*p) + ",";
        s += ">";
    }
    s += "[";
    for (const auto& p : node.children)
        s += Serialise(*p) + ",";
    return s + "]";
}

class TestScore : public CScorePathRoot {
public:
    Node root; // children are the parts

    // Part 1 (staff 2) with system 3 holding measure 4; the measure holds
    // chunks 10 (value 100, with stem 11 holding note 12) and 20 (value 5).
    TestScore()
    {
        Node* pPart = root.Add(1);
        pPart->staves.push_back(std::make_unique<Node>(Node{2, 0, {}, {}}));
        Node* pMeasure = pPart->Add(3)->Add(4);
        pMeasure->Add(10, 100)->Add(11, 7)->Add(12, 60);
        pMeasure->Add(20, 5);
    }
    Node* Measure() { return root.Find(1)->Find(3)->Find(4); }
    std::string Snapshot() const { return Serialise(root); }

    void* FindPart(int nId) override { return root.Find(nId); }
    // Staves are kept apart from the systems, so this search goes through the staves list and not
    // through Find. The casts from void* in these overrides hold because each finder returns a
    // Node*, which then comes back as the parent for the next level.
    void* FindStaffById(void* pPart, int nId) override
    {
        for (const auto& p : static_cast<Node*>(pPart)->staves)
            if (p->nId == nId)
                return p.get();
        return nullptr;
    }
    void* FindSystemById(void* pPart, int nId) override { return static_cast<Node*>(pPart)->Find(nId); }
    void* FindMeasureById(void* pSystem, int nId) override { return static_cast<Node*>(pSystem)->Find(nId); }
    void* FindChunkById(void* pMeasure, int nId) override { return static_cast<Node*>(pMeasure)->Find(nId); }
    void* FindChildById(void* pParent, int nId) override { return static_cast<Node*>(pParent)->Find(nId); }
};

// A MIDI model: part 1 holds track 2 and system 3; measure 4 lies in both,
// measure 6 only in the track; measure 4 holds event 5.
class TestMidi : public CMidiPathRoot {
public:
    // The two measures numbered 4 are separate nodes that share an id, and so are the two events
    // numbered 5. A value set through the system is therefore not visible through the track.
    TestMidi()
    {
        Node* pPart = root.Add(1);
        pPart->staves.push_back(std::make_unique<Node>(Node{2, 0, {}, {}}));
        pPart->staves.back()->Add(4)->Add(5);
        pPart->staves.back()->Add(6);
        pPart->Add(3)->Add(4)->Add(5);
    }
    void* FindPartById(int nId) override { return root.Find(nId); }
    void* FindTrackById(void* pPart, int nId) override
    {
        for (const auto& p : static_cast<Node*>(pPart)->staves)
            if (p->nId == nId)
                return p.get();
        return nullptr;
    }
    void* FindSystemById(void* pPart, int nId) override { return static_cast<Node*>(pPart)->Find(nId); }
    void* FindSystemMeasureById(void* pSystem, int nId) override { return static_cast<Node*>(pSystem)->Find(nId); }
    void* FindTrackMeasureById(void* pTrack, int nId) override { return static_cast<Node*>(pTrack)->Find(nId); }
    void* FindEventById(void* pMeasure, int nId) override { return static_cast<Node*>(pMeasure)->Find(nId); }

    Node root;
};

// Keeps plain pointers to the models without owning them, so they must outlive the document. The
// MIDI root may be null. The last modified flag and the number of autosave calls are stored for
// tests to read.
class TestDocument : public COperationDocument {
public:
    explicit TestDocument(CScorePathRoot* pScore, CMidiPathRoot* pMidi = nullptr) : m_pScore(pScore), m_pMidi(pMidi) {}

    CScorePathRoot* GetScorePathRoot() override { return m_pScore; }
    CMidiPathRoot* GetMidiPathRoot() override { return m_pMidi; }
    void SetModifiedFlag(BOOL bModified) override { m_bModified = bModified; }
    void OnAutosaveEdit() override { ++m_nAutosaveEdits; }

    CScorePathRoot* m_pScore;
    CMidiPathRoot* m_pMidi;
    BOOL m_bModified = FALSE;
    int m_nAutosaveEdits = 0;
};

class TestNameList : public COperationNameList {
public:
    void ResetContent() override { rows.clear(); }
    // Returns the index of the new row, so the first string after ResetContent gets 0.
    int AddString(const CString& strText) override
    {
        rows.emplace_back(strText.GetString());
        return static_cast<int>(rows.size()) - 1;
    }
    std::vector<std::string> rows;
};

// The path of chunk nChunk of the test measure; nStem and nNote go below it.
inline CScoreObjectPath ChunkPath(int nChunk, int nStem = 0, int nNote = 0)
{
    CScoreObjectPath path;
    // The ids run in the order of the path levels: part 1, system 3, staff 2, measure 4, then
    // chunk, stem and note. The system comes before the staff. A 0 at the end means that the path
    // stops above that level.
    const int ids[] = {1, 3, 2, 4, nChunk, nStem, nNote};
    std::copy(std::begin(ids), std::end(ids), path.m_nIds);
    return path;
}

// Changes the value of the deepest object its path names. Merge rule: the
// chain rule over the value, with an optional selector.
class COpTestValue : public CScoreAtomOperation {
public:
    COpTestValue(const CScoreObjectPath& path, int nDepth, int nOld, int nNew, int nMergeKey = 0, int nSelector = 0,
                 std::vector<std::string>* pLog = nullptr)
        : CScoreAtomOperation(nMergeKey), m_nOld(nOld), m_nNew(nNew), m_nSelector(nSelector), m_pLog(pLog)
    {
        // Only the ids are copied, not the object pointers, so the operation has to resolve the
        // path itself.
        std::copy(std::begin(path.m_nIds), std::end(path.m_nIds), m_path.m_nIds);
        m_nDepth = nDepth;
    }
    // Capture: reads the old value from the live object.
    static std::unique_ptr<COpTestValue> Capture(TestScore& score, const CScoreObjectPath& path, int nDepth, int nNew,
                                                 int nMergeKey = 0, std::vector<std::string>* pLog = nullptr)
    {
        // A copy is resolved, so the caller's path stays as it was. If the target doesn't exist,
        // the old value is taken as 0.
        CScoreObjectPath resolved = path;
        resolved.Resolve(&score, nDepth);
        const int nOld = Target(resolved, nDepth) != nullptr ? Target(resolved, nDepth)->nValue : 0;
        return std::make_unique<COpTestValue>(path, nDepth, nOld, nNew, nMergeKey, 0, pLog);
    }

    std::unique_ptr<COperation> CreateInverse() const override
    {
        // The constructor for inverses is private, which make_unique can't reach, hence the plain
        // new. The inverse of 100 to 110 is 110 to 100, with the same path, merge key, selector
        // and log.
        return std::unique_ptr<COperation>(new COpTestValue(*this, m_nNew, m_nOld));
    }
    BOOL Apply() override
    {
        if (!ResolvePath())
            return FALSE;
        Node* pTarget = Target(m_path, m_nDepth);
        if (pTarget == nullptr)
            return FALSE;
        pTarget->nValue = m_nNew;
        // Each successful Apply adds an entry such as "12=64", so a shared log shows the order in
        // which operations ran. A failed one leaves no entry.
        if (m_pLog != nullptr)
            m_pLog->push_back(std::to_string(pTarget->nId) + "=" + std::to_string(m_nNew));
        return TRUE;
    }
    BOOL CanMerge(const COperation& later) const override
    {
        // The later change must be of the same type and have the same key, target and selector,
        // and it must start at the value this one ends with. So 100 to 110 accepts 110 to 120, but
        // not 100 to 120.
        const auto* pLater = dynamic_cast<const COpTestValue*>(&later);
        return pLater != nullptr && pLater->GetMergeKey() == m_nMergeKey && IsSameTarget(*pLater)
               && pLater->m_nSelector == m_nSelector && pLater->m_nOld == m_nNew;
    }
    BOOL Merge(std::unique_ptr<COperation> pLater) override
    {
        // The old value stays, so 100 to 110 and 110 to 120 become 100 to 120. The static_cast
        // relies on CanMerge having accepted the operation first.
        m_nNew = static_cast<const COpTestValue&>(*pLater).m_nNew;
        return TRUE;
    }
    int GetOld() const { return m_nOld; }
    int GetNew() const { return m_nNew; }
    BOOL IsCacheValid() const { return m_bCacheValid; }

private:
    COpTestValue(const COpTestValue& source, int nOld, int nNew)
        : CScoreAtomOperation(source, source.m_nMergeKey), m_nOld(nOld), m_nNew(nNew), m_nSelector(source.m_nSelector),
          m_pLog(source.m_pLog)
    {
    }

    // The object at the deepest level the path names within the depth.
    static Node* Target(const CScoreObjectPath& path, int nDepth)
    {
        // Starts at the measure and goes down while the depth allows it and the next id isn't 0.
        // For chunk 10 and stem 11 with depth 3 it stops at the stem, because the note id is 0.
        // The path must have been resolved before.
        int nLevel = CScoreObjectPath::levelMeasure;
        while (nLevel < CScoreObjectPath::levelMeasure + nDepth && path.m_nIds[nLevel + 1] != 0)
            ++nLevel;
        return static_cast<Node*>(path.m_pObjects[nLevel]);
    }

    int m_nOld;
    int m_nNew;
    int m_nSelector;
    std::vector<std::string>* m_pLog;
};

// Inserts (or, as its own inverse, deletes) chunk nId with a value into the test measure.
class COpTestChunkIns : public CScoreAtomOperation {
public:
    COpTestChunkIns(int nId, int nValue, BOOL bInsert = TRUE) : m_nId(nId), m_nValue(nValue), m_bInsert(bInsert)
    {
        const int ids[] = {1, 3, 2, 4};
        std::copy(std::begin(ids), std::end(ids), m_path.m_nIds);
    }
    std::unique_ptr<COperation> CreateInverse() const override
    {
        // This calls the private constructor below, which reverses the direction, so the result is
        // not a plain copy.
        return std::unique_ptr<COperation>(new COpTestChunkIns(*this));
    }
    BOOL Apply() override
    {
        if (!ResolvePath())
            return FALSE;
        auto* pMeasure = static_cast<Node*>(GetPathObject(CScoreObjectPath::levelMeasure));
        // Deleting fails when the chunk isn't there and inserting fails when its id is taken, so
        // applying the same direction twice in a row returns FALSE the second time.
        if (!m_bInsert)
            return pMeasure->Remove(m_nId);
        if (pMeasure->Find(m_nId) != nullptr)
            return FALSE;
        // The chunk goes to the end of the measure with the stored value and without children.
        pMeasure->Add(m_nId, m_nValue);
        return TRUE;
    }

private:
    // The paired delete (or insert) on the same container.
    explicit COpTestChunkIns(const COpTestChunkIns& source)
        : CScoreAtomOperation(source, 0), m_nId(source.m_nId), m_nValue(source.m_nValue), m_bInsert(!source.m_bInsert)
    {
    }

    int m_nId;
    int m_nValue;
    BOOL m_bInsert;
};

// Changes the value of a MIDI event (the deepest level), merge key 8.
class COpTestMidiValue : public CMidiAtomOperation {
public:
    // The reference to an array of levelCount ids makes the compiler reject a list of any other
    // length.
    COpTestMidiValue(const int (&ids)[CMidiObjectPath::levelCount], int nOld, int nNew)
        : CMidiAtomOperation(8), m_nOld(nOld), m_nNew(nNew)
    {
        std::copy(std::begin(ids), std::end(ids), m_path.m_nIds);
    }
    std::unique_ptr<COperation> CreateInverse() const override
    {
        return std::unique_ptr<COperation>(new COpTestMidiValue(*this, m_nNew, m_nOld));
    }
    BOOL Apply() override
    {
        // An unresolved path and a missing event both end as null here, so one check covers the
        // two failures.
        auto* pEvent = ResolvePath() ? static_cast<Node*>(GetPathObject(CMidiObjectPath::levelEvent)) : nullptr;
        if (pEvent == nullptr)
            return FALSE;
        pEvent->nValue = m_nNew;
        return TRUE;
    }
    BOOL CanMerge(const COperation& later) const override
    {
        const auto* pLater = dynamic_cast<const COpTestMidiValue*>(&later);
        // The keys need no comparison, since every operation of this type carries 8 and its
        // inverses take theirs from the source.
        return pLater != nullptr && IsSameTarget(*pLater) && pLater->m_nOld == m_nNew;
    }
    BOOL Merge(std::unique_ptr<COperation> pLater) override
    {
        m_nNew = static_cast<const COpTestMidiValue&>(*pLater).m_nNew;
        return TRUE;
    }

private:
    COpTestMidiValue(const COpTestMidiValue& source, int nOld, int nNew)
        : CMidiAtomOperation(source, source.m_nMergeKey), m_nOld(nOld), m_nNew(nNew)
    {
    }

    int m_nOld;
    int m_nNew;
};

} // namespace tv::undotest
