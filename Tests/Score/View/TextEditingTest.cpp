// The editing context's in-place text editor on a sung melody: the commit
// of each editor kind as one undo step, lyric entry by key syllable by
// syllable and verse by verse, fret entry on a blinking tablature note and
// the selected notes moved a step.

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Resources/ResourceIds.h"
#include "Score/ChunkTextList.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Score/Pagging/EditDialogHooks.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/TextEditor.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TextChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/Operation.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include "../../TestData.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tv {
namespace {

// The one-staff song of 120 bars, a syllable on every quarter, with an
// undo history.
class SongDocument : public CScoreDocument, public COperationDocument {
public:
    // A failed load doesn't throw: it leaves bLoaded false, and the tests that need the song
    // assert bLoaded before touching the score.
    SongDocument()
    {
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
        CZuzReader reader(CString(TV_TEST_DATA "/zuz/many_pages.zuz"), nullptr);
        // The && keeps LoadZuz from running on a file that could not be read.
        bLoaded = reader.LoadFile() && score.LoadZuz(this, reader);
        score.InvalidateLayout(nullptr);
    }

    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }
    // This manager records into the history. Setup that must not count as an undo step uses its
    // own COperationManager with a null history instead.
    COperationManager* GetOperationManager() override { return &manager; }
    BOOL SetBusy(BOOL) override { return FALSE; }
    CScorePathRoot* GetScorePathRoot() override { return &score; }
    CMidiPathRoot* GetMidiPathRoot() override { return nullptr; }
    void SetModifiedFlag(BOOL) override {}
    void OnAutosaveEdit() override {}

    bool bLoaded = false;
    CScore score;
    // Members are built in declaration order, so the history exists before the manager is given
    // its address. Keep the history above the manager.
    COperationHistory history{this};
    COperationManager manager{this, &history, &m_counter};

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter{100000};
};

// A view whose DC draws on an image; it keeps its timers and counts its
// updates.
class ImageView : public IEditingView {
public:
    // The painter opens on the image during construction, so image must stay declared before dc.
    // Members are destroyed in reverse, so the image also outlives the DC.
    ImageView() : image(1200, 900, QImage::Format_RGB32), dc(nullptr, new QPainter(&image), nullptr)
    {
        image.fill(Qt::white);
    }
    // Each request gets the same DC and the release does nothing, so whatever state is set on it
    // carries over to the next request.
    CDC* GetEditingDC() override { return &dc; }
    void ReleaseEditingDC(CDC*) override {}
    // Only the point is kept, and it comes back as the scroll position. The other two arguments
    // are ignored.
    void ScrollToPoint(CPoint pt, int, BOOL) override { ptScroll = pt; }
    CPoint GetEditingScrollPosition() const override { return ptScroll; }
    CRect GetEditingClientRect() const override { return CRect(0, 0, 1200, 900); }
    // Nothing here ever fires. A test looks up the entry to see that a timer runs and calls the
    // context's OnTimer itself. Starting an id again replaces its interval, and killing it removes
    // the entry, so count() is 0 or 1.
    void SetEditingTimer(UINT_PTR nIDEvent, UINT nElapse) override { timers[nIDEvent] = nElapse; }
    void KillEditingTimer(UINT_PTR nIDEvent) override { timers.erase(nIDEvent); }
    void RepaintView() override {}
    // Only rectangle repaints are recorded. RepaintView leaves no trace, so a test on this list
    // sees nothing of a full repaint.
    void RepaintRect(const CRect& rect) override { repainted.push_back(rect); }
    void UpdateAllViews() override { ++nUpdates; }
    void UpdateRulers() override {}
    BOOL IsInPrintPreview() const override { return FALSE; }
    IEditingView* GetPartnerEditingView() const override { return nullptr; }

    QImage image;
    CDC dc;
    CPoint ptScroll;
    std::map<UINT_PTR, UINT> timers;
    std::vector<CRect> repainted;
    int nUpdates = 0;
};

// Writes the score to a memory buffer and returns its bytes, so two states of the score compare
// with ==. The length is passed explicitly because the data may hold zero bytes, and the string
// copies the buffer before the writer goes away.
std::string Snapshot(const CScore& score)
{
    CZuzWriter writer{CString()};
    score.Write(writer, FALSE);
    return std::string(reinterpret_cast<const char*>(writer.GetBuffer()), static_cast<size_t>(writer.GetPosition()));
}

// Holds Shift down for the keys sent while it lives.
class ShiftHeld {
public:
    // The release sits in the destructor so that an ASSERT leaving the scope early can't leave
    // Shift down for the tests that follow. The window is only the target of the key events and is
    // never shown.
    ShiftHeld() { QTest::keyPress(&m_window, Qt::Key_Shift, Qt::ShiftModifier); }
    ~ShiftHeld() { QTest::keyRelease(&m_window, Qt::Key_Shift, Qt::NoModifier); }

private:
    QWindow m_window;
};

// Public, so that the case tables' functions can reach it.
class TextEditingTest : public testing::Test {
public:
    // Brings the layout up to date at a fixed zoom and builds the items of the current row, so
    // tests can look up rows and items at once. The row is checked for null because this also runs
    // when the song failed to load; the test body then reports that.
    TextEditingTest()
    {
        context.SetZoom(10.0);
        context.EnsureSynced();
        if (CLayoutStaffRow* pRow = context.GetCurrentRow())
            pRow->EnsureItemsBuilt();
    }

    // Asks the context on each call instead of keeping the pointer, because a new layout can put
    // another row in its place.
    CLayoutStaffRow* Row() { return context.GetCurrentRow(); }
    // The note columns of the first row, in order.
    std::vector<CVerticalEventChunk*> Columns()
    {
        // Starts at the row's first vertical event and steps on by tag. The cast of the last, null
        // result ends the loop. The order matters: tests use the index to say which note comes
        // next.
        std::vector<CVerticalEventChunk*> columns;
        for (CVerticalEventChunk* p = Row()->FirstVerticalEvent(); p != nullptr;
             p = TagCast<CVerticalEventChunk>(Row()->NextChunk(p, CVerticalEventChunk::TAG)))
            columns.push_back(p);
        return columns;
    }
    // The items must be built before the search, or the chunk may have none in this row yet. The
    // result can be null, so callers assert on it.
    CDisplayItem* ItemOf(CChunk* pChunk)
    {
        Row()->EnsureItemsBuilt();
        return pChunk->FindDisplayItem(Row());
    }
    // The lyric editor on the column's verse (kind 3 + verse), the column
    // current.
    void OpenLyric(CVerticalEventChunk* pColumn, int nVerse)
    {
        // The verse counts from zero: 1 opens the second verse, which is editor kind 3 + 1 = 4. An
        // ASSERT in here leaves only this helper, not the calling test.
        CDisplayItem* pItem = ItemOf(pColumn);
        ASSERT_NE(pItem, nullptr);
        context.MakeObjectCurrent(pItem);
        context.OpenLyricEditor(pItem, CScoreContext::EDITOR_LYRIC_FIRST + nVerse);
        ASSERT_TRUE(context.HasTextEditor());
    }
    // A device point over the first row, x score units into it.
    CPoint PointOverRow(int x)
    {
        // The row's left edge plus x is converted to device units and added to the page's origin.
        // The 20 is taken off after the conversion, so the point lies 20 device units above the
        // row's top at any zoom.
        CPaintContext& paint = context.GetPaintContext();
        const CPoint ptOrigin = paint.GetPageOriginDevice(0);
        return CPoint(ptOrigin.x + paint.ToDevice(Row()->GetLeft() + x),
                      ptOrigin.y + paint.ToDevice(context.GetCurrentLine()->GetRowTop(Row())) - 20);
    }
    // Sends the characters through the context, as the view would, so separators such as "-", "_"
    // and a space can store the syllable and move to the next note. The cast keeps a char above
    // 127 from turning into a huge code through sign extension.
    void Type(const char* lpszText)
    {
        for (const char* p = lpszText; *p != 0; ++p)
            context.OnChar(static_cast<unsigned char>(*p), 0);
    }
    // The text chunks with the tag in the row's measures.
    std::vector<CTextChunk*> TextChunks(LONG tag)
    {
        // The tag is compared first, so the cast is tried only on matching chunks. The result is a
        // separate list, which lets a caller delete the chunks it finds without disturbing a walk
        // over the measure's own list.
        std::vector<CTextChunk*> found;
        for (CMeasure* pMeasure : Row()->GetMeasures())
            for (const auto& pChunk : pMeasure->GetChunks())
                if (pChunk->GetTag() == tag)
                    found.push_back(TagCast<CTextChunk>(pChunk.get()));
        return found;
    }
    UINT LastStepName() const
    {
        // Zero means either that there is no step or that the step has no name, as with typed
        // frets. Tests that must tell the two apart also check the undo count.
        const COperation* pStep = document.history.GetCurrentOperation();
        return pStep != nullptr ? pStep->GetNameId() : 0;
    }
    CString Syllable(CVerticalEventChunk* pColumn, int nVerse) const { return pColumn->GetLyric(nVerse).text; }
    char Separator(CVerticalEventChunk* pColumn, int nVerse) const { return pColumn->GetLyric(nVerse).separator; }
    // A text chunk "Old" (style 2) or a rehearsal mark "B" in the first
    // measure, made without history.
    CTextChunk* AddText(bool bRehearsal)
    {
        // With a null history the insertion leaves the undo count alone, so a test counts only the
        // steps of the edit it is about.
        COperationManager direct(&document, nullptr, &document.GetObjectIdCounter());
        CMeasure* pMeasure = Row()->GetFirstMeasure();
        CTextChunk* pChunk = bRehearsal ? CRehearsalChunk::Insert(&direct, pMeasure, 4000)
                                        : CTextChunk::Insert(&direct, pMeasure, 4000);
        pChunk->SetText(nullptr, CChunkTextList(bRehearsal ? U"B" : U"Old", bRehearsal ? 5 : 2));
        // The chunk went in behind the layout's back. Without this refresh a later ItemOf would
        // have no item to find for it.
        context.RefreshAfterEdit();
        return pChunk;
    }

    SongDocument document;
    ImageView view;
    // The context holds pointers to the score, the manager and the view, so it has to be declared
    // after document and view: built last, destroyed first.
    CScoreContext context{&document.score, &document.manager, &view};
};

// Pins down what the other tests take for granted: enough notes to index up to the sixth, a
// syllable in the first verse under each note, and an empty second verse to type into.
TEST_F(TextEditingTest, TheFixtureIsASungMelody)
{
    ASSERT_TRUE(document.bLoaded);
    ASSERT_NE(Row(), nullptr);
    const auto columns = Columns();
    ASSERT_GE(columns.size(), 8u);
    for (CVerticalEventChunk* pColumn : columns)
        EXPECT_FALSE(pColumn->GetLyric(0).empty);
    EXPECT_TRUE(Row()->IsLyricLineEmpty(1));
}

TEST_F(TextEditingTest, ClosingWithoutAnEditorDoesNothing)
{
    const std::string before = Snapshot(document.score);
    // TRUE asks for a commit, but with no editor open there is nothing to store: no view update,
    // no undo step and the same bytes.
    context.CloseTextEditor(TRUE);
    EXPECT_EQ(view.nUpdates, 0);
    EXPECT_FALSE(document.history.CanUndo());
    EXPECT_EQ(Snapshot(document.score), before);
}

// Runs the cases one after another on the same document. Each opens its editor, takes a snapshot,
// types, closes, checks the result, undoes the step if one is expected and compares the bytes. The
// cleanup at the end of the loop is what keeps a case from seeing the texts of the one before.
TEST_F(TextEditingTest, EachEditorKindCommitsAsOneStepThatUndoesToTheSnapshot)
{
    ASSERT_TRUE(document.bLoaded);
    struct Case {
        const char* name;
        // Opens the editor; answers what is to be typed after clearing it.
        std::function<void(TextEditingTest&)> open;
        // True deletes the whole text with Backspace before typing. False types after the existing
        // text.
        bool bClear;
        const char* lpszTyped;
        UINT nStep;  // 0: no step
        std::function<void(TextEditingTest&)> check;
    };
    const Case cases[] = {
        {"a new text is inserted under the anchor",
         [](TextEditingTest& t) {
             t.context.OpenNewTextEditor(t.context.MakeClickRecord(t.PointOverRow(300), 0),
                                         CScoreContext::EDITOR_NEW_TEXT);
         },
         false, "Allegro", IDS_INSERT_TEXT,
         [](TextEditingTest& t) {
             const auto texts = t.TextChunks(TAG_TEXT);
             ASSERT_EQ(texts.size(), 1u);
             EXPECT_EQ(texts[0]->GetText().GetItem(0), U"Allegro");
             EXPECT_EQ(texts[0]->GetMeasure(), t.Row()->GetFirstMeasure());
         }},
        {"an empty new text inserts nothing",
         [](TextEditingTest& t) {
             t.context.OpenNewTextEditor(t.context.MakeClickRecord(t.PointOverRow(300), 0),
                                         CScoreContext::EDITOR_NEW_TEXT);
         },
         false, "", 0, [](TextEditingTest& t) { EXPECT_TRUE(t.TextChunks(TAG_TEXT).empty()); }},
        {"a new rehearsal mark takes the rehearsal style",
         [](TextEditingTest& t) {
             t.context.OpenNewTextEditor(t.context.MakeClickRecord(t.PointOverRow(300), 0),
                                         CScoreContext::EDITOR_NEW_REHEARSAL);
             // Checked while the editor is still open: the style comes with the kind of editor and
             // isn't first set by the commit.
             EXPECT_EQ(t.context.GetTextEditor()->GetLines().GetKind(), CTextChunk::REHEARSAL_STYLE);
         },
         false, "A", IDS_INSERT_REHEARSAL_NUMBER,
         [](TextEditingTest& t) {
             // Rehearsal marks are found under TAG_FINGERING, not TAG_TEXT.
             const auto marks = t.TextChunks(TAG_FINGERING);
             ASSERT_EQ(marks.size(), 1u);
             EXPECT_EQ(marks[0]->GetText().GetItem(0), U"A");
             EXPECT_EQ(marks[0]->GetText().GetKind(), CTextChunk::REHEARSAL_STYLE);
         }},
        {"an edited text takes the new lines",
         [](TextEditingTest& t) {
             CTextChunk* pChunk = t.AddText(false);
             CDisplayItem* pItem = t.ItemOf(pChunk);
             ASSERT_NE(pItem, nullptr);
             t.context.MakeObjectCurrent(pItem);
             // The point doesn't decide where the typing lands: the loop below moves the caret to
             // the end first, so "er" goes after "Old" and gives "Older".
             t.context.EditTextChunk(t.context.MakeClickRecord(CPoint(-1, -1), 0), pItem, CScoreContext::EDITOR_TEXT);
             EXPECT_TRUE(pChunk->IsEditing());
         },
         false, "er", IDS_CHANGE_TEXT,
         [](TextEditingTest& t) {
             const auto texts = t.TextChunks(TAG_TEXT);
             ASSERT_EQ(texts.size(), 1u);
             EXPECT_EQ(texts[0]->GetText().GetItem(0), U"Older");
             EXPECT_FALSE(texts[0]->IsEditing());
         }},
        {"an emptied text is deleted",
         [](TextEditingTest& t) {
             // The text is put in without history, so the deletion is the single step on record
             // and undoing it must bring "Old" back.
             CTextChunk* pChunk = t.AddText(false);
             CDisplayItem* pItem = t.ItemOf(pChunk);
             ASSERT_NE(pItem, nullptr);
             t.context.MakeObjectCurrent(pItem);
             t.context.EditTextChunk(t.context.MakeClickRecord(CPoint(-1, -1), 0), pItem, CScoreContext::EDITOR_TEXT);
         },
         true, "", IDS_DELETE_TEXT, [](TextEditingTest& t) { EXPECT_TRUE(t.TextChunks(TAG_TEXT).empty()); }},
        {"an emptied rehearsal mark is deleted",
         [](TextEditingTest& t) {
             CTextChunk* pChunk = t.AddText(true);
             CDisplayItem* pItem = t.ItemOf(pChunk);
             ASSERT_NE(pItem, nullptr);
             t.context.MakeObjectCurrent(pItem);
             t.context.EditTextChunk(t.context.MakeClickRecord(CPoint(-1, -1), 0), pItem,
                                     CScoreContext::EDITOR_REHEARSAL);
         },
         true, "", IDS_DELETE_TEXT, [](TextEditingTest& t) { EXPECT_TRUE(t.TextChunks(TAG_FINGERING).empty()); }},
        {"a modified lyric stores the first line as the verse's syllable",
         [](TextEditingTest& t) { t.OpenLyric(t.Columns()[1], 1); }, false, "la", IDS_SET_LYRIC,
         [](TextEditingTest& t) {
             // The second verse was empty before, so "la" can only come from this commit. A line
             // in edit of -1 means the note has no verse under the editor any more.
             EXPECT_STREQ(t.Syllable(t.Columns()[1], 1).GetString(), "la");
             EXPECT_EQ(t.Columns()[1]->GetLyricLineInEdit(), -1);
         }},
        {"an unmodified lyric stores nothing",
         [](TextEditingTest& t) { t.OpenLyric(t.Columns()[1], 0); }, false, "", 0,
         [](TextEditingTest& t) { EXPECT_EQ(t.Columns()[1]->GetLyricLineInEdit(), -1); }},
        {"another kind only closes the editor",
         [](TextEditingTest& t) {
             // Lyric kinds run from 3 to 3 + 9 = 12 for ten verses, so 13 is the first number past
             // them.
             t.context.OpenNewTextEditor(t.context.MakeClickRecord(t.PointOverRow(300), 0), 13);
         },
         false, "text", 0, [](TextEditingTest& t) { EXPECT_TRUE(t.TextChunks(TAG_TEXT).empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextEditingTest& t = *this;
        c.open(t);
        // An ASSERT that fails inside the open function returns only from that function, so this
        // check stops the test before it uses a missing editor.
        ASSERT_TRUE(context.HasTextEditor());
        // Taken after opening, so a text added by the case is already part of it. Undo has to come
        // back to this state and not to the bare song.
        const std::string before = Snapshot(document.score);
        const UINT nStepsBefore = document.history.GetUndoCount();
        CTextEditor* pEditor = context.GetTextEditor();
        if (c.bClear) {
            // Page Down and End put the caret behind the last character, where Backspace can reach
            // the whole text. For "Old" the loop runs three times.
            pEditor->OnKeyDown(VK_NEXT, FALSE);
            pEditor->OnKeyDown(VK_END, FALSE);
            while (!pEditor->IsCaretAtStart())
                pEditor->OnKeyDown(VK_BACK, FALSE);
        } else {
            pEditor->OnKeyDown(VK_NEXT, FALSE);
            pEditor->OnKeyDown(VK_END, FALSE);
        }
        // Goes straight to the editor and bypasses the context's handling of characters, so what
        // is tested is the commit on close and nothing that typing sets off.
        for (const char* p = c.lpszTyped; *p != 0; ++p)
            pEditor->InsertChar(static_cast<unsigned char>(*p), FALSE);
        // Read just before closing, because opening or typing may already have updated the view.
        // The close itself must add exactly one update, even when it stores nothing.
        const int nUpdates = view.nUpdates;
        context.CloseTextEditor(TRUE);
        EXPECT_FALSE(context.HasTextEditor());
        EXPECT_EQ(context.GetTextEditorKind(), 0);
        EXPECT_EQ(view.nUpdates, nUpdates + 1);
        c.check(t);
        if (c.nStep == 0) {
            EXPECT_EQ(document.history.GetUndoCount(), nStepsBefore);
            EXPECT_EQ(Snapshot(document.score), before);
        } else {
            // Asserted, not just expected: with no step, or with two, the Undo below would take
            // back the wrong thing and the comparison would mislead.
            ASSERT_EQ(document.history.GetUndoCount(), nStepsBefore + 1);
            EXPECT_EQ(LastStepName(), c.nStep);
            ASSERT_EQ(document.history.Undo(), 1);
            EXPECT_EQ(Snapshot(document.score), before);
        }
        // The next case starts from the song without texts.
        for (LONG tag : {TAG_TEXT, TAG_FINGERING})
            for (CTextChunk* pChunk : TextChunks(tag))
                pChunk->Delete(nullptr);
        // The leftovers are deleted without a manager and so without an undo step. The refresh
        // then makes the layout drop them before the next case asks for the row or its items.
        context.RefreshAfterEdit();
    }
}

TEST_F(TextEditingTest, TypedSyllablesMoveFromNoteToNoteWithTheirSeparators)
{
    ASSERT_TRUE(document.bLoaded);
    const auto columns = Columns();
    // Kept so the test can show later that Tab passes this note without touching either its text
    // or its separator.
    const CString first = Syllable(columns[3], 0);
    const char chFirstSeparator = Separator(columns[3], 0);

    // Verse 2 is empty: "-" into an empty syllable is its text.
    OpenLyric(columns[0], 1);
    Type("-");
    EXPECT_STREQ(Syllable(columns[0], 1).GetString(), "-");
    // The one character does double duty: it is stored as the text and as the separator, and the
    // editor moves on to the second note.
    EXPECT_EQ(Separator(columns[0], 1), '-');
    ASSERT_TRUE(context.HasTextEditor());
    EXPECT_EQ(context.GetTextEditorKind(), CScoreContext::EDITOR_LYRIC_FIRST + 1);
    EXPECT_EQ(context.GetCurrentObject()->GetChunk(), columns[1]);

    // A syllable ended by "_" gives the next note the extender and moves
    // one further.
    Type("la_");
    EXPECT_STREQ(Syllable(columns[1], 1).GetString(), "la");
    EXPECT_EQ(Separator(columns[1], 1), '_');
    EXPECT_STREQ(Syllable(columns[2], 1).GetString(), "_");
    EXPECT_EQ(Separator(columns[2], 1), '_');
    EXPECT_EQ(context.GetCurrentObject()->GetChunk(), columns[3]);

    // Up moves to verse 1 of the same note; Tab passes its syllable by
    // without storing it.
    context.OnKeyDown(VK_UP, 0);
    EXPECT_EQ(context.GetTextEditorKind(), CScoreContext::EDITOR_LYRIC_FIRST);
    EXPECT_EQ(context.GetCurrentObject()->GetChunk(), columns[3]);
    // Counted before the edits on the fifth note. The later check asks only for more steps than
    // this, not for an exact number.
    const UINT nSteps = document.history.GetUndoCount();
    context.OnChar('\t', 0);
    EXPECT_STREQ(Syllable(columns[3], 0).GetString(), first.GetString());
    EXPECT_EQ(Separator(columns[3], 0), chFirstSeparator);
    EXPECT_EQ(context.GetCurrentObject()->GetChunk(), columns[4]);

    // A space ends a word; the typed text replaces nothing before it.
    context.GetTextEditor()->OnKeyDown(VK_END, FALSE);
    // The loop must stop as soon as the caret is at the start: one more Backspace sent through the
    // context would go back to the previous note.
    while (!context.GetTextEditor()->IsCaretAtStart())
        context.OnKeyDown(VK_BACK, 0);
    Type("ab ");
    EXPECT_STREQ(Syllable(columns[4], 0).GetString(), "ab");
    EXPECT_EQ(Separator(columns[4], 0), ' ');
    EXPECT_GT(document.history.GetUndoCount(), nSteps);

    // Up on verse 1 and Down on verse 10 are used and change nothing.
    EXPECT_TRUE(context.OnKeyDown(VK_UP, 0));
    EXPECT_EQ(context.GetTextEditorKind(), CScoreContext::EDITOR_LYRIC_FIRST);
    context.CloseTextEditor(TRUE);
    // Index 9 is the tenth verse, so its kind is 3 + 9 = 12, which is EDITOR_LYRIC_LAST.
    OpenLyric(Columns()[0], 9);
    EXPECT_TRUE(context.OnKeyDown(VK_DOWN, 0));
    EXPECT_EQ(context.GetTextEditorKind(), CScoreContext::EDITOR_LYRIC_LAST);
    context.CloseTextEditor(TRUE);
}

// The view's repaints and the release of the click that opened the editor
// synchronise the context, which can drop the current object: the syllable
// still goes into the note it was typed under.
TEST_F(TextEditingTest, ASyllableTypedAfterAReLayoutStillGoesIntoItsNote)
{
    ASSERT_TRUE(document.bLoaded);
    const auto columns = Columns();
    OpenLyric(columns[0], 1);
    if (CPart* pPart = context.GetCurrentPart())
        pPart->InvalidateLayout();
    context.EnsureSynced();
    // Asserts the condition the test is about. If the current object survived, the typing below
    // would prove nothing about finding the note without it.
    ASSERT_EQ(context.GetCurrentObject(), nullptr) << "the re-layout dropped the current object";
    Type("La ");
    EXPECT_STREQ(Syllable(columns[0], 1).GetString(), "La");
    EXPECT_EQ(columns[0]->GetLyricLineInEdit(), -1) << "the note shows its verses again";
    ASSERT_TRUE(context.HasTextEditor());
    // The commit also gives the context a current object again, the note after the one typed
    // under.
    EXPECT_EQ(context.GetCurrentObject()->GetChunk(), columns[1]);
    context.CloseTextEditor(TRUE);
}

TEST_F(TextEditingTest, LeftAndBackspaceAtASyllablesStartGoBackToThePreviousNote)
{
    ASSERT_TRUE(document.bLoaded);
    auto columns = Columns();
    OpenLyric(columns[1], 1);
    // "ka" is stored with "-" as its separator and the editor moves to the third note, whose
    // second verse is empty, so its caret stands at the start.
    Type("ka-");
    ASSERT_EQ(context.GetCurrentObject()->GetChunk(), columns[2]);
    EXPECT_EQ(Separator(columns[1], 1), '-');
    // Backspace at the start: back to the previous syllable, its hyphen
    // gone, the caret at its end.
    EXPECT_TRUE(context.OnKeyDown(VK_BACK, 0));
    EXPECT_EQ(context.GetCurrentObject()->GetChunk(), columns[1]);
    // Taking the hyphen back leaves a space as the separator, so the syllable ends a word again.
    EXPECT_EQ(Separator(columns[1], 1), ' ');
    EXPECT_TRUE(context.GetTextEditor()->IsCaretAtEnd());
    // Left at the start goes back too, Right at the end forward.
    context.GetTextEditor()->OnKeyDown(VK_HOME, FALSE);
    EXPECT_TRUE(context.OnKeyDown(VK_LEFT, 0));
    EXPECT_EQ(context.GetCurrentObject()->GetChunk(), columns[0]);
    context.GetTextEditor()->OnKeyDown(VK_END, FALSE);
    EXPECT_TRUE(context.OnKeyDown(VK_RIGHT, 0));
    EXPECT_EQ(context.GetCurrentObject()->GetChunk(), columns[1]);
    context.CloseTextEditor(TRUE);
}

TEST_F(TextEditingTest, EnterGoesToTheNextVerseAndShiftEnterInsertsOneBelowTenVerses)
{
    ASSERT_TRUE(document.bLoaded);
    auto columns = Columns();
    OpenLyric(columns[2], 0);
    context.OnKeyDown(VK_RETURN, 0);
    EXPECT_EQ(context.GetTextEditorKind(), CScoreContext::EDITOR_LYRIC_FIRST + 1);
    // Enter starts the next verse at the row's first note, although the editor was opened on the
    // third.
    EXPECT_EQ(context.GetCurrentObject()->GetChunk(), columns[0]);
    // An open editor on the second verse doesn't count as a verse. Only stored syllables raise the
    // number.
    EXPECT_EQ(Row()->GetMaxLyricLines(), 1) << "plain Enter adds no verse";
    Type("one ");
    // The space has already stored "one" and moved on. The editor closed here is the unmodified
    // one on the second note, which stores nothing.
    context.CloseTextEditor(TRUE);
    ASSERT_STREQ(Syllable(columns[0], 1).GetString(), "one");

    // Shift+Enter in verse 1: an empty verse below it, typed next; the
    // second verse moves down.
    OpenLyric(columns[3], 0);
    {
        ShiftHeld shift;
        // Checks that the application really sees Shift. Without it the key would be a plain
        // Enter, which opens the same verse on the same note.
        ASSERT_TRUE(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
        context.OnKeyDown(VK_RETURN, 0);
    }
    EXPECT_EQ(context.GetTextEditorKind(), CScoreContext::EDITOR_LYRIC_FIRST + 1);
    EXPECT_EQ(context.GetCurrentObject()->GetChunk(), columns[0]);
    // The kind and the note are the same as after a plain Enter. The insertion shows only here:
    // the second verse is empty and "one" has moved from index 1 to index 2.
    EXPECT_TRUE(Syllable(columns[0], 1).IsEmpty());
    EXPECT_STREQ(Syllable(columns[0], 2).GetString(), "one");
    context.CloseTextEditor(TRUE);
    // One undo takes the whole insertion back.
    ASSERT_EQ(document.history.Undo(), 1);
    EXPECT_STREQ(Syllable(columns[0], 1).GetString(), "one");

    // With ten verses Shift+Enter in verse 2 moves to verse 3 and adds none.
    COperationManager direct(&document, nullptr, &document.GetObjectIdCounter());
    // One syllable at index 9 is enough to make the row count ten verses, though most of those
    // between are empty. The null manager keeps it out of the history.
    columns[5]->SetLyricText(nullptr, 9, CString("ten"), ' ');
    context.RefreshAfterEdit();
    ASSERT_EQ(Row()->GetMaxLyricLines(), 10);
    columns = Columns();
    OpenLyric(columns[1], 1);
    {
        ShiftHeld shift;
        context.OnKeyDown(VK_RETURN, 0);
    }
    EXPECT_EQ(context.GetTextEditorKind(), CScoreContext::EDITOR_LYRIC_FIRST + 2);
    EXPECT_EQ(Row()->GetMaxLyricLines(), 10);
    // An inserted verse would have pushed this syllable down from index 9, so finding it here
    // shows that none was added.
    EXPECT_STREQ(Syllable(columns[5], 9).GetString(), "ten");
    context.CloseTextEditor(TRUE);
}

TEST_F(TextEditingTest, KeysReachTheOpenEditorAndEscapeClosesIt)
{
    ASSERT_TRUE(document.bLoaded);
    EXPECT_FALSE(context.OnKeyDown(VK_LEFT, 0)) << "no editor: the view scrolls";
    EXPECT_FALSE(context.OnChar('a', 0));
    context.OpenNewTextEditor(context.MakeClickRecord(PointOverRow(300), 0), CScoreContext::EDITOR_NEW_TEXT);
    ASSERT_EQ(view.timers.count(CScoreContext::TIMER_CARET), 1u);
    EXPECT_TRUE(context.OnChar('H', 0));
    EXPECT_TRUE(context.OnChar('i', 0));
    // A control character that the editor has no use for is reported as not handled.
    EXPECT_FALSE(context.OnChar(1, 0));
    EXPECT_TRUE(context.OnKeyDown(VK_LEFT, 0));
    // After "Hi" the caret is at column 2, so one Left leaves it at 1.
    EXPECT_EQ(context.GetTextEditor()->GetCaretColumn(), 1);
    // The caret's timer repaints the editor's rectangle.
    view.repainted.clear();
    context.OnTimer(CScoreContext::TIMER_CARET);
    ASSERT_EQ(view.repainted.size(), 1u);
    EXPECT_EQ(view.repainted[0], context.GetTextEditor()->GetRect());
    // Escape commits and doesn't discard: "Hi" is in the score afterwards. Closing also stops the
    // caret timer that opening started.
    EXPECT_TRUE(context.OnKeyDown(VK_ESCAPE, 0));
    EXPECT_FALSE(context.HasTextEditor());
    EXPECT_EQ(view.timers.count(CScoreContext::TIMER_CARET), 0u);
    const auto texts = TextChunks(TAG_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->GetText().GetItem(0), U"Hi");
}

TEST_F(TextEditingTest, ARightClickInTheEditorRunsTheStylesDialogOverTheParkedEditor)
{
    ASSERT_TRUE(document.bLoaded);
    // The editor opens at this point, so one unit right and down hits it and 50 units left and up
    // misses it.
    const CPoint ptAnchor = PointOverRow(300);
    context.OpenNewTextEditor(context.MakeClickRecord(ptAnchor, 0), CScoreContext::EDITOR_NEW_TEXT);
    Type("Largo");
    const int nStyle = context.GetTextEditor()->GetLines().GetKind();
    // Without the dialog the style stays.
    EXPECT_TRUE(context.TextEditorRightClick(CPoint(ptAnchor.x + 1, ptAnchor.y + 1)));
    ASSERT_TRUE(context.HasTextEditor());
    EXPECT_EQ(context.GetTextEditor()->GetLines().GetKind(), nStyle);

    // Takes the runner away on every way out of the test, a failed ASSERT included. The runners
    // capture locals by reference, so one left in place would outlive what it refers to.
    struct RunnerScope {
        ~RunnerScope() { SetTextStylesDialogRunner({}); }
    } scope;
    struct Case {
        int nAnswer;
        int nChosen;
        int nExpected;
        int nGiven;   // the style the dialog opens on: the edited text's
    };
    // The cases build on each other. OK with 3 changes the style to 3, Cancel ignores the 4 and
    // leaves 3, and OK with -1, no style chosen, leaves 3 as well. That is why the second and
    // third dialogs open on 3.
    for (const Case& c : {Case{IDOK, 3, 3, nStyle}, Case{IDCANCEL, 4, 3, 3}, Case{IDOK, -1, 3, 3}}) {
        bool bRan = false;
        // nChosen works both ways: it arrives holding the text's style and carries the choice
        // back. The choice counts only together with IDOK.
        SetTextStylesDialogRunner([&](CScore&, COperationManager*, BOOL bLyrics, int& nChosen) {
            bRan = true;
            EXPECT_EQ(nChosen, c.nGiven);
            EXPECT_FALSE(context.HasTextEditor()) << "the editor is parked while the dialog runs";
            EXPECT_FALSE(bLyrics);
            nChosen = c.nChosen;
            return c.nAnswer;
        });
        EXPECT_TRUE(context.TextEditorRightClick(CPoint(ptAnchor.x + 1, ptAnchor.y + 1)));
        EXPECT_TRUE(bRan);
        ASSERT_TRUE(context.HasTextEditor());
        EXPECT_EQ(context.GetTextEditor()->GetLines().GetKind(), c.nExpected);
    }
    // Outside the editor the click closes it, keeping the text.
    SetTextStylesDialogRunner([](CScore&, COperationManager*, BOOL, int&) {
        ADD_FAILURE() << "no dialog outside the editor";
        return IDCANCEL;
    });
    EXPECT_FALSE(context.TextEditorRightClick(CPoint(ptAnchor.x - 50, ptAnchor.y - 50)));
    EXPECT_FALSE(context.HasTextEditor());
    const auto texts = TextChunks(TAG_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->GetText().GetItem(0), U"Largo");
    // The style picked in the dialog is committed with the text, not just shown in the editor.
    EXPECT_EQ(texts[0]->GetText().GetKind(), 3);
}

TEST_F(TextEditingTest, DigitsTypeTheFretOfTheBlinkingNote)
{
    ASSERT_TRUE(document.bLoaded);
    // A fret number on a tablature chord in a free voice of the first note.
    CVerticalEventChunk* pColumn = Columns()[0];
    int nSlot = 0;
    while (!pColumn->IsVoiceSlotFree(nSlot))
        ++nSlot;
    // The unique_ptr owns the stem until it is attached, so a failed ASSERT still frees it. After
    // that release() gives it up to the column without deleting it.
    auto pStem = std::make_unique<CTabulatureStemChunk>(document.GetObjectIdCounter().Next(), 4);
    pStem->SetVoiceSlot(nSlot);
    ASSERT_TRUE(pStem->AttachToVerticalEvent(pColumn));
    CTabulatureStemChunk* pTabStem = pStem.release();
    COperationManager direct(&document, nullptr, &document.GetObjectIdCounter());
    CTabulatureNoteChunk* pNote = CTabulatureNoteChunk::Create(&direct, pTabStem, 2);
    ASSERT_NE(pNote, nullptr);
    CLayoutPools& pools = document.score.GetLayoutPools();
    // Blinking starts from a display item, so one is taken from the score's pool and bound to the
    // note by hand, without laying the row out again.
    const int nItem = pools.items.Take();
    pools.items.Get(nItem)->SetItem(pNote, 0, 0, 10, 10, 0);
    CDisplayItem* pItem = pools.items.Get(nItem);

    EXPECT_FALSE(context.HasMarkedObject());
    context.StartBlinking(pItem, TRUE);
    EXPECT_TRUE(context.HasMarkedObject()) << "the view lets keys through to it";
    EXPECT_EQ(pNote->GetEntryState(), CTabulatureNoteChunk::entryStart);
    ASSERT_EQ(view.timers.count(CScoreContext::TIMER_FRET_BLINK), 1u);
    EXPECT_EQ(view.timers[CScoreContext::TIMER_FRET_BLINK], 4000u);
    // Taken once the note exists. The setup left no undo steps, so undoing everything later must
    // end exactly here.
    const std::string before = Snapshot(document.score);

    struct Case {
        bool bChar;
        UINT nCode;
        int nFret;
    };
    // Each step starts from the fret before it. 1 then 2 gives 12; a 3 would make 123, so the
    // leading digit drops out and 23 remains. Backspace removes the last digit and leaves 2, and
    // Delete sets 0.
    const Case steps[] = {{true, '1', 1}, {true, '2', 12}, {true, '3', 23}, {false, VK_BACK, 2}, {false, VK_DELETE, 0}};
    UINT nSteps = document.history.GetUndoCount();
    for (const Case& step : steps) {
        SCOPED_TRACE(step.nCode);
        EXPECT_TRUE(step.bChar ? context.OnChar(step.nCode, 0) : context.OnKeyDown(step.nCode, 0));
        EXPECT_EQ(pNote->GetFret(), step.nFret);
        EXPECT_EQ(pNote->GetEntryState(), CTabulatureNoteChunk::entryContinue);
        // The prefix increment moves the expected count along with the loop, so a key that made no
        // step, or two, fails at that key.
        EXPECT_EQ(document.history.GetUndoCount(), ++nSteps) << "each change is a step of its own";
        EXPECT_EQ(LastStepName(), 0u);
    }
    // Backspace on 12 gives 1, then 0.
    context.OnChar('1', 0);
    context.OnChar('2', 0);
    context.OnKeyDown(VK_BACK, 0);
    EXPECT_EQ(pNote->GetFret(), 1);
    context.OnKeyDown(VK_BACK, 0);
    EXPECT_EQ(pNote->GetFret(), 0);

    // The key press is claimed so that it goes no further, but the fret changes only when the
    // matching character arrives through OnChar.
    EXPECT_TRUE(context.OnKeyDown('7', 0)) << "digit keys are used, their characters type";
    EXPECT_FALSE(context.OnKeyDown(VK_F1, 0));
    EXPECT_FALSE(context.OnChar('x', 0));
    // The timer ends the blink.
    context.OnTimer(CScoreContext::TIMER_FRET_BLINK);
    EXPECT_EQ(context.GetBlinkingNote(), nullptr);
    EXPECT_EQ(pNote->GetEntryState(), CTabulatureNoteChunk::entryNone);
    EXPECT_EQ(view.timers.count(CScoreContext::TIMER_FRET_BLINK), 0u);
    EXPECT_FALSE(context.OnChar('5', 0));

    while (document.history.CanUndo())
        document.history.Undo();
    EXPECT_EQ(Snapshot(document.score), before);

    // Enter ends a blink too.
    context.StartBlinking(pItem, TRUE);
    // Enter ends the blink but is reported as not used, unlike the digit and delete keys.
    EXPECT_TRUE(context.OnKeyDown(VK_RETURN, 0) == FALSE);
    EXPECT_EQ(context.GetBlinkingNote(), nullptr);
}

TEST_F(TextEditingTest, ShiftingSelectedNotesMovesThemAStepInOneUndoStep)
{
    ASSERT_TRUE(document.bLoaded);
    const auto columns = Columns();
    std::vector<CNoteChunk*> heads;
    // Selects the chords in voice slot 0 of the second and third notes. Their heads are kept by
    // pointer, so the same notes can be compared after each shift.
    for (size_t i : {1u, 2u}) {
        auto* pStem = dynamic_cast<CStemChunk*>(columns[i]->GetVoiceChunk(0));
        ASSERT_NE(pStem, nullptr);
        pStem->Select();
        heads.push_back(pStem->GetHead(0));
    }
    auto* pUnselected = dynamic_cast<CStemChunk*>(columns[3]->GetVoiceChunk(0));
    // The fourth note stays unselected as a control: the shift must leave it where it is.
    const int nUnselected = pUnselected->GetHead(0)->GetPitchPosition();
    std::vector<int> pitches;
    for (CNoteChunk* pHead : heads)
        pitches.push_back(pHead->GetPitchPosition());
    const std::string before = Snapshot(document.score);

    context.ShiftSelectedNotes(1);
    // Two notes moved, yet the history holds one step, so one undo restores both.
    ASSERT_EQ(document.history.GetUndoCount(), 1u);
    EXPECT_EQ(LastStepName(), IDS_EDIT_SHAPE_AND_POSITION);
    for (size_t i = 0; i < heads.size(); ++i)
        EXPECT_GT(heads[i]->GetPitchPosition(), pitches[i]) << "one step up";
    EXPECT_EQ(pUnselected->GetHead(0)->GetPitchPosition(), nUnselected);

    ASSERT_EQ(document.history.Undo(), 1);
    EXPECT_EQ(Snapshot(document.score), before);
    context.ShiftSelectedNotes(-1);
    for (size_t i = 0; i < heads.size(); ++i)
        EXPECT_LT(heads[i]->GetPitchPosition(), pitches[i]) << "one step down";
    // Up after down must land on the exact starting positions, so a step has the same size both
    // ways. No undo is involved this time.
    context.ShiftSelectedNotes(1);
    for (size_t i = 0; i < heads.size(); ++i)
        EXPECT_EQ(heads[i]->GetPitchPosition(), pitches[i]);
}

} // namespace
} // namespace tv
