/*
 * Checks how a property set keeps its items and how it is stored as ZUZ data: a list of entries,
 * each an id, a type code and a value, closed by a zero id. Sets are filled in code, written to
 * bytes or matched with hand-built bytes, and read into a set whose items were declared
 * beforehand, because reading fills declared items and creates none. The reader carries a format
 * version that decides how wide a value is and how strings and fonts are laid out. Results are
 * compared through Describe, which turns the current value of an item into text.
 */
#include "Settings/PropertySet.h"

#include "SettingsTestSupport.h"

#include <functional>
#include <memory>
#include <string>

namespace tv {
namespace {

using namespace settings_test;

// The height -12 is written as 0xFFFFFFF4, so the sign has to survive the four-byte form. Width,
// escapement and the other fields not passed here get fixed values in MakeFont.
const LOGFONT kFont = MakeFont(-12, 700, 1, 2, "Liberation Sans");

// One item of every kind that has a ZUZ form, with values that test the
// edges of its form.
void DeclareZuzKinds(CPropertySet& set, bool bOtherValues)
{
    // With bOtherValues set, each item gets a value unlike the one it has otherwise, so an entry
    // that reading fails to apply shows as a difference. Ids and types have to be the same in both
    // modes, because entries are matched to items by id.
    const LOGFONT other = MakeFont(1, 1, 0, 0, "x");
    Declare<CPropertyItem_bool>(set, 0x10, !bOtherValues, false);
    Declare<CPropertyItem_int>(set, 0x20, bOtherValues ? 0 : -123456, false);
    // The top bit is set, so the value would turn negative or be cut if it were handled as a
    // smaller or signed number on the way.
    Declare<CPropertyItem_dword>(set, 0x30, bOtherValues ? DWORD{0} : DWORD{0xFEDCBA98}, false);
    Declare<CPropertyItem_double>(set, 0x40, bOtherValues ? 0.0 : -2.5, false);
    // Doubles are stored as signed hundredths in four bytes. This one becomes 2147483647, the
    // largest value that fits; the -2.5 above becomes -250 and tests the sign.
    Declare<CPropertyItem_double>(set, 0x41, bOtherValues ? 0.0 : 21474836.47, false);
    // These 12 characters take 14 bytes in UTF-8, so a length counted in characters would cut the
    // text.
    Declare<CPropertyItem_string>(set, 0x50, CString(bOtherValues ? "" : "Grüße, Noten"), false, false);
    Declare<CPropertyItem_filepath>(set, 0x60, CString(bOtherValues ? "" : "/home/ö/a b.zuz"), false, false);
    Declare<CPropertyItem_font>(set, 0x70, bOtherValues ? other : kFont, false);
}

void ExpectSameValues(const CPropertySet& expected, const CPropertySet& actual)
{
    // The loop below walks the expected items alone, so the equal sizes are what rules out
    // additional items in the other set.
    ASSERT_EQ(expected.GetItems().size(), actual.GetItems().size());
    for (const auto& [nId, pItem] : expected.GetItems()) {
        SCOPED_TRACE(nId);
        const CPropertyItem* pActual = actual.FindItem(nId);
        ASSERT_NE(pActual, nullptr);
        // Describe shows the current value, so sets whose items differ just in their defaults
        // still count as equal.
        EXPECT_EQ(Describe(*pActual), Describe(*pItem));
    }
}

// The second item is refused although its type differs: the id alone decides. AddItem answers null
// for a duplicate as well as for a null item, and neither changes the set.
TEST(PropertySet, AddItemKeepsTheFirstItemOfAnId)
{
    CPropertySet set(false);
    CPropertyItem_int* pFirst = Declare<CPropertyItem_int>(set, 5, 1, false);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(Declare<CPropertyItem_string>(set, 5, CString("second"), false, false), nullptr);
    EXPECT_EQ(set.FindItem(5), pFirst);
    EXPECT_EQ(set.FindItem(6), nullptr);
    EXPECT_EQ(set.AddItem(nullptr), nullptr);
    EXPECT_EQ(set.GetItems().size(), 1u);
}

// Each row fills a fresh set, writes it and compares the whole output, so a surplus byte fails as
// surely as a wrong one. The closing Long(0) in each row is the terminator, which is written even
// when no item has an entry.
TEST(PropertySetZuz, EntryLayoutPerKind)
{
    struct Case {
        const char* lpszName;
        std::function<void(CPropertySet&)> declare;
        Bytes expected;
    };
    // Negative numbers appear in two's complement: -2 is 0xFFFFFFFE, and -2.5 is -250 hundredths,
    // which is 0xFFFFFF06. A font is five four-byte fields, eight single bytes and then the face
    // name as a string.
    const Case cases[] = {
        {"bool", [](CPropertySet& s) { Declare<CPropertyItem_bool>(s, 83, true, false); },
         CZuzBytes().Long(83).Byte('b').Byte(1).Long(0).GetBytes()},
        {"int", [](CPropertySet& s) { Declare<CPropertyItem_int>(s, 0x01020304, -2, false); },
         CZuzBytes().Long(0x01020304).Byte('i').Long(0xFFFFFFFE).Long(0).GetBytes()},
        {"dword", [](CPropertySet& s) { Declare<CPropertyItem_dword>(s, 1552, DWORD{0xA1B2C3D4}, false); },
         CZuzBytes().Long(1552).Byte('2').Long(0xA1B2C3D4).Long(0).GetBytes()},
        {"double in signed hundredths", [](CPropertySet& s) { Declare<CPropertyItem_double>(s, 7, -2.5, false); },
         CZuzBytes().Long(7).Byte('d').Long(0xFFFFFF06).Long(0).GetBytes()},
        {"string in UTF-8", [](CPropertySet& s) { Declare<CPropertyItem_string>(s, 8, CString("Aä"), false, false); },
         CZuzBytes().Long(8).Byte('s').Utf8String("Aä").Long(0).GetBytes()},
        {"file path", [](CPropertySet& s) { Declare<CPropertyItem_filepath>(s, 9, CString("/x"), false, false); },
         CZuzBytes().Long(9).Byte('p').Utf8String("/x").Long(0).GetBytes()},
        {"font fields", [](CPropertySet& s) { Declare<CPropertyItem_font>(s, 10, kFont, false); },
         CZuzBytes()
             .Long(10).Byte('f')
             .Long(0xFFFFFFF4).Long(3).Long(static_cast<DWORD>(-900)).Long(900).Long(700)
             .Raw({1, 1, 0, 2, 4, 5, 6, 0x22})
             .Utf8String("Liberation Sans")
             .Long(0)
             .GetBytes()},
        // No id and no code: a lone 'a' could not be read over.
        {"binary and command have no entry",
         [](CPropertySet& s) {
             Declare<CPropertyItem_binary>(s, 11, Bytes{1, 2}, false);
             s.AddItem(std::make_unique<CPropertyItem_command>(12, 57665));
         },
         CZuzBytes().Long(0).GetBytes()},
        {"id 0 would end the list", [](CPropertySet& s) { Declare<CPropertyItem_int>(s, 0, 1, false); },
         CZuzBytes().Long(0).GetBytes()},
        {"ascending ids",
         [](CPropertySet& s) {
             // The larger id is declared first on purpose: the entries have to come out in id
             // order, not in the order of declaration.
             Declare<CPropertyItem_bool>(s, 0x300, false, false);
             Declare<CPropertyItem_bool>(s, 0x20, true, false);
         },
         CZuzBytes().Long(0x20).Byte('b').Byte(1).Long(0x300).Byte('b').Byte(0).Long(0).GetBytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszName);
        CPropertySet set(false);
        c.declare(set);
        CZuzWriter writer("");
        set.WriteZuz(writer);
        EXPECT_EQ(Written(writer), c.expected);
    }
}

TEST(PropertySetZuz, EveryKindRoundTrips)
{
    CPropertySet source(false);
    DeclareZuzKinds(source, false);
    CZuzWriter writer("");
    source.WriteZuz(writer);
    const Bytes bytes = Written(writer);

    CPropertySet target(false);
    // The items must exist before reading, and they start with other values so that equality
    // afterwards can come from nothing but the entries.
    DeclareZuzKinds(target, true);
    CZuzReader reader = ReaderOver(bytes);
    EXPECT_TRUE(target.ReadZuz(reader));
    // Ending exactly at the length shows that each value was read at the width it was written with
    // and that the terminator was consumed too.
    EXPECT_EQ(reader.GetPosition(), reader.GetLength());
    ExpectSameValues(source, target);
    // Only the current value is read.
    const auto* pInt = static_cast<const CPropertyItem_int*>(target.FindItem(0x20));
    // The source was declared with -123456 and the target with 0. The default is still the
    // target's own after reading.
    EXPECT_EQ(pInt->m_default, 0);
    // Checked against a literal as well, since comparing the two sets alone would not notice a
    // source that held a wrong value.
    EXPECT_EQ(Describe(*target.FindItem(0x40)), "-2.5");
}

// An entry made by an earlier format version: type code and value.
struct OldEntryCase {
    const char* lpszName;
    WORD wVersion;
    // A factory rather than an item: the rows of the table are copied into the vector, which a
    // unique_ptr member would not allow.
    std::function<std::unique_ptr<CPropertyItem>()> make;
    // Holds no id, because the test puts the same bytes behind two different ids.
    Bytes entry;
    std::string expected;
};

// The id 0x99 must match the one that EarlierFormatVersions writes in front of the entry.
// Otherwise the entry would be skipped and the item would keep its initial value.
template <typename Item>
std::function<std::unique_ptr<CPropertyItem>()> Kind()
{
    return [] { return std::unique_ptr<CPropertyItem>(std::make_unique<Item>(0x99)); };
}

// The rows sit on both sides of the versions where the form changes: fonts become separate fields
// at 526, ints and doubles grow from one byte to four at 528, and strings gain an encoding byte at
// 583.
std::vector<OldEntryCase> OldEntryCases()
{
    LOGFONT blockFont = MakeFont(14, 400, 0, 2, "Old Face");
    // A font block is compared with the raw memory of LOGFONT, so its layout matters: five
    // four-byte fields, eight single bytes and a 256-byte face name give the 284 written as the
    // block length in the rows.
    const BYTE* pFont = reinterpret_cast<const BYTE*>(&blockFont);
    const Bytes fontRecord(pFont, pFont + sizeof(LOGFONT));
    Bytes oversized = fontRecord;
    // Adds 16 filler bytes to the 284 of the record. They belong to the block and have to be
    // skipped, or the next id would be read from them.
    oversized.resize(300, 0xEE);
    LOGFONT unterminated = MakeFont(0, 0, 0, 0, "");
    // Fills the name to its last byte, leaving no room for a terminator.
    std::memset(unterminated.lfFaceName, 'Q', LF_FACESIZE);
    const BYTE* pUnterminated = reinterpret_cast<const BYTE*>(&unterminated);
    LOGFONT expectedUnterminated = unterminated;
    // The reader is expected to end the name itself by zeroing the last byte, which leaves 255
    // letters.
    expectedUnterminated.lfFaceName[LF_FACESIZE - 1] = '\0';
    LOGFONT partial{};
    // The four bytes 14, 0, 0, 0 are the little-endian height. The fields that the short block
    // doesn't reach stay zero.
    partial.lfHeight = 14;

    // One-byte values are unsigned: 0xC8 reads as 200 and 0xFA as 250 hundredths, or 2.5.
    // Four-byte values are signed: 0xFFFFFF38 is -200 and 0xFFFFFF9C is -100 hundredths, or -1.
    // The Latin-1 literal is split in two because a B directly after the escape would count as
    // another hex digit.
    return {
        {"int, one byte before 528", 527, Kind<CPropertyItem_int>(), CZuzBytes().Byte('i').Byte(0xC8).GetBytes(), "200"},
        {"int, four bytes from 528", 528, Kind<CPropertyItem_int>(), CZuzBytes().Byte('i').Long(0xFFFFFF38).GetBytes(),
         "-200"},
        {"double, one byte before 528", 527, Kind<CPropertyItem_double>(), CZuzBytes().Byte('d').Byte(0xFA).GetBytes(), "2.5"},
        {"double, four signed bytes from 528", 528, Kind<CPropertyItem_double>(),
         CZuzBytes().Byte('d').Long(0xFFFFFF9C).GetBytes(), "-1"},
        {"dword, four bytes before 528", 527, Kind<CPropertyItem_dword>(), CZuzBytes().Byte('2').Long(0x00FF00FF).GetBytes(),
         "0x00FF00FF"},
        {"bool, any non-zero byte", 527, Kind<CPropertyItem_bool>(), CZuzBytes().Byte('b').Byte(0x80).GetBytes(), "true"},
        {"string, Latin-1 before 583", 527, Kind<CPropertyItem_string>(),
         CZuzBytes().Byte('s').OldString("\xE4" "B").GetBytes(), "äB"},
        {"string, encoded from 583", 583, Kind<CPropertyItem_string>(), CZuzBytes().Byte('s').Utf8String("äB").GetBytes(), "äB"},
        {"file path", 586, Kind<CPropertyItem_filepath>(), CZuzBytes().Byte('p').Utf8String("/p").GetBytes(), "/p"},
        // The block is the record as it lies in memory.
        {"font block before 526", 525, Kind<CPropertyItem_font>(), CZuzBytes().Byte('f').Word(284).Raw(fontRecord).GetBytes(),
         DescribeFont(blockFont)},
        {"oversized font block: the rest is skipped", 525, Kind<CPropertyItem_font>(),
         CZuzBytes().Byte('f').Word(300).Raw(oversized).GetBytes(), DescribeFont(blockFont)},
        {"short font block: the rest is zero", 525, Kind<CPropertyItem_font>(),
         CZuzBytes().Byte('f').Word(4).Raw({14, 0, 0, 0}).GetBytes(), DescribeFont(partial)},
        {"font block without a terminator", 525, Kind<CPropertyItem_font>(),
         CZuzBytes().Byte('f').Word(284).Raw(Bytes(pUnterminated, pUnterminated + sizeof(LOGFONT))).GetBytes(),
         DescribeFont(expectedUnterminated)},
        // Strings carry no encoding byte before 583.
        {"font fields from 526", 526, Kind<CPropertyItem_font>(),
         CZuzBytes()
             .Byte('f')
             .Long(14).Long(3).Long(static_cast<DWORD>(-900)).Long(900).Long(400)
             .Raw({0, 1, 0, 2, 4, 5, 6, 0x22})
             .OldString("Old Face")
             .GetBytes(),
         DescribeFont(blockFont)},
        {"font face name cut to 255 bytes", 586, Kind<CPropertyItem_font>(),
         CZuzBytes().Byte('f').Raw(Bytes(28, 0)).Utf8String(std::string(300, 'Q')).GetBytes(),
         DescribeFont([] {
             LOGFONT font{};
             // The entry carries 300 letters, of which 255 fit in front of the terminating zero.
             // The remaining 45 still have to be consumed.
             std::memset(font.lfFaceName, 'Q', LF_FACESIZE - 1);
             return font;
         }())},
    };
}

TEST(PropertySetZuz, EarlierFormatVersions)
{
    for (const OldEntryCase& c : OldEntryCases()) {
        SCOPED_TRACE(c.lpszName);
        // The entry under a declared id, then under an id the set lacks (read
        // over by its type code); a bool entry after each shows where the
        // reading ended.
        const Bytes bytes = CZuzBytes()
                                .Long(0x99).Raw(c.entry)
                                .Long(0x1234).Raw(c.entry)
                                .Long(0x5).Byte('b').Byte(1)
                                .Long(0)
                                .GetBytes();
        // Declares ids 0x99 and 5 but not 0x1234, so one pass covers both reading and skipping the
        // same entry. The ids in the bytes are not ascending, which reading accepts.
        CPropertySet set(false);
        CPropertyItem* pItem = set.AddItem(c.make());
        CPropertyItem_bool* pNext = Declare<CPropertyItem_bool>(set, 5, false, false);
        CZuzReader reader = ReaderOver(bytes, c.wVersion);
        EXPECT_TRUE(set.ReadZuz(reader));
        EXPECT_EQ(reader.GetPosition(), reader.GetLength());
        EXPECT_EQ(Describe(*pItem), c.expected);
        // True just if the skipped entry was passed over at its exact length, since the bool entry
        // follows it directly.
        EXPECT_TRUE(pNext->m_current);
        // An entry with an undeclared id must not add an item.
        EXPECT_EQ(set.GetItems().size(), 2u);
    }
}

TEST(PropertySetZuz, Version527ListOfOneByteValuesRoundTrips)
{
    // The bytes an earlier version wrote for this set.
    CPropertySet set(false);
    // This set is never written; it supplies the expected values. They fit the one-byte form: 2 as
    // it is and 1.5 as 150 hundredths.
    Declare<CPropertyItem_int>(set, 8299, 2, false);
    Declare<CPropertyItem_double>(set, 8300, 1.5, false);
    Declare<CPropertyItem_dword>(set, 8301, DWORD{0xFFFF0000}, false);
    Declare<CPropertyItem_bool>(set, 8302, true, false);
    const Bytes old = CZuzBytes()
                          .Long(8299).Byte('i').Byte(2)
                          .Long(8300).Byte('d').Byte(150)
                          .Long(8301).Byte('2').Long(0xFFFF0000)
                          .Long(8302).Byte('b').Byte(1)
                          .Long(0)
                          .GetBytes();
    CPropertySet read(false);
    Declare<CPropertyItem_int>(read, 8299, 0, false);
    Declare<CPropertyItem_double>(read, 8300, 0.0, false);
    Declare<CPropertyItem_dword>(read, 8301, DWORD{0}, false);
    Declare<CPropertyItem_bool>(read, 8302, false, false);
    CZuzReader reader = ReaderOver(old, 527);
    ASSERT_TRUE(read.ReadZuz(reader));
    EXPECT_EQ(reader.GetPosition(), reader.GetLength());
    ExpectSameValues(set, read);

    // Written again in the current form and read back.
    CZuzWriter writer("");
    // Ints and doubles now take four bytes, so these bytes differ from the old ones while the
    // values stay the same.
    read.WriteZuz(writer);
    CPropertySet again(false);
    Declare<CPropertyItem_int>(again, 8299, 0, false);
    Declare<CPropertyItem_double>(again, 8300, 0.0, false);
    Declare<CPropertyItem_dword>(again, 8301, DWORD{0}, false);
    Declare<CPropertyItem_bool>(again, 8302, false, false);
    CZuzReader current = ReaderOver(Written(writer));
    ASSERT_TRUE(again.ReadZuz(current));
    ExpectSameValues(set, again);
}

TEST(PropertySetZuz, EntriesWithoutAReadableItemAreReadOver)
{
    CPropertySet set(false);
    // A binary item has no ZUZ form, so a string entry under its id cannot be applied. The item
    // keeps its bytes and the entry is skipped by its type code.
    CPropertyItem_binary* pBinary = Declare<CPropertyItem_binary>(set, 0x11, Bytes{4}, false);
    CPropertyItem_int* pInt = Declare<CPropertyItem_int>(set, 0x12, 0, false);
    // A declared binary id and an undeclared one, each holding a string
    // entry; an undeclared font entry.
    const Bytes bytes = CZuzBytes()
                            .Long(0x11).Byte('s').Utf8String("abc")
                            .Long(0x77).Byte('s').Utf8String("abc")
                            .Long(0x78).Byte('f').Raw(Bytes(28, 0)).Utf8String("F")
                            .Long(0x12).Byte('i').Long(77)
                            .Long(0)
                            .GetBytes();
    CZuzReader reader = ReaderOver(bytes);
    EXPECT_TRUE(set.ReadZuz(reader));
    EXPECT_EQ(reader.GetPosition(), reader.GetLength());
    EXPECT_EQ(pBinary->m_current, Bytes{4});
    // This entry comes last, so the value 77 arrives just when the three before it were skipped at
    // their full length.
    EXPECT_EQ(pInt->m_current, 77);
    EXPECT_EQ(set.GetItems().size(), 2u);
}

TEST(PropertySetZuz, UnknownTypeCodeGivesNothingToReadOver)
{
    // The code byte is read again as the start of the next id: here the
    // terminator, so the list ends there.
    CPropertySet set(false);
    const Bytes bytes = CZuzBytes().Long(0x999).Long(0).Byte(0xAB).GetBytes();
    CZuzReader reader = ReaderOver(bytes);
    EXPECT_TRUE(set.ReadZuz(reader));
    // Four bytes of id and four of terminator. The code byte is the first zero of that terminator
    // and is not consumed by itself; the final 0xAB stays unread.
    EXPECT_EQ(reader.GetPosition(), 8);
}

TEST(PropertySetZuz, DamagedListsFailWithoutReadingPastTheEnd)
{
    CPropertySet source(false);
    DeclareZuzKinds(source, false);
    CZuzWriter writer("");
    source.WriteZuz(writer);
    const Bytes whole = Written(writer);

    // Every cut of the list, including cuts inside values and lengths.
    for (size_t nCut = 0; nCut < whole.size(); ++nCut) {
        SCOPED_TRACE(nCut);
        CPropertySet target(false);
        // Declared anew for each cut, so that values read before one failure cannot carry over
        // into the next attempt.
        DeclareZuzKinds(target, true);
        // The end offset is signed because iterator arithmetic is; the cut itself is left out of
        // the copy.
        CZuzReader reader = ReaderOver(Bytes(whole.begin(), whole.begin() + static_cast<long>(nCut)));
        EXPECT_FALSE(target.ReadZuz(reader));
        EXPECT_LE(reader.GetPosition(), reader.GetLength());
    }

    // Lengths that claim more than remains, in read and in skipped entries.
    struct Case {
        const char* lpszName;
        WORD wVersion;
        Bytes bytes;
    };
    // Ids 0x50 and 0x70 are declared and take the reading path, while 0x51 and 0x71 are not and
    // take the skipping path. Both paths have to check the length: 0xFFFF claims 65535 bytes where
    // a handful follow, and 0x1000 claims 4096 where 14 remain.
    const Case cases[] = {
        {"string length", 586, CZuzBytes().Long(0x50).Byte('s').Byte(3).Word(0xFFFF).Raw({'a', 'b', 'c'}).Long(0).GetBytes()},
        {"skipped string length", 586, CZuzBytes().Long(0x51).Byte('s').Byte(3).Word(0xFFFF).Raw({'a'}).Long(0).GetBytes()},
        {"font block length", 525, CZuzBytes().Long(0x70).Byte('f').Word(0x1000).Raw(Bytes(10, 1)).Long(0).GetBytes()},
        {"skipped font block length", 525, CZuzBytes().Long(0x71).Byte('f').Word(0x1000).Raw(Bytes(10, 1)).Long(0).GetBytes()},
        {"no terminator", 586, CZuzBytes().Long(0x10).Byte('b').Byte(1).GetBytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszName);
        CPropertySet target(false);
        DeclareZuzKinds(target, true);
        CZuzReader reader = ReaderOver(c.bytes, c.wVersion);
        EXPECT_FALSE(target.ReadZuz(reader));
        // A failed read leaves the reader at the very end, so nothing after the damaged entry can
        // be taken for further data.
        EXPECT_TRUE(reader.IsExhausted());
        EXPECT_EQ(reader.GetPosition(), reader.GetLength());
    }
}

} // namespace
} // namespace tv
