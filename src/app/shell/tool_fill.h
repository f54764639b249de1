#pragma once

#include <QString>

#include <optional>

namespace kestrove::ToolFill {

// The script that fills the current car's appointment id into a web tool's form and presses its
// load button, run in the tool's page after it loads. It finds the field whose description (name,
// id, placeholder, label) has the word "appointment", "appt", "stock", "reg" or "rego", or "car id"
// or "vehicle id"; else one whose placeholder holds ten digits; else the first text field. It
// fills only an empty field, then clicks the first button whose text has the word "load",
// "search", "go", "fetch" or "submit", else submits the field's form. Words are matched whole, so
// "Download" is not "load" and "region" is not "reg".
//
// The id goes into the script as a JSON string literal; an id that is not 1 to 40 letters, digits
// and "-" gives no script.
std::optional<QString> script(const QString& appointmentID);

// `text` as a JavaScript string literal that stays one literal anywhere in a script or a page:
// quotes, backslashes and control characters escaped, and "<", U+2028 and U+2029 too.
QString literal(const QString& text);

// Whether `text` is an appointment id the script may carry.
bool isAppointmentID(const QString& text);

} // namespace kestrove::ToolFill
