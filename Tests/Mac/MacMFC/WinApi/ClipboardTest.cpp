/*
 * Checks clipboard calls in the Windows style on top of Qt's clipboard, for text and pictures.
 * Text travels in global memory blocks, pictures as pointers to a QPixmap. The tests write through
 * one side and read through the other, and also pin down who frees what: the caller keeps the
 * block it passes in and owns whatever it gets back.
 */
#include "Mac/MacMFC/WinApi/Clipboard.h"

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace tv {
namespace {

// The caller owns the block and must free it. The lock is needed because a moveable handle is not
// itself an address.
HGLOBAL TextBlock(const char* pBytes, size_t nSize)
{
    HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE, nSize);
    std::memcpy(GlobalLock(hMem), pBytes, nSize);
    GlobalUnlock(hMem);
    return hMem;
}

// The text of a CF_TEXT block the clipboard handed out; "(null)" for none.
std::string TakeText(HANDLE hData)
{
    if (hData == nullptr)
        return "(null)";
    auto hMem = static_cast<HGLOBAL>(hData);
    const char* pData = static_cast<const char*>(GlobalLock(hMem));
    const DWORD nSize = GlobalSize(hMem);
    // Built from the block size and not up to the first NUL, so a terminator in the block becomes
    // part of the string.
    std::string text(pData, nSize);
    // Data handed out by GetClipboardData belongs to the reader here, so it is freed once the text
    // has been copied.
    GlobalFree(hMem);
    return text;
}

class ClipboardTest : public testing::Test {
protected:
    // An assertion in SetUp keeps the test body from running if the clipboard cannot be opened.
    void SetUp() override { ASSERT_TRUE(OpenClipboard(nullptr)); }
};

TEST_F(ClipboardTest, TextRoundTrip)
{
    ASSERT_TRUE(EmptyClipboard());
    const char text[] = "Sonate f\xC3\xBCr Klavier";
    // sizeof counts the terminating NUL, which is why the text read back is also compared with its
    // full size.
    HGLOBAL hMem = TextBlock(text, sizeof text);
    EXPECT_EQ(SetClipboardData(CF_TEXT, hMem), hMem);
    GlobalFree(hMem);   // the text is on the clipboard already
    EXPECT_TRUE(CloseClipboard());

    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(text));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    // The state outlives CloseClipboard, so reading needs no second open.
    EXPECT_EQ(TakeText(GetClipboardData(CF_TEXT)), std::string(text, sizeof text));
    EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
}

TEST_F(ClipboardTest, TextBlockEndsTheText)
{
    // Only four bytes are copied. From "ab\0cd" they are a, b, NUL, c and the text ends at the
    // NUL; from "abcdefg" they are a to d and the block size ends it.
    const char cases[][2][8] = {{"ab\0cd", "ab"}, {"abcdefg", "abcd"}};
    for (const auto& c : cases) {
        // Four bytes: the first case has its NUL inside, the second none.
        HGLOBAL hMem = TextBlock(c[0], 4);
        EXPECT_EQ(SetClipboardData(CF_TEXT, hMem), hMem);
        GlobalFree(hMem);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString(c[1]));
    }
}

TEST_F(ClipboardTest, ImageRoundTrip)
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    // One differing pixel in the far corner shows up a flipped or shifted picture that a plain
    // fill would hide.
    image.setPixelColor(5, 3, Qt::red);
    QPixmap pixmap = QPixmap::fromImage(image);
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_DIB, &pixmap), &pixmap);
    EXPECT_TRUE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    // The picture comes back as a new QPixmap owned by the caller, not as a global block, so it is
    // deleted and not passed to GlobalFree.
    const std::unique_ptr<QPixmap> copy(static_cast<QPixmap*>(GetClipboardData(CF_DIB)));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), &pixmap);
    ASSERT_EQ(copy->size(), QSize(6, 4));
    const QImage read = copy->toImage();
    EXPECT_EQ(read.pixelColor(5, 3), QColor(Qt::red));
    EXPECT_EQ(read.pixelColor(0, 0), QColor(Qt::white));
}

TEST_F(ClipboardTest, EmptiedClipboardHasNoData)
{
    // Set through Qt directly, so EmptyClipboard has to clear data that did not come from
    // SetClipboardData.
    QGuiApplication::clipboard()->setText("left over");
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
}

TEST_F(ClipboardTest, OnlyTextAndPicturesAreServed)
{
    QGuiApplication::clipboard()->setText("text");
    HGLOBAL hMem = TextBlock("x", 2);
    for (UINT format : {0u, 2u, 7u, 13u, 0xC000u}) {
        EXPECT_FALSE(IsClipboardFormatAvailable(format)) << format;
        EXPECT_EQ(GetClipboardData(format), nullptr) << format;
        // A refused format returns null and leaves the block with the caller, so the same one
        // serves every round and is freed once at the end.
        EXPECT_EQ(SetClipboardData(format, hMem), nullptr) << format;
    }
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
    EXPECT_EQ(SetClipboardData(CF_DIB, nullptr), nullptr);
    // None of the refused calls, including those with a null handle, may disturb the text that was
    // already there.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "text");
    GlobalFree(hMem);
}

} // namespace
} // namespace tv
