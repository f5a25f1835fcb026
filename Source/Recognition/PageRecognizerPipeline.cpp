// The symbol pipeline of a page: the stages that find the symbols beside
// the staves, and their hand-over to the page score builder.

#include "Recognition/PageRecognizer.h"

#include "Mac/MacMFC/ProgressInterface.h"

namespace tv {

int16_t CPageRecognizer::RunSymbolPipeline(TStaffTable& table, BYTE* /*pBarlineTable*/, TRecogPageInfo* /*pInfo*/,
                                           CProgressInterface* pProgress)
{
    // No symbol stage runs yet: a page with staves is recognised as its
    // staves and systems, unless the user cancelled.
    const bool bRecognized = table.staffCount() > 0 && (pProgress == nullptr || !pProgress->IsCancelled());
    m_locMgrs.Clear();
    return bRecognized ? 1 : 0;
}

} // namespace tv
