// The stem clean-up passes: grace notes, overlapping stems and the erasing
// of the note groups. So far empty.

#include "Recognition/LocMgrSet.h"

namespace tv {

void CLocMgrSet::FindGraceNotes()
{
    NotePass("FindGraceNotes");
}

void CLocMgrSet::MergeOverlappingStems()
{
    NotePass("MergeOverlappingStems");
}

void CLocMgrSet::PaintStems(CPageEraser&, int)
{
    NotePass("PaintStems");
}

} // namespace tv
