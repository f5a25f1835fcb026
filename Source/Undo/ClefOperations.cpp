#include "Undo/ClefOperations.h"

#include "Score/ClefChunk.h"
#include "Score/Measure.h"
#include "Score/Staff.h"

namespace tv {

namespace {

constexpr int DEPTH_MEASURE = 0;
constexpr int DEPTH_CHUNK = 1;

} // namespace

COpClefIns::COpClefIns(CMeasure* pMeasure, int nPosition, int nId) : m_nPosition(nPosition)
{
    FillFromMeasure(pMeasure);
    // The chunk level names the clef to come; depth 0 keeps the path from
    // looking for it.
    SetPathLevel(CScoreObjectPath::levelChunk, nId, nullptr);
    SetDepth(DEPTH_MEASURE);
}

COpClefIns::COpClefIns(const CScoreAtomOperation& source, int nPosition)
    : CScoreAtomOperation(source, 0), m_nPosition(nPosition)
{
    SetDepth(DEPTH_MEASURE);
}

std::unique_ptr<COperation> COpClefIns::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpClefDel(*this, m_nPosition));
}

BOOL COpClefIns::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pMeasure = static_cast<CMeasure*>(GetPathObject(CScoreObjectPath::levelMeasure));
    const int nId = GetPath().m_nIds[CScoreObjectPath::levelChunk];
    if (pMeasure == nullptr || pMeasure->FindChunkById(nId) != nullptr)
        return FALSE;
    return InsertClefDirectly(pMeasure, m_nPosition, nId) != nullptr;
}

COpClefDel::COpClefDel(CClefChunk* pClef) : COpMeasureChunkBase(pClef, 0), m_nPosition(pClef->GetPosition()) {}

COpClefDel::COpClefDel(const CScoreAtomOperation& source, int nPosition)
    : COpMeasureChunkBase(source, 0), m_nPosition(nPosition)
{
    SetDepth(DEPTH_CHUNK);
}

std::unique_ptr<COperation> COpClefDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpClefIns(*this, m_nPosition));
}

BOOL COpClefDel::Apply()
{
    auto* pClef = TagCast<CClefChunk>(GetChunk());
    if (pClef == nullptr)
        return FALSE;
    DeleteClefDirectly(pClef);
    return TRUE;
}

COpClefChg::COpClefChg(CClefChunk* pClef, int nKind)
    : COpMeasureChunkBase(pClef, 0), m_nOld(pClef->GetKind()), m_nNew(nKind)
{
}

COpClefChg::COpClefChg(const COpClefChg& source, int nOld, int nNew)
    : COpMeasureChunkBase(source, 0), m_nOld(nOld), m_nNew(nNew)
{
}

std::unique_ptr<COperation> COpClefChg::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpClefChg(*this, m_nNew, m_nOld));
}

BOOL COpClefChg::Apply()
{
    auto* pClef = TagCast<CClefChunk>(GetChunk());
    if (pClef == nullptr)
        return FALSE;
    pClef->SetKind(m_nNew);
    if (CStaff* pStaff = pClef->GetStaff())
        pStaff->ChainClefs();
    return TRUE;
}

COpClefTabStringPitch::COpClefTabStringPitch(CClefChunk* pClef, int nString, int nPitch)
    : COpMeasureChunkBase(pClef, 0), m_nString(nString), m_nOld(pClef->GetStringPitch(nString)), m_nNew(nPitch)
{
}

COpClefTabStringPitch::COpClefTabStringPitch(const COpClefTabStringPitch& source, int nOld, int nNew)
    : COpMeasureChunkBase(source, 0), m_nString(source.m_nString), m_nOld(nOld), m_nNew(nNew)
{
}

std::unique_ptr<COperation> COpClefTabStringPitch::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpClefTabStringPitch(*this, m_nNew, m_nOld));
}

BOOL COpClefTabStringPitch::Apply()
{
    auto* pClef = TagCast<CClefChunk>(GetChunk());
    if (pClef == nullptr)
        return FALSE;
    pClef->SetStringPitchDirect(m_nString, m_nNew);
    return TRUE;
}

} // namespace tv
