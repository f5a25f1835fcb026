#include "Score/View/Tonvia4View.h"

#include "IO/ZuzReader.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/SplitterWnd.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/Wnd.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/ScorePageTestSupport.h"
#include "Score/View/ScoreViewDocument.h"
#include "Settings/PropertiesOwner.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QImage>
#include <QSplitter>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tv {
namespace {

// A score document over the fixture file, busy when the test says so.
class ViewTestDocument : public CDocument, public CScoreDocument, public CScoreViewDocument {
public:
    ViewTestDocument()
    {
        m_bAutoDelete = FALSE;
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
        CZuzReader reader(CString(TV_TEST_DATA "/zuz/score_v586.zuz"), nullptr);
        bLoaded = reader.LoadFile() && m_score.LoadZuz(this, reader);
    }

    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }
    CScore* GetScore() const override { return const_cast<CScore*>(&m_score); }
    COperationManager* GetOperationManager() const override { return nullptr; }
    bool IsBusy() const override { return bBusy; }
    BOOL IsReady() const override { return bReady; }
    void OnTimer(UINT_PTR nIDEvent) override { timers.push_back(nIDEvent); }

    bool bLoaded = false;
    bool bBusy = false;
    BOOL bReady = TRUE;
    std::vector<UINT_PTR> timers;

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter{100};
    CScore m_score;
};

// The fixture opened into a score pane of 1600 x 1600 pixels at zoom 2, with
// a white page and black ink.
class Tonvia4ViewTest : public testing::Test {
protected:
    Tonvia4ViewTest()
    {
        settings.SetDword(PAGE_COLOR_PROPERTY, 0xFFFFFF);
        pSplitter->resize(1600, 1600);
        parent.Attach(pSplitter.get());
        pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1600, 1600), &parent, 0xE900, nullptr);
        pView->m_hWnd->resize(1600, 1600);
        pView->SetPaneRole(1, 1);
        document.AddView(pView.get());
        pView->OnInitialUpdate();
        pView->SetZoom(2.0);
    }
    ~Tonvia4ViewTest() override { pView.reset(); }

    QImage Render()
    {
        QImage image = pView->m_hWnd->grab().toImage();
        image.save(QDir::current().filePath("score-view.png"));
        return image;
    }

    static constexpr UINT PAGE_COLOR_PROPERTY = 1566;
    page_test::SettingsScope settings;
    ViewTestDocument document;
    std::unique_ptr<QSplitter> pSplitter = std::make_unique<QSplitter>();
    CWnd parent;
    std::unique_ptr<CTonvia4View> pView = std::make_unique<CTonvia4View>();
};

bool IsInk(QRgb c)
{
    return qGray(c) < 200;
}

// Dark pixels in the box around (x, y).
int InkAround(const QImage& image, int x, int y, int nHalfWidth, int nHalfHeight)
{
    int n = 0;
    for (int j = y - nHalfHeight; j <= y + nHalfHeight; ++j) {
        for (int i = x - nHalfWidth; i <= x + nHalfWidth; ++i)
            n += image.valid(i, j) && IsInk(image.pixel(i, j)) ? 1 : 0;
    }
    return n;
}

TEST_F(Tonvia4ViewTest, DrawsTheLaidOutPagesWithStaffLinesAndNoteHeadsWhereTheLayoutPutsThem)
{
    ASSERT_TRUE(document.bLoaded);
    CScoreContext* pContext = pView->GetContext();
    ASSERT_NE(pContext, nullptr);
    const QImage image = Render();
    CPaintContext& paint = pContext->GetPaintContext();
    const CLayoutPage* pPage = pContext->GetCurrentPage();
    ASSERT_NE(pPage, nullptr);

    // Client point of a page-plane device point at scroll (0, 0).
    const int nMargin = CTonvia4View::RULER_MARGIN;
    EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0xCCCCCCu) << "the ruler band";
    const CRect rectPage = paint.GetPageRect(0);
    EXPECT_EQ(image.pixel(nMargin + rectPage.left - 5, nMargin + rectPage.top + 50) & 0xFFFFFF, 0xCCCCCCu)
        << "left of the page";
    EXPECT_EQ(image.pixel(nMargin + rectPage.left + 10, nMargin + rectPage.top + 10) & 0xFFFFFF, 0xFFFFFFu)
        << "inside the page";

    int nRows = 0;
    int nHeads = 0;
    for (const auto& pLine : pPage->GetLines()) {
        for (const auto& pRow : pLine->GetRows()) {
            paint.SetCurrentStaff(pRow.get());
            const int nTop = paint.GetStaffTopY() + nMargin;
            const int nSpacing = paint.GetStaffLineSpacing();
            if (nTop + 4 * nSpacing >= image.height())
                continue;
            ++nRows;
            // Five ink rows at the staff's lines, white halfway between.
            const int x = nMargin + paint.ToDevice(pRow->GetLeft()) + 6;
            for (int i = 0; i < 5; ++i) {
                const int y = nTop + i * nSpacing;
                EXPECT_TRUE(IsInk(image.pixel(x, y)) || IsInk(image.pixel(x, y + 1))) << "line " << i << " at " << y;
                if (i < 4) {
                    EXPECT_FALSE(IsInk(image.pixel(x, y + nSpacing / 2))) << "between lines " << i;
                }
            }
            // Each head of a stem, hollow ones too, fills a third of a box at
            // its step somewhere across the stem's item; a staff line through
            // the box alone would not.
            for (const int nItem : pRow->GetItems()) {
                const CDisplayItem* pItem = pRow->GetPools().items.Get(nItem);
                const CStemChunk* pStem = pItem != nullptr ? TagCast<CStemChunk>(pItem->GetChunk()) : nullptr;
                // The articulation zones above and below are items of the stem too.
                if (pStem == nullptr || (pItem->GetFlags() & CDisplayItem::flagZones) != 0)
                    continue;
                const int nHalf = nSpacing / 3;
                const int x1 = nMargin + paint.ToDevice(pRow->GetLeft() + pItem->GetLeft());
                const int x2 = nMargin + paint.ToDevice(pRow->GetLeft() + pItem->GetRight());
                for (int i = 0; i < pStem->GetHeadCount(); ++i) {
                    const int y = nMargin + paint.StepToY(pStem->GetHead(i)->GetPitchPosition());
                    int nBest = 0;
                    for (int x = x1; x <= x2; ++x)
                        nBest = std::max(nBest, InkAround(image, x, y, nHalf, nHalf));
                    EXPECT_GE(nBest, (2 * nHalf + 1) * (2 * nHalf + 1) / 3) << "head at " << x1 << "," << y;
                    ++nHeads;
                }
            }
        }
    }
    EXPECT_EQ(nRows, 2);
    EXPECT_EQ(nHeads, 5);
}

TEST_F(Tonvia4ViewTest, ShowsOnlyPleaseWaitWhileTheDocumentIsBusyAndRepaintsWhenItIsFree)
{
    const CRect rectPage = pView->GetContext()->GetPaintContext().GetPageRect(0);
    const int x = CTonvia4View::RULER_MARGIN + rectPage.left + 10;
    const int y = CTonvia4View::RULER_MARGIN + rectPage.top + 10;
    document.bBusy = true;
    EXPECT_EQ(Render().pixel(x, y) & 0xFFFFFF, 0xCCCCCCu);
    pView->OnTimer(CTonvia4View::TIMER_BUSY);
    EXPECT_EQ(Render().pixel(x, y) & 0xFFFFFF, 0xCCCCCCu);
    document.bBusy = false;
    pView->OnTimer(CTonvia4View::TIMER_BUSY);
    EXPECT_EQ(Render().pixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
    // Timers 5 and 6 are the view's own; the others reach the document.
    pView->OnTimer(CTonvia4View::TIMER_AFTER_OPENING);
    pView->OnTimer(CTonvia4View::TIMER_AUTOSAVE);
    pView->OnTimer(7);
    EXPECT_EQ(document.timers, (std::vector<UINT_PTR>{CTonvia4View::TIMER_AUTOSAVE, 7}));
}

TEST_F(Tonvia4ViewTest, PagePointsLieInsideTheRulerMarginsAndFollowTheScrollPosition)
{
    EXPECT_EQ(pView->ToPagePoint(CPoint(20, 20)), CPoint(0, 0));
    pView->OnVScroll(SB_LINEDOWN, 0, nullptr);
    const CPoint ptScroll = pView->GetScrollPosition();
    EXPECT_GT(ptScroll.y, 0);
    EXPECT_EQ(pView->ToPagePoint(CPoint(25, 30)), CPoint(5 + ptScroll.x, 10 + ptScroll.y));
}

TEST_F(Tonvia4ViewTest, DeferredScrollRunsFromTheEventLoopAndNotAtAllOnceTheViewIsGone)
{
    pView->PostDeferredCall(&CTonvia4View::OnVScroll, SB_LINEDOWN, nullptr);
    EXPECT_EQ(pView->GetScrollPosition().y, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(pView->GetScrollPosition().y, 0);

    pView->PostDeferredCall(&CTonvia4View::OnVScroll, SB_LINEDOWN, nullptr);
    pView.reset();
    QCoreApplication::sendPostedEvents();
}

TEST_F(Tonvia4ViewTest, AnImagePaneLeftAloneIsItsOwnPartnerAndHandlesKeysAndTheWheelInPlace)
{
    pView->SetPaneRole(0, 1);
    EXPECT_EQ(pView->GetPartnerView(), pView.get());
    pView->OnKeyDown(VK_END, 1, 0);
    const int nBottom = pView->GetScrollPosition().y;
    EXPECT_GT(nBottom, 0);
    EXPECT_TRUE(pView->OnMouseWheel(0, 120, CPoint(100, 100)));
    EXPECT_LT(pView->GetScrollPosition().y, nBottom);
}

// The score pane on the left and the image pane on the right of a score
// window's splitter, both over the fixture.
class ScoreWindowPanesTest : public testing::Test {
protected:
    class Splitter : public CSplitterWnd {
    public:
        void SetScrollStyle(DWORD) override {}
    };

    ScoreWindowPanesTest()
    {
        settings.SetDword(1566, 0xFFFFFF);
        auto* pInner = new QWidget();
        auto* pLayout = new QHBoxLayout(pInner);
        pLayout->setContentsMargins(0, 0, 0, 0);
        subWindow.setWidget(pInner);
        frame.m_hWnd = &subWindow;
        splitter.CreateStatic(&frame, 1, 2);
        for (int col = 0; col < 2; ++col) {
            splitter.CreateView(0, col, RUNTIME_CLASS(CTonvia4View), CSize(100, 100), nullptr);
            Pane(col)->m_hWnd->resize(500, 400);
            Pane(col)->SetPaneRole(col == 0 ? 1 : 0, 2);
            document.AddView(Pane(col));
        }
        for (int col = 0; col < 2; ++col)
            Pane(col)->OnInitialUpdate();
    }
    ~ScoreWindowPanesTest() override
    {
        splitter.DestroyPanes();
        frame.m_hWnd = nullptr;
    }
    CTonvia4View* Pane(int col) const { return static_cast<CTonvia4View*>(splitter.GetPane(0, col)); }
    QString PaneText(int nPane) const { return frame.FindStatusBar()->GetPane(nPane)->text(); }

    page_test::SettingsScope settings;
    ViewTestDocument document;
    QMdiSubWindow subWindow;
    CFrameWnd frame;
    Splitter splitter;
};

TEST_F(ScoreWindowPanesTest, PanesArePartnersShareTheZoomAndTheScorePaneWritesTheStatusBar)
{
    EXPECT_EQ(Pane(0)->GetPartnerView(), Pane(1));
    EXPECT_EQ(Pane(1)->GetPartnerView(), Pane(0));
    EXPECT_GT(Pane(0)->GetZoom(), 0.0);
    EXPECT_EQ(Pane(1)->GetZoom(), Pane(0)->GetZoom());

    ASSERT_NE(frame.FindStatusBar(), nullptr);
    Pane(0)->SetZoom(1.5);
    EXPECT_EQ(PaneText(CTonvia4View::PANE_PART), " Part 1 / 1");
    EXPECT_EQ(PaneText(CTonvia4View::PANE_PAGE), " Page 1 / 1");
    EXPECT_EQ(PaneText(CTonvia4View::PANE_PAGE_NAME),
              QString(" %1").arg(QString::fromStdString(
                  Pane(0)->GetContext()->GetCurrentPage()->GetPageRecord().name)));
    const int nPercent = static_cast<int>(std::ceil(Pane(0)->GetZoomPercent()));
    EXPECT_EQ(PaneText(CTonvia4View::PANE_ZOOM), QString("%1%").arg(nPercent, 3));
}

TEST_F(ScoreWindowPanesTest, SideBySidePanesScrollTogetherHorizontallyOnlyAndTheWheelMovesBoth)
{
    Pane(0)->OnHScroll(SB_LINEDOWN, 0, nullptr);
    EXPECT_GT(Pane(0)->GetScrollPosition().x, 0);
    EXPECT_EQ(Pane(1)->GetScrollPosition().x, Pane(0)->GetScrollPosition().x);

    Pane(1)->OnVScroll(SB_LINEDOWN, 0, nullptr);
    EXPECT_GT(Pane(1)->GetScrollPosition().y, 0);
    EXPECT_EQ(Pane(0)->GetScrollPosition().y, 0);

    Pane(0)->OnMouseWheel(0, -120, CPoint(100, 100));
    EXPECT_GT(Pane(0)->GetScrollPosition().y, 0);
    EXPECT_EQ(Pane(1)->GetScrollPosition().y, 2 * Pane(0)->GetScrollPosition().y);
}

TEST_F(ScoreWindowPanesTest, ThePositionPaneAndTheRulerScaleFollowTheDisplayUnit)
{
    CTonvia4View* pView = Pane(0);
    pView->SetZoom(2.0);
    const CPoint ptOrigin = pView->GetContext()->GetCurrentPageOrigin(false);
    const struct {
        int nUnit;
        int nSign;
        const char* pszText;
        double dScale;
    } cases[] = {
        {1, 1, " 2.0,2.5 cm", 72.0},
        {0, -1, " 0.79,1.00 inches", 182.88},
        {2, 1, "", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nUnit);
        settings.SetInt(CScrollZoomView::PROPERTY_DISPLAY_UNIT, c.nUnit);
        pView->ShowPositionInStatusBar(
            tagViewPosition{CPoint(), CPoint(ptOrigin.x + c.nSign * 7200, ptOrigin.y + c.nSign * 9144), 0});
        EXPECT_EQ(PaneText(CTonvia4View::PANE_POSITION), c.pszText);
        EXPECT_DOUBLE_EQ(pView->GetRulerScale(), c.dScale);
    }
}

} // namespace
} // namespace tv
