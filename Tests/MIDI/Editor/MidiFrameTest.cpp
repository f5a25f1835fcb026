// The MIDI frames: the conversion hint of a document read from a MIDI file,
// the karaoke frame's place, the pending show command, the piano-roll
// frame's splitter and a frame closed by its view.

#include "../../Mac/MacMFC/ModalDriver.h"
#include "MidiLaneTestView.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/CreateContext.h"
#include "Mac/MacMFC/MDIFrameWnd.h"
#include "Mac/MacMFC/MdiArea.h"
#include "MIDI/Editor/MidiFrame.h"
#include "MIDI/MidiHint.h"
#include "MIDI/MidiTrack.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <QApplication>
#include <QCheckBox>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace tv {

// A piano-roll frame whose lower panes are test lane views.
class CMidiLaneTestFrame : public CMidiFrame {
    DECLARE_DYNCREATE(CMidiLaneTestFrame)
public:
    // Set in the constructor so that the class is known before LoadFrame builds the panes. The
    // upper pane's class comes from the create context instead.
    CMidiLaneTestFrame() { m_pLowerPaneClass = RUNTIME_CLASS(CMidiLaneTestView); }
};

IMPLEMENT_DYNCREATE(CMidiLaneTestFrame, CMidiFrame)

namespace {

// The application setting of the hint, declared as the application does.
class MidiConversionHintTest : public testing::Test {
protected:
    // The settings in force are remembered first, because the body then installs the fixture's own
    // in their place.
    MidiConversionHintTest() : m_pPreviousSettings(GetSettings())
    {
        settings.CreateInternalSet(false);
        auto pHint = std::make_unique<CPropertyItem_bool>(PROPERTY_SHOW_MIDI_CONVERSION_HINT);
        // The hint starts switched on, so a test that sees no box has another cause for it.
        pHint->Init(true, false);
        settings.GetInternalSet()->AddItem(std::move(pHint));
        SetSettings(&settings);
    }
    // This runs before the member settings is destroyed, so the global pointer does not outlive
    // what it points to.
    ~MidiConversionHintTest() override { SetSettings(m_pPreviousSettings); }

    // Whether the hint came; its box closed with OK, the tick taken away
    // when asked.
    static bool ShowHint(CDocument& doc, bool bUntick)
    {
        bool bShown = false;
        ModalDriver driver([&](TVQtDialog* pForm) {
            // The callback answers true only for the hint's box, which it closes, and false for a
            // form that belongs to another dialog.
            auto* pBox = dynamic_cast<CCheckedMessageBox*>(pForm->GetOwner());
            if (pBox == nullptr)
                return false;
            bShown = true;
            auto* pCheck = pForm->findChild<QCheckBox*>();
            // A missing check box is recorded without leaving the callback, so that the box is
            // still closed below and the modal call can return.
            EXPECT_NE(pCheck, nullptr);
            if (pCheck != nullptr) {
                EXPECT_TRUE(pCheck->isChecked());
                if (bUntick)
                    pCheck->click();
            }
            pBox->OnOK();
            return true;
        });
        ModalFailSafe failSafe;
        CMidiBaseFrame::ShowConversionHint(&doc);
        // The box must have been closed by the driver and not by the fail-safe.
        EXPECT_FALSE(failSafe.Fired());
        return bShown;
    }

    IPropertiesOwner settings;

private:
    IPropertiesOwner* m_pPreviousSettings;
};

TEST_F(MidiConversionHintTest, AMidiFileDocumentShowsTheHintUntilItIsLeftTicked)
{
    midieditortest::MidiViewDocument doc;
    // The tick stands for not showing the hint again. Unticked in the first call, it leaves the
    // setting true and the box returns; left ticked in the second, it turns the setting false, and
    // the third call shows nothing.
    EXPECT_TRUE(ShowHint(doc, true));
    EXPECT_TRUE(settings.GetBool(PROPERTY_SHOW_MIDI_CONVERSION_HINT));
    EXPECT_TRUE(ShowHint(doc, false));
    EXPECT_FALSE(settings.GetBool(PROPERTY_SHOW_MIDI_CONVERSION_HINT));
    EXPECT_FALSE(ShowHint(doc, false));
}

TEST_F(MidiConversionHintTest, ADocumentWithItsOwnScoreShowsNoHint)
{
    midieditortest::ScoredMidiViewDocument scored;
    EXPECT_FALSE(ShowHint(scored, false));
    // The setting is still true, so it was the document's own score that held the hint back.
    EXPECT_TRUE(settings.GetBool(PROPERTY_SHOW_MIDI_CONVERSION_HINT));
    // Nor does a document that is not a score document.
    struct PlainDocument : public CDocument {
        // The document lives on the stack, so the framework must not delete it.
        PlainDocument() { m_bAutoDelete = FALSE; }
    } plain;
    EXPECT_FALSE(ShowHint(plain, false));
}

TEST(MidiFrames, TheKaraokeFrameTakesTheTopThirdOfTheMdiArea)
{
    EXPECT_EQ(CMidiKaraokeFrame::GetKaraokeRect(CRect(0, 0, 1200, 900)), CRect(0, 0, 1200, 300));
    // The height is divided as a whole number: 601 / 3 gives 200 and the rest is dropped.
    EXPECT_EQ(CMidiKaraokeFrame::GetKaraokeRect(CRect(0, 0, 800, 601)), CRect(0, 0, 800, 200));
    EXPECT_TRUE(CMidiKaraokeFrame::GetKaraokeRect(CRect()).IsRectEmpty());
}

TEST(MidiFrames, ThePendingShowCommandIsTakenOnce)
{
    // -1 means that no command is pending. Taking a command puts this value back, so one command
    // cannot reach two frames.
    EXPECT_EQ(TakePendingFrameShowCommand(), -1);
    SetPendingFrameShowCommand(3);
    EXPECT_EQ(TakePendingFrameShowCommand(), 3);
    EXPECT_EQ(TakePendingFrameShowCommand(), -1);
}

// A main window whose MDI area is 1000 x 900 pixels, as the application's
// main window while it lives; frames opened in it on lane views.
class MidiFrameWindowTest : public testing::Test {
protected:
    // Stands in for a main window without loading a frame: it wraps a plain widget and hands out
    // the MDI area inside it. The widget owns the area through Qt's parent link, so m_pArea is a
    // plain pointer and must not be deleted.
    class MainFrame : public CMDIFrameWnd {
    public:
        MainFrame() : m_pWindow(std::make_unique<QWidget>()), m_pArea(new TVQtMdiArea(m_pWindow.get()))
        {
            m_pWindow->resize(1000, 900);
            m_pArea->setGeometry(0, 0, 1000, 900);
            // The handle has to be in place before AttachWidget ties this object to the widget.
            m_hWnd = m_pWindow.get();
            AttachWidget();
            m_dwFrameStyle = WS_OVERLAPPEDWINDOW;
        }
        // The tie to the widget is cut here, while the widget still exists; m_pWindow deletes it
        // right after this body.
        ~MainFrame() override { Detach(); }
        QMdiArea* GetMDIArea() override { return m_pArea; }

        // Must stay declared before m_pArea, whose initialiser already uses this window as its
        // parent.
        std::unique_ptr<QWidget> m_pWindow;
        QMdiArea* m_pArea;
    };

    MidiFrameWindowTest()
    {
        main.m_pWindow->show();
        AfxGetModuleState()->m_pMainWnd = &main;
    }
    ~MidiFrameWindowTest() override
    {
        // Each pointer turns null when its widget is deleted, so a frame that a test has already
        // closed is skipped and not destroyed twice.
        for (QPointer<QWidget>& pWidget : m_frames) {
            if (auto* pFrame = dynamic_cast<CFrameWnd*>(pWidget != nullptr ? CWnd::FromHandle(pWidget.data()) : nullptr))
                pFrame->DestroyWindow();
        }
        // The deletions that DestroyWindow leaves pending are run now, while the main window and
        // the documents still exist.
        Flush();
        AfxGetModuleState()->m_pMainWnd = nullptr;
    }

    // The posted tasks and deletions run.
    static void Flush()
    {
        // processEvents does not carry out deferred deletions when called outside an event loop,
        // so these are sent explicitly in a second step.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Creates a frame of the given class on the document, with a lane view as its upper pane, and
    // gives it its first update. On failure it records the error and returns null, so callers
    // assert the result before using it. Only the widget is remembered, for the fixture's
    // destructor to close.
    template <class Frame>
    Frame* Open(CDocument& doc)
    {
        auto* pFrame = new Frame;
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CMidiLaneTestView);
        context.m_pCurrentDoc = &doc;
        if (!pFrame->LoadFrame(0, WS_OVERLAPPEDWINDOW, &main, &context)) {
            ADD_FAILURE() << "no frame";
            return nullptr;
        }
        pFrame->InitialUpdateFrame(&doc, TRUE);
        m_frames.emplace_back(pFrame->m_hWnd);
        return pFrame;
    }

    // A document that outlives the frames opened on it.
    template <class Document>
    Document& NewDocument()
    {
        // The reference stays valid after the move and while the vector grows, because the vector
        // holds pointers and the document itself does not move.
        auto pDocument = std::make_unique<Document>();
        Document& document = *pDocument;
        m_documents.push_back(std::move(pDocument));
        return document;
    }

    MainFrame main;

private:
    // Members are destroyed only after the destructor's body has closed the frames, which is what
    // lets the documents outlive the views on them.
    std::vector<std::unique_ptr<CDocument>> m_documents;
    std::vector<QPointer<QWidget>> m_frames;
};

TEST_F(MidiFrameWindowTest, ASplitPaneShowsWhatTheUpperPaneShowsAndGoesWithDeleteRow)
{
    auto& doc = NewDocument<midieditortest::TwoPartDocument>();
    auto* pFrame = Open<CMidiLaneTestFrame>(doc);
    ASSERT_NE(pFrame, nullptr);
    pFrame->m_hWnd->resize(800, 600);
    Flush();
    CMidiSplitter& splitter = pFrame->GetSplitter();
    ASSERT_EQ(splitter.GetRowCount(), 2) << "made with the lower pane, which has no room yet";
    auto* pUpper = dynamic_cast<CMidiLaneTestView*>(splitter.GetPane(0, 0));
    ASSERT_NE(pUpper, nullptr);
    // Whichever row is named, it is the lower pane that goes: row 0 is asked for here and the
    // upper view remains.
    splitter.DeleteRow(0);
    EXPECT_EQ(splitter.GetRowCount(), 1);
    EXPECT_EQ(splitter.GetPane(0, 0), pUpper) << "the upper pane stays";
    splitter.DeleteRow(0);
    EXPECT_EQ(splitter.GetPane(0, 0), pUpper) << "nothing with one row";

    // The upper pane is moved to the second part and given its own time kind, header width, scale
    // and scroll, so that each value found in the new pane below must have been copied from it.
    pUpper->SetTrack(doc.Track(1));
    pUpper->SetPart(doc.Part(1));
    pUpper->SetTimeKind(CMidiTrackEvent::timePlayed);
    pUpper->SetHeaderWidth(70);
    pUpper->SetScaleX(1.0);
    pUpper->ScrollToPosition(CPoint(300, 0));
    // Makes sure that the view could really scroll to 300 and was not stopped short, or the
    // comparison after the split would prove little.
    ASSERT_EQ(pUpper->GetScrollPosition().x, 300);

    // The earlier lower pane was deleted, so this split has to create a new view and set it up
    // from the upper one.
    ASSERT_TRUE(splitter.SplitRow(200));
    auto* pLower = dynamic_cast<CMidiLaneTestView*>(splitter.GetPane(1, 0));
    ASSERT_NE(pLower, nullptr);
    EXPECT_EQ(pLower->GetDocument(), &doc);
    EXPECT_EQ(pLower->GetPart(), doc.Part(1));
    EXPECT_EQ(pLower->GetTrack(), doc.Track(1));
    EXPECT_EQ(pLower->GetTimeKind(), CMidiTrackEvent::timePlayed);
    EXPECT_EQ(pLower->GetHeaderWidth(), 70);
    EXPECT_DOUBLE_EQ(pLower->GetScaleX(), 1.0);
    EXPECT_EQ(pLower->GetScrollPosition().x, 300);
    EXPECT_EQ(pUpper->GetScrollPosition().x, 300) << "the upper pane does not jump";

    // Either pane's scale and scroll reach the other.
    pLower->SetScaleX(0.25);
    // The change was made in the lower pane, so the link works upwards too and not just from the
    // upper pane down.
    EXPECT_DOUBLE_EQ(pUpper->GetScaleX(), 0.25);

    splitter.DeleteRow(0);
    EXPECT_EQ(splitter.GetRowCount(), 1);
    EXPECT_EQ(splitter.GetPane(0, 0), pUpper);
    EXPECT_EQ(splitter.GetPane(1, 0), nullptr);
}

TEST_F(MidiFrameWindowTest, ResizingASplitFrameKeepsTheRatioOfThePanes)
{
    auto& doc = NewDocument<midieditortest::TwoPartDocument>();
    auto* pFrame = Open<CMidiLaneTestFrame>(doc);
    ASSERT_NE(pFrame, nullptr);
    pFrame->m_hWnd->resize(800, 500);
    Flush();
    QSplitter* pSplitter = pFrame->GetSplitter().GetSplitter();
    const int nTotal = pSplitter->sizes().value(0) + pSplitter->sizes().value(1);
    // The lower size is the remainder and not a quarter of its own, so that rounding loses no
    // pixel: a total of 490 gives 367 and 123.
    pSplitter->setSizes({nTotal * 3 / 4, nTotal - nTotal * 3 / 4});
    pFrame->m_hWnd->resize(800, 800);
    Flush();
    const QList<int> sizes = pSplitter->sizes();
    // Asserted because the next line divides by this height.
    ASSERT_GT(sizes.value(1), 0);
    // Whole pixels cannot hold the ratio of 3 to 1 exactly, hence the tolerance.
    EXPECT_NEAR(static_cast<double>(sizes.value(0)) / sizes.value(1), 3.0, 0.1);
}

TEST(MidiSplitterHeights, TheRowsShareTheHeightInTheirRatioAboveTheirMinimums)
{
    // The lower row's share is worked out and rounded down, and the upper row takes what is left:
    // 801 * 100 / 400 gives 200 and leaves 601. In the third case the share would be 100 * 10 /
    // 910, about 1, so it is raised to the minimum of 10. When the height is below the sum of the
    // minimums, as 15 is below 20, the upper row gets it all.
    const struct {
        int nHeight, cyUpper, cyLower, cyMinUpper, cyMinLower;
        int nExpectedUpper, nExpectedLower;
    } cases[] = {
        {800, 300, 100, 10, 10, 600, 200},
        {801, 300, 100, 10, 10, 601, 200},   // 200.25 rounds down
        {100, 900, 10, 10, 10, 90, 10},      // the lower row keeps its minimum
        {15, 900, 10, 10, 10, 15, 0},        // both minimums do not fit
        {400, 300, 0, 10, 10, 400, 0},       // a collapsed lower row stays collapsed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nHeight << " " << c.cyUpper << ":" << c.cyLower);
        // Starting from -1, which no case expects, shows up a result that was not written.
        int cyUpper = -1;
        int cyLower = -1;
        CMidiSplitter::ShareRowHeights(c.nHeight, c.cyUpper, c.cyLower, c.cyMinUpper, c.cyMinLower, cyUpper, cyLower);
        EXPECT_EQ(cyUpper, c.nExpectedUpper);
        EXPECT_EQ(cyLower, c.nExpectedLower);
    }
}

TEST_F(MidiFrameWindowTest, RemovingTheOnlyPartClosesTheFrameOnceAfterTheUpdate)
{
    auto& doc = NewDocument<midieditortest::LaneDocument>();
    auto* pFrame = Open<CMidiLaneTestFrame>(doc);
    ASSERT_NE(pFrame, nullptr);
    ASSERT_EQ(pFrame->GetSplitter().GetRowCount(), 2);
    // Tracks the widget without owning it and turns null on deletion, so the test can ask about
    // the frame after it is gone.
    QPointer<QWidget> pWidget = pFrame->m_hWnd;
    CMidiPart* pPart = doc.midi.GetPart(0);
    CMidiPartRemoveHint hint(CMidiHint::partRemoving, pPart, pPart->GetObjectId());
    // Both panes hear it, and the document tells its views twice.
    doc.UpdateAllViews(nullptr, CMidiHint::partRemoving, &hint);
    // Two panes hearing two updates make up to four requests to close one frame; the frame must
    // still be destroyed just once.
    doc.UpdateAllViews(nullptr, CMidiHint::partRemoving, &hint);
    EXPECT_FALSE(pWidget.isNull()) << "not from inside the views' update";
    // The closing was only posted during the update, and it is carried out here.
    Flush();
    EXPECT_TRUE(pWidget.isNull());
    // No first position means that both panes have been taken off the document.
    EXPECT_EQ(doc.GetFirstViewPosition(), nullptr);
}

TEST_F(MidiFrameWindowTest, RemovingAnotherPartLeavesTheFrameOnTheNextPart)
{
    auto& doc = NewDocument<midieditortest::TwoPartDocument>();
    auto* pFrame = Open<CMidiLaneTestFrame>(doc);
    ASSERT_NE(pFrame, nullptr);
    auto* pUpper = dynamic_cast<CMidiLaneTestView*>(pFrame->GetSplitter().GetPane(0, 0));
    ASSERT_EQ(pUpper->GetPart(), doc.Part(0));
    CMidiPartRemoveHint hint(CMidiHint::partRemoving, doc.Part(0), doc.Part(0)->GetObjectId());
    doc.UpdateAllViews(nullptr, CMidiHint::partRemoving, &hint);
    // The change to the remaining part happens within the update itself, before any posted work
    // has run.
    EXPECT_EQ(pUpper->GetPart(), doc.Part(1));
    Flush();
    EXPECT_FALSE(QPointer<QWidget>(pFrame->m_hWnd).isNull());
}

TEST_F(MidiFrameWindowTest, TheKaraokeFrameIsAThirdOfTheMdiAreaHigh)
{
    auto& doc = NewDocument<midieditortest::LaneDocument>();
    auto* pFrame = Open<CMidiKaraokeFrame>(doc);
    ASSERT_NE(pFrame, nullptr);
    RECT rectArea{};
    main.GetMDIClientRect(&rectArea);
    // Fixes the height that the expected 300 is a third of; the width is taken from the area as it
    // was measured.
    ASSERT_EQ(rectArea.bottom, 900);
    EXPECT_EQ(pFrame->m_hWnd->size(), QSize(rectArea.right, 300));
}

} // namespace
} // namespace tv
