#pragma once
// The score files of the built-in system templates: each preset that names
// a file under ":/templates/" is built through the score model the way a new
// score is built from the settings, and written with the program's writer.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace tv {

struct CSystemTemplate;

// The file of preset nIndex: one part of the preset's staves (instrument
// template, brackets, clef and key) with systems per page (for any paper
// but A4) times measures per system bars in common time. A tablature preset
// has the tablature clef on its bottom staff, a percussion preset the
// percussion clef on every staff. Empty when the writer failed.
std::vector<BYTE> MakePresetFile(const CSystemTemplate& preset, int nIndex);

} // namespace tv
