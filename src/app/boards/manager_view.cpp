#include "manager_view.h"

#include "board_text.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kestrove::ManagerView {

namespace {

// A case with its raw value and its case name.
template <class Case> struct Named {
    Case value;
    const char* raw;
    const char* name;
};

constexpr Named<Site> siteRows[] = {
    { Site::qld, "QLD", "qld" },
    { Site::vic, "VIC", "vic" },
    { Site::nsw, "NSW", "nsw" },
    { Site::national, "CEO", "national" },
};

constexpr Named<Period> periodRows[] = {
    { Period::today, "Today", "today" },
    { Period::yesterday, "Yesterday", "yesterday" },
    { Period::week, "7 days", "week" },
    { Period::month, "Month", "month" },
};

template <class Case, std::size_t count>
std::optional<Case> named(const Named<Case> (&rows)[count], const QString& text)
{
    for (const Named<Case>& row : rows)
        if (text == QLatin1String(row.raw) || text == QLatin1String(row.name))
            return row.value;
    return std::nullopt;
}

// A count the controller could not read shows the dash.
QString countOrDash(std::optional<int> value)
{
    return value ? BoardText::count(*value) : BoardText::dash;
}

// The first moment of `date` in `zone`, or none when the zone has no such day.
std::optional<QDateTime> startOf(QDate date, const QTimeZone& zone)
{
    const QDateTime start = date.startOfDay(zone);
    return start.isValid() ? std::optional(start) : std::nullopt;
}

} // namespace

QString raw(Site site)
{
    return QLatin1String(siteRows[int(site)].raw);
}

QString raw(Period period)
{
    return QLatin1String(periodRows[int(period)].raw);
}

std::optional<Site> siteFrom(const QString& text)
{
    return named(siteRows, text);
}

std::optional<Period> periodFrom(const QString& text)
{
    return named(periodRows, text);
}

Range range(Period period, const QDateTime& now, const QTimeZone& zone)
{
    const QDate today = now.toTimeZone(zone).date();
    const QDateTime start = today.startOfDay(zone);
    switch (period) {
    case Period::today:
        return { start, std::nullopt };
    case Period::yesterday:
        return { startOf(today.addDays(-1), zone).value_or(start), start };
    case Period::week:
        return { startOf(today.addDays(-7), zone).value_or(start), std::nullopt };
    case Period::month:
        return { startOf(QDate(today.year(), today.month(), 1), zone).value_or(start), std::nullopt };
    }
    return { start, std::nullopt };
}

QString title(Site site)
{
    return site == Site::national ? QStringLiteral("The country") : QStringLiteral("The floor");
}

QString subtitle(Site site, Period period, const QDateTime& now)
{
    const QLocale locale;
    const QDate today = now.date();
    if (site == Site::national)
        return BoardText::dateParts(today, u"My", locale) + QStringLiteral(" so far");
    return raw(period) + QStringLiteral(" · ") + locale.dayName(today.dayOfWeek(), QLocale::LongFormat);
}

int columnWidth(Site site)
{
    return site == Site::national ? 880 : 720;
}

std::array<std::vector<Tile>, 2> tiles(const VASBoard& board)
{
    using namespace BoardText;
    const std::optional<int>& checkedIn = board.checkedIn;
    // Below one check-in the count is still to come, not none.
    const QString checkedInText = !checkedIn ? dash : *checkedIn < 1 ? QStringLiteral("…") : count(*checkedIn);
    return { {
        {
            { QStringLiteral("drives booked"), countOrDash(board.booked), QStringLiteral("accent") },
            { QStringLiteral("checked in"), checkedInText, QStringLiteral("accent") },
            { QStringLiteral("cars sold"), count(board.deals), QStringLiteral("good") },
            { QStringLiteral("closing rate"), percent(board.closingRate()), QStringLiteral("delivered") },
            { QStringLiteral("finance pen."), percent(board.financePenetration()), QStringLiteral("inHouse") },
        },
        {
            { QStringLiteral("in-house finance"), count(board.inHouse), QStringLiteral("inHouse") },
            { QStringLiteral("BYO finance"), count(board.bringYourOwn), QStringLiteral("byoFinance") },
            { QStringLiteral("sold online"), count(board.online), QStringLiteral("accent") },
            { QStringLiteral("interstate"), count(board.interstate), QStringLiteral("accent") },
            { QStringLiteral("VAS taken"), dollars(board.revenue), QStringLiteral("good") },
            { QStringLiteral("sold bare"), count(board.bare),
                board.bare < 1 ? QStringLiteral("secondary") : QStringLiteral("warning") },
        },
    } };
}

std::vector<ProductRow> products(const VASBoard& board)
{
    std::vector<ProductRow> rows;
    for (const VASBoard::Line& line : board.lines) {
        const bool sold = line.sold >= 1;
        // A product sold more than once a car would run past the track; it is drawn full.
        const double fill = std::isnan(line.attachment) ? 0 : std::clamp(line.attachment, 0.0, 1.0);
        rows.push_back({
            line.product,
            sold ? QStringLiteral("primary") : QStringLiteral("secondary"),
            fill,
            sold ? QStringLiteral("good") : QString(),
            sold ? BoardText::percent(line.attachment) : BoardText::dash,
            sold ? QStringLiteral("good") : QStringLiteral("secondary"),
            sold ? BoardText::dollars(line.revenue) : QString(),
        });
    }
    return rows;
}

std::vector<RepRow> reps(const VASBoard& board, const std::function<QString(const QString&)>& nameFor)
{
    std::vector<RepRow> rows;
    int place = 0;
    for (const VASBoard::RepLine& rep : board.reps) {
        rows.push_back({
            QString::number(++place),
            nameFor(rep.ownerID),
            rep.inHouse >= 1 ? QString::number(rep.inHouse) + QStringLiteral(" in-house") : QString(),
            BoardText::dollars(rep.vas),
            BoardText::count(rep.cars),
        });
    }
    return rows;
}

QString comingNext(Site site)
{
    return raw(site) + QStringLiteral(" is coming next");
}

} // namespace kestrove::ManagerView
