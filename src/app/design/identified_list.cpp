/*
 * Turns each new list of values into removals, moves, insertions and updates of rows, so that a
 * view can keep the delegates of values that persist. setValues() builds the wanted rows, matches
 * them to the present ones by key and changes rows_ step by step until the two agree. When leavers
 * are held, a row whose value went stays, marked as leaving, for letGo() to remove. Each
 * structural change sits between its begin and end calls, with indexes that hold at that moment.
 */
#include "identified_list.h"

#include <QMetaProperty>

#include <algorithm>

namespace kestrove {

// Looks the "id" property up through the value's meta-object; a type without one gives an empty
// text.
QString IdentifiedList::idOf(const QVariant& value)
{
    const QMetaObject* meta = value.metaType().metaObject();
    if (!meta)
        return {};
    const int index = meta->indexOfProperty("id");
    if (index < 0)
        return {};
    return meta->property(index).readOnGadget(value.constData()).toString();
}

void IdentifiedList::setValues(const QVariantList& values)
{
    // A value without an id is known by its position, the first as "row-0" after the \x01 mark.
    // Such rows are updated in place, and the mark tells the step below not to hold them.
    const auto key = [](const QVariant& value, qsizetype row) {
        const QString id = idOf(value);
        return id.isEmpty() ? QStringLiteral("\x01row-%1").arg(row) : id;
    };
    given_ = values;
    std::vector<Row> wanted;
    for (qsizetype row = 0; row < values.size(); ++row)
        wanted.push_back({ values[row], key(values[row], row), false });
    const auto wants = [&](const QString& key) {
        return std::any_of(wanted.begin(), wanted.end(), [&](const Row& row) { return row.key == key; });
    };
    // A row that went, when held, stays after the row it followed.
    if (holdsLeavers_) {
        // From A, B, C to A, C: A sets the place to 1, B goes in there as leaving, and C follows.
        // Inserting may move the vector's storage, so the place is taken anew from what insert
        // returns.
        auto after = wanted.begin();
        for (const Row& row : rows_) {
            const auto found = std::find_if(wanted.begin(), wanted.end(), [&](const Row& w) { return w.key == row.key; });
            if (found != wanted.end()) {
                after = found + 1;
            } else if (!row.key.startsWith(u'\x01')) {
                after = wanted.insert(after, { row.value, row.key, true }) + 1;
            }
        }
    }
    const auto keyAt = [&](qsizetype row) { return rows_[size_t(row)].key; };
    const auto findFrom = [&](const QString& key, qsizetype from) -> qsizetype {
        for (qsizetype row = from; row < qsizetype(rows_.size()); ++row) {
            if (keyAt(row) == key)
                return row;
        }
        return -1;
    };

    // Rows whose value went, from the end so that indexes hold.
    for (qsizetype row = qsizetype(rows_.size()) - 1; row >= 0; --row) {
        // Held rows are in `wanted` by now and so survive. A later row with a repeated key goes
        // too, and is inserted again below if the new list still repeats it.
        if (!wants(keyAt(row)) || findFrom(keyAt(row), 0) != row) {
            beginRemoveRows({}, int(row), int(row));
            rows_.erase(rows_.begin() + row);
            endRemoveRows();
        }
    }
    // Then, in the new order: a kept row moves to its place and takes its new value; a new one comes.
    for (qsizetype row = 0; row < qsizetype(wanted.size()); ++row) {
        // Rows before this one are settled, so the search starts here.
        const qsizetype at = findFrom(wanted[size_t(row)].key, row);
        if (at < 0) {
            beginInsertRows({}, int(row), int(row));
            rows_.insert(rows_.begin() + row, wanted[size_t(row)]);
            endInsertRows();
            continue;
        }
        if (at != row) {
            // The row always moves up (at > row), so the destination needs no correction: for C to
            // lead A, B, C, row 2 goes before row 0.
            beginMoveRows({}, int(at), int(at), {}, int(row));
            Row moving = rows_[size_t(at)];
            rows_.erase(rows_.begin() + at);
            rows_.insert(rows_.begin() + row, moving);
            endMoveRows();
        }
        // Also renews the leaving mark, so a held row whose value came back is an ordinary row
        // again.
        rows_[size_t(row)] = wanted[size_t(row)];
        Q_EMIT dataChanged(index(int(row)), index(int(row)), { valueRole, leavingRole });
    }
    Q_EMIT valuesChanged();
}

void IdentifiedList::letGo(const QVariant& value)
{
    const QString id = idOf(value);
    for (size_t row = 0; row < rows_.size(); ++row) {
        // Only a leaving row is removed, so a late call for a value that has come back does
        // nothing. Keys are never empty, so a value without an id matches no row.
        if (rows_[row].leaving && rows_[row].key == id) {
            beginRemoveRows({}, int(row), int(row));
            rows_.erase(rows_.begin() + qsizetype(row));
            endRemoveRows();
            return;
        }
    }
}

int IdentifiedList::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is one of its rows, and rows have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant IdentifiedList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const Row& row = rows_[size_t(index.row())];
    if (role == valueRole)
        return row.value;
    if (role == leavingRole)
        return row.leaving;
    return {};
}

QHash<int, QByteArray> IdentifiedList::roleNames() const
{
    return { { valueRole, "value" }, { leavingRole, "leaving" } };
}

} // namespace kestrove
