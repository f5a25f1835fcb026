#pragma once
// The font cache of score drawing: 21 slots of fixed roles (the music font
// at staff size and for coda signs, fixed text faces, and the text kinds
// whose face, style and size the document configures), made lazily for one
// staff line spacing, text spacing and zoom at a time and selected into the
// bound device context on request.

#include "Mac/MacMFC/GDI/GdiObject.h"

#include <array>

namespace tv {

class CDC;
class CScoreDocument;

// The music font's glyph for code c: it exposes its glyphs in the private
// use area from U+F000.
constexpr char32_t ToMusicFontChar(BYTE c)
{
    return 0xF000 + static_cast<char32_t>(c);
}

class CScoreFonts {
public:
    static constexpr int SLOT_COUNT = 21;
    // Slots whose role the drawing code names.
    static constexpr int SLOT_MUSIC = 0;
    static constexpr int SLOT_CODA = 1;
    static constexpr int SLOT_FIXED_TEXT = 2;
    static constexpr int SLOT_METRONOME = 3;
    static constexpr int SLOT_MEASURE_NUMBERS = 4;
    static constexpr int SLOT_TUPLET = 8;
    static constexpr int SLOT_PAGE_NUMBERS = 12;
    static constexpr int SLOT_TAB_HALO = 13;
    static constexpr int SLOT_TAB_NUMBERS = 14;
    static constexpr const char* MUSIC_FACE = "Corvina12";

    CScoreFonts();
    virtual ~CScoreFonts();
    CScoreFonts(const CScoreFonts&) = delete;
    CScoreFonts& operator=(const CScoreFonts&) = delete;

    // Binds the cache to a device context and a size; any change of them
    // drops every slot. The context gets transparent text on the baseline.
    void Prepare(CDC* pDC, int nLineSpacing, int nTextSpacing, double dZoom);
    // Makes the slot if needed and selects it; nothing without a context.
    void SelectFont(int nSlot);
    void DeleteFonts();

    BOOL IsFontCreated(int nSlot) const;
    // The height the slot was last made with (0 before the first time).
    int GetFontHeight(int nSlot) const;
    int GetLineSpacing() const { return m_nLineSpacing; }
    int GetTextSpacing() const { return m_nTextSpacing; }
    int GetZoom16() const { return m_nZoom16; }

    // The music-font code of a glyph-table entry (0 outside the table).
    static constexpr int GLYPH_COUNT = 152;
    static BYTE GlyphCode(int nEntry);

    // Drawing primitives at device coordinates. Each selects its slot, sets
    // its alignment and draws; neither is restored. Nothing without a DC;
    // kinds and codes outside their tables draw nothing.
    void DrawAccidental(int x, int y, int nCode, BOOL bRight);
    void DrawSmallAccidental(int x, int y, int nCode, BOOL bRight);
    void DrawArticulation(int x, int y, int nKind, BOOL bAbove);
    void DrawBracketEnd(BOOL bUpper, int x, int y);
    void DrawBreathMark(int x, int y);
    void DrawCoda(int x, int y);
    void DrawSegno(int x, int y);
    void DrawDot(int x, int y);
    void DrawMultiRest(int x, int y);
    void DrawMeasureRepeat(int x, int y);
    void DrawGraceNote(int x, int y, BOOL bRight, int nWidth);
    void DrawNoteHead(int x, int y, int nShape, BOOL bRight, BOOL bOpen, int nWidth);
    void DrawLongNoteHead(int x, int y, int nKind, BOOL bRight);
    void DrawFlags(int x, int y, int nCount, BOOL bDown);
    void DrawSlashFlags(int x, int y, int nCount, BOOL bDown);
    void DrawGraceFlags(int x, int y, int nCount, BOOL bDown);
    void DrawStemTremolo(int x, int y, int nCount, BOOL bDown);
    void DrawRest(int x, int y, int nKind);
    // The advance of the rest glyph of a kind (0 .. 9), in device units;
    // 0 without a device context or for another kind.
    int GetRestWidth(int nKind);
    // The advance of the black note head glyph, in device units; 0 without
    // a device context.
    int GetNoteHeadWidth();
    void DrawPedalMark(int x, int y, int nKind);
    void DrawProgramChangeMark(int x, int y, BOOL bAbove);
    void DrawTrillSign(int x, int y, int nAccidental);
    void DrawClef(int nKind, BOOL bSmall, int x, int y);
    // The entry at index, clamped into the list.
    void DrawGlyphFromList(int x, int y, int nIndex, const int* pEntries, int nCount);

    void DrawTextCentered(int x, int y, int nSlot, const char* pszText);
    // The advance of the text in the slot's font, in device units; 0
    // without a device context.
    int GetTextWidth(int nSlot, const char* pszText);
    void DrawTextLeft(int x, int y, int nSlot, const char* pszText);
    void DrawTextRight(int x, int y, int nSlot, const char* pszText);
    void DrawTextTopCentered(int x, int y, int nSlot, const char* pszText);
    void DrawDynamicText(int x, int y, const char* pszText);
    void DrawExpressionText(int x, int y, const char* pszText);
    void DrawTempoText(int x, int y, const char* pszText);
    void DrawTempoChangeWord(int x, int y, int nKind);
    void DrawTempoWord(int x, int y, int nKind);
    void DrawHairpinWord(int x, int y, BOOL bCrescendo);
    void DrawDynamic(int x, int y, int nKind);
    void DrawOctavaText(int x, int y, BOOL bAbove);
    void DrawToCoda(int x, int y);

    void DrawArpeggio(int x, int nTop, int nBottom, BOOL bArrow);
    void DrawTimeSignature(int x, int y, int nNumerator, int nDenominator);
    // The base note (with its flag, past which the rest moves on), its dots
    // and " = value".
    void DrawMetronomeMark(int x, int y, int nNoteKind, int nDots, int nValue);
    void DrawChordName(int x, int y, const char* pszText, BOOL bSmall);
    void DrawTabNumber(int x, int y, int nNumber, int nHalo);
    void DrawHaloText(int x, int y, const char* pszText, int nHalo);
    void DrawTrillLine(int x, int y, int nLength);

protected:
    CDC* GetFontDC() const { return m_pDC; }
    CScoreDocument* m_pDocument = nullptr;   // not owned; null for a standalone cache

private:
    // One table entry's glyph in slot 0 or 1 at the alignment.
    void DrawEntry(int nSlot, UINT nAlign, int nEntry, int x, int y);
    // Text in the slot; an alignment of -1 keeps the DC's.
    void DrawSlotText(int nSlot, int nAlign, int x, int y, const char* pszText);
    // The width of one table entry's glyph in the selected font.
    int EntryWidth(int nEntry) const;
    // Selects the tablature slot; the y its text hangs from.
    int TabTextY(int nSlot, int y);

    // The slot that serves a request: without a document the document's
    // text kinds fall back to fixed faces.
    int ServingSlot(int nSlot) const;
    void CreateSlot(int nSlot);

    std::array<CFont, SLOT_COUNT> m_fonts;
    std::array<BOOL, SLOT_COUNT> m_created{};
    std::array<int, SLOT_COUNT> m_heights{};
    int m_nLineSpacing = -1;
    int m_nTextSpacing = 0;
    int m_nZoom16 = -1;
    double m_dPreparedZoom = -1.0;
    CDC* m_pDC = nullptr;   // not owned
};

} // namespace tv
