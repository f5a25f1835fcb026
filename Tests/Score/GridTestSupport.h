#pragma once
// Checks and snapshots of a part's grid for the system-manager and system
// operation tests.

#include "Score/BarlineChunk.h"
#include "Score/Measure.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "SettingsDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tv::scoretest {

// nStaves normal staves, then nSystems systems of width 1000, each built
// with its measures and barlines.
inline void BuildGrid(CSystemManager& manager, int nStaves, int nSystems)
{
    for (int s = 0; s < nStaves; ++s)
        manager.CreateStaff(0, CStaff::kindNormal, s);
    for (int k = 0; k < nSystems; ++k)
        manager.CreateSystemWithMeasures(k, 1000, CBarlineChunk::kindSingle);
}

// A new part of the score with nStaves × nSystems measures, as BuildGrid
// makes them; its system manager.
inline CSystemManager& AddGridPart(CScore& score, int nStaves, int nSystems)
{
    auto pPart = std::make_unique<CPart>(1);
    pPart->InitEmpty(&score, &score.GetObjectIdCounter());
    BuildGrid(*pPart->GetSystemManager(), nStaves, nSystems);
    CSystemManager& manager = *pPart->GetSystemManager();
    score.AddPart(std::move(pPart));
    return manager;
}

// Every cell holds one measure, the same in the staff's and the system's
// slot; indices are current; neighbours share their barline, which names
// both of them; the part's outer barlines name no system outside.
inline testing::AssertionResult GridHolds(const CSystemManager& manager)
{
    const int nStaves = manager.GetStaffCount();
    const int nSystems = manager.GetSystemCount();
    for (int s = 0; s < nStaves; ++s) {
        const CStaff* pStaff = manager.GetStaff(s);
        if (pStaff->GetIndex() != s || pStaff->GetMeasureCount() != nSystems)
            return testing::AssertionFailure() << "staff " << s << " index or slot count";
    }
    for (int k = 0; k < nSystems; ++k) {
        const CSystem* pSystem = manager.GetSystem(k);
        if (pSystem->GetIndex() != k || pSystem->GetMeasureCount() != nStaves)
            return testing::AssertionFailure() << "system " << k << " index or slot count";
        for (int s = 0; s < nStaves; ++s) {
            const CMeasure* pMeasure = pSystem->GetMeasure(s);
            if (pMeasure == nullptr || manager.GetStaff(s)->GetMeasure(k) != pMeasure
                || pMeasure->GetSystem() != pSystem || pMeasure->GetStaff() != manager.GetStaff(s))
                return testing::AssertionFailure() << "cell staff " << s << ", system " << k;
        }
        const CBarlineChunk* pLeft = pSystem->GetLeftBarline();
        const CBarlineChunk* pRight = pSystem->GetRightBarline();
        if (pLeft == nullptr || pRight == nullptr || pLeft == pRight || pLeft->GetSystemAfter() != pSystem
            || pRight->GetSystemBefore() != pSystem)
            return testing::AssertionFailure() << "barlines of system " << k;
        const CSystem* pPrevious = manager.GetSystem(k - 1);
        const CSystem* pNext = manager.GetSystem(k + 1);
        if (pLeft->GetSystemBefore() != pPrevious || pRight->GetSystemAfter() != pNext
            || (pPrevious != nullptr && pPrevious->GetRightBarline() != pLeft))
            return testing::AssertionFailure() << "barline sharing at system " << k;
    }
    return testing::AssertionSuccess();
}

// Ids, kinds, flags and values of staves, systems, measures and barlines.
inline std::string Snapshot(const CSystemManager& manager)
{
    std::string s;
    for (int i = 0; i < manager.GetStaffCount(); ++i) {
        const CStaff* pStaff = manager.GetStaff(i);
        s += "staff " + std::to_string(pStaff->GetObjectId()) + " kind " + std::to_string(pStaff->GetKind())
             + " flags " + std::to_string(pStaff->GetFlags()) + " template "
             + std::to_string(pStaff->GetTemplateIndex()) + " name " + pStaff->GetOwnName().GetString() + " map "
             + std::to_string(pStaff->GetPercussionMap().keys[4][0]) + "\n";
    }
    const auto barline = [](const CBarlineChunk* pBarline) {
        return pBarline == nullptr ? std::string("-")
                                   : std::to_string(pBarline->GetObjectId()) + "#"
                                         + std::to_string(pBarline->GetBarNumber());
    };
    for (int k = 0; k < manager.GetSystemCount(); ++k) {
        const CSystem* pSystem = manager.GetSystem(k);
        s += "system " + std::to_string(pSystem->GetObjectId()) + " width " + std::to_string(pSystem->GetWidth())
             + " rest " + std::to_string(pSystem->GetMultiRest()) + " params";
        for (int nKind = 0; nKind < CSystem::paramCount; ++nKind)
            s += " " + std::to_string(pSystem->GetLayoutParam(nKind));
        s += " | " + barline(pSystem->GetLeftBarline()) + " " + barline(pSystem->GetRightBarline()) + " |";
        for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
            const CMeasure* pMeasure = pSystem->GetMeasure(i);
            s += " " + (pMeasure != nullptr ? std::to_string(pMeasure->GetObjectId()) : std::string("null"));
        }
        s += "\n";
    }
    return s;
}

} // namespace tv::scoretest
