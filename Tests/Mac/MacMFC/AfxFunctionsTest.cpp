/*
 * Checks the Afx helper functions for strings, paths, language, message routing and window styles,
 * mostly by running tables of inputs through them. Output targets usually start with known text,
 * so a test can tell an emptied target from one that was left alone. The window tests wrap real
 * QWidget objects in small CWnd subclasses that log each PreTranslateMessage call in one shared
 * list, which shows the order of the walk. Global state, namely the module's main window and the
 * default locale, is replaced during a test and put back afterwards. Creating a QWidget needs a
 * running QApplication, so one must exist before those tests start.
 */
#include "Mac/MacMFC/AfxFunctions.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/Wnd.h"

#include <QDir>
#include <QLocale>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tv {
namespace {

TEST(AfxFormatStrings, FillsPlaceholders)
{
    struct Case {
        const char* format;
        std::vector<const char*> texts;
        const char* expected;
    };
    // Placeholders run from %1 to %9 and on with %A to %Z. %A is therefore the tenth text, "ten",
    // and %B asks for an eleventh that this list lacks, which gives "?".
    const std::vector<const char*> alphabet = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"};
    // Nine digits plus 26 letters make 35 placeholders, so %Z picks index 34, the last one.
    std::vector<const char*> all(35, "-");
    all.back() = "last";
    // A percent sign that starts no placeholder is copied as it stands, and so are %0 and
    // lower-case %a. In "%%1" the first sign is copied alone and the second begins %1, giving
    // "%x". A null text counts as empty, unlike a missing one.
    const Case cases[] = {
        {"%1 and %2", {"one", "two"}, "one and two"},
        {"%1 and %2", {"one"}, "one and ?"},
        {"%2%1%2", {"a", "bc"}, "bcabc"},
        {"%0 %a %% 100% %", {"x"}, "%0 %a %% 100% %"},
        {"[%A]", alphabet, "[ten]"},
        {"[%B]", alphabet, "[?]"},
        {"[%Z]", all, "[last]"},
        {"[%1]", {nullptr}, "[]"},
        {"%%1", {"x"}, "%x"},
        {"plain", {}, "plain"},
        {"", {"x"}, ""},
    };
    for (const Case& c : cases) {
        CString target("previous");
        AfxFormatStrings(target, c.format, c.texts.data(), static_cast<int>(c.texts.size()));
        EXPECT_EQ(target, c.expected) << c.format;
        // The terminator must sit exactly at the reported length, or C string readers would run
        // past the text.
        EXPECT_EQ(target.GetString()[target.GetLength()], '\0');
    }
}

TEST(AfxFormatStrings, TextsMayComeFromTheTarget)
{
    // The text points into the target's own buffer, so the result has to be complete before the
    // target is overwritten. Writing in place would destroy "abc" before its second use.
    CString target("abc");
    const char* texts[] = {target.GetString()};
    AfxFormatStrings(target, "<%1|%1>", texts, 1);
    EXPECT_EQ(target, "<abc|abc>");
}

TEST(AfxFormatStrings, ResourceForms)
{
    CString target("kept");
    // When no string loads for the id, the target keeps its old content, for both forms.
    AfxFormatString1(target, 502, "x");
    EXPECT_EQ(target, "kept");
    AfxFormatString2(target, 505, "x", "y");
    EXPECT_EQ(target, "kept");

    AfxFormatString1(target, 61697, "score.zuz");
    EXPECT_EQ(target, "score.zuz was not found.");
    AfxFormatString2(target, 61699, "a.zuz", "unused");
    EXPECT_EQ(target, "Save changes to a.zuz?");
    AfxFormatString1(target, 61697, nullptr);
    EXPECT_EQ(target, " was not found.");

    AfxFormatString1(target, 501, "x");   // loads, without text
    EXPECT_TRUE(target.IsEmpty());
}

TEST(AfxExtractSubString, PartsBetweenSeparators)
{
    struct Case {
        const char* text;
        int index;
        char separator;
        BOOL found;
        const char* expected;
    };
    // Adjacent separators enclose an empty part that still counts as found, and a trailing one
    // opens a last empty part: "a,,c," has parts 0 to 3. Empty text has one part, index 0. An
    // index outside the parts returns FALSE and empties the target.
    const Case cases[] = {
        {"one\ntwo\nthree", 0, '\n', TRUE, "one"},
        {"one\ntwo\nthree", 2, '\n', TRUE, "three"},
        {"one\ntwo\nthree", 3, '\n', FALSE, ""},
        {"a,,c", 1, ',', TRUE, ""},
        {"a,,c,", 3, ',', TRUE, ""},
        {"a,b", -1, ',', FALSE, ""},
        {"", 0, ',', TRUE, ""},
        {"whole", 0, '\0', TRUE, "whole"},
        {"whole", 1, '\0', FALSE, ""},
    };
    for (const Case& c : cases) {
        CString target("previous");
        EXPECT_EQ(AfxExtractSubString(target, c.text, c.index, c.separator), c.found) << c.text << c.index;
        EXPECT_EQ(target, c.expected) << c.text << c.index;
    }

    CString target("previous");
    // Null text, unlike a bad index, leaves the target untouched.
    EXPECT_FALSE(AfxExtractSubString(target, nullptr, 0, ','));
    EXPECT_EQ(target, "previous");

    CString list("x;y;z");
    // Source and target are the same string here, so the part must be extracted before the target
    // changes.
    EXPECT_TRUE(AfxExtractSubString(list, list, 1, ';'));
    EXPECT_EQ(list, "y");
}

TEST(AfxPaths, FileTitleCutsTheExtensionFirstThenTheFolder)
{
    struct Case {
        const char* path;
        const char* title;
    };
    // Only the last dot cuts, so "Sonata.v2" keeps its first one. For "/my.scores/Sonata" the cut
    // leaves "/my", and removing the folder then leaves "my".
    const Case cases[] = {
        {"/scores/Sonata.zuz", "Sonata"},
        {"/scores/Sonata.v2.zuz", "Sonata.v2"},
        {"/scores/Sonata", "Sonata"},
        {"Sonata.zuz", "Sonata"},
        {"/my.scores/Sonata", "my"},   // the folder's dot cuts when the name has none
        {"/scores/", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        char szTitle[64] = "untouched";
        EXPECT_EQ(AfxGetFileTitle(c.path, szTitle, sizeof szTitle), 0u) << c.path;
        EXPECT_STREQ(szTitle, c.title) << c.path;
    }

    // "Sonata" needs six characters plus the terminator. With room for six bytes the call returns
    // the needed size, 7, and writes nothing; success returns 0.
    char szSmall[6] = "keep";
    EXPECT_EQ(AfxGetFileTitle("/s/Sonata.zuz", szSmall, sizeof szSmall), 7u);
    EXPECT_STREQ(szSmall, "keep");
}

TEST(AfxPaths, FullPathResolvesAgainstTheCurrentFolder)
{
    // Read at run time, because relative paths resolve against whatever folder the tests are
    // started in.
    const std::string current = QDir::currentPath().toStdString();
    struct Case {
        const char* path;
        std::string full;
    };
    const Case cases[] = {
        {"score.zuz", current + "/score.zuz"},
        {"a/./b/../score.zuz", current + "/a/score.zuz"},
        {"/x/y/../../z", "/z"},
        {"/x//y/", "/x/y"},
    };
    for (const Case& c : cases) {
        char szFull[MAX_PATH] = "";
        EXPECT_TRUE(AfxFullPath(szFull, c.path)) << c.path;
        EXPECT_EQ(std::string(szFull), c.full) << c.path;
    }

    char szFull[MAX_PATH] = "untouched";
    EXPECT_FALSE(AfxFullPath(szFull, ""));
    EXPECT_FALSE(AfxFullPath(szFull, nullptr));
    EXPECT_STREQ(szFull, "untouched");
}

TEST(AfxPaths, FullPathThatDoesNotFitFailsRatherThanNamingAnotherFile)
{
    // 259 bytes fit with the terminator.
    const std::string fits = "/" + std::string(MAX_PATH - 2, 'f');
    // One byte more than the function may use: the '#' at index MAX_PATH reveals a write past the
    // limit.
    char szFull[MAX_PATH + 1];
    std::memset(szFull, '#', sizeof szFull);
    ASSERT_TRUE(AfxFullPath(szFull, fits.c_str()));
    EXPECT_EQ(std::string(szFull), fits);
    EXPECT_EQ(szFull[MAX_PATH], '#');

    const std::string longPath = "/" + std::string(300, 'n');
    // A path of 301 bytes fails without being truncated, and the buffer still holds the earlier
    // result. The CString form below has no such limit.
    EXPECT_FALSE(AfxFullPath(szFull, longPath.c_str()));
    EXPECT_EQ(std::string(szFull), fits);

    CString strFull;
    ASSERT_TRUE(AfxFullPath(strFull, longPath.c_str()));
    EXPECT_EQ(strFull.GetLength(), 301);
}

TEST(AfxPaths, ComparisonAndExtension)
{
    EXPECT_TRUE(AfxComparePath("/Scores/Ä.ZUZ", "/scores/Ä.zuz"));
    EXPECT_FALSE(AfxComparePath("/scores/ä.zuz", "/scores/Ä.zuz"));   // ASCII case only
    EXPECT_FALSE(AfxComparePath("/scores/a.zuz", "/scores/a.zu"));
    EXPECT_TRUE(AfxComparePath(nullptr, ""));

    EXPECT_EQ(FindFileExtension("/s/score.v2.zuz"), ".zuz");
    // The last dot of the whole path counts, even one in a folder name, so the result can contain
    // a slash.
    EXPECT_EQ(FindFileExtension("/s.d/score"), ".d/score");
    EXPECT_EQ(FindFileExtension("/s/score"), "");
    EXPECT_EQ(FindFileExtension(nullptr), "");
}

// A window that takes the messages it is told to and records what it saw.
class CPreTranslatingWnd : public CWnd {
public:
    CPreTranslatingWnd(QWidget* pWidget, BOOL bTakes, std::vector<CWnd*>& seen) : m_bTakes(bTakes), m_seen(seen)
    {
        m_hWnd = pWidget;
        AttachWidget();
    }
    // Tests declare the widgets before these objects, so destruction in reverse order detaches
    // while the widget still exists.
    ~CPreTranslatingWnd() override { DetachWidget(); }

    BOOL PreTranslateMessage(MSG*) override
    {
        m_seen.push_back(this);
        return m_bTakes;
    }
    // Returns the sum of its arguments, so a caller can tell that all three arrived: 0x400 + 2 + 3
    // = 0x405.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return static_cast<LRESULT>(message + wParam + lParam);
    }

    BOOL m_bTakes;
    // Shared by the windows of a test and held by reference, so the list must outlive them.
    std::vector<CWnd*>& m_seen;
};

// Sets the module state's main window for a test.
class MainWindowScope {
public:
    // Saves the old pointer before the body replaces it. Declare the scope after the window, so
    // that the pointer is restored before the window is destroyed.
    explicit MainWindowScope(CWnd* pWnd) : m_pOld(AfxGetModuleState()->m_pMainWnd)
    {
        AfxGetModuleState()->m_pMainWnd = pWnd;
    }
    ~MainWindowScope() { AfxGetModuleState()->m_pMainWnd = m_pOld; }

private:
    CWnd* m_pOld;
};

TEST(AfxInterfaceLanguage, FollowsTheLocaleUntilSet)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(AfxGetInterfaceLanguage(), 94);
    AfxSetInterfaceLanguage(QLocale::English);
    EXPECT_EQ(AfxGetInterfaceLanguage(), QLocale::English);
    // Setting 0 hands the choice back to the locale.
    AfxSetInterfaceLanguage(0);
    EXPECT_EQ(AfxGetInterfaceLanguage(), 94);
    // A changed default locale shows at once, so the answer is not cached from the earlier call.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(AfxGetInterfaceLanguage(), QLocale::French);
    QLocale::setDefault(previous);
}

TEST(AfxWindowSteps, PreTranslationWalksUpToTheMainWindow)
{
    std::vector<CWnd*> seen;
    QWidget mainWidget;
    QWidget* pPanel = new QWidget(&mainWidget);
    // The walk must pass over this widget and go on to its parent instead of stopping here.
    QWidget* pPlain = new QWidget(pPanel);   // no window object
    QWidget* pControl = new QWidget(pPlain);
    CPreTranslatingWnd mainWnd(&mainWidget, FALSE, seen);
    CPreTranslatingWnd panel(pPanel, FALSE, seen);
    CPreTranslatingWnd control(pControl, FALSE, seen);
    const MainWindowScope scope(&mainWnd);

    MSG msg{};
    msg.hwnd = pControl;
    msg.message = 0x100;
    EXPECT_FALSE(AfxInternalPreTranslateMessage(&msg));
    EXPECT_EQ(seen, (std::vector<CWnd*>{&control, &panel, &mainWnd}));

    seen.clear();
    // Once the panel takes the message the walk ends, so the main window is no longer asked.
    panel.m_bTakes = TRUE;
    EXPECT_TRUE(AfxInternalPreTranslateMessage(&msg));
    EXPECT_EQ(seen, (std::vector<CWnd*>{&control, &panel}));

    EXPECT_EQ(control.GetTopLevelParent(), &mainWnd);
    // The search starts at the parent, so a window without one gets null, not itself.
    EXPECT_EQ(mainWnd.GetTopLevelParent(), nullptr);
}

TEST(AfxWindowSteps, AWindowOutsideTheMainWindowLeavesTheDecisionToIt)
{
    std::vector<CWnd*> seen;
    QWidget mainWidget;
    QWidget otherWidget;
    CPreTranslatingWnd mainWnd(&mainWidget, TRUE, seen);
    CPreTranslatingWnd other(&otherWidget, FALSE, seen);
    const MainWindowScope scope(&mainWnd);

    MSG msg{};
    msg.hwnd = &otherWidget;
    // The walk up from the other window never meets the main window, which is then asked last; its
    // TRUE becomes the result.
    EXPECT_TRUE(AfxInternalPreTranslateMessage(&msg));
    EXPECT_EQ(seen, (std::vector<CWnd*>{&other, &mainWnd}));

    // A thread message that the application does not handle.
    seen.clear();
    msg.hwnd = nullptr;
    EXPECT_FALSE(AfxInternalPreTranslateMessage(&msg));
    EXPECT_TRUE(seen.empty());
}

TEST(AfxWindowSteps, CallWndProcAndSmallSteps)
{
    std::vector<CWnd*> seen;
    QWidget widget;
    CPreTranslatingWnd wnd(&widget, FALSE, seen);
    EXPECT_EQ(AfxCallWndProc(&wnd, &widget, 0x400, 2, 3), 0x405);
    EXPECT_EQ(AfxCallWndProc(nullptr, &widget, 0x400, 2, 3), 0);

    AfxSetWindowText(&widget, "Grüße");
    EXPECT_EQ(widget.windowTitle(), QString::fromUtf8("Grüße"));
    EXPECT_FALSE(AfxCompareClassName(&widget, "Button"));
    EXPECT_STREQ(AfxRegisterWndClass(0), "");
    EXPECT_FALSE(_AfxHandleSetCursor(&wnd, HTERROR, WM_LBUTTONDOWN));   // no top-level parent
    EXPECT_FALSE(_AfxHandleSetCursor(&wnd, HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_FALSE(_AfxPreviewCloseProc(nullptr));
}

TEST(AfxWindowSteps, ModifyStyleReportsWhetherTheStyleChanged)
{
    QWidget dialog;
    QWidget* pControl = new QWidget(&dialog);
    SetWindowControlId(pControl, ControlID{1001, CONTROL_KIND_EDIT});
    const DWORD dwBefore = static_cast<DWORD>(GetWindowLongA(pControl, GWL_STYLE));

    EXPECT_FALSE(AfxModifyStyle(pControl, GWL_STYLE, 0, 0, 0));
    // The masks leave only changes that have no effect: WS_DISABLED is removed only if it was
    // absent, and WS_CHILD added only if it was present. The style stays equal, so the result is
    // FALSE.
    EXPECT_FALSE(AfxModifyStyle(pControl, GWL_STYLE, WS_DISABLED & ~dwBefore, dwBefore & WS_CHILD, SWP_NOSIZE));

    pControl->resize(40, 20);
    EXPECT_TRUE(AfxModifyStyle(pControl, GWL_STYLE, WS_CHILD, WS_BORDER, SWP_NOSIZE));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(pControl, GWL_STYLE)), (dwBefore & ~WS_CHILD) | WS_BORDER);
    EXPECT_EQ(pControl->size(), QSize(40, 20));
}

} // namespace
} // namespace tv
