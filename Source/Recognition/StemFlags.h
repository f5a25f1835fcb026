#pragma once
// Helpers of the flag count on a stem (CPageRecognizer::CountStemFlags):
// the cleaning of the stem's edge profile and the flag net's verdict.

#include <cstdint>

namespace tv {

// With bClean: values above the limit, and the second of two neighbours
// more than 5 apart, become -1, then a value standing alone at the edge
// of a -1 stretch too (forwards, then backwards). Always: every -1
// stretch is filled by linear interpolation between its neighbours, a
// stretch at an end of the profile from or toward 0.
void CleanStemEdgeProfile(int16_t* pProfile, int nCount, int nLimit, bool bClean);

// The flags of a flag-net label: 202 .. 206 give 1 .. 5, anything else
// (the reject label, or 0 from an engine without its net) none.
int FlagCountOfNetLabel(int nLabel);

} // namespace tv
