#include "start_notice.h"

#include "app_modules.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <chrono>
#include <cstdio>

namespace kestrove {

namespace {

// A wait shorter than this shows nothing: most hand-overs are answered at once.
constexpr std::chrono::milliseconds moment { 500 };

// Whether a window of this process can be seen at all.
bool windowsShow()
{
    const QString platform = QGuiApplication::platformName();
    return platform != u"offscreen" && platform != u"minimal" && QGuiApplication::primaryScreen();
}

} // namespace

StartNotice::StartNotice()
{
    moment_.setSingleShot(true);
    moment_.setInterval(moment);
    QObject::connect(&moment_, &QTimer::timeout, &moment_, [this] { show(waitingFor_, true); });
}

StartNotice::~StartNotice()
{
    close();
}

void StartNotice::waiting(const QString& text)
{
    waitingFor_ = text;
    if (window_ && window_->isVisible())
        show(text, true);
    else
        moment_.start();
}

void StartNotice::gaveUp(const QString& problem)
{
    // A window of its own, rather than new words in the waiting one: a screen reader says a window
    // as it opens, not words that change under the focus.
    close();
    // Off screen, or with no screen at all, nobody could read it nor close it: stderr says it alone.
    if (!windowsShow())
        return;
    QQuickWindow* window = show(problem, false);
    if (!window)
        return;
    QEventLoop closed;
    QObject::connect(window, &QWindow::visibleChanged, &closed, [&closed](bool visible) {
        if (!visible)
            closed.quit();
    });
    QObject::connect(window, &QObject::destroyed, &closed, &QEventLoop::quit);
    if (window->isVisible())
        closed.exec();
    close();
}

void StartNotice::close()
{
    moment_.stop();
    delete window_.data();
    engine_.reset();
}

QQuickWindow* StartNotice::show(const QString& text, bool waiting)
{
    if (!window_) {
        engine_ = std::make_unique<QQmlEngine>();
        importApplicationModules(*engine_);
        QQmlComponent component(engine_.get(), QUrl(QStringLiteral("qrc:/qt/qml/Kestrove/Shell/StartNotice.qml")));
        QObject* made = component.create();
        window_ = qobject_cast<QQuickWindow*>(made);
        if (!window_) {
            delete made;
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return nullptr;
        }
    }
    window_->setProperty("message", text);
    window_->setProperty("waiting", waiting);
    window_->show();
    window_->requestActivate();
    if (shown)
        shown(*window_);
    return window_;
}

} // namespace kestrove
