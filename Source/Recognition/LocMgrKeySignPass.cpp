// The key-signature pass of the page: so far it finds none.

#include "Recognition/LocMgrKeySign.h"

namespace tv {

void CLocMgrKeySign::RecognizeKeySignatures()
{
}

void CLocMgrKeySign::RemoveStemsUnderKeySignatures()
{
}

void CLocMgrKeySign::DropKeysOnStems()
{
}

} // namespace tv
