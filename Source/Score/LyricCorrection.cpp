/*
 * Holds the one shared pointer to the installed lyric text routines, null until something sets it.
 */
#include "Score/LyricCorrection.h"

namespace tv {

namespace {

ILyricTextRoutines* g_pLyricTextRoutines = nullptr;

} // namespace

ILyricTextRoutines* GetLyricTextRoutines()
{
    return g_pLyricTextRoutines;
}

void SetLyricTextRoutines(ILyricTextRoutines* pRoutines)
{
    g_pLyricTextRoutines = pRoutines;
}

} // namespace tv
