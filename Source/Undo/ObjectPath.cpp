/*
 * Turns stored ids into live pointers by walking down from a root object, one level at a time. A
 * level with id 0 is skipped or ends the walk successfully, while an id that finds nothing makes
 * Resolve answer FALSE. Pointers are written as the walk goes, so after a failure the upper levels
 * may already be renewed, and levels not visited keep what they held.
 */
#include "Undo/ObjectPath.h"

#include <algorithm>
#include <iterator>

namespace tv {

BOOL CScoreObjectPath::Resolve(CScorePathRoot* pRoot, int nDepth)
{
    if (pRoot == nullptr)
        return FALSE;
    if (m_nIds[levelPart] == 0)
        return TRUE;
    void* pPart = pRoot->FindPart(m_nIds[levelPart]);
    if (pPart == nullptr)
        return FALSE;
    m_pObjects[levelPart] = pPart;

    void* pStaff = nullptr;
    if (m_nIds[levelStaff] != 0) {
        pStaff = pRoot->FindStaffById(pPart, m_nIds[levelStaff]);
        m_pObjects[levelStaff] = pStaff;
    }
    void* pSystem = nullptr;
    if (m_nIds[levelSystem] != 0) {
        pSystem = pRoot->FindSystemById(pPart, m_nIds[levelSystem]);
        if (pSystem == nullptr)
            return FALSE;
        m_pObjects[levelSystem] = pSystem;
    }
    // A missing staff fails only here, after the system's pointer has been renewed.
    if (m_nIds[levelStaff] != 0 && pStaff == nullptr)
        return FALSE;

    if (m_nIds[levelMeasure] == 0)
        return TRUE;
    // Measures are searched within a system, so a measure id without a system id cannot resolve.
    if (pSystem == nullptr)
        return FALSE;
    void* pMeasure = pRoot->FindMeasureById(pSystem, m_nIds[levelMeasure]);
    if (pMeasure == nullptr)
        return FALSE;
    m_pObjects[levelMeasure] = pMeasure;

    if (m_nIds[levelChunk] == 0 || nDepth == 0)
        return TRUE;
    void* pParent = pRoot->FindChunkById(pMeasure, m_nIds[levelChunk]);
    if (pParent == nullptr)
        return FALSE;
    m_pObjects[levelChunk] = pParent;

    // Depth counts levels below the measure. With depth 2 the stem passes (2 < 2 is false) and the
    // note stops the loop (2 < 3), so an insert may carry the id of a head not yet made.
    for (int nLevel = levelStem; nLevel <= levelNote; ++nLevel) {
        if (nDepth < nLevel - levelMeasure || m_nIds[nLevel] == 0)
            break;
        pParent = pRoot->FindChildById(pParent, m_nIds[nLevel]);
        if (pParent == nullptr)
            return FALSE;
        m_pObjects[nLevel] = pParent;
    }
    return TRUE;
}

BOOL CScoreObjectPath::HasSameIds(const CScoreObjectPath& other) const
{
    return std::equal(std::begin(m_nIds), std::end(m_nIds), std::begin(other.m_nIds));
}

BOOL CMidiObjectPath::Resolve(CMidiPathRoot* pRoot, int nDepth)
{
    if (pRoot == nullptr)
        return FALSE;
    if (m_nIds[levelPart] == 0 || nDepth < 0)
        return TRUE;
    void* pPart = pRoot->FindPartById(m_nIds[levelPart]);
    if (pPart == nullptr)
        return FALSE;
    m_pObjects[levelPart] = pPart;

    void* pTrack = nullptr;
    // Depths here run part 0, system 1, track 2, measure 3, event 4; a track id is ignored below
    // depth 2.
    if (m_nIds[levelTrack] != 0 && nDepth > 1) {
        pTrack = pRoot->FindTrackById(pPart, m_nIds[levelTrack]);
        m_pObjects[levelTrack] = pTrack;
    }
    void* pSystem = nullptr;
    if (m_nIds[levelSystem] != 0 && nDepth > 0) {
        pSystem = pRoot->FindSystemById(pPart, m_nIds[levelSystem]);
        if (pSystem == nullptr)
            return FALSE;
        m_pObjects[levelSystem] = pSystem;
    }
    if (m_nIds[levelTrack] != 0 && nDepth >= 2 && pTrack == nullptr)
        return FALSE;

    if (m_nIds[levelMeasure] == 0 || nDepth < 3)
        return TRUE;
    void* pMeasure = nullptr;
    // The system takes precedence. If it lacks the measure, the track is not tried instead.
    if (pSystem != nullptr)
        pMeasure = pRoot->FindSystemMeasureById(pSystem, m_nIds[levelMeasure]);
    else if (pTrack != nullptr)
        pMeasure = pRoot->FindTrackMeasureById(pTrack, m_nIds[levelMeasure]);
    if (pMeasure == nullptr)
        return FALSE;
    m_pObjects[levelMeasure] = pMeasure;

    if (nDepth < 4 || m_nIds[levelEvent] == 0)
        return TRUE;
    void* pEvent = pRoot->FindEventById(pMeasure, m_nIds[levelEvent]);
    if (pEvent == nullptr && pTrack != nullptr) {
        // Re-placing at another division moves events between the measures
        // of their track without a record of its own: an atom made before
        // finds its event where it went.
        pEvent = pRoot->FindTrackEventById(pTrack, m_nIds[levelEvent], &pMeasure, &pSystem);
        // The pointers now show the event's present place while the ids keep the recorded one. The
        // recorded measure must still exist, since its lookup above fails first.
        m_pObjects[levelMeasure] = pMeasure;
        m_pObjects[levelSystem] = pSystem;
    }
    if (pEvent == nullptr)
        return FALSE;
    m_pObjects[levelEvent] = pEvent;
    return TRUE;
}

// Compares ids, not what they resolve to: paths made before and after an event changed measure
// differ, though both may reach it.
BOOL CMidiObjectPath::HasSameIds(const CMidiObjectPath& other) const
{
    return std::equal(std::begin(m_nIds), std::end(m_nIds), std::begin(other.m_nIds));
}

} // namespace tv
