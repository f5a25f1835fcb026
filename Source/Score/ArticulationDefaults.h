#pragma once
// The application settings that hold the playback strengths new symbols
// take, as stored bytes (bit 7: no effect), and their factory values:
// staccato length and fermata tempo in percent, tenuto lengthening and
// accent strength in percent above 100.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

constexpr UINT SETTING_STACCATO_LENGTH = 1068;
constexpr UINT SETTING_TENUTO_LENGTHENING = 1064;
constexpr UINT SETTING_ACCENT_STRENGTH = 1065;
constexpr UINT SETTING_FERMATA_TEMPO = 1066;
constexpr BYTE DEFAULT_STACCATO_LENGTH = 50;
constexpr BYTE DEFAULT_TENUTO_LENGTHENING = 30;
constexpr BYTE DEFAULT_ACCENT_STRENGTH = 15;
constexpr BYTE DEFAULT_FERMATA_TEMPO = 50;

} // namespace tv
