// Lists that change while their screen arranges never bring the application down. Qt 6.4's
// layouts crash on a real display when a repeater in them is handed a new list while they
// arrange; every state of the pictures is shown here on one, and each of its lists is replaced
// again and again (hundreds of times over the states that show it): empty, short and long, from
// the moment the screen appears, while its rows are being placed, between frames and as the
// window is resized.

#include "pictures.h"

#include "tool_web.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJSValue>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace kestrove {
namespace {

const bool webToolsReady = [] {
    prepareWebTools();
    return true;
}();

// The lists of the application: a repeater in a layout, or in the design system's Repeated.
bool isList(const QQuickItem* repeater)
{
    if (!repeater->inherits("QQuickRepeater"))
        return false;
    const QQuickItem* parent = repeater->parentItem();
    return parent && (parent->inherits("QQuickLayout") || parent->inherits("kestrove::RowPlacer"));
}

void findLists(QQuickItem* item, std::vector<QQuickItem*>& found)
{
    if (!item)
        return;
    if (isList(item))
        found.push_back(item);
    // The embedded browser's items are built without the type information the sanitizers check
    // calls against, and hold no list of ours.
    if (item->inherits("QQuickWebEngineView"))
        return;
    for (QQuickItem* child : item->childItems())
        findLists(child, found);
}

// The lists a model can be replaced by that its rows can still draw: none, one, some and many of
// its own entries; a count, up to its own; an item model, or none.
std::vector<QVariant> replacements(const QVariant& model)
{
    if (model.typeId() == QMetaType::Int || model.typeId() == QMetaType::Double) {
        const int count = model.toInt();
        return { 0, std::min(count, 1), count, 0, count };
    }
    if (model.typeId() == QMetaType::QObjectStar)
        return { QVariant(0), model };
    const QVariantList entries = model.canConvert<QJSValue>() && model.typeId() == qMetaTypeId<QJSValue>()
        ? model.value<QJSValue>().toVariant().toList()
        : model.toList();
    if (entries.isEmpty())
        return { };
    QVariantList many;
    while (many.size() < 24)
        many += entries;
    return { QVariantList(), entries.mid(0, 1), many, entries, QVariantList(), entries.mid(0, (entries.size() + 1) / 2), many };
}

// Calls `moved` whenever a row of a list is moved down or sized, as its layout arranges it.
class RowWatch : public QObject {
    Q_OBJECT

public:
    RowWatch(QQuickItem* repeater, std::function<void()> moved)
        : moved_(std::move(moved))
    {
        connect(repeater, SIGNAL(itemAdded(int,QQuickItem*)), this, SLOT(added(int,QQuickItem*)));
        const int count = repeater->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
            added(i, row);
        }
    }

private Q_SLOTS:
    void added(int, QQuickItem* row)
    {
        if (!row)
            return;
        connect(row, &QQuickItem::yChanged, this, [this] { moved_(); });
        connect(row, &QQuickItem::widthChanged, this, [this] { moved_(); });
    }

private:
    std::function<void()> moved_;
};

// Replaces the lists of one window, holding each list's own binding aside (a Binding gives it
// back when it lets go), so the state goes on as it was once the churn ends.
class Churn {
public:
    explicit Churn(QQuickWindow* window)
        : window_(window)
    {
        std::vector<QQuickItem*> repeaters;
        findLists(window->contentItem(), repeaters);
        lists_.reserve(repeaters.size());
        for (QQuickItem* repeater : repeaters) {
            QQmlEngine* engine = qmlEngine(repeater);
            std::vector<QVariant> values = replacements(repeater->property("model"));
            if (!engine || values.empty())
                continue;
            QQmlComponent component(engine);
            component.setData("import QtQml\nBinding { property: \"model\"; when: false; "
                              "restoreMode: Binding.RestoreBindingOrValue }",
                QUrl());
            std::unique_ptr<QObject> binding(component.create());
            if (!binding) {
                ADD_FAILURE() << component.errorString().toStdString();
                continue;
            }
            binding->setProperty("target", QVariant::fromValue<QObject*>(repeater));
            const std::size_t index = lists_.size();
            lists_.push_back({ repeater, std::move(binding), std::move(values), 0, nullptr });
            // While its rows are placed, a row that moves or is sized hands the list a new one.
            lists_.back().watch = std::make_unique<RowWatch>(repeater, [this, index] {
                if (armed_ > 0) {
                    --armed_;
                    replace(lists_[index]);
                }
            });
        }
    }

    ~Churn()
    {
        armed_ = 0;
        for (List& list : lists_) {
            list.watch.reset();
            if (list.binding && list.repeater)
                list.binding->setProperty("when", false);
        }
        frame();
    }

    std::size_t size() const { return lists_.size(); }

    // One round: every list replaced, more while their rows are placed, and now and then a frame
    // drawn or the window resized.
    void round(int index)
    {
        armed_ = int(lists_.size());
        for (List& list : lists_)
            replace(list);
        if (index % 8 == 7)
            frame();
        else
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (index % 16 == 10) {
            const QSize size = window_->size();
            window_->resize(size.width() - 37, size.height() - 23);
            frame();
            window_->resize(size);
            frame();
        }
    }

    // A frame, once the window can draw one; deleted rows are freed after it.
    void frame()
    {
        if (window_ && window_->isExposed()) {
            QEventLoop loop;
            QObject::connect(window_, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
            QTimer::singleShot(2000, &loop, &QEventLoop::quit);
            window_->update();
            loop.exec();
        } else {
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    struct List {
        QPointer<QQuickItem> repeater;
        std::unique_ptr<QObject> binding;
        std::vector<QVariant> values;
        std::size_t next = 0;
        std::unique_ptr<RowWatch> watch;
    };

    void replace(List& list)
    {
        // A list whose holder is going (its parent item already let it go) is left to go.
        if (!list.repeater || !list.binding || !list.repeater->parentItem())
            return;
        list.binding->setProperty("value", list.values[list.next++ % list.values.size()]);
        list.binding->setProperty("when", true);
    }

    QPointer<QQuickWindow> window_;
    std::vector<List> lists_;
    int armed_ = 0;
};

// Rounds for each settled state (each replaces every list of the window, and more as their rows
// are placed); KESTROVE_CHURN_ROUNDS asks for more, for a long run by hand.
int rounds()
{
    bool given = false;
    const int asked = qEnvironmentVariableIntValue("KESTROVE_CHURN_ROUNDS", &given);
    return given && asked > 0 ? asked : 12;
}

TEST(ChangingLists, NeverBringTheApplicationDown)
{
    std::size_t churned = 0;
    int states = 0;
    Pictures::Visitor visitor;
    visitor.lightOnly = true;
    // From the moment the screen appears, during its first arrangement, and once it has settled.
    visitor.appeared = [&](Pictures::Scene&, QQuickWindow* window) {
        Churn churn(window);
        for (int i = 0; i < std::max(6, rounds() / 8) && churn.size() > 0; ++i)
            churn.round(i);
    };
    visitor.settled = [&](Pictures::Scene&, QQuickWindow* window) {
        QElapsedTimer timer;
        timer.start();
        Churn churn(window);
        churned += churn.size();
        ++states;
        for (int i = 0; i < rounds() && churn.size() > 0; ++i)
            churn.round(i);
        qInfo() << "churned" << churn.size() << "lists in" << timer.elapsed() << "ms";
    };
    QString error;
    const std::vector<Pictures::Shot> shots = Pictures::render(QString(), &error, { }, visitor);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(shots.size(), Pictures::screens().size());
    // The states show lists to replace: the check would pass for nothing if none were found.
    EXPECT_GT(churned, std::size_t(states));
}

} // namespace
} // namespace kestrove

#include "lists_application_test.moc"
