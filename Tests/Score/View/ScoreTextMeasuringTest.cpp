// A score opened into a document that has a score view: its texts are
// measured with the view's window before the parts are laid out.

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Mac/MacMFC/Wnd.h"
#include "Score/ChunkTextList.h"
#include "../GridTestSupport.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "../ScorePageTestSupport.h"
#include "../ScoreTestModel.h"
#include "Score/SystemManager.h"
#include "Score/TextChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Score/View/ScoreViewDocument.h"
#include "Score/View/Tonvia4View.h"
#include "../ViewedScoreDocument.h"

#include <QSplitter>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

// Checks that the score view's window supplies the text widths, comparing the values stored in the
// chunks with those a CTextDataDrawer gives on the same view's DC. Two tests write a sung score to
// ZUZ bytes and load it back, one with a pane attached and one without; the third places a text by
// hand and asks the view to measure it. The pane has to be attached before LoadZuz, because the
// widths are expected as soon as loading returns. A layout run is detected by reading the score's
// layout revision before and after the step under test.
constexpr int MEASURING_LYRIC_STYLE = 1;

// An empty score document that shows its views the score.
class MeasuringDocument : public scoretest::ViewedScoreDocument, public CScoreViewDocument {
public:
    // The override is const but returns a mutable pointer, hence the cast. The score is a member,
    // so the pointer lasts only as long as this document.
    CScore* GetScore() const override { return const_cast<CScore*>(&score); }
    COperationManager* GetOperationManager() const override { return nullptr; }
    bool IsBusy() const override { return false; }
    BOOL IsReady() const override { return TRUE; }
    void OnTimer(UINT_PTR) override {}

    CScore score;
};

// A score pane of 800 x 600 in a splitter window, showing the document.
struct MeasuringPane {
    explicit MeasuringPane(CDocument& document)
    {
        // The splitter gets its size first, then the parent wraps it, and only then can the view
        // be created as a child of that parent.
        pSplitter->resize(800, 600);
        parent.Attach(pSplitter.get());
        pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &parent, 0xE900, nullptr);
        pView->SetPaneRole(1, 1);
        document.AddView(pView.get());
    }

    // Members are destroyed in reverse order: first the view, then its parent, and last the widget
    // the parent was attached to.
    std::unique_ptr<QSplitter> pSplitter = std::make_unique<QSplitter>();
    CWnd parent;
    std::unique_ptr<CTonvia4View> pView = std::make_unique<CTonvia4View>();
};

// The ZUZ bytes of a one-staff, two-bar score whose first bar sings
// "Hal-le-lujah" under three notes.
CZuzWriter WriteSungScore()
{
    // Declared before the score that points to it, so it outlives that score.
    scoretest::SettingsDocument document({});
    CScore source;
    source.SetDocument(&document);
    // An id the document's counter does not give the objects of the part.
    auto pPart = std::make_unique<CPart>(1000);
    pPart->InitEmpty(&source, &source.GetObjectIdCounter());
    scoretest::BuildGrid(*pPart->GetSystemManager(), 1, 2);
    // The system index picks the bar and the measure index the staff, so 0 and 1 with measure 0
    // are the two bars of the single staff.
    for (int k = 0; k < 2; ++k)
        pPart->GetSystemManager()->GetSystem(k)->GetMeasure(0)->SetShown(nullptr, TRUE);
    // Taken before the part is moved into the score. Moving the unique_ptr hands over ownership
    // without relocating the part, so the pointer can still be used below.
    CMeasure* pMeasure = pPart->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    source.AddPart(std::move(pPart));
    const struct {
        int nPosition;
        const char* pszText;
        char chSeparator;
    } syllables[] = {{0x1000, "Hal", '-'}, {0x3000, "le", '-'}, {0x5000, "lujah", ' '}};
    // The three events get ids 900 to 902, clear of the part's 1000.
    int nId = 900;
    for (const auto& syllable : syllables)
        scoretest::PlaceEvent(pMeasure, syllable.nPosition, nId++, {scoretest::QUARTER})
            ->StoreLyric(tagLyric(syllable.pszText, syllable.chSeparator, 0), 0);
    source.UpdateTimePositions();
    CZuzWriter writer{CString()};
    // A fatal ASSERT needs a function returning void, so a failed write is only recorded here and
    // the writer is still returned.
    EXPECT_TRUE(source.Write(writer, FALSE));
    return writer;
}

// The width the score's lyric style gives the text.
int LyricWidth(CDC& dc, const CScore& score, const CString& strText)
{
    const CChunkTextList text(Utf8ToUtf32(strText.GetString()), MEASURING_LYRIC_STYLE);
    return CTextDataDrawer(&dc, &text, &score.GetTextStyles(), 100.0, false).GetLineWidth(0);
}

std::vector<CVerticalEventChunk*> FirstBarEvents(const CScore& score)
{
    std::vector<CVerticalEventChunk*> events;
    score.GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0)->CollectVerticalEvents(events);
    return events;
}

TEST(ScoreTextMeasuring, AScoreOpenedUnderAViewHasItsSyllablesMeasuredBeforeItIsLaidOut)
{
    page_test::SettingsScope settings;
    MeasuringDocument document;
    MeasuringPane pane(document);
    CTonvia4View* pView = pane.pView.get();

    CZuzWriter writer = WriteSungScore();
    CZuzReader reader(writer, &document);
    // Read after the pane is attached, so that a different value later can only come from the
    // load.
    const int nRevision = document.score.GetLayoutRevision();
    ASSERT_TRUE(document.score.LoadZuz(&document, reader));

    // Laid out once the widths were there.
    EXPECT_NE(document.score.GetLayoutRevision(), nRevision);
    EXPECT_FALSE(document.score.GetLayoutPages().empty());
    const std::vector<CVerticalEventChunk*> events = FirstBarEvents(document.score);
    // Fatal, because events[0] and events[2] are indexed below.
    ASSERT_EQ(events.size(), 3u);
    CDC* pDC = pView->GetDC();
    for (const CVerticalEventChunk* pEvent : events) {
        const tagLyric syllable = pEvent->GetLyric(0);
        SCOPED_TRACE(syllable.text.GetString());
        // Equality alone would also pass if both widths were 0.
        EXPECT_GT(syllable.width, 0);
        EXPECT_EQ(syllable.width, LyricWidth(*pDC, document.score, syllable.text));
    }
    pView->ReleaseDC(pDC);
    // "lujah" must come out wider than "Hal", which a single fixed width for every syllable would
    // fail.
    EXPECT_GT(events[2]->GetLyric(0).width, events[0]->GetLyric(0).width);

    // The view draws that layout: one lyric item per sung event.
    pView->m_hWnd->resize(800, 600);
    pView->OnInitialUpdate();
    // The grabbed picture is discarded; the call is made for the painting it forces.
    pView->m_hWnd->grab();
    const CLayoutPage* pPage = pView->GetContext()->GetCurrentPage();
    ASSERT_NE(pPage, nullptr);
    ASSERT_FALSE(pPage->GetLines().empty());
    EXPECT_EQ(pPage->GetLines().front()->GetRows().front()->GetLyricItems().size(), 3u);
}

TEST(ScoreTextMeasuring, WithoutAViewNothingIsMeasuredOrLaidOut)
{
    MeasuringDocument document;
    CZuzWriter writer = WriteSungScore();
    CZuzReader reader(writer, &document);
    ASSERT_TRUE(document.score.LoadZuz(&document, reader));
    EXPECT_TRUE(document.score.GetLayoutPages().empty());
    // An unmeasured syllable has width 0, unlike the text chunk in the next test, which starts at
    // -1.
    for (const CVerticalEventChunk* pEvent : FirstBarEvents(document.score))
        EXPECT_EQ(pEvent->GetLyric(0).width, 0);
}

TEST(ScoreTextMeasuring, TheViewGivesATextItsBoxInTheViewsFontAndLaysTheScoreOutAgain)
{
    page_test::SettingsScope settings;
    MeasuringDocument document;
    auto pPart = std::make_unique<CPart>(1000);
    pPart->InitEmpty(&document.score, &document.score.GetObjectIdCounter());
    scoretest::BuildGrid(*pPart->GetSystemManager(), 1, 1);
    CMeasure* pMeasure = pPart->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    pMeasure->SetShown(nullptr, TRUE);
    document.score.AddPart(std::move(pPart));
    CTextChunk* pText = scoretest::Place<CTextChunk>(pMeasure, 0x2000, 900);
    // This text uses style 0, not the lyric style 1 of the syllables.
    pText->SetText(nullptr, CChunkTextList(U"Allegro con brio", 0));
    ASSERT_EQ(pText->GetWidth(), -1) << "not measured yet";

    // A view without a document has no score to measure.
    CTonvia4View alone;
    EXPECT_FALSE(alone.MeasureScoreTexts());

    MeasuringPane pane(document);
    CTonvia4View* pView = pane.pView.get();
    const int nRevision = document.score.GetLayoutRevision();
    EXPECT_TRUE(pView->MeasureScoreTexts());
    EXPECT_NE(document.score.GetLayoutRevision(), nRevision);

    CDC* pDC = pView->GetDC();
    CTextDataDrawer drawer(pDC, &pText->GetText(), &document.score.GetTextStyles(), 100.0, false);
    // Rules out the initial -1 as well as an empty box.
    EXPECT_GT(pText->GetWidth(), 0);
    // The box is as wide as the widest line and as high as all lines together.
    EXPECT_EQ(pText->GetWidth(), drawer.GetMaxLineWidth());
    EXPECT_EQ(pText->GetHeight(), drawer.GetTotalHeight());
    pView->ReleaseDC(pDC);
}

} // namespace
} // namespace tv
