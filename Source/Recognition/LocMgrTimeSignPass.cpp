// The time signatures of the page: so far none is located.

#include "Recognition/LocMgrTimeSign.h"

namespace tv {

void CLocMgrTimeSign::LocateTimeSignatures()
{
}

void CLocMgrTimeSign::RemoveStemsUnderTimeSignatures()
{
}

} // namespace tv
