#include "Score/LoadedObjects.h"

#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/Staff.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

// Appends a new object of the class to the load; answers it.
template <class T>
T* Read(CLoadedObjects& load, int nId)
{
    auto pObject = std::make_unique<T>(nId);
    T* pRead = pObject.get();
    load.Append(std::move(pObject));
    return pRead;
}

TEST(LoadedObjects, AnObjectIsTakenOnceAndKeepsItsPlaceInTheStreamOrder)
{
    CLoadedObjects load;
    CMeasure* pFirst = Read<CMeasure>(load, 1);
    CMeasure* pSecond = Read<CMeasure>(load, 2);
    CMeasure stranger(3);

    std::unique_ptr<CMeasure> pTaken = load.Take(pSecond);
    EXPECT_EQ(pTaken.get(), pSecond);
    EXPECT_EQ(load.Take(pSecond), nullptr);
    EXPECT_EQ(load.Take(&stranger), nullptr);
    EXPECT_EQ(load.GetObjects(), (CScoreObjectList{pFirst, pSecond}));

    // Dropping an adopted object from the order leaves it to its owner.
    load.KeepOnly([pFirst](const CScoreObject* pObject) { return pObject == pFirst; });
    EXPECT_EQ(load.GetObjects(), CScoreObjectList{pFirst});
    EXPECT_EQ(pTaken->GetObjectId(), 2);
}

// A measure in a staff slot, governed by a key signature, none of them
// adopted by a part: whichever goes first, the others forget it.
TEST(LoadedObjects, LeftoversGoInAnyOrder)
{
    for (const bool bStaffFirst : {true, false}) {
        SCOPED_TRACE(bStaffFirst ? "staff first" : "measure first");
        CLoadedObjects load;
        CStaff* pStaff = Read<CStaff>(load, 1);
        CMeasure* pMeasure = Read<CMeasure>(load, 2);
        CKeySignatureChunk* pKey = Read<CKeySignatureChunk>(load, 3);
        pStaff->SetMeasureAt(0, pMeasure);
        // As linking does: the key leaves the load to the measures it governs.
        load.Take(pKey).release();
        pKey->AttachMeasure(pMeasure);

        const CScoreObject* pFirstGone = bStaffFirst ? static_cast<CScoreObject*>(pStaff) : pMeasure;
        load.KeepOnly([pFirstGone](const CScoreObject* pObject) { return pObject != pFirstGone; });
        if (bStaffFirst)
            EXPECT_EQ(pMeasure->GetStaff(), nullptr);
        else
            EXPECT_EQ(pStaff->GetMeasure(0), nullptr);
    }
}

} // namespace
} // namespace tv
