/*
 * Checks the replacements for small Win32 system calls against fixed tables or against what Qt
 * reports for the same thing. Several tests change state of the whole process: the keyboard
 * modifiers, the installed translator, errno and TV_NOT_IMPLEMENTED. Where that state would
 * disturb later tests it is put back at the end. Buffers and rectangles start with marker values,
 * so that a write past the end or by a refused call shows up.
 */
#include "Mac/MacMFC/WinApi/SystemServices.h"

#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/VirtualKeyTable.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTranslator>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tv {
namespace {

// The quotient is rounded to the nearest integer, with exact halves going toward zero: 7 * 5 / 4 =
// 8.75 gives 9, but 5 * 3 / 2 = 7.5 gives 7. A zero divisor or a result outside int gives -1,
// which is also a regular result, as for -2 * 1 / 3.
TEST(MulDiv, RoundsTheExactQuotient)
{
    struct Case {
        int a, b, c, result;
    };
    // In the last row the divisor is twice the second factor, so the quotient is 1849106843 / 2 =
    // 924553421.5 and must go down. The product needs more than the 53 bits of a double, so the
    // rounding has to be done in integers.
    const Case cases[] = {
        {10, 100, 100, 10},
        {7, 5, 4, 9},                 // 8.75
        {5, 3, 2, 7},                 // 7.5 is not above 7.5
        {1, 1, 0, -1},
        {0, 0, 0, -1},
        {0, 5, 3, 0},
        {1, 1, 3, 0},                 // 0.33
        {2, 1, 3, 1},                 // 0.67
        {12, 96, 72, 16},             // points to pixels
        {-7, 5, 4, -9},               // negative quotients mirror the positive ones
        {7, -5, 4, -9},
        {7, 5, -4, -9},
        {-7, -5, 4, 9},
        {-7, 5, -4, 9},
        {-5, 3, 2, -7},
        {-1, 1, 3, 0},
        {-2, 1, 3, -1},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MAX, 2, 2, INT_MAX},
        {INT_MIN, 1, 1, INT_MIN},
        {INT_MAX, 3, 2, -1},          // does not fit an int
        {INT_MIN, -1, 1, -1},
        {1 << 30, 1 << 30, 1 << 29, -1},
        // An exact half that the product in double precision sees above one half.
        {1849106843, 628001527, 1256003054, 924553421},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << " * " << c.b << " / " << c.c;
}

// Sends a key event as the window system would, which updates the
// application's modifier state.
void SendSpontaneousKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget target;
    QKeyEvent event(type, key, modifiers);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::sendEvent(&target, &event);
}

TEST(GetKeyState, UnknownAndPlainKeysAnswerZero)
{
    // Shift and Control are down during the loop, so a code such as 256 + VK_SHIFT would answer
    // non-zero if it were cut to its low byte.
    SendSpontaneousKey(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier | Qt::ControlModifier);
    for (int code : std::initializer_list<int>{223, 224, 255, 256 + VK_SHIFT, 0x10000 + VK_SHIFT, -1, 0, 146, 187, 'A', '5', VK_RETURN,
                     VK_NUMPAD0 + 5})
        EXPECT_EQ(GetKeyState(code), 0) << code;
    // Releases the modifiers again, as the application would otherwise report them to later tests.
    SendSpontaneousKey(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
}

TEST(GetKeyState, ShiftAndControlFollowTheModifiers)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        SHORT shift;
        SHORT control;
    };
    // The top bit makes the SHORT negative, which is why the usual test for a pressed key is a
    // comparison with 0.
    const SHORT down = static_cast<SHORT>(0x8000);
    const Case cases[] = {
        {Qt::ShiftModifier, down, 0},
        {Qt::ControlModifier, 0, down},
        {Qt::ShiftModifier | Qt::ControlModifier, down, down},
        {Qt::AltModifier, 0, 0},
        {Qt::NoModifier, 0, 0},
    };
    for (const Case& c : cases) {
        // The key is a plain A; the expected state comes from the modifiers that travel with the
        // event.
        SendSpontaneousKey(QEvent::KeyPress, Qt::Key_A, c.modifiers);
        EXPECT_EQ(GetKeyState(VK_SHIFT), c.shift) << c.modifiers;
        EXPECT_EQ(GetKeyState(VK_CONTROL), c.control) << c.modifiers;
        EXPECT_EQ(GetKeyState(VK_SHIFT) < 0, c.shift != 0);
    }
}

TEST(GetSysColor, FixedTable)
{
    // Negative and very large indices must answer 0 too, so the index cannot be used unchecked to
    // read an array.
    const std::pair<int, COLORREF> rows[] = {
        {COLOR_WINDOW, 0xFFFFFF},   {COLOR_APPWORKSPACE, 0xEBEBEB}, {COLOR_HIGHLIGHT, 0x96C6FB},
        {COLOR_BTNFACE, 0xEFEFEF},  {COLOR_BTNSHADOW, 0xDCDCDC},    {COLOR_GRAYTEXT, 0xC0C0C0},
        {COLOR_BTNTEXT, 0x00FF7F},  {COLOR_3DLIGHT, 0xE1E1E1},      {14, 0},
        {0, 0}, {4, 0}, {6, 0}, {11, 0}, {19, 0}, {21, 0}, {23, 0}, {-1, 0}, {1000, 0},
    };
    for (const auto& [index, color] : rows)
        EXPECT_EQ(GetSysColor(index), color) << index;
}

TEST(SystemParametersInfo, WorkAreaOfTheFirstScreen)
{
    ASSERT_FALSE(QGuiApplication::screens().isEmpty());
    const QRect area = QGuiApplication::screens().first()->availableGeometry();
    RECT rect{-7, -7, -7, -7};
    EXPECT_EQ(SystemParametersInfoA(SPI_GETWORKAREA, 0, &rect, 0), TRUE);
    EXPECT_EQ(rect.left, area.left());
    EXPECT_EQ(rect.top, area.top());
    // RECT ends one past the last pixel, while QRect::right() is the last pixel. For a screen 1920
    // wide at 0 these are 1920 and 1919, so widths are compared and not right edges.
    EXPECT_EQ(rect.right - rect.left, area.width());
    EXPECT_EQ(rect.bottom - rect.top, area.height());
}

TEST(SystemParametersInfo, EverythingElseFails)
{
    RECT rect{-7, -7, -7, -7};
    EXPECT_EQ(SystemParametersInfoA(SPI_GETWORKAREA, 0, nullptr, 0), FALSE);
    EXPECT_EQ(SystemParametersInfoA(SPI_GETWORKAREA, 0, &rect, 1), FALSE);
    EXPECT_EQ(SystemParametersInfoA(47, 0, &rect, 0), FALSE);
    EXPECT_EQ(SystemParametersInfoA(0x0068, 0, &rect, 0), FALSE);
    // A refused request leaves the rectangle as it was.
    EXPECT_EQ(rect.left, -7);
    EXPECT_EQ(rect.bottom, -7);
}

TEST(GetCursorPos, PointerPositionOnTheScreen)
{
    QCursor::setPos(37, 21);
    POINT point{-1, -1};
    EXPECT_EQ(GetCursorPos(&point), TRUE);
    // Compared with what Qt reports and not with 37, 21, since a platform may decline to move the
    // pointer.
    const QPoint pos = QCursor::pos();
    EXPECT_EQ(point.x, pos.x());
    EXPECT_EQ(point.y, pos.y());
    EXPECT_EQ(GetCursorPos(nullptr), FALSE);
}

TEST(MessageBeep, Succeeds)
{
    EXPECT_EQ(MessageBeep(0x10), TRUE);
}

TEST(LoadStringA, CopiesAndCuts)
{
    struct Case {
        UINT id;
        int size;
        const char* text;
    };
    // The size includes the terminator: "Tonvia 64" has 9 bytes, so it is whole in 10 and loses
    // its last character in 9. The answer is the number of bytes copied without the terminator.
    const Case cases[] = {
        {61857, 16, "Generic error o"},            // 21 bytes cut to 15
        {61857, 22, "Generic error occured"},
        {61857, 21, "Generic error occure"},
        {128, 16, "Tonvia 64"},
        {128, 10, "Tonvia 64"},
        {128, 9, "Tonvia 6"},
        {128, 2, "T"},
        {128, 1, ""},
        {500, 16, ""},                              // an id without text
        {99999, 16, ""},
    };
    for (const Case& c : cases) {
        char buffer[32];
        std::memset(buffer, '#', sizeof buffer);
        const int copied = LoadStringA(nullptr, c.id, buffer, c.size);
        EXPECT_EQ(copied, static_cast<int>(std::strlen(c.text))) << c.id << " in " << c.size;
        EXPECT_STREQ(buffer, c.text) << c.id << " in " << c.size;
        // The largest size in the table is 22, so this index stays inside the 32 bytes.
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer: " << c.id << " in " << c.size;
    }
    char untouched = '#';
    // With a size of 0 there is no room even for a terminator, so nothing may be written.
    EXPECT_EQ(LoadStringA(nullptr, 128, &untouched, 0), 0);
    EXPECT_EQ(untouched, '#');
    EXPECT_EQ(LoadStringA(nullptr, 128, nullptr, 16), 0);
}

// A translation whose characters take two bytes each in UTF-8.
class UmlautTranslator : public QTranslator {
public:
    // A QTranslator with nothing loaded counts as empty, but this one answers from code.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        // The null string for other texts means "no translation".
        return std::strcmp(sourceText, "untitled") == 0 ? QString(9, QChar(0xC4)) : QString();
    }
};

TEST(LoadStringA, NeverCutsACharacter)
{
    UmlautTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The text is 9 characters of 2 bytes, 18 in all. A size of 14 leaves 13 bytes for text, which
    // would split the seventh character, so 12 are copied; a size of 2 leaves 1 byte and copies
    // none.
    const std::pair<int, int> cases[] = {{16, 14}, {15, 14}, {14, 12}, {19, 18}, {30, 18}, {2, 0}};
    for (const auto& [size, copied] : cases) {
        char buffer[32];
        EXPECT_EQ(LoadStringA(nullptr, 61443, buffer, size), copied) << size;
        EXPECT_EQ(QString::fromUtf8(buffer), QString(copied / 2, QChar(0xC4))) << size;
    }
    // Later tests expect the source texts again.
    QCoreApplication::removeTranslator(&translator);
}

TEST(GetLastError, ErrnoAsWin32Error)
{
    // On Linux EAGAIN equals EWOULDBLOCK and EOPNOTSUPP equals ENOTSUP, so the rows of such a pair
    // have to agree.
    const std::pair<int, DWORD> rows[] = {
        {0, 0},
        // The classic table.
        {EPERM, 5}, {EACCES, 5}, {ENOENT, 2}, {ENFILE, 2}, {EIO, 1117}, {EBADF, 11},
        {EINVAL, 87}, {EMFILE, 4}, {ENOSPC, 39}, {EDEADLK, 33},
        // Failures of file and folder calls that must not read as success.
        {ENOTDIR, 3}, {ELOOP, 3}, {EISDIR, 5}, {EEXIST, 183}, {EROFS, 19}, {EXDEV, 17},
        {ENOTEMPTY, 145}, {ENAMETOOLONG, 206}, {EFBIG, 223}, {EDQUOT, 112}, {EAGAIN, 33},
        {EWOULDBLOCK, 33}, {ENOLCK, 36}, {EBUSY, 170}, {ETXTBSY, 32}, {ENOMEM, 8}, {ESPIPE, 25},
        {EPIPE, 109}, {EINTR, 995}, {EFAULT, 998}, {EOVERFLOW, 534}, {ESTALE, 6}, {ENODEV, 55},
        {ENOSYS, 120}, {EOPNOTSUPP, 50}, {ENOTSUP, 50}, {EMLINK, 1142}, {EILSEQ, 1113},
        {ETIMEDOUT, 59},
        // Nothing closer than a general failure.
        {EPROTO, 31}, {ENOTSOCK, 31}, {4095, 31}, {-5, 31},
    };
    for (const auto& [error, code] : rows) {
        // Set directly before the call, because library calls in between may change errno.
        errno = error;
        EXPECT_EQ(GetLastError(), code) << "errno " << error;
    }
}

TEST(GetLastError, EveryFailureReachesTheFileLayerAsAFailure)
{
    // On Linux the errno values end at 133. The code goes on through OsErrorToException, and a
    // code unknown to that second table must not turn into "none" there, or a failed file call
    // would pass for a success.
    for (int error = 1; error < 134; ++error) {
        errno = error;
        const DWORD code = GetLastError();
        EXPECT_NE(code, 0u) << "errno " << error;
        EXPECT_NE(CFileException::OsErrorToException(static_cast<LONG>(code)), CFileException::none)
            << "errno " << error;
    }
}

TEST(GetModuleFileNameA, NoModulePath)
{
    const char* old = std::getenv("TV_NOT_IMPLEMENTED");
    const std::string saved = old ? old : "";
    // The cast gives the list one element type; a bare nullptr beside the string literals would
    // not compile.
    for (const char* env : {"ignore", "ignore_assert", static_cast<const char*>(nullptr)}) {
        if (env)
            setenv("TV_NOT_IMPLEMENTED", env, 1);
        else
            unsetenv("TV_NOT_IMPLEMENTED");
        char buffer[16] = "previous";
        testing::internal::CaptureStderr();
        EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), 0u);
        EXPECT_EQ(GetModuleFileNameA(nullptr, nullptr, 0), 0u);
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(buffer, "");
        if (env) {
            EXPECT_EQ(out, "") << env;
        } else {
            // The output holds one line for each of the two calls; the checks look at its start
            // and at parts that must or must not occur.
            EXPECT_EQ(out.rfind("NOT_IMPLEMENTED_WARN: ", 0), 0u) << out;
            EXPECT_NE(out.find("SystemServices.cpp:"), std::string::npos) << out;
            EXPECT_EQ(out.find(" at "), std::string::npos) << "the short form has no label: " << out;
        }
    }
    if (old)
        setenv("TV_NOT_IMPLEMENTED", saved.c_str(), 1);
    else
        unsetenv("TV_NOT_IMPLEMENTED");
}

} // namespace
} // namespace tv
