/*
 * Fills, edits and writes one page format, with lengths in units of 1/360 mm. A record gets its
 * values from a stream through Read or ReadLegacy, from a numbered built-in entry through
 * LoadDefault, or from a paper kind through SetPaper. Margins and their adjustments stay separate
 * until ApplyMarginAdjustments adds them together. Write has a single layout, which Read takes
 * back in the same field order when the stream's version is 578 or later.
 */
#include "Score/ScorePage.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Settings/PropertiesOwner.h"

#include <utility>

namespace tv {

namespace {

constexpr int DEFAULT_MARGIN = 4572;   // 0.5 in

// Streams older than this hold 2-byte margins and no adjustments in page lists.
constexpr WORD VERSION_WIDE_MARGINS = 518;
// Streams older than this hold no left and right adjustments.
constexpr WORD VERSION_SIDE_ADJUSTMENTS = 578;

// Kinds of the built-in records; also their name kinds.
enum BuiltinKind { BUILTIN_HEADER, BUILTIN_CENTRED, BUILTIN_LEFT, BUILTIN_RIGHT };

constexpr int NARROW_MARGIN = 6858;    // 0.75 in
constexpr int WIDE_MARGIN = 13716;     // 1.5 in
constexpr int HEADER_MARGIN = 22860;   // 2.5 in

// Papers of the built-in table, in the order of its blocks.
constexpr int kBuiltinPapers[] = {PAPER_A4, PAPER_LETTER, PAPER_LEGAL};

} // namespace

// The product is formed in 64 bits, since above 234851 pixels it would no longer fit an int. nDpi
// must not be 0; the callers in this module test it first. 300 pixels at 200 dpi give 300 * 9144 /
// 200 = 13716.
int PixelsToUnits(int nPixels, int nDpi)
{
    return static_cast<int>(static_cast<LONGLONG>(nPixels) * UNITS_PER_INCH / nDpi);
}

int ScaleLength(int nValue, int nPercent)
{
    // Truncation makes scaling irreversible: 4573 at 50 percent is 2286, and 2286 at 200 percent
    // is 4572.
    return static_cast<int>(static_cast<LONGLONG>(nValue) * nPercent / 100);
}

void GetStandardPaperSize(int nKind, int& nWidth, int& nHeight)
{
    switch (nKind) {
    case PAPER_A4:
        nWidth = A4_WIDTH;
        nHeight = A4_HEIGHT;
        break;
    case PAPER_LEGAL:
        nWidth = LEGAL_WIDTH;
        nHeight = LEGAL_HEIGHT;
        break;
    default:
        nWidth = LETTER_WIDTH;
        nHeight = LETTER_HEIGHT;
        break;
    }
}

tagScorePage::tagScorePage()
    : width(LETTER_WIDTH), height(LETTER_HEIGHT), topMargin(DEFAULT_MARGIN), bottomMargin(DEFAULT_MARGIN),
      leftMargin(DEFAULT_MARGIN), rightMargin(DEFAULT_MARGIN), topAdjust(0), bottomAdjust(0), leftAdjust(0),
      rightAdjust(0), paperKind(PAPER_NOT_SET), orientation(ORIENTATION_NOT_SET), pageRole(PAGE_ROLE_NOT_SET)
{
}

bool tagScorePage::operator==(const tagScorePage& other) const
{
    // As pageRole is left out, the same format kept in two default slots compares equal.
    return width == other.width && height == other.height && topMargin == other.topMargin
           && bottomMargin == other.bottomMargin && leftMargin == other.leftMargin
           && rightMargin == other.rightMargin && topAdjust == other.topAdjust
           && bottomAdjust == other.bottomAdjust && leftAdjust == other.leftAdjust
           && rightAdjust == other.rightAdjust && paperKind == other.paperKind
           && orientation == other.orientation && name == other.name;
}

BOOL tagScorePage::Read(CZuzReader& reader, BOOL bLegacyMargins)
{
    if (reader.IsExhausted())
        return FALSE;
    // Both conditions are needed for the short form. With the flag set, version 517 has 2-byte
    // margins and no adjustments, version 518 has 4-byte margins with top and bottom adjustments,
    // and version 578 has all four adjustments.
    const bool bShortForm = bLegacyMargins && reader.GetVersion() < VERSION_WIDE_MARGINS;
    width = reader.ReadInt(4);
    height = reader.ReadInt(4);
    for (int* pMargin : {&topMargin, &bottomMargin, &leftMargin, &rightMargin})
        *pMargin = reader.ReadInt(bShortForm ? 2 : 4);
    paperKind = reader.ReadInt(1);
    orientation = reader.ReadInt(1);
    reader.ReadString(name, TEXT_ENCODING_UTF8);
    pageRole = reader.ReadInt(1);
    if (!bShortForm) {
        topAdjust = reader.ReadInt(4);
        bottomAdjust = reader.ReadInt(4);
    }
    // This test depends on the version alone, not on bLegacyMargins.
    if (reader.GetVersion() >= VERSION_SIDE_ADJUSTMENTS) {
        leftAdjust = reader.ReadInt(4);
        rightAdjust = reader.ReadInt(4);
    }
    // The reads are not checked one by one; a stream that ended on the way is noticed here, after
    // the fields were assigned.
    return !reader.IsExhausted();
}

void tagScorePage::Write(CZuzWriter& writer) const
{
    // The order and widths must stay those that Read expects for its longest form, as nothing in
    // the record marks where a field begins.
    writer.WriteInt(width, 4);
    writer.WriteInt(height, 4);
    for (int nMargin : {topMargin, bottomMargin, leftMargin, rightMargin})
        writer.WriteInt(nMargin, 4);
    writer.WriteInt(paperKind, 1);
    writer.WriteInt(orientation, 1);
    writer.WriteString(name, TEXT_ENCODING_UTF8);
    writer.WriteInt(pageRole, 1);
    for (int nAdjust : {topAdjust, bottomAdjust, leftAdjust, rightAdjust})
        writer.WriteInt(nAdjust, 4);
}

BOOL tagScorePage::ReadLegacy(CZuzReader& reader, int& nResolution)
{
    if (reader.IsExhausted())
        return FALSE;
    // Eleven 2-byte values make up the 22 bytes. Index 1 is the orientation, 3 the resolution and
    // 5 to 10 the lengths; the others are read only to move past them.
    int values[11] = {};
    for (int& nValue : values)
        nValue = reader.ReadInt(2);
    orientation = values[1];
    nResolution = values[3];
    if (nResolution > 0) {
        int* const lengths[] = {&width, &height, &topMargin, &bottomMargin, &leftMargin, &rightMargin};
        // The order of the pointers is the order in the file. At 300 dpi a width of 2550 pixels
        // becomes 2550 * 9144 / 300 = 77724, the Letter width.
        for (int i = 0; i < 6; ++i)
            *lengths[i] = PixelsToUnits(values[5 + i], nResolution);
    }
    return !reader.IsExhausted();
}

void tagScorePage::LoadDefault(int nEntry)
{
    if (nEntry < 0 || nEntry >= BUILTIN_PAGE_DEFAULT_COUNT)
        AfxThrowInvalidArgument();
    // The entry number is orientation * 12 + paper block * 4 + kind. Entry 18 gives 18 / 12 = 1,
    // landscape; 18 % 12 / 4 = 1, the Letter block; and 18 % 4 = 2, the left page.
    const int nOrientation = nEntry / 12;
    const int nPaper = kBuiltinPapers[nEntry % 12 / 4];
    const int nKind = nEntry % 4;

    GetStandardPaperSize(nPaper, width, height);
    if (nOrientation == ORIENTATION_LANDSCAPE)
        std::swap(width, height);
    paperKind = nPaper;
    orientation = nOrientation;

    // All four margins start narrow, and the kind then widens at most one of them; the centred
    // kind keeps all four equal.
    topMargin = bottomMargin = leftMargin = rightMargin = NARROW_MARGIN;
    // Legal has the wide side of its left and right pages on the other side.
    const bool bLegal = nPaper == PAPER_LEGAL;
    switch (nKind) {
    case BUILTIN_HEADER:
        topMargin = HEADER_MARGIN;
        break;
    case BUILTIN_LEFT:
        (bLegal ? leftMargin : rightMargin) = WIDE_MARGIN;
        break;
    case BUILTIN_RIGHT:
        (bLegal ? rightMargin : leftMargin) = WIDE_MARGIN;
        break;
    default:
        break;
    }
    // The four name strings must have consecutive resource ids in the order of BuiltinKind.
    name = LoadStringResource(IDS_DEFAULT_PAGE_NAME + nKind).ToStdString();
}

void tagScorePage::SetLetterDefaults()
{
    width = LETTER_WIDTH;
    height = LETTER_HEIGHT;
    topMargin = bottomMargin = leftMargin = rightMargin = DEFAULT_MARGIN;
    paperKind = PAPER_NOT_SET;
    orientation = ORIENTATION_NOT_SET;
    pageRole = PAGE_ROLE_NOT_SET;
}

void tagScorePage::SetSizeFromPixels(int w, int h, int dpi)
{
    if (dpi <= 0)
        return;
    width = PixelsToUnits(w, dpi);
    height = PixelsToUnits(h, dpi);
}

void tagScorePage::SetPaper(int nKind, int nOrientation)
{
    paperKind = nKind;
    orientation = nOrientation;
    // Without a definite orientation only the two fields change and the size stays as it was.
    if (nOrientation != ORIENTATION_PORTRAIT && nOrientation != ORIENTATION_LANDSCAPE)
        return;
    GetStandardPaperSize(nKind, width, height);
    if (nOrientation == ORIENTATION_LANDSCAPE)
        std::swap(width, height);
}

void tagScorePage::SetHeightCentred(int h)
{
    // The margins come first because they need the old height. For a Letter page with margins of
    // 4572 and h = 106920, each becomes (106920 + 9144 - 100584) / 2 = 7740, and the printable
    // 91440 is kept. An h below the printable height gives negative margins.
    topMargin = bottomMargin = (h + topMargin + bottomMargin - height) / 2;
    height = h;
}

void tagScorePage::SetWidthCentred(int w)
{
    // Here too the old width is needed before it is replaced.
    leftMargin = rightMargin = (w + leftMargin + rightMargin - width) / 2;
    width = w;
}

void tagScorePage::ApplyMarginAdjustments()
{
    // A second call would add the adjustments again, so call it once per record; the page list
    // does so on a copy.
    topMargin += topAdjust;
    bottomMargin += bottomAdjust;
    leftMargin += leftAdjust;
    rightMargin += rightAdjust;
}

void tagScorePage::Scale(int nPercent)
{
    for (int* pLength : {&width, &height, &topMargin, &bottomMargin, &leftMargin, &rightMargin, &topAdjust,
                         &bottomAdjust, &leftAdjust, &rightAdjust})
        *pLength = ScaleLength(*pLength, nPercent);
    // The scaled size no longer matches a standard paper, and the custom kind makes GetDescription
    // print the measured size.
    paperKind = PAPER_CUSTOM;
}

CString tagScorePage::GetDescription() const
{
    CString strText(name);
    bool bOpened = true;
    switch (paperKind) {
    case PAPER_A4:
        strText += " (A4";
        break;
    case PAPER_LETTER:
        strText += " (Letter";
        break;
    case PAPER_LEGAL:
        strText += " (Legal";
        break;
    case PAPER_CUSTOM: {
        CString strSize;
        // Millimetres are whole numbers by integer division, so A4 gives "210 x 297 mm"; inches
        // keep one decimal, so Letter gives "8.5 x 11.0 in."
        if (GetSettingInt(PROPERTY_PAGE_UNITS) != 0)
            strSize.Format("%d x %d mm", width / UNITS_PER_MM, height / UNITS_PER_MM);
        else
            strSize.Format("%.1lf x %.1lf in.", width / double(UNITS_PER_INCH), height / double(UNITS_PER_INCH));
        strText += " (" + strSize;
        break;
    }
    default:
        bOpened = false;
        break;
    }

    const bool bOriented = orientation == ORIENTATION_PORTRAIT || orientation == ORIENTATION_LANDSCAPE;
    const CString strOrientation =
        LoadStringResource(orientation == ORIENTATION_LANDSCAPE ? IDS_LANDSCAPE : IDS_PORTRAIT);
    // A kind without a paper text opens no bracket, so the orientation opens
    // its own, and nothing is closed that was not opened.
    if (bOpened)
        strText += bOriented ? ", " + strOrientation + ")" : CString(")");
    else if (bOriented)
        strText += " (" + strOrientation + ")";
    return strText;
}

} // namespace tv
