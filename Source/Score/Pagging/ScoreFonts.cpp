/*
 * Builds the fonts a score is drawn with and draws music glyphs and text through them. Prepare
 * stores the device context and the spacings and must come before any drawing; a change in any of
 * them discards the fonts. Each drawing call picks a numbered slot, and SelectFont builds that
 * slot's font from kSlots on first use. Glyphs pass through DrawEntry as indexes into kGlyphTable,
 * and strings through DrawSlotText. Both can change the context's text alignment and leave it
 * changed, which later calls with kKeepAlign inherit.
 */
#include "Score/Pagging/ScoreFonts.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Score/ScoreDocument.h"
#include "Settings/PropertiesOwner.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tv {

namespace {

constexpr const char* kTimes = "Times New Roman";
constexpr const char* kArial = "Arial";
constexpr BYTE kTextCharSet = 1;
constexpr LONG kBold = 700;

// What a slot's size grows from: the staff line spacing, the text spacing
// or the chord base trunc(zoom * 16 / 3).
enum class Base { staff, text, chord };

// A fixed style bit (nId 0) or a document bool property, whose declared
// default serves when no document is bound.
struct StyleBit {
    UINT nId;
    bool bValue;
};

// One row per slot, turned into a font by CreateSlot. With a line spacing of 15, a scale of 440
// gives 15 * 440 / 75 = 88.
struct SlotSpec {
    const char* pszFace;   // the face, or the default of nFaceId
    UINT nFaceId;          // 0: fixed face
    BYTE nCharSet;
    Base base;
    int nScale;      // height = base * nScale / 75
    UINT nPercentId; // 0: no size percentage
    StyleBit bold;
    StyleBit italic;
    StyleBit underline;
};

// With property id 0 these two hold whatever the document says.
constexpr StyleBit kNo{0, false};
constexpr StyleBit kYes{0, true};

// A row's position is its slot number. ServingSlot and many drawing methods name slots by literal
// number, so a row inserted in the middle would shift them all.
constexpr SlotSpec kSlots[CScoreFonts::SLOT_COUNT] = {
    {CScoreFonts::MUSIC_FACE, 0, SYMBOL_CHARSET, Base::staff, 440, 0, kNo, kNo, kNo},
    {CScoreFonts::MUSIC_FACE, 0, SYMBOL_CHARSET, Base::staff, 576, 8278, kNo, kNo, kNo},
    {kTimes, 0, kTextCharSet, Base::staff, 160, 0, kYes, kYes, kNo},
    {kTimes, 0, kTextCharSet, Base::staff, 240, 0, kYes, kYes, kNo},
    {kArial, 8293, kTextCharSet, Base::text, 120, 8297, {8294, false}, {8295, false}, {8296, false}},
    {kArial, 0, kTextCharSet, Base::staff, 168, 0, kYes, kNo, kNo},
    {kTimes, 8280, kTextCharSet, Base::text, 216, 8284, {8281, true}, {8282, true}, {8283, false}},
    {kTimes, 8256, kTextCharSet, Base::staff, 308, 8260, {8257, true}, {8258, true}, {8259, false}},
    {kTimes, 8262, kTextCharSet, Base::staff, 160, 8266, {8263, true}, {8264, true}, {8265, false}},
    {kTimes, 8268, kTextCharSet, Base::text, 200, 8272, {8269, true}, {8270, true}, {8271, false}},
    {kTimes, 8274, kTextCharSet, Base::staff, 208, 8278, {8275, true}, {8276, true}, {8277, false}},
    {kTimes, 8286, kTextCharSet, Base::text, 192, 8290, {8287, false}, {8288, true}, {8289, false}},
    {kArial, 0, kTextCharSet, Base::staff, 160, 0, kNo, kNo, kNo},
    {kArial, 0, kTextCharSet, Base::staff, 100, 0, kYes, kNo, kNo},
    {kArial, 0, kTextCharSet, Base::staff, 100, 0, kNo, kNo, kNo},
    // Octavas: 60 % of the scaled size, rounded.
    {kTimes, 8213, kTextCharSet, Base::staff, 240, 8214, kYes, kYes, kNo},
    {kTimes, 8197, kTextCharSet, Base::chord, 200, 8201, {8200, false}, {8198, false}, kNo},
    {CScoreFonts::MUSIC_FACE, 0, SYMBOL_CHARSET, Base::chord, 408, 8201, {8200, false}, {8198, false}, kNo},
    // Small chord names: percentage * base * 2 / 100.
    {kTimes, 8197, kTextCharSet, Base::chord, 0, 8201, {8200, false}, {8198, false}, kNo},
    {CScoreFonts::MUSIC_FACE, 0, SYMBOL_CHARSET, Base::chord, 306, 8201, {8200, false}, {8198, false}, kNo},
    {kArial, 0, kTextCharSet, Base::staff, 160, 0, kYes, kYes, kNo},
};

// The music-font code of each glyph-table entry.
constexpr BYTE kGlyphTable[CScoreFonts::GLYPH_COUNT] = {
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x45, 0x44, 0x4F, 0x4D, 0x46, 0x47, 0x48, 0x49, 0x4A,
    0x54, 0x55, 0x56, 0x57, 0x58, 0x6F, 0x70, 0x71, 0x6C, 0x6D, 0x6E, 0x43, 0x72, 0xA0, 0x73, 0xA1, 0x74, 0xA2, 0x75,
    0xA3, 0x76, 0xA4, 0x6A, 0x6B, 0x62, 0x61, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x42, 0x50, 0x51, 0x52, 0x53,
    0x77, 0x78, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x7E, 0x7C, 0x7A, 0x9B, 0x9C, 0x9D, 0x9E, 0x8F, 0x90,
    0x91, 0x92, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x5B, 0x3A, 0x3B, 0x7B, 0x24, 0x25, 0x5E,
    0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
    0x8A, 0x4B, 0x59, 0x7D, 0x8B, 0xB3, 0x79, 0xB1, 0xB2, 0x21, 0xB4, 0xB5, 0xB6, 0xB7, 0x60, 0xBA, 0xBB, 0xBC, 0xBD,
    0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0};

// Text alignments of the primitives.
constexpr UINT kTopLeft = TA_TOP | TA_LEFT;
constexpr UINT kTopCentre = TA_TOP | TA_CENTER;
constexpr UINT kBottomCentre = TA_BOTTOM | TA_CENTER;
constexpr UINT kBaseLeft = TA_BASELINE | TA_LEFT;
constexpr UINT kBaseRight = TA_BASELINE | TA_RIGHT;
constexpr UINT kBaseCentre = TA_BASELINE | TA_CENTER;
// Tells DrawSlotText to leave the alignment as it is. It is negative so that it cannot be mistaken
// for a combination of TA_ flags, which is why that parameter is an int.
constexpr int kKeepAlign = -1;

// Glyph-table entries by role.
constexpr int kEntryFlat = 35;
constexpr int kEntrySharp = 31;
constexpr int kEntryCommonTime = 41;
constexpr int kEntryCutTime = 42;
constexpr int kEntryDot = 52;
constexpr int kEntryOpenHead = 12;
constexpr int kEntryBlackHead = 13;
// The rests follow from here, one entry per duration code.
constexpr int kEntryRests = 42;
constexpr int kEntryCoda = 117;
constexpr int kEntryTrillLine = 94;
constexpr int kEntryArpeggio = 128;
// This and the next constant are font codes sent straight to TextOut, not indexes into the glyph
// table.
constexpr BYTE kCodeQuarterNote = 0x3E;
constexpr BYTE kCodeHalfNote = 0x40;

// Entry of an accidental code, or -1.
int AccidentalEntry(int nCode, bool bSmall)
{
    // Each accidental code has a normal and a small glyph: 0x20 gives entry 35, or 97 when small.
    struct Row {
        int nCode, nEntry, nSmallEntry;
    };
    static constexpr Row kRows[] = {{0x80, 31, 95}, {0x84, 32, 100}, {0xC0, 33, 96}, {0xC4, 34, 101},
                                    {0x20, 35, 97}, {0x24, 36, 102}, {0x30, 37, 98}, {0x34, 38, 103},
                                    {0x08, 39, 99}, {0x0C, 40, 104}};
    for (const Row& row : kRows)
        if (row.nCode == nCode)
            return bSmall ? row.nSmallEntry : row.nEntry;
    return -1;
}

// The word of a kind in a list of words starting at kind nFirst, or null.
template <size_t N>
const char* WordOf(const char* const (&words)[N], int nFirst, int nKind)
{
    // Kinds outside the list give null, which DrawSlotText ignores. With nFirst 3, kind 5 picks
    // words[2].
    const int i = nKind - nFirst;
    return i >= 0 && i < static_cast<int>(N) ? words[i] : nullptr;
}

// These two slots have their own height formulas in CreateSlot, so the numbers must stay in step
// with their rows in kSlots.
constexpr int kOctavaSlot = 15;
constexpr int kSmallChordSlot = 18;

} // namespace

CScoreFonts::CScoreFonts() = default;

CScoreFonts::~CScoreFonts()
{
    DeleteFonts();
}

// Must run before drawing. Repeating it with the same values keeps the fonts already built.
void CScoreFonts::Prepare(CDC* pDC, int nLineSpacing, int nTextSpacing, double dZoom)
{
    if (nLineSpacing != m_nLineSpacing || pDC != m_pDC || dZoom != m_dPreparedZoom || nTextSpacing != m_nTextSpacing) {
        DeleteFonts();
        m_nLineSpacing = nLineSpacing;
        m_nTextSpacing = nTextSpacing;
        m_pDC = pDC;
        m_dPreparedZoom = dZoom;
        // The chord base drops its fraction: a zoom of 3 gives 16, a zoom of 1 gives 5.
        m_nZoom16 = static_cast<int>(dZoom * 16 / 3);
    }
    // Done on every call, even when the fonts stay, because drawing changes the alignment and the
    // methods that keep it start from baseline left.
    if (m_pDC != nullptr) {
        m_pDC->SetBkMode(TRANSPARENT);
        m_pDC->SetTextAlign(TA_BASELINE | TA_LEFT);
    }
}

// Maps a requested slot to the one whose font is really used. Without a document, several slots
// styled by document properties share a fixed font: a request for slot 9 is served by
// SLOT_FIXED_TEXT.
int CScoreFonts::ServingSlot(int nSlot) const
{
    if (m_pDocument != nullptr)
        return nSlot;
    switch (nSlot) {
    case 6:
    case 9:
    case 10:
    case 11:
    case kOctavaSlot:
    case 16:
    case kSmallChordSlot:
        return SLOT_FIXED_TEXT;
    case 7:
    case 8:
        return SLOT_MEASURE_NUMBERS;
    default:
        return nSlot;
    }
}

// An unknown slot or a missing context leaves the previously selected font in place.
void CScoreFonts::SelectFont(int nSlot)
{
    if (m_pDC == nullptr || nSlot < 0 || nSlot >= SLOT_COUNT)
        return;
    const int nServing = ServingSlot(nSlot);
    const size_t i = static_cast<size_t>(nServing);
    // Creation is tracked for the serving slot, so slots that share a font build it once.
    if (!m_created[i])
        CreateSlot(nServing);
    m_pDC->SelectFont(&m_fonts[i]);
}

// nSlot must be a valid serving slot, as SelectFont ensures. The document's properties are read
// here, so a font keeps the values it was built with until it is discarded and built again.
void CScoreFonts::CreateSlot(int nSlot)
{
    const SlotSpec& spec = kSlots[nSlot];
    const IPropertiesOwner* pProperties = m_pDocument != nullptr ? &m_pDocument->GetDocumentProperties() : nullptr;
    // Without a document the properties read as the documents declare them.
    const auto percent = [&](UINT nId) { return pProperties != nullptr ? pProperties->GetVisibleInt(nId) : 100; };
    // The property counts only when the bit names one and a document is bound; otherwise the value
    // in the table applies.
    const auto styleBit = [&](const StyleBit& bit) {
        return bit.nId != 0 && pProperties != nullptr ? pProperties->GetVisibleBool(bit.nId) : bit.bValue;
    };

    // The heights are worked out in long long, so spacing times scale cannot overflow an int
    // before the division.
    long long nBase = m_nLineSpacing;
    if (spec.base == Base::text)
        nBase = m_nTextSpacing;
    else if (spec.base == Base::chord)
        nBase = m_nZoom16;
    long long nHeight = 0;
    // The small chord slot has scale 0 in the table and takes its height from the percentage
    // alone: 100 % of a base of 16 gives 100 * 16 * 2 / 100 = 32.
    if (nSlot == kSmallChordSlot) {
        nHeight = percent(spec.nPercentId) * nBase * 2 / 100;
    } else {
        nHeight = nBase * spec.nScale / 75;
        if (spec.nPercentId != 0)
            nHeight = nHeight * percent(spec.nPercentId) / 100;
        // The added 50 rounds to the nearest unit. A line spacing of 15 gives 48 at 100 %, and 60
        // % of that becomes (2880 + 50) / 100 = 29.
        if (nSlot == kOctavaSlot)
            nHeight = (nHeight * 60 + 50) / 100;
    }

    LOGFONT logFont;
    // The cleared structure also supplies the terminating zero of the face name, because strncpy
    // below copies at most LF_FACESIZE - 1 characters and may write none itself.
    std::memset(&logFont, 0, sizeof(logFont));
    logFont.lfHeight = ClampToInt(nHeight);
    logFont.lfWeight = styleBit(spec.bold) ? kBold : 0;
    logFont.lfItalic = styleBit(spec.italic) ? 1 : 0;
    logFont.lfUnderline = styleBit(spec.underline) ? 1 : 0;
    logFont.lfCharSet = spec.nCharSet;
    const CString strFace =
        spec.nFaceId != 0 && pProperties != nullptr ? pProperties->GetVisibleString(spec.nFaceId) : CString(spec.pszFace);
    std::strncpy(logFont.lfFaceName, strFace.GetString(), LF_FACESIZE - 1);

    const size_t i = static_cast<size_t>(nSlot);
    m_fonts[i].CreateFontIndirect(&logFont);
    m_created[i] = TRUE;
    // TabTextY and GetFontHeight read this value, so it is valid only after the slot has been
    // built.
    m_heights[i] = spec.nCharSet == SYMBOL_CHARSET ? logFont.lfHeight : std::abs(logFont.lfHeight);
}

// Clearing the flags makes the next SelectFont build each font again. The stored heights are left
// standing.
void CScoreFonts::DeleteFonts()
{
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        m_fonts[i].Detach();
        m_created[i] = FALSE;
    }
}

BOOL CScoreFonts::IsFontCreated(int nSlot) const
{
    return nSlot >= 0 && nSlot < SLOT_COUNT && m_created[static_cast<size_t>(nSlot)];
}

// Answers 0 for an unknown slot and does not build the font, so it reports the height from the
// slot's last creation.
int CScoreFonts::GetFontHeight(int nSlot) const
{
    return nSlot >= 0 && nSlot < SLOT_COUNT ? m_heights[static_cast<size_t>(nSlot)] : 0;
}

// An index outside the table answers 0.
BYTE CScoreFonts::GlyphCode(int nEntry)
{
    return nEntry >= 0 && nEntry < GLYPH_COUNT ? kGlyphTable[nEntry] : 0;
}

// Draws one glyph by table index. A bad index draws nothing and leaves font and alignment alone,
// and the alignment set here stays on the context afterwards.
void CScoreFonts::DrawEntry(int nSlot, UINT nAlign, int nEntry, int x, int y)
{
    if (m_pDC == nullptr || nEntry < 0 || nEntry >= GLYPH_COUNT)
        return;
    SelectFont(nSlot);
    m_pDC->SetTextAlign(nAlign);
    const char c = static_cast<char>(kGlyphTable[nEntry]);
    // The length 1 is needed because c is a single character without a terminating zero.
    m_pDC->TextOut(x, y, &c, 1);
}

// Every text method ends here. A null string is accepted and draws nothing, so callers may pass on
// a word they did not find.
void CScoreFonts::DrawSlotText(int nSlot, int nAlign, int x, int y, const char* pszText)
{
    if (m_pDC == nullptr || pszText == nullptr)
        return;
    SelectFont(nSlot);
    if (nAlign != kKeepAlign)
        m_pDC->SetTextAlign(static_cast<UINT>(nAlign));
    m_pDC->TextOut(x, y, pszText, static_cast<int>(std::strlen(pszText)));
}

// Measures with the font selected at the moment, so the caller must select the music font first.
// The index and the context are not checked here.
int CScoreFonts::EntryWidth(int nEntry) const
{
    const char c = static_cast<char>(kGlyphTable[nEntry]);
    return m_pDC->GetTextExtentCount(&c, 1).cx;
}

// A code missing from the table draws nothing. bRight makes the glyph end at x instead of being
// centred on it.
void CScoreFonts::DrawAccidental(int x, int y, int nCode, BOOL bRight)
{
    const int nEntry = AccidentalEntry(nCode, false);
    if (nEntry >= 0)
        DrawEntry(SLOT_MUSIC, bRight ? kBaseRight : kBaseCentre, nEntry, x, y);
}

void CScoreFonts::DrawSmallAccidental(int x, int y, int nCode, BOOL bRight)
{
    const int nEntry = AccidentalEntry(nCode, true);
    if (nEntry >= 0)
        DrawEntry(SLOT_MUSIC, bRight ? kBaseRight : kBaseCentre, nEntry, x, y);
}

void CScoreFonts::DrawArticulation(int x, int y, int nKind, BOOL bAbove)
{
    static constexpr int kEntries[10][2] = {{52, 52}, {53, 53}, {56, 56}, {55, 54},  {58, 58},
                                            {57, 57}, {121, 121}, {122, 122}, {120, 120}, {69, 68}};
    // Only kinds 3 and 9 have different glyphs above and below the note. A kind outside 0 to 9
    // falls back to entry 52.
    const int nEntry = nKind >= 0 && nKind < 10 ? kEntries[nKind][bAbove ? 1 : 0] : kEntries[0][0];
    DrawEntry(SLOT_MUSIC, kBaseCentre, nEntry, x, y);
}

void CScoreFonts::DrawBracketEnd(BOOL bUpper, int x, int y)
{
    DrawEntry(SLOT_MUSIC, kBaseLeft, bUpper ? 92 : 93, x, y);
}

void CScoreFonts::DrawBreathMark(int x, int y)
{
    DrawEntry(SLOT_MUSIC, kBaseLeft, 123, x, y);
}

void CScoreFonts::DrawCoda(int x, int y)
{
    DrawEntry(SLOT_CODA, kBaseCentre, kEntryCoda, x, y);
}

void CScoreFonts::DrawSegno(int x, int y)
{
    DrawEntry(SLOT_CODA, kBaseCentre, 67, x, y);
}

// The glyph sits a third of a line space below y: a spacing of 12 adds 4.
void CScoreFonts::DrawDot(int x, int y)
{
    DrawEntry(SLOT_MUSIC, kBaseCentre, kEntryDot, x, y + m_nLineSpacing / 3);
}

void CScoreFonts::DrawMultiRest(int x, int y)
{
    const int s = m_nLineSpacing;
    // The two fractions are truncated separately: a spacing of 10 adds 2 + 5 = 7.
    DrawEntry(SLOT_MUSIC, kBaseCentre, 91, x, y + s / 4 + s / 2);
}

void CScoreFonts::DrawMeasureRepeat(int x, int y)
{
    DrawEntry(SLOT_MUSIC, kBaseCentre, 118, x, y);
}

void CScoreFonts::DrawGraceNote(int x, int y, BOOL bRight, int nWidth)
{
    // With bRight the glyph ends at x + nWidth, otherwise it starts at x, so both forms cover the
    // width given by the caller.
    DrawEntry(SLOT_MUSIC, bRight ? kBaseRight : kBaseLeft, 88, bRight ? x + nWidth : x, y + m_nLineSpacing / 4);
}

void CScoreFonts::DrawNoteHead(int x, int y, int nShape, BOOL bRight, BOOL bOpen, int nWidth)
{
    // Shapes 1 to 5 use entries 139 to 143 and ignore bOpen; any other shape gives the ordinary
    // open or black head.
    const int nEntry = nShape >= 1 && nShape <= 5 ? 138 + nShape : (bOpen ? kEntryOpenHead : kEntryBlackHead);
    // The baseline lies half a line space, rounded up, plus 1 below y: a spacing of 10 gives y +
    // 6.
    DrawEntry(SLOT_MUSIC, bRight ? kBaseRight : kBaseLeft, nEntry, bRight ? x + nWidth : x,
              y + 1 + (m_nLineSpacing + 1) / 2);
}

void CScoreFonts::DrawLongNoteHead(int x, int y, int nKind, BOOL bRight)
{
    if (nKind < 0 || nKind > 2)
        return;
    const int s = m_nLineSpacing;
    // Kind 1 sits about a quarter space lower than the others. With a spacing of 10, kinds 0 and 2
    // land at y + 6 and kind 1 at y + 9.
    const int nY = y + 1 + (s + 1) / 2 + (nKind == 1 ? (s + 2) / 4 : 0);
    DrawEntry(SLOT_MUSIC, bRight ? kBaseRight : kBaseLeft, 9 + nKind, bRight ? x + s / 4 : x - s / 4, nY);
}

void CScoreFonts::DrawFlags(int x, int y, int nCount, BOOL bDown)
{
    if (nCount < 1 || nCount > 5)
        return;
    const int s = m_nLineSpacing;
    // Entries 14 to 18 hold the upward forms and 19 to 23 the downward ones, so three flags down
    // use entry 21. The upward form is placed three spaces below y.
    DrawEntry(SLOT_MUSIC, kBaseLeft, bDown ? 18 + nCount : 13 + nCount, x, bDown ? y + s / 2 : y + 3 * s);
}

void CScoreFonts::DrawSlashFlags(int x, int y, int nCount, BOOL bDown)
{
    static constexpr int kDown[] = {90, 125, 127};
    static constexpr int kUp[] = {89, 124, 126};
    // The list lookup clamps its index, so a count above 3 draws the third glyph and a count below
    // 1 the first. DrawFlags, by contrast, draws nothing outside its range.
    DrawGlyphFromList(x, y, nCount - 1, bDown ? kDown : kUp, 3);
}

void CScoreFonts::DrawGraceFlags(int x, int y, int nCount, BOOL bDown)
{
    static constexpr int kDown[] = {145, 147, 149};
    static constexpr int kUp[] = {144, 146, 148};
    DrawGlyphFromList(x, y, nCount - 1, bDown ? kDown : kUp, 3);
}

void CScoreFonts::DrawStemTremolo(int x, int y, int nCount, BOOL bDown)
{
    if (nCount < 1 || nCount > 4)
        return;
    const int s = m_nLineSpacing;
    if (bDown)
        DrawEntry(SLOT_MUSIC, kBottomCentre, 73 + nCount, x, y + s + s / 2);
    else
        DrawEntry(SLOT_MUSIC, kTopCentre, 73 + nCount, x, y - 3 * s - (5 - nCount) * (s / 2));
}

void CScoreFonts::DrawRest(int x, int y, int nKind)
{
    if (nKind < 0 || nKind > 9)
        return;
    const int s = m_nLineSpacing;
    // Each rest needs its own baseline: kind 2 rises one space, 4 and 6 to 8 drop one and a half,
    // 5 drops one, 9 drops two, and the others stay at y.
    int nY = y;
    if (nKind == 2)
        nY = y - s;
    else if (nKind == 4 || (nKind >= 6 && nKind <= 8))
        nY = y + s + s / 2;
    else if (nKind == 5)
        nY = y + s;
    else if (nKind == 9)
        nY = y + 2 * s;
    DrawEntry(SLOT_MUSIC, kBaseLeft, kEntryRests + nKind, x, nY);
}

// Accepts the same kinds as DrawRest and leaves the music font selected on the context.
int CScoreFonts::GetRestWidth(int nKind)
{
    if (m_pDC == nullptr || nKind < 0 || nKind > 9)
        return 0;
    SelectFont(SLOT_MUSIC);
    return EntryWidth(kEntryRests + nKind);
}

// Measures the black head only; the open head and the special shapes may differ in width.
int CScoreFonts::GetNoteHeadWidth()
{
    if (m_pDC == nullptr)
        return 0;
    SelectFont(SLOT_MUSIC);
    return EntryWidth(kEntryBlackHead);
}

void CScoreFonts::DrawPedalMark(int x, int y, int nKind)
{
    // The entries run backwards: kind 0 is 116 and kind 2 is 114.
    if (nKind >= 0 && nKind <= 2)
        DrawEntry(SLOT_MUSIC, kBaseLeft, 116 - nKind, x, y + m_nLineSpacing);
}

void CScoreFonts::DrawProgramChangeMark(int x, int y, BOOL bAbove)
{
    if (bAbove)
        DrawEntry(SLOT_MUSIC, kBaseCentre, 151, x, y);
    else
        DrawEntry(SLOT_MUSIC, kBaseCentre, 150, x, static_cast<int>(y + 3.5 * m_nLineSpacing));
}

void CScoreFonts::DrawTrillSign(int x, int y, int nAccidental)
{
    // The accidental codes are those of AccidentalEntry. With any other value the plain trill sign
    // remains.
    int nEntry = 70;
    if (nAccidental == 0x80)
        nEntry = 71;
    else if (nAccidental == 0x20)
        nEntry = 72;
    else if (nAccidental == 0x08)
        nEntry = 73;
    DrawEntry(SLOT_MUSIC, kBaseLeft, nEntry, x, y + m_nLineSpacing / 2);
}

void CScoreFonts::DrawClef(int nKind, BOOL bSmall, int x, int y)
{
    const int s = m_nLineSpacing;
    if (nKind == 11) {
        // Tablature: the letters T, A, B down the staff.
        const int nX = x + s;
        // With a spacing of 10 the three baselines fall at y, y + 17 and y + 32.
        const int nY = y + 2 * s;
        DrawSlotText(20, kBaseCentre, nX, nY - 2 * s, "T");
        DrawSlotText(20, kBaseCentre, nX, nY - (3 * s) / 8, "A");
        DrawSlotText(20, kBaseCentre, nX, nY + (5 * s) / 4, "B");
        return;
    }
    int nEntry = -1;
    if (nKind == 1)
        nEntry = 24;
    else if (nKind == 2)
        nEntry = 25;
    else if (nKind == 4)
        nEntry = 26;
    else if (nKind == 10)
        nEntry = 119;
    // Kinds without a glyph here draw nothing.
    if (nEntry < 0)
        return;
    DrawEntry(SLOT_MUSIC, kBaseLeft, nEntry + (bSmall ? 3 : 0), nKind == 10 ? x + s : x, y);
}

// The index is clamped to the list, so a value out of range draws the nearest end of it instead of
// reading past the array.
void CScoreFonts::DrawGlyphFromList(int x, int y, int nIndex, const int* pEntries, int nCount)
{
    if (pEntries == nullptr || nCount <= 0)
        return;
    DrawEntry(SLOT_MUSIC, kBaseLeft, pEntries[std::clamp(nIndex, 0, nCount - 1)], x, y);
}

void CScoreFonts::DrawTextCentered(int x, int y, int nSlot, const char* pszText)
{
    DrawSlotText(nSlot, kBaseCentre, x, y, pszText);
}

// Selects the slot's font before measuring, so the result fits what DrawSlotText would draw. The
// font stays selected.
int CScoreFonts::GetTextWidth(int nSlot, const char* pszText)
{
    if (m_pDC == nullptr || pszText == nullptr)
        return 0;
    SelectFont(nSlot);
    return m_pDC->GetTextExtentCount(pszText, static_cast<int>(std::strlen(pszText))).cx;
}

void CScoreFonts::DrawTextLeft(int x, int y, int nSlot, const char* pszText)
{
    DrawSlotText(nSlot, kBaseLeft, x, y, pszText);
}

void CScoreFonts::DrawTextRight(int x, int y, int nSlot, const char* pszText)
{
    DrawSlotText(nSlot, kBaseRight, x, y, pszText);
}

void CScoreFonts::DrawTextTopCentered(int x, int y, int nSlot, const char* pszText)
{
    DrawSlotText(nSlot, kTopCentre, x, y, pszText);
}

void CScoreFonts::DrawDynamicText(int x, int y, const char* pszText)
{
    // Keeps the alignment left by earlier calls, which after Prepare is baseline left; the other
    // text methods that pass kKeepAlign do the same.
    DrawSlotText(9, kKeepAlign, x, y + m_nLineSpacing / 2, pszText);
}

void CScoreFonts::DrawExpressionText(int x, int y, const char* pszText)
{
    DrawSlotText(11, kKeepAlign, x, y + m_nLineSpacing / 2, pszText);
}

void CScoreFonts::DrawTempoText(int x, int y, const char* pszText)
{
    DrawSlotText(6, kKeepAlign, x, y + m_nLineSpacing / 2, pszText);
}

void CScoreFonts::DrawTempoChangeWord(int x, int y, int nKind)
{
    // Other kinds give a null word and nothing is drawn.
    const char* pszWord = nKind == 3 ? "accel." : nKind == 4 ? "decel." : nKind == 9 ? "rit." : nullptr;
    DrawTempoText(x, y, pszWord);
}

void CScoreFonts::DrawTempoWord(int x, int y, int nKind)
{
    static const char* const kWords[] = {"Lento",   "Largo",      "Adagio", "Andante", "Allegro",
                                         "Allegretto", "Presto", "Prestissimo", "a tempo"};
    // The words start at kind 1, so kind 3 is "Adagio" and kind 9 is "a tempo".
    DrawTempoText(x, y, WordOf(kWords, 1, nKind));
}

void CScoreFonts::DrawHairpinWord(int x, int y, BOOL bCrescendo)
{
    DrawDynamicText(x, y, bCrescendo ? "crescendo" : "decrescendo");
}

void CScoreFonts::DrawDynamic(int x, int y, int nKind)
{
    static const char* const kWords[] = {"ppp", "pp", "p",   "mp",   "mf",   "f", "ff",
                                         "fff", "sf", "sfz", "pppp", "ffff", "fp"};
    // Kinds start at 3, so 4 is "pp" and 15 is "fp".
    const char* pszWord = WordOf(kWords, 3, nKind);
    if (pszWord == nullptr)
        return;
    // Kinds 11 and 12, "sf" and "sfz", are centred on x. The cast gives both branches of the
    // conditional the type int that kKeepAlign has.
    DrawSlotText(9, nKind == 11 || nKind == 12 ? static_cast<int>(kBaseCentre) : kKeepAlign, x,
                 y + m_nLineSpacing / 2, pszWord);
}

void CScoreFonts::DrawOctavaText(int x, int y, BOOL bAbove)
{
    DrawSlotText(kOctavaSlot, kKeepAlign, x, y + m_nLineSpacing / 2, bAbove ? "8va" : "8vb");
}

void CScoreFonts::DrawToCoda(int x, int y)
{
    // The words end at x and the sign starts one line space to the right of it.
    DrawSlotText(10, kBaseRight, x, y, "To Coda");
    DrawEntry(SLOT_CODA, kBaseLeft, kEntryCoda, x + m_nLineSpacing, y);
}

// Stacks wavy segments from the bottom upward until the span is covered, with an optional
// arrowhead below.
void CScoreFonts::DrawArpeggio(int x, int nTop, int nBottom, BOOL bArrow)
{
    const int s = m_nLineSpacing;
    const int p = static_cast<int>(s * 2.35);
    // A period of 0 would never step.
    if (m_pDC == nullptr || p <= 0)
        return;
    const int a = static_cast<int>(s * 0.73);
    // Shares out evenly what the segments overshoot. For a spacing of 10, top 0 and bottom 100,
    // the period is 23, the remainder 8 and g is 7.
    const int g = (p - (nBottom - nTop) % p) / 2;
    // With those numbers h runs 100, 77, 54, 31, 8, and the segments are drawn at 107 down to 15.
    // The long long counter cannot wrap when the last step passes the lower end of int.
    for (long long h = nBottom; h >= static_cast<long long>(nTop) - g; h -= p)
        DrawEntry(SLOT_MUSIC, kBaseRight, kEntryArpeggio, x, static_cast<int>(h + g));
    if (bArrow) {
        // A triangle pointing down, its flat side at the foot of the lowest segment. The same
        // numbers put that side at 106 and the tip at 118.
        const POINT corners[3] = {
            {x, nBottom + g - p / 16}, {x - a, nBottom + g - p / 16}, {x - a / 2, nBottom + p / 2 + g}};
        m_pDC->Polygon(corners, 3);
    }
}

void CScoreFonts::DrawTimeSignature(int x, int y, int nNumerator, int nDenominator)
{
    const int s = m_nLineSpacing;
    // A denominator of 0 asks for a sign in place of figures: numerator 2 gives the cut-time sign,
    // anything else common time.
    if (nDenominator == 0) {
        DrawEntry(SLOT_MUSIC, kBaseCentre, nNumerator == 2 ? kEntryCutTime : kEntryCommonTime, x, y + s);
        return;
    }
    // Digits only: a sign has no glyph.
    const auto digits = [](int n) {
        CString strNumber;
        strNumber.Format("%d", n);
        std::string glyphs;
        for (const char c : std::string(strNumber.GetString()))
            if (c >= '0' && c <= '9' && glyphs.size() < 10)
                glyphs += static_cast<char>(kGlyphTable[c - '0']);
        return glyphs;
    };
    DrawSlotText(SLOT_MUSIC, kBaseCentre, x, y, digits(nNumerator).c_str());
    // The lower figure stands two line spaces under the upper one.
    DrawSlotText(SLOT_MUSIC, kBaseCentre, x, y + 2 * s, digits(nDenominator).c_str());
}

// Sets note, flag, dots and value one after another, moving nX on by each measured width. That
// reckoning expects left-aligned text.
void CScoreFonts::DrawMetronomeMark(int x, int y, int nNoteKind, int nDots, int nValue)
{
    if (m_pDC == nullptr)
        return;
    const int s = m_nLineSpacing;
    SelectFont(SLOT_MUSIC);
    const char note = static_cast<char>(nNoteKind == 3 ? kCodeHalfNote : kCodeQuarterNote);
    m_pDC->TextOut(x, y, &note, 1);
    int nX = x + m_pDC->GetTextExtentCount(&note, 1).cx;
    // Kinds 5 to 9 add one to five flags to the quarter note, using entries 14 to 18, the same
    // ones DrawFlags uses for upward stems.
    if (nNoteKind >= 5 && nNoteKind <= 9) {
        const char flag = static_cast<char>(kGlyphTable[9 + nNoteKind]);
        m_pDC->TextOut(nX, y - s, &flag, 1);
        nX += m_pDC->GetTextExtentCount(&flag, 1).cx;
    }
    if (nDots > 0) {
        // Leaves a gap one dot wide before the first dot. The music font is still selected, as
        // EntryWidth requires.
        nX += EntryWidth(kEntryDot);
        // At most 9 dots are drawn, however large nDots is.
        const std::string dots(static_cast<size_t>(std::min(nDots, 9)), static_cast<char>(kGlyphTable[kEntryDot]));
        const int nCount = static_cast<int>(dots.size());
        m_pDC->TextOut(nX, y - s / 2, dots.data(), nCount);
        nX += m_pDC->GetTextExtentCount(dots.data(), nCount).cx;
    }
    CString strValue;
    strValue.Format(" = %d  ", nValue);
    DrawSlotText(SLOT_METRONOME, kKeepAlign, nX, y, strValue.GetString());
}

// Splits the name into runs, measures them all, then draws them centred on x. Measuring first is
// necessary because the starting point depends on the total width.
void CScoreFonts::DrawChordName(int x, int y, const char* pszText, BOOL bSmall)
{
    if (m_pDC == nullptr || pszText == nullptr)
        return;
    const int nTextSlot = bSmall ? 18 : 16;
    const int nMusicSlot = bSmall ? 19 : 17;
    struct Segment {
        std::string text;
        bool bMusic;
        int nWidth;
        int nOffset;
    };
    // Runs of text, and each flat or sharp alone as its glyph.
    std::vector<Segment> segments;
    // Every lower-case b counts as a flat. "Bb7" becomes "B", a flat glyph and "7"; "F#m7" becomes
    // "F", a sharp glyph and "m7".
    for (const char* p = pszText; *p != '\0'; ++p) {
        if (*p == 'b' || *p == '#')
            segments.push_back({std::string(1, static_cast<char>(kGlyphTable[*p == 'b' ? kEntryFlat : kEntrySharp])),
                                true, 0, 0});
        else if (segments.empty() || segments.back().bMusic)
            segments.push_back({std::string(1, *p), false, 0, 0});
        else
            segments.back().text += *p;
    }
    // Both glyph widths are measured before switching to the text font, so the loop below needs no
    // further font changes.
    SelectFont(nMusicSlot);
    const char flat = static_cast<char>(kGlyphTable[kEntryFlat]);
    const char sharp = static_cast<char>(kGlyphTable[kEntrySharp]);
    const int h = m_pDC->GetTextExtentCount(&flat, 1).cy;
    const int nFlatWidth = m_pDC->GetTextExtentCount(&flat, 1).cx;
    const int nSharpWidth = m_pDC->GetTextExtentCount(&sharp, 1).cx;
    SelectFont(nTextSlot);
    int nTotal = 0;
    for (Segment& segment : segments) {
        if (segment.bMusic) {
            const bool bFlat = segment.text[0] == flat;
            segment.nWidth = bFlat ? nFlatWidth : nSharpWidth;
            // Negative offsets lift the glyph: for a height of 60 a flat rises 6 and a sharp 10.
            segment.nOffset = bFlat ? -h / 10 : -h / 6;
        } else {
            segment.nWidth = m_pDC->GetTextExtentCount(segment.text.data(), static_cast<int>(segment.text.size())).cx;
        }
        nTotal += segment.nWidth;
    }
    // Widths of 12, 8 and 10 total 30, so drawing starts at x - 15. Each run starts where the
    // previous one ends, which again expects left alignment.
    int nX = x - nTotal / 2;
    for (const Segment& segment : segments) {
        DrawSlotText(segment.bMusic ? nMusicSlot : nTextSlot, kKeepAlign, nX, y + segment.nOffset,
                     segment.text.c_str());
        nX += segment.nWidth;
    }
}

// Gives the top of text meant to sit around y, two thirds of the font height above it: height 100
// gives y - 66. The slot is selected first because creating its font is what records the height.
int CScoreFonts::TabTextY(int nSlot, int y)
{
    SelectFont(nSlot);
    return y + (-2 * m_heights[static_cast<size_t>(nSlot)]) / 3;
}

// A nonzero nHalo draws only the surround and not the number, so a visible number takes a separate
// call with nHalo 0.
void CScoreFonts::DrawTabNumber(int x, int y, int nNumber, int nHalo)
{
    if (m_pDC == nullptr)
        return;
    const int nSlot = nHalo != 0 ? SLOT_TAB_HALO : SLOT_TAB_NUMBERS;
    const int nY = TabTextY(nSlot, y);
    if (nHalo == 0) {
        CString strNumber;
        strNumber.Format("%i", nNumber);
        DrawSlotText(nSlot, kTopCentre, x, nY, strNumber.GetString());
        return;
    }
    // Zeros stand in for the real digits, one up to 9 and two beyond. They are drawn at four
    // sideways offsets: a halo of 4 gives 2, -2, 4 and -4.
    const char* pszHalo = nNumber <= 9 ? "0" : "00";
    for (const int dx : {nHalo / 2, -nHalo / 2, nHalo, -nHalo})
        DrawSlotText(nSlot, kTopCentre, x + dx, nY, pszHalo);
}

// Works like DrawTabNumber for any text, but starts at x instead of being centred and smears the
// text itself.
void CScoreFonts::DrawHaloText(int x, int y, const char* pszText, int nHalo)
{
    if (m_pDC == nullptr)
        return;
    const int nSlot = nHalo != 0 ? SLOT_TAB_HALO : SLOT_TAB_NUMBERS;
    const int nY = TabTextY(nSlot, y);
    if (nHalo == 0) {
        DrawSlotText(nSlot, kTopLeft, x, nY, pszText);
        return;
    }
    // Three heights times four sideways offsets make twelve copies. The vertical shift is a third
    // of the halo: 3 gives -1, 0 and 1, while 2 truncates to 0 in all three rows.
    for (const int d : {-nHalo, 0, nHalo})
        for (const int dx : {nHalo / 2, -nHalo / 2, nHalo, -nHalo})
            DrawSlotText(nSlot, kTopLeft, x + dx, nY + d / 3, pszText);
}

void CScoreFonts::DrawTrillLine(int x, int y, int nLength)
{
    if (m_pDC == nullptr)
        return;
    SelectFont(SLOT_MUSIC);
    // The width must be read after the music font is selected, since EntryWidth uses whatever font
    // is current.
    const int w = EntryWidth(kEntryTrillLine);
    // A font without the segment would divide by zero.
    if (w <= 0)
        return;
    // Rounds to the nearest whole number of segments. At a width of 10, a length of 47 gives 5 and
    // 44 gives 4; a length of 4 gives none, and nothing is drawn.
    const int n = (nLength + w / 2) / w;
    if (n <= 0)
        return;
    const std::string segments(static_cast<size_t>(n), static_cast<char>(kGlyphTable[kEntryTrillLine]));
    DrawSlotText(SLOT_MUSIC, kBaseLeft, x, y, segments.c_str());
}

} // namespace tv
