/*
 * Tests the rulers of a score pane through a real view over a loaded score: which markers they
 * show, what they paint, which marker a press picks and how a drag moves it. The fixture builds
 * the view at a fixed size and zoom, so a test can turn a score position into a pixel with
 * PixelOf, draw a ruler into an image with Render and look at single pixels or count dark ones.
 * Most marker tests first clear the rulers and add their own markers, while the last one sends
 * mouse messages to the view and follows the change into the score and its undo history.
 */
#include "Score/View/ViewRuler.h"

#include "IO/ZuzReader.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/Wnd.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/ScoreDocument.h"
#include "Score/View/ScoreViewDocument.h"
#include "Score/View/Tonvia4View.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/Operation.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "../ScorePageTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QSplitter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace tv {
namespace {

// The fixture score with an undo history, its pages laid out on records of
// their own (as recognised pages are).
class RulerTestDocument : public CDocument,
                          public CScoreDocument,
                          public CScoreViewDocument,
                          public COperationDocument {
public:
    // Loads the score and gives part 0 a page list of one record, taken from its first page
    // layout, in recognition mode. The layout is invalidated afterwards so that the next one is
    // built from that record.
    RulerTestDocument()
    {
        // The fixture holds the document as a member. With automatic deletion on, an MFC document
        // deletes itself when its last view goes, which here happens in the fixture's destructor.
        m_bAutoDelete = FALSE;
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
        CZuzReader reader(CString(TV_TEST_DATA "/zuz/score_v586.zuz"), nullptr);
        // LoadZuz runs only if the file could be read, so bLoaded stands for both steps. The part
        // is tested for null below because a failed load can leave the score empty.
        bLoaded = reader.LoadFile() && m_score.LoadZuz(this, reader);
        if (CPart* pPart = m_score.GetPart(0)) {
            CScorePageList& pages = pPart->GetPageList();
            pages.pages = {pages.GetPageLayout(0)};
            pages.mode = PAGE_MODE_FROM_RECOGNITION;
            m_score.InvalidateLayout(nullptr);
        }
    }

    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }
    // The interface asks for a changeable object from a const method, hence the cast. It is sound
    // as long as the document itself is not declared const, and the fixture's is not.
    CScore* GetScore() const override { return const_cast<CScore*>(&m_score); }
    COperationManager* GetOperationManager() const override { return const_cast<COperationManager*>(&m_manager); }
    bool IsBusy() const override { return false; }
    BOOL IsReady() const override { return TRUE; }
    void OnTimer(UINT_PTR) override {}
    CScorePathRoot* GetScorePathRoot() override { return &m_score; }
    CMidiPathRoot* GetMidiPathRoot() override { return nullptr; }
    // Neither the modified flag nor autosave does anything here, so an edit shows only in the
    // score and in the undo history.
    void SetModifiedFlag(BOOL) override {}
    void OnAutosaveEdit() override {}

    bool bLoaded = false;
    COperationHistory history{this};

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter{100};
    CScore m_score;
    // Takes the addresses of the history and the counter. Both are declared above it, so they are
    // built before the manager and destroyed after it; keep that order.
    COperationManager m_manager{this, &history, &m_counter};
};

// Brings a COLORREF, which has red in its low byte, into Qt's order and drops the alpha byte so
// that it compares with plain 0xRRGGBB values.
QRgb RulerRgb(COLORREF cr)
{
    return ColorFromColorRef(cr).rgb() & 0xFFFFFF;
}

// Lines are drawn smoothed: black is dark, a colour within a few steps
// (the band's three greys lie 13 steps apart); a marker's one-pixel edge
// takes some of the fill beside it.
bool Matches(QRgb pixel, QRgb expected, int nSteps = 4)
{
    // Expected black ignores nSteps and accepts any pixel with a grey value below 64. For other
    // colours each channel is compared by itself: with 4 steps allowed, a pixel that passes for
    // one of the band's greys is still at least 9 steps from the next.
    if ((expected & 0xFFFFFF) == 0)
        return qGray(pixel) < 64;
    return std::abs(qRed(pixel) - qRed(expected)) <= nSteps && std::abs(qGreen(pixel) - qGreen(expected)) <= nSteps
        && std::abs(qBlue(pixel) - qBlue(expected)) <= nSteps;
}
// The wider allowance for a marker's slanted edges, where smoothing mixes the edge colour with the
// fill.
constexpr int EDGE_STEPS = 40;

// Looser than the black test in Matches, because thin digits and ticks come out greyer than solid
// lines.
bool IsRulerInk(QRgb c)
{
    return qGray(c) < 120;
}

// A score pane alone at zoom 2, measuring in centimetres: 72 pixels a unit.
class ViewRulerTest : public testing::Test {
protected:
    static constexpr int WIDTH = 900;
    static constexpr int HEIGHT = 700;
    static constexpr int T = CViewRuler::THICKNESS;

    ViewRulerTest()
    {
        // Display unit 1 is centimetres. At zoom 2 a pixel is 50 score units and a centimetre is
        // 3600, which gives the 72 pixels.
        settings.SetInt(CScrollZoomView::PROPERTY_DISPLAY_UNIT, 1);
        pSplitter->resize(WIDTH, HEIGHT);
        parent.Attach(pSplitter.get());
        pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, WIDTH, HEIGHT), &parent, 0xE900, nullptr);
        pView->m_hWnd->resize(WIDTH, HEIGHT);
        pView->SetPaneRole(1, 1);
        document.AddView(pView.get());
        pView->OnInitialUpdate();
        // Set after the first update, since a view has zoom 0 until then. The pixel sums in the
        // tests count on this value unless they set another.
        pView->SetZoom(2.0);
    }
    // The view goes first, while the document it was added to and the parent it was created under
    // still exist.
    ~ViewRulerTest() override { pView.reset(); }

    CViewRuler& Top() { return pView->GetTopRuler(); }
    CViewRuler& Left() { return pView->GetLeftRuler(); }
    CPoint Origin() const { return pView->GetContext()->GetPageOrigin(true); }
    // The client x (horizontal) or y (vertical) of a position at scroll 0.
    int PixelOf(const CViewRuler& ruler, int nPosition) const
    {
        // A position is scaled by zoom / 100 and cut to a whole pixel: 5000 at zoom 2 lies 100
        // pixels past the page origin, and so does 5025. Going back from pixels can therefore lose
        // up to one pixel's worth of units.
        const int nOrigin = ruler.IsVertical() ? Origin().y : Origin().x;
        return T + nOrigin + static_cast<int>(nPosition * pView->GetZoom() / 100);
    }
    QImage Render(const CViewRuler& ruler) const
    {
        QImage image(WIDTH, HEIGHT, QImage::Format_RGB32);
        // Magenta is no ruler colour, so a pixel that still has it was not painted.
        image.fill(Qt::magenta);
        {
            // The inner block ends the device context, and with it the painting, before the image
            // is handed back.
            CDC dc(nullptr, new QPainter(&image), nullptr);
            ruler.Draw(&dc);
        }
        return image;
    }
    int InkIn(const QImage& image, int x1, int y1, int x2, int y2) const
    {
        // Both corners are included. Points outside the image count as no ink, so a probe may
        // reach over the edge.
        int n = 0;
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x)
                n += image.valid(x, y) && IsRulerInk(image.pixel(x, y)) ? 1 : 0;
        }
        return n;
    }

    page_test::SettingsScope settings;
    RulerTestDocument document;
    std::unique_ptr<QSplitter> pSplitter = std::make_unique<QSplitter>();
    CWnd parent;
    std::unique_ptr<CTonvia4View> pView = std::make_unique<CTonvia4View>();
};

TEST_F(ViewRulerTest, TheScorePaneShowsTheCurrentLinesMarkersOnItsRulers)
{
    ASSERT_TRUE(document.bLoaded);
    const tagScorePage& page = pView->GetContext()->GetCurrentPage()->GetPageRecord();
    const CLayoutLine& line = *pView->GetContext()->GetCurrentLine();
    const auto markers = [](const CViewRuler& ruler) {
        std::vector<std::pair<int, int>> found;
        for (const CViewRuler::tagMarker& marker : ruler.GetMarkers())
            found.emplace_back(marker.id, marker.position);
        return found;
    };
    // Markers hold positions from the page's left edge. The left one adds margin and indent, the
    // right one takes both off the page width; 256 and 512 are their ids.
    EXPECT_EQ(markers(Top()),
              (std::vector<std::pair<int, int>>{{256, line.GetLeftIndent() + page.leftMargin},
                                                {512, page.width - line.GetRightIndent() - page.rightMargin}}));
    ASSERT_FALSE(Left().GetMarkers().empty());
    EXPECT_EQ(markers(Left()).front(), (std::pair<int, int>{1024, line.GetRowsTop()}));
    const size_t nLeft = Left().GetMarkers().size();
    // The image pane has no markers to drag.
    pView->SetPaneRole(0, 2);
    // A probe: had UpdateRulers rebuilt or emptied the list for this pane role, marker 7 would be
    // gone and the count would not be nLeft + 1.
    Left().AddMarker(100, 7, 1, 0);
    pView->UpdateRulers();
    EXPECT_EQ(Left().GetMarkers().size(), nLeft + 1);
}

TEST_F(ViewRulerTest, DrawsTheBandThePageStripArrowsAndMarks)
{
    // The whole page across the view.
    pView->SetZoom(0.5);
    const CPoint ptOrigin = Origin();
    const int nPageWidth = pView->GetContext()->GetPageSize().cx;
    Top().RemoveAllMarkers();
    // After position and id come the side and the shape: side 1 is the top or left half, 0 the
    // bottom or right one; shape 0 is an arrow, 1 a plain mark. The optional colours are fill,
    // shaded edge and lit edge. At zoom 0.5 these two arrows stand 10 and 20 pixels past the
    // origin, well clear of the strip checks at 100.
    Top().AddMarker(2000, 1, 1, 0);
    Top().AddMarker(4000, 2, 0, 0, 0x00FF00, 0x003300, 0xCCFFCC);
    const QImage top = Render(Top());
    const QRgb face = RulerRgb(GetSysColor(COLOR_BTNFACE));
    const int xStripEnd = PixelOf(Top(), nPageWidth);
    const struct {
        const char* pszWhat;
        int x;
        int y;
        QRgb colour;
        int nSteps = 4;
    } topCases[] = {
        {"lit outer edge", T + ptOrigin.x + 100, 0, RulerRgb(GetSysColor(COLOR_3DLIGHT))},
        {"shaded inner edge", T + ptOrigin.x + 100, 19, RulerRgb(GetSysColor(COLOR_BTNSHADOW))},
        {"strip", T + ptOrigin.x + 100, 15, 0xFFFFFF},
        {"strip outline", T + ptOrigin.x + 100, 3, 0x000000},
        {"strip's end", xStripEnd - 1, 15, 0x000000},
        {"band after the page", xStripEnd + 3, 16, face},
        {"corner square", 8, 8, face},
        {"corner's shade", 18, 8, RulerRgb(GetSysColor(COLOR_BTNSHADOW))},
        {"arrow from the top", PixelOf(Top(), 2000), 6, RulerRgb(IRulerMarkers::DEFAULT_FILL)},
        {"its tip", PixelOf(Top(), 2000), 9, 0x000000},
        {"arrow from below", PixelOf(Top(), 4000), 13, RulerRgb(0x00FF00)},
        {"its lit edge", PixelOf(Top(), 4000) - 4, 16, RulerRgb(0xCCFFCC), EDGE_STEPS},
        {"its shaded edge", PixelOf(Top(), 4000) + 4, 16, RulerRgb(0x003300), EDGE_STEPS},
    };
    for (const auto& c : topCases)
        EXPECT_TRUE(Matches(top.pixel(c.x, c.y), c.colour, c.nSteps))
            << c.pszWhat << ": " << std::hex << top.pixel(c.x, c.y) << " for " << c.colour;
    EXPECT_EQ(top.pixel(T + ptOrigin.x + 100, T + 5) & 0xFFFFFF, QColor(Qt::magenta).rgb() & 0xFFFFFF)
        << "nothing below the band";

    Left().RemoveAllMarkers();
    // These marks stand 15, 30 and 45 pixels past the origin. Two are plain, one on each side, and
    // the third is an arrow from the left, so its right half must stay empty.
    Left().AddMarker(3000, 1, 1, 1);
    Left().AddMarker(6000, 2, 0, 1);
    Left().AddMarker(9000, 3, 1, 0);
    const QImage left = Render(Left());
    const struct {
        const char* pszWhat;
        int x;
        int y;
        QRgb colour;
    } leftCases[] = {
        {"strip", 15, T + ptOrigin.y + 100, 0xFFFFFF},
        {"lit outer edge", 0, T + ptOrigin.y + 100, RulerRgb(GetSysColor(COLOR_3DLIGHT))},
        {"plain mark's bar on the left", 2, PixelOf(Left(), 3000) - 3, 0x000000},
        {"plain mark's stub", 6, PixelOf(Left(), 3000), 0x000000},
        {"plain mark's bar on the right", 17, PixelOf(Left(), 6000) - 3, 0x000000},
        {"arrow from the left", 6, PixelOf(Left(), 9000), RulerRgb(IRulerMarkers::DEFAULT_FILL)},
        {"no arrow from the right", 14, PixelOf(Left(), 9000) - 4, 0xFFFFFF},
    };
    for (const auto& c : leftCases)
        EXPECT_TRUE(Matches(left.pixel(c.x, c.y), c.colour))
            << c.pszWhat << ": " << std::hex << left.pixel(c.x, c.y) << " for " << c.colour;
}

TEST_F(ViewRulerTest, LabelsEveryUnitWithTicksOrEveryFewUnitsWithout)
{
    // Digits stand between across 4 and 13; the ticks between 8 and 12.
    const auto labelAt = [&](const QImage& image, double dAlong) {
        // Looks two pixels to either side, in rows 4 to 7 only. The ticks start at row 8 and so
        // cannot pass for a label.
        const int x = static_cast<int>(dAlong);
        return InkIn(image, x - 2, 4, x + 2, 7) > 0;
    };
    const struct {
        int nUnit;
        double dZoom;
        double dPixelsPerUnit;
        int nUnitsPerLabel;
    } cases[] = {
        {1, 2.0, 72.0, 1},     // centimetres at zoom 2
        {1, 0.5, 18.0, 2},     // 18 pixels: every second centimetre
        {0, 0.25, 22.86, 2},   // inches
        {0, 1.0, 91.44, 1},
        {2, 2.0, 1.0, 30},     // no unit: pixels, a label every 30
    };
    // The label distances come to 72, 36, 45.72, 91.44 and 30 pixels. In these cases a unit of
    // less than 30 pixels is grouped until its labels are at least that far apart, and the ticks
    // between labels are then left out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dZoom);
        SCOPED_TRACE(c.nUnit);
        settings.SetInt(CScrollZoomView::PROPERTY_DISPLAY_UNIT, c.nUnit);
        pView->SetZoom(c.dZoom);
        ASSERT_DOUBLE_EQ(pView->GetRulerScale(), c.dPixelsPerUnit);
        // The score's own markers would count as ink, so they are taken off before drawing.
        Top().RemoveAllMarkers();
        const QImage image = Render(Top());
        const int xOrigin = T + Origin().x;
        const double g = c.nUnitsPerLabel * c.dPixelsPerUnit;
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(labelAt(image, xOrigin + k * g)) << "label " << k;
        // With units of one pixel the probe would still touch the label at the origin, so this
        // check needs wider units.
        if (c.nUnitsPerLabel > 1 && c.dPixelsPerUnit > 2 * 5) {
            EXPECT_FALSE(labelAt(image, xOrigin + c.dPixelsPerUnit)) << "no label at one unit";
        }
        // For centimetres at zoom 2 the long tick is 36 pixels past a label and the short one 18.
        // Two or three columns are searched because g / 2 and g / 4 need not be whole.
        const int xMid = static_cast<int>(xOrigin + g / 2);
        EXPECT_EQ(InkIn(image, xMid, 8, xMid + 1, 11) > 0, c.nUnitsPerLabel == 1) << "a long tick halfway";
        const int xQuarter = static_cast<int>(std::lround(xOrigin + g / 4));
        EXPECT_EQ(InkIn(image, xQuarter - 1, 9, xQuarter + 1, 10) > 0, c.nUnitsPerLabel == 1) << "a short tick";
    }
}

TEST_F(ViewRulerTest, APressPicksTheLastMarkerOnItsHalfWithinFivePixels)
{
    Top().RemoveAllMarkers();
    Top().AddMarker(5000, 11, 1, 0);
    Top().AddMarker(5100, 12, 1, 0);   // two pixels on: the later one wins
    Top().AddMarker(10000, 13, 0, 0);
    Left().RemoveAllMarkers();
    Left().AddMarker(4000, 21, 1, 1);
    // Markers 11 and 12 lie 100 and 102 pixels past the origin. A press at x11 - 3 is 3 pixels
    // from the first and 5 from the second, and as the reach ends below 5, marker 11 is picked
    // although 12 was added later.
    const int x11 = PixelOf(Top(), 5000);
    const int x13 = PixelOf(Top(), 10000);
    const int y21 = PixelOf(Left(), 4000);
    const struct {
        const char* pszWhat;
        bool bVertical;
        int x;
        int y;
        int nExpected;
    } cases[] = {
        {"on both", false, x11, 5, 12},
        {"four pixels before the first, six before the second", false, x11 - 4, 5, 11},
        {"five pixels before the second is out of its reach", false, x11 - 3, 5, 11},
        {"five pixels before the first", false, x11 - 5, 5, 0},
        {"on the other half", false, x11, 15, 0},
        {"the lower marker from below", false, x13 + 4, 15, 13},
        {"the lower marker from above", false, x13, 5, 0},
        {"past it", false, x13 + 5, 15, 0},
        {"the left marker", true, 3, y21 - 4, 21},
        {"the left marker from the right half", true, 15, y21, 0},
        {"the corner square", false, 5, 5, 0},
    };
    for (const auto& c : cases) {
        CViewRuler& ruler = c.bVertical ? Left() : Top();
        // The cases share the rulers, so a miss that follows a hit also shows that HitTest clears
        // the earlier pick: 0 means that no marker is held.
        ruler.HitTest(c.x, c.y);
        EXPECT_EQ(ruler.GetDraggedID(), c.nExpected) << c.pszWhat;
    }
}

TEST_F(ViewRulerTest, DraggingMovesEveryMarkerOfTheIdNotBeforeThePageOrigin)
{
    Top().RemoveAllMarkers();
    Top().AddMarker(5000, 11, 1, 0);
    Top().AddMarker(5000, 11, 0, 0);
    Top().AddMarker(8000, 12, 1, 0);
    // One press serves the whole series of drags. Both markers with id 11 must follow, though only
    // the one on the upper half was pressed.
    Top().HitTest(PixelOf(Top(), 5000), 5);
    ASSERT_EQ(Top().GetDraggedID(), 11);
    const struct {
        int x;
        int nPosition;
    } cases[] = {
        {PixelOf(Top(), 5000) + 30, 6500},   // 30 pixels at zoom 2: 1500 units
        {PixelOf(Top(), 0), 0},
        {PixelOf(Top(), 0) - 40, 0},
        {PixelOf(Top(), 0) + 1, 50},
    };
    for (const auto& c : cases) {
        // The position comes from the pointer alone, not from the distance since the last call:
        // after two drags that end at 0, one pixel past the origin gives 50. Left of the origin it
        // stays at 0.
        Top().Drag(c.x);
        EXPECT_EQ(Top().GetMarkers()[0].position, c.nPosition) << c.x;
        EXPECT_EQ(Top().GetMarkers()[1].position, c.nPosition) << c.x;
        EXPECT_EQ(Top().GetMarkers()[2].position, 8000);
    }
}

// A view that never had its first update has zoom 0: no pixel has a
// length in units, so nothing is within reach and nothing moves, and the
// scale counts a unit as one pixel.
TEST_F(ViewRulerTest, AtZoomZeroNothingIsHitOrDraggedAndTheScaleStillDraws)
{
    // Local to the test, so it is gone before the fixture's parent window.
    CTonvia4View bare;
    bare.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &parent, 0xE901, nullptr);
    ASSERT_EQ(bare.GetZoom(), 0.0);
    CViewRuler& ruler = bare.GetTopRuler();
    ruler.AddMarker(0, 5, 1, 0);
    ruler.HitTest(T, 5);
    EXPECT_EQ(ruler.GetDraggedID(), 0);
    ruler.Drag(T + 100);
    EXPECT_EQ(ruler.GetMarkers()[0].position, 0);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        CDC dc(nullptr, new QPainter(&image), nullptr);
        ruler.Draw(&dc);
    }
    EXPECT_GT(InkIn(image, T + 30 - 2, 4, T + 30 + 2, 7), 0) << "a label every 30 pixels";
}

TEST_F(ViewRulerTest, ALineMarkerLetGoChangesItsValueInOneStepThatUndoes)
{
    CScoreContext& context = *pView->GetContext();
    // A copy, so that the margins used in the sums stay the same whatever the edit does to the
    // layout.
    const tagScorePage page = context.GetCurrentPage()->GetPageRecord();
    CSystem* pFirst = context.GetCurrentLine()->GetFirstSystem();
    const int nIndentBefore = pFirst->GetLayoutParam(CSystem::paramLeftIndent);
    const int nEdge = context.GetCurrentLine()->GetLeftIndent() + page.leftMargin;
    const int x = PixelOf(Top(), nEdge);
    // The line's left edge, pressed in the top band, dragged 50 pixels
    // right and let go.
    pView->OnLButtonDown(MK_LBUTTON, CPoint(x, 4));
    ASSERT_EQ(Top().GetDraggedID(), CScoreContext::MARKER_LINE_LEFT);
    pView->OnMouseMove(MK_LBUTTON, CPoint(x + 50, 4));
    pView->OnLButtonUp(0, CPoint(x + 50, 4));
    EXPECT_EQ(Top().GetDraggedID(), 0);
    // Where the pointer was let go, 50 pixels of 50 units on.
    const int nEdgeAfter = (x + 50 - T - Origin().x) * 50;
    // The press position was cut to a whole pixel, so the edge may move by up to 50 units less
    // than 2500. An edge at 5025 is pressed at pixel 100, let go at 150 and lands on 7500, a move
    // of 2475; the indent must change by exactly that.
    EXPECT_NEAR(nEdgeAfter, nEdge + 2500, 50);
    EXPECT_EQ(pFirst->GetLayoutParam(CSystem::paramLeftIndent), nIndentBefore + nEdgeAfter - nEdge);
    // Press, move and release together make one undo step.
    ASSERT_EQ(document.history.GetUndoCount(), 1u);
    EXPECT_EQ(document.history.GetCurrentOperation()->GetNameId(), IDS_CHANGE_POSITION);
    EXPECT_EQ(Top().GetMarkers()[0].position, context.GetCurrentLine()->GetLeftIndent() + page.leftMargin)
        << "the rulers show the new edge";

    // The space below the last row, dragged 20 pixels down on the left
    // ruler.
    context.EnsureSynced();
    // Taken after the sync, because the first drag changed the layout. For the same reason the
    // line is asked for again after the second drag.
    const CLayoutLine* pLine = context.GetCurrentLine();
    const CLayoutStaffRow* pLast = pLine->GetLastRow();
    const int nLast = pLine->GetRowCount() - 1;
    const int nBelow = pLast->GetSpaceBelow();
    // The marker sits at the lower end of the space below the last row: the row's top plus staff
    // height plus that space. Its id is the base id plus the row's index.
    const int y = PixelOf(Left(), pLine->GetRowTop(pLast) + pLast->GetStaffHeight() + nBelow);
    pView->OnLButtonDown(MK_LBUTTON, CPoint(4, y));
    ASSERT_EQ(Left().GetDraggedID(), CScoreContext::MARKER_ROW_SPACE_BELOW + nLast);
    pView->OnMouseMove(MK_LBUTTON, CPoint(4, y + 20));
    pView->OnLButtonUp(0, CPoint(4, y + 20));
    context.EnsureSynced();
    EXPECT_NEAR(context.GetCurrentLine()->GetLastRow()->GetSpaceBelow(), nBelow + 1000, 50);

    // Two drags were made, so two undos, the newest first: the row's space, then the indent.
    ASSERT_EQ(document.history.Undo(), 1);
    ASSERT_EQ(document.history.Undo(), 1);
    EXPECT_EQ(pFirst->GetLayoutParam(CSystem::paramLeftIndent), nIndentBefore);
    // Has the lines laid out anew from the restored values, so that the space read below is not
    // left over from before the undo.
    document.GetScore()->InvalidateLayout(nullptr);
    context.EnsureSynced();
    EXPECT_EQ(context.GetCurrentLine()->GetLastRow()->GetSpaceBelow(), nBelow);

    // A marker the context does not know changes nothing.
    pView->OnRulerMarkerMoved(999, 1234);
    EXPECT_EQ(document.history.GetUndoCount(), 0u);
}

} // namespace
} // namespace tv
