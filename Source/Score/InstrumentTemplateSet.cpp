/*
 * Converts the template table between its slots, a comma-separated text and a binary stream, and
 * adds, finds and merges templates in it. The built-in list has no loading path of its own: it is
 * formatted as text and then goes through ParseText, as a default-list file does, so the format
 * functions and ParseTextInPlace must change together. Both readers, ParseText and ReadZuz, fill a
 * copy and assign it only after success. The slots from 0 to count - 1 are in use, and new
 * templates go to the end, which keeps existing indexes valid.
 */
#include "Score/InstrumentTemplateSet.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/FieldText.h"
#include "Mac/MacMFC/IO/MirrorFile.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Resources/StringTable.h"

#include <QLocale>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace tv {

namespace {

// Longest line taken at once; the rest of a longer line reads as the next.
constexpr size_t kMaxLine = 1023;

// One row of the built-in table. Index and percussion have no column: the row's position gives the
// index, and the parser clears the mark of each slot it adds. The colour is a COLORREF with red in
// the lowest byte, so 0xFF0000 is blue.
struct BuiltInTemplate {
    const char* lpszName;
    const char* lpszAbbreviation;
    short program;
    short transpose;
    DWORD colour;
};

// The texts of one row, matched by position with the row of kBuiltInEnglish that holds its
// numbers.
struct BuiltInNames {
    const char* lpszName;
    const char* lpszAbbreviation;
};

// Both are the lowest value of their range, 0 .. 6 and 7 .. 12. They stand in the built-in header,
// so reading the built-in list also sets the table's two schemes.
constexpr short kBuiltInInstrumentScheme = 0;
constexpr short kBuiltInDrumScheme = 7;

// A row's position becomes the template's index, which staves refer to. A row put in the middle
// would shift the numbers of those after it.
constexpr BuiltInTemplate kBuiltInEnglish[] = {
    {"PianoR", "PiaR", 0, 0, 0x000000},
    {"PianoL", "PiaL", 0, 0, 0x000000},
    {"Electric Piano", "ElPiano", 4, 0, 0x404040},
    {"Harpsichord", "Harpsi", 6, 0, 0x5F5F5F},
    {"OrganR", "OrgR", 19, 0, 0x808080},
    {"OrganL", "OrgL", 19, 0, 0x808080},
    {"Pedal", "Ped", 19, 0, 0x808080},
    {"Accordion", "Acdn", 21, 0, 0xAAAAAA},
    {"Bandanion", "Bndn", 23, 0, 0xAAAAAA},
    {"Nylon Guitar", "GuitNyl", 24, -12, 0x600000},
    {"Jazz Guitar", "GuitJaz", 26, -12, 0x800000},
    {"Rock Guitar", "GuitRck", 30, -12, 0xA00000},
    {"Acoustic Bass", "BassAc", 32, 0, 0xC00000},
    {"Fingered Bass", "BassFng", 33, 0, 0xE00000},
    {"Fretless Bass", "BassFtl", 33, 0, 0xFF0000},
    {"Banjo", "Bnjo", 105, -12, 0xFF4040},
    {"Sop Sax (Bb)", "SopSax", 64, -2, 0x000060},
    {"Alto Sax (Eb)", "AltSax", 65, -9, 0x000080},
    {"Tenor Sax (Bb)", "TenSax", 66, -14, 0x0000A0},
    {"Bari Sax (Eb)", "BariSax", 67, -21, 0x0000C0},
    {"Bass Sax (Bb)", "BsSax", 67, -14, 0x0000E0},
    {"Flute", "Flu", 73, 0, 0x006000},
    {"Alto Flute (G)", "AltFlu", 73, -5, 0x008000},
    {"Piccolo", "Piclo", 72, 0, 0x009500},
    {"Oboe", "Obo", 68, 0, 0x00AA00},
    {"English Horn (F)", "EngHrn", 69, -7, 0x00BF00},
    {"Sop. Clarinet (Eb)", "SopCla", 71, 15, 0x00D500},
    {"Clarinet (A)", "ClaA", 71, -3, 0x00E000},
    {"Clarinet (Bb)", "Cla", 71, -2, 0x00EA00},
    {"Alto Clarinet (Eb)", "AltCla", 71, 3, 0x00FF00},
    {"Bass Clarinet (Bb)", "BsCla", 71, -14, 0x2BFF2B},
    {"Bassoon", "Bassn", 70, -12, 0x55FF55},
    {"Contrabassoon", "CntBsn", 70, -24, 0x80FF80},
    {"Horn (G)", "Hrn", 60, -5, 0x000060},
    {"Horn (F)", "HrnF", 60, -7, 0x000060},
    {"Horn (A)", "HrnA", 60, -3, 0x000060},
    {"Trumpet (Eb)", "TrpEfl", 56, 3, 0x000080},
    {"Trumpet in D", "TrpD", 56, 2, 0x0000A0},
    {"Trumpet C", "TrpC", 56, 0, 0x0000C0},
    {"Trumpet (Bb)", "TrpBfl", 56, -2, 0x0000E0},
    {"Trumpet (A)", "TrpA", 56, -3, 0x0000E9},
    {"Bass Trumpet (Bb)", "BsTrp", 56, -14, 0x0000FF},
    {"Trombone", "Trbn", 57, 0, 0x2020FF},
    {"Contrabass Trombone", "CntTrbn", 57, -12, 0x4040FF},
    {"Flugelhorn (Bb)", "Flug", 58, -2, 0x5555FF},
    {"Alto Horn (Eb)", "AltHrn", 58, -9, 0x6A6AFF},
    {"Baritone Horn C", "BarHrn", 58, -12, 0x8080FF},
    {"Bass Tuba", "BsTub", 58, -12, 0x9595FF},
    {"Cntra Bass Tuba", "CntTub", 58, -24, 0xAAAAFF},
    {"Violin I", "Vio1", 40, 0, 0x600000},
    {"Violin II", "Vio2", 40, 0, 0x800000},
    {"Viola", "Vla", 41, 0, 0xA00000},
    {"Cello", "Cel", 42, 0, 0xC00000},
    {"Contrabass", "CntBass", 43, 0, 0xE00000},
    {"String Bass", "StBass", 43, -12, 0xFF0000},
    {"Harp", "Hrp", 46, 0, 0xFF4040},
    {"Timpani", "Tim", 47, 0, 0x004080},
    {"Marimbas", "Mrmb", 12, 0, 0x0060C0},
    {"Xylophone", "Xylo", 13, 0, 0x0080FF},
    {"Triangle", "Tri", 121, 0, 0x40A0FF},
    {"Soprano", "Sop", 53, 0, 0x600060},
    {"Alto", "Alt", 52, 0, 0x800080},
    {"Tenor", "Ten", 53, 0, 0xA000A0},
    {"Bass", "Bass", 52, 0, 0xC000C0},
    {"Mezzo-Soprano", "MezSop", 53, -12, 0xE000E0},
    {"Countertenor", "CtrTen", 52, 0, 0xFF00FF},
    {"Womens Voices", "Wmn", 53, 0, 0x000000},
    {"Mens Voices", "Men", 52, 0, 0x000000},
    {"Drum", "Drum", 118, 0, 0x000000},
};

// The German list differs only in its texts.
constexpr BuiltInNames kBuiltInGermanNames[] = {
    {"PianoR", "PnoR"}, {"PianoL", "PnoL"}, {"Electric Piano", "ElPiano"}, {"Cembalo", "Cemb"},
    {"OrgelR", "OrgR"}, {"OrgelL", "OrgL"}, {"Pedal", "Ped"}, {"Akkordeon", "Akdn"},
    {"Bandonion", "Bndn"}, {"Nylon-Gitarre", "GitNyl"}, {"Jazz-Gitarre", "GitJazz"},
    {"Rock-Gitarre", "GitRck"}, {"Akustischer Bass", "BassAk"}, {"Gezupfter Bass", "BassGez"},
    {"Fretless-Bass", "BassFtl"}, {"Banjo", "Bnjo"}, {"Sopran-Sax (B)", "SopSax"},
    {"Alt-Sax (Es)", "AltSax"}, {"Tenor-Sax (B)", "TenSax"}, {"Bariton-Sax (Es)", "BariSax"},
    {"Bass-Sax (B)", "BsSax"}, {"Flöte", "Fl"}, {"Alt-Flöte (G)", "AltFl"}, {"Piccolo", "Picc"},
    {"Oboe", "Ob"}, {"Englischhorn (F)", "EngHrn"}, {"Sop.-Klarinette (Es)", "SopKl"},
    {"Klarinette (A)", "KlA"}, {"Klarinette (B)", "Kl"}, {"Alt-Klarinette (Es)", "AltKl"},
    {"Bass-Klarinette (B)", "BsKl"}, {"Fagott", "Fag"}, {"Kontrofagott", "KFag"},
    {"Horn (G)", "HrnG"}, {"Horn (F)", "HrnF"}, {"Horn (A)", "HrnA"}, {"Trompete (Es)", "TrpEs"},
    {"Trompete (D)", "TrpD"}, {"Trompete (C)", "TrpC"}, {"Trompete (B)", "TrpB"},
    {"Trompete (A)", "TrpA"}, {"Bass-Trompete (B)", "BsTrp"}, {"Posaune", "Pos"},
    {"Bass-Posaune", "BsPos"}, {"Flügelhorn (B)", "Flüg"}, {"Alt-Horn (Es)", "AltHrn"},
    {"Bariton-Horn", "BarHrn"}, {"Bass-Tuba", "Tuba"}, {"Kontrabass-Tuba", "KbsTuba"},
    {"Violine I", "Vln1"}, {"Violine II", "Vln2"}, {"Viola", "Vla"}, {"Cello", "Vcl"},
    {"Kontrabass", "KntBass"}, {"Streichbass", "StBass"}, {"Harfe", "Hrfe"}, {"Pauke", "Pk"},
    {"Marimbas", "Mrmb"}, {"Xylophon", "Xyl"}, {"Triangel", "Tri"}, {"Sopran", "S"},
    {"Alt", "A"}, {"Tenor", "T"}, {"Bass", "B"}, {"Mezzo-Sopran", "MezSop"},
    {"Countertenor", "CtrTen"}, {"Frauenstimmen", "Frau"}, {"Männerstimmen", "Män"},
    {"Drum", "Drum"},
};
// GetDefaultInstrumentList walks both arrays with one index, so a shorter German list would be
// read past its end. The check covers the number of rows, not their order.
static_assert(std::size(kBuiltInGermanNames) == std::size(kBuiltInEnglish));

// Copies at most nSize - 1 bytes and terminates; the rest of the field is
// cleared so that stored fields carry no leftovers.
void CopyField(char* pField, int nSize, std::string_view text)
{
    // Clearing comes first and the text stops at least one byte short of the field, so the last
    // byte is left as the NUL. The text must not lie in the field itself, as it would be wiped
    // before the copy.
    std::memset(pField, 0, static_cast<size_t>(nSize));
    text = Utf8Prefix(text, static_cast<size_t>(nSize) - 1);
    std::memcpy(pField, text.data(), text.size());
}

// "\"" text "\\0" nDots dots "\"".
std::string QuotedField(std::string_view text, size_t nDots)
{
    // The end mark is two visible characters, a backslash and a zero, not a NUL byte.
    // TakeFieldText looks for that backslash to tell the text from the dots.
    std::string field = "\"";
    field.append(text);
    field.append("\\0");
    field.append(nDots, '.');
    field.push_back('"');
    return field;
}

// A field of the default-list file: the text cut to nTextSize bytes, dots
// up to that size.
std::string FileField(std::string_view text, size_t nTextSize)
{
    text = Utf8Prefix(text, nTextSize);
    // Text and dots together fill nTextSize bytes, with the end mark on top: "Oboe" in a 25-byte
    // name gets 21 dots.
    return QuotedField(text, nTextSize - text.size());
}

// A field of the built-in list: nWidth characters between the quotes, a
// UTF-8 sequence counting as one character.
std::string BuiltInField(std::string_view text, size_t nWidth)
{
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence and are not counted, so "Flöte" has 6
    // bytes but 5 characters.
    const auto nCharacters = static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
    // The 2 is the end mark, which counts towards the width here: "Flöte" in 26 gets 19 dots. The
    // subtraction is unsigned, so a built-in name may have at most 24 characters and an
    // abbreviation at most 10; a longer one would wrap to a huge number of dots.
    return QuotedField(text, nWidth - 2 - nCharacters);
}

// The built-in list starts with "69, 0, 7,". The comma at the end belongs to the layout, as the
// parser drops the last character of the header before it reads the third number.
std::string FormatHeader(int nCount, int nInstrumentScheme, int nDrumScheme)
{
    return std::to_string(nCount) + ", " + std::to_string(nInstrumentScheme) + ", " + std::to_string(nDrumScheme)
        + ",\n";
}

// Lays out one line as index, name, abbreviation, program, transposition, a constant 0 and the
// colour as an unsigned decimal. The parser steps over the constant 0 and does not look at the
// fixed fields behind the colour.
std::string FormatTemplateLine(int nIndex, const std::string& nameField, const std::string& abbreviationField,
                               int nProgram, int nTranspose, DWORD colour)
{
    char numbers[96];
    std::snprintf(numbers, sizeof(numbers), "%3d, %3d, 0, %3u, ", nProgram, nTranspose, static_cast<unsigned>(colour));
    // Eight blanks, up to five digits, a comma, a blank and the NUL fill the 16 bytes; table
    // positions stay below 256.
    char index[16];
    std::snprintf(index, sizeof(index), "        %3d, ", nIndex);
    return std::string(index) + nameField + ", " + abbreviationField + ", " + numbers
        + "\"\\000\", \"\\000\", 0,\n";
}

// C's atoi on the text's start (blanks, a sign, digits), saturating instead
// of overflowing; no number gives 0.
int ParseLeadingNumber(std::string_view text)
{
    // The cast matters because bytes of a UTF-8 text can be negative as char, which isspace does
    // not accept.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        bNegative = text[i++] == '-';
    long long nValue = 0;
    // The cap is one above INT_MAX so that a minus sign can still reach INT_MIN. The digits
    // 99999999999 therefore end as 2147483647, and with a minus sign as -2147483648. Capping at
    // each digit also keeps the multiplication far from overflowing.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        nValue = std::min<long long>(nValue * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    return static_cast<int>(std::clamp<long long>(bNegative ? -nValue : nValue, INT_MIN, INT_MAX));
}

// Lines of at most kMaxLine characters; a longer line is handed out in
// pieces, and past the end every line is empty.
class CLineSource {
public:
    explicit CLineSource(std::string text) : m_text(std::move(text)) {}

    // The returned view points into m_text, so it must not outlive this object.
    std::string_view Next()
    {
        const std::string_view rest = std::string_view(m_text).substr(m_nPos);
        const size_t nBreak = rest.find('\n');
        // A line of 1022 characters is taken together with its break. One of 1023 is handed out
        // whole by the code below, but its break stays behind and the next call returns an empty
        // line.
        if (nBreak != std::string_view::npos && nBreak < kMaxLine) {
            m_nPos += nBreak + 1;
            return rest.substr(0, nBreak);
        }
        const size_t nTake = std::min(rest.size(), kMaxLine);
        m_nPos += nTake;
        return rest.substr(0, nTake);
    }

private:
    std::string m_text;
    // Start of the next piece. It grows only by what was taken and so stays within the text; at
    // the end it equals the size and the rest is empty.
    size_t m_nPos = 0;
};

// The text after the first occurrence of ch; empty when there is none.
std::string_view After(std::string_view text, char ch)
{
    const size_t nAt = text.find(ch);
    // Calls can be chained without checks: once a separator is missing the rest stays empty, and
    // ParseLeadingNumber makes 0 of it.
    return nAt == std::string_view::npos ? std::string_view() : text.substr(nAt + 1);
}

// A quoted field's text: of the first nWindow characters of text, up to the
// last backslash (empty without one). text moves past that backslash.
std::string_view TakeFieldText(std::string_view& text, size_t nWindow)
{
    // Searching from the back of the window lets a name contain backslashes itself. The dots are
    // what make this work: they keep a short field long enough that the window does not reach the
    // end mark of the next one.
    const size_t nSlash = text.substr(0, nWindow).rfind('\\');
    if (nSlash == std::string_view::npos)
        return {};
    const std::string_view field = text.substr(0, nSlash);
    // What remains starts with the zero of the end mark and the dots, so commas or quotes inside
    // the name can no longer mislead the search for the next field.
    text.remove_prefix(nSlash + 1);
    return field;
}

short ToShort(int nValue)
{
    return static_cast<short>(nValue);
}

} // namespace

std::string GetDefaultInstrumentList()
{
    const bool bGerman = AfxGetInterfaceLanguage() == QLocale::German;
    std::string text = FormatHeader(static_cast<int>(std::size(kBuiltInEnglish)), kBuiltInInstrumentScheme,
                                    kBuiltInDrumScheme);
    for (size_t i = 0; i < std::size(kBuiltInEnglish); ++i) {
        // Program, transposition and colour come from the English row in either language; only the
        // two texts switch.
        const BuiltInTemplate& entry = kBuiltInEnglish[i];
        const char* lpszName = bGerman ? kBuiltInGermanNames[i].lpszName : entry.lpszName;
        const char* lpszAbbreviation = bGerman ? kBuiltInGermanNames[i].lpszAbbreviation : entry.lpszAbbreviation;
        text += FormatTemplateLine(static_cast<int>(i), BuiltInField(lpszName, INSTRUMENT_NAME_SIZE),
                                   BuiltInField(lpszAbbreviation, INSTRUMENT_ABBREVIATION_SIZE), entry.program,
                                   entry.transpose, entry.colour);
    }
    return text;
}

// Names are compared as texts, not as raw field bytes. Leaving the index out lets
// FindOrAddTemplate recognise a template that stands at another position in another table.
bool CInstrumentTemplate::operator==(const CInstrumentTemplate& other) const
{
    return FieldText(name, INSTRUMENT_NAME_SIZE) == FieldText(other.name, INSTRUMENT_NAME_SIZE)
        && FieldText(abbreviation, INSTRUMENT_ABBREVIATION_SIZE)
               == FieldText(other.abbreviation, INSTRUMENT_ABBREVIATION_SIZE)
        && program == other.program && transpose == other.transpose && colour == other.colour
        && percussion == other.percussion;
}

void CInstrumentTemplate::SetName(const char* lpszName)
{
    // Null gives an empty field.
    CopyField(name, INSTRUMENT_NAME_SIZE, lpszName ? lpszName : "");
}

void CInstrumentTemplate::SetAbbreviation(const char* lpszAbbreviation)
{
    CopyField(abbreviation, INSTRUMENT_ABBREVIATION_SIZE, lpszAbbreviation ? lpszAbbreviation : "");
}

void CInstrumentTemplateSet::LoadBuiltIn()
{
    // With no slot in use the parser treats each line as a new one, which sets its index and
    // clears its percussion mark.
    count = 0;
    ResetToBuiltIn();
}

// Slots in use keep their index and percussion mark, as the text carries no values for them. A
// table of 80 templates shrinks to 69; one of 10 gets 59 new slots.
bool CInstrumentTemplateSet::ResetToBuiltIn()
{
    std::istringstream input(GetDefaultInstrumentList());
    return ParseText(input);
}

bool CInstrumentTemplateSet::Load(const CString& strPath)
{
    // Binary mode passes line breaks through unchanged; ParseTextInPlace brings them to one form.
    std::ifstream input(strPath.GetString(), std::ios::binary);
    if (!input.is_open())
        return false;
    return ParseText(input);
}

bool CInstrumentTemplateSet::Save(const CString& strPath) const
{
    std::ostringstream output;
    WriteText(output);
    // Written beside the old file, which stays as it was when the write fails.
    return WriteFileThroughMirror(strPath, output.str());
}

void CInstrumentTemplateSet::WriteText(std::ostream& output) const
{
    // The number written on each line is the position, not the entry's index, because the parser
    // insists on position numbers. The percussion mark has no place in this layout.
    output << FormatHeader(count, instrumentScheme, drumScheme);
    for (int i = 0; i < count; ++i) {
        const CInstrumentTemplate& entry = templates[i];
        output << FormatTemplateLine(
            i, FileField(FieldText(entry.name, INSTRUMENT_NAME_SIZE), INSTRUMENT_NAME_SIZE - 1),
            FileField(FieldText(entry.abbreviation, INSTRUMENT_ABBREVIATION_SIZE), INSTRUMENT_ABBREVIATION_SIZE - 1),
            entry.program, entry.transpose, entry.colour);
    }
}

// The copy starts as the present table rather than an empty one, since the parser leaves the index
// and percussion mark of used slots as they are.
bool CInstrumentTemplateSet::ParseText(std::istream& input)
{
    // A damaged text changes nothing: the read goes to a copy.
    auto pRead = std::make_unique<CInstrumentTemplateSet>(*this);
    if (!pRead->ParseTextInPlace(input))
        return false;
    *this = *pRead;
    return true;
}

bool CInstrumentTemplateSet::ParseTextInPlace(std::istream& input)
{
    std::string text{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    // Turns CR LF and a lone CR into LF, so files with any of the three line breaks read alike.
    // Each pass removes the CR it found, which lets the search go on from the same place.
    for (size_t nAt = 0; (nAt = text.find('\r', nAt)) != std::string::npos;) {
        if (nAt + 1 < text.size() && text[nAt + 1] == '\n')
            text.erase(nAt, 1);
        else
            text[nAt] = '\n';
    }
    CLineSource lines(std::move(text));

    const std::string_view header = lines.Next();
    // For "69, 0, 7," this cuts out "69", " 0" and " 7". The min calls turn a missing comma into
    // the end of the text, so substr gets no start past it and the missing numbers read as 0.
    const size_t nFirstComma = std::min(header.find(','), header.size());
    const std::string_view afterFirst = header.substr(std::min(nFirstComma + 1, header.size()));
    const size_t nSecondComma = std::min(afterFirst.find(','), afterFirst.size());
    std::string_view rest = afterFirst.substr(std::min(nSecondComma + 1, afterFirst.size()));
    if (!rest.empty())
        rest.remove_suffix(1);
    const int nHeaderCount = ParseLeadingNumber(header.substr(0, nFirstComma));
    const int nHeaderInstrumentScheme = ParseLeadingNumber(afterFirst.substr(0, nSecondComma));
    const int nHeaderDrumScheme = ParseLeadingNumber(rest);
    // A negative count would leave the table's count outside 0 .. 256.
    if (nHeaderCount <= 0)
        return false;

    for (int i = 0; i < nHeaderCount; ++i) {
        // Here i is at most count: it either overwrites a used slot or takes the one right behind
        // them. The test stops at i = 256, before the array would be left, so a header count of
        // 300 fails there.
        if (i >= count && count >= MAX_INSTRUMENT_TEMPLATES)
            return false;
        std::string_view line = lines.Next();
        // Catches lost or shifted lines. If the header says 3 and two lines follow, the third
        // reads as empty, gives 0 instead of 2, and the text is refused.
        if (ParseLeadingNumber(line.substr(0, line.find(','))) != i)
            return false;

        line = After(line, '"');
        const std::string_view name = TakeFieldText(line, INSTRUMENT_NAME_SIZE + 1);
        // The comma must be passed first; otherwise the closing quote of the name would be taken
        // for the opening quote of the abbreviation.
        line = After(After(line, ','), '"');
        const std::string_view abbreviation = TakeFieldText(line, INSTRUMENT_ABBREVIATION_SIZE + 1);
        line = After(line, ',');
        const int nProgram = ParseLeadingNumber(line);
        line = After(line, ',');
        const int nTranspose = ParseLeadingNumber(line);
        // Two commas are passed, the one after the transposition and the one after the constant 0.
        // In "19, 0, 0, 8421504" the numbers used are 19, 0 and 8421504, the last being colour
        // 0x808080.
        line = After(After(line, ','), ',');
        const int nColour = ParseLeadingNumber(line);

        CInstrumentTemplate& entry = templates[i];
        // A new slot may still hold values from an earlier, longer table. The text has no
        // percussion mark to replace the old one, so both fields are set here.
        if (i >= count) {
            ++count;
            entry.index = ToShort(i);
            entry.percussion = false;
        }
        // The views are not NUL-terminated, so each goes through a string of its own before it is
        // passed as a C string.
        entry.SetName(std::string(name).c_str());
        entry.SetAbbreviation(std::string(abbreviation).c_str());
        entry.program = ToShort(nProgram);
        entry.transpose = ToShort(nTranspose);
        entry.colour = static_cast<DWORD>(nColour);
    }

    // A shorter list cuts the table. The slots behind the new count keep their contents but are no
    // longer in use.
    if (nHeaderCount < count)
        count = ToShort(nHeaderCount);
    instrumentScheme = ToShort(nHeaderInstrumentScheme);
    drumScheme = ToShort(nHeaderDrumScheme);
    return true;
}

int CInstrumentTemplateSet::AddTemplate()
{
    if (count >= MAX_INSTRUMENT_TEMPLATES)
        return -1;
    // Taking the slot at the end leaves the indexes that staves already hold unchanged.
    const int nIndex = count++;
    CInstrumentTemplate& entry = templates[nIndex];
    const CString strName = LoadStringResource(IDS_NEW_INSTRUMENT_TEMPLATE);
    entry.index = static_cast<short>(nIndex);
    entry.SetName(strName);
    // The same text serves for both fields; the abbreviation is cut to its 11 bytes if need be.
    entry.SetAbbreviation(strName);
    entry.program = 0;
    entry.transpose = 0;
    entry.percussion = false;
    return nIndex;
}

// nIndex must be a slot in use in other. The search comes before the check for room, so a full
// table still finds an equal template.
int CInstrumentTemplateSet::FindOrAddTemplate(const CInstrumentTemplateSet& other, int nIndex)
{
    const CInstrumentTemplate& wanted = other.templates[nIndex];
    for (int i = 0; i < count; ++i) {
        if (templates[i] == wanted)
            return i;
    }
    if (count >= MAX_INSTRUMENT_TEMPLATES)
        return -1;
    const int nNew = count++;
    templates[nNew] = wanted;
    // The copy brought along its index from the other table and has to take the number of its new
    // slot.
    templates[nNew].index = static_cast<short>(nNew);
    return nNew;
}

void CInstrumentTemplateSet::MergeTemplates(const CInstrumentTemplateSet& other, int* pIndexes)
{
    // Each call sees what earlier ones added, so equal templates in other share one slot here. If
    // this table holds 2 templates and the first of other's 3 equals slot 1 while the rest are new
    // and distinct, the result is 1, 2, 3.
    for (int i = 0; i < other.count; ++i)
        pIndexes[i] = FindOrAddTemplate(other, i);
}

int CInstrumentTemplateSet::FindTemplate(const char* lpszName, int nProgram) const
{
    for (int i = 0; i < count; ++i) {
        if (templates[i].program == nProgram && FieldText(templates[i].name, INSTRUMENT_NAME_SIZE) == std::string_view(lpszName ? lpszName : ""))
            return i;
    }
    return -1;
}

BOOL CInstrumentTemplateSet::ReadZuz(CZuzReader& reader)
{
    if (!reader.Require(4))
        return FALSE;
    const WORD wCount = reader.ReadWord();
    const SHORT nInstrumentScheme = reader.ReadShort();
    const bool bShort = reader.GetVersion() < ZUZ_VERSION_SHORT_INSTRUMENT_TEMPLATE;
    // Index word, two strings of at least their encoding and length, program
    // (and the old 4 bytes), transposition and colour.
    const int nStringFrame = reader.GetVersion() >= ZUZ_VERSION_ENCODED_STRINGS ? 3 : 2;
    // With 3-byte string frames and no old bytes an entry takes at least 2 + 6 + 2 + 2 + 4 = 16
    // bytes, so a count of 10 needs 160. An impossible count is thus refused before the loop
    // starts.
    const int nLeastEntry = 2 + 2 * nStringFrame + 2 + (bShort ? 4 : 0) + 2 + 4;
    if (!reader.Require(static_cast<LONGLONG>(wCount) * nLeastEntry))
        return FALSE;

    // Read into a copy so that a truncated table changes nothing.
    CInstrumentTemplateSet read(*this);
    read.count = static_cast<short>(std::min<int>(wCount, MAX_INSTRUMENT_TEMPLATES));
    read.instrumentScheme = nInstrumentScheme;
    // Runs over the stored count, not the capped one: entries past the 256th are read and dropped
    // so that the reader ends up behind the table.
    for (int i = 0; i < wCount; ++i) {
        CInstrumentTemplate entry;
        const WORD wIndex = reader.ReadWord();
        // The top bit of the word is the percussion mark and the lower 15 bits are the index:
        // 0x8005 is percussion template 5. WriteZuz packs it the same way.
        entry.index = static_cast<short>(wIndex & 0x7FFF);
        entry.percussion = (wIndex & 0x8000) != 0;
        reader.ReadString(entry.name, INSTRUMENT_NAME_SIZE, TEXT_ENCODING_UTF8);
        reader.ReadString(entry.abbreviation, INSTRUMENT_ABBREVIATION_SIZE, TEXT_ENCODING_UTF8);
        entry.program = reader.ReadShort();
        if (bShort)
            reader.Skip(4);
        entry.transpose = reader.ReadShort();
        entry.colour = reader.ReadDword();
        if (i < MAX_INSTRUMENT_TEMPLATES)
            read.templates[i] = entry;
    }
    // The earlier check covered only the least size. Strings may be longer, so the stream can
    // still end within the table, which shows only after the loop.
    if (reader.IsExhausted())
        return FALSE;
    *this = read;
    return TRUE;
}

// Stops at the first failed write and reports it. No extra bytes follow the program, so ReadZuz
// expects this layout only in streams of version 276 or later.
BOOL CInstrumentTemplateSet::WriteZuz(CZuzWriter& writer) const
{
    BOOL bWritten = writer.WriteValue(&count, 2) && writer.WriteValue(&instrumentScheme, 2);
    for (int i = 0; i < count && bWritten; ++i) {
        const CInstrumentTemplate& entry = templates[i];
        const WORD wIndex = static_cast<WORD>((entry.index & 0x7FFF) | (entry.percussion ? 0x8000 : 0));
        // The fields go whole, NUL and filler included; the filler is kept
        // clear so that nothing stale is stored.
        char name[INSTRUMENT_NAME_SIZE];
        char abbreviation[INSTRUMENT_ABBREVIATION_SIZE];
        // Works on local copies because the method is const and the entry's own fields may hold
        // leftovers behind the NUL.
        CopyField(name, INSTRUMENT_NAME_SIZE, FieldText(entry.name, INSTRUMENT_NAME_SIZE));
        CopyField(abbreviation, INSTRUMENT_ABBREVIATION_SIZE,
                  FieldText(entry.abbreviation, INSTRUMENT_ABBREVIATION_SIZE));
        bWritten = writer.WriteValue(&wIndex, 2)
            && writer.WriteEncodedBytes(name, INSTRUMENT_NAME_SIZE, TEXT_ENCODING_UTF8)
            && writer.WriteEncodedBytes(abbreviation, INSTRUMENT_ABBREVIATION_SIZE, TEXT_ENCODING_UTF8)
            && writer.WriteValue(&entry.program, 2) && writer.WriteValue(&entry.transpose, 2)
            && writer.WriteValue(&entry.colour, 4);
    }
    return bWritten;
}

} // namespace tv
