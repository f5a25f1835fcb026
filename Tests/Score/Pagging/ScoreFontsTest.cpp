/*
 * Checks a cache of fonts kept in numbered slots, and a scoped font selection. Prepare gives the
 * cache a device context, two spacings and a zoom; SelectFont then makes a slot's font on demand
 * and selects it into that context, where the tests read back its record. An attached settings
 * document influences faces, sizes and styles, and without one several text slots share a fixed
 * font. CSelectedFont works apart from the cache: it puts a font, colour and alignment on a
 * context and restores the former ones when it goes out of scope.
 */
#include "Score/Pagging/ScoreFonts.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "../../RecordingPaintDevice.h"
#include "../GridTestSupport.h"
#include "../Layout/RecordingPaintContext.h"
#include "Score/Pagging/SelectedFont.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tv {
namespace {

using layouttest::CRecordingPaintContext;
using test::RecordingPaintDevice;

// A paint context's font cache over a recording device.
class FontCache : public ::testing::Test {
protected:
    FontCache() : dc(nullptr, new QPainter(&device), nullptr) {}

    // The record of the font the slot selects.
    LOGFONT Selected(int nSlot)
    {
        // Needs an earlier Prepare with dc, since the record is read from dc and not from the
        // cache. It is returned by value, so it stays usable after DeleteFonts.
        fonts.SelectFont(nSlot);
        return dc.GetCurrentFont() != nullptr ? dc.GetCurrentFont()->GetRecord() : LOGFONT{};
    }

    // The painter in dc draws on device, so device is declared first: it is built before dc and
    // destroyed after it. The cache comes last and is destroyed first.
    RecordingPaintDevice device;
    CDC dc;
    CRecordingPaintContext fonts;
};

TEST_F(FontCache, SlotHeightsTruncateAtEachStep)
{
    scoretest::SettingsDocument document(
        {{8260, 100}, {8214, 100}, {8201, 100}, {8297, 100}, {8272, 50}, {8278, 100}}, {{8257, true}});
    fonts.SetDocument(&document);
    fonts.Prepare(&dc, 15, 25, 100.0);
    // 100 * 16 / 3 is 533.33 and is cut to 533 before heights are derived from it. Slot 16 shows
    // the effect: 533 * 8 / 3 gives 1421, while the uncut value would give 1422.
    EXPECT_EQ(fonts.GetZoom16(), 533);
    struct Case {
        int nSlot;
        int nHeight;
    };
    const Case cases[] = {
        {0, 88}, {1, 115}, {2, 32}, {3, 48}, {5, 33}, {7, 61}, {12, 32}, {13, 20}, {14, 20}, {20, 32},
        // Octavas: 60 % of 48, rounded.
        {15, 29},
        // From the text spacing, with the size percentage.
        {4, 40}, {9, 33},
        // From trunc(zoom * 16 / 3).
        {16, 1421}, {17, 2899}, {18, 1066}, {19, 2174},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Selected(c.nSlot).lfHeight, c.nHeight) << c.nSlot;
        EXPECT_EQ(fonts.GetFontHeight(c.nSlot), c.nHeight) << c.nSlot;
        EXPECT_TRUE(fonts.IsFontCreated(c.nSlot)) << c.nSlot;
    }
    // The document is a local and the cache outlives it, so it is detached before the test ends.
    fonts.SetDocument(nullptr);
}

TEST_F(FontCache, SlotsCarryTheirFaceAndStyle)
{
    // The document lacks the tuplet face and percentage: they read as
    // "error" and -1.
    scoretest::SettingsDocument document({}, {{8263, true}});
    fonts.SetDocument(&document);
    fonts.Prepare(&dc, 15, 15, 100.0);

    const LOGFONT music = Selected(CScoreFonts::SLOT_MUSIC);
    EXPECT_STREQ(music.lfFaceName, "Corvina12");
    EXPECT_EQ(music.lfCharSet, SYMBOL_CHARSET);
    EXPECT_EQ(music.lfWeight, 0);
    EXPECT_EQ(music.lfItalic, 0);

    const LOGFONT metronome = Selected(CScoreFonts::SLOT_METRONOME);
    EXPECT_STREQ(metronome.lfFaceName, "Times New Roman");
    EXPECT_EQ(metronome.lfCharSet, 1);
    EXPECT_EQ(metronome.lfWeight, 700);
    EXPECT_EQ(metronome.lfItalic, 1);
    EXPECT_EQ(metronome.lfUnderline, 0);

    const LOGFONT tuplets = Selected(8);
    EXPECT_STREQ(tuplets.lfFaceName, "error");
    EXPECT_EQ(tuplets.lfWeight, 700);
    EXPECT_EQ(tuplets.lfItalic, 0);
    // With the percentage read as -1 this is -32 / 100, which integer division cuts to 0.
    EXPECT_EQ(tuplets.lfHeight, 32 * -1 / 100);
    fonts.SetDocument(nullptr);
}

TEST_F(FontCache, WithoutADocumentTextKindsUseFixedFaces)
{
    fonts.Prepare(&dc, 15, 30, 100.0);
    for (int nSlot : {6, 9, 10, 11, 15, 16, 18}) {
        // Emptying the cache each round keeps a fixed slot made by an earlier round from
        // satisfying the checks.
        fonts.DeleteFonts();
        const LOGFONT font = Selected(nSlot);
        // The request is redirected: the shared slot is filled and the requested one stays empty.
        EXPECT_TRUE(fonts.IsFontCreated(CScoreFonts::SLOT_FIXED_TEXT)) << nSlot;
        EXPECT_FALSE(fonts.IsFontCreated(nSlot)) << nSlot;
        EXPECT_EQ(font.lfHeight, 32) << nSlot;
    }
    for (int nSlot : {7, 8}) {
        fonts.DeleteFonts();
        const LOGFONT font = Selected(nSlot);
        EXPECT_TRUE(fonts.IsFontCreated(CScoreFonts::SLOT_MEASURE_NUMBERS)) << nSlot;
        EXPECT_FALSE(fonts.IsFontCreated(nSlot)) << nSlot;
        // The measure-number kind as the documents declare it.
        EXPECT_STREQ(font.lfFaceName, "Arial") << nSlot;
        EXPECT_EQ(font.lfHeight, 48) << nSlot;
    }
    // Slot 17 keeps the music face even without a document, unlike 16 and 18 above.
    EXPECT_STREQ(Selected(17).lfFaceName, "Corvina12");
}

TEST_F(FontCache, PrepareDropsTheSlotsOnlyWhenTheSizeOrContextChanges)
{
    RecordingPaintDevice otherDevice;
    CDC other(nullptr, new QPainter(&otherDevice), nullptr);
    struct Case {
        const char* name;
        CDC* pDC;
        int nLineSpacing;
        int nTextSpacing;
        double dZoom;
        BOOL bKept;
    };
    const Case cases[] = {
        {"the same", &dc, 15, 20, 100.0, TRUE},
        {"another line spacing", &dc, 16, 20, 100.0, FALSE},
        {"another text spacing", &dc, 15, 21, 100.0, FALSE},
        {"another zoom", &dc, 15, 20, 50.0, FALSE},
        {"another context", &other, 15, 20, 100.0, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round returns to the same base values, so whether the slot survives depends only on
        // what its case changes.
        fonts.Prepare(&dc, 15, 20, 100.0);
        Selected(CScoreFonts::SLOT_MUSIC);
        ASSERT_TRUE(fonts.IsFontCreated(CScoreFonts::SLOT_MUSIC));
        fonts.Prepare(c.pDC, c.nLineSpacing, c.nTextSpacing, c.dZoom);
        EXPECT_EQ(fonts.IsFontCreated(CScoreFonts::SLOT_MUSIC), c.bKept);
        // Transparent text on the baseline.
        EXPECT_EQ(c.pDC->SetTextAlign(TA_TOP), TA_BASELINE | TA_LEFT);
        // Like SetTextAlign above, this setter returns the former value, so the check reads what
        // Prepare left. It also overwrites it, so Prepare has to set it again.
        EXPECT_EQ(c.pDC->SetBkMode(OPAQUE), TRANSPARENT);
    }

    // Every paint makes its fonts anew.
    fonts.Prepare(&dc, 15, 20, 100.0);
    // The slot is filled under the same context that BeginPaint receives, so the drop is not due
    // to a change of context.
    Selected(CScoreFonts::SLOT_MUSIC);
    fonts.BeginPaint(&dc, FALSE, FALSE);
    EXPECT_FALSE(fonts.IsFontCreated(CScoreFonts::SLOT_MUSIC));

    // Without a device context nothing is made.
    fonts.Prepare(nullptr, 15, 20, 100.0);
    fonts.SelectFont(CScoreFonts::SLOT_MUSIC);
    EXPECT_FALSE(fonts.IsFontCreated(CScoreFonts::SLOT_MUSIC));
}

TEST(MusicFont, BytesMapToThePrivateUseArea)
{
    // The byte is added to 0xF000, so 0x26 becomes 0xF026 and the highest byte ends at 0xF0FF.
    EXPECT_EQ(ToMusicFontChar(0), U'\xF000');
    EXPECT_EQ(ToMusicFontChar(0x26), U'\xF026');
    EXPECT_EQ(ToMusicFontChar(0xFF), U'\xF0FF');
}

TEST(SelectedFont, SelectsTheStyledFontAndRestoresTheContext)
{
    RecordingPaintDevice device;
    CDC dc(nullptr, new QPainter(&device), nullptr);
    LOGFONT style{};
    style.lfWeight = 700;
    style.lfItalic = 1;
    // Underline and the symbol character set are given only to show that they are not carried
    // over; weight, italic and face are.
    style.lfUnderline = 1;
    style.lfCharSet = SYMBOL_CHARSET;
    std::strcpy(style.lfFaceName, "DejaVu Sans");

    CFont previous;
    previous.CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    // With no font selected before, none is selected after: the context
    // never keeps the address of the freed font.
    for (CFont* pPrevious : {static_cast<CFont*>(nullptr), &previous}) {
        dc.SelectFont(pPrevious);
        dc.SetTextColor(0x010203);
        dc.SetTextAlign(TA_TOP);
        dc.SetBkMode(OPAQUE);
        {
            // The inner block ends the object's life before the restore checks, as its destructor
            // does the restoring.
            CSelectedFont selected(&dc, -20, style, TA_CENTER | TA_BASELINE, 0x0000FF);
            ASSERT_TRUE(selected.IsSelected());
            ASSERT_NE(dc.GetCurrentFont(), nullptr);
            const LOGFONT& font = dc.GetCurrentFont()->GetRecord();
            // The height comes from the constructor argument; the style's own lfHeight is 0.
            EXPECT_EQ(font.lfHeight, -20);
            EXPECT_EQ(font.lfWeight, 700);
            EXPECT_EQ(font.lfItalic, 1);
            EXPECT_EQ(font.lfUnderline, 0);
            EXPECT_EQ(font.lfCharSet, 1);
            EXPECT_STREQ(font.lfFaceName, "DejaVu Sans");
            EXPECT_EQ(dc.GetTextColor(), 0x0000FFu);
        }
        EXPECT_EQ(dc.GetCurrentFont(), pPrevious);
        EXPECT_EQ(dc.GetTextColor(), 0x010203u);
        EXPECT_EQ(dc.SetTextAlign(TA_TOP), TA_TOP);
        EXPECT_EQ(dc.SetBkMode(OPAQUE), OPAQUE);
    }

    // A null context is accepted: nothing is selected, and destruction has nothing to restore.
    CSelectedFont none(nullptr, -20, style, TA_TOP, 0);
    EXPECT_FALSE(none.IsSelected());
}

} // namespace
} // namespace tv
