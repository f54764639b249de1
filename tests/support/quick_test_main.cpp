// Shared main of the QML test programs (tst_*.qml in an area's folder, run with Qt Quick Test):
// the same zone, locale and throw-away folders as the C++ tests, and the application's QML modules.
// Accessibility is on, as a screen reader turns it on, and the singleton `Accessibility` of the
// module `Kestrove.TestSupport` reads what a screen reader is told about the items.

#include "app_modules.h"

#include "support/data_root.h"

#include <QAccessible>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#ifdef KESTROVE_QUICK_SETUP
namespace kestrove::test {
// The area's own set-up (its quick_setup.cpp): context objects, fakes and the like.
void quickSetup(QQmlEngine& engine);
} // namespace kestrove::test
#endif

namespace {

// What a screen reader is told about the items of a screen.
class Accessibility : public QObject {
    Q_OBJECT
public:
    // The role, name and states the item offers, as its accessible interface gives them.
    Q_INVOKABLE QVariantMap describe(QQuickItem* item) const
    {
        QAccessibleInterface* face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        if (!face)
            return {};
        const QAccessible::State state = face->state();
        return {{"role", int(face->role())},
                {"name", face->text(QAccessible::Name)},
                {"description", face->text(QAccessible::Description)},
                {"checkable", bool(state.checkable)},
                {"checked", bool(state.checked)}};
    }

    // Does the item's accessible action `action` ("Press", "Toggle"), as a screen reader does it;
    // false when the item does not offer it.
    Q_INVOKABLE bool act(QQuickItem* item, const QString& action) const
    {
        QAccessibleInterface* face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        QAccessibleActionInterface* actions = face ? face->actionInterface() : nullptr;
        if (!actions || !actions->actionNames().contains(action))
            return false;
        actions->doAction(action);
        return true;
    }

    // Waits until every layout of `item`'s window has placed its items (no polish pending): a key
    // pressed before then would find controls where they were, not where they show.
    Q_INVOKABLE bool settle(QQuickItem* item) const
    {
        return item && item->window() && QQuickTest::qWaitForPolish(item->window());
    }

    // The item that holds the keyboard focus in `item`'s window.
    Q_INVOKABLE QQuickItem* focusItem(QQuickItem* item) const
    {
        return item && item->window() ? item->window()->activeFocusItem() : nullptr;
    }

    // Every visible control under `root` that a screen reader could not name or place: a control
    // is an item that takes the Tab focus or offers the role of one. Each fault reads
    // "<object name or type>: <what is missing>".
    Q_INVOKABLE QStringList faults(QQuickItem* root) const
    {
        QStringList found;
        walk(root, found);
        return found;
    }

private:
    static bool interactive(QAccessible::Role role)
    {
        switch (role) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::PageTab:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::Link:
            return true;
        default:
            return false;
        }
    }

    void walk(QQuickItem* item, QStringList& found) const
    {
        if (!item || !item->isVisible() || item->opacity() == 0)
            return;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
        const QAccessible::Role role = face ? face->role() : QAccessible::NoRole;
        if (item->activeFocusOnTab() || interactive(role)) {
            const QString what = item->objectName().isEmpty()
                ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
            if (!interactive(role) && role != QAccessible::Grouping && role != QAccessible::PageTabList
                && role != QAccessible::List && role != QAccessible::ListItem)
                found << what + ": no role of a control";
            if (!face || face->text(QAccessible::Name).trimmed().isEmpty())
                found << what + ": no name";
        }
        for (QQuickItem* child : item->childItems())
            walk(child, found);
    }
};

class Setup : public QObject {
    Q_OBJECT
public:
    Setup()
    {
        setenv("TZ", "Australia/Brisbane", 1);
        tzset();
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    }

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        kestrove::importApplicationModules(*engine);
        qmlRegisterSingletonType<Accessibility>("Kestrove.TestSupport", 1, 0, "Accessibility",
                                                [](QQmlEngine*, QJSEngine*) -> QObject* { return new Accessibility; });
#ifdef KESTROVE_QUICK_SETUP
        kestrove::test::quickSetup(*engine);
#endif
    }

    void applicationAvailable()
    {
        QAccessible::setActive(true);
        root_ = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root_->path() + "/settings");
        // The data folder (visit queue, recordings) of this run alone, as for the C++ tests.
        kestrove::DataRoot::setPath(root_->path() + "/data");
    }

private:
    std::unique_ptr<QTemporaryDir> root_;
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(kestrove, Setup)

#include "quick_test_main.moc"
