/*
 * Checks the two key tables, virtual key to Qt key and back, first by sample rows and then by
 * walking every entry. The directions are not inverses: several virtual keys share a Qt key, and
 * some Qt keys lead to a virtual key that the other table does not have. The walk lists those
 * exceptions, so a new table entry that does not come back needs a line there. IsKnownVirtualKey
 * is checked against the same data.
 */
#include "Mac/MacMFC/VirtualKeyTable.h"

#include <Qt>

#include <gtest/gtest.h>

#include <map>

namespace tv {
namespace {

TEST(VirtualKeyTable, MapsVirtualKeysToQtKeys)
{
    const auto& table = VirtualKeyTable();
    // The numeric pad shares its Qt keys with the digit row: 96 + 5 = 101 gives Key_5, just as '5'
    // does. The function keys run on from 112, so F15 is 112 + 14 = 126.
    const std::pair<int, int> rows[] = {
        {'0', Qt::Key_0},          {'9', Qt::Key_9},           {'A', Qt::Key_A},
        {'Z', Qt::Key_Z},          {96, Qt::Key_0},            {101, Qt::Key_5},
        {105, Qt::Key_9},          {112, Qt::Key_F1},          {126, Qt::Key_F15},
        {37, Qt::Key_Left},        {40, Qt::Key_Down},         {8, Qt::Key_Backspace},
        {9, Qt::Key_Tab},          {13, Qt::Key_Enter},        {16, Qt::Key_Shift},
        {17, Qt::Key_Control},     {20, Qt::Key_CapsLock},     {27, Qt::Key_Escape},
        {32, Qt::Key_Space},       {33, Qt::Key_PageUp},       {34, Qt::Key_PageDown},
        {35, Qt::Key_End},         {36, Qt::Key_Home},         {45, Qt::Key_Insert},
        {46, Qt::Key_Delete},      {107, Qt::Key_Plus},        {109, Qt::Key_Minus},
        {144, Qt::Key_NumLock},    {186, Qt::Key_Semicolon},   {188, Qt::Key_Comma},
        {190, Qt::Key_Period},     {191, Qt::Key_Slash},       {219, Qt::Key_BracketLeft},
        {220, Qt::Key_Backslash},  {221, Qt::Key_BracketRight}, {222, Qt::Key_QuoteLeft},
    };
    for (const auto& [virtKey, qtKey] : rows) {
        const auto it = table.find(static_cast<BYTE>(virtKey));
        // An assertion that stops the test, because the next line reads through the iterator.
        ASSERT_NE(it, table.end()) << virtKey;
        EXPECT_EQ(it->second, qtKey) << virtKey;
    }
    // Includes numbers next to mapped ones, such as 127 just after F15, so a range that runs one
    // too far is caught.
    for (int absent : {0, 10, 12, 18, 106, 108, 110, 127, 146, 187, 189, 192}) {
        EXPECT_EQ(table.count(static_cast<BYTE>(absent)), 0u) << absent;
    }
}

TEST(VirtualKeyTable, MapsQtKeysToVirtualKeys)
{
    // Return and Enter both give 13. The braces have entries but the brackets have none, and
    // anything not in the table, negative numbers included, gives 0.
    const std::pair<int, int> rows[] = {
        {Qt::Key_Return, 13},       {Qt::Key_Enter, 13},       {Qt::Key_5, '5'},
        {Qt::Key_A, 'A'},           {Qt::Key_Z, 'Z'},          {Qt::Key_F1, 112},
        {Qt::Key_F15, 126},         {Qt::Key_F16, 0},          {Qt::Key_Up, 38},
        {Qt::Key_BraceLeft, 219},   {Qt::Key_BracketLeft, 0},  {Qt::Key_BraceRight, 221},
        {Qt::Key_BracketRight, 0},  {Qt::Key_Backslash, 220},  {Qt::Key_QuoteLeft, 222},
        {Qt::Key_Equal, 146},       {Qt::Key_Asterisk, 106},   {Qt::Key_Plus, 107},
        {Qt::Key_Minus, 109},       {Qt::Key_CapsLock, 20},    {Qt::Key_Space, 32},
        {Qt::Key_Delete, 46},       {Qt::Key_Meta, 0},         {0x02000000, 0},
        {0x7FFFFFFF, 0},            {-1, 0},                   {0, 0},
    };
    for (const auto& [qtKey, virtKey] : rows)
        EXPECT_EQ(QtKeyToVirtualKey(qtKey), virtKey) << std::hex << qtKey;
}

// The tables are not inverses; every key one of them has either comes back
// through the other or is one of the listed exceptions.
TEST(VirtualKeyTable, KeysRoundTripExceptTheListedOnes)
{
    // Virtual key -> what Qt's key maps back to.
    std::map<BYTE, BYTE> backFromQt;
    // Pad key 101 becomes Key_5, which maps back to '5' and not to 101, so each of the ten pad
    // keys comes back as its digit.
    for (int digit = 0; digit <= 9; ++digit)
        backFromQt[static_cast<BYTE>(VK_NUMPAD0 + digit)] = static_cast<BYTE>('0' + digit);
    backFromQt[VK_OEM_4] = 0; // Qt's '{' stands for the key, Key_BracketLeft has no entry
    backFromQt[VK_OEM_6] = 0;
    for (const auto& [virtKey, qtKey] : VirtualKeyTable()) {
        const auto it = backFromQt.find(virtKey);
        // A virtual key without a listed exception must come back as itself.
        EXPECT_EQ(QtKeyToVirtualKey(qtKey), it != backFromQt.end() ? it->second : virtKey) << int(virtKey);
    }

    // Qt key -> what its virtual key maps back to; 0 where GetKeyState does
    // not know the virtual key.
    const std::map<int, int> backFromVirtual = {
        {Qt::Key_Return, Qt::Key_Enter},
        {Qt::Key_BraceLeft, Qt::Key_BracketLeft},
        {Qt::Key_BraceRight, Qt::Key_BracketRight},
        {Qt::Key_Asterisk, 0},
        {Qt::Key_Equal, 0},
    };
    for (const auto& [qtKey, virtKey] : QtKeyToVirtualKeyTable()) {
        const auto expected = backFromVirtual.find(qtKey);
        // For example, Key_BraceLeft gives 219, which the other table turns into Key_BracketLeft.
        // Asterisk gives 106, which that table lacks, so 0 is expected.
        const int nExpected = expected != backFromVirtual.end() ? expected->second : qtKey;
        // Ties IsKnownVirtualKey to the table: it must be true exactly where the lookup below
        // finds an entry.
        EXPECT_EQ(IsKnownVirtualKey(virtKey), nExpected != 0) << std::hex << qtKey;
        const auto it = VirtualKeyTable().find(virtKey);
        EXPECT_EQ(it != VirtualKeyTable().end() ? it->second : 0, nExpected) << std::hex << qtKey;
    }
}

TEST(VirtualKeyTable, KnownVirtualKeys)
{
    // 256 + 'A' would turn into 'A' if it were cut down to a byte, so the range has to be checked
    // before any narrowing.
    const std::pair<int, BOOL> rows[] = {
        {'A', TRUE},  {'5', TRUE},  {101, TRUE},  {16, TRUE},   {20, TRUE},  {222, TRUE},
        {0, FALSE},   {146, FALSE}, {106, FALSE}, {223, FALSE}, {255, FALSE}, {256 + 'A', FALSE},
        {-1, FALSE},
    };
    for (const auto& [virtKey, known] : rows)
        EXPECT_EQ(IsKnownVirtualKey(virtKey), known) << virtKey;
}

} // namespace
} // namespace tv
