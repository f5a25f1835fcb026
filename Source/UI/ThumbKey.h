#pragma once
// The transpose dialog's thumbnail: a short staff with a clef and a key
// signature in the music font, the one being chosen in black and the other
// in grey; nothing but the dialog's colour for a change of pitch.

#include "Mac/MacMFC/Controls/Static.h"

#include <array>

namespace tv {

// What the thumbnail shows; its parent dialog answers.
class IThumbKeySource {
public:
    virtual ~IThumbKeySource() = default;
    // 0 clef, 1 key, 2 pitch.
    virtual int GetMode() = 0;
    virtual int GetClef() = 0;
    virtual int GetKey() = 0;
};

// A clef the thumbnail draws: its code and scroll position, the glyph and
// its offsets, and the staff steps of the key signature's accidentals.
struct tagThumbClef {
    int nCode;
    char glyph;
    int nGlyphY;
    bool bMark;
    int nMarkX;
    int nMarkY;
    int nKeyX;
    std::array<int, 7> sharpSteps;
    std::array<int, 7> flatSteps;
};

class CThumbKey : public CStatic {
public:
    static constexpr int FONT_HEIGHT = 62;
    static constexpr int LINE_GAP = 10;
    static constexpr int SHARP_ADVANCE = 12;
    static constexpr int FLAT_ADVANCE = 10;
    static constexpr COLORREF INACTIVE_COLOR = 0xC0C0C0;
    static constexpr int CLEF_COUNT = 10;

    // The parent dialog; not owned.
    void SetSource(IThumbKeySource* pSource) { m_pSource = pSource; }
    void OnDraw(CDC* pDC) override;
    // The whole thumbnail into the rectangle, with the music font selected.
    void Draw(CDC* pDC, CRect rect);

    // The row of a clef code; a code outside the table reads as the G clef
    // (code 1), whose glyph and steps the thumbnail then shows.
    static const tagThumbClef& ClefRow(int nCode);
    // The scroll position of a code (0 for one outside the table), and the
    // code of a position (1 outside 0 to 9).
    static int ScrollPositionOfClef(int nCode);
    static int ClefOfScrollPosition(int nPosition);

private:
    // Fills, draws the lines and narrows the rectangle; its top becomes y0.
    void DrawStaffLines(CDC* pDC, CRect& rect);
    void DrawClef(CDC* pDC, const CRect& rect, int nCode, bool bActive);
    void DrawKeySignature(CDC* pDC, const CRect& rect, int nCode, int nKey, bool bActive);

    IThumbKeySource* m_pSource = nullptr;
};

} // namespace tv
