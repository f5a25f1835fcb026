/*
 * Builds and searches the two key-code tables, Win32 to Qt and Qt to Win32. Each lookup goes
 * through an accessor that fills its table on the first call and hands out the same read-only map
 * afterwards. Both lookups check the range first and then treat a missing entry as an unknown key.
 * The tables are written out separately, so a key added to one has to be considered for the other
 * as well.
 */
#include "Mac/MacMFC/VirtualKeyTable.h"

#include <Qt>

namespace tv {

namespace {

std::map<BYTE, int> MakeVirtualKeyTable()
{
    std::map<BYTE, int> table;
    for (int digit = 0; digit <= 9; ++digit) {
        table[static_cast<BYTE>('0' + digit)] = Qt::Key_0 + digit;
        table[static_cast<BYTE>(VK_NUMPAD0 + digit)] = Qt::Key_0 + digit;
    }
    // Letters are filed under their upper-case codes only. A lower-case 'a' is 97, which finds the
    // number pad's 1 instead.
    for (int letter = 0; letter < 26; ++letter)
        table[static_cast<BYTE>('A' + letter)] = Qt::Key_A + letter;
    // Relies on both sides numbering F1 to F15 without gaps: 112 + 14 is 126, VK_F15.
    for (int f = 0; f < 15; ++f)
        table[static_cast<BYTE>(VK_F1 + f)] = Qt::Key_F1 + f;
    const std::pair<int, int> keys[] = {
        {VK_LEFT, Qt::Key_Left},         {VK_UP, Qt::Key_Up},
        {VK_RIGHT, Qt::Key_Right},       {VK_DOWN, Qt::Key_Down},
        {VK_BACK, Qt::Key_Backspace},    {VK_TAB, Qt::Key_Tab},
        {VK_RETURN, Qt::Key_Enter},      {VK_SHIFT, Qt::Key_Shift},
        {VK_CONTROL, Qt::Key_Control},   {VK_CAPITAL, Qt::Key_CapsLock},
        {VK_ESCAPE, Qt::Key_Escape},     {VK_SPACE, Qt::Key_Space},
        {VK_PRIOR, Qt::Key_PageUp},      {VK_NEXT, Qt::Key_PageDown},
        {VK_END, Qt::Key_End},           {VK_HOME, Qt::Key_Home},
        {VK_INSERT, Qt::Key_Insert},     {VK_DELETE, Qt::Key_Delete},
        {VK_ADD, Qt::Key_Plus},          {VK_SUBTRACT, Qt::Key_Minus},
        {VK_NUMLOCK, Qt::Key_NumLock},   {VK_OEM_1, Qt::Key_Semicolon},
        {VK_OEM_COMMA, Qt::Key_Comma},   {VK_OEM_PERIOD, Qt::Key_Period},
        {VK_OEM_2, Qt::Key_Slash},       {VK_OEM_4, Qt::Key_BracketLeft},
        {VK_OEM_5, Qt::Key_Backslash},   {VK_OEM_6, Qt::Key_BracketRight},
        {VK_OEM_7, Qt::Key_QuoteLeft},
    };
    for (const auto& [virtKey, qtKey] : keys)
        table[static_cast<BYTE>(virtKey)] = qtKey;
    return table;
}

std::map<int, BYTE> MakeQtKeyToVirtualKeyTable()
{
    std::map<int, BYTE> table;
    // Digits go back to the main row only: the other table turns 103 (number pad 7) into Key_7,
    // but Key_7 comes back as 55.
    for (int digit = 0; digit <= 9; ++digit)
        table[Qt::Key_0 + digit] = static_cast<BYTE>('0' + digit);
    for (int letter = 0; letter < 26; ++letter)
        table[Qt::Key_A + letter] = static_cast<BYTE>('A' + letter);
    for (int f = 0; f < 15; ++f)
        table[Qt::Key_F1 + f] = static_cast<BYTE>(VK_F1 + f);
    // Qt's '{' and '}' stand for the bracket keys; Key_BracketLeft/Right
    // have no entry. 146 for '=' is what the window handlers expect.
    const std::pair<int, int> keys[] = {
        {Qt::Key_Left, VK_LEFT},         {Qt::Key_Up, VK_UP},
        {Qt::Key_Right, VK_RIGHT},       {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Backspace, VK_BACK},    {Qt::Key_Tab, VK_TAB},
        {Qt::Key_Enter, VK_RETURN},      {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Shift, VK_SHIFT},       {Qt::Key_Control, VK_CONTROL},
        {Qt::Key_CapsLock, VK_CAPITAL},  {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, VK_SPACE},       {Qt::Key_PageUp, VK_PRIOR},
        {Qt::Key_PageDown, VK_NEXT},     {Qt::Key_End, VK_END},
        {Qt::Key_Home, VK_HOME},         {Qt::Key_Insert, VK_INSERT},
        {Qt::Key_Delete, VK_DELETE},     {Qt::Key_Asterisk, VK_MULTIPLY},
        {Qt::Key_Plus, VK_ADD},          {Qt::Key_Minus, VK_SUBTRACT},
        {Qt::Key_NumLock, VK_NUMLOCK},   {Qt::Key_Equal, 146},
        {Qt::Key_Semicolon, VK_OEM_1},   {Qt::Key_Comma, VK_OEM_COMMA},
        {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},
        {Qt::Key_BraceLeft, VK_OEM_4},   {Qt::Key_Backslash, VK_OEM_5},
        {Qt::Key_BraceRight, VK_OEM_6},  {Qt::Key_QuoteLeft, VK_OEM_7},
    };
    // Enter and Return both land on VK_RETURN, while the other table answers Key_Enter alone for
    // it.
    for (const auto& [qtKey, virtKey] : keys)
        table[qtKey] = static_cast<BYTE>(virtKey);
    return table;
}

} // namespace

const std::map<BYTE, int>& VirtualKeyTable()
{
    // A function-local static is initialised once, even when several threads arrive together.
    static const std::map<BYTE, int> table = MakeVirtualKeyTable();
    return table;
}

const std::map<int, BYTE>& QtKeyToVirtualKeyTable()
{
    static const std::map<int, BYTE> table = MakeQtKeyToVirtualKeyTable();
    return table;
}

BOOL IsKnownVirtualKey(int nVirtKey)
{
    // Has to come before the cast to BYTE, which would wrap 321 to 65 and report it as 'A'.
    if (nVirtKey < 0 || nVirtKey > VK_OEM_7)
        return FALSE;
    const auto& table = VirtualKeyTable();
    const auto it = table.find(static_cast<BYTE>(nVirtKey));
    return it != table.end() && it->second != 0;
}

BYTE QtKeyToVirtualKey(int nQtKey)
{
    // The unsigned cast turns negative codes into huge ones, so one comparison refuses both ends.
    // Qt's modifier bits start at 0x2000000, so a key combined with a modifier gives 0 too.
    if (static_cast<unsigned>(nQtKey) > 0x1FFFFFFu)
        return 0;
    const auto& table = QtKeyToVirtualKeyTable();
    const auto it = table.find(nQtKey);
    return it == table.end() ? 0 : it->second;
}

} // namespace tv
