#pragma once

// The share of the margin a rep is paid, as the screens write it.

#include <QString>

namespace kestrove::ShareText {

// A share of the margin as a percent: "10%" when it is a whole percent, else one decimal with a
// point in every locale ("2.5%", "3.3%"); "—" when the share is not a number.
QString percent(double fraction);

} // namespace kestrove::ShareText
