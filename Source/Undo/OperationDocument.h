#pragma once
// What operations, the manager and the history need of the document that
// owns them: the model roots that atoms bind to, the modified flag and the
// autosave edit count. The score document implements it.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CScorePathRoot;
class CMidiPathRoot;

class COperationDocument {
public:
    virtual ~COperationDocument() = default;

    // The score that score atoms resolve against; none when the document has no score.
    virtual CScorePathRoot* GetScorePathRoot() = 0;
    // The MIDI model that MIDI atoms resolve against; none when there is none.
    virtual CMidiPathRoot* GetMidiPathRoot() = 0;
    // A change made beside the history.
    virtual void SetModifiedFlag(BOOL bModified = TRUE) = 0;
    // The history's own changes of the flag: a step recorded, undone or
    // redone. A document that keeps the two apart overrides it.
    virtual void SetModifiedByHistory(BOOL bModified) { SetModifiedFlag(bModified); }
    // Counts one edit on the document's autosave record.
    virtual void OnAutosaveEdit() = 0;
    // A step begins: a document whose MIDI model is still to be built
    // builds it now, so that the step changes a whole model.
    virtual void OnStepBeginning() {}
};

} // namespace tv
