/*
 * Undoable edits of a part's systems: inserting and deleting a system, swapping two measures, and
 * moving MIDI events between the bars of two systems. Apply resolves the stored path, takes the
 * system manager from its part and leaves the insert, delete and swap to that manager. Insert and
 * delete are each other's inverse and pass the system id, barline id, index and flag back and
 * forth. The swap is undone by repeating it, and the event move by exchanging its two system ids.
 */
#include "Undo/SystemOperations.h"

#include "MIDI/MidiSystem.h"
#include "Score/BarlineChunk.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

namespace tv {

// The path must have been resolved or filled from live objects first, since the part is read from
// its object pointer, not looked up by id.
CSystemManager* GetPathManager(const CScoreObjectPath& path)
{
    const auto* pPart = static_cast<CPart*>(path.m_pObjects[CScoreObjectPath::levelPart]);
    return pPart != nullptr ? pPart->GetSystemManager() : nullptr;
}

namespace {

CSystem* PathSystem(const CScoreObjectPath& path)
{
    return static_cast<CSystem*>(path.m_pObjects[CScoreObjectPath::levelSystem]);
}

} // namespace

COpSystemIns::COpSystemIns(CPart* pPart, int nSystemId, int nBarlineId, int nIndex, BOOL bTakeRight)
    : m_nSystemId(nSystemId), m_nBarlineId(nBarlineId), m_nIndex(nIndex), m_bTakeRight(bTakeRight)
{
    FillFromPart(pPart);
}

COpSystemIns::COpSystemIns(const CScoreAtomOperation& source, int nSystemId, int nBarlineId, int nIndex,
                           BOOL bTakeRight)
    : CScoreAtomOperation(source, 0), m_nSystemId(nSystemId), m_nBarlineId(nBarlineId), m_nIndex(nIndex),
      m_bTakeRight(bTakeRight)
{
    // The source is a deletion whose path names the system. That system does not exist when the
    // insert runs, so the path must name the part alone; the id lives on in m_nSystemId.
    m_path.m_nIds[CScoreObjectPath::levelSystem] = 0;
}

std::unique_ptr<COperation> COpSystemIns::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpSystemDel(*this, m_nSystemId, m_nBarlineId, m_nIndex, m_bTakeRight));
}

BOOL COpSystemIns::Apply()
{
    if (!ResolvePath())
        return FALSE;
    CSystemManager* pManager = GetPathManager(m_path);
    return pManager != nullptr && pManager->CreateSystem(m_nSystemId, m_nBarlineId, m_nIndex, m_bTakeRight) != nullptr;
}

COpSystemDel::COpSystemDel(CSystem* pSystem, BOOL bFlag)
    : m_nIndex(pSystem->GetIndex()), m_nBarlineId(0), m_bFlag(bFlag)
{
    FillFromSystem(pSystem, TRUE);
    // The id is taken while the barline still exists, so that the inverse can bring it back under
    // the same id. A missing barline is recorded as 0.
    const CBarlineChunk* pBarline = bFlag ? pSystem->GetLeftBarline() : pSystem->GetRightBarline();
    m_nBarlineId = pBarline != nullptr ? pBarline->GetObjectId() : 0;
}

COpSystemDel::COpSystemDel(const CScoreAtomOperation& source, int nSystemId, int nBarlineId, int nIndex, BOOL bFlag)
    : CScoreAtomOperation(source, 0), m_nIndex(nIndex), m_nBarlineId(nBarlineId), m_bFlag(bFlag)
{
    // The insert's path has no system, so its id is written here for Apply to resolve. Inserting
    // system 40 at index 3 gives a deletion whose path names 40 and which keeps index 3 for the
    // redo.
    m_path.m_nIds[CScoreObjectPath::levelSystem] = nSystemId;
}

std::unique_ptr<COperation> COpSystemDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpSystemIns(
        *this, m_path.m_nIds[CScoreObjectPath::levelSystem], m_nBarlineId, m_nIndex, m_bFlag));
}

BOOL COpSystemDel::Apply()
{
    if (!ResolvePath())
        return FALSE;
    CSystemManager* pManager = GetPathManager(m_path);
    if (pManager == nullptr)
        return FALSE;
    return pManager->RemoveSystem(PathSystem(m_path), m_bFlag, nullptr) != nullptr;
}

COpSystemBase::COpSystemBase(CSystem* pSystem, int nMergeKey) : CScoreAtomOperation(nMergeKey)
{
    FillFromSystem(pSystem, TRUE);
}

CSystem* COpSystemBase::GetTarget()
{
    return ResolvePath() ? PathSystem(m_path) : nullptr;
}

COpSwapMeasures::COpSwapMeasures(CStaff* pStaffA, CSystem* pSystemA, CStaff* pStaffB, CSystem* pSystemB)
{
    FillFromStaff(pStaffA);
    FillFromSystem(pSystemA, FALSE);
    FillFromStaff(pStaffB, m_second);
    FillFromSystem(pSystemB, FALSE, m_second);
}

COpSwapMeasures::COpSwapMeasures(const COpSwapMeasures& source) : CScoreAtomOperation(source, 0)
{
    m_second = source.m_second;
    // Apply uses the manager of the first path's part for both systems, so the second path must
    // name that same part.
    m_second.m_nIds[CScoreObjectPath::levelPart] = source.m_path.m_nIds[CScoreObjectPath::levelPart];
}

std::unique_ptr<COperation> COpSwapMeasures::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpSwapMeasures(*this));
}

BOOL COpSwapMeasures::Apply()
{
    // The second path starts out filled from live objects, like the first.
    const BOOL bCaptured = m_bCacheValid;
    // The flag is read before ResolvePath, which may change it. While the captured objects are
    // valid both paths are used as filled; otherwise the second path must be resolved as well,
    // since ResolvePath handles the first.
    if (!ResolvePath() || (!bCaptured && !m_second.Resolve(GetRoot(), 0)))
        return FALSE;
    CSystemManager* pManager = GetPathManager(m_path);
    if (pManager == nullptr)
        return FALSE;
    auto* pStaffA = static_cast<CStaff*>(m_path.m_pObjects[CScoreObjectPath::levelStaff]);
    auto* pStaffB = static_cast<CStaff*>(m_second.m_pObjects[CScoreObjectPath::levelStaff]);
    // The systems are turned into indices at this point, so systems inserted or deleted since the
    // operation was made do not shift the swap to other measures.
    pManager->SwapMeasures(pStaffA, pManager->IndexOfSystem(PathSystem(m_path)), pStaffB,
                           pManager->IndexOfSystem(PathSystem(m_second)));
    return TRUE;
}

COpSystemMoveBarEvents::COpSystemMoveBarEvents(CSystem* pFrom, CSystem* pTo) : m_nToId(pTo->GetObjectId())
{
    FillFromSystem(pFrom, TRUE);
    // The ids are listed before the move, while the bar holds just its own events. Without a bar
    // the list stays empty.
    if (const CMidiSystem* pBar = pFrom->GetMidiSystem())
        m_eventIds = pBar->GetFirstTrackEventIds();
}

COpSystemMoveBarEvents::COpSystemMoveBarEvents(const COpSystemMoveBarEvents& source, int nFromId, int nToId)
    : CScoreAtomOperation(source, 0), m_nToId(nToId), m_eventIds(source.m_eventIds)
{
    m_path.m_nIds[CScoreObjectPath::levelSystem] = nFromId;
}

std::unique_ptr<COperation> COpSystemMoveBarEvents::CreateInverse() const
{
    // From and to are exchanged while the id list stays the same. If events 5 and 6 moved from
    // system 3 to system 7, the inverse moves 5 and 6 from 7 to 3 and leaves other events of 7 in
    // place.
    return std::unique_ptr<COperation>(
        new COpSystemMoveBarEvents(*this, m_nToId, m_path.m_nIds[CScoreObjectPath::levelSystem]));
}

BOOL COpSystemMoveBarEvents::Apply()
{
    if (!ResolvePath())
        return FALSE;
    CSystemManager* pManager = GetPathManager(m_path);
    // The target is looked up by id in the manager of the first system's part, so both systems
    // must belong to one part.
    const CSystem* pTo = pManager != nullptr ? pManager->FindSystemById(m_nToId) : nullptr;
    CMidiSystem* pFromBar = PathSystem(m_path)->GetMidiSystem();
    CMidiSystem* pToBar = pTo != nullptr ? pTo->GetMidiSystem() : nullptr;
    // Both bars are required before an event is moved, so a failure here leaves both systems
    // unchanged.
    if (pFromBar == nullptr || pToBar == nullptr)
        return FALSE;
    pFromBar->MoveFirstTrackEventsDirect(pToBar, m_eventIds);
    return TRUE;
}

} // namespace tv
