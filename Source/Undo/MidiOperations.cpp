#include "Undo/MidiOperations.h"

#include "MIDI/MidiPart.h"

namespace tv {

COpMidiRootBase::COpMidiRootBase(CMidi* pMidi, int nMergeKey) : CMidiAtomOperation(nMergeKey)
{
    SetRoot(pMidi);
    SetDepth(-1);
}

CMidi* COpMidiRootBase::GetTarget()
{
    return static_cast<CMidi*>(GetRoot());
}

COpMidiBarBase::COpMidiBarBase(CMidiSystem* pBar, int nMergeKey) : CMidiAtomOperation(nMergeKey)
{
    CMidiPart* pPart = pBar->GetPart();
    SetRoot(pPart->GetMidi());
    SetPathId(CMidiObjectPath::levelPart, pPart->GetObjectId());
    SetPathId(CMidiObjectPath::levelSystem, pBar->GetObjectId());
    SetDepth(CMidiObjectPath::levelSystem);
}

CMidiSystem* COpMidiBarBase::GetTarget()
{
    if (!ResolvePath())
        return nullptr;
    return static_cast<CMidiSystem*>(GetPathObject(CMidiObjectPath::levelSystem));
}

COpMidiSystemIns::COpMidiSystemIns(CMidiPart* pPart, int nBarId, int nIndex)
    : COpMidiSystemIns(pPart->GetMidi(), pPart->GetObjectId(), nBarId, nIndex)
{
}

COpMidiSystemIns::COpMidiSystemIns(CMidiPathRoot* pRoot, int nPartId, int nBarId, int nIndex)
    : m_nBarId(nBarId), m_nIndex(nIndex)
{
    SetRoot(pRoot);
    SetPathId(CMidiObjectPath::levelPart, nPartId);
    SetDepth(CMidiObjectPath::levelPart);
}

BOOL COpMidiSystemIns::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pPart = static_cast<CMidiPart*>(GetPathObject(CMidiObjectPath::levelPart));
    return pPart->AddBar(m_nBarId, m_nIndex, FALSE) != nullptr;
}

std::unique_ptr<COperation> COpMidiSystemIns::CreateInverse() const
{
    return std::make_unique<COpMidiSystemDel>(GetRoot(), GetPath().m_nIds[CMidiObjectPath::levelPart], m_nBarId, m_nIndex);
}

COpMidiSystemDel::COpMidiSystemDel(CMidiPathRoot* pRoot, int nPartId, int nBarId, int nIndex)
    : m_nBarId(nBarId), m_nIndex(nIndex)
{
    SetRoot(pRoot);
    SetPathId(CMidiObjectPath::levelPart, nPartId);
    SetPathId(CMidiObjectPath::levelSystem, nBarId);
    SetDepth(CMidiObjectPath::levelSystem);
}

BOOL COpMidiSystemDel::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pPart = static_cast<CMidiPart*>(GetPathObject(CMidiObjectPath::levelPart));
    auto* pBar = static_cast<CMidiSystem*>(GetPathObject(CMidiObjectPath::levelSystem));
    return pPart->RemoveBar(pBar, TRUE) != nullptr;
}

std::unique_ptr<COperation> COpMidiSystemDel::CreateInverse() const
{
    return std::make_unique<COpMidiSystemIns>(GetRoot(), GetPath().m_nIds[CMidiObjectPath::levelPart], m_nBarId, m_nIndex);
}

} // namespace tv
