#include "TonviaMultiDocTemplate.h"

namespace tv {

IMPLEMENT_DYNAMIC(CTonviaMultiDocTemplate, CMultiExtDocTemplate)

CTonviaMultiDocTemplate::~CTonviaMultiDocTemplate() = default;

} // namespace tv
