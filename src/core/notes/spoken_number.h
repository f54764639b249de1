#pragma once

#include <QString>

namespace kestrove::SpokenNumber {

// The digits spoken in a text, read digit by digit ("oh four double one" -> "0411",
// "thirteen hundred" -> "1300"); empty when none.
QString digits(const QString& text);

} // namespace kestrove::SpokenNumber
