/*
 * Checks that giving a list model new values changes just the rows that differ, by comparing the
 * ids it holds and the row signals it sends.
 */
#include "identified_list.h"

#include "controller_values.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

QVariant filed(const QString& id)
{
    // Only the id is filled in, as the test tells rows apart by nothing else.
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
    // A reset would leave the same ids in the list but make a view build all its rows again, so it
    // is counted too.
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    // A new card on top, the oldest gone: one row made, one removed, the middle one untouched.
    list.setValues({ filed(c), filed(a) });
    EXPECT_EQ(ids(list), QStringList({ QUuid::fromString(c).toString(), QUuid::fromString(a).toString() }));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    ASSERT_EQ(removed.size(), 1);
    // Row 1 means b went before c came in: with c inserted first the rows would be c, a, b, and b
    // would leave from row 2.
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(reset.size(), 0);

    list.setValues({});
    EXPECT_EQ(list.rowCount(), 0);
}

} // namespace
} // namespace kestrove
