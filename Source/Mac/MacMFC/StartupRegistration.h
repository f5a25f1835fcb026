#pragma once
// What the process registers before anything else runs: the heap's growth
// step, the serialisable runtime classes, the framework's thread state and
// the fixed tables. One
// explicit step, called first in main and in the test mains, keeps the
// order fixed and keeps classes that nothing else references in the
// program. Everything it builds lives until exit and goes in reverse order.

namespace tv {

// Safe to call again: nothing is registered twice.
void RunStartupRegistration();

} // namespace tv
