#pragma once

#include "boards/vas_board.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace kestrove::ManagerView {

// The manager board's showrooms, in the picker's order; the raw value is the picker's label and
// the state code the loads are asked for. QLD is live; VIC and NSW are coming; CEO is the national
// board.
enum class Site { qld, vic, nsw, national };
inline constexpr std::array<Site, 4> sites { Site::qld, Site::vic, Site::nsw, Site::national };

enum class Period { today, yesterday, week, month };
inline constexpr std::array<Period, 4> periods { Period::today, Period::yesterday, Period::week, Period::month };

QString raw(Site site);
QString raw(Period period);
// A raw value ("QLD", "7 days") or a case name ("qld", "week"); none for any other text.
std::optional<Site> siteFrom(const QString& text);
std::optional<Period> periodFrom(const QString& text);

struct Range {
    QDateTime since;
    std::optional<QDateTime> until; // none: no end
    friend bool operator==(const Range&, const Range&) = default;
};

// The period's window seen at `now`, in calendar days of `zone`: today from the start of today;
// yesterday from the start of the day before to the start of today; 7 days from the start of the
// seventh day before; the month from its first day.
Range range(Period period, const QDateTime& now, const QTimeZone& zone = QTimeZone::systemTimeZone());

// The header: "The floor" or "The country", and below it "Today · Saturday" (the period and
// today's weekday) or, for the national board, "December 2026 so far".
QString title(Site site);
QString subtitle(Site site, Period period, const QDateTime& now);
// The widest the page's column grows.
int columnWidth(Site site);

// Colours are named as the design system's Style names them ("accent", "good", "secondary", …);
// empty for clear.
struct Tile {
    QString label;
    QString value;
    QString colour;
    friend bool operator==(const Tile&, const Tile&) = default;
};

// The two rows of headline tiles.
std::array<std::vector<Tile>, 2> tiles(const VASBoard& board);

struct ProductRow {
    QString product;
    QString nameColour;
    double fill = 0; // of the bar's width, 0 to 1
    QString fillColour;
    QString figure; // the attachment
    QString figureColour;
    QString revenue;
    friend bool operator==(const ProductRow&, const ProductRow&) = default;
};
std::vector<ProductRow> products(const VASBoard& board);

struct RepRow {
    QString place;
    QString name;
    QString inHouse; // the pill's text; empty: no pill
    QString vas;
    QString cars;
    friend bool operator==(const RepRow&, const RepRow&) = default;
};
// The leaderboard, named by `nameFor` (the controller's name for an owner id); empty: no card.
std::vector<RepRow> reps(const VASBoard& board, const std::function<QString(const QString&)>& nameFor);

// The card of a site that is not live yet.
QString comingNext(Site site);
inline const QString comingNextSentence
    = QStringLiteral("Queensland is live today. The same board, the same numbers, once the floor is on it.");

} // namespace kestrove::ManagerView
