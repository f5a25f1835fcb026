/*
 * Inserts, deletes, links and unlinks arpeggios as undoable atoms. Each Apply resolves its path
 * first and returns FALSE, with nothing changed, if the target is missing or unsuitable. Insert
 * and delete build each other as inverses from one path and differ in how deep they resolve it,
 * since the arpeggio exists on only one side of the change. Linking carries a second path for the
 * lower arpeggio.
 */
#include "Undo/ArpeggioOperations.h"

#include "Score/Measure.h"
#include "Score/VerticalEventChunk.h"

namespace tv {

namespace {

constexpr int DEPTH_ARPEGGIO = 2;

// Fills the levels down to the arpeggio from a live one.
void FillFromArpeggio(CArpeggioChunk* pArpeggio, CScoreObjectPath& path)
{
    CVerticalEventChunk* pEvent = pArpeggio->GetVerticalEvent();
    CScoreAtomOperation::FillFromMeasure(pEvent != nullptr ? pEvent->GetMeasure() : nullptr, path);
    path.m_nIds[CScoreObjectPath::levelChunk] = ObjectIdOf(pEvent);
    // ArpeggioOf and Apply read these pointers back as CChunk, so they must be stored as CChunk
    // and not as the derived type.
    path.m_pObjects[CScoreObjectPath::levelChunk] = static_cast<CChunk*>(pEvent);
    path.m_nIds[CScoreObjectPath::levelStem] = pArpeggio->GetObjectId();
    path.m_pObjects[CScoreObjectPath::levelStem] = static_cast<CChunk*>(pArpeggio);
}

CArpeggioChunk* ArpeggioOf(const CScoreObjectPath& path)
{
    return TagCast<CArpeggioChunk>(static_cast<CChunk*>(path.m_pObjects[CScoreObjectPath::levelStem]));
}

} // namespace

COpArpeggioBase::COpArpeggioBase(CArpeggioChunk* pArpeggio, int nMergeKey) : CScoreAtomOperation(nMergeKey)
{
    FillFromArpeggio(pArpeggio, m_path);
    SetDepth(DEPTH_ARPEGGIO);
}

COpArpeggioBase::COpArpeggioBase(const CScoreAtomOperation& source, int nMergeKey)
    : CScoreAtomOperation(source, nMergeKey)
{
    SetDepth(DEPTH_ARPEGGIO);
}

CArpeggioChunk* COpArpeggioBase::GetTarget()
{
    return ResolvePath() ? ArpeggioOf(m_path) : nullptr;
}

COpArpeggioIns::COpArpeggioIns(CVerticalEventChunk* pEvent, int nId, int nKind) : m_nKind(nKind)
{
    FillFromMeasure(pEvent->GetMeasure());
    SetPathLevel(CScoreObjectPath::levelChunk, pEvent->GetObjectId(), static_cast<CChunk*>(pEvent));
    // The arpeggio does not exist yet, so this level gets an id without an object. Apply creates
    // the arpeggio with that id, and the inverse delete finds it by the same id.
    SetPathLevel(CScoreObjectPath::levelStem, nId, nullptr);
    SetDepth(DEPTH_EVENT);
}

COpArpeggioIns::COpArpeggioIns(const CScoreAtomOperation& source, int nKind)
    : CScoreAtomOperation(source, 0), m_nKind(nKind)
{
    // A source delete resolves down to the arpeggio, which is gone when this insert runs, so the
    // depth goes back to the event.
    SetDepth(DEPTH_EVENT);
}

std::unique_ptr<COperation> COpArpeggioIns::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpArpeggioDel(*this, m_nKind));
}

BOOL COpArpeggioIns::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pEvent = TagCast<CVerticalEventChunk>(static_cast<CChunk*>(GetPathObject(CScoreObjectPath::levelChunk)));
    if (pEvent == nullptr || pEvent->GetArpeggio() != nullptr)
        return FALSE;
    pEvent->AdoptArpeggio(
        std::make_unique<CArpeggioChunk>(GetPath().m_nIds[CScoreObjectPath::levelStem], m_nKind));
    return TRUE;
}

// The kind is read while the arpeggio is alive because the inverse insert needs it. Range, spread
// and links are not carried over.
COpArpeggioDel::COpArpeggioDel(CArpeggioChunk* pArpeggio)
    : COpArpeggioBase(pArpeggio, 0), m_nKind(pArpeggio->GetKind())
{
}

COpArpeggioDel::COpArpeggioDel(const CScoreAtomOperation& source, int nKind)
    : COpArpeggioBase(source, 0), m_nKind(nKind)
{
}

std::unique_ptr<COperation> COpArpeggioDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpArpeggioIns(*this, m_nKind));
}

BOOL COpArpeggioDel::Apply()
{
    CArpeggioChunk* pArpeggio = GetTarget();
    if (pArpeggio == nullptr || pArpeggio->GetVerticalEvent() == nullptr)
        return FALSE;
    pArpeggio->GetVerticalEvent()->ReleaseArpeggio();
    return TRUE;
}

COpArpeggioConnect::COpArpeggioConnect(CArpeggioChunk* pUpper, CArpeggioChunk* pLower, BOOL bConnect)
    : COpArpeggioBase(pUpper, 0), m_bConnect(bConnect)
{
    FillFromArpeggio(pLower, m_lower);
}

// Although a copy constructor by signature, this builds the opposite operation: a link becomes an
// unlink and the reverse, with both paths kept.
COpArpeggioConnect::COpArpeggioConnect(const COpArpeggioConnect& source)
    : COpArpeggioBase(source, 0), m_lower(source.m_lower), m_bConnect(!source.m_bConnect), m_bRestores(true)
{
}

std::unique_ptr<COperation> COpArpeggioConnect::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpArpeggioConnect(*this));
}

BOOL COpArpeggioConnect::Apply()
{
    CArpeggioChunk* pUpper = GetTarget();
    // GetTarget resolves the upper path only. The lower one must be resolved here, before its
    // pointers are read below.
    if (pUpper == nullptr || !m_lower.Resolve(GetRoot(), DEPTH_ARPEGGIO))
        return FALSE;
    CArpeggioChunk* pLower = ArpeggioOf(m_lower);
    if (pLower == nullptr || pLower == pUpper)
        return FALSE;
    // A chain is drawn as one line down one system of one part. A link an
    // older file made across systems still comes apart, or a deletion of
    // the chain would never end.
    const bool bOneSystem =
        m_lower.m_pObjects[CScoreObjectPath::levelPart] == GetPathObject(CScoreObjectPath::levelPart)
        && m_lower.m_pObjects[CScoreObjectPath::levelSystem] == GetPathObject(CScoreObjectPath::levelSystem);
    // A new link across systems fails. Unlinking an existing one passes because m_bConnect is
    // false, and undoing that unlink passes because the inverse has m_bRestores set.
    if (m_bConnect && !m_bRestores && !bOneSystem)
        return FALSE;
    if (m_bConnect) {
        pUpper->SetNext(pLower, TRUE);
    } else if (pUpper->GetNext() == pLower) {
        // Cleared only if the link leads to this lower arpeggio; a link to another one stays, and
        // Apply still succeeds.
        pUpper->SetNext(nullptr, TRUE);
    }
    return TRUE;
}

ArpeggioRange GetArpeggioRange(const CArpeggioChunk& arpeggio)
{
    return {arpeggio.GetTop(), arpeggio.GetBottom()};
}

void SetArpeggioRange(CArpeggioChunk& arpeggio, const ArpeggioRange& range)
{
    arpeggio.SetRange(range.nTop, range.nBottom);
}

} // namespace tv
