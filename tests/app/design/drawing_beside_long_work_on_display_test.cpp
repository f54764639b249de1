// The window keeps drawing while long work fills the background pool. Qt 6.4's raster engine
// hands parts of a blend (an icon in a see-through colour, a large fill or image conversion) to
// its global thread pool and waits for them: long work on that pool stops the window at its next
// such draw.

#include "qml_modules.h"

#include "support/background.h"
#include "wait_until.h"

#include <QQmlEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>

namespace kestrove {
namespace {

using namespace std::chrono_literals;

// Long jobs on the background pool, as transcriptions are, each held until released. A job held
// past `bound` lets go by itself and says so: with the window stuck on a full pool, that is what
// frees it.
class Held {
public:
    explicit Held(std::chrono::milliseconds bound) : bound_(bound) { }

    // On a thread of the pool.
    void hold()
    {
        std::unique_lock guard(lock_);
        ++running_;
        if (!changed_.wait_for(guard, bound_, [this] { return released_; }))
            ++gaveUp_;
        ++ended_;
    }
    void release()
    {
        std::lock_guard guard(lock_);
        released_ = true;
        changed_.notify_all();
    }
    int running() const
    {
        std::lock_guard guard(lock_);
        return running_;
    }
    int ended() const
    {
        std::lock_guard guard(lock_);
        return ended_;
    }
    int gaveUp() const
    {
        std::lock_guard guard(lock_);
        return gaveUp_;
    }

private:
    const std::chrono::milliseconds bound_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    int running_ = 0;
    int ended_ = 0;
    int gaveUp_ = 0;
    bool released_ = false;
};

QCoro::Task<> longJob(std::shared_ptr<Held> held)
{
    const auto work = [held] { held->hold(); };
    co_await inBackground(work);
}

TEST(DrawingBesideLongWork, FramesKeepComingWhileMoreLongJobsRunThanTheMachineHasCores)
{
    QQmlEngine engine;
    useApplicationModules(engine);
    // An icon in a see-through colour, as the application's secondary ones are, painted anew in
    // each frame: the raster engine blends its strokes across Qt's global pool.
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Kestrove.Design\n"
                      "Icon {\n"
                      "  name: \"car\"; size: 64\n"
                      "  SequentialAnimation on color {\n"
                      "    loops: Animation.Infinite\n"
                      "    ColorAnimation { to: \"#99ff0000\"; duration: 400 }\n"
                      "    ColorAnimation { to: \"#990000ff\"; duration: 400 }\n"
                      "  }\n"
                      "}",
        QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    const std::unique_ptr<QObject> made(component.create());
    auto* icon = qobject_cast<QQuickItem*>(made.get());
    ASSERT_NE(icon, nullptr);
    QQuickWindow window;
    icon->setParentItem(window.contentItem());
    window.resize(200, 200);
    std::atomic<int> frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { ++frames; }, Qt::DirectConnection);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return frames >= 3; }, 30s)) << "the window never drew";

    // More jobs than cores: on a pool of the machine's size, every thread is taken.
    const int jobs = QThread::idealThreadCount() + 1;
    const auto held = std::make_shared<Held>(30s);
    const std::unique_ptr<Held, void (*)(Held*)> releasedAtEnd(held.get(), [](Held* jobs) { jobs->release(); });
    for (int i = 0; i < jobs; ++i)
        longJob(held);
    // Seen from this thread, which draws the frames: stuck in a draw, it sees nothing until the
    // jobs give up.
    const int running = std::min(jobs, backgroundPool().maxThreadCount());
    const bool allRunning = test::waitUntil([&] { return held->running() == running; }, 20s);
    const int before = frames;
    const bool drawing = allRunning && test::waitUntil([&] { return frames >= before + 10; }, 20s);
    const bool whileHeld = held->gaveUp() == 0;
    const int started = held->running();
    held->release();
    EXPECT_TRUE(test::waitUntil([&] { return held->ended() == jobs; }, 60s));
    EXPECT_TRUE(drawing) << "frames stopped while long work ran: " << frames - before << " drawn, "
                         << started << " jobs of " << running << " running";
    EXPECT_TRUE(whileHeld) << "the window drew only once the jobs gave up";
}

} // namespace
} // namespace kestrove
