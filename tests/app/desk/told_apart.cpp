/*
 * Finds items by object name in a Qt Quick tree, then moves the keyboard focus along a list of
 * them and collects what the bus reader says of each.
 */
#include "told_apart.h"

#include "wait_until.h"

#include <QQuickItem>
#include <QSet>

#include <gtest/gtest.h>

namespace kestrove::test {

namespace {

void collect(QQuickItem* root, const QString& name, QList<QQuickItem*>& found)
{
    // The root itself can match, and a match is still searched below.
    if (root->objectName() == name)
        found << root;
    for (QQuickItem* child : root->childItems())
        collect(child, name, found);
}

} // namespace

QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> found;
    if (root)
        collect(root, name, found);
    return found;
}

void expectToldApart(BusReader& reader, const QList<QQuickItem*>& controls, const QString& role, const QStringList& names)
{
    ASSERT_EQ(controls.size(), names.size());
    QSet<QString> heard;
    for (qsizetype at = 0; at < controls.size(); ++at) {
        SCOPED_TRACE(names[at].toStdString());
        // Without this, the words and place of the control before, of the same role, could meet
        // the wait at once.
        reader.forget();
        controls[at]->forceActiveFocus(Qt::TabFocusReason);
        const bool placed = waitUntil([&] {
            const std::optional<ReadObject> place = reader.place();
            return place && place->focused && place->role == role && !reader.said().isEmpty();
        }, std::chrono::seconds(30));
        ASSERT_TRUE(placed) << reader.said().join(u'|').toStdString();
        const QString said = reader.said().constLast();
        EXPECT_TRUE(said.startsWith(names[at])) << said.toStdString();
        heard << said;
    }
    // A set keeps equal phrases once: three controls with two alike give 2 against 3.
    EXPECT_EQ(heard.size(), controls.size()) << QStringList(heard.begin(), heard.end()).join(u'|').toStdString();
}

} // namespace kestrove::test
