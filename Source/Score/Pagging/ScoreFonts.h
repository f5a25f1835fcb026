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

protected:
    CDC* GetFontDC() const { return m_pDC; }
    CScoreDocument* m_pDocument = nullptr;   // not owned; null for a standalone cache

private:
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
