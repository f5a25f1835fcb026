/*
 * Checks how MessageBoxA turns a type value into a QMessageBox and the pressed button into a
 * result. No box waits for a user: the function given to SetMessageBoxHook receives the box and
 * returns the button that counts as pressed. Press installs one that copies the box's properties
 * into shown, where the tests read them after the call. The last test calls from a worker thread,
 * while the GUI thread handles events until both answers are in.
 */
#include "Mac/MacMFC/WinApi/MessageBox.h"

#include "Mac/MacMFC/TaskEvent.h"
#include "../../../TestWinApp.h"

#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace tv {
namespace {

// What the hook saw of the box.
struct Shown {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* parent = nullptr;
    int calls = 0;
};

class MessageBoxTest : public testing::Test {
protected:
    // The hook records the box and presses the given button.
    void Press(QMessageBox::StandardButton button)
    {
        SetMessageBoxHook([this, button](QMessageBox& box) {
            shown.title = box.windowTitle();
            shown.text = box.text();
            shown.icon = box.icon();
            shown.buttons = box.standardButtons();
            shown.modality = box.windowModality();
            shown.parent = box.parentWidget();
            ++shown.calls;
            return static_cast<int>(button);
        });
    }

    // The hook captures this, so it must be gone before the fixture is destroyed.
    void TearDown() override { SetMessageBoxHook({}); }

    Shown shown;
};

TEST_F(MessageBoxTest, ButtonsIconsAndResults)
{
    using MB = QMessageBox;
    struct Case {
        UINT type;
        MB::Icon icon;
        MB::StandardButtons buttons;
        MB::StandardButton pressed;
        int result;
    };
    // The lowest hex digit picks the buttons and the next one the icon: 0x24 is Yes and No (4)
    // with a question mark (2). In 0x2314 the 4 and the 1 count, while the 3 and the 2 above them
    // are ignored.
    const Case cases[] = {
        {0x24, MB::Question, MB::Yes | MB::No, MB::Yes, IDYES},
        {0x24, MB::Question, MB::Yes | MB::No, MB::No, IDNO},
        {0x00, MB::NoIcon, MB::Ok, MB::Ok, IDOK},
        {0x10, MB::Critical, MB::Ok, MB::Ok, IDOK},
        {0x11, MB::Critical, MB::Ok | MB::Cancel, MB::Cancel, IDCANCEL},
        {0x31, MB::Warning, MB::Ok | MB::Cancel, MB::Ok, IDOK},
        {0x32, MB::Warning, MB::Abort | MB::Retry | MB::Ignore, MB::Abort, IDABORT},
        {0x32, MB::Warning, MB::Abort | MB::Retry | MB::Ignore, MB::Retry, IDRETRY},
        {0x32, MB::Warning, MB::Abort | MB::Retry | MB::Ignore, MB::Ignore, IDIGNORE},
        {0x43, MB::Information, MB::Yes | MB::No | MB::Cancel, MB::Cancel, IDCANCEL},
        {0x45, MB::Information, MB::Retry | MB::Cancel, MB::Retry, IDRETRY},
        {0x40, MB::Information, MB::Ok, MB::Ok, IDOK},
        // Types without a button set or icon of their own.
        {0x06, MB::NoIcon, MB::Ok, MB::Ok, IDOK},
        {0x0F, MB::NoIcon, MB::Ok, MB::Ok, IDOK},
        {0x50, MB::NoIcon, MB::Ok, MB::Ok, IDOK},
        {0xF0, MB::NoIcon, MB::Ok, MB::Ok, IDOK},
        // Default-button and modality bits change nothing.
        {0x1124, MB::Question, MB::Yes | MB::No, MB::No, IDNO},
        {0x2314, MB::Critical, MB::Yes | MB::No, MB::Yes, IDYES},
        // Outcomes that are not one of the seven buttons.
        {0x04, MB::NoIcon, MB::Yes | MB::No, MB::NoButton, 0},
        {0x00, MB::NoIcon, MB::Ok, MB::Close, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type << " pressed 0x" << c.pressed);
        // Reset for each case, so that calls counts from 0 and nothing seen earlier can satisfy a
        // check.
        shown = Shown();
        Press(c.pressed);
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.result);
        EXPECT_EQ(shown.calls, 1);
        EXPECT_EQ(shown.icon, c.icon);
        EXPECT_EQ(shown.buttons, c.buttons);
    }
}

TEST_F(MessageBoxTest, TitleAndTextAreUtf8)
{
    Press(QMessageBox::Ok);
    // The text is split after \xBC because a hex escape takes in every hex digit that follows, and
    // the "be" of the next word would be two more.
    MessageBoxA(nullptr, "Die Datei \xC3\xBC" "berschreiben?", "Tonvia \xE2\x80\x93 Frage", 0x30);
    EXPECT_EQ(shown.title, QString::fromUtf8("Tonvia – Frage"));
    EXPECT_EQ(shown.text, QString::fromUtf8("Die Datei überschreiben?"));

    MessageBoxA(nullptr, nullptr, nullptr, 0);
    EXPECT_TRUE(shown.title.isEmpty());
    EXPECT_TRUE(shown.text.isEmpty());
}

TEST_F(MessageBoxTest, WindowModalToTheParent)
{
    QWidget parent;
    Press(QMessageBox::Ok);
    MessageBoxA(&parent, "text", "caption", 0);
    EXPECT_EQ(shown.parent, &parent);
    EXPECT_EQ(shown.modality, Qt::WindowModal);

    MessageBoxA(nullptr, "text", "caption", 0);
    EXPECT_EQ(shown.parent, nullptr);
    // Without a parent there is no window the box could be modal to.
    EXPECT_NE(shown.modality, Qt::WindowModal);
}

// Boxes called on a worker are built and answered on the GUI thread while
// the worker waits for the answer.
TEST_F(MessageBoxTest, AWorkersBoxesAreShownOnTheGuiThread)
{
    struct Seen {
        std::atomic<bool> bAllOnGuiThread{true};
        std::atomic<int> nPlain{-1};
        std::atomic<int> nQuestion{-1};
        // Starts with an icon the box must not have, so the check for NoIcon fails if the hook
        // never stored one.
        QMessageBox::Icon questionIcon = QMessageBox::Warning;
        QMessageBox::StandardButtons questionButtons;
    };
    // Shared because a worker that is detached after a timeout may still run when the test has
    // returned; worker and hook each keep the data alive.
    auto pSeen = std::make_shared<Seen>();
    SetMessageBoxHook([pSeen](QMessageBox& box) {
        pSeen->bAllOnGuiThread = pSeen->bAllOnGuiThread && IsGuiThread();
        // One hook answers both boxes and tells them apart by their text: No for the first, Cancel
        // for the second.
        if (box.text() != "Go on?")
            return static_cast<int>(QMessageBox::No);
        pSeen->questionIcon = box.icon();
        pSeen->questionButtons = box.standardButtons();
        return static_cast<int>(QMessageBox::Cancel);
    });
    std::thread worker([pSeen] {
        pSeen->nPlain = MessageBoxA(nullptr, "Skip the page?", "Tonvia 64", MB_YESNO | MB_ICONWARNING);
        pSeen->nQuestion = MessageBoxFromWorker("Go on?", "WARNING");
    });
    // Joining at once would deadlock, since the worker waits for answers that only this thread can
    // give. nQuestion stays -1 until the second box is answered, so it marks the end.
    const bool bEnded = ProcessEventsUntil([pSeen] { return pSeen->nQuestion >= 0; });
    if (!bEnded) {
        // FAIL returns from the test, and destroying a thread that is still joinable would
        // terminate the program.
        worker.detach();
        FAIL() << "the worker's boxes were not answered";
    }
    worker.join();
    EXPECT_TRUE(pSeen->bAllOnGuiThread);
    EXPECT_EQ(pSeen->nPlain, IDNO);
    EXPECT_EQ(pSeen->nQuestion, IDCANCEL);
    EXPECT_EQ(pSeen->questionIcon, QMessageBox::NoIcon);
    EXPECT_EQ(pSeen->questionButtons, QMessageBox::Ok | QMessageBox::Cancel);
}

} // namespace
} // namespace tv
