#pragma once
// The score template: ZUZ files, and everything no other template claims.

#include "Mac/MacMFC/Document/MultiExtDocTemplate.h"

namespace tv {

class CTonviaMultiDocTemplate : public CMultiExtDocTemplate {
    DECLARE_DYNAMIC(CTonviaMultiDocTemplate)
public:
    using CMultiExtDocTemplate::CMultiExtDocTemplate;
    ~CTonviaMultiDocTemplate() override;
};

} // namespace tv
