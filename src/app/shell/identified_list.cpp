/*
 * Turns a whole new list of values into the smallest set of row removals, inserts and moves that
 * its ids call for. setValues() pairs old and new rows by the text idOf() reads from each value,
 * first dropping rows, then walking the new order. The model calls announce each step, so values_
 * must change between each begin and end call.
 */
#include "identified_list.h"

#include <QMetaProperty>

namespace kestrove {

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
    // The fallback key is the row number, so id-less values differ within one list, yet one at row
    // 2 of both lists keeps its row.
    const auto key = [](const QVariant& value, qsizetype row) {
        const QString id = idOf(value);
        return id.isEmpty() ? QStringLiteral("\x01row-%1").arg(row) : id;
    };
    QStringList wanted;
    for (qsizetype row = 0; row < values.size(); ++row)
        wanted << key(values[row], row);

    // Rows whose value went, from the end so that indexes hold.
    QStringList kept;
    for (qsizetype row = 0; row < values_.size(); ++row)
        kept << key(values_[row], row);
    for (qsizetype row = kept.size() - 1; row >= 0; --row) {
        // Of old rows that share an id only the first stays: in A, B, A row 2 goes, because
        // indexOf finds A at 0.
        if (!wanted.contains(kept[row]) || kept.indexOf(kept[row]) != row) {
            beginRemoveRows({}, int(row), int(row));
            values_.removeAt(row);
            kept.removeAt(row);
            endRemoveRows();
        }
    }
    // Then, in the new order: a kept row moves to its place and takes its new value; a new one comes.
    for (qsizetype row = 0; row < wanted.size(); ++row) {
        // Rows before this one are settled, so the search starts here; a second A in the new list
        // finds none and is inserted.
        const qsizetype at = kept.indexOf(wanted[row], row);
        if (at < 0) {
            beginInsertRows({}, int(row), int(row));
            values_.insert(row, values[row]);
            kept.insert(row, wanted[row]);
            endInsertRows();
            continue;
        }
        if (at != row) {
            // The source is always below the target, so the target needs no adjustment: A, C
            // becoming C, A moves row 1 to 0.
            beginMoveRows({}, int(at), int(at), {}, int(row));
            values_.move(at, row);
            kept.move(at, row);
            endMoveRows();
        }
        // Only ids were compared, so a kept row may hold different content and is written and
        // announced each time.
        values_[row] = values[row];
        Q_EMIT dataChanged(index(int(row)), index(int(row)), { valueRole });
    }
    Q_EMIT valuesChanged();
}

int IdentifiedList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(values_.size());
}

QVariant IdentifiedList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= values_.size() || role != valueRole)
        return {};
    return values_[index.row()];
}

QHash<int, QByteArray> IdentifiedList::roleNames() const
{
    return { { valueRole, "value" } };
}

} // namespace kestrove
