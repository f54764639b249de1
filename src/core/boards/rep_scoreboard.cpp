#include "boards/rep_scoreboard.h"

#include <algorithm>
#include <limits>

namespace kestrove {
namespace {

// One figure's count; any failure counts 0. Everything it uses is its own copy.
QCoro::Task<int> count(HubSpotClient client, QString ownerID, RepFigure figure, QDateTime now)
{
    qint64 total = 0;
    try {
        if (figure == RepFigure::checkedInToday)
            total = co_await client.countCheckIns(ownerID, figure.since(now));
        else
            total = co_await client.countDeals(ownerID, figure.dateProperty, figure.since(now), figure.excludedStages);
    } catch (...) {
        total = 0;
    }
    co_return static_cast<int>(std::clamp<qint64>(total, 0, std::numeric_limits<int>::max()));
}

} // namespace

QCoro::Task<RepScore> RepScoreboard::score(QString ownerID, QDateTime now) const
{
    if (ownerID.isEmpty())
        co_return RepScore();
    // Tasks start at once, so all five requests are out before the first answer is awaited.
    auto soldToday = count(client, ownerID, RepFigure::soldToday, now);
    auto soldThisMonth = count(client, ownerID, RepFigure::soldThisMonth, now);
    auto deliveredThisMonth = count(client, ownerID, RepFigure::deliveredThisMonth, now);
    auto cancelledThisMonth = count(client, ownerID, RepFigure::cancelledThisMonth, now);
    auto checkedInToday = count(client, ownerID, RepFigure::checkedInToday, now);
    RepScore score;
    score.soldToday = co_await std::move(soldToday);
    score.soldThisMonth = co_await std::move(soldThisMonth);
    score.deliveredThisMonth = co_await std::move(deliveredThisMonth);
    score.cancelledThisMonth = co_await std::move(cancelledThisMonth);
    score.checkedInToday = co_await std::move(checkedInToday);
    co_return score;
}

} // namespace kestrove
