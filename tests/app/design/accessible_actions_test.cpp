// Every action the application's controls offer a screen reader is one they carry out. Qt Quick
// 6.4 offers actions by an item's accessible role (a button's press, a check box's or a radio
// button's toggle and press, a slider's increase and decrease) and for every `Accessible.on…Action`
// handler. An action offered by the role alone falls to Qt's own handling: a button's press and a
// link's do nothing, a toggle or a press sets a control's `checked` without what a click does, and
// a slider's step sets `value` without `moved`. A reader is told each succeeded. So each action a
// role offers needs a handler of the item's own, or of the type it is built on (the design
// system's BareButton has both). Read from the QML the application ships, so a file added later
// is read too.

#include "qml_source.h"

#include <QAccessible>
#include <QHash>
#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace kestrove::offered_actions {
namespace {

const QString press = QStringLiteral("Press");
const QString toggle = QStringLiteral("Toggle");
const QString increase = QStringLiteral("Increase");
const QString decrease = QStringLiteral("Decrease");

// The actions Qt Quick 6.4 offers for an accessible role (besides SetFocus, which it carries out).
QStringList actionsOfRole(const QString& role)
{
    if (role == u"Button" || role == u"PushButton" || role == u"Link")
        return { press };
    if (role == u"CheckBox" || role == u"RadioButton")
        return { toggle, press };
    if (role == u"Slider" || role == u"SpinBox" || role == u"ScrollBar")
        return { increase, decrease };
    return {};
}

// The role a Qt Quick control type gives itself, when it gives one that offers actions.
std::optional<QString> roleOfQtType(const QString& type, bool checkable)
{
    static const QSet<QString> buttons { QStringLiteral("AbstractButton"), QStringLiteral("Button"),
        QStringLiteral("RoundButton"), QStringLiteral("ToolButton") };
    // A delay button is checkable unless told otherwise.
    static const QSet<QString> checkBoxes { QStringLiteral("CheckBox"), QStringLiteral("Switch"),
        QStringLiteral("CheckDelegate"), QStringLiteral("DelayButton") };
    static const QSet<QString> radioButtons { QStringLiteral("RadioButton"), QStringLiteral("RadioDelegate") };
    static const QSet<QString> sliders { QStringLiteral("Slider"), QStringLiteral("RangeSlider") };
    if (buttons.contains(type))
        return checkable ? QStringLiteral("CheckBox") : QStringLiteral("Button");
    if (checkBoxes.contains(type))
        return QStringLiteral("CheckBox");
    if (radioButtons.contains(type))
        return QStringLiteral("RadioButton");
    if (sliders.contains(type))
        return QStringLiteral("Slider");
    if (type == u"SpinBox")
        return QStringLiteral("SpinBox");
    if (type == u"ScrollBar")
        return QStringLiteral("ScrollBar");
    return std::nullopt;
}

// What Qt Quick carries out itself: a scroll bar steps when a reader asks, once accessibility is on.
QStringList actionsQtCarriesOut(const QString& type)
{
    if (type == u"ScrollBar")
        return { increase, decrease };
    return {};
}

// One object declaration and what it says of its accessibility.
struct Control {
    QString type; // the last part of a qualified name: "RadioButton" for "T.RadioButton"
    int line = 0;
    QStringList roles; // every role its `Accessible.role` may take; empty when it sets none
    bool setsRole = false;
    std::optional<bool> checkable; // when it sets `checkable`: whether it may be true
    QSet<QString> handled; // the actions it has a handler for
};

struct Outline {
    std::vector<Control> objects; // the file's root first
    QHash<QString, int> inlineComponents;
};

bool isTypeName(const QString& token)
{
    const QString last = token.section(u'.', -1);
    return !last.isEmpty() && last[0].isUpper() && token[0].isLetter();
}

// Whether a binding's expression goes on past `previous` to `next`: inside brackets, on the same
// line, or across an operator that ends or starts a line.
bool continues(const test::QmlToken& previous, const test::QmlToken& next, int brackets)
{
    static const QSet<QString> joining { QStringLiteral("?"), QStringLiteral(":"), QStringLiteral("|"),
        QStringLiteral("&"), QStringLiteral(","), QStringLiteral("("), QStringLiteral("["), QStringLiteral("+"),
        QStringLiteral("=") };
    if (next.text == u";")
        return false;
    return brackets > 0 || next.line == previous.line || joining.contains(previous.text) || next.text == u"?"
        || next.text == u":" || next.text == u")";
}

// The names an `Accessible.role` binding may give, from its expression's tokens at `from`.
QStringList rolesFrom(const std::vector<test::QmlToken>& all, std::size_t from)
{
    QStringList roles;
    int brackets = 0;
    for (std::size_t i = from; i < all.size(); ++i) {
        if (i > from && !continues(all[i - 1], all[i], brackets))
            break;
        const QString& text = all[i].text;
        if (text == u"(" || text == u"[")
            ++brackets;
        else if (text == u")" || text == u"]")
            --brackets;
        else if (text.startsWith(u"Accessible.") && !roles.contains(text.mid(11)))
            roles << text.mid(11);
    }
    return roles;
}

Outline outline(const QString& source)
{
    Outline result;
    const std::vector<test::QmlToken> all = test::qmlTokens(source);
    // The enclosing braces: an object's index, or -1 for a block of script or an object literal.
    std::vector<int> open;
    // `Accessible { role: …; onPressAction: … }` speaks for the object it stands in.
    QHash<int, int> groupedInto;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QString& text = all[i].text;
        if (text == u"}") {
            if (!open.empty())
                open.pop_back();
            continue;
        }
        if (text == u"{") {
            const QString before = i > 0 ? all[i - 1].text : QString();
            const bool inScript = !open.empty() && open.back() == -1;
            if (inScript || !isTypeName(before)) {
                open.push_back(-1);
                continue;
            }
            Control control;
            control.type = before.section(u'.', -1);
            control.line = all[i - 1].line;
            const int index = int(result.objects.size());
            if (i > 3 && all[i - 2].text == u":" && all[i - 4].text == u"component")
                result.inlineComponents.insert(all[i - 3].text, index);
            if (before == u"Accessible" && !open.empty())
                groupedInto.insert(index, groupedInto.value(open.back(), open.back()));
            result.objects.push_back(control);
            open.push_back(index);
            continue;
        }
        // The object whose own statement this token may begin.
        if (open.empty() || open.back() == -1)
            continue;
        const bool binding = i + 1 < all.size() && all[i + 1].text == u":";
        const bool grouped = groupedInto.contains(open.back());
        Control& into = result.objects[grouped ? groupedInto.value(open.back()) : open.back()];
        const QString name = grouped ? QStringLiteral("Accessible.") + text : text;
        if (binding && name == u"Accessible.role") {
            into.setsRole = true;
            into.roles = rolesFrom(all, i + 2);
        } else if (binding && name.startsWith(u"Accessible.on") && name.endsWith(u"Action")) {
            into.handled.insert(name.mid(13, name.size() - 13 - 6));
        } else if (binding && !grouped && name == u"checkable") {
            const bool literalFalse = i + 2 < all.size() && all[i + 2].text == u"false"
                && (i + 3 == all.size() || !continues(all[i + 2], all[i + 3], 0));
            into.checkable = !literalFalse;
        } else if (!grouped && name == u"function" && i + 1 < all.size()) {
            // Qt calls `accessiblePressAction()` and the like when no handler takes the action.
            const QString function = all[i + 1].text;
            if (function.startsWith(u"accessible") && function.endsWith(u"Action"))
                into.handled.insert(function.mid(10, function.size() - 10 - 6));
        }
    }
    return result;
}

// The application's own QML types, by name, with their outlines.
class Types : public test::QmlTypes<Outline> {
public:
    // What an object of `control`'s kind is, all the types it is built on taken in.
    struct Resolved {
        QString qtType; // the Qt Quick type at the bottom
        QStringList roles;
        bool roleSet = false; // by a type on the way: Qt then keeps it, checkable or not
        bool checkable = false;
        QSet<QString> handled;
    };

    Resolved resolve(const Control& control, const Outline& within, int depth = 0) const
    {
        Resolved base;
        const Control* below = nullptr;
        const Outline* belowWithin = nullptr;
        if (depth < 16 && within.inlineComponents.contains(control.type)) {
            below = &within.objects[within.inlineComponents.value(control.type)];
            belowWithin = &within;
        } else if (depth < 16 && outlines_.contains(control.type)) {
            belowWithin = &outlines_.find(control.type).value();
            below = belowWithin->objects.empty() ? nullptr : &belowWithin->objects.front();
        }
        if (below)
            base = resolve(*below, *belowWithin, depth + 1);
        else
            base.qtType = control.type;
        Resolved own = base;
        own.handled.unite(control.handled);
        if (control.checkable)
            own.checkable = *control.checkable;
        if (control.setsRole) {
            own.roles = control.roles;
            own.roleSet = true;
        } else if (!own.roleSet) {
            // The Qt Quick type's own role, which follows `checkable` for a button.
            const std::optional<QString> role = roleOfQtType(own.qtType, own.checkable);
            own.roles = role ? QStringList { *role } : QStringList {};
        }
        return own;
    }

};

Types applicationTypes()
{
    return test::applicationTypes<Types>(outline);
}

// Every object of `types` that offers an action it does not carry out, as
// "file:line (Type read as Role offers Action, … with nothing to do it)". An object is judged
// where it sets a role or `checkable`, or where it is a Qt Quick type; a use of one of the
// application's types that changes neither is judged in that type's own file.
QStringList actionsNotCarriedOut(const Types& types)
{
    QStringList found;
    for (const QString& name : types.names()) {
        const Outline& own = types.outlineOf(name);
        for (const Control& control : own.objects) {
            const bool applicationType
                = own.inlineComponents.contains(control.type) || !types.file(control.type).isEmpty();
            if (applicationType && !control.setsRole && !control.checkable)
                continue;
            const Types::Resolved resolved = types.resolve(control, own);
            QStringList missing;
            for (const QString& role : resolved.roles) {
                for (const QString& action : actionsOfRole(role)) {
                    if (!resolved.handled.contains(action) && !actionsQtCarriesOut(resolved.qtType).contains(action)
                        && !missing.contains(action))
                        missing << action;
                }
            }
            if (!missing.isEmpty())
                found << QStringLiteral("%1:%2 (%3 read as %4 offers %5 with nothing to do it)")
                             .arg(types.file(name))
                             .arg(control.line)
                             .arg(control.type, resolved.roles.join(QStringLiteral(" or ")),
                                 missing.join(QStringLiteral(", ")));
        }
    }
    found.sort();
    return found;
}

Types typesOf(const QHash<QString, QString>& sources)
{
    return test::typesOf<Types>(sources, outline);
}

// The actions Qt Quick offers the item `qml` makes, SetFocus left out, and its role's name.
std::pair<QString, QStringList> offered(QQmlEngine& engine, const QString& qml)
{
    QQmlComponent component(&engine);
    component.setData(qml.toUtf8(), QUrl());
    if (component.isError())
        return { component.errorString(), {} };
    std::unique_ptr<QObject> made(component.create());
    auto* item = qobject_cast<QQuickItem*>(made.get());
    if (!item)
        return { component.errorString(), {} };
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    QAccessibleActionInterface* actions = face ? face->actionInterface() : nullptr;
    if (!actions)
        return { QStringLiteral("no accessible actions"), {} };
    QStringList names = actions->actionNames();
    names.removeAll(QAccessibleActionInterface::setFocusAction());
    const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    return { QString::fromLatin1(roles.valueToKey(face->role())), names };
}

// The rules above are those of the Qt Quick in use: the actions each role offers, the role each
// control type takes, and a handler adding its action.
TEST(AccessibleActions, TheRulesAreThoseOfTheQtQuickInUse)
{
    QQmlEngine engine;
    const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    for (const char* role : { "Button", "Link", "CheckBox", "RadioButton", "Slider", "SpinBox", "ScrollBar", "MenuItem",
             "ComboBox", "PageTab", "ListItem", "Grouping", "StaticText", "ButtonMenu" }) {
        const auto [name, actions] = offered(engine,
            QStringLiteral("import QtQuick\nItem { Accessible.role: Accessible.%1; Accessible.name: \"x\" }")
                .arg(QLatin1String(role)));
        EXPECT_EQ(roles.keyToValue(name.toLatin1()), roles.keyToValue(role)) << role << " " << name.toStdString();
        EXPECT_EQ(actions, actionsOfRole(QLatin1String(role))) << role;
    }
    for (const char* type : { "AbstractButton", "Button", "RoundButton", "ToolButton", "DelayButton", "CheckBox",
             "Switch", "CheckDelegate", "SwitchDelegate", "RadioButton", "RadioDelegate", "Slider", "RangeSlider",
             "SpinBox", "ScrollBar", "TabButton", "ComboBox", "MenuItem", "ItemDelegate", "Dial" }) {
        for (const bool checkable : { false, true }) {
            const auto [name, actions] = offered(engine,
                QStringLiteral("import QtQuick\nimport QtQuick.Templates as T\nT.%1 { %2 Accessible.name: \"x\" }")
                    .arg(QLatin1String(type), checkable ? QStringLiteral("checkable: true;") : QString()));
            const bool made = roles.keyToValue(name.toLatin1()) >= 0;
            if (checkable && !made)
                continue; // a type with no `checkable`
            EXPECT_TRUE(made) << type << ": " << name.toStdString();
            const std::optional<QString> expected = roleOfQtType(QLatin1String(type), checkable);
            if (expected)
                EXPECT_EQ(roles.keyToValue(name.toLatin1()), roles.keyToValue(expected->toLatin1()))
                    << type << (checkable ? " checkable " : " ") << name.toStdString();
            else
                EXPECT_EQ(actions, QStringList()) << type << " reads as " << name.toStdString();
        }
    }
    // A handler offers its action whatever the role.
    const auto [name, actions] = offered(engine,
        QStringLiteral("import QtQuick\nItem { Accessible.role: Accessible.Grouping; Accessible.name: \"x\"\n"
                       "  Accessible.onPressAction: {}\n  Accessible.onToggleAction: {} }"));
    EXPECT_EQ(actions, QStringList({ press, toggle })) << name.toStdString();
}

TEST(AccessibleActions, EveryActionTheApplicationOffersIsCarriedOut)
{
    const Types types = applicationTypes();
    // The shipped QML is read: a check that reads nothing would pass for nothing.
    ASSERT_GT(types.names().size(), 100);
    ASSERT_FALSE(types.file(QStringLiteral("BareButton")).isEmpty());
    EXPECT_EQ(actionsNotCarriedOut(types), QStringList())
        << "build the control on the design system's buttons, or give it an Accessible.on…Action "
           "handler for each action that does what its click does";
}

TEST(AccessibleActions, TheCheckFindsEachShapeOfTheFault)
{
    const QString bare = QStringLiteral(
        "T.AbstractButton {\n  Accessible.onPressAction: activate()\n  Accessible.onToggleAction: activate()\n}");
    const struct {
        const char* name;
        QHash<QString, QString> sources;
        QStringList expected;
    } cases[] = {
        { "an item read as a button, tapped, with no press",
            { { "Screen",
                "Item {\n  Rectangle {\n    TapHandler { onTapped: go() }\n    Accessible.role: Accessible.Button\n"
                "  }\n}" } },
            { "Screen.qml:2 (Rectangle read as Button offers Press with nothing to do it)" } },
        { "a link that opens only on a tap",
            { { "Row", "Item {\n  Accessible.role: Accessible.Link\n  Keys.onSpacePressed: open()\n}" } },
            { "Row.qml:1 (Item read as Link offers Press with nothing to do it)" } },
        { "a role chosen by a condition, over two lines",
            { { "Card",
                "Item {\n  Accessible.role: linked\n    ? Accessible.Link\n    : Accessible.Grouping\n"
                "  Accessible.name: \"Accessible.Button\"\n}" } },
            { "Card.qml:1 (Item read as Link or Grouping offers Press with nothing to do it)" } },
        { "a radio button read so that handles the press but not the toggle",
            { { "Bundle",
                "Item {\n  Accessible.role: Accessible.RadioButton; Accessible.checkable: true\n"
                "  Accessible.onPressAction: clicked()\n}" } },
            { "Bundle.qml:1 (Item read as RadioButton offers Toggle with nothing to do it)" } },
        { "a Templates radio button whose choice is made in onClicked",
            { { "Pane",
                "Row {\n  Repeater {\n    delegate: T.RadioButton {\n      checked: current\n"
                "      onClicked: choose()\n    }\n  }\n}" } },
            { "Pane.qml:3 (RadioButton read as RadioButton offers Toggle, Press with nothing to do it)" } },
        { "a Controls button and a checkable Templates button",
            { { "Gate",
                "Row {\n  Button { text: \"Try again\"; onClicked: retry() }\n"
                "  T.AbstractButton { checkable: true }\n}" } },
            { "Gate.qml:2 (Button read as Button offers Press with nothing to do it)",
                "Gate.qml:3 (AbstractButton read as CheckBox offers Toggle, Press with nothing to do it)" } },
        { "a slider whose moves are heard in onMoved",
            { { "Share", "T.Slider {\n  stepSize: 0.025\n}" },
                { "Panel", "Column {\n  Share { onMoved: set(value) }\n}" } },
            { "Share.qml:1 (Slider read as Slider offers Increase, Decrease with nothing to do it)" } },
        { "a component read as a check box, made checkable where it is placed",
            { { "Face", "T.AbstractButton {\n  Accessible.onPressAction: clicked()\n}" },
                { "Screen", "Item {\n  Face { checkable: true }\n}" } },
            { "Screen.qml:2 (Face read as CheckBox offers Toggle with nothing to do it)" } },
        { "an inline component read as a button",
            { { "Sheet", "Item {\n  component Row: Item { Accessible.role: Accessible.Button }\n  Row { }\n}" } },
            { "Sheet.qml:2 (Item read as Button offers Press with nothing to do it)" } },
        { "a handler in the grouped form counts, a role there too",
            { { "Chip", "Item {\n  Accessible { role: Accessible.CheckBox; onToggleAction: flip() }\n}" } },
            { "Chip.qml:1 (Item read as CheckBox offers Press with nothing to do it)" } },
        { "safe: the design's buttons, read as anything, checkable or not",
            { { "BareButton", bare }, { "PlainButton", "BareButton { Accessible.role: Accessible.Button }" },
                { "Screen",
                    "Column {\n  PlainButton { checkable: true }\n  BareButton { Accessible.role: "
                    "Accessible.RadioButton }\n"
                    "  PlainButton { Accessible.role: enabled ? Accessible.Button : Accessible.StaticText }\n}" } },
            {} },
        { "safe: handlers for each action, in the item or the function Qt calls",
            { { "Screen",
                "Column {\n  Item { Accessible.role: Accessible.RadioButton; Accessible.onPressAction: a()\n"
                "    Accessible.onToggleAction: a() }\n"
                "  Item { Accessible.role: Accessible.Button; function accessiblePressAction() { a() } }\n"
                "  T.Slider { Accessible.onIncreaseAction: up(); Accessible.onDecreaseAction: down() }\n"
                "  T.AbstractButton { checkable: false; Accessible.onPressAction: a() }\n}" } },
            {} },
        { "safe: roles that offer no action, and Qt's own scroll bars, tabs, menus and lists",
            { { "Screen",
                "Column {\n  Item { Accessible.role: Accessible.Grouping; activeFocusOnTab: true }\n"
                "  Item { Accessible.role: Accessible.ListItem; Accessible.onPressAction: pick() }\n"
                "  C.ScrollBar { }\n  T.TabButton { }\n  T.ComboBox { }\n  delegate: T.MenuItem { }\n"
                "  Text { text: \"Accessible.role: Accessible.Button\" }\n"
                "  function f() { if (x) { return { role: Button } } }\n}" } },
            {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(actionsNotCarriedOut(typesOf(c.sources)), c.expected) << c.name;
}

} // namespace
} // namespace kestrove::offered_actions
