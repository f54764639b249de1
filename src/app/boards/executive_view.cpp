#include "executive_view.h"

#include "board_text.h"
#include "dollar_texts.h"
#include "session_view_model.h"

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
        { QStringLiteral("VAS margin"), DollarTexts::dollars(board.vas), QStringLiteral("good") },
        { QStringLiteral("per car"), DollarTexts::plainDollars(board.perCar()), QStringLiteral("good") },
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
        + QStringLiteral(" · ") + DollarTexts::dollars(best->vas);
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
            DollarTexts::dollars(site.vas),
            DollarTexts::plainDollars(site.perCar()),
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
            DollarTexts::dollars(product.margin),
        });
    }
    return rows;
}

QString attachedTo(const ExecutiveBoard& board)
{
    return QStringLiteral("attached to ") + BoardText::count(board.cars) + QStringLiteral(" cars");
}

} // namespace kestrove::ExecutiveView

namespace kestrove {

ExecutiveModel::ExecutiveModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::sessionChanged, this, &ExecutiveModel::boardChanged);
}

double ExecutiveModel::least()
{
    return ExecutiveView::barLeast;
}

void ExecutiveModel::follow(SessionViewModel& session, QObject* context)
{
    connect(session.boards(), &BoardsState::executiveChanged, context, [this] { Q_EMIT boardChanged(); });
}

QVariantList ExecutiveModel::tiles() const
{
    QVariantList tiles;
    if (!session())
        return tiles;
    for (const ExecutiveView::Tile& tile : ExecutiveView::tiles(session()->boards()->executive()))
        tiles << QVariantMap { { "label", tile.label }, { "value", tile.value }, { "colour", tile.colour } };
    return tiles;
}

QString ExecutiveModel::bestDay() const
{
    return session() ? ExecutiveView::bestDay(session()->boards()->executive()) : QString();
}

QVariantList ExecutiveModel::bars() const
{
    QVariantList bars;
    if (!session())
        return bars;
    for (const ExecutiveView::Bar& bar : ExecutiveView::bars(session()->boards()->executive(), true)) {
        bars << QVariantMap { { "cars", bar.cars }, { "carsShown", bar.carsShown }, { "height", bar.height },
            { "peak", bar.peak }, { "day", bar.day } };
    }
    return bars;
}

QVariantList ExecutiveModel::sites() const
{
    QVariantList rows;
    if (!session())
        return rows;
    for (const ExecutiveView::SiteRow& row : ExecutiveView::sites(session()->boards()->executive())) {
        rows << QVariantMap { { "state", row.state }, { "cars", row.cars }, { "vas", row.vas },
            { "perCar", row.perCar }, { "finance", row.finance }, { "bare", row.bare },
            { "bareColour", row.bareColour } };
    }
    return rows;
}

QVariantList ExecutiveModel::products() const
{
    QVariantList rows;
    if (!session())
        return rows;
    for (const ExecutiveView::ProductRow& row : ExecutiveView::products(session()->boards()->executive(), true)) {
        rows << QVariantMap { { "product", row.product }, { "share", row.share }, { "top", row.top },
            { "attach", row.attach }, { "margin", row.margin } };
    }
    return rows;
}

QString ExecutiveModel::attachedTo() const
{
    return session() ? ExecutiveView::attachedTo(session()->boards()->executive()) : QString();
}

void ExecutiveModel::shown()
{
    appear();
}

QCoro::Task<> ExecutiveModel::appear()
{
    const QPointer<ExecutiveModel> self(this);
    if (const QPointer<SessionViewModel> session = this->session())
        co_await session->loadExecutive();
    if (!self || appeared_)
        co_return;
    appeared_ = true;
    Q_EMIT appearedChanged();
}

} // namespace kestrove
