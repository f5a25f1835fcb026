/*
 * Checks the table of instrument templates and the two forms it is stored in, a text list and a
 * binary stream. Round trips start from BuiltIn, write the set, read it into a second one and
 * compare the two through TextOf. That text holds neither the percussion marks nor the unused
 * slots, so percussion is checked apart and SameTable goes through the whole table. The interface
 * language is shared state that decides the built-in list, so the tests that set it put it back to
 * 0.
 */
#include "Score/InstrumentTemplateSet.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "../FileSizeLimit.h"
#include "../IO/ZuzTestBytes.h"
#include "Mac/MacMFC/AfxFunctions.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tv {
namespace {


bool Parse(CInstrumentTemplateSet& set, const std::string& text)
{
    std::istringstream input(text);
    return set.ParseText(input);
}

// A template line as the file holds it: fields padded with dots.
std::string Line(int nIndex, const std::string& name, const std::string& abbreviation, int nProgram,
                 int nTranspose = 0, int nColour = 0)
{
    // Name and dots together make 25 characters, abbreviation and dots 11. Longer texts must not
    // be passed, because the unsigned subtraction would wrap round to a huge dot count.
    return "        " + std::to_string(nIndex) + ", \"" + name + "\\0" + std::string(25 - name.size(), '.')
        + "\", \"" + abbreviation + "\\0" + std::string(11 - abbreviation.size(), '.') + "\", "
        + std::to_string(nProgram) + ", " + std::to_string(nTranspose) + ", 0, " + std::to_string(nColour)
        + ", \"\\000\", \"\\000\", 0,";
}

std::unique_ptr<CInstrumentTemplateSet> BuiltIn()
{
    auto pSet = std::make_unique<CInstrumentTemplateSet>();
    pSet->LoadBuiltIn();
    return pSet;
}

std::string TextOf(const CInstrumentTemplateSet& set)
{
    std::ostringstream output;
    set.WriteText(output);
    return output.str();
}

// Every slot, in use or not, with its index and percussion mark.
bool SameTable(const CInstrumentTemplateSet& a, const CInstrumentTemplateSet& b)
{
    if (a.count != b.count || a.instrumentScheme != b.instrumentScheme || a.drumScheme != b.drumScheme)
        return false;
    for (int i = 0; i < MAX_INSTRUMENT_TEMPLATES; ++i) {
        // The index is compared on its own because template equality ignores it.
        if (!(a.templates[i] == b.templates[i]) || a.templates[i].index != b.templates[i].index)
            return false;
    }
    return true;
}

TEST(InstrumentTemplates, BuiltInList)
{
    const auto pSet = BuiltIn();
    EXPECT_EQ(pSet->count, 69);
    EXPECT_EQ(pSet->instrumentScheme, 0);
    EXPECT_EQ(pSet->drumScheme, 7);
    const CInstrumentTemplate& piano = pSet->templates[2];
    EXPECT_STREQ(piano.name, "Electric Piano");
    EXPECT_STREQ(piano.abbreviation, "ElPiano");
    EXPECT_EQ(piano.program, 4);
    EXPECT_EQ(piano.colour, 0x404040u);
    EXPECT_EQ(piano.index, 2);
    EXPECT_FALSE(piano.percussion);
    EXPECT_EQ(pSet->templates[26].transpose, 15);
    EXPECT_EQ(pSet->templates[32].transpose, -24);
    EXPECT_STREQ(pSet->templates[68].name, "Drum");
    EXPECT_EQ(pSet->templates[68].program, 118);
}

// Characters between the quotes of field n (0 name, 1 abbreviation) of a
// list line, a UTF-8 sequence counting as one.
size_t QuotedFieldWidth(const std::string& line, int nField)
{
    size_t nOpen = line.find('"');
    // Each pass goes from the opening quote of one field past its closing quote to the opening
    // quote of the next.
    for (int i = 0; i < nField; ++i)
        nOpen = line.find('"', line.find('"', nOpen + 1) + 1);
    const size_t nClose = line.find('"', nOpen + 1);
    size_t nWidth = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so the two bytes of "ö"
    // add one.
    for (size_t i = nOpen + 1; i < nClose; ++i)
        nWidth += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 ? 1 : 0;
    return nWidth;
}

TEST(InstrumentTemplates, DefaultListFollowsTheInterfaceLanguage)
{
    struct Case {
        int nLanguage;
        const char* row9Name;
        const char* row9Abbreviation;
        const char* row13Name;
        const char* row13Abbreviation;
        const char* row21Line;
    };
    const Case cases[] = {
        {QLocale::English, "Nylon Guitar", "GuitNyl", "Fingered Bass", "BassFng",
         "         21, \"Flute\\0...................\", \"Flu\\0.......\",  73,   0, 0, 24576, \"\\000\", "
         "\"\\000\", 0,"},
        {94, "Nylon-Gitarre", "GitNyl", "Gezupfter Bass", "BassGez",
         "         21, \"Flöte\\0...................\", \"Fl\\0........\",  73,   0, 0, 24576, \"\\000\", "
         "\"\\000\", 0,"},
        // Any language but German gets the English list.
        {QLocale::French, "Nylon Guitar", "GuitNyl", "Fingered Bass", "BassFng",
         "         21, \"Flute\\0...................\", \"Flu\\0.......\",  73,   0, 0, 24576, \"\\000\", "
         "\"\\000\", 0,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLanguage);
        // The language has to be set before the list text and the built-in set are taken, as both
        // depend on it.
        AfxSetInterfaceLanguage(static_cast<WORD>(c.nLanguage));
        const std::string text = GetDefaultInstrumentList();
        std::istringstream input(text);
        std::vector<std::string> lines;
        for (std::string line; std::getline(input, line);)
            lines.push_back(line);
        ASSERT_EQ(lines.size(), 70u);
        EXPECT_EQ(lines[0], "69, 0, 7,");
        EXPECT_EQ(lines[22], c.row21Line);
        for (size_t i = 1; i < lines.size(); ++i) {
            // Widths are counted in characters, so "Flöte" gets as many dots as "Flute" although
            // it takes one more byte.
            EXPECT_EQ(QuotedFieldWidth(lines[i], 0), 26u) << lines[i];
            EXPECT_EQ(QuotedFieldWidth(lines[i], 1), 12u) << lines[i];
        }

        auto pSet = BuiltIn();
        ASSERT_EQ(pSet->count, 69);
        EXPECT_STREQ(pSet->templates[9].name, c.row9Name);
        EXPECT_STREQ(pSet->templates[9].abbreviation, c.row9Abbreviation);
        EXPECT_EQ(pSet->templates[9].program, 24);
        EXPECT_EQ(pSet->templates[9].transpose, -12);
        EXPECT_EQ(pSet->templates[9].colour, 0x600000u);
        EXPECT_STREQ(pSet->templates[13].name, c.row13Name);
        EXPECT_STREQ(pSet->templates[13].abbreviation, c.row13Abbreviation);
        EXPECT_EQ(pSet->templates[13].program, 33);
        EXPECT_EQ(pSet->templates[13].transpose, 0);
        EXPECT_EQ(pSet->templates[13].colour, 0xE00000u);
    }
    AfxSetInterfaceLanguage(0);
}

TEST(InstrumentTemplates, TextLinesHaveTheFileLayout)
{
    const std::string text = TextOf(*BuiltIn());
    // The header holds the template count, the instrument scheme and the drum scheme.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "69, 0, 7,\n");
    // The 14 characters of the name get 25 - 14 = 11 dots and the 7 of the abbreviation get 11 - 7
    // = 4. The colour 0x404040 is written in decimal as 4210752.
    EXPECT_NE(text.find("\n          2, \"Electric Piano\\0...........\", \"ElPiano\\0....\",   4,   0, 0, 4210752, "
                        "\"\\000\", \"\\000\", 0,\n"),
              std::string::npos);
}

TEST(InstrumentTemplates, SaveAndLoadKeepPercussionOnlyInUsedSlots)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CString strPath(dir.filePath("instemp.def"));
    auto pSet = BuiltIn();
    pSet->templates[68].percussion = true;
    pSet->instrumentScheme = 3;
    pSet->drumScheme = 9;
    ASSERT_TRUE(pSet->Save(strPath));

    // The text carries no percussion mark, so loading keeps the one a used slot already has. This
    // copy has slot 68 in use and marked.
    auto pLoaded = std::make_unique<CInstrumentTemplateSet>(*pSet);
    ASSERT_TRUE(pLoaded->Load(strPath));
    EXPECT_EQ(TextOf(*pLoaded), TextOf(*pSet));
    EXPECT_TRUE(pLoaded->templates[68].percussion);

    // An empty set has no mark to keep, which shows that the file does not bring one.
    auto pEmpty = std::make_unique<CInstrumentTemplateSet>();
    ASSERT_TRUE(pEmpty->Load(strPath));
    EXPECT_EQ(pEmpty->count, 69);
    EXPECT_EQ(pEmpty->instrumentScheme, 3);
    EXPECT_EQ(pEmpty->drumScheme, 9);
    EXPECT_FALSE(pEmpty->templates[68].percussion);

    EXPECT_FALSE(pEmpty->Load(CString(dir.filePath("missing.def"))));
    EXPECT_FALSE(pSet->Save(CString(dir.filePath("no/such/folder/instemp.def"))));

    // The German list comes back with its letters whole.
    AfxSetInterfaceLanguage(QLocale::German);
    auto pGerman = BuiltIn();
    // The German texts are already in the set, so the language can go back before it is saved.
    AfxSetInterfaceLanguage(0);
    ASSERT_TRUE(pGerman->Save(strPath));
    auto pBack = std::make_unique<CInstrumentTemplateSet>();
    ASSERT_TRUE(pBack->Load(strPath));
    EXPECT_STREQ(pBack->templates[21].name, "Fl\xC3\xB6te");
    EXPECT_EQ(TextOf(*pBack), TextOf(*pGerman));

    // A write the disk refuses reports it and leaves the old file as it was.
    QFile file(strPath.ToQString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the German list at this point and pSet the English one, so even a partial
    // overwrite would show.
    const QByteArray before = file.readAll();
    file.close();
    {
        // The limit lasts for this block. The list is far longer than 100 bytes, so the save
        // cannot finish; without an active limit it would succeed and the test would prove
        // nothing.
        const FileSizeLimit limit(100);
        ASSERT_TRUE(limit.IsActive());
        EXPECT_FALSE(pSet->Save(strPath));
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST(InstrumentTemplates, ParseTextLineEndingsAndFields)
{
    auto pSet = std::make_unique<CInstrumentTemplateSet>();
    // CR LF and lone CR both end lines; a name without a backslash in its
    // window is empty while the rest of the line is still read.
    ASSERT_TRUE(Parse(*pSet, "2, 4, 10,\r\n" + Line(0, "Flute", "Fl", 73, -5, 255)
                                 + "\r   1, \"A name far too long to have its mark here\\0\", \"Ab\\0\", 12, 3, 0, 7, x\n"));
    EXPECT_EQ(pSet->count, 2);
    EXPECT_EQ(pSet->instrumentScheme, 4);
    EXPECT_EQ(pSet->drumScheme, 10);
    EXPECT_STREQ(pSet->templates[0].name, "Flute");
    EXPECT_STREQ(pSet->templates[0].abbreviation, "Fl");
    EXPECT_EQ(pSet->templates[0].program, 73);
    EXPECT_EQ(pSet->templates[0].transpose, -5);
    EXPECT_EQ(pSet->templates[0].colour, 255u);
    // The slot is still filled from the rest of the line, up to the colour; the x behind it is not
    // needed.
    EXPECT_STREQ(pSet->templates[1].name, "");
    EXPECT_STREQ(pSet->templates[1].abbreviation, "Ab");
    EXPECT_EQ(pSet->templates[1].program, 12);
    EXPECT_EQ(pSet->templates[1].transpose, 3);
    EXPECT_EQ(pSet->templates[1].colour, 7u);

    // Fewer templates in the text shorten the table.
    ASSERT_TRUE(Parse(*pSet, "1, 0, 7,\n" + Line(0, "X", "Y", 1)));
    EXPECT_EQ(pSet->count, 1);
}

// A damaged text leaves the table exactly as it was, so that the caller can
// name the file and ask before anything is replaced.
TEST(InstrumentTemplates, AFailedReadChangesNothing)
{
    // One template more than the table holds, with each line correct in itself, so that the count
    // is what gets the text refused.
    std::string full = "257, 0, 7,\n";
    for (int i = 0; i < 257; ++i)
        full += Line(i, "T" + std::to_string(i), "t", i % 128) + "\n";
    const std::string longLine = Line(0, "A", "a", 1) + std::string(1100, ' ') + "\n";
    const struct {
        const char* pszCase;
        std::string text;
    } cases[] = {
        {"count 0", "0, 0, 7,\n"},
        {"negative count", "-3, 0, 7,\n"},
        {"header alone", "2, 5, 8,"},
        {"count 3 with two lines", "3, 0, 7,\n" + Line(0, "A", "a", 1) + "\n" + Line(1, "B", "b", 2) + "\n"},
        {"line 5 at position 1", "3, 0, 7,\n" + Line(0, "A", "a", 1) + "\n" + Line(5, "B", "b", 2) + "\n"},
        {"257 templates", full},
        // Read from its first 1023 characters; the rest is the next line,
        // whose number is not its position.
        {"line over 1023 characters", "2, 0, 7,\n" + longLine + Line(1, "B", "b", 2) + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        // Runs against a filled and an empty table. The filled one gets a percussion mark first,
        // because the text cannot bring back a mark that a failed read has wiped.
        for (bool bEmpty : {false, true}) {
            auto pSet = bEmpty ? std::make_unique<CInstrumentTemplateSet>() : BuiltIn();
            pSet->templates[3].percussion = !bEmpty;
            // A full copy, so that a change to the count, the schemes or an unused slot shows as
            // well.
            const auto pCopy = std::make_unique<CInstrumentTemplateSet>(*pSet);
            EXPECT_FALSE(Parse(*pSet, c.text));
            EXPECT_TRUE(SameTable(*pSet, *pCopy));
        }
    }
}

// Names and abbreviations longer than their fields lose whole characters.
TEST(InstrumentTemplates, LongNamesAreCutBetweenCharacters)
{
    auto pSet = std::make_unique<CInstrumentTemplateSet>();
    // 24 ASCII bytes, then a two-byte letter that would straddle the cut.
    ASSERT_TRUE(Parse(*pSet, "1, 0, 7,\n        0, \"" + std::string(24, 'x') + "\xC3\xB6\\0\", \"Fl\xC3\xB6te\xC3\xB6\xC3\xB6\xC3\xB6\\0\", 73, 0, 0, 0, \"\\000\", \"\\000\", 0,\n"));
    // The field keeps at most 25 bytes. The letter would fill bytes 25 and 26, so it is dropped
    // whole and 24 remain.
    EXPECT_EQ(std::string(pSet->templates[0].name), std::string(24, 'x'));
    // The limit here is 11 bytes: "Flöte" takes 6, two more letters bring it to 10, and the third
    // would need bytes 11 and 12.
    EXPECT_EQ(std::string(pSet->templates[0].abbreviation), "Fl\xC3\xB6te\xC3\xB6\xC3\xB6");
    pSet->templates[0].SetName("Fl\xC3\xB6te");
    EXPECT_STREQ(pSet->templates[0].name, "Fl\xC3\xB6te");
}

TEST(InstrumentTemplates, AddFindAndMerge)
{
    auto pSet = BuiltIn();
    // A new template goes behind the last one in use and starts out as "Piano", with its slot as
    // the index.
    const int nNew = pSet->AddTemplate();
    EXPECT_EQ(nNew, 69);
    EXPECT_STREQ(pSet->templates[69].name, "Piano");
    EXPECT_STREQ(pSet->templates[69].abbreviation, "Piano");
    EXPECT_EQ(pSet->templates[69].index, 69);

    EXPECT_EQ(pSet->FindTemplate("Violin I", 40), 49);
    EXPECT_EQ(pSet->FindTemplate("violin I", 40), -1);
    EXPECT_EQ(pSet->FindTemplate("Violin I", 41), -1);

    // Merging a set into a copy of itself adds nothing.
    auto pCopy = std::make_unique<CInstrumentTemplateSet>(*pSet);
    int indexes[MAX_INSTRUMENT_TEMPLATES];
    // For each template of the other set, indexes receives the slot where it sits in this one.
    pCopy->MergeTemplates(*pSet, indexes);
    EXPECT_EQ(pCopy->count, pSet->count);
    for (int i = 0; i < pSet->count; ++i)
        EXPECT_EQ(indexes[i], i);

    // A differing template is appended with its own index; the index takes
    // no part in equality.
    auto pOther = std::make_unique<CInstrumentTemplateSet>();
    pOther->count = 2;
    // Entry 0 differs from slot 7 in its index alone and maps to 7. Entry 1 differs in percussion
    // as well, so it is appended at slot 70, right behind the template added above.
    pOther->templates[0] = pSet->templates[7];
    pOther->templates[0].index = 40;
    pOther->templates[1] = pSet->templates[7];
    pOther->templates[1].percussion = true;
    pSet->MergeTemplates(*pOther, indexes);
    EXPECT_EQ(indexes[0], 7);
    EXPECT_EQ(indexes[1], 70);
    EXPECT_EQ(pSet->templates[70].index, 70);
    EXPECT_TRUE(pSet->templates[70].percussion);

    // Fills the table. The new colour then makes entry 1 unlike slot 70, so it would need a slot
    // of its own and gets -1, while entry 0 is still found in slot 7.
    while (pSet->count < MAX_INSTRUMENT_TEMPLATES)
        pSet->AddTemplate();
    EXPECT_EQ(pSet->AddTemplate(), -1);
    pOther->templates[1].colour = 1;
    EXPECT_EQ(pSet->FindOrAddTemplate(*pOther, 1), -1);
    EXPECT_EQ(pSet->FindOrAddTemplate(*pOther, 0), 7);
}

TEST(InstrumentTemplates, ZuzRoundTripKeepsTheDrumScheme)
{
    auto pSet = BuiltIn();
    pSet->count = 3;
    pSet->instrumentScheme = 2;
    pSet->templates[2].percussion = true;
    pSet->templates[2].program = 38;
    CZuzWriter writer("");
    ASSERT_TRUE(pSet->WriteZuz(writer));
    // Count, scheme, then the first entry: index word, fixed-length name
    // and abbreviation fields, program, transposition, colour.
    const BYTE* pBytes = writer.GetBuffer();
    // An entry takes 54 bytes: 2 for the index word, 29 and 15 for the texts, 2 for the program, 2
    // for the transposition and 4 for the colour. A text is one byte, a two-byte length and its
    // field of 26 or 12 bytes.
    EXPECT_EQ(writer.GetPosition(), 4 + 3 * (2 + 29 + 15 + 2 + 2 + 4));
    EXPECT_EQ(pBytes[0] * 256 + pBytes[1], 3);
    // The third entry starts at 4 + 2 * 54 = 112. Its index word carries percussion in bit 0x8000
    // and the index 2 below it.
    EXPECT_EQ(pBytes[4 + 2 * 54] * 256 + pBytes[5 + 2 * 54], 0x8002);
    EXPECT_EQ(pBytes[6], 3);
    EXPECT_EQ(pBytes[7] * 256 + pBytes[8], 26);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pBytes + 9), 26), std::string("PianoR") + std::string(20, '\0'));

    auto pRead = std::make_unique<CInstrumentTemplateSet>();
    // The stream has no drum scheme, so reading must leave this one alone. It is set equal before
    // the texts are compared because the text header includes it.
    pRead->drumScheme = 11;
    auto pReader = ReaderOverPrefix(writer, ZUZ_CURRENT_VERSION);
    ASSERT_TRUE(pRead->ReadZuz(*pReader));
    EXPECT_EQ(pReader->GetRemaining(), 0);
    EXPECT_EQ(pRead->drumScheme, 11);
    pRead->drumScheme = pSet->drumScheme;
    EXPECT_EQ(TextOf(*pRead), TextOf(*pSet));
    EXPECT_TRUE(pRead->templates[2].percussion);
    EXPECT_EQ(pRead->templates[2].index, 2);
}

TEST(InstrumentTemplates, ZuzBefore276SkipsFourBytesAfterTheProgram)
{
    const auto pReader = CZuzBytes()
                             .Word(1)
                             .Word(4)
                             .Word(0x8000 | 5)
                             .OldString(std::string("Gro\xdf", 4))   // Latin-1 in old streams
                             .OldString("Gr")
                             .Word(35)
                             .Long(0x11223344)
                             .Word(0xFFFE)
                             .Long(0x00FF00)
                             .Reader(275);
    auto pSet = std::make_unique<CInstrumentTemplateSet>();
    ASSERT_TRUE(pSet->ReadZuz(*pReader));
    // Nothing left over, together with the right transposition and colour below, shows that
    // exactly the four bytes of 0x11223344 were passed by.
    EXPECT_EQ(pReader->GetRemaining(), 0);
    EXPECT_EQ(pSet->count, 1);
    EXPECT_EQ(pSet->instrumentScheme, 4);
    // The index comes from the stream, not from the slot, which is 0 here.
    EXPECT_EQ(pSet->templates[0].index, 5);
    EXPECT_TRUE(pSet->templates[0].percussion);
    // The single Latin-1 byte 0xDF becomes the two UTF-8 bytes 0xC3 0x9F.
    EXPECT_STREQ(pSet->templates[0].name, "Gro\xc3\x9f");
    EXPECT_EQ(pSet->templates[0].program, 35);
    EXPECT_EQ(pSet->templates[0].transpose, -2);
    EXPECT_EQ(pSet->templates[0].colour, 0x00FF00u);
}

TEST(InstrumentTemplates, ZuzCountAbove256KeepsTheFirst256)
{
    CZuzBytes bytes;
    bytes.Word(300).Word(0);
    for (int i = 0; i < 300; ++i)
        bytes.Word(i).Utf8String("N" + std::to_string(i)).Utf8String("n").Word(i % 128).Word(0).Long(0);
    bytes.Word(0xABCD);
    const auto pReader = bytes.Reader(ZUZ_CURRENT_VERSION);
    auto pSet = std::make_unique<CInstrumentTemplateSet>();
    ASSERT_TRUE(pSet->ReadZuz(*pReader));
    EXPECT_EQ(pSet->count, MAX_INSTRUMENT_TEMPLATES);
    EXPECT_STREQ(pSet->templates[255].name, "N255");
    // The stream stays in step after the templates it dropped.
    EXPECT_EQ(pReader->ReadWord(), 0xABCD);
}

TEST(InstrumentTemplates, TruncatedZuzIsRejected)
{
    const auto pSet = BuiltIn();
    CZuzWriter writer("");
    ASSERT_TRUE(pSet->WriteZuz(writer));
    // The lengths cut the stream inside the four-byte header, right after it, inside the first
    // entry, which ends at byte 58, half way through, and one byte before the end.
    for (int nLength : {0, 1, 3, 4, 30, writer.GetPosition() / 2, writer.GetPosition() - 1}) {
        SCOPED_TRACE(nLength);
        auto pTarget = std::make_unique<CInstrumentTemplateSet>();
        // A count and a name of its own show whether a failed read left the target untouched.
        pTarget->count = 1;
        pTarget->templates[0].SetName("Kept");
        auto pReader = ReaderOverPrefix(writer, ZUZ_CURRENT_VERSION, nLength);
        EXPECT_FALSE(pTarget->ReadZuz(*pReader));
        EXPECT_TRUE(pReader->IsExhausted());
        EXPECT_EQ(pTarget->count, 1);
        EXPECT_STREQ(pTarget->templates[0].name, "Kept");
    }
    // A count far beyond the stream is refused before anything is read.
    const auto pReader = CZuzBytes().Word(0x7FFF).Word(0).Word(0).Reader(ZUZ_CURRENT_VERSION);
    // The header announces 32767 templates with two bytes behind it. The refusal still has to
    // leave the reader exhausted, as a truncated stream does.
    auto pTarget = std::make_unique<CInstrumentTemplateSet>();
    EXPECT_FALSE(pTarget->ReadZuz(*pReader));
    EXPECT_TRUE(pReader->IsExhausted());
    EXPECT_EQ(pTarget->count, 0);
}

} // namespace
} // namespace tv
