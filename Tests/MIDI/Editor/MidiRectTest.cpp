// The lane views' geometry items: drawn into an image and probed where
// their rectangles scale to, hit-tested, linked over bar lines and kept in
// their events' per-view registries.

#include "MidiEditorTestSupport.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "MIDI/Editor/MidiRect.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace tv {
namespace {

using midieditortest::TestMidiView;
using midieditortest::TwoPartDocument;

// Scales of the drawings: a bar of 480 ticks is 240 pixels wide, a row of
// 256 units 64 pixels high.
constexpr double ITEM_SCALE_X = 0.5;
constexpr double ITEM_SCALE_Y = 0.25;
constexpr QRgb ITEM_WHITE = 0xFFFFFFFF;
constexpr QRgb ITEM_RED = 0xFFFF0000;
constexpr QRgb ITEM_GREEN = 0xFF00FF00;
constexpr QRgb ITEM_BLUE = 0xFF0000FF;
// A fill that an outline in the item's red stands out from.
constexpr COLORREF ITEM_BLUE_COLORREF = 0xFF0000;

// The second bar of a row (ticks 480 to 960, row units 0 to 256) drawn
// into a white image; the bar's scaled origin is (240, 0).
class MidiRectTest : public testing::Test {
protected:
    MidiRectTest() : bar(doc.Track()->GetMeasureAt(480, FALSE), &view) { bar.SetRect(480, 0, 960, 256); }

    // An item of the event at the rectangle, relative to the bar.
    template <class Item = CMidiRect>
    Item* Add(CMidiTrackEvent* pEvent, const CRect& rect, COLORREF crNormal = CMidiRect::NORMAL_COLOR)
    {
        auto pItem = std::make_unique<Item>(pEvent);
        pItem->SetRect(rect.left, rect.top, rect.right, rect.bottom);
        pItem->m_crNormal = crNormal;
        Item* pAdded = pItem.get();
        bar.AddRect(std::move(pItem));
        return pAdded;
    }
    QImage Draw(double dScaleY = ITEM_SCALE_Y)
    {
        QImage image(600, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            CDC dc(nullptr, new QPainter(&image), nullptr);
            bar.Draw(&dc, ITEM_SCALE_X, dScaleY);
        }
        return image;
    }

    TwoPartDocument doc;
    TestMidiView view;
    CMidiMeasureRect bar;
};

TEST_F(MidiRectTest, AnItemFillsItsScaledRectangleInTheColourOfItsState)
{
    // Ticks 0 to 120 of the bar, rows 64 to 192: pixels 240 to 300 across
    // and 16 to 48 down.
    struct Case {
        const char* pszName;
        std::function<void(CMidiRect*)> set;
        QRgb fill;
    };
    const Case cases[] = {
        {"normal", [](CMidiRect*) {}, ITEM_RED},
        {"highlighted", [](CMidiRect* pItem) { pItem->AddHighlight(TRUE); }, ITEM_GREEN},
        {"selected", [this](CMidiRect*) { doc.single->Select(); }, ITEM_GREEN},
        {"highlight taken back", [](CMidiRect* pItem) { pItem->AddHighlight(TRUE); pItem->AddHighlight(FALSE); },
         ITEM_RED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        doc.single->Deselect();
        bar.Clear();
        CMidiRect* pItem = Add(doc.single, CRect(0, 64, 120, 192));
        c.set(pItem);
        const QImage image = Draw();
        // Device rectangles fill from one pixel past their top left.
        EXPECT_EQ(image.pixel(270, 32), c.fill);
        EXPECT_EQ(image.pixel(241, 17), c.fill);
        EXPECT_EQ(image.pixel(240, 32), ITEM_WHITE);
        EXPECT_EQ(image.pixel(270, 16), ITEM_WHITE);
        EXPECT_EQ(image.pixel(270, 48), c.fill);
        EXPECT_EQ(image.pixel(270, 49), ITEM_WHITE);
        // Without a right piece the last column (300) stays empty.
        EXPECT_EQ(image.pixel(299, 32), c.fill);
        EXPECT_EQ(image.pixel(300, 32), ITEM_WHITE);
    }
}

TEST_F(MidiRectTest, AMarkedItemIsOutlinedButOpenWhereItJoinsTheNextPiece)
{
    doc.single->Mark();
    Add(doc.single, CRect(0, 64, 120, 192), ITEM_BLUE_COLORREF);
    // A piece that goes on into the next bar.
    CMidiRect* pJoined = Add(doc.single, CRect(240, 64, 480, 192), ITEM_BLUE_COLORREF);
    CMidiRect next(nullptr);
    pJoined->LinkRightPiece(&next);
    const QImage image = Draw();
    // The closed item: 2-px edges in red all round, blue inside.
    EXPECT_EQ(image.pixel(270, 16), ITEM_RED);
    EXPECT_EQ(image.pixel(270, 49), ITEM_RED);
    EXPECT_EQ(image.pixel(240, 32), ITEM_RED);
    EXPECT_EQ(image.pixel(300, 32), ITEM_RED);
    EXPECT_EQ(image.pixel(270, 32), ITEM_BLUE);
    EXPECT_EQ(image.pixel(301, 32), ITEM_WHITE);
    // The joined item fills to the bar's end, with no edge there.
    EXPECT_EQ(image.pixel(420, 16), ITEM_RED);
    EXPECT_EQ(image.pixel(360, 32), ITEM_RED);
    EXPECT_EQ(image.pixel(420, 32), ITEM_BLUE);
    EXPECT_EQ(image.pixel(480, 32), ITEM_BLUE);
    EXPECT_EQ(image.pixel(481, 32), ITEM_WHITE);
    pJoined->LinkRightPiece(nullptr);
}

TEST_F(MidiRectTest, AProgramChangeIsADownwardTriangleOfHalfItsHeightEachSide)
{
    // Row span 0 to 256 at scale y 0.1: 25 pixels high, 24 wide, centred
    // at tick 80 of the bar (pixel 240 + 40).
    CMidiPChRect* pTriangle = Add<CMidiPChRect>(doc.single, CRect(80, 0, 80, 256));
    const CRect box = pTriangle->GetTriangleBounds(ITEM_SCALE_X, 0.1);
    EXPECT_EQ(box, CRect(268, 0, 292, 25));
    EXPECT_EQ(box.Height(), 25);
    EXPECT_EQ(box.Width(), 24);
    const QImage image = Draw(0.1);
    EXPECT_EQ(image.pixel(280, 5), ITEM_RED);
    EXPECT_EQ(image.pixel(270, 20), ITEM_WHITE);
    EXPECT_EQ(image.pixel(280, 30), ITEM_WHITE);
    struct Case {
        int x;
        int y;
        bool bHit;
    };
    for (const Case c : {Case{280, 5, true}, Case{268, 0, true}, Case{292, 0, true}, Case{280, 25, true},
                         Case{270, 20, false}, Case{267, 0, false}, Case{280, 26, false}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(pTriangle->HitTriangle(c.x, c.y, ITEM_SCALE_X, 0.1) != FALSE, c.bHit);
    }
}

TEST_F(MidiRectTest, ABarRepeatingTheLastShowsTheRepeatSignInPlaceOfItsItems)
{
    Add(doc.single, CRect(0, 64, 120, 192));
    bar.GetMeasure()->SetRepeatLastFlag(TRUE);
    const QImage image = Draw();
    int nInk = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 240; x < 480; ++x) {
            const QRgb pixel = image.pixel(x, y);
            EXPECT_NE(pixel, ITEM_RED) << x << "," << y;
            nInk += pixel != ITEM_WHITE ? 1 : 0;
        }
    }
    EXPECT_GT(nInk, 10);
    bar.GetMeasure()->SetRepeatLastFlag(FALSE);
}

TEST_F(MidiRectTest, HitTestTakesTheFirstItemWhoseEdgesHoldThePoint)
{
    CMidiRect* pFirst = Add(doc.single, CRect(0, 64, 120, 192));
    CMidiRect* pSecond = Add(doc.tied, CRect(60, 64, 240, 192));
    struct Case {
        int x;
        int y;
        CMidiRect* pExpected;
    };
    for (const Case c : {Case{280, 30, pFirst}, Case{240, 16, pFirst}, Case{300, 48, pFirst},
                         Case{301, 30, pSecond}, Case{360, 48, pSecond}, Case{361, 30, nullptr},
                         Case{280, 49, nullptr}, Case{239, 30, nullptr}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(bar.HitTest(c.x, c.y, ITEM_SCALE_X, ITEM_SCALE_Y), c.pExpected);
    }
}

TEST_F(MidiRectTest, EventsKnowTheirItemPerViewUntilTheItemGoes)
{
    // The registry's key is the view as a CMidiView.
    const CMidiView* pView = &view;
    CMidiRect* pItem = Add(doc.single, CRect(0, 64, 120, 192));
    EXPECT_EQ(doc.single->FindItemRect(pView), pItem);
    EXPECT_EQ(pItem->GetOwner(), &bar);
    // Another view's item of the same event stands beside it.
    TestMidiView other;
    const CMidiView* pOtherView = &other;
    {
        CMidiMeasureRect otherBar(nullptr, &other);
        auto pOther = std::make_unique<CMidiRect>(doc.single);
        CMidiRect* pOtherItem = pOther.get();
        otherBar.AddRect(std::move(pOther));
        EXPECT_EQ(doc.single->FindItemRect(pOtherView), pOtherItem);
        EXPECT_EQ(doc.single->FindItemRect(pView), pItem);
    }
    EXPECT_EQ(doc.single->FindItemRect(pOtherView), nullptr);
    EXPECT_EQ(doc.single->FindItemRect(pView), pItem);
    bar.Clear();
    EXPECT_EQ(doc.single->FindItemRect(pView), nullptr);
    EXPECT_EQ(bar.GetItemCount(), 0);
}

TEST_F(MidiRectTest, ThreeLinkedPiecesShareBoundsAndHighlightAndComeApart)
{
    // A note over three bars: the end of the first, all of the second,
    // the start of the third.
    CMidiMeasureRect first(nullptr, &view);
    first.SetRect(0, 256, 480, 512);
    CMidiMeasureRect third(nullptr, &view);
    third.SetRect(960, 256, 1440, 512);
    bar.SetRect(480, 256, 960, 512);
    auto make = [](CMidiMeasureRect& owner, const CRect& rect) {
        auto pItem = std::make_unique<CMidiRect>(nullptr);
        pItem->SetRect(rect.left, rect.top, rect.right, rect.bottom);
        CMidiRect* pAdded = pItem.get();
        owner.AddRect(std::move(pItem));
        return pAdded;
    };
    CMidiRect* pLeft = make(first, CRect(420, 0, 480, 64));
    CMidiRect* pMiddle = make(bar, CRect(0, 0, 480, 64));
    CMidiRect* pRight = make(third, CRect(0, 0, 60, 64));
    pLeft->LinkRightPiece(pMiddle);
    pMiddle->LinkRightPiece(pRight);

    for (const CMidiRect* pItem : {pLeft, pMiddle, pRight})
        EXPECT_EQ(pItem->GetBounds(), CRect(420, 256, 1020, 320));
    pRight->AddHighlight(TRUE);
    for (const CMidiRect* pItem : {pLeft, pMiddle, pRight})
        EXPECT_EQ(pItem->GetHighlightCount(), 1);
    pLeft->AddHighlight(FALSE);
    pMiddle->AddHighlight(FALSE);
    for (const CMidiRect* pItem : {pLeft, pMiddle, pRight})
        EXPECT_EQ(pItem->GetHighlightCount(), 0);

    // The middle bar rebuilt: its piece goes and its neighbours let go.
    bar.Clear();
    EXPECT_EQ(pLeft->GetRightPiece(), nullptr);
    EXPECT_EQ(pRight->GetLeftPiece(), nullptr);
    EXPECT_EQ(pLeft->GetBounds(), CRect(420, 256, 480, 320));
    EXPECT_EQ(pRight->GetBounds(), CRect(960, 256, 1020, 320));
}

} // namespace
} // namespace tv
