#pragma once

// The deal builder's label-and-amount line and its own money texts; the dollar texts the other
// screens share are DollarTexts (design). Every figure is made whole by dropping its fraction
// toward zero; a figure that is not a finite number reads "—".

#include <QString>

#include <optional>
#include <utility>

namespace kestrove::BuilderRow {

// The colour of a row's amount when the row is not bold.
enum class Tint { secondary, good };

// One label-and-amount line of the builder. A bold row is a total and reads in the primary colour.
struct Row {
    QString label;
    double amount = 0;
    bool bold = false;
    Tint tint = Tint::secondary;

    friend bool operator==(const Row&, const Row&) = default;
};

// A row's amount: "−" (U+2212) when below 0, then "$" and the whole dollars of its size, grouped
// in the user's locale: −1,500.75 reads "−$1,500", −0.5 reads "−$0".
QString amountText(double amount);

// A pop-up's entry for something priced: the label, " — " and the price, grouped ("5 years —
// $1,299") or as bare digits ("Ceramic — $695").
enum class Grouping { grouped, digitsOnly };
QString choiceText(const QString& label, double price, Grouping grouping);

// A specification's name and value from its label "name|value": split at the first "|" that
// follows some text, the value taking the rest (a "|" in it included). None unless both pieces
// hold text: "Fuel|Petrol" gives Fuel and Petrol, "Fuel", "|x" and "Fuel|" give none.
std::optional<std::pair<QString, QString>> specification(const QString& label);

} // namespace kestrove::BuilderRow
