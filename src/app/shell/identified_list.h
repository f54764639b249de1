#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// A list of values (gadgets with an `id`) for a Repeater, kept by identity: when a new list is
// set, rows whose id stays keep their delegate (and its state), only rows that came are made and
// only rows that went are removed. Values without an id count as all different.
class IdentifiedList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY valuesChanged)

public:
    enum Role { valueRole = Qt::UserRole + 1 };

    explicit IdentifiedList(QObject* parent = nullptr) : QAbstractListModel(parent) { }

    QVariantList values() const { return values_; }
    void setValues(const QVariantList& values);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The `id` of a gadget value, as text; empty when it has none.
    static QString idOf(const QVariant& value);

Q_SIGNALS:
    void valuesChanged();

private:
    QVariantList values_;
};

} // namespace kestrove
