#include "executive_view.h"

#include "board_text.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kestrove::ExecutiveView {

namespace {

QString bareColour(int bare)
{
    return bare < 1 ? QStringLiteral("secondary") : QStringLiteral("warning");
}

// A share of a whole, within 0 and 1; 0 when it is not a number.
double share(double part, double whole)
{
    const double value = part / whole;
    return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

} // namespace

std::vector<Tile> tiles(const ExecutiveBoard& board)
{
    using namespace BoardText;
    return {
        { QStringLiteral("cars"), count(board.cars), QStringLiteral("accent") },
        { QStringLiteral("VAS margin"), dollars(board.vas), QStringLiteral("good") },
        { QStringLiteral("per car"), plainDollars(board.perCar()), QStringLiteral("good") },
        { QStringLiteral("finance pen."), percent(board.financePenetration()), QStringLiteral("inHouse") },
        { QStringLiteral("sold bare"), count(board.bare), bareColour(board.bare) },
    };
}

QString bestDay(const ExecutiveBoard& board)
{
    const std::optional<ExecutiveBoard::Day> best = board.bestDay();
    if (!best)
        return {};
    return QStringLiteral("best ") + BoardText::dateParts(best->date.date(), u"Ed", QLocale())
        + QStringLiteral(" · ") + BoardText::dollars(best->vas);
}

std::vector<Bar> bars(const ExecutiveBoard& board, bool appeared)
{
    double peak = 1;
    if (!board.days.empty()) {
        peak = std::max_element(board.days.begin(), board.days.end(), [](const auto& a, const auto& b) {
            return a.vas < b.vas;
        })->vas;
    }
    std::vector<Bar> bars;
    for (const ExecutiveBoard::Day& day : board.days) {
        // No bar outgrows the peak's, whatever the signs of the margins.
        const double height = barTop * share(day.vas, peak);
        bars.push_back({
            BoardText::count(day.cars),
            day.cars > 0,
            appeared ? std::max(height, barLeast) : barLeast,
            day.vas == peak,
            QString::number(day.date.date().day()),
        });
    }
    return bars;
}

std::vector<SiteRow> sites(const ExecutiveBoard& board)
{
    using namespace BoardText;
    std::vector<SiteRow> rows;
    for (const ExecutiveBoard::Site& site : board.sites) {
        rows.push_back({
            site.state,
            count(site.cars),
            dollars(site.vas),
            plainDollars(site.perCar()),
            percent(site.financePenetration()),
            count(site.bare),
            bareColour(site.bare),
        });
    }
    return rows;
}

std::vector<ProductRow> products(const ExecutiveBoard& board, bool appeared)
{
    const double top = board.products.empty() ? 1 : board.products.front().margin;
    const int base = std::max(board.cars, 1);
    std::vector<ProductRow> rows;
    for (std::size_t index = 0; index < board.products.size() && index < std::size_t(productsShown); ++index) {
        const ExecutiveBoard::Product& product = board.products[index];
        rows.push_back({
            product.product,
            appeared ? share(product.margin, top) : 0,
            index == 0,
            BoardText::percent(double(product.attached) / base),
            BoardText::dollars(product.margin),
        });
    }
    return rows;
}

QString attachedTo(const ExecutiveBoard& board)
{
    return QStringLiteral("attached to ") + BoardText::count(board.cars) + QStringLiteral(" cars");
}

} // namespace kestrove::ExecutiveView
