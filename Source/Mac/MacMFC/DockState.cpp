#include "Mac/MacMFC/DockState.h"

namespace tv {

IMPLEMENT_DYNCREATE(CDockState, CObject)

CDockState::CDockState() = default;

CDockState::~CDockState() = default;

} // namespace tv
