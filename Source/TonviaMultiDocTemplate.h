#pragma once
// The score template: ZUZ files, and everything no other template claims.
// It also makes a document of its own from one part of another score.

#include "Mac/MacMFC/Document/MultiExtDocTemplate.h"

namespace tv {

class CPart;
class CTonvia4Doc;

class CTonviaMultiDocTemplate : public CMultiExtDocTemplate {
    DECLARE_DYNAMIC(CTonviaMultiDocTemplate)
public:
    using CMultiExtDocTemplate::CMultiExtDocTemplate;
    ~CTonviaMultiDocTemplate() override;

    // A new untitled document holding a copy of the part, with the source's
    // document properties, shown in a frame of its own. Null, with the user
    // told and nothing left open, when the document, its frame or the copy
    // cannot be made.
    CTonvia4Doc* CreateDocumentFromPart(CTonvia4Doc* pSource, CPart* pPart);
};

} // namespace tv
