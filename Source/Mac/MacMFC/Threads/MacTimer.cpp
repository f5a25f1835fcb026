#include "Mac/MacMFC/Threads/MacTimer.h"

namespace tv {

CMacTimer::~CMacTimer() = default;

} // namespace tv
