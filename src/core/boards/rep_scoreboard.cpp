/*
 * Counts a rep's figures through CRM queries that run side by side and gathers them into one
 * reading. A query's exception is caught inside its own task and becomes a failure text, so
 * awaiting a task yields a Count either way and one failure does not stop the rest.
 */
#include "boards/rep_scoreboard.h"

#include "support/error_text.h"

#include <algorithm>
#include <limits>

namespace kestrove {
namespace {

// One figure's count, or why it could not be read. Everything it uses is its own copy.
struct Count {
    std::optional<int> value;
    std::optional<QString> failure;
};

QCoro::Task<Count> count(HubSpotClient client, QString ownerID, RepFigure figure, QDateTime now)
{
    qint64 total = 0;
    Count counted;
    try {
        // The check-in query is given neither the figure's date property nor its stages, so
        // editing those on checkedInToday does not reach it.
        if (figure == RepFigure::checkedInToday)
            total = co_await client.countCheckIns(ownerID, figure.since(now));
        else
            total = co_await client.countDeals(ownerID, figure.dateProperty, figure.since(now), figure.excludedStages);
        // Clamping first keeps the cast to int from overflowing: a larger total becomes the
        // largest int.
        counted.value = static_cast<int>(std::clamp<qint64>(total, 0, std::numeric_limits<int>::max()));
    } catch (const std::exception& error) {
        counted.failure = describeError(error);
    }
    co_return counted;
}

} // namespace

QCoro::Task<RepScoreboard::Reading> RepScoreboard::score(QString ownerID, QDateTime now) const
{
    if (ownerID.isEmpty())
        co_return Reading();
    // Tasks start at once, so all five requests are out before the first answer is awaited.
    auto soldToday = count(client, ownerID, RepFigure::soldToday, now);
    auto soldThisMonth = count(client, ownerID, RepFigure::soldThisMonth, now);
    auto deliveredThisMonth = count(client, ownerID, RepFigure::deliveredThisMonth, now);
    auto cancelledThisMonth = count(client, ownerID, RepFigure::cancelledThisMonth, now);
    auto checkedInToday = count(client, ownerID, RepFigure::checkedInToday, now);
    Reading reading;
    const auto take = [&reading](std::optional<int>& figure, const Count& counted) {
        figure = counted.value;
        // Keeps the first failure in the order of the calls below, whichever request failed
        // earliest.
        if (!reading.failure)
            reading.failure = counted.failure;
    };
    // From here on only locals may be used: the scoreboard may be gone when an await resumes, so
    // its client was copied into the tasks above.
    take(reading.score.soldToday, co_await std::move(soldToday));
    take(reading.score.soldThisMonth, co_await std::move(soldThisMonth));
    take(reading.score.deliveredThisMonth, co_await std::move(deliveredThisMonth));
    take(reading.score.cancelledThisMonth, co_await std::move(cancelledThisMonth));
    take(reading.score.checkedInToday, co_await std::move(checkedInToday));
    co_return reading;
}

} // namespace kestrove
