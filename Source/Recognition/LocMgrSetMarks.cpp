// The marks, dots and accidentals that two symbols claim. So far empty.

#include "Recognition/LocMgrSet.h"

namespace tv {

void CLocMgrSet::DropDotsAtRests()
{
    NotePass("DropDotsAtRests");
}

void CLocMgrSet::ResolveStaccatoDots()
{
    NotePass("ResolveStaccatoDots");
}

void CLocMgrSet::ResolveKeySignatureAccidentals()
{
    NotePass("ResolveKeySignatureAccidentals");
}

void CLocMgrSet::ResolveMarks()
{
    NotePass("ResolveMarks");
}

} // namespace tv
