#pragma once

#include "deal/hubspot_deal.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kestrove {

// One of a rep's live CRM figures: what the scoreboard calls it, the CRM date property that puts a
// record in its window, whether the window starts today or at the start of the month, and the deal
// stages it leaves out.
struct RepFigure {
    QString title;
    QString dateProperty;
    bool isToday = false;
    QStringList excludedStages;

    RepFigure(QString title, QString dateProperty, bool isToday, QStringList excludedStages);

    static const RepFigure checkedInToday; // counts contacts, not deals
    static const RepFigure soldToday;
    static const RepFigure soldThisMonth;
    static const RepFigure deliveredThisMonth;
    static const RepFigure cancelledThisMonth;

    // Where the figure's window starts, seen from `now`: startOfToday or startOfMonth.
    QDateTime since(const QDateTime& now) const;

    // Local midnight of now's day, in the user's zone.
    static QDateTime startOfToday(const QDateTime& now);
    // Local midnight of the 1st of now's month; the start of today should that not exist.
    static QDateTime startOfMonth(const QDateTime& now);

    friend bool operator==(const RepFigure&, const RepFigure&) = default;
};

// A rep's five figures; a figure is none while it is unknown (it could not be read).
struct RepScore {
    std::optional<int> soldToday = 0;
    std::optional<int> soldThisMonth = 0;
    std::optional<int> deliveredThisMonth = 0;
    std::optional<int> checkedInToday = 0;
    std::optional<int> cancelledThisMonth = 0;

    // All five unknown.
    static RepScore unknown();
    // These figures, with each one that is unknown taken from `last`.
    RepScore over(const RepScore& last) const;

    friend bool operator==(const RepScore&, const RepScore&) = default;
};

// The deal's record page in the CRM web app for the CRM account `portalID`; none when that is not
// a valid address.
std::optional<QUrl> dealURL(const HubSpotDeal& deal, const QString& portalID);

} // namespace kestrove
