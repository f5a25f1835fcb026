/*
 * Hands out four constant tables, each built inside its own function on the first call and
 * returned by const reference. Later calls return the same object, so callers share one copy and
 * can keep the reference while the program runs. The byte table is computed from tool ids, while
 * the others are written out as literals.
 */
#include "Resources/StartupTables.h"

#include "Resources/ResourceIds.h"

namespace tv {

const std::vector<OcrConfusion>& OcrConfusions()
{
    static const std::vector<OcrConfusion> table = {
        {"l", {"u", "i", "I", "T"}}, {"c", {"e"}},       {"e", {"c"}},       {"m", {"rn"}},
        {"t", {"l"}},                {"T", {"r"}},       {"n", {"h", "ri"}}, {"I", {"l", "L"}},
        {"Nl", {"M"}},               {"ll", {"n"}},      {"u", {"a"}},       {"i", {"r", "f"}},
        {"In", {"m"}},               {"ln", {"m"}},      {"nl", {"m", "in"}}, {"nI", {"m"}},
        {"U", {"Li"}},               {"1", {"l", "I"}},  {"f", {"r"}},       {"l)", {"D"}},
        {"I)", {"D"}},               {"(l", {"d"}},      {"li", {"h"}},      {"r", {"T"}},
        {"(", {"o"}},
    };
    return table;
}

const std::array<int, 7>& TitleBarButtonOrder()
{
    static const std::array<int, 7> order = {2, 16, 4, 8, 128, 32, 64};
    return order;
}

const std::vector<BYTE>& DefaultRecentToolsValue()
{
    // Runs once, on the first call: six tools of four values at two bytes each make 48 bytes.
    static const std::vector<BYTE> value = [] {
        std::vector<BYTE> bytes;
        for (int nTool : {TOOL_METRONOME_MARK, TOOL_LEGATO, TOOL_ACCIACCATURA, TOOL_APPOGGIATURA,
                          TOOL_HAIRPIN_CRESCENDO, TOOL_HAIRPIN_DECRESCENDO}) {
            const std::array<int, 4> record = {nTool, 0, 0, 0};   // no beam, dot or grace
            for (int nValue : record) {
                // The shifts fix the byte order on any machine: 0x0123 is stored as 0x23, then
                // 0x01. Bits above the sixteenth are dropped.
                bytes.push_back(static_cast<BYTE>(nValue & 0xFF));
                bytes.push_back(static_cast<BYTE>((nValue >> 8) & 0xFF));
            }
        }
        return bytes;
    }();
    return value;
}

const BarSizes& GetBarSizes()
{
    static const BarSizes sizes = {{CSize(44, 44), CSize(30, 45), CSize(68, 30)}, CSize(30, 30)};
    return sizes;
}

} // namespace tv
