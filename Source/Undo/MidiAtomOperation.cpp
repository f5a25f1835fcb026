/*
 * Sets up MIDI operations made from others, binds them to a document and compares their targets
 * for merging.
 */
#include "Undo/MidiAtomOperation.h"

#include "Undo/OperationDocument.h"

#include <algorithm>
#include <iterator>

namespace tv {

CMidiAtomOperation::CMidiAtomOperation(const CMidiAtomOperation& source, int nMergeKey)
    : CAtomOperation(nMergeKey), m_pRoot(source.m_pRoot), m_nDepth(source.m_nDepth)
{
    // Object pointers stay behind: they may be stale, and ResolvePath looks the objects up by id.
    std::copy(std::begin(source.m_path.m_nIds), std::end(source.m_path.m_nIds), std::begin(m_path.m_nIds));
}

void CMidiAtomOperation::Bind(COperationDocument& document)
{
    m_pRoot = document.GetMidiPathRoot();
}

BOOL CMidiAtomOperation::IsSameTarget(const CAtomOperation& other) const
{
    const auto* pOther = dynamic_cast<const CMidiAtomOperation*>(&other);
    // A merge key of 0 never matches.
    return m_nMergeKey != 0 && m_nMergeKey == other.GetMergeKey() && pOther != nullptr
           && m_path.HasSameIds(pOther->m_path);
}

} // namespace tv
