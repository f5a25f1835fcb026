#pragma once
// Identity of a control widget: its dialog id and the kind of control it
// is, kept together in the widget's "WPID" property.

#include <cstdint>

namespace tv {

// A four-character code as a 32-bit value, first character in the most
// significant byte ('Bton' is 0x42746F6E).
constexpr uint32_t MakeKindTag(const char (&code)[5]) noexcept
{
    return static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24
         | static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16
         | static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8
         | static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

// Registered with Qt's meta-type system as "tv::ControlID".
struct ControlID {
    int32_t nID = 0;
    uint32_t nKind = 0;

    friend constexpr bool operator==(const ControlID&, const ControlID&) = default;
};
static_assert(sizeof(ControlID) == 8);

// Kind tags of the controls.
constexpr uint32_t CONTROL_KIND_EDIT = MakeKindTag("Edit");          // edit box
constexpr uint32_t CONTROL_KIND_COMBO = MakeKindTag("Comb");         // combo box
constexpr uint32_t CONTROL_KIND_COMBO_EDIT = MakeKindTag("ComE");    // editable combo box
constexpr uint32_t CONTROL_KIND_CHECK_BOX = MakeKindTag("CBox");
constexpr uint32_t CONTROL_KIND_STATIC = MakeKindTag("STTC");        // static text
constexpr uint32_t CONTROL_KIND_COLOR = MakeKindTag("StCr");         // colour swatch
constexpr uint32_t CONTROL_KIND_GROUP_BOX = MakeKindTag("GBox");
constexpr uint32_t CONTROL_KIND_BUTTON = MakeKindTag("Bton");        // push button
constexpr uint32_t CONTROL_KIND_TREE = MakeKindTag("TCtr");
constexpr uint32_t CONTROL_KIND_LIST_CTRL = MakeKindTag("LCtr");     // list control (table)
constexpr uint32_t CONTROL_KIND_PROGRESS = MakeKindTag("PrBr");      // progress bar
constexpr uint32_t CONTROL_KIND_LIST_BOX = MakeKindTag("LBox");
constexpr uint32_t CONTROL_KIND_SPIN = MakeKindTag("Spin");
constexpr uint32_t CONTROL_KIND_SPIN_DOUBLE = MakeKindTag("SpiD");   // fractional values
constexpr uint32_t CONTROL_KIND_SCROLL_BAR = MakeKindTag("Scrl");
constexpr uint32_t CONTROL_KIND_SLIDER = MakeKindTag("Slid");
constexpr uint32_t CONTROL_KIND_TABS = MakeKindTag("Tabs");
constexpr uint32_t CONTROL_KIND_RADIO = MakeKindTag("RBut");
constexpr uint32_t CONTROL_KIND_GROUP_BUTTON = MakeKindTag("GBut");  // button of a button group
constexpr uint32_t CONTROL_KIND_WIDGET = MakeKindTag("Wdgt");        // plain widget
constexpr uint32_t CONTROL_KIND_VIEW = MakeKindTag("View");          // a view: a window, not a control

} // namespace tv
