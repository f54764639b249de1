#pragma once

// Lenient readers of a CRM deal's raw property dictionary: a missing property, a value of the
// wrong kind, blank text or an unreadable number all count as absent, so reading never fails.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrove::CrmProperties {

// The text of a property, trimmed of spaces and tabs (line breaks stay); blank or non-text gives nothing.
std::optional<QString> text(const QJsonObject& properties, const QString& name);

// A JSON number as it is; a text filtered to its numerals and "." and read as a decimal, so
// "$1,299.50" gives 1299.5 and "-250" gives 250. Anything unreadable or not finite gives nothing.
std::optional<double> number(const QJsonObject& properties, const QString& name);

// The same, keeping the minus sign: "-500" gives -500, while "5-5" reads as nothing.
std::optional<double> signedNumber(const QJsonObject& properties, const QString& name);

// The first property, in the listed order, whose `text` gives a value.
std::optional<QString> firstText(const QJsonObject& properties, const QStringList& names);

// The first property, in the listed order, whose `number` is above 0.
std::optional<double> firstNumber(const QJsonObject& properties, const QStringList& names);

// Whether a product is marked as sold: any text other than "false", "no", "0", "none" or
// "not opted" (in any case).
bool opted(const QJsonObject& properties, const QString& name);

// Text with its leading and trailing spaces and tabs removed: the blanks these readers trim.
QString trimmedBlanks(const QString& text);

} // namespace kestrove::CrmProperties
