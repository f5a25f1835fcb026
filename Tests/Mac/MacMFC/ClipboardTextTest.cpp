/*
 * Checks that clipboard text passes as UTF-8 between CString and Qt in both directions, without
 * gaining a terminator or losing characters outside ASCII.
 */
#include "Mac/MacMFC/ClipboardText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>

namespace tv {
namespace {

TEST(ClipboardText, RoundTrip)
{
    const char* const texts[] = {"Sonate f\xC3\xBC" "r Klavier", "two\nlines", "x", ""};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(SetClipboardText(text));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(text));
        const CString read = GetClipboardText();
        EXPECT_EQ(read, text);
        // Both lengths are in bytes, so the two-byte ü counts as 2.
        EXPECT_EQ(read.GetLength(), static_cast<int>(std::strlen(text)));   // no terminator inside
    }
}

TEST(ClipboardText, ReadsWhatOthersPut)
{
    QGuiApplication::clipboard()->setText(QString::fromUtf8("\xE2\x99\xA9 = 60"));
    EXPECT_EQ(GetClipboardText(), "\xE2\x99\xA9 = 60");

    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The image replaces the text set above, so an empty result also shows that no old text is
    // returned.
    QGuiApplication::clipboard()->setImage(picture);
    EXPECT_EQ(GetClipboardText(), "");
}

} // namespace
} // namespace tv
