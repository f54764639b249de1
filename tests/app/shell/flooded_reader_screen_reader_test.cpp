// The tests' screen reader on the bus drops in a flood as Orca 43 does: while more than 50
// messages wait behind it, a notification (a showing message) whose object is not the reader's
// place is thrown away unread, and a new place goes before what a reader can do without. And the
// window tells a reader only what a turn of its event loop changed by its end.

#include "accessible_tree.h"
#include "app_modules.h"
#include "bus_reader.h"
#include "keyboard_focus.h"
#include "wait_until.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

// Labels that are there before (renamed, each is one message), a line said as a notification and
// two controls to stand on.
const QByteArray floodedWindow = R"(
import QtQuick
import Kestrove.Design
Item {
    id: root
    property int round: 0
    property int renamed: 0
    width: 400; height: 400
    function burst(before, after) {
        if (before) line.say()
        root.round += 1
        if (after) line.say()
    }
    Item { objectName: "first"; activeFocusOnTab: true; Accessible.role: Accessible.Button; Accessible.name: "First"; width: 10; height: 10 }
    Item { objectName: "second"; activeFocusOnTab: true; Accessible.role: Accessible.Button; Accessible.name: "Second"; y: 10; width: 10; height: 10 }
    Repeater {
        model: 80
        Item {
            y: 20 + index
            width: 10; height: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: index < root.renamed ? "Label " + index + " of round " + root.round : "Label " + index
        }
    }
    SpokenLine { id: line; text: "Heard line" }
}
)";

// `qml` made and shown in a window of its own, which holds the keys once activated.
struct Shown {
    Shown(QQmlEngine& engine, const QByteArray& qml)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl());
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        error = component.errorString();
        if (!root)
            return;
        window.resize(400, 400);
        root->setParentItem(window.contentItem());
        window.show();
    }
    // The window first, so that the root goes before it.
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    QString error;
};

TEST(FloodedReader, DropsWhatOrcaDropsWhileMoreThanFiftyWaitBehind)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    struct Case {
        const char* name;
        int renamed; // labels renamed in the same turn
        bool lineFirst; // the line said before them, or after
        bool focusAfter; // the keys go elsewhere after them
        bool said;
    };
    const Case cases[] = {
        { "50 behind the line", 50, true, false, true },
        { "51 behind the line", 51, true, false, false },
        // The renamed labels before it are dropped, not the line.
        { "the line after the burst", 80, false, false, true },
        { "a new place in the flood", 80, true, true, false },
    };
    QQmlEngine engine;
    importApplicationModules(engine);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        test::BusReader reader;
        ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
        Shown shown(engine, floodedWindow);
        ASSERT_TRUE(shown.root) << shown.error.toStdString();
        ASSERT_TRUE(test::activate(&shown.window));
        const std::unique_ptr<QQuickItem>& root = shown.root;
        QQuickItem* first = test::itemNamed(root.get(), QStringLiteral("first"));
        QQuickItem* second = test::itemNamed(root.get(), QStringLiteral("second"));
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(reader.heard([&] {
            second->forceActiveFocus(Qt::TabFocusReason);
            first->forceActiveFocus(Qt::TabFocusReason);
        }));
        first->forceActiveFocus(Qt::TabFocusReason);
        // The line said once before, so that saying it again is one message.
        QMetaObject::invokeMethod(root.get(), "burst", Q_ARG(QVariant, true), Q_ARG(QVariant, false));
        ASSERT_TRUE(test::waitUntil([&] {
            const std::optional<test::ReadObject> place = reader.place();
            return place && place->name == u"First";
        }));
        root->setProperty("renamed", row.renamed);
        ASSERT_TRUE(reader.caughtUp());
        reader.forget();
        const int before = reader.taken();

        reader.hold();
        QMetaObject::invokeMethod(root.get(), "burst", Q_ARG(QVariant, row.lineFirst), Q_ARG(QVariant, !row.lineFirst));
        if (row.focusAfter)
            second->forceActiveFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        reader.release();
        ASSERT_TRUE(reader.caughtUp());

        EXPECT_EQ(reader.said().contains(QStringLiteral("Heard line")), row.said) << reader.said().join(u'|').toStdString();
        if (!row.said) {
            EXPECT_FALSE(reader.dropped().isEmpty()) << reader.taken() - before << " told";
        }
        if (row.focusAfter) {
            EXPECT_EQ(reader.said().count(QStringLiteral("Second")), 1) << reader.said().join(u'|').toStdString();
        }
    }
}

// Labels in a group, renamed or not, and the group shown or not.
const QByteArray groupWindow = R"(
import QtQuick
Item {
    id: root
    property int renamed: 0
    width: 400; height: 400
    function change(what) {
        if (what === "renamed and named back") { root.renamed = 80; root.renamed = 0 }
        else if (what === "hidden and shown again") { group.visible = false; group.visible = true }
        else if (what === "the group hidden") group.visible = false
        else if (what === "renamed") root.renamed = 80
    }
    Item { objectName: "first"; activeFocusOnTab: true; Accessible.role: Accessible.Button; Accessible.name: "First"; width: 10; height: 10 }
    Item {
        id: group
        y: 10; width: 10; height: 100
        Accessible.role: Accessible.Grouping
        Accessible.name: "Group"
        Repeater {
            model: 80
            Item {
                y: index
                width: 10; height: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: index < root.renamed ? "Renamed " + index : "Label " + index
            }
        }
    }
}
)";

// A reader asks only between turns: what a turn undid, it is not told; of a group that went, only
// the group; what a turn changed, each once.
TEST(QuietWindow, TellsAReaderWhatATurnChangedByItsEnd)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    const struct {
        const char* change;
        int told;
    } cases[] = {
        { "renamed and named back", 0 },
        { "hidden and shown again", 0 },
        { "the group hidden", 1 },
        { "renamed", 80 },
    };
    QQmlEngine engine;
    importApplicationModules(engine);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.change);
        test::BusReader reader;
        ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
        Shown shown(engine, groupWindow);
        ASSERT_TRUE(shown.root) << shown.error.toStdString();
        ASSERT_TRUE(test::activate(&shown.window));
        const std::unique_ptr<QQuickItem>& root = shown.root;
        QQuickItem* first = test::itemNamed(root.get(), QStringLiteral("first"));
        ASSERT_TRUE(first);
        ASSERT_TRUE(reader.heard([&] {
            root->forceActiveFocus(Qt::TabFocusReason);
            first->forceActiveFocus(Qt::TabFocusReason);
        }));
        ASSERT_TRUE(reader.caughtUp());
        const int before = reader.taken();

        QMetaObject::invokeMethod(root.get(), "change", Q_ARG(QVariant, QString::fromLatin1(row.change)));
        QCoreApplication::processEvents();
        ASSERT_TRUE(reader.caughtUp());
        EXPECT_EQ(reader.taken() - before, row.told);
    }
}

} // namespace
} // namespace kestrove
