#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

namespace kestrove::VASCatalogue {

// Sale prices include 10 % GST.
inline constexpr double gstDivisor = 1.1;

// The dealer's margin on something sold at a GST-inclusive price: never below zero.
double margin(double price, double cost);

// One priced value-added option. Prices include GST; costs are the dealer's.
struct Option {
    QString product; // the catalogue product this option is an instance of
    QString label;
    double price = 0;
    double cost = 0;

    Option(QString product, QString label, double price, double cost);

    QString id() const; // "product|label"
    double margin() const; // price / 1.1 - cost, never below zero

    friend bool operator==(const Option&, const Option&) = default;
};

size_t qHash(const Option& option, size_t seed = 0) noexcept;

struct Category {
    QString name;
    std::vector<Option> options;

    friend bool operator==(const Category&, const Category&) = default;
};

// The constant price list, built once on first use.
const std::vector<Category>& categories();
const std::vector<Option>& servicing();
const std::vector<Option>& plates();
// Every category's options in order, then the service plans, then the plates.
const std::vector<Option>& everything();

} // namespace kestrove::VASCatalogue

template <> struct std::hash<kestrove::VASCatalogue::Option> {
    size_t operator()(const kestrove::VASCatalogue::Option& option) const noexcept
    {
        return kestrove::VASCatalogue::qHash(option);
    }
};
