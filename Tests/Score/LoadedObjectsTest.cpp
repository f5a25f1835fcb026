#include "Score/LoadedObjects.h"

#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/Staff.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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
    EXPECT_EQ(load.GetObjects(), (CScoreObjectOrder{pFirst, pSecond}));

    // Dropping an adopted object from the order leaves it to its owner.
    load.KeepOnly([pFirst](const CScoreObject* pObject) { return pObject == pFirst; });
    EXPECT_EQ(load.GetObjects(), CScoreObjectOrder{pFirst});
    EXPECT_EQ(pTaken->GetObjectId(), 2);
}

// Objects appended in no order of their addresses, as a large load appends
// them: each is found, taken once, and what stays is dropped or freed.
TEST(LoadedObjects, ManyObjectsInAnyAddressOrderAreTakenOnceAndTheRestDropped)
{
    constexpr int nCount = 300;
    std::vector<std::unique_ptr<CMeasure>> made;
    for (int i = 0; i < nCount; ++i)
        made.push_back(std::make_unique<CMeasure>(i + 1));
    CLoadedObjects load;
    CScoreObjectOrder order;
    // Every third from the end first, then the rest backwards.
    std::vector<CMeasure*> appended;
    for (int i = nCount - 1; i >= 0; i -= 3)
        appended.push_back(made[static_cast<size_t>(i)].get());
    for (int i = nCount - 1; i >= 0; --i) {
        if ((nCount - 1 - i) % 3 != 0)
            appended.push_back(made[static_cast<size_t>(i)].get());
    }
    for (CMeasure* pMeasure : appended) {
        order.push_back(pMeasure);
        for (auto& pMade : made) {
            if (pMade.get() == pMeasure)
                load.Append(std::move(pMade));
        }
    }
    ASSERT_EQ(load.GetObjects(), order);

    std::vector<std::unique_ptr<CMeasure>> taken;
    for (size_t i = 0; i < appended.size(); i += 2) {
        taken.push_back(load.Take(appended[i]));
        ASSERT_EQ(taken.back().get(), appended[i]);
        EXPECT_EQ(load.Take(appended[i]), nullptr) << "taken twice";
    }
    // Of those left in the load, the odd ids go; the taken ones stay with
    // their owner.
    std::vector<CMeasure*> kept;
    for (size_t i = 1; i < appended.size(); i += 2) {
        if (appended[i]->GetObjectId() % 2 == 0)
            kept.push_back(appended[i]);
    }
    load.KeepOnly([](const CScoreObject* pObject) { return pObject->GetObjectId() % 2 == 0; });
    for (const CScoreObject* pObject : load.GetObjects())
        EXPECT_EQ(pObject->GetObjectId() % 2, 0);
    for (CMeasure* pKept : kept)
        EXPECT_EQ(load.Take(pKept).get(), pKept);
    for (const auto& pTaken : taken)
        EXPECT_GT(pTaken->GetObjectId(), 0);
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
