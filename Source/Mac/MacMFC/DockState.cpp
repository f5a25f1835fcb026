/*
 * Gives the docking state its runtime class, serializable at schema 0.
 */
#include "Mac/MacMFC/DockState.h"

namespace tv {

IMPLEMENT_SERIAL(CDockState, CObject, 0)

CDockState::CDockState() = default;

CDockState::~CDockState() = default;

} // namespace tv
