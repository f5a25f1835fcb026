#include "Score/Part.h"

#include "IO/ZuzFormat.h"

namespace tv {

CPart::CPart(int nId) : CScoreObject(MakeTag("part"), nId) {}

CPart::~CPart() = default;

void CPart::AttachToScore(CScore* pScore)
{
    m_pScore = pScore;
    EnsureReferenceLists(2);
}

void CPart::AddStaffId(int nId)
{
    EnsureReferenceLists(2);
    GetReferenceList(STAFF_ID_LIST).push_back(nId);
}

void CPart::AddSystemId(int nId)
{
    EnsureReferenceLists(2);
    GetReferenceList(SYSTEM_ID_LIST).push_back(nId);
}

int CPart::GetParam(int nIndex) const
{
    switch (nIndex) {
    case 0:
        return m_bHeaderSwitch0 ? 1 : 0;
    case 1:
        return m_bHeaderSwitch1 ? 1 : 0;
    case 2:
        return m_nHeaderDistance2;
    case 3:
        return m_nHeaderDistance3;
    default:
        return 0;
    }
}

void CPart::ApplyParam(int nIndex, int nValue)
{
    switch (nIndex) {
    case 0:
        m_bHeaderSwitch0 = nValue != 0;
        break;
    case 1:
        m_bHeaderSwitch1 = nValue != 0;
        break;
    case 2:
        m_nHeaderDistance2 = nValue;
        break;
    case 3:
        m_nHeaderDistance3 = nValue;
        break;
    default:
        break;
    }
}

} // namespace tv
