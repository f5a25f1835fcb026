/*
 * Pins down how CString stores, shares and changes its text. The characters follow a header with a
 * reference count, a length and an allocated length; copies share one buffer, and a write first
 * gives the writer a buffer of its own. The tests observe this from outside, by comparing text
 * pointers and by reading the header through Header(). Many of the later tests run a table of
 * inputs or lambdas through one loop, and text with embedded NULs is compared through
 * StringBytes(), since a plain C string would end too early.
 */
#include "Mac/MacMFC/String.h"

#include <QString>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tv {
namespace {

// Steps back one CStringData from the characters, so it relies on the header lying directly in
// front of them. Fetch it again after each change to the string, because a write may move the text
// to another buffer.
const CStringData* Header(const CString& s)
{
    return reinterpret_cast<const CStringData*>(s.GetString()) - 1;
}

const CStringData* EmptyHeader()
{
    // Kept static so that one default-constructed string stands for the empty buffer in all
    // comparisons.
    static const CString empty;
    return Header(empty);
}

// Copies by length, so bytes after an embedded NUL are compared too; ToStdString() would stop at
// the first NUL.
std::string StringBytes(const CString& s)
{
    return std::string(s.GetString(), static_cast<size_t>(s.GetLength()));
}

// ---- sharing, copy before write, exact buffers ----

TEST(CStringBuffer, EveryEmptyResultIsTheOneStaticBuffer)
{
    CString emptied("text");
    emptied.Empty();
    // The cases reach emptiness by different routes: null or zero-length input, a negative repeat
    // count, ranges that select nothing and joins of nothing.
    const CString results[] = {
        CString(), CString(static_cast<const char*>(nullptr)), CString(""), CString("abc", 0),
        CString('x', 0), CString('x', -3), emptied, CString("abc").Left(0), CString("abc").Mid(3),
        CString("abc").Mid(7, 2), CString("abc").Right(0), CString() + CString(), CString() + "",
    };
    for (const CString& s : results) {
        EXPECT_EQ(Header(s), EmptyHeader());
        EXPECT_STREQ(s.GetString(), "");
    }
    // Thirteen results and the string in EmptyHeader() refer to this header at this point, yet the
    // count is still -1: the static buffer is not reference counted.
    EXPECT_EQ(EmptyHeader()->nRefs, -1);
    EXPECT_EQ(EmptyHeader()->nDataLength, 0);
    EXPECT_EQ(EmptyHeader()->nAllocLength, 0);
    // The object is a single pointer to its characters; count and lengths have to be found from
    // that pointer.
    static_assert(sizeof(CString) == sizeof(char*));
}

TEST(CStringBuffer, CopiesShareUntilOneIsWritten)
{
    CString original("hello");
    EXPECT_EQ(Header(original)->nRefs, 1);
    {
        CString copy(original);
        EXPECT_EQ(copy.GetString(), original.GetString());
        EXPECT_EQ(Header(original)->nRefs, 2);

        CString assigned;
        assigned = original;
        EXPECT_EQ(Header(original)->nRefs, 3);

        // Three strings share the buffer here. The write moves copy to a new one with room for
        // exactly five characters and gives up its reference, so the old count falls from 3 to 2,
        // for original and assigned.
        copy.SetAt(0, 'j');
        EXPECT_NE(copy.GetString(), original.GetString());
        EXPECT_EQ(copy, "jello");
        EXPECT_EQ(original, "hello");
        EXPECT_EQ(Header(copy)->nRefs, 1);
        EXPECT_EQ(Header(copy)->nAllocLength, 5);
        EXPECT_EQ(Header(original)->nRefs, 2);
    }
    // Leaving the block destroyed assigned, the last other holder.
    EXPECT_EQ(Header(original)->nRefs, 1);
}

TEST(CStringBuffer, WritingASharedCopyLeavesTheOriginal)
{
    struct Case {
        const char* name;
        std::function<void(CString&)> modify;
        const char* expected;
    };
    // Each entry is a way to change a string. ReleaseBuffer is listed too: it writes a length and
    // a terminator, so it must unshare even without a GetBuffer call before it.
    const Case cases[] = {
        {"SetAt", [](CString& s) { s.SetAt(1, 'X'); }, "aXc def"},
        {"Insert", [](CString& s) { s.Insert(0, ">"); }, ">abc def"},
        {"Delete", [](CString& s) { s.Delete(0, 4); }, "def"},
        {"ReplaceChar", [](CString& s) { s.Replace(' ', '_'); }, "abc_def"},
        {"ReplaceText", [](CString& s) { s.Replace("def", "g"); }, "abc g"},
        {"MakeUpper", [](CString& s) { s.MakeUpper(); }, "ABC DEF"},
        {"TrimRightChar", [](CString& s) { s.TrimRight('f'); }, "abc de"},
        {"TrimLeftChar", [](CString& s) { s.TrimLeft('a'); }, "bc def"},
        {"Append", [](CString& s) { s += "!"; }, "abc def!"},
        {"AppendChar", [](CString& s) { s.AppendChar('!'); }, "abc def!"},
        {"GetBuffer", [](CString& s) { s.GetBuffer()[0] = 'z'; }, "zbc def"},
        {"ReleaseBuffer", [](CString& s) { s.ReleaseBuffer(3); }, "abc"},
        {"AssignText", [](CString& s) { s = "new"; }, "new"},
        {"Format", [](CString& s) { s.Format("%d", 42); }, "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString original("abc def");
        CString copy(original);
        c.modify(copy);
        EXPECT_EQ(original, "abc def");
        EXPECT_EQ(copy, c.expected);
        // A count of 1 shows that the copy also gave up its reference; unchanged text alone would
        // not reveal a leaked one.
        EXPECT_EQ(Header(original)->nRefs, 1);
    }
}

TEST(CStringBuffer, AssignmentOfTheEmptyStringKeepsAnOwnedBuffer)
{
    CString owned("abc");
    const char* buffer = owned.GetString();
    // The string is the only holder of its buffer, so the assignment just sets the length to zero
    // and keeps the room for three characters.
    owned = CString();
    EXPECT_EQ(owned.GetString(), buffer);
    EXPECT_TRUE(owned.IsEmpty());
    EXPECT_EQ(owned.GetAllocLength(), 3);

    CString shared("abc");
    CString other(shared);
    // Here the buffer is shared and cannot be cut short under other, so the string lets go of it
    // and moves to the static empty buffer.
    shared = CString();
    EXPECT_EQ(Header(shared), EmptyHeader());
    EXPECT_EQ(Header(other)->nRefs, 1);
}

TEST(CStringBuffer, BuffersAreExactlyAsLargeAsNeeded)
{
    CString s = CString("ab") + CString("cde");
    EXPECT_EQ(s.GetAllocLength(), 5);

    s.AppendChar('f');   // grows to exactly the new length each time
    EXPECT_EQ(s.GetAllocLength(), 6);
    s += "gh";
    EXPECT_EQ(s.GetAllocLength(), 8);
    EXPECT_EQ(s, "abcdefgh");

    // With room, appending stays in the same buffer.
    s.GetBuffer(20);
    // Asking for room changes the capacity only; length and text are carried over.
    EXPECT_EQ(s.GetAllocLength(), 20);
    EXPECT_EQ(s.GetLength(), 8);
    const char* buffer = s.GetString();
    // The three appends bring the length from 8 to 13, within the capacity of 20, so the pointer
    // must not change.
    s += "ijk";
    s += 'l';
    s += CString("m");
    EXPECT_EQ(s.GetString(), buffer);
    EXPECT_EQ(s, "abcdefghijklm");

    // Assignment that fits reuses the buffer too.
    s = "short";
    EXPECT_EQ(s.GetString(), buffer);
    EXPECT_EQ(s.GetAllocLength(), 20);
}

TEST(CStringBuffer, GetBufferAndReleaseBuffer)
{
    CString s("abc");
    const char* before = s.GetString();
    EXPECT_EQ(s.GetBuffer(2), before);   // large enough already

    // Ten exceeds the capacity of three, so the text moves to a new buffer and the pointer in
    // before is stale from here on.
    char* p = s.GetBuffer(10);
    EXPECT_NE(p, before);
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s.GetAllocLength(), 10);
    // The size 11 is the ten requested characters plus the place for the terminator.
    std::snprintf(p, 11, "0123456");
    // Without an argument the new length is found by looking for the terminator, here after seven
    // characters.
    s.ReleaseBuffer();
    EXPECT_EQ(s, "0123456");

    s.GetBuffer()[0] = 'x';
    // An explicit length cuts "x123456" to two characters and writes a new terminator behind them.
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, "x1");
    EXPECT_EQ(s.GetString()[2], '\0');

    // A writer that fills the whole room, terminator place included.
    p = s.GetBufferSetLength(4);
    EXPECT_EQ(s.GetLength(), 4);
    // Capacity is still 10 although the length was set to 4, so this writes eleven bytes and
    // leaves no NUL in the buffer.
    for (int i = 0; i <= s.GetAllocLength(); ++i)
        p[i] = 'y';
    // The search for the terminator has to stop at the allocated length; it yields 10 instead of
    // running on past the buffer.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 10);

    // Eleven is one more than the capacity, and a negative length is refused as well.
    EXPECT_THROW(s.ReleaseBuffer(11), HRESULT);
    EXPECT_THROW(s.GetBufferSetLength(-1), HRESULT);
}

TEST(CStringBuffer, CopiesAreSharedAndReleasedAcrossThreads)
{
    const CString shared("shared between threads");
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, so the counters need no lock.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&shared, &failures, t] {
            CString kept;
            for (int i = 0; i < kRounds; ++i) {
                CString copy(shared);
                // kept lives across the rounds, so this assignment also releases what the previous
                // round left in it, while other threads copy and release the same buffer.
                kept = copy;
                if (i % 100 == 0) {
                    copy.SetAt(0, 'S');   // takes a buffer of its own
                    if (copy != "Shared between threads" || copy.GetString() == shared.GetString())
                        ++failures[t];
                }
            }
        });
    }
    // The threads hold references to shared and failures, so they must end before either is read
    // below or goes out of scope.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0);
    // A lost increment or decrement in any of the rounds would leave a count other than 1.
    EXPECT_EQ(Header(shared)->nRefs, 1);
    EXPECT_EQ(shared, "shared between threads");
}

// ---- construction, assignment, concatenation ----

TEST(CStringConstruction, FromEveryKindOfText)
{
    // An explicit length keeps the NUL as text, while construction from std::string stops at the
    // first one, so "ab\0cd" becomes "ab".
    EXPECT_EQ(StringBytes(CString("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(CString('z', 3), "zzz");
    EXPECT_EQ(CString(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(CString(QString::fromUtf8("Grüße")), "Grüße");
    EXPECT_EQ(CString(L"Grüße €"), "Grüße €");
    EXPECT_EQ(CString(static_cast<const wchar_t*>(nullptr)), "");

    CString s("abc");
    // A NUL character is stored as one real character; a null pointer, below, means no text.
    s = '\0';
    EXPECT_EQ(s.GetLength(), 1);
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.GetLength(), 0);

    // Both assignments fitted in the buffer made for "abc", so the move hands over a capacity of 3
    // and leaves the source on the static empty buffer.
    CString moved(std::move(s));
    EXPECT_EQ(moved.GetAllocLength(), 3);
    EXPECT_EQ(Header(s), EmptyHeader());
}

TEST(CStringConstruction, AssigningPartOfItself)
{
    CString s("0123456789");
    // The source lies inside the buffer being written and overlaps the target, so the characters
    // must be moved in an overlap-proof way.
    s = s.GetString() + 4;
    EXPECT_EQ(s, "456789");

    CString shared("0123456789");
    CString copy(shared);
    copy = copy.GetString() + 8;
    EXPECT_EQ(copy, "89");
    EXPECT_EQ(shared, "0123456789");

    CString grow("ab");
    // Doubling gives "abab", and the next line appends "bab" from its own text. Both outgrow the
    // buffer, so the old one must stay alive until its characters are copied.
    grow += grow;
    grow += grow.GetString() + 1;
    EXPECT_EQ(grow, "ababbab");
}

TEST(CStringConstruction, ConcatenationOfEveryPairing)
{
    const CString ab("ab");
    const char* none = nullptr;
    EXPECT_EQ(ab + CString("cd"), "abcd");
    EXPECT_EQ(ab + "cd", "abcd");
    EXPECT_EQ("cd" + ab, "cdab");
    EXPECT_EQ(ab + 'c', "abc");
    EXPECT_EQ('c' + ab, "cab");
    // A null pointer counts as empty text on either side, whereas a NUL character adds one to the
    // length.
    EXPECT_EQ(ab + none, "ab");
    EXPECT_EQ(none + ab, "ab");
    EXPECT_EQ(StringBytes(ab + '\0'), std::string("ab\0", 3));
}

// ---- access and comparison ----

TEST(CStringCompare, ByteWiseOperators)
{
    const CString abc("abc");
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE("abc" == abc);
    EXPECT_TRUE(abc == CString("abc"));
    EXPECT_TRUE(abc != "abd");
    // Lengths take part in equality: four bytes ending in NUL differ from "abc", though strcmp
    // would call them equal.
    EXPECT_TRUE(abc != CString("abc\0", 4));
    EXPECT_TRUE(abc < "abd");
    EXPECT_TRUE(CString("ab") < abc);
    EXPECT_TRUE(abc < CString("\xc3\xa4"));   // bytes compare unsigned
    EXPECT_FALSE(abc < abc);
    EXPECT_TRUE(CString() == static_cast<const char*>(nullptr));
    EXPECT_EQ(abc[1], 'b');
    // Reading at the index equal to the length is allowed and gives the terminator; one further
    // throws.
    EXPECT_EQ(abc.GetAt(3), '\0');
    EXPECT_THROW(abc.GetAt(4), HRESULT);
    EXPECT_THROW(abc.GetAt(-1), HRESULT);
}

TEST(CStringCompare, CompareNoCaseAndLstrcmpiFoldAsciiLetters)
{
    struct Case {
        const char* text;
        const char* other;
        int sign;
    };
    // A proper prefix sorts first, and null compares like the empty string.
    const Case cases[] = {
        {"Hello", "hELLO", 0}, {"abc", "ABD", -1}, {"abd", "ABC", 1},
        {"ab", "AB c", -1},    {"", nullptr, 0},   {"x", nullptr, 1},
    };
    for (const Case& c : cases) {
        const int result = CString(c.text).CompareNoCase(c.other);
        // Only the sign is promised, so the result is reduced to -1, 0 or 1 before comparing.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.text;
        const int plain = lstrcmpiA(c.text, c.other);
        EXPECT_EQ((plain > 0) - (plain < 0), c.sign) << c.text;
    }
    EXPECT_EQ(lstrcmpiA(nullptr, ""), 0);
    EXPECT_LT(lstrcmpiA(nullptr, "a"), 0);
    // Bytes above ASCII are not folded.
    EXPECT_NE(lstrcmpiA("\xC4", "\xE4"), 0);
}

// ---- searching and extraction ----

TEST(CStringSearch, IndexesOfEveryForm)
{
    struct Case {
        const char* name;
        std::function<int(const CString&)> search;
        int expected;
    };
    // The start index may equal the length: an empty text is then found at 7, but a character is
    // not. Negative starts give -1 and are not clamped to 0.
    const Case cases[] = {
        {"char", [](const CString& s) { return s.Find('b'); }, 1},
        {"char missing", [](const CString& s) { return s.Find('z'); }, -1},
        {"char NUL is the end", [](const CString& s) { return s.Find('\0'); }, 7},
        {"char from start", [](const CString& s) { return s.Find('b', 2); }, 5},
        {"char from length", [](const CString& s) { return s.Find('a', 7); }, -1},
        {"char from negative", [](const CString& s) { return s.Find('a', -1); }, -1},
        {"text", [](const CString& s) { return s.Find("ca"); }, 2},
        {"text from start", [](const CString& s) { return s.Find("ab", 1); }, 4},
        {"text from length", [](const CString& s) { return s.Find("", 7); }, 7},
        {"text beyond length", [](const CString& s) { return s.Find("", 8); }, -1},
        {"text negative start", [](const CString& s) { return s.Find("ab", -1); }, -1},
        {"null text", [](const CString& s) { return s.Find(nullptr); }, -1},
        {"reverse", [](const CString& s) { return s.ReverseFind('a'); }, 4},
        {"reverse missing", [](const CString& s) { return s.ReverseFind('z'); }, -1},
        {"one of", [](const CString& s) { return s.FindOneOf("xyc"); }, 2},
        {"one of missing", [](const CString& s) { return s.FindOneOf("xyz"); }, -1},
    };
    // Positions: a at 0, 3 and 4, b at 1 and 5, c at 2 and 6, the terminator at 7.
    const CString text("abcaabc");
    for (const Case& c : cases)
        EXPECT_EQ(c.search(text), c.expected) << c.name;
}

TEST(CStringSearch, CharacterSearchStopsAtTheFirstNul)
{
    // The c at 3 and the b at 4 lie behind the NUL, so neither search direction sees them.
    const CString s("ab\0cb", 5);
    EXPECT_EQ(s.Find('\0'), 2);
    EXPECT_EQ(s.Find('c'), -1);
    EXPECT_EQ(s.ReverseFind('b'), 1);
}

TEST(CStringExtract, ClampedRanges)
{
    struct Case {
        const char* name;
        std::function<CString(const CString&)> extract;
        const char* expected;
    };
    // A negative first is raised to 0 without shortening the count, so Mid(-5, 2) is "ab". With
    // INT_MAX as count, first + count would overflow an int, so the limit has to be worked out
    // from the characters left.
    const Case cases[] = {
        {"Left", [](const CString& s) { return s.Left(2); }, "ab"},
        {"Left negative", [](const CString& s) { return s.Left(-1); }, ""},
        {"Left beyond", [](const CString& s) { return s.Left(99); }, "abcde"},
        {"Mid", [](const CString& s) { return s.Mid(3); }, "de"},
        {"Mid negative", [](const CString& s) { return s.Mid(-2); }, "abcde"},
        {"Mid beyond", [](const CString& s) { return s.Mid(6); }, ""},
        {"Mid count", [](const CString& s) { return s.Mid(1, 2); }, "bc"},
        {"Mid count past end", [](const CString& s) { return s.Mid(3, 10); }, "de"},
        {"Mid count huge", [](const CString& s) { return s.Mid(3, INT_MAX); }, "de"},
        {"Mid negative count", [](const CString& s) { return s.Mid(1, -1); }, ""},
        {"Mid negative first", [](const CString& s) { return s.Mid(-5, 2); }, "ab"},
        {"Right", [](const CString& s) { return s.Right(2); }, "de"},
        {"Right beyond", [](const CString& s) { return s.Right(9); }, "abcde"},
        {"Right negative", [](const CString& s) { return s.Right(-1); }, ""},
        {"SpanIncluding", [](const CString& s) { return s.SpanIncluding("bac"); }, "abc"},
        {"SpanIncluding none", [](const CString& s) { return s.SpanIncluding("x"); }, ""},
        {"SpanExcluding", [](const CString& s) { return s.SpanExcluding("dc"); }, "ab"},
        {"SpanExcluding none", [](const CString& s) { return s.SpanExcluding("xy"); }, "abcde"},
    };
    const CString text("abcde");
    for (const Case& c : cases) {
        const CString result = c.extract(text);
        EXPECT_EQ(result, c.expected) << c.name;
        // Extracted strings get no spare room, even when the range was cut down to fit.
        EXPECT_EQ(result.GetAllocLength(), result.GetLength()) << c.name;
    }
}

TEST(CStringExtract, TokenizeWalksTheTokens)
{
    const CString s("  a b");
    int pos = 0;
    EXPECT_EQ(s.Tokenize(" ", pos), "a");
    // The token ends at 3, and the position moves past that separator to 4.
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(s.Tokenize(" ", pos), "b");
    // The last token ends at the length, 5, and the position still goes one further. It becomes -1
    // only when a call finds no token.
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(s.Tokenize(" ", pos), "");
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(s.Tokenize(" ", pos), "");   // asking again past the end
    EXPECT_EQ(pos, -1);

    std::vector<std::string> tokens;
    const CString list("one;two,,three;");
    pos = 0;
    // The position, not an empty token, ends the loop. It is tested after each call, so a last
    // token without a separator behind it is still collected; the run ",," yields no empty token.
    for (CString token = list.Tokenize(";,", pos); pos != -1; token = list.Tokenize(";,", pos))
        tokens.push_back(token.ToStdString());
    EXPECT_EQ(tokens, (std::vector<std::string>{"one", "two", "three"}));

    pos = 3;
    // Null separators return the whole string, whatever the position, and leave the position
    // alone. A loop like the one above would never end with them.
    const CString whole = list.Tokenize(nullptr, pos);
    EXPECT_EQ(whole, list);
    EXPECT_EQ(pos, 3);

    pos = 0;
    EXPECT_EQ(CString(";;").Tokenize(";", pos), "");
    EXPECT_EQ(pos, -1);
}

// ---- modification ----

TEST(CStringModify, InsertAndDelete)
{
    CString s("abcd");
    EXPECT_EQ(s.Insert(2, "XY"), 6);
    EXPECT_EQ(s, "abXYcd");
    // Indexes outside the text are clamped: -5 inserts at the front and 99 at the end. Insert
    // returns the new length.
    EXPECT_EQ(s.Insert(-5, "<"), 7);
    EXPECT_EQ(s.Insert(99, ">"), 8);
    EXPECT_EQ(s, "<abXYcd>");
    EXPECT_EQ(s.Insert(3, nullptr), 8);
    // The source is "d>" at offset 6, behind the insertion point, so it would shift or be freed if
    // the gap were opened before it was saved.
    EXPECT_EQ(s.Insert(3, s.GetString() + 6), 10);   // text from its own buffer
    EXPECT_EQ(s, "<abd>XYcd>");

    struct Case {
        int index;
        int count;
        const char* expected;
    };
    const Case cases[] = {
        {2, 5, "ab"}, {-1, 1, "bcd"}, {1, 2, "ad"}, {4, 1, "abcd"}, {1, 0, "abcd"}, {1, -3, "abcd"},
    };
    for (const Case& c : cases) {
        CString d("abcd");
        // Delete returns the length from before the cut, 4 in each case, even where only two
        // characters remain.
        EXPECT_EQ(d.Delete(c.index, c.count), 4);
        EXPECT_EQ(d, c.expected) << c.index << "," << c.count;
    }
}

TEST(CStringModify, ReplaceCharacters)
{
    CString s("a.b.c\0.", 7);
    // Replacing characters covers the whole length, so the dot behind the NUL counts as the third
    // hit, unlike in a search with Find().
    EXPECT_EQ(s.Replace('.', '/'), 3);
    EXPECT_EQ(StringBytes(s), std::string("a/b/c\0/", 7));

    const CString original("x.y");
    CString copy(original);
    // With nothing to change the string must not take its own buffer; the pointer check proves
    // that it stays shared.
    EXPECT_EQ(copy.Replace('.', '.'), 0);
    EXPECT_EQ(copy.GetString(), original.GetString());   // still shared
    EXPECT_EQ(copy.Replace('z', 'q'), 0);
    EXPECT_EQ(copy.GetString(), original.GetString());
}

TEST(CStringModify, ReplaceTexts)
{
    struct Case {
        std::string text;
        const char* from;
        const char* to;
        int count;
        std::string expected;
    };
    // Matches do not overlap and inserted text is not searched again: "aaaa" holds "aa" twice, and
    // "aXa" with "a" to "aa" stops at "aaXaa". The rows with NULs show that the search goes on
    // behind each one.
    const Case cases[] = {
        {"abab", "ab", "", 2, ""},
        {"a-b-c", "-", "--", 2, "a--b--c"},
        {"aaaa", "aa", "a", 2, "aa"},
        {"abc", "b", nullptr, 1, "ac"},
        {"abc", "x", "y", 0, "abc"},
        {"abc", "", "y", 0, "abc"},
        {"abc", nullptr, "y", 0, "abc"},
        {"aXa", "a", "aa", 2, "aaXaa"},
        {std::string("ab\0ab", 5), "ab", "xyz", 2, std::string("xyz\0xyz", 7)},
        {std::string("ab\0ab", 5), "b", "", 2, std::string("a\0a", 3)},
        {std::string("a\0\0a", 4), "a", "b", 2, std::string("b\0\0b", 4)},
    };
    for (const Case& c : cases) {
        CString s(c.text.data(), static_cast<int>(c.text.size()));
        EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
        EXPECT_EQ(StringBytes(s), c.expected) << c.text;
        EXPECT_EQ(s.GetString()[s.GetLength()], '\0');
    }

    CString self("a-b");
    // The replacement is the string's own text "a-b", so it must be saved before the buffer
    // changes. The dash it brings in is not replaced again, hence a count of 1.
    EXPECT_EQ(self.Replace("-", self.GetString()), 1);
    EXPECT_EQ(self, "aa-bb");

    CString roomy("ab");
    roomy.GetBuffer(10);
    const char* buffer = roomy.GetString();
    // The new length, 5, fits in the room for ten.
    EXPECT_EQ(roomy.Replace("b", "bbbb"), 1);
    EXPECT_EQ(roomy.GetString(), buffer);   // grown in place
    // Nine and four characters make 13, more than ten, so a new buffer of exactly that size is
    // taken.
    EXPECT_EQ(roomy.Replace("a", "aaaaaaaaa"), 1);
    EXPECT_EQ(roomy.GetAllocLength(), 13);
    EXPECT_EQ(roomy, "aaaaaaaaabbbb");
}

TEST(CStringModify, TrimAndCase)
{
    CString s(" \t\r\nab c \n");
    s.TrimLeft();
    EXPECT_EQ(s, "ab c \n");
    s.TrimRight();
    EXPECT_EQ(s, "ab c");

    CString x("xxaxx");
    x.TrimLeft('x');
    EXPECT_EQ(x, "axx");
    // Two characters are removed here, so the 1 is not their number; 0 is what comes back when
    // nothing was trimmed.
    EXPECT_EQ(x.TrimRight('x'), 1);
    EXPECT_EQ(x, "a");
    EXPECT_EQ(x.TrimRight('x'), 0);   // nothing removed
    EXPECT_EQ(CString().TrimRight('x'), 0);

    CString all("    ");
    all.TrimLeft();
    EXPECT_TRUE(all.IsEmpty());

    // The last two bytes are one UTF-8 letter. Folding only ASCII leaves them whole in both
    // directions.
    CString mixed("MiXeD 1\xc3\x84");
    mixed.MakeLower();
    EXPECT_EQ(mixed, "mixed 1\xc3\x84");
    mixed.MakeUpper();
    EXPECT_EQ(mixed, "MIXED 1\xc3\x84");
}

TEST(CStringModify, InvalidIndexesThrowTheArgumentCode)
{
    CString s("ab");
    try {
        // Writing at the index equal to the length is refused, though GetAt() may read there,
        // since it would overwrite the terminator.
        s.SetAt(2, 'x');
        FAIL() << "no exception";
    } catch (HRESULT code) {
        EXPECT_EQ(static_cast<uint32_t>(code), 0x80000003u);
    }
    EXPECT_THROW(s.SetAt(-1, 'x'), HRESULT);
    // A null pointer alone makes an empty string, but with a nonzero length it is an error.
    EXPECT_THROW(CString(static_cast<const char*>(nullptr), 3), HRESULT);
    EXPECT_EQ(s, "ab");
}

// ---- formatting and the string table ----

TEST(CStringFormat, FormatsAndTurnsCarriageReturnsIntoLineFeeds)
{
    CString s;
    s.Format("%d|%5.2f|%s|%c|%x", -7, 3.14159, "txt", 'Q', 255u);
    EXPECT_EQ(s, "-7| 3.14|txt|Q|ff");
    EXPECT_EQ(s.GetAllocLength(), s.GetLength());

    // The conversion runs over the finished result, so returns that come in through an argument
    // change too. Each one is replaced singly, which turns the final "\r\n" into two line feeds.
    s.Format("a\rb%sc\r\n", "\r\r");
    EXPECT_EQ(s, "a\nb\n\nc\n\n");

    s.Format("%s", "");
    EXPECT_EQ(Header(s), EmptyHeader());
}

TEST(CStringFormat, LongResultsAreSizedExactly)
{
    const std::string big(10000, 'x');
    CString s;
    s.Format("<%s>", big.c_str());
    EXPECT_EQ(s.GetLength(), 10002);
    EXPECT_EQ(s.ToStdString(), "<" + big + ">");

    s.Format("%f", 1e300);
    char expected[400];
    const int n = std::snprintf(expected, sizeof expected, "%f", 1e300);
    ASSERT_GT(n, 300);
    EXPECT_EQ(s.GetLength(), n);
    EXPECT_EQ(s, expected);

    s.Format("%300d|%.200f", 5, 0.5);
    // The parts are 300 padded columns, the bar, and "0." followed by 200 decimals.
    EXPECT_EQ(s.GetLength(), 300 + 1 + 202);
}

TEST(CStringFormat, ArgumentsMayComeFromTheStringItself)
{
    CString s("abc");
    // Both arguments point into the buffer that receives the result, so the new text must be
    // complete before the old one is touched.
    s.Format("%s-%s", s.GetString(), s.GetString());
    EXPECT_EQ(s, "abc-abc");
    s.Format(s.GetString());
    EXPECT_EQ(s, "abc-abc");
}

TEST(CStringFormat, FormatByStringId)
{
    CString s("old");
    // The unsigned argument selects the overload that loads the format from the string table.
    s.Format(61857u);
    EXPECT_EQ(s, "Generic error occured");
    s.Format(128u);
    EXPECT_EQ(s, "Tonvia 64");
    s.Format(502u);   // does not load: empty format
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringLoad, LoadStringById)
{
    struct Case {
        UINT id;
        BOOL loaded;
        const char* expected;
    };
    // A failed load leaves the old text in place. Ids 501 and 508 load as empty strings, so only
    // the return value tells an empty entry from a missing one.
    const Case cases[] = {
        {128, TRUE, "Tonvia 64"},  {500, FALSE, "before"}, {502, FALSE, "before"},
        {507, FALSE, "before"},    {501, TRUE, ""},         {508, TRUE, ""},
        {61443, TRUE, "untitled"}, {61446, TRUE, "The file is unnamed"},
    };
    for (const Case& c : cases) {
        CString s("before");
        EXPECT_EQ(s.LoadString(c.id), c.loaded) << c.id;
        EXPECT_EQ(s, c.expected) << c.id;
    }
}

// ---- conversions ----

TEST(CStringConvert, QtStandardAndWideForms)
{
    const CString text("Grüße 日本");
    EXPECT_EQ(text.ToQString(), QString::fromUtf8("Grüße 日本"));
    EXPECT_EQ(text.ToStdString(), "Grüße 日本");
    EXPECT_EQ(text.ToStdWString(), L"Grüße 日本");

    const CString withNul("ab\0c", 4);
    // The Qt form goes by length and keeps the NUL, while both standard forms end at it.
    EXPECT_EQ(withNul.ToQString().size(), 4);
    EXPECT_EQ(withNul.ToStdString(), "ab");
    EXPECT_EQ(withNul.ToStdWString(), L"ab");

    // One byte that is not valid UTF-8 empties the whole wide result; the good characters around
    // it are not kept.
    EXPECT_EQ(CString("bad \xff byte").ToStdWString(), L"");
}

} // namespace
} // namespace tv
