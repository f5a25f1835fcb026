/*
 * Sets a missing environment variable and, on Linux, restarts the program with it.
 */
#include "Mac/MacMFC/ProcessEnvironment.h"

#include <cstdlib>
#include <unistd.h>

namespace tv {

void RestartWithEnvironmentDefault(const char* pszName, const char* pszValue, char** argv)
{
    if (std::getenv(pszName) != nullptr)
        return;
    setenv(pszName, pszValue, 0);
#ifdef __linux__
    // Returns only on failure; the new image inherits the environment just set.
    execv("/proc/self/exe", argv);
#endif
}

} // namespace tv
