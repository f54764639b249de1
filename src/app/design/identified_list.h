#pragma once

#include <QAbstractListModel>
#include <QVariantList>

#include <vector>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// A list of values (gadgets with an `id`) for a Repeater, kept by identity: when a new list is
// set, rows whose id stays keep their delegate (and its state), only rows that came are made and
// only rows that went are removed. Values without an id count as all different.
//
// With `holdsLeavers`, a row whose value went stays in its place with its last value and `leaving`
// true, so that its delegate can play its way out, until `letGo` is called with its id (or its
// value comes back).
class IdentifiedList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY valuesChanged)
    Q_PROPERTY(bool holdsLeavers MEMBER holdsLeavers_ NOTIFY holdsLeaversChanged)

public:
    enum Role { valueRole = Qt::UserRole + 1, leavingRole };

    explicit IdentifiedList(QObject* parent = nullptr) : QAbstractListModel(parent) { }

    QVariantList values() const { return given_; }
    void setValues(const QVariantList& values);
    // Removes the leaving row of `value`'s id; nothing when there is none.
    Q_INVOKABLE void letGo(const QVariant& value);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The `id` of a gadget value, as text; empty when it has none.
    static QString idOf(const QVariant& value);

Q_SIGNALS:
    void valuesChanged();
    void holdsLeaversChanged();

private:
    struct Row {
        QVariant value;
        QString key;
        bool leaving = false;
    };
    std::vector<Row> rows_;
    QVariantList given_;
    bool holdsLeavers_ = false;
};

} // namespace kestrove
