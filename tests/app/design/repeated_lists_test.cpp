// No repeater of the application stands in a Qt Quick layout: Qt 6.4's layouts can read a
// delegate the repeater has just freed when its list changes while they arrange, and crash.
// Lists in a layout's cell are the design system's Repeated. Read from the QML the application
// ships, so a file added later is read too.

#include "qml_source.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// A namespace of its own: batched with other tests, its names and using-directives meet none of theirs.
namespace kestrove::repeated_lists_test {
namespace {

// One object declaration of a QML file, as far as the nesting of objects goes.
struct Declaration {
    QString type; // the last part of a qualified name: "ColumnLayout" for "L.ColumnLayout"
    QString id;
    int parent = -1; // the object it is a child of; -1 for the root or a property's value
    bool propertyValue = false; // `contentItem: RowLayout { … }`: not a child of the enclosing object
    int line = 0;
};

// What the nesting of one file declares: its objects, its inline components (name -> object) and
// the id the root's default property is an alias into.
struct Outline {
    std::vector<Declaration> objects;
    QHash<QString, int> inlineComponents;
    QString defaultInto;
};

bool isTypeName(const QString& token)
{
    const QString last = token.section(u'.', -1);
    return !last.isEmpty() && last[0].isUpper() && token[0].isLetter();
}

Outline outline(const QString& source)
{
    Outline result;
    const std::vector<test::QmlToken> all = test::qmlTokens(source);
    // The enclosing braces: an object's index, or -1 for a block of script or an object literal.
    std::vector<int> open;
    auto enclosingObject = [&]() -> int {
        return open.empty() ? -1 : open.back();
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QString& text = all[i].text;
        if (text == u"}") {
            if (!open.empty())
                open.pop_back();
            continue;
        }
        if (text != u"{")
            continue;
        const QString before = i > 0 ? all[i - 1].text : QString();
        // Script blocks and object literals lie inside an object but declare none; only a type
        // name directly before the brace starts an object.
        const bool inScript = !open.empty() && open.back() == -1;
        if (inScript || !isTypeName(before)) {
            open.push_back(-1);
            continue;
        }
        Declaration declaration;
        declaration.type = before.section(u'.', -1);
        declaration.line = all[i - 1].line;
        const QString twoBefore = i > 1 ? all[i - 2].text : QString();
        if (twoBefore == u":") {
            declaration.propertyValue = true;
            // `component Name: Type {`
            if (i > 3 && all[i - 4].text == u"component")
                result.inlineComponents.insert(all[i - 3].text, int(result.objects.size()));
        } else {
            declaration.parent = enclosingObject();
        }
        result.objects.push_back(declaration);
        open.push_back(int(result.objects.size()) - 1);
        // The object's id and, for any object, a default property that is an alias.
        int depth = 0;
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const QString& inner = all[j].text;
            if (inner == u"{")
                ++depth;
            else if (inner == u"}" && depth-- == 0)
                break;
            if (depth != 0)
                continue;
            if (inner == u"id" && j + 2 < all.size() && all[j + 1].text == u":")
                result.objects.back().id = all[j + 2].text;
            if (inner == u"default" && result.objects.size() == 1 && j + 5 < all.size()
                && all[j + 1].text == u"property" && all[j + 2].text == u"alias") {
                result.defaultInto = all[j + 5].text.section(u'.', 0, 0);
            }
        }
    }
    return result;
}

const QSet<QString>& layouts()
{
    static const QSet<QString> names { QStringLiteral("ColumnLayout"), QStringLiteral("RowLayout"),
        QStringLiteral("GridLayout"), QStringLiteral("StackLayout") };
    return names;
}

// The application's own QML types, by name, with their outlines.
class Types : public test::QmlTypes<Outline> {
public:
    // Whether children declared in an object of `type` end up children of a layout.
    bool landsInLayout(const QString& type, const Outline* within = nullptr) const
    {
        if (layouts().contains(type))
            return true;
        if (within && within->inlineComponents.contains(type))
            return objectLandsInLayout(*within, within->inlineComponents.value(type));
        if (!outlines_.contains(type))
            return false;
        const Outline& own = outlines_.find(type).value();
        if (own.objects.empty())
            return false;
        if (!own.defaultInto.isEmpty()) {
            for (const Declaration& object : own.objects) {
                if (object.id == own.defaultInto)
                    return landsInLayout(object.type, &own);
            }
            return false;
        }
        return landsInLayout(own.objects.front().type, &own);
    }

    // Whether an object of `type` is a repeater: Repeater itself or a type whose root is one.
    bool isRepeater(const QString& type, const Outline* within = nullptr) const
    {
        if (type == u"Repeater")
            return true;
        if (within && within->inlineComponents.contains(type))
            return isRepeater(within->objects[within->inlineComponents.value(type)].type, within);
        if (!outlines_.contains(type))
            return false;
        const Outline& own = outlines_.find(type).value();
        return !own.objects.empty() && isRepeater(own.objects.front().type, &own);
    }

private:
    bool objectLandsInLayout(const Outline& within, int index) const
    {
        return landsInLayout(within.objects[index].type, &within);
    }

};

Types applicationTypes()
{
    return test::applicationTypes<Types>(outline);
}

// Every repeater of `types` that stands directly in a layout, as "file:line (in Parent)".
QStringList repeatersInLayouts(const Types& types)
{
    QStringList found;
    for (const QString& name : types.names()) {
        const Outline& own = types.outlineOf(name);
        for (const Declaration& object : own.objects) {
            if (object.parent < 0 || object.propertyValue || !types.isRepeater(object.type, &own))
                continue;
            const Declaration& parent = own.objects[object.parent];
            // Children declared in a file's own root go to the root type's default property.
            if (types.landsInLayout(parent.type, &own))
                found << QStringLiteral("%1:%2 (a %3 in a %4)").arg(types.file(name)).arg(object.line).arg(object.type, parent.type);
        }
    }
    found.sort();
    return found;
}

Types typesOf(const QHash<QString, QString>& sources)
{
    return test::typesOf<Types>(sources, outline);
}

TEST(RepeatedLists, NoRepeaterOfTheApplicationStandsInALayout)
{
    const Types types = applicationTypes();
    // The shipped QML is read: a check that reads nothing would pass for nothing.
    ASSERT_GT(types.names().size(), 100);
    ASSERT_FALSE(types.file(QStringLiteral("Repeated")).isEmpty());
    EXPECT_EQ(repeatersInLayouts(types), QStringList())
        << "put the list in the design system's Repeated, which is safe in a layout's cell";
}

TEST(RepeatedLists, TheCheckFindsEachShapeOfTheFault)
{
    const struct {
        const char* name;
        QHash<QString, QString> sources;
        QStringList expected;
    } cases[] = {
        { "a repeater in a column layout",
            { { "Screen", "import QtQuick\nColumnLayout {\n  Repeater { model: 3; Text {} }\n}" } },
            { "Screen.qml:3 (a Repeater in a ColumnLayout)" } },
        { "in a qualified row layout, nested in items and script",
            { { "Screen",
                "Item {\n  function f() { if (x) { return { a: 1 } } }\n  L.RowLayout {\n"
                "    Text { text: \"{\" }\n    Repeater { model: 2; delegate: Text {} }\n  }\n}" } },
            { "Screen.qml:5 (a Repeater in a RowLayout)" } },
        { "in a component whose children land in a layout",
            { { "Card", "Item {\n  default property alias content: column.data\n  ColumnLayout { id: column }\n}" },
                { "Screen", "Item {\n  Card {\n    Repeater { model: 1; Text {} }\n  }\n}" } },
            { "Screen.qml:3 (a Repeater in a Card)" } },
        { "a component that is a layout, two files deep",
            { { "Section", "ColumnLayout { spacing: 2 }" }, { "Part", "Section { }" },
                { "Screen", "Part {\n  Repeater { model: 1; Text {} }\n}" } },
            { "Screen.qml:2 (a Repeater in a Part)" } },
        { "a component that is a repeater, placed in a layout",
            { { "Lines", "Repeater { model: 3; Text {} }" },
                { "Screen", "GridLayout {\n  Lines { }\n}" } },
            { "Screen.qml:2 (a Lines in a GridLayout)" } },
        { "an inline component that is a layout",
            { { "Screen", "Item {\n  component Box: RowLayout { }\n  Box {\n    Repeater { model: 1; Text {} }\n  }\n}" } },
            { "Screen.qml:4 (a Repeater in a Box)" } },
        { "safe: in a positioner, in Repeated, as a property's value, in a component's own root",
            { { "Repeated", "Item {\n  default property alias delegate: repeater.delegate\n"
                            "  Grid { Repeater { id: repeater } }\n}" },
                { "Card", "Item {\n  default property alias content: column.data\n  Column { id: column }\n}" },
                { "Screen",
                    "ColumnLayout {\n  Column { Repeater { model: 1; Text {} } }\n  Repeated { model: 2; Text {} }\n"
                    "  Card { Repeater { model: 1; Text {} } }\n  Loader { sourceComponent: Repeater { model: 1 } }\n"
                    "  Behavior on x { NumberAnimation { } }\n}" } },
            { } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(repeatersInLayouts(typesOf(c.sources)), c.expected) << c.name;
}

} // namespace
} // namespace kestrove::repeated_lists_test
