#pragma once
// Start-up defaults of the process environment. Some libraries read their
// variables when they are loaded, before main runs (the OpenMP runtime
// under Tesseract reads OMP_THREAD_LIMIT then), so a default set in main
// reaches them only in a fresh start of the program.

namespace tv {

// When the variable is unset, sets it to the value and starts the program
// again with the same arguments; answers only when it was set already or
// the restart failed (the value is set then all the same).
void RestartWithEnvironmentDefault(const char* pszName, const char* pszValue, char** argv);

// What the recognition workers need: each runs its own Tesseract, which
// must not fan out into threads of its own.
inline void ApplyRecognitionEnvironment(char** argv)
{
    RestartWithEnvironmentDefault("OMP_THREAD_LIMIT", "1", argv);
}

} // namespace tv
