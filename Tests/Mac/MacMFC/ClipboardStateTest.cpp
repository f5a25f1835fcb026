/*
 * Checks that the shared clipboard state agrees with the system clipboard, whether content arrives
 * through the state's own setters or directly through QClipboard, as from another program. The
 * state is created once and then shared by the tests, so each test puts its own content on the
 * clipboard first if it depends on any. Text and images are returned as new objects that the
 * caller must delete.
 */
#include "Mac/MacMFC/ClipboardState.h"

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

class ClipboardStateTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The result is not checked, because it is false whenever an earlier test has already made
        // the state.
        OpenClipboardState();
        ASSERT_NE(GetClipboardState(), nullptr);
        state = GetClipboardState();
    }

    static QPixmap Picture()
    {
        QPixmap pixmap(5, 3);
        pixmap.fill(Qt::blue);
        return pixmap;
    }

    ClipboardState* state = nullptr;
};

TEST_F(ClipboardStateTest, MadeOnceAndKept)
{
    EXPECT_FALSE(OpenClipboardState());
    EXPECT_EQ(GetClipboardState(), state);
}

TEST_F(ClipboardStateTest, PlainTextFromAnotherProgram)
{
    QGuiApplication::clipboard()->setText("from elsewhere");
    EXPECT_EQ(ClipboardHasText(*state), TRUE);
    EXPECT_EQ(ClipboardHasImage(*state), FALSE);
    // A kind that is not on the clipboard gives null. The unique_ptr takes ownership in case an
    // object does come back.
    EXPECT_EQ(std::unique_ptr<QPixmap>(GetClipboardImage(*state)), nullptr);
    const std::unique_ptr<QString> text(GetClipboardText(*state));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, "from elsewhere");
    EXPECT_EQ(state->hasText, 1);
    EXPECT_EQ(state->hasImage, 0);
}

TEST_F(ClipboardStateTest, ImageReplacedByTextFromAnotherProgram)
{
    EXPECT_TRUE(SetClipboardImage(*state, Picture()));
    EXPECT_EQ(state->hasImage, 1);
    EXPECT_EQ(ClipboardHasImage(*state), TRUE);
    const std::unique_ptr<QPixmap> pixmap(GetClipboardImage(*state));
    ASSERT_NE(pixmap, nullptr);
    EXPECT_EQ(pixmap->size(), QSize(5, 3));
    // The last pixel of the 5 by 3 picture, so the fill is checked out to the far corner.
    EXPECT_EQ(pixmap->toImage().pixelColor(4, 2), QColor(Qt::blue));

    QGuiApplication::clipboard()->setText("text");
    EXPECT_EQ(ClipboardHasImage(*state), FALSE);
    EXPECT_EQ(std::unique_ptr<QPixmap>(GetClipboardImage(*state)), nullptr);
}

TEST_F(ClipboardStateTest, SetTextAndNullText)
{
    const QString text = QString::fromUtf8("Grüße");
    EXPECT_TRUE(SetClipboardText(*state, &text));
    EXPECT_EQ(state->hasText, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

    // Null text is refused and must not clear what is already there.
    EXPECT_FALSE(SetClipboardText(*state, nullptr));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

TEST_F(ClipboardStateTest, ClearedClipboardHasNothing)
{
    // Puts something there first, so that the clearing has an effect to check.
    QGuiApplication::clipboard()->setText("something");
    EXPECT_TRUE(ClearClipboard());
    EXPECT_EQ(ClipboardHasText(*state), FALSE);
    EXPECT_EQ(ClipboardHasImage(*state), FALSE);
    EXPECT_EQ(std::unique_ptr<QString>(GetClipboardText(*state)), nullptr);
    EXPECT_EQ(std::unique_ptr<QPixmap>(GetClipboardImage(*state)), nullptr);
}

} // namespace
} // namespace tv
