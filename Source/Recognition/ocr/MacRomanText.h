#pragma once
// The own text engine's single-byte letters (Mac OS Roman 0x80 Ä, 0x85 Ö,
// 0x86 Ü, 0x8A ä, 0x9A ö, 0x9F ü, 0xA7 ß) as UTF-8.

namespace tv {

class CString;

// Each of the seven letters becomes its UTF-8 sequence; ASCII and whole
// UTF-8 sequences already in the text stay, so converting twice changes
// nothing.
CString MacRomanToUtf8(const CString& text);

} // namespace tv
