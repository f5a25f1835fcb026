#pragma once
// Constants of the ZUZ stream shared by its reader, its writer and the
// records written into it.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

// A four-character tag: first character in the most significant byte, so
// that a big-endian stream shows the characters in reading order
// (MakeTag("clef") is stored as 63 6C 65 66).
constexpr LONG MakeTag(const char (&chars)[5])
{
    return static_cast<LONG>((static_cast<DWORD>(static_cast<BYTE>(chars[0])) << 24)
                             | (static_cast<DWORD>(static_cast<BYTE>(chars[1])) << 16)
                             | (static_cast<DWORD>(static_cast<BYTE>(chars[2])) << 8)
                             | static_cast<DWORD>(static_cast<BYTE>(chars[3])));
}

constexpr DWORD ZUZ_MAGIC = static_cast<DWORD>(MakeTag("ZUZ "));
// Accepted on reading like ZUZ_MAGIC; never written.
constexpr DWORD ZUZ_MAGIC_EMNF = static_cast<DWORD>(MakeTag("EMNF"));

// The version every writer writes.
constexpr WORD ZUZ_CURRENT_VERSION = 586;
// Strings carry an encoding byte from this version on; older ones are Latin-1.
constexpr WORD ZUZ_VERSION_ENCODED_STRINGS = 583;

// Tag (4), record length (2) and object id (4).
constexpr int ZUZ_RECORD_FRAME_SIZE = 10;
// Largest value of a 16-bit length: of a record (frame included), of a
// string's or a block's bytes, of an integer array's count.
constexpr int ZUZ_MAX_LENGTH = 0xFFFF;

} // namespace tv
