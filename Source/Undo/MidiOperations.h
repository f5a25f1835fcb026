#pragma once
// Undo atoms of the MIDI model: the division, bars and bar meters.

#include "MIDI/Midi.h"
#include "MIDI/MidiSystem.h"
#include "Undo/MidiAtomOperation.h"
#include "Undo/ValueChangeOperation.h"

namespace tv {

class CMidiPart;

// An atom on the MIDI document itself: the root it is bound to.
class COpMidiRootBase : public CMidiAtomOperation {
public:
    using Target = CMidi;

protected:
    COpMidiRootBase(CMidi* pMidi, int nMergeKey);
    COpMidiRootBase(const COpMidiRootBase& source, int nMergeKey) : CMidiAtomOperation(source, nMergeKey) {}
    CMidi* GetTarget();
};

// An atom on one bar, addressed by part and bar id.
class COpMidiBarBase : public CMidiAtomOperation {
public:
    using Target = CMidiSystem;

protected:
    COpMidiBarBase(CMidiSystem* pBar, int nMergeKey);
    COpMidiBarBase(const COpMidiBarBase& source, int nMergeKey) : CMidiAtomOperation(source, nMergeKey) {}
    CMidiSystem* GetTarget();
};

using COpMidiDivisionChg = CValueChangeOperation<COpMidiRootBase, &CMidi::GetDivision, &CMidi::SetDivision>;
using COpMidiTimeSignatureChg =
    CValueChangeOperation<COpMidiBarBase, &CMidiSystem::GetMeter,
                          static_cast<void (CMidiSystem::*)(const CMidiMeter&)>(&CMidiSystem::SetTimeSignature)>;

// Inserts an empty bar (no measures) with a given id into a part; its
// inverse removes it again.
class COpMidiSystemIns : public CMidiAtomOperation {
public:
    COpMidiSystemIns(CMidiPart* pPart, int nBarId, int nIndex);
    COpMidiSystemIns(CMidiPathRoot* pRoot, int nPartId, int nBarId, int nIndex);
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;

private:
    int m_nBarId;
    int m_nIndex;
};

class COpMidiSystemDel : public CMidiAtomOperation {
public:
    COpMidiSystemDel(CMidiPathRoot* pRoot, int nPartId, int nBarId, int nIndex);
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;

private:
    int m_nBarId;
    int m_nIndex;
};

} // namespace tv
