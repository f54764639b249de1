#include "identified_list.h"

#include "controller_values.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

QVariant filed(const QString& id)
{
    RecentlyFiled value;
    value.id = QUuid::fromString(id);
    return QVariant::fromValue(value);
}

QStringList ids(const IdentifiedList& list)
{
    QStringList found;
    for (int row = 0; row < list.rowCount(); ++row)
        found << IdentifiedList::idOf(list.data(list.index(row), IdentifiedList::valueRole));
    return found;
}

TEST(IdentifiedList, RowsThatStayKeepTheirPlaceAndOnlyNewOnesAreMade)
{
    const QString a = "{00000000-0000-0000-0000-00000000000a}";
    const QString b = "{00000000-0000-0000-0000-00000000000b}";
    const QString c = "{00000000-0000-0000-0000-00000000000c}";
    IdentifiedList list;
    list.setValues({ filed(a), filed(b) });
    ASSERT_EQ(ids(list), QStringList({ QUuid::fromString(a).toString(), QUuid::fromString(b).toString() }));

    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    // A new card on top, the oldest gone: one row made, one removed, the middle one untouched.
    list.setValues({ filed(c), filed(a) });
    EXPECT_EQ(ids(list), QStringList({ QUuid::fromString(c).toString(), QUuid::fromString(a).toString() }));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(reset.size(), 0);

    list.setValues({});
    EXPECT_EQ(list.rowCount(), 0);
}

QList<bool> leaving(const IdentifiedList& list)
{
    QList<bool> found;
    for (int row = 0; row < list.rowCount(); ++row)
        found << list.data(list.index(row), IdentifiedList::leavingRole).toBool();
    return found;
}

// Held, a row that went stays where it was, leaving, until it is let go; one that comes back
// before that stays as it was.
TEST(IdentifiedList, HeldLeaversStayInTheirPlaceUntilLetGo)
{
    const QString a = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000a}")).toString();
    const QString b = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000b}")).toString();
    const QString c = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000c}")).toString();
    IdentifiedList list;
    list.setProperty("holdsLeavers", true);
    list.setValues({ filed(a), filed(b), filed(c) });

    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    list.setValues({ filed(a), filed(c) });
    EXPECT_EQ(ids(list), QStringList({ a, b, c }));
    EXPECT_EQ(leaving(list), QList<bool>({ false, true, false }));
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(list.values().size(), 2);

    // A new row comes while b is on its way out, and a goes, from the top where it was.
    const QString d = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000d}")).toString();
    list.setValues({ filed(d), filed(c) });
    EXPECT_EQ(ids(list), QStringList({ a, b, d, c }));
    EXPECT_EQ(leaving(list), QList<bool>({ true, true, false, false }));

    list.letGo(filed(b));
    EXPECT_EQ(ids(list), QStringList({ a, d, c }));
    list.letGo(filed(c)); // not leaving: stays
    EXPECT_EQ(ids(list), QStringList({ a, d, c }));

    // a comes back before it is let go.
    list.setValues({ filed(a), filed(d), filed(c) });
    EXPECT_EQ(ids(list), QStringList({ a, d, c }));
    EXPECT_EQ(leaving(list), QList<bool>({ false, false, false }));
    list.letGo(filed(a));
    EXPECT_EQ(list.rowCount(), 3);
}

} // namespace
} // namespace kestrove
