#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace kestrove {

// One pre-built bundle of value-added products. Its name is its identity.
struct VASBundle {
    QString name;
    QStringList contents; // what the bundle holds, as shown to the rep
    double price = 0; // GST included
    double separately = 0; // what the contents cost bought one by one
    bool recommended = false;
    double cost = 0; // dealer's cost

    VASBundle(QString name, QStringList contents, double price, double separately, double cost, bool recommended);

    double margin() const; // price / 1.1 - cost, never below zero
    double saves() const; // separately - price, never below zero
    // The catalogue products the contents name, in catalogue order.
    QStringList products() const;

    // The seven bundles on offer, in the order shown.
    static const std::vector<VASBundle>& all();

    friend bool operator==(const VASBundle&, const VASBundle&) = default;
};

} // namespace kestrove
