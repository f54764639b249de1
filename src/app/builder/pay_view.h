#pragma once

#include <QString>

namespace kestrove::PayView {

// A share of the margin as a percent: "10%" when it is a whole percent, else one decimal with a
// point in every locale ("2.5%", "3.3%"); "—" when the share is not a number.
QString share(double fraction);

} // namespace kestrove::PayView
