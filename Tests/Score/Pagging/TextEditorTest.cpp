// The in-place text editor: caret moves and edits by key, typing, the
// clipboard, the mouse, and its drawing on an image.

#include "Score/Pagging/TextEditor.h"

#include "Mac/MacMFC/ClipboardText.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Score/ChunkTextList.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/TextDataDrawer.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace tv {
namespace {

// Must differ from CTextEditor::CENTRED_STYLE, whose text is centred on the anchor instead of
// starting there.
constexpr int kPlainStyle = 2;
// Lines of this style are 15 pixels high at zoom 1.
constexpr LONG kStyleHeight = -16;

// A window that keeps its timers and hands out a DC on an image.
class TimerWindow : public IEditingView {
public:
    // The painter opens on image, which is already constructed because it is declared before dc.
    TimerWindow() : image(400, 200, QImage::Format_RGB32), dc(nullptr, new QPainter(&image), nullptr)
    {
        image.fill(Qt::white);
    }
    // The same DC is handed out each time and lives as long as the window, so releasing it has
    // nothing to do.
    CDC* GetEditingDC() override { return &dc; }
    void ReleaseEditingDC(CDC*) override {}
    void ScrollToPoint(CPoint, int, BOOL) override {}
    CPoint GetEditingScrollPosition() const override { return {}; }
    CRect GetEditingClientRect() const override { return CRect(0, 0, 400, 200); }
    // Keyed by timer id, so two editors alive on one window share an entry, and the first to be
    // destroyed removes it for both.
    void SetEditingTimer(UINT_PTR nIDEvent, UINT nElapse) override { timers[nIDEvent] = nElapse; }
    void KillEditingTimer(UINT_PTR nIDEvent) override { timers.erase(nIDEvent); }
    void RepaintView() override {}
    void RepaintRect(const CRect&) override {}
    void UpdateAllViews() override {}
    void UpdateRulers() override {}
    BOOL IsInPrintPreview() const override { return FALSE; }
    IEditingView* GetPartnerEditingView() const override { return nullptr; }

    QImage image;
    CDC dc;
    std::map<UINT_PTR, UINT> timers;
};

std::vector<std::u32string> LinesOf(const CTextEditor& editor)
{
    return editor.GetLines().GetLines();
}

class TextEditorTest : public ::testing::Test {
protected:
    TextEditorTest()
    {
        // Both styles get the same font and height, so a difference in layout can only come from
        // the style's index.
        for (int nStyle : {CTextEditor::CENTRED_STYLE, kPlainStyle}) {
            tagETextStyle style{};
            std::strcpy(style.logFont.lfFaceName, "DejaVu Sans");
            style.logFont.lfHeight = kStyleHeight;
            styles.SetAt(nStyle, style);
        }
    }
    // An editor at (50, 40) holding the lines in the plain style, with the
    // caret at the column and line.
    std::unique_ptr<CTextEditor> MakeEditor(const std::vector<std::u32string>& lines, int nColumn, int nLine)
    {
        // The editor holds pointers to the fixture's window and styles and kills its timer through
        // the window when destroyed, so it must not outlive the fixture.
        auto pEditor = std::make_unique<CTextEditor>(50, 40, 1.0, &window, &styles);
        // Needs at least one line; an empty editor is made from a single empty string.
        CChunkTextList list(lines.front(), kPlainStyle);
        for (size_t i = 1; i < lines.size(); ++i)
            list.AddItem(lines[i]);
        pEditor->SetLines(list);
        // Home and End place the column; Down moves the line.
        pEditor->OnKeyDown(VK_PRIOR, FALSE);
        // The line is reached before the column because Right at a line's end goes on to the next
        // line. nColumn may therefore not exceed the length of line nLine.
        pEditor->OnKeyDown(VK_HOME, FALSE);
        for (int i = 0; i < nLine; ++i)
            pEditor->OnKeyDown(VK_DOWN, FALSE);
        for (int i = 0; i < nColumn; ++i)
            pEditor->OnKeyDown(VK_RIGHT, FALSE);
        // Clears the flag last, so that a test sees only the changes made by its own steps.
        pEditor->SetModified(FALSE);
        return pEditor;
    }

    TimerWindow window;
    CETextStyleMgr styles;
};

// One step of a scripted edit: a key (with Shift or not), a typed
// character, or a paste of the text.
struct Step {
    // key, shiftKey and type use nCode, as a virtual key or a character; paste uses only lpszText.
    enum Kind { key, shiftKey, type, paste } kind;
    UINT nCode = 0;
    const char* lpszText = "";
};

Step Key(UINT nCode)
{
    return {Step::key, nCode};
}
Step ShiftKey(UINT nCode)
{
    return {Step::shiftKey, nCode};
}
Step Type(char ch)
{
    // Meant for ASCII: where char is signed, a byte above 127 would widen to a huge code.
    return {Step::type, static_cast<UINT>(ch)};
}
Step PasteText(const char* lpszText)
{
    // Takes UTF-8. Only the pointer is kept, so the text has to outlive the step; the cases pass
    // literals.
    return {Step::paste, 0, lpszText};
}

// Each case starts a new editor at a column and line, runs its steps in order, and compares lines,
// caret, selection and the modified flag at the end. Nothing but the clipboard carries over from
// case to case, and a paste step fills that first.
TEST_F(TextEditorTest, KeysTypingAndPasteEditTheLinesAndMoveTheCaret)
{
    struct Case {
        const char* lpszName;
        std::vector<std::u32string> lines;
        int nColumn;
        int nLine;
        std::vector<Step> steps;
        std::vector<std::u32string> expectedLines;
        // May exceed the length of the line: the caret keeps its column when moved onto a shorter
        // one.
        int nExpectedColumn;
        int nExpectedLine;
        // Lines are joined by a line feed; an empty string means that no selection may be left.
        const char* lpszSelected;
        bool bModified;
    };
    const std::u32string kLong = U"abcdefghijkl";
    const Case cases[] = {
        {"Left at the very start stays", {U"ab", U"cd"}, 0, 0, {Key(VK_LEFT)}, {U"ab", U"cd"}, 0, 0, "", false},
        {"Right at the very end stays", {U"ab", U"cd"}, 2, 1, {Key(VK_RIGHT)}, {U"ab", U"cd"}, 2, 1, "", false},
        {"Left at a line's start goes to the previous line's end", {U"ab", U"cd"}, 0, 1, {Key(VK_LEFT)},
         {U"ab", U"cd"}, 2, 0, "", false},
        {"Right at a line's end goes to the next line's start", {U"ab", U"cd"}, 2, 0, {Key(VK_RIGHT)},
         {U"ab", U"cd"}, 0, 1, "", false},
        {"Down onto a short line keeps the column", {kLong, U"abc", kLong}, 10, 0, {Key(VK_DOWN)},
         {kLong, U"abc", kLong}, 10, 1, "", false},
        {"A further Down returns to the column", {kLong, U"abc", kLong}, 10, 0, {Key(VK_DOWN), Key(VK_DOWN)},
         {kLong, U"abc", kLong}, 10, 2, "", false},
        {"Typing on the short line inserts at its end", {kLong, U"abc", kLong}, 10, 0, {Key(VK_DOWN), Type('X')},
         {kLong, U"abcX", kLong}, 4, 1, "", true},
        {"Backspace at a line's start joins it to the previous", {U"ab", U"cd"}, 0, 1, {Key(VK_BACK)}, {U"abcd"},
         2, 0, "", true},
        {"Backspace removes the character before the caret", {U"abc"}, 2, 0, {Key(VK_BACK)}, {U"ac"}, 1, 0, "",
         true},
        {"Delete at a line's end joins the next line", {U"ab", U"cd"}, 2, 0, {Key(VK_DELETE)}, {U"abcd"}, 2, 0, "",
         true},
        {"Delete removes the character at the caret", {U"abc"}, 1, 0, {Key(VK_DELETE)}, {U"ac"}, 1, 0, "", true},
        {"Enter splits the line at the caret", {U"abcd"}, 1, 0, {Key(VK_RETURN)}, {U"a", U"bcd"}, 0, 1, "", true},
        {"Home, End, Page Up and Page Down", {U"abc", U"de", U"fghij"}, 1, 1,
         {Key(VK_END), Key(VK_PRIOR), Key(VK_NEXT), Key(VK_HOME)}, {U"abc", U"de", U"fghij"}, 0, 2, "", false},
        {"Shift+Right three times selects three characters", {U"abcdefg"}, 2, 0,
         {ShiftKey(VK_RIGHT), ShiftKey(VK_RIGHT), ShiftKey(VK_RIGHT)}, {U"abcdefg"}, 5, 0, "cde", false},
        {"Right without Shift then clears the selection", {U"abcdefg"}, 2, 0,
         {ShiftKey(VK_RIGHT), ShiftKey(VK_RIGHT), ShiftKey(VK_RIGHT), Key(VK_RIGHT)}, {U"abcdefg"}, 6, 0, "", false},
        {"A selection over lines joins its pieces with a line feed", {U"ab", U"cd", U"ef"}, 1, 0,
         {ShiftKey(VK_DOWN), ShiftKey(VK_DOWN)}, {U"ab", U"cd", U"ef"}, 1, 2, "b\ncd\ne", false},
        {"A selection made leftward is the same text", {U"abcdef"}, 4, 0, {ShiftKey(VK_LEFT), ShiftKey(VK_LEFT)},
         {U"abcdef"}, 2, 0, "cd", false},
        {"A typed character replaces the selection", {U"abcdef"}, 1, 0,
         {ShiftKey(VK_RIGHT), ShiftKey(VK_RIGHT), Type('Z')}, {U"aZdef"}, 2, 0, "", true},
        {"Backspace deletes a selection over lines", {U"ab", U"cd", U"ef"}, 1, 0,
         {ShiftKey(VK_DOWN), ShiftKey(VK_DOWN), Key(VK_BACK)}, {U"af"}, 1, 0, "", true},
        {"Shift+Backspace deletes and leaves no selection", {U"abc"}, 2, 0, {ShiftKey(VK_BACK)}, {U"ac"}, 1, 0, "",
         true},
        {"Paste drops the carriage return and breaks at the line feed", {U""}, 0, 0, {PasteText("ab\r\nc")},
         {U"ab", U"c"}, 1, 1, "", true},
        {"Paste drops tabs and other controls", {U"xy"}, 1, 0, {PasteText("a\tb\x7f")}, {U"xaby"}, 3, 0, "", true},
        {"Paste replaces the selection", {U"abcd"}, 1, 0, {ShiftKey(VK_RIGHT), ShiftKey(VK_RIGHT), PasteText("\xc3\xa9")},
         {U"a\u00e9d"}, 2, 0, "", true},
        {"Another key leaves text and caret alone but clears the selection", {U"abc"}, 0, 0,
         {ShiftKey(VK_RIGHT), Key(VK_F1)}, {U"abc"}, 1, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszName);
        const auto pEditor = MakeEditor(c.lines, c.nColumn, c.nLine);
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::key:
            case Step::shiftKey:
                // TRUE is expected even for keys that change nothing, such as Left at the very
                // start or F1.
                EXPECT_TRUE(pEditor->OnKeyDown(step.nCode, step.kind == Step::shiftKey));
                break;
            case Step::type:
                EXPECT_TRUE(pEditor->InsertChar(step.nCode, FALSE));
                break;
            case Step::paste:
                // Paste() takes its text from the clipboard, so that has to be filled first. A
                // failure here ends the whole test, not just the case.
                ASSERT_TRUE(SetClipboardText(CString(step.lpszText)));
                pEditor->Paste();
                break;
            }
        }
        EXPECT_EQ(LinesOf(*pEditor), c.expectedLines);
        EXPECT_EQ(pEditor->GetCaretColumn(), c.nExpectedColumn);
        EXPECT_EQ(pEditor->GetCaretLine(), c.nExpectedLine);
        EXPECT_STREQ(pEditor->GetSelectedText().GetString(), c.lpszSelected);
        // Compared with FALSE to turn the BOOL into a bool; the selection flag has to agree with
        // the selected text.
        EXPECT_EQ(pEditor->HasSelection() != FALSE, std::strlen(c.lpszSelected) > 0);
        EXPECT_EQ(pEditor->IsModified() != FALSE, c.bModified);
    }
}

TEST_F(TextEditorTest, CaretAtTheEndsIsReportedForLeavingTheEditor)
{
    const auto pEditor = MakeEditor({U"ab", U"cd"}, 0, 0);
    EXPECT_TRUE(pEditor->IsCaretAtStart());
    EXPECT_FALSE(pEditor->IsCaretAtEnd());
    pEditor->OnKeyDown(VK_NEXT, FALSE);
    pEditor->OnKeyDown(VK_END, FALSE);
    EXPECT_FALSE(pEditor->IsCaretAtStart());
    EXPECT_TRUE(pEditor->IsCaretAtEnd());
    // An empty editor is at both ends.
    const auto pEmpty = MakeEditor({U""}, 0, 0);
    EXPECT_TRUE(pEmpty->IsCaretAtStart());
    EXPECT_TRUE(pEmpty->IsCaretAtEnd());
}

// Typing cannot break a line: code 13 is refused here, while Enter as a key and a pasted line feed
// do split it. A refused character must leave the modified flag alone too.
TEST_F(TextEditorTest, ControlCharactersAreRefusedUnlessForced)
{
    const auto pEditor = MakeEditor({U"ab"}, 1, 0);
    for (UINT nCode : {0u, 9u, 13u, 31u, 127u}) {
        SCOPED_TRACE(nCode);
        EXPECT_FALSE(pEditor->InsertChar(nCode, FALSE));
        EXPECT_EQ(LinesOf(*pEditor), std::vector<std::u32string>{U"ab"});
    }
    EXPECT_FALSE(pEditor->IsModified());
    EXPECT_TRUE(pEditor->InsertChar('-', TRUE));
    EXPECT_TRUE(pEditor->InsertChar(0x263A, FALSE));
    EXPECT_EQ(LinesOf(*pEditor), std::vector<std::u32string>{U"a-\u263Ab"});
    EXPECT_TRUE(pEditor->IsModified());
}

TEST_F(TextEditorTest, CopyAndCutPutTheSelectionOnTheClipboard)
{
    // Puts a known text on the clipboard, so that an unwanted write by Copy() or Cut() would show.
    ASSERT_TRUE(SetClipboardText(CString("kept")));
    const auto pEditor = MakeEditor({U"\u00e9t\u00e9", U"hiver"}, 1, 0);
    pEditor->Copy();
    pEditor->Cut();
    EXPECT_STREQ(GetClipboardText().GetString(), "kept") << "nothing selected leaves the clipboard alone";
    EXPECT_EQ(LinesOf(*pEditor), (std::vector<std::u32string>{U"\u00e9t\u00e9", U"hiver"}));

    pEditor->OnKeyDown(VK_DOWN, TRUE);
    pEditor->Copy();
    EXPECT_STREQ(GetClipboardText().GetString(), "t\xc3\xa9\nh");
    EXPECT_FALSE(pEditor->IsModified());
    pEditor->Cut();
    EXPECT_STREQ(GetClipboardText().GetString(), "t\xc3\xa9\nh");
    EXPECT_EQ(LinesOf(*pEditor), std::vector<std::u32string>{U"\u00e9iver"});
    EXPECT_FALSE(pEditor->HasSelection());
    EXPECT_TRUE(pEditor->IsModified());
}

// The inner block ends the editor's life while the window lives on, so the last check can see that
// the timer was killed.
TEST_F(TextEditorTest, CaretTimerRunsWhileTheEditorLives)
{
    {
        const auto pEditor = MakeEditor({U"a"}, 0, 0);
        // Asserted before the lookup below, because operator[] on the map would add a missing
        // timer with the value 0.
        ASSERT_EQ(window.timers.count(CTextEditor::TIMER_CARET), 1u);
        EXPECT_EQ(window.timers[CTextEditor::TIMER_CARET], 500u);
        // Taken just before the restart, so the blink begins slightly later than nStart. The
        // probes at 700 and 1200 ms lie 200 ms past a change of phase, which leaves room for that
        // gap.
        const int64_t nStart = CTextEditor::Now();
        pEditor->RestartCaretBlink();
        // Now() counts in nanoseconds, a million to the millisecond. With half periods of 500 ms
        // the caret is shown from 0 to 500, hidden to 1000 and shown again to 1500, so 700 falls
        // in the hidden part and 1200 in a shown one.
        const int64_t nMs = 1000000;
        EXPECT_TRUE(pEditor->IsCaretPhaseShown(nStart + 1 * nMs + 0));
        EXPECT_FALSE(pEditor->IsCaretPhaseShown(nStart + 700 * nMs));
        EXPECT_TRUE(pEditor->IsCaretPhaseShown(nStart + 1200 * nMs));
    }
    EXPECT_EQ(window.timers.count(CTextEditor::TIMER_CARET), 0u);
}

TEST_F(TextEditorTest, MousePlacesTheCaretAndDragsTheSelectionInsideTheRectangle)
{
    const auto pEditor = MakeEditor({U"abcdef", U"ghijkl"}, 0, 0);
    // Drawing measures the rectangle that GetRect() returns, so it comes before any use of the
    // mouse.
    pEditor->Draw(&window.dc, FALSE);
    const CRect rect = pEditor->GetRect();
    ASSERT_GT(rect.Width(), 10);
    ASSERT_EQ(rect.Height(), 30);
    // Uses the editor's own lines, styles and zoom, so its widths match what was drawn.
    CTextDataDrawer measure(&window.dc, &pEditor->GetLines(), &styles, 1.0, false);
    // One pixel past the third character, which is already within the fourth; the caret goes in
    // front of that one, at column 3.
    const int xThird = rect.left + measure.GetPrefixWidth(0, 3) + 1;

    // A press outside the rectangle is declined and leaves the caret where it was.
    EXPECT_FALSE(pEditor->MouseDown(CPoint(rect.left - 5, rect.top + 5), TRUE));
    EXPECT_EQ(pEditor->GetCaretColumn(), 0);

    EXPECT_TRUE(pEditor->MouseDown(CPoint(xThird, rect.top + 5), TRUE));
    EXPECT_EQ(pEditor->GetCaretColumn(), 3);
    EXPECT_EQ(pEditor->GetCaretLine(), 0);
    EXPECT_FALSE(pEditor->HasSelection());

    // Without the button nothing is dragged; with it the end follows.
    pEditor->MouseMove(CPoint(rect.right - 2, rect.top + 20), 0);
    EXPECT_FALSE(pEditor->HasSelection());
    pEditor->MouseMove(CPoint(rect.right - 2, rect.top + 20), MK_LBUTTON);
    EXPECT_EQ(pEditor->GetCaretLine(), 1);
    EXPECT_EQ(pEditor->GetCaretColumn(), 6);
    EXPECT_STREQ(pEditor->GetSelectedText().GetString(), "def\nghijkl");
}

TEST_F(TextEditorTest, DrawingMeasuresTheRectangleShowsTheSelectionInGreyAndTheCaret)
{
    // Compares whole pixels, alpha included; that works because qRgb() and an RGB32 image both
    // give an opaque alpha.
    const auto count = [](const QImage& image, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == colour ? 1 : 0;
        return n;
    };
    const QRgb grey = qRgb(0xAA, 0xAA, 0xAA);

    // The lyric style centres the text on the anchor.
    {
        auto pEditor = std::make_unique<CTextEditor>(200, 40, 1.0, &window, &styles);
        pEditor->SetLines(CChunkTextList(U"centred", CTextEditor::CENTRED_STYLE));
        pEditor->Draw(&window.dc, FALSE);
        CTextDataDrawer measure(&window.dc, &pEditor->GetLines(), &styles, 1.0, false);
        const int nWidth = measure.GetMaxLineWidth();
        // The half is an integer division: a width of 61 would put the left edge at 200 - 30 = 170
        // and the right one at 170 + 61 + 5 = 236. The extra 5 pixels are on the right only.
        EXPECT_EQ(pEditor->GetRect().left, 200 - nWidth / 2);
        EXPECT_EQ(pEditor->GetRect().right, 200 - nWidth / 2 + nWidth + 5);
        EXPECT_EQ(pEditor->GetRect().top, 40);
        EXPECT_EQ(pEditor->GetRect().bottom, 55);
    }

    const auto pEditor = MakeEditor({U"abcdef"}, 1, 0);
    // The centred text was drawn on the same image and has to go before pixels are counted.
    window.image.fill(Qt::white);
    pEditor->Draw(&window.dc, FALSE);
    EXPECT_EQ(pEditor->GetRect().left, 50) << "other styles keep the anchor's x";
    // Smoothed letter edges may hit the grey now and then.
    const int nGreyOfText = count(window.image, grey);
    EXPECT_LT(nGreyOfText, 5);
    // A separate copy is needed: a plain assignment would share the pixels, and the next fill()
    // would then detach window.image from the buffer its open painter writes to.
    const QImage withoutCaret = window.image.copy();

    window.image.fill(Qt::white);
    // Starts a new period, so the draw that follows falls in the half in which the caret is shown.
    // Everything else is drawn as before, so a difference can only be the caret.
    pEditor->RestartCaretBlink();
    pEditor->Draw(&window.dc, TRUE);
    EXPECT_NE(window.image, withoutCaret) << "the caret shows in the first half period";

    // Two steps from column 1 select "bc".
    pEditor->OnKeyDown(VK_RIGHT, TRUE);
    pEditor->OnKeyDown(VK_RIGHT, TRUE);
    window.image.fill(Qt::white);
    pEditor->Draw(&window.dc, FALSE);
    // The margin of 20 pixels lies well above the few that letter edges can add, so passing takes
    // a filled area.
    EXPECT_GT(count(window.image, grey), nGreyOfText + 20);
    // The grey stays inside the rectangle.
    const CRect rect = pEditor->GetRect();
    for (int y = 0; y < window.image.height(); ++y) {
        for (int x = 0; x < window.image.width(); ++x) {
            if (window.image.pixel(x, y) == grey) {
                // Allows one pixel on the left and five above and below the rectangle. An
                // assertion stops at the first stray pixel, where an expectation would report each
                // one.
                ASSERT_TRUE(x >= rect.left - 1 && x <= rect.right && y >= rect.top - 5 && y <= rect.bottom + 5)
                    << x << "," << y;
            }
        }
    }
}

} // namespace
} // namespace tv
