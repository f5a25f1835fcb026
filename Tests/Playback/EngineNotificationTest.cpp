/*
 * Checks that the engine's notifications are queued for the playback window instead of being
 * delivered during the post. Each test posts through one circular buffer, runs sendPostedEvents on
 * its own thread to deliver, then compares the calls the window recorded. Pending state kept with
 * the buffer limits what is queued, so the tests clear it by hand where a real receiver would.
 */
#include "CaptureMidiDevices.h"
#include "RecordingPlaybackWindow.h"

#include "Mac/MacMFC/TaskEvent.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <thread>

namespace tv::playback_test {

namespace {

class EngineNotificationTest : public ::testing::Test {
protected:
    EngineNotificationTest() : m_hBuffer(AllocCircularBuffer16(16)), m_buffer(*CircularBufferOf(m_hBuffer))
    {
        // Flushes events left over from earlier tests while no window of this test exists, so they
        // cannot show up in its recorded calls.
        QCoreApplication::sendPostedEvents();
    }
    ~EngineNotificationTest() override { FreeCircularBuffer16(m_hBuffer); }

    HCIRCBUF16 m_hBuffer;
    // Initialised from m_hBuffer, so it must stay declared after it.
    tagCircularBuffer16& m_buffer;
};

TEST_F(EngineNotificationTest, NotificationsArePostedNotSentAndReachTheWindowOnTheGuiThread)
{
    RecordingPlaybackWindow window;
    std::thread tick([this] {
        CMidiEngineLockTurn lock;
        PostPeriodNotification(m_buffer, 480);
        PostBufferEmptyNotification(m_buffer);
        PostInputEventNotification(m_buffer);
    });
    tick.join();
    // The posts are finished once the thread is joined, so an empty list shows that posting alone
    // delivers nothing.
    EXPECT_TRUE(window.calls.empty());
    QCoreApplication::sendPostedEvents();
    const std::vector<RecordingPlaybackWindow::Call> expected = {
        {WM_PERIOD, 0, 480}, {WM_BUFFEREMPTY, 0, 0}, {WM_INPUTEVENT, 0, 0}};
    EXPECT_EQ(window.calls, expected);
    EXPECT_FALSE(window.bOffGuiThread);
}

TEST_F(EngineNotificationTest, PendingFlagsKeepOneOfEachQueuedUntilTheReceiverClearsThem)
{
    RecordingPlaybackWindow window;
    EXPECT_TRUE(PostPeriodNotification(m_buffer, 1));
    EXPECT_FALSE(PostPeriodNotification(m_buffer, 2));
    EXPECT_TRUE(PostBufferEmptyNotification(m_buffer));
    EXPECT_FALSE(PostBufferEmptyNotification(m_buffer));
    EXPECT_TRUE(PostInputEventNotification(m_buffer));
    EXPECT_FALSE(PostInputEventNotification(m_buffer));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.calls.size(), 3u);

    SetPending_WM_PERIOD16(m_hBuffer, 0);
    SetPending_WM_BUFFEREMPTY16(m_hBuffer, 0);
    EXPECT_TRUE(PostPeriodNotification(m_buffer, 3));
    EXPECT_TRUE(PostBufferEmptyNotification(m_buffer));
    // The input-event flag was not cleared above, so this post is refused and only two calls join
    // the first three.
    EXPECT_FALSE(PostInputEventNotification(m_buffer));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.calls.size(), 5u);
    EXPECT_EQ(window.calls[3], (RecordingPlaybackWindow::Call{WM_PERIOD, 0, 3}));
}

TEST_F(EngineNotificationTest, TakenEventsCarryTimeAndTheDirectionsPointerAndFollowThirtyTwenty)
{
    RecordingPlaybackWindow window;
    int forward = 0;
    int backward = 0;
    const EngineEventRecord record{240, 0x3C90, 0x3C80, &forward, &backward};
    for (int i = 1; i <= 30; ++i) {
        PostTakenEventNotification(m_buffer, record);
        // The flag goes up with the 30th event in flight. It does not block posting: the 31st
        // below still arrives.
        EXPECT_EQ(IsPending_WM_TAKENEVENT16(m_hBuffer) != 0, i >= 30) << i;
    }
    CBufSetDir16(m_hBuffer, -1);
    PostTakenEventNotification(m_buffer, record);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(window.calls.size(), 31u);
    EXPECT_EQ(window.calls[0], (RecordingPlaybackWindow::Call{WM_TAKENEVENT, 240, reinterpret_cast<LPARAM>(&forward)}));
    EXPECT_EQ(window.calls[30],
              (RecordingPlaybackWindow::Call{WM_TAKENEVENT, 240, reinterpret_cast<LPARAM>(&backward)}));

    // The receiver counts each handled one off; the flag clears at 20.
    for (int i = 0; i < 10; ++i)
        SetPending_WM_TAKENEVENT16(m_hBuffer, 0);
    // 31 posted less 10 handled leaves 21, still above 20; one more brings it to 20 and drops the
    // flag.
    EXPECT_EQ(m_buffer.nTakenInFlight, 21);
    EXPECT_TRUE(IsPending_WM_TAKENEVENT16(m_hBuffer));
    SetPending_WM_TAKENEVENT16(m_hBuffer, 0);
    EXPECT_FALSE(IsPending_WM_TAKENEVENT16(m_hBuffer));
}

TEST_F(EngineNotificationTest, NotificationForAWindowThatWentGoesNowhere)
{
    auto pWindow = std::make_unique<RecordingPlaybackWindow>();
    PostPeriodNotification(m_buffer, 5);
    pWindow.reset();
    EXPECT_EQ(GetPlaybackWindow(), nullptr);
    QCoreApplication::sendPostedEvents();

    // A later window receives only what is posted while it exists.
    RecordingPlaybackWindow window;
    // A notification still queued for the old window would surface here.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(GetPlaybackWindow(), &window);
}

} // namespace

} // namespace tv::playback_test
