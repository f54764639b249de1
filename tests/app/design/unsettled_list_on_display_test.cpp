// A list whose rows change it each time they are placed never settles: the window goes on drawing
// and answering beside it.

#include "qml_modules.h"

#include "wait_until.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kestrove {
namespace {

using namespace std::chrono_literals;

// Ends the process, saying `why`, when the test's thread is not back within `bound`: a window stuck
// for good never gives the test's own checks a turn.
class HangBound {
public:
    HangBound(std::chrono::seconds bound, std::string why)
        : watch_([this, bound, why = std::move(why)] {
              std::unique_lock guard(lock_);
              if (!ended_.wait_for(guard, bound, [this] { return done_; })) {
                  std::fprintf(stderr, "%s\n", why.c_str());
                  std::_Exit(1);
              }
          })
    {
    }
    ~HangBound()
    {
        {
            std::lock_guard guard(lock_);
            done_ = true;
        }
        ended_.notify_all();
        watch_.join();
    }
    HangBound(const HangBound&) = delete;
    HangBound& operator=(const HangBound&) = delete;

private:
    std::mutex lock_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watch_;
};

// Once `churning` is on, the row sized by the list changes the list's width, which has the row
// sized again. The area beside it counts the clicks that reach it.
constexpr char page[] = R"(
import QtQuick
import Kestrove.Design
Item {
    id: page
    width: 300
    height: 200
    property bool churning: false
    property int round: 0
    property int clicks: 0
    onChurningChanged: list.width = 210
    Repeated {
        id: list
        width: 200
        model: 1
        Rectangle {
            implicitWidth: 10
            implicitHeight: 10
            color: "grey"
            onWidthChanged: {
                if (!page.churning)
                    return
                page.round++
                list.width = width === 200 ? 201 : 200
            }
        }
    }
    MouseArea {
        x: 220
        width: 80
        height: 80
        onClicked: page.clicks++
    }
}
)";

TEST(UnsettledList, TheWindowKeepsDrawingAndAnswering)
{
    QQmlEngine engine;
    useApplicationModules(engine);
    QQmlComponent component(&engine);
    component.setData(page, QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    const std::unique_ptr<QObject> made(component.create());
    auto* item = qobject_cast<QQuickItem*>(made.get());
    ASSERT_NE(item, nullptr);
    QQuickWindow window;
    item->setParentItem(window.contentItem());
    window.resize(300, 200);
    std::atomic<int> frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { ++frames; }, Qt::DirectConnection);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return frames >= 1; }, 30s)) << "the window never drew";

    const HangBound bound(300s, "The window stuck placing a list that never settles.");
    item->setProperty("churning", true);
    const int before = frames;
    const int rounds = item->property("round").toInt();
    ASSERT_GT(rounds, 0) << "the list did not start changing";
    const QPoint beside(260, 40);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, beside);
    // The bounds only end a window that is stuck.
    EXPECT_TRUE(test::waitUntil([&] { return item->property("clicks").toInt() == 1; }, 120s)) << "the click never landed";
    EXPECT_TRUE(test::waitUntil([&] { return frames >= before + 10; }, 120s))
        << "frames stopped: " << frames - before << " drawn";
    // The list was still being placed anew all along.
    EXPECT_GT(item->property("round").toInt(), rounds);
}

} // namespace
} // namespace kestrove
